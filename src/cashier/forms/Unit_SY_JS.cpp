/*
 * Shows the amounts of a payment and sends edits back to the PaymentModel, which holds the values
 * and decides what is allowed. A finished edit goes through commitBox to the model, and refresh
 * then reads the whole screen back from it, so one amount may change others without any arithmetic
 * here. Confirming first commits an edit still open, then hands the model the prompts it may need,
 * and closes the dialog only when the model agrees.
 */
#include "cashier/forms/Unit_SY_JS.h"

#include "cashier/SalesBill.h"
#include "cashier/forms/Unit_CKPWD.h"
#include "core/ErrorLog.h"
#include "core/Rounding.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"
#include "core/forms/Unit_Input_PWD.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

using Field = PaymentModel::Field;

namespace {
// The editable boxes in screen order. The tab order, refresh and confirm all walk this list and
// expect a box in m_boxes for each entry, so a field added here also needs an amountBox call in
// the constructor.
constexpr Field BoxOrder[] = {Field::Cash, Field::Card, Field::Debt, Field::BankCard, Field::Vouchers, Field::PointsCash};
} // namespace

TForm_JS::TForm_JS(PaymentModel &payment, QWidget *parent)
    : QDialog(parent), m_payment(payment), m_due(new QLabel(this)), m_balance(new QLineEdit(this)),
      m_change(new QLineEdit(this)), m_points(new QLabel(this)), m_worth(new QLabel(this)),
      m_usedPoints(new QLabel(this)),
      m_debtNote(new QLabel(QStringLiteral("(只有会员储值卡用户允许欠款)"), this)),
      m_group(new QGroupBox(QStringLiteral("结算方式"), this)), m_free(new QCheckBox(QStringLiteral("免单"), this)),
      m_ok(Inputs::Button(QStringLiteral("结算"), this))
{
    setWindowTitle(QStringLiteral("结算"));

    // The amount due, large and red.
    QFont big = m_due->font();
    big.setPointSize(26);
    big.setBold(true);
    m_due->setFont(big);
    m_due->setStyleSheet(QStringLiteral("color: red"));
    m_due->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_due->setMinimumWidth(220);

    // Amounts: digits with at most two decimals; the payment refuses what is
    // beyond its limit.
    auto *amounts = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,12}(\\.\\d{0,2})?")), this);
    // Creates the box for a field and registers it in m_boxes. The helper borrows the
    // constructor's locals, but the slot outlives them and so keeps its own copy of the field.
    const auto amountBox = [&](Field field) {
        auto *edit = new QLineEdit(m_group);
        edit->setValidator(amounts);
        edit->setAlignment(Qt::AlignRight);
        edit->setFixedWidth(130);
        m_boxes.insert(field, edit);
        connect(edit, &QLineEdit::editingFinished, this, [this, field] { Guarded([&] { commitBox(field); }); });
        return edit;
    };
    // A label put into one of the lists is greyed together with the others there by refresh;
    // without a list it follows only the group.
    const auto caption = [&](const QString &text, QList<QLabel *> *group = nullptr) {
        auto *label = new QLabel(text, m_group);
        if (group) group->append(label);
        return label;
    };
    const auto yuan = [&](QList<QLabel *> *group = nullptr) { return caption(QStringLiteral("元"), group); };

    // The balance, change and debt note were created on the dialog because the group did not exist
    // yet. As children of the group they are disabled along with it.
    m_balance->setParent(m_group);
    m_balance->setReadOnly(true);
    m_balance->setEnabled(false);
    m_balance->setAlignment(Qt::AlignRight);
    m_balance->setFixedWidth(130);
    m_change->setParent(m_group);
    m_change->setReadOnly(true);
    m_change->setAlignment(Qt::AlignRight);
    m_change->setFixedWidth(130);
    // eventFilter needs this to notice the focus arriving in the change box.
    m_change->installEventFilter(this);
    m_debtNote->setParent(m_group);
    m_debtNote->setStyleSheet(QStringLiteral("color: blue"));

    auto *grid = new QGridLayout(m_group);
    grid->setColumnStretch(3, 1);
    // The row number advances with the last item of each line, so a line can be inserted without
    // renumbering those below.
    int row = 0;
    grid->addWidget(caption(QStringLiteral("实付现金：")), row, 0);
    grid->addWidget(amountBox(Field::Cash), row, 1);
    grid->addWidget(yuan(), row++, 2);
    grid->addWidget(caption(QStringLiteral("卡余额："), &m_memberCaptions), row, 0);
    grid->addWidget(m_balance, row++, 1);
    grid->addWidget(caption(QStringLiteral("会 员 卡："), &m_memberCaptions), row, 0);
    grid->addWidget(amountBox(Field::Card), row, 1);
    grid->addWidget(yuan(&m_memberCaptions), row++, 2);
    grid->addWidget(caption(QStringLiteral("会员欠款："), &m_memberCaptions), row, 0);
    grid->addWidget(amountBox(Field::Debt), row, 1);
    grid->addWidget(yuan(&m_memberCaptions), row, 2);
    grid->addWidget(m_debtNote, row++, 3);
    grid->addWidget(caption(QStringLiteral("银 行 卡：")), row, 0);
    grid->addWidget(amountBox(Field::BankCard), row, 1);
    grid->addWidget(yuan(), row++, 2);
    grid->addWidget(caption(QStringLiteral("代 金 券：")), row, 0);
    grid->addWidget(amountBox(Field::Vouchers), row, 1);
    grid->addWidget(yuan(), row++, 2);

    grid->addWidget(caption(QStringLiteral("会员积分："), &m_pointsCaptions), row, 0);
    auto *pointsRow = new QHBoxLayout;
    pointsRow->addWidget(m_points);
    pointsRow->addStretch(1);
    pointsRow->addWidget(caption(QStringLiteral("可抵"), &m_pointsCaptions));
    pointsRow->addWidget(m_worth);
    pointsRow->addWidget(yuan(&m_pointsCaptions));
    // The nested row starts in column 1 and spans three columns, 1 to 3, which leaves column 0 for
    // the caption.
    grid->addLayout(pointsRow, row++, 1, 1, 3);
    m_points->setMinimumWidth(60);
    m_worth->setMinimumWidth(60);
    m_worth->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    grid->addWidget(caption(QStringLiteral("消费积分："), &m_pointsCaptions), row, 0);
    auto *usedRow = new QHBoxLayout;
    usedRow->addWidget(m_usedPoints);
    usedRow->addStretch(1);
    usedRow->addWidget(caption(QStringLiteral("抵现"), &m_pointsCaptions));
    usedRow->addWidget(amountBox(Field::PointsCash));
    usedRow->addWidget(yuan(&m_pointsCaptions));
    grid->addLayout(usedRow, row++, 1, 1, 3);
    m_usedPoints->setMinimumWidth(60);

    grid->addWidget(caption(QStringLiteral("应该找零：")), row, 0);
    grid->addWidget(m_change, row, 1);
    grid->addWidget(yuan(), row++, 2);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("消费总额："), this));
    top->addWidget(m_due, 1);

    auto *cancel = Inputs::Button(QStringLiteral("取消"), this);
    // Enter on "结算" presses it; Enter in a box moves on.
    m_ok->setAutoDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_free);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_group);
    layout->addLayout(buttons);

    // The cursor goes through the boxes in screen order, then to "结算".
    QWidget *previous = nullptr;
    for (Field field : BoxOrder) {
        if (previous) setTabOrder(previous, m_boxes[field]);
        previous = m_boxes[field];
    }
    // After the loop this is the last amount box, the points one. The change box comes next, so
    // tabbing on from there reaches EnterChange through the event filter.
    setTabOrder(previous, m_change);
    setTabOrder(m_change, m_ok);
    setTabOrder(m_ok, cancel);
    setTabOrder(cancel, m_free);

    connect(m_ok, &QPushButton::clicked, this, [this] { Guarded([this] { confirm(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_free, &QCheckBox::toggled, this, [this](bool on) { Guarded([&] { setFree(on); }); });
    EnterMovesFocus::install(this);

    // The texts are filled in before the size is fixed, so that the size hint takes them into
    // account.
    refresh();
    // The width is at least 440 and the height stays as hinted: a hint of 400 by 500 becomes 440
    // by 500.
    setFixedSize(sizeHint().expandedTo(QSize(440, 0)));
}

// Runs before the base class deletes the child widgets, so the box pointers are still valid here.
TForm_JS::~TForm_JS()
{
    // The boxes lose the focus while the dialog is taken down: nothing may
    // reach the payment then.
    for (QLineEdit *edit : std::as_const(m_boxes)) edit->disconnect(this);
    m_change->removeEventFilter(this);
}

// Copies the state one way, from the model to the widgets. Setting the text emits no
// editingFinished, so this starts no new commit, and it clears each box's modified flag, which
// confirm reads.
void TForm_JS::refresh()
{
    m_due->setText(Rounding::Text2(m_payment.bill().head().number("M_YS")));
    for (Field field : BoxOrder) {
        QLineEdit *edit = m_boxes[field];
        edit->setText(m_payment.amountText(field));
        edit->setEnabled(m_payment.isEnabled(field));
        edit->setReadOnly(m_payment.isReadOnly(field));
    }
    m_balance->setText(m_payment.balanceText());
    m_points->setText(m_payment.pointsText());
    m_worth->setText(m_payment.pointsWorthText());
    m_usedPoints->setText(m_payment.usedPointsText());
    m_change->setText(m_payment.changeText());
    for (QLabel *label : m_memberCaptions) label->setEnabled(m_payment.memberCaptionsEnabled());
    for (QLabel *label : m_pointsCaptions) label->setEnabled(m_payment.pointsEnabled());
    m_points->setEnabled(m_payment.pointsEnabled());
    m_worth->setEnabled(m_payment.pointsEnabled());
    m_usedPoints->setEnabled(m_payment.pointsEnabled());
    // A disabled group disables its children whatever was set on them above. The tick box for a
    // free bill lies outside the group, so it can still be cleared.
    m_group->setEnabled(!m_payment.isFree());
    m_ok->setEnabled(m_payment.canConfirm());
}

void TForm_JS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The model names the field to start with. A field without a box gives null, and a disabled
    // box is passed over; the focus then stays where Qt put it.
    if (QLineEdit *start = m_boxes.value(m_payment.focus()); start && start->isEnabled()) {
        start->setFocus();
        start->selectAll();
    }
}

bool TForm_JS::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and still handed on, so the box receives its focus as usual.
    if (watched == m_change && event->type() == QEvent::FocusIn) Guarded([this] { m_payment.EnterChange(); });
    return QDialog::eventFilter(watched, event);
}

void TForm_JS::commitBox(Field field)
{
    // A message shown from here takes the focus away and would finish the
    // edit a second time.
    if (m_committing) return;
    m_committing = true;
    QLineEdit *edit = m_boxes[field];
    const bool accepted = m_payment.SetAmount(field, edit->text());
    // This happens after a refusal too, so the box shows the model's amount again in place of the
    // refused text.
    refresh();
    m_committing = false;
    if (!accepted) {
        // Back to the refused box, also once the message box has given the
        // focus back.
        const auto back = [edit] {
            edit->setFocus();
            edit->selectAll();
        };
        back();
        // With the box as context, the delayed call is dropped if the box is destroyed before the
        // event loop reaches it.
        QTimer::singleShot(0, edit, back);
    }
}

// The authorisation prompt is not run from here; confirm hands it to the model.
void TForm_JS::setFree(bool free)
{
    m_payment.SetFree(free);
    refresh();
}

void TForm_JS::confirm()
{
    // A box still being typed in counts as left.
    for (Field field : BoxOrder) {
        // Leaving a box commits it, and refresh resets the modified flags, so normally one box at
        // most is still open here, for example when confirm is called without a change of focus.
        if (m_boxes[field]->isModified()) commitBox(field);
    }
    // The prompts are callbacks, so the model can ask its questions in the middle of its checks
    // without knowing these dialogs. They run while Confirm does.
    PaymentModel::Prompts prompts;
    prompts.authoriseFree = [this] { return AskAuthorisation(0, this); };
    prompts.cardPassword = [this](const QString &cardPassword, const QString &cardNo) {
        TForm_CKPWD prompt(this);
        prompt.CardPassword = cardPassword;
        prompt.CardNo = cardNo;
        return prompt.exec() == QDialog::Accepted;
    };
    const bool confirmed = m_payment.Confirm(prompts);
    // Comes before the result is looked at, so that anything Confirm changed is visible when the
    // dialog stays open.
    refresh();
    if (confirmed) accept();
}

// The dialog keeps a reference to the payment, which must outlive this call. Cancelling and
// closing the window both give false, and amounts committed before that stay in the payment.
bool RunPaymentDialog(PaymentModel &payment, QWidget *parent)
{
    TForm_JS dialog(payment, parent);
    return dialog.exec() == QDialog::Accepted;
}
