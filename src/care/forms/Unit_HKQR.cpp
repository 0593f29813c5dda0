/*
 * Collects one repayment, split into cash and bank card, with up to four employees and their
 * rates. setDebt() has to run before the dialog is shown, because confirm() checks the amounts
 * against DebtAmount and skips the employees when BillDebt is set. The employee codes live in
 * m_codes; the combo boxes only display them, and both ways of choosing an employee write there.
 * confirm() stores the finished repayment just before it accepts.
 */
#include "care/forms/Unit_HKQR.h"

#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "core/forms/Entries.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {
// The pattern takes an optional minus, digits and at most two decimals: "-12.50" and ".5" can be
// typed, "12.345" cannot. An empty box and a lone "-" match as well, so confirm() has to cope with
// text that is no number.
QLineEdit *AmountBox(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setMaxLength(10);
    box->setAlignment(Qt::AlignRight);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*(\\.\\d{0,2})?")), box));
    return box;
}
} // namespace

TForm_HKQR::TForm_HKQR(QWidget *parent)
    : QDialog(parent), m_debt(new QLineEdit(this)), m_cash(AmountBox(this)), m_bank(AmountBox(this))
{
    setWindowTitle(QStringLiteral("还款确认"));
    auto *outer = new QVBoxLayout(this);

    m_debt->setReadOnly(true);
    m_debt->setFocusPolicy(Qt::NoFocus);
    m_debt->setAlignment(Qt::AlignRight);
    auto *amounts = new QFormLayout;
    amounts->addRow(QStringLiteral("欠款金额："), m_debt);
    amounts->addRow(QStringLiteral("收现金还款："), m_cash);
    amounts->addRow(QStringLiteral("银行卡还款："), m_bank);
    outer->addLayout(amounts);

    // The setting selects one of two ways to choose an employee. With "0" each box drops down the
    // full employee list; with another value the boxes start empty and the "…" button opens the
    // picker.
    m_byPosition = DM->PickStaffByPosition != QLatin1String("0");
    QList<PickList::Item> staff;
    if (!m_byPosition) Guarded([&] { staff = Pickers::EmployeeItems(DM->db(), true, QStringLiteral(":")); });
    auto *grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto *box = new QComboBox(this);
        box->setMinimumWidth(150);
        if (!m_byPosition) box->addItem(QString(), QString()); // empties the box
        for (const PickList::Item &item : staff) box->addItem(item.name, item.code);
        // A combo box selects the first item it receives, so the selection is taken back for the
        // box to start blank.
        box->setCurrentIndex(-1);
        auto *pick = new QToolButton(this);
        pick->setText(QStringLiteral("…"));
        pick->setFocusPolicy(Qt::NoFocus);
        pick->setVisible(m_byPosition);
        auto *rate = new QLineEdit(this);
        rate->setMaxLength(6);
        rate->setMaximumWidth(60);
        rate->setAlignment(Qt::AlignRight);
        rate->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*(\\.\\d{0,2})?")), rate));
        m_staff[i] = box;
        m_pick[i] = pick;
        m_rate[i] = rate;
        grid->addWidget(new QLabel(QStringLiteral("员工%1：").arg(i + 1), this), i, 0);
        grid->addWidget(box, i, 1);
        grid->addWidget(pick, i, 2);
        grid->addWidget(new QLabel(QStringLiteral("提成比率："), this), i, 3);
        grid->addWidget(rate, i, 4);
        grid->addWidget(new QLabel(QStringLiteral("%"), this), i, 5);
        // activated fires only for a choice made by the user, not for setCurrentIndex(), so
        // showStaff() has to set the code itself. The blank first entry stores an empty code.
        connect(box, &QComboBox::activated, this, [this, i](int index) { m_codes[i] = m_staff[i]->itemData(index).toString(); });
        connect(pick, &QToolButton::clicked, this, [this, i] { Guarded([this, i] { pickStaff(i); }); });
    }
    outer->addLayout(grid);

    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("还款"), QStringLiteral("取消")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, [this] { Guarded([this] { confirm(); }); });
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesFocus::install(this);
}

void TForm_HKQR::setDebt(const Debts::Debt &debt)
{
    CustName = debt.name;
    CardNo = debt.cardNo;
    // Every kind other than CardDebt is handled as a bill debt, with an empty CardLogId and the
    // employee row disabled.
    BillDebt = debt.kind != Debts::CardDebt;
    CardLogId = BillDebt ? QString() : debt.dno;
    DebtAmount = debt.amount;

    m_debt->setText(Debts::YuanText(DebtAmount));
    m_cash->setText(Rounding::Text2(DebtAmount));
    m_bank->clear();
    Debts::Repayment preset;
    // For a bill debt the preset stays as constructed and no card-journal row is read.
    if (!BillDebt) preset = Debts::CardLogStaff(DM->db(), CardLogId);
    for (int i = 0; i < 4; ++i) {
        showStaff(i, preset.staff[i]);
        m_rate[i]->setText(BillDebt ? QString() : Rounding::PlainText(preset.rates[i]));
        m_staff[i]->setEnabled(!BillDebt);
        m_pick[i]->setEnabled(!BillDebt);
        m_rate[i]->setEnabled(!BillDebt);
    }
    m_cash->setFocus();
    m_cash->selectAll();
}

// Sets the code and the display of one slot together. Going around it would leave the box showing
// one employee while confirm() returns another.
void TForm_HKQR::showStaff(int slot, const QString &code)
{
    m_codes[slot] = code;
    QComboBox *box = m_staff[slot];
    if (m_byPosition) {
        // The picker's choice is the box's one item.
        box->clear();
        if (!code.isEmpty()) {
            const QVariant name = Db::Scalar(DM->db(), QStringLiteral("SELECT NAME FROM BASE_YG WHERE BM = ?"), {code});
            box->addItem(code + QLatin1Char(':') + (name.isValid() ? name.toString() : QString()), code);
            box->setCurrentIndex(0);
        }
        return;
    }
    // findData() gives -1 for a code that is not in the list. m_codes still holds that code, so
    // confirm() returns it unchanged.
    box->setCurrentIndex(code.isEmpty() ? -1 : box->findData(code));
    // An employee who has left since is kept, shown without being offered.
    box->setPlaceholderText(box->currentIndex() < 0 && !code.isEmpty() ? code : QString());
}

void TForm_HKQR::pickStaff(int slot)
{
    const auto result = Entries::open(QStringLiteral("TForm_SYG"), {{QStringLiteral("ShowPositionFilter"), 1}},
                                      {QStringLiteral("SelectedCodes")}, this);
    if (!result) return;
    // Only the first chosen code is used. An empty selection gives an empty string here and so
    // clears the slot, whereas a picker closed without a result leaves the slot alone.
    showStaff(slot, result->value(QStringLiteral("SelectedCodes")).toStringList().value(0));
}

QString TForm_HKQR::cashText() const { return m_cash->text(); }
QString TForm_HKQR::bankText() const { return m_bank->text(); }

void TForm_HKQR::confirm()
{
    double cash = 0, bank = 0;
    // Text that cannot be read counts as zero, so for a debt of 100 with "60" in cash and a blank
    // bank box, CheckAmounts() receives 60, 0 and 100.
    if (!Debts::ReadAmount(m_cash->text(), &cash)) cash = 0;
    if (!Debts::ReadAmount(m_bank->text(), &bank)) bank = 0;
    const QString refusal = Debts::CheckAmounts(cash, bank, DebtAmount);
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        m_cash->setFocus();
        return;
    }
    Debts::Repayment r;
    r.cash = cash;
    r.bank = bank;
    for (int i = 0; i < 4; ++i) {
        // A blank rate becomes a visible "0" even for a bill debt, which is why this stands before
        // the skip below. For such a debt the result keeps its default employees and rates.
        if (m_rate[i]->text().trimmed().isEmpty()) m_rate[i]->setText(QStringLiteral("0"));
        if (BillDebt) continue;
        r.staff[i] = m_codes[i];
        double rate = 0;
        Debts::ReadAmount(m_rate[i]->text(), &rate);
        r.rates[i] = rate;
    }
    m_result = r;
    accept();
}
