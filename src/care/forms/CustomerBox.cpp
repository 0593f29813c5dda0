/*
 * Edits the customer fields of one row in a ListModel that it points to but does not own. showRow
 * fills the inputs from the row, user edits go back through set, which writes the field and emits
 * edited, and updateEnabling opens or closes inputs according to the row. The card number takes
 * another path: typing writes nothing, and only the find button or Enter runs findMember, which
 * updates the row and reloads the inputs.
 */
#include "care/forms/CustomerBox.h"

#include "care/CustomerRecords.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/forms/Inputs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
void fill(QComboBox *box, const PickList &list)
{
    // Entry 0 is blank and carries a null code, standing for no choice; select falls back to it.
    box->addItem(QString(), QVariant());
    for (const auto &item : list.items()) box->addItem(item.name, item.code);
}

void select(QComboBox *box, const QVariant &code)
{
    // findData gives -1 for a code that is not in the list, and that also ends at entry 0.
    const int i = code.isNull() || code.toString().isEmpty() ? 0 : box->findData(code.toString());
    box->setCurrentIndex(i < 0 ? 0 : i);
}
} // namespace

CustomerBox::CustomerBox(bool withQQ, QWidget *parent) : QGroupBox(QStringLiteral("顾客资料"), parent)
{
    auto *grid = new QGridLayout(this);
    m_type = new QComboBox(this);
    fill(m_type, *CustomerRecords::CustomerTypes());
    // The type has no blank choice. A row without a known type therefore shows the first type,
    // while the row itself stays unchanged until the user picks one.
    m_type->removeItem(0);
    m_card = new QLineEdit(this);
    m_find = Inputs::Button(QStringLiteral("查"), this);
    m_find->setFixedWidth(32);
    m_name = new QLineEdit(this);
    m_sex = new QComboBox(this);
    fill(m_sex, *CustomerRecords::Sexes());
    m_tel = new QLineEdit(this);

    grid->addWidget(new QLabel(QStringLiteral("顾客类型"), this), 0, 0);
    grid->addWidget(m_type, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("会员卡号"), this), 0, 2);
    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(m_card);
    cardRow->addWidget(m_find);
    grid->addLayout(cardRow, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("顾客姓名"), this), 1, 0);
    grid->addWidget(m_name, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("顾客性别"), this), 1, 2);
    grid->addWidget(m_sex, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("手机号码"), this), 2, 0);
    grid->addWidget(m_tel, 2, 1);
    if (withQQ) {
        m_qq = new QLineEdit(this);
        grid->addWidget(new QLabel(QStringLiteral("QQ"), this), 2, 2);
        grid->addWidget(m_qq, 2, 3);
        connect(m_qq, &QLineEdit::textEdited, this, [this](const QString &t) { set(QStringLiteral("QQ"), t); });
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // activated and textEdited fire only for user input, not when showRow fills the boxes.
    connect(m_type, &QComboBox::activated, this, [this] {
        set(QStringLiteral("KH_TYPE"), m_type->currentData());
        updateEnabling();
    });
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &t) { set(QStringLiteral("KH_NAME"), t); });
    connect(m_tel, &QLineEdit::textEdited, this, [this](const QString &t) { set(QStringLiteral("KH_TEL"), t); });
    connect(m_sex, &QComboBox::activated, this, [this] { set(QStringLiteral("KH_SEX"), m_sex->currentData()); });
    connect(m_find, &QPushButton::clicked, this, &CustomerBox::findMember);
    m_card->installEventFilter(this);
    // Comes last because it touches the inputs created above.
    showRow(nullptr, -1);
}

void CustomerBox::set(const QString &field, const QVariant &value)
{
    // m_loading keeps the filling of the inputs from being written back as an edit.
    if (m_loading || !m_model || m_row < 0) return;
    m_model->setValue(m_row, field, value);
    Q_EMIT edited();
}

void CustomerBox::showRow(ListModel *model, int r)
{
    m_model = model;
    // A row outside the loaded ones becomes -1, so m_row >= 0 implies a usable model.
    m_row = model && r >= 0 && r < model->rowCountLoaded() ? r : -1;
    m_loading = true;
    auto value = [&](const char *field) {
        return m_row < 0 ? QVariant() : m_model->value(m_row, QString::fromLatin1(field));
    };
    select(m_type, value("KH_TYPE"));
    m_card->setText(value("KH_CARDNO").toString());
    m_name->setText(value("KH_NAME").toString());
    select(m_sex, value("KH_SEX"));
    m_tel->setText(value("KH_TEL").toString());
    if (m_qq) m_qq->setText(value("QQ").toString());
    m_loading = false;
    updateEnabling();
}

void CustomerBox::updateEnabling()
{
    CustomerRecords::CustomerEditing editing;
    if (m_row >= 0) editing = CustomerRecords::EditingOf(*m_model, m_row);
    // The type stays open while either group is editable, so the user can switch between walk-in
    // and member.
    m_type->setEnabled(editing.walkInFields || editing.cardFields);
    for (QWidget *w : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_sex), static_cast<QWidget *>(m_tel)})
        w->setEnabled(editing.walkInFields);
    if (m_qq) m_qq->setEnabled(editing.walkInFields);
    m_card->setEnabled(editing.cardFields);
    m_find->setEnabled(editing.cardFields);
}

void CustomerBox::findMember()
{
    if (!m_model || m_row < 0 || !m_card->isEnabled()) return;
    const bool found = CustomerRecords::TakeMember(*m_model, m_row, m_card->text().trimmed());
    // The inputs are reloaded and edited is emitted whether or not a member was found; the message
    // comes after that, over an up-to-date form.
    showRow(m_model, m_row);
    Q_EMIT edited();
    if (!found) ShowInfo(CustomerRecords::NoMemberText);
}

void CustomerBox::keepCardEnter()
{
    // Qt asks the filter installed last first. Installing it again puts this one ahead of filters
    // added to the card input since, so call this after they are in place.
    m_card->removeEventFilter(this);
    m_card->installEventFilter(this);
}

bool CustomerBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            findMember();
            // Consumes the key, so that Enter neither moves the focus nor presses a dialog's
            // default button.
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}
