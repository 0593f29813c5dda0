/*
 * Splits a bill's amount due, M_YS, over the ways of paying and checks that split before the bill
 * is settled. The constructor reads the settings, Show proposes a split, SetAmount and SetFree
 * change it, and Confirm accepts or refuses it. The amounts themselves live in the bill's head,
 * while this class holds switches and the member row, against which balance and points are
 * checked. Comparisons of money are made in whole cents. The change M_ZL comes from the bill's
 * UpdateChange, which has to run after amounts were written.
 */
#include "cashier/PaymentModel.h"

#include "cashier/SalesBill.h"
#include "core/Devices.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"

#include <optional>

namespace {
const QString Yes = QStringLiteral("1");
const QString No = QStringLiteral("0");

QString Setting(const char *key)
{
    // A setting that was not stored reads "0", which turns the option off.
    return DM->GetSysParam(QString::fromLatin1(key), No);
}

// The cents of a member-row amount (null reads 0).
qint64 RowCents(const QVariantMap &row, const char *column)
{
    return Rounding::ToCents(row.value(QString::fromLatin1(column)).toDouble());
}
} // namespace

QString PaymentModel::Column(Field field)
{
    switch (field) {
    case Field::Cash: return QStringLiteral("M_XJ");
    case Field::Card: return QStringLiteral("M_HY");
    case Field::Debt: return QStringLiteral("M_KQ");
    case Field::BankCard: return QStringLiteral("M_XY");
    case Field::Vouchers: return QStringLiteral("M_DJ");
    case Field::PointsCash: return QStringLiteral("M_DX");
    }
    // Reached only by a value outside the enumeration; with no default case, a compiler can warn
    // when a new field lacks its column.
    return QString();
}

QString PaymentModel::SplitText(double due)
{
    // The text quotes the whole amount due, not the part the card cannot cover.
    return QStringLiteral("会员卡余额额不足") + Rounding::PlainText(due) + QStringLiteral("元，支付方式拆分为现金结算。");
}

PaymentModel::PaymentModel(SalesBill &bill, const QVariantMap &member, const QString &customerType)
    : m_bill(bill), m_row(member), m_member(customerType == SalesBill::CustomerMember)
{
    const TDM::SettingsBatch settings(*DM);
    // This option and the next are on for any value but "0", whereas the ones compared with Yes
    // need exactly "1".
    m_cardOnly = Setting("SY_HYKXF") != No;
    m_overdraft = Setting("SY_HYTZ") != No;
    m_pointsPay = Setting("SY_JF") == Yes;
    bool whole = false;
    m_pointValue = Setting("SY_JF_M").trimmed().toInt(&whole);
    // Text that is no whole number, such as "10.5", gives 0. Points are then worth nothing and
    // updateUsedPoints charges none.
    if (!whole) m_pointValue = 0;
    m_freeNeedsAdmin = Setting("MD") == Yes;
    m_pole = Setting("PXSET") == Yes;
    m_poleComPort = DM->GetTextParam(QStringLiteral("PX_COM"), QStringLiteral("COM1"));
    m_poleRate = DM->GetSysParam(QStringLiteral("PX_RATE"), QStringLiteral("2400"));
    // Both settings must be on before Show opens the cash drawer.
    m_drawer = Setting("QXSET") == Yes && Setting("QXSET_SY") == Yes;
    m_askCardPassword = DM->AskCardPwdFirst == No;
}

double PaymentModel::head(const QString &column) const
{
    return m_bill.head().number(column);
}

void PaymentModel::setHead(const QString &column, double value)
{
    m_bill.head().set(column, value);
}

// ---- showing ------------------------------------------------------------------------------

void PaymentModel::Show()
{
    // Every column is cleared first, so amounts from an earlier showing cannot mix with the split
    // proposed below.
    for (Field f : {Field::Cash, Field::Card, Field::BankCard, Field::Vouchers, Field::Debt, Field::PointsCash})
        setHead(Column(f), 0);
    setHead(QStringLiteral("M_JF"), 0);
    // The box starts cleared; the waived amount is written only by "结算".
    setHead(QStringLiteral("M_MD"), 0);
    m_free = false;
    m_canConfirm = true;
    m_cardReadOnly = m_cashOff = m_pointsOn = m_pointsCashOn = false;
    m_worth = QStringLiteral("0");

    const double due = head(QStringLiteral("M_YS"));
    if (!m_member) {
        setHead(QStringLiteral("M_XJ"), due);
        m_focus = Field::Cash;
    } else {
        const qint64 balance = RowCents(m_row, "KYE");
        // Tested before the balance: the whole amount goes on the card even when the card cannot
        // cover it, and Confirm then refuses unless overdraft is on. m_cashOff also locks bank
        // card and vouchers.
        if (m_cardOnly) {
            m_cashOff = true;
            setHead(QStringLiteral("M_HY"), due);
            m_focus = Field::Card;
        } else if (balance > 0) {
            const qint64 dueCents = Rounding::ToCents(due);
            // With 120 due and a balance of 80, the card pays 80 and cash the remaining 40. Cents
            // keep the two parts adding up exactly to the amount due.
            if (dueCents > balance) {
                ShowInfo(SplitText(due));
                setHead(QStringLiteral("M_HY"), Rounding::FromCents(balance));
                setHead(QStringLiteral("M_XJ"), Rounding::FromCents(dueCents - balance));
            } else {
                setHead(QStringLiteral("M_HY"), due);
            }
            m_focus = Field::Card;
        } else {
            // A balance of zero or below locks the card field, yet with overdraft on the whole
            // amount is still put on the card.
            m_cardReadOnly = true;
            setHead(m_overdraft ? QStringLiteral("M_HY") : QStringLiteral("M_XJ"), due);
            m_focus = Field::Cash;
        }
        m_pointsOn = m_pointsPay;
        const double points = m_row.value(QStringLiteral("KJF")).toDouble();
        // The points area follows the setting, but paying with points also needs a points balance
        // that is above 0 after rounding to two decimals.
        if (m_pointsPay && Rounding::ToCents(points) > 0) {
            m_pointsCashOn = true;
            // m_pointValue is the worth of 100 points: 500 points at a value of 10 are worth
            // 50.00.
            m_worth = Rounding::Text2(points * m_pointValue / 100.0);
        }
    }
    m_bill.UpdateChange();

    if (m_pole) showOnPole(QStringLiteral("2"), Rounding::PlainText(due));
    if (m_drawer) OpenCashBox();
}

// ---- what the dialog shows ------------------------------------------------------------------

bool PaymentModel::isEnabled(Field field) const
{
    // A waived bill has nothing to enter, so this overrides the rules for the single fields.
    if (m_free) return false;
    switch (field) {
    case Field::Cash:
    case Field::BankCard:
    case Field::Vouchers: return !m_cashOff;
    case Field::Card:
    case Field::Debt: return m_member;
    case Field::PointsCash: return m_member && m_pointsCashOn;
    }
    return false;
}

QString PaymentModel::balanceText() const
{
    return m_member ? Rounding::Text2(m_row.value(QStringLiteral("KYE")).toDouble()) : QString();
}

QString PaymentModel::pointsText() const
{
    return m_member ? Rounding::PlainText(m_row.value(QStringLiteral("KJF")).toDouble()) : QString();
}

QString PaymentModel::amountText(Field field) const
{
    return Rounding::Text2(head(Column(field)));
}

QString PaymentModel::usedPointsText() const
{
    return Rounding::PlainText(head(QStringLiteral("M_JF")));
}

QString PaymentModel::changeText() const
{
    return Rounding::Text2(head(QStringLiteral("M_ZL")));
}

// ---- editing ------------------------------------------------------------------------------

bool PaymentModel::SetAmount(Field field, const QString &text)
{
    const QString typed = text.trimmed();
    double value = 0;
    bool accepted = true;
    // An emptied field is a valid entry and means 0.
    if (!typed.isEmpty()) {
        const std::optional<double> amount = Rounding::TypedAmount(typed, 0, MaxAmount);
        if (!amount) {
            ShowWarning(BadAmountText);
            accepted = false;
        }
        // Refused text also stores 0, so the column does not keep an earlier amount that no longer
        // matches what was typed.
        value = amount.value_or(0);
    }
    setHead(Column(field), value);
    // The points used follow from the points amount, so they are updated whenever that field
    // changes.
    if (field == Field::PointsCash) updateUsedPoints();
    m_bill.UpdateChange();
    return accepted;
}

void PaymentModel::updateUsedPoints()
{
    if (!m_member) return;
    const double cash = head(QStringLiteral("M_DX"));
    // Reverses the worth computed in Show: 50 in cash at a value of 10 uses 50 × 100 / 10 = 500
    // points. The test for 0 prevents a division by zero.
    const double used = m_pointValue == 0 ? 0.0 : Rounding::RoundByDivision(cash * 100.0 / m_pointValue, 2);
    setHead(QStringLiteral("M_JF"), used);
}

void PaymentModel::SetFree(bool free)
{
    m_free = free;
    // Turning the waiver off does not bring back the former split; the columns stay at 0 until
    // amounts are entered again.
    if (!free) return;
    // The change is zeroed directly because UpdateChange is not run here. M_MD is absent, since
    // Confirm writes it after authorisation.
    for (const char *column : {"M_HY", "M_XY", "M_DJ", "M_XJ", "M_KQ", "M_JF", "M_DX", "M_ZL"})
        setHead(QString::fromLatin1(column), 0);
}

void PaymentModel::EnterChange()
{
    if (!m_pole || m_bill.head().isNull("M_ZL")) return;
    showOnPole(QStringLiteral("4"), Rounding::PlainText(head(QStringLiteral("M_ZL"))));
}

// ---- "结算" ------------------------------------------------------------------------------------

bool PaymentModel::Confirm(const Prompts &prompts)
{
    if (m_free) {
        // Clears the amounts once more, because SetAmount does not look at m_free and may have
        // written some since the waiver was set.
        SetFree(true);
        // A missing callback counts as a refusal. M_MD is still unwritten at this point, so a
        // refusal leaves no waived amount behind.
        if (m_freeNeedsAdmin && !(prompts.authoriseFree && prompts.authoriseFree())) return false;
        setHead(QStringLiteral("M_MD"), head(QStringLiteral("M_YS")));
        m_canConfirm = false;
        return true;
    }

    // Brings the change up to date first, as the checks below depend on it.
    m_bill.UpdateChange();
    const auto cents = [this](const char *column) { return Rounding::ToCents(head(QString::fromLatin1(column))); };
    if (cents("M_XJ") < 0) {
        ShowWarning(NegativeCashText);
        return false;
    }
    if (cents("M_ZL") < 0) {
        ShowWarning(NegativeChangeText);
        return false;
    }
    // A debt covers what is left to pay, never more: its surplus would be
    // handed out as change.
    if (cents("M_KQ") > 0 && cents("M_KQ") > cents("M_YS") - cents("M_DX")) {
        // With 100 due and 20 paid by points, a debt of 80 passes and one of 80.01 stops here.
        ShowWarning(DebtAboveDueText);
        return false;
    }
    // Change comes out of the cash typed: card value, bank card, vouchers,
    // points or debt beyond what is due would be paid out as cash.
    if (cents("M_ZL") > cents("M_XJ")) {
        // With 100 due, vouchers of 120 and cash of 10 leave a change of 30, more than the cash
        // given, and are refused.
        ShowWarning(ChangeAboveCashText);
        return false;
    }
    if (m_member) {
        // A card amount equal to the balance passes. Overdraft lifts this check but not the one
        // for points below.
        if (!m_overdraft && RowCents(m_row, "KYE") < cents("M_HY")) {
            ShowWarning(BalanceShortText);
            return false;
        }
        if (cents("M_JF") > RowCents(m_row, "KJF")) {
            ShowWarning(PointsShortText);
            return false;
        }
        const QString cardPassword = m_row.value(QStringLiteral("CARDPWD")).toString();
        if (m_askCardPassword && !cardPassword.isEmpty()) {
            const QString cardNo = m_row.value(QStringLiteral("CARDNO")).toString();
            // The stored password and card number go to the prompt, whose answer decides; without
            // a prompt, confirming fails.
            if (!(prompts.cardPassword && prompts.cardPassword(cardPassword, cardNo))) return false;
        }
    }
    setHead(QStringLiteral("M_MD"), 0);
    // Set after the last check, so a refused attempt leaves confirming possible; Show sets it back
    // to true.
    m_canConfirm = false;
    return true;
}

void PaymentModel::Close()
{
    if (m_pole) showOnPole(QStringLiteral("6"), QString());
}

void PaymentModel::showOnPole(const QString &mode, const QString &value) const
{
    ShowPoleDisplay(m_poleComPort, m_poleRate, mode, value);
}
