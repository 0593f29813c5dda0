/*
 * Collects the sellers with their shares and the amounts of one payment, and hands them out as a
 * Payment. The boxes live in m_boxes under their field names, which the other methods use to find
 * them. A change of seller leads to splitShares() and typing in the cash or bank field to
 * cashChanged(), while the event filter fills blank amounts when they lose focus. m_filling holds
 * back both recalculations while code fills the boxes.
 */
#include "members/forms/SellerPaymentPanel.h"

#include "core/ErrorLog.h"
#include "core/Pickers.h"
#include "core/Unit_DM.h"
#include "core/forms/Entries.h"
#include "core/forms/Inputs.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

using MemberRecord::Payment;

namespace {

const QStringList AmountFields{QStringLiteral("SCK"), QStringLiteral("SXY"), QStringLiteral("KCK"), QStringLiteral("KQKM")};
} // namespace

SellerPaymentPanel::SellerPaymentPanel(const Options &options, QWidget *parent) : QWidget(parent), m_options(options)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Puts a caption and its box side by side, with the caption's shortcut leading to the box;
    // span lets the remark and manual number run across the second pair of columns.
    const auto put = [](QGridLayout *g, int r, int c, QLabel *l, QWidget *w, int span = 1) {
        g->addWidget(l, r, c);
        g->addWidget(w, r, c + 1, 1, span);
        l->setBuddy(w);
    };

    m_staffGroup = new QGroupBox(QStringLiteral("销售员工"), this);
    auto *sg = new QGridLayout(m_staffGroup);
    for (int i = 0; i < 4; ++i) {
        auto *staff = new QComboBox(this);
        staff->setMinimumWidth(options.staffWidth);
        m_boxes.insert(QStringLiteral("SALE_MAN%1").arg(i + 1), staff);
        m_staffButtons[i] = Inputs::Button(QStringLiteral("..."), this);
        m_staffButtons[i]->setFixedWidth(30);
        connect(m_staffButtons[i], &QPushButton::clicked, this, [this, i] { Guarded([this, i] { pickStaff(i); }); });
        QLineEdit *share = addAmount(QStringLiteral("TC%1").arg(i + 1), {0, 100});
        share->setMaximumWidth(60);
        sg->addWidget(Inputs::Caption(QStringLiteral("员工%1：").arg(i + 1), this), i, 0);
        sg->addWidget(staff, i, 1);
        sg->addWidget(m_staffButtons[i], i, 2);
        sg->addWidget(Inputs::Caption(QStringLiteral("分享比率："), this), i, 3);
        sg->addWidget(share, i, 4);
        sg->addWidget(new QLabel(QStringLiteral("%"), this), i, 5);
        // Clearing and refilling the list changes the index as well; without the m_filling test,
        // loadStaff() would recompute the shares.
        connect(staff, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling) splitShares();
        });
    }
    layout->addWidget(m_staffGroup);

    m_paymentGroup = new QGroupBox(options.paymentCaption, this);
    auto *pg = new QGridLayout(m_paymentGroup);
    put(pg, 0, 0, Inputs::Caption(QStringLiteral("实收现金："), this, true), addAmount(QStringLiteral("SCK"), options.ranges.cash));
    put(pg, 0, 2, Inputs::Caption(QStringLiteral("银行卡付："), this), addAmount(QStringLiteral("SXY"), options.ranges.bank));
    m_accountCaption = Inputs::Caption(QStringLiteral("储值账户存入："), this);
    put(pg, 1, 0, m_accountCaption, addAmount(QStringLiteral("KCK"), options.ranges.account));
    put(pg, 1, 2, Inputs::Caption(QStringLiteral("本次欠款："), this), addAmount(QStringLiteral("KQKM"), options.ranges.debt));
    put(pg, 2, 0, Inputs::Caption(options.remarkCaption, this), addText(QStringLiteral("PSM"), 40, options.plainRemark), 3);
    put(pg, 3, 0, Inputs::Caption(QStringLiteral("手工单号："), this), addText(QStringLiteral("M_SDNO"), 20, true), 3);
    layout->addWidget(m_paymentGroup);

    // textEdited comes from typing only, so amounts written by setAmounts() do not recompute the
    // account amount.
    connect(edit(QStringLiteral("SCK")), &QLineEdit::textEdited, this, [this] { cashChanged(); });
    connect(edit(QStringLiteral("SXY")), &QLineEdit::textEdited, this, [this] { cashChanged(); });
}

SellerPaymentPanel::~SellerPaymentPanel()
{
    // The boxes lose their focus while they are destroyed, after this
    // panel's own members: their signals must not reach it any more.
    for (QObject *child : findChildren<QObject *>()) {
        // The lambdas were connected with this panel as their context, so this call removes them
        // too.
        QObject::disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
}

// Gives null for an unknown name and for a field that is a combo box; eventFilter() relies on
// this, while callers with fixed names use the result directly.
QLineEdit *SellerPaymentPanel::edit(const QString &field) const
{
    return qobject_cast<QLineEdit *>(m_boxes.value(field));
}

QComboBox *SellerPaymentPanel::combo(const QString &field) const
{
    return qobject_cast<QComboBox *>(m_boxes.value(field));
}

// A range from -500 to 50000 gives "-?" and five digits, as the longer end decides. Only the
// length is limited: 60000 can still be typed, so the range itself is not enforced here. Fields
// starting with TC take the fixed share pattern whatever their range; in it 100 needs its own
// branch, because two digits end at 99.9.
QLineEdit *SellerPaymentPanel::addAmount(const QString &field, const MemberRecord::AmountRange &range)
{
    auto *e = new QLineEdit(QStringLiteral("0"), this);
    // Shares are percentages from 0 to 100 with one decimal; amounts have
    // two decimals and the digits of their range.
    const QString pattern = field.startsWith(QLatin1String("TC"))
                                ? QStringLiteral("100|\\d{0,2}(\\.\\d?)?")
                                : QStringLiteral("%1\\d{0,%2}(\\.\\d{0,2})?")
                                      .arg(range.min < 0 ? QStringLiteral("-?") : QString())
                                      .arg(QString::number(qint64(std::max(range.max, -range.min))).size());
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    e->setAlignment(Qt::AlignRight);
    // The patterns accept an empty text; the filter turns it into "0" when the field is left.
    e->installEventFilter(this);
    m_boxes.insert(field, e);
    return e;
}

QLineEdit *SellerPaymentPanel::addText(const QString &field, int maxLength, bool plain)
{
    auto *e = new QLineEdit(this);
    e->setMaxLength(maxLength);
    // Plain fields refuse spaces and single quotes as they are typed.
    if (plain) e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^ ']*")), e));
    m_boxes.insert(field, e);
    return e;
}

// Rebuilds the four lists and so drops the sellers chosen before; codes to be shown must be set
// after this call. The shares are left as they were.
void SellerPaymentPanel::loadStaff(const QSqlDatabase &db)
{
    // The earlier value is put back at the end, so a caller that is itself filling the panel stays
    // in that state.
    const bool filling = m_filling;
    m_filling = true;
    const QList<PickList::Item> staff = Pickers::EmployeeItems(db, true, QStringLiteral(":"));
    const bool byPicker = DM->GetSysParam(QStringLiteral("S_YG"), QStringLiteral("0")) != QLatin1String("0");
    for (int i = 0; i < 4; ++i) {
        QComboBox *c = combo(QStringLiteral("SALE_MAN%1").arg(i + 1));
        c->clear();
        // The first entry has an empty code and stands for no seller; setStaffCode() falls back to
        // it.
        c->addItem(QString(), QString());
        for (const PickList::Item &s : staff) c->addItem(s.name, s.code.toString());
        // With the picker in use the list only displays the choice, and the "..." button is the
        // way to change it.
        c->setEnabled(!byPicker);
        m_staffButtons[i]->setVisible(byPicker);
    }
    m_filling = filling;
}

void SellerPaymentPanel::setAmounts(const Payment &payment)
{
    edit(QStringLiteral("SCK"))->setText(payment.cash);
    edit(QStringLiteral("SXY"))->setText(payment.bank);
    edit(QStringLiteral("KCK"))->setText(payment.account);
    edit(QStringLiteral("KQKM"))->setText(payment.debt);
}

// Slots count from 0 while field names count from 1: slot 2 is SALE_MAN3. A slot without a box is
// ignored.
void SellerPaymentPanel::setStaffCode(int slot, const QString &code)
{
    QComboBox *c = combo(QStringLiteral("SALE_MAN%1").arg(slot + 1));
    if (!c) return;
    int i = c->findData(code);
    if (i < 0 && !code.isEmpty()) {
        // A code the list does not hold stays as it is.
        c->addItem(code, code);
        i = c->count() - 1;
    }
    // A changed index runs splitShares() unless m_filling is set, so saved shares have to be
    // written after the codes.
    c->setCurrentIndex(std::max(i, 0));
}

void SellerPaymentPanel::pickStaff(int slot)
{
    const auto results = Entries::open(QStringLiteral("TForm_SYG"), {{QStringLiteral("ShowPositionFilter"), 1}},
                                       {QStringLiteral("SelectedCodes")}, this);
    if (!results) return;
    // Only the first code picked is used; an empty list gives an empty code, which clears the
    // slot. Closing the picker without a result changes nothing.
    setStaffCode(slot, results->value(QStringLiteral("SelectedCodes")).toStringList().value(0));
}

void SellerPaymentPanel::splitShares()
{
    // Unless SY_FXBL is "1", shares are the user's own and only blanks become "0". With "1" they
    // are computed from which slots hold a seller, and typed shares are overwritten.
    if (DM->GetSysParam(QStringLiteral("SY_FXBL"), QStringLiteral("0")) != QLatin1String("1")) {
        for (int i = 1; i <= 4; ++i)
            if (edit(QStringLiteral("TC%1").arg(i))->text().trimmed().isEmpty())
                edit(QStringLiteral("TC%1").arg(i))->setText(QStringLiteral("0"));
        return;
    }
    std::array<bool, 4> filled{};
    // Sellers in slots 1 and 3 give true, false, true, false; the shares come back in the same
    // slot order.
    for (int i = 0; i < 4; ++i) filled[i] = !combo(QStringLiteral("SALE_MAN%1").arg(i + 1))->currentData().toString().isEmpty();
    const std::array<QString, 4> shares = MemberRecord::SplitShares(filled);
    for (int i = 0; i < 4; ++i) edit(QStringLiteral("TC%1").arg(i + 1))->setText(shares[i]);
}

void SellerPaymentPanel::cashChanged()
{
    // The account amount depends on the kind, so until one is set the typed account amount stands.
    if (m_filling || !m_kind) return;
    edit(QStringLiteral("KCK"))->setText(
        MemberRecord::AccountAmount(*m_kind, edit(QStringLiteral("SCK"))->text(), edit(QStringLiteral("SXY"))->text()));
}

// Sellers are given by code, not by the name shown, and the remark is the one text kept untrimmed.
Payment SellerPaymentPanel::payment() const
{
    Payment p;
    p.cash = edit(QStringLiteral("SCK"))->text().trimmed();
    p.bank = edit(QStringLiteral("SXY"))->text().trimmed();
    p.account = edit(QStringLiteral("KCK"))->text().trimmed();
    p.debt = edit(QStringLiteral("KQKM"))->text().trimmed();
    p.remark = edit(QStringLiteral("PSM"))->text();
    p.manualNo = edit(QStringLiteral("M_SDNO"))->text().trimmed();
    for (int i = 0; i < 4; ++i) {
        p.staff[i] = combo(QStringLiteral("SALE_MAN%1").arg(i + 1))->currentData().toString();
        p.shares[i] = edit(QStringLiteral("TC%1").arg(i + 1))->text().trimmed();
    }
    // The cash, and a required account amount, are checked as typed.
    for (QString *amount : {&p.bank, &p.debt})
        if (amount->isEmpty()) *amount = QStringLiteral("0");
    // A required account amount stays blank when left blank, so that it can be told from a typed
    // zero.
    if (!m_options.accountRequired && p.account.isEmpty()) p.account = QStringLiteral("0");
    return p;
}

// Writes the shares as given, without a new split; call it after setStaffCode(), whose index
// change may replace them.
void SellerPaymentPanel::showShares(const Payment &payment)
{
    for (int i = 0; i < 4; ++i) edit(QStringLiteral("TC%1").arg(i + 1))->setText(payment.shares[i]);
}

bool SellerPaymentPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // An object that is not in m_boxes gives an empty name, for which edit() returns null.
        const QString field = m_boxes.key(qobject_cast<QWidget *>(watched));
        if (QLineEdit *e = edit(field)) {
            if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
            if (field.startsWith(QLatin1String("TC"))) splitShares();
        }
    }
    // The event is passed on, so the field still does its own focus-out work.
    return QWidget::eventFilter(watched, event);
}
