/*
 * Works out what the employees in a bill line's three slots earn. For a service, the slot's
 * category gives the employee's position, the position and card type select a rule, and the rule's
 * rate is applied to the line's figures; position and amount are then written into the line.
 * Product lines take no rule: their shares are split among the filled slots. Settings are loaded
 * once by the caller and passed in, so all slots of a recalculation use the same switches.
 */
#include "cashier/SaleCommission.h"

#include "cashier/LinePricing.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "core/TradeVariant.h"
#include "core/Unit_DM.h"
#include "members/MemberRecord.h"
#include "staff/Commissions.h"
#include "staff/Positions.h"

namespace {
const QString Yes = QStringLiteral("1");

// The rule statements give FTC, FTCFS, FDK, FDKFS of the rule and FCB, FCBFS
// of its service; a rule whose service is gone is never found. Of the card
// rules, the card's own type comes before every type "0"; then the lowest ID.
const char *const RuleSql = "SELECT R.FTC, R.FTCFS, R.FDK, R.FDKFS, F.FCB, F.FCBFS FROM YG_TC_SET R "
                            "JOIN BASE_FW F ON F.BM = R.BM WHERE R.LB = ? AND R.BM = ? AND R.YBM = ? "
                            "ORDER BY R.ID LIMIT 1";
// The comparison in ORDER BY yields 0 or 1 and 0 sorts first, so with the every-type value as last
// parameter the card's own type wins over the general rule. The parameters are bound by position:
// LB, BM, YBM, two card types, then the type to sort last.
const char *const CardRuleSql = "SELECT R.FTC, R.FTCFS, R.FDK, R.FDKFS, F.FCB, F.FCBFS FROM YG_TC_CARD_SET R "
                                "JOIN BASE_FW F ON F.BM = R.BM WHERE R.LB = ? AND R.BM = ? AND R.YBM = ? "
                                "AND R.KTYPE IN (?, ?) ORDER BY R.KTYPE = ?, R.ID LIMIT 1";

// Indexed by slot - 1; within a row: employee code, requested flag, commission amount, position
// code. CalcServiceCommission relies on this order.
const char *const SlotColumns[3][4] = {{"TC_MAN1", "TC_KD1", "TC1", "ZW1"},
                                       {"TC_MAN2", "TC_KD2", "TC2", "ZW2"},
                                       {"TC_MAN3", "TC_KD3", "TC3", "ZW3"}};
} // namespace

// Ratio rules take a percentage of a base, which is either price × count × factor or the line
// total, less the service cost if switched on, less consumables. With rate 10, count 2, price 100,
// factor 0.8, total 160, fixed cost 20 and consumables 5, the total path gives 160 - 40 - 5 = 115
// and so 11.5; the price path gives (100 - 20) × 2 × 0.8 - 5 = 123 and so 12.3.
long double SaleCommission::Formula(const Inputs &in)
{
    const long double l = in.rate, q = static_cast<long double>(in.count), p = in.price, d = in.factor,
                      t = in.total, c = in.cost, m = in.consumables;
    // A fixed rate is money per unit, so rate 15 at count 2 earns 30; price, cost and consumables
    // play no part.
    if (in.mode == Commissions::Fixed) return l * q;
    // A mode that is neither fixed nor ratio earns nothing, which also covers a rule whose mode
    // was left empty.
    if (in.mode != Commissions::Ratio) return 0;
    long double base;
    if (!in.costDeducted) {
        base = in.beforeDiscount ? q * p * d - m : t - m;
    } else if (in.beforeDiscount) {
        // A ratio cost is a percentage of the price; any other cost mode counts as an amount per
        // unit. The factor is applied after the cost is taken off.
        base = in.costMode == Commissions::Ratio ? (p - p * c / 100) * q * d - m : (p - c) * q * d - m;
    } else if (in.costMode == Commissions::Fixed) {
        base = t - c * q - m;
    } else if (in.costMode == Commissions::Ratio) {
        base = t - t * c / 100 - m;
    } else {
        base = (t - c) * q - m;
    }
    return l * base / 100;
}

// Rounds by way of the two-decimal text, so a stored commission equals the figure Rounding::Text2
// shows for it.
double SaleCommission::Rounded(long double amount)
{
    return Rounding::Text2(static_cast<double>(amount)).toDouble();
}

SaleCommission::Settings SaleCommission::Settings::Load()
{
    // Stays alive until the return, so the slot categories and the switches are all read within
    // the one batch.
    const TDM::SettingsBatch batch(*DM);
    Settings s;
    for (int i = 0; i < 3; ++i) s.slotCategory[i] = DM->GetSysParam(QStringLiteral("S_YG%1").arg(i + 1), QStringLiteral("0"));
    const Commissions::Switches sw = Commissions::LoadSwitches();
    s.consumables = sw.consumables;
    s.costDeducted = sw.serviceCost;
    s.beforeDiscount = sw.serviceBeforeDiscount;
    return s;
}

SaleCommission::SaleCommission(const QSqlDatabase &db) : m_db(db)
{
}

SaleCommission::~SaleCommission() = default;

// Category "0" takes the employee's YZW as it stands, without checking it against the dictionary.
// Any other category returns the first of the three positions that belongs to it: with YZW in
// another category and YZW2 and YZW3 both matching, YZW2 is the result. Empty means no such
// employee or no fitting position.
QString SaleCommission::SlotPosition(const QString &employee, const QString &category)
{
    if (category == QLatin1String("0")) {
        const QVariantList row = LinePricing::FirstRow(m_db, "SELECT YZW FROM BASE_YG WHERE BM = ?",
                                                       {employee});
        return row.isEmpty() ? QString() : row[0].toString();
    }
    // The employee's positions in the order YZW, YZW2, YZW3.
    const QVariantList row = LinePricing::FirstRow(
        m_db,
        "SELECT D.BM FROM BASE_YG Y JOIN BASE_DICT D ON D.DLB = ? AND D.DPLB = ? "
        "AND D.BM IN (Y.YZW, Y.YZW2, Y.YZW3) WHERE Y.BM = ? "
        "ORDER BY CASE D.BM WHEN Y.YZW THEN 1 WHEN Y.YZW2 THEN 2 ELSE 3 END LIMIT 1",
        {Positions::Kind, category, employee});
    return row.isEmpty() ? QString() : row[0].toString();
}

// Searches from special to general and stops at the first hit: card rules at the position, card
// rules for all positions, then plain service rules in the same order. A card rule for all
// positions therefore beats a plain rule for the exact position. Without a card type the card
// rules are skipped. With ownTypeAtPosition, a general card-type rule is ignored at the exact
// position but still counts in the all-positions step.
std::optional<SaleCommission::Rule> SaleCommission::FindRule(const QString &service, const QString &position,
                                                             const std::optional<QString> &cardType,
                                                             bool ownTypeAtPosition)
{
    // The indexes follow the SELECT order shared by RuleSql and CardRuleSql; a column added to one
    // must be added to both.
    auto toRule = [](const QVariantList &row) {
        Rule r;
        r.rate = row[0].toDouble();
        r.mode = row[1].toString();
        r.requestedRate = row[2].toDouble();
        r.requestedMode = row[3].toString();
        r.cost = row[4].toDouble();
        r.costMode = row[5].toString();
        return r;
    };
    const QList<QString> positions{position, Commissions::AllPositions};
    if (cardType) {
        for (const QString &p : positions) {
            // The card's own type twice leaves the rules of every type out.
            const QString other = ownTypeAtPosition && p == position ? *cardType : Commissions::AllCardTypes;
            static const QString cardRuleSql = QString::fromUtf8(CardRuleSql);
            const QVariantList row = Db::KeptValues(
                m_db, cardRuleSql, {Commissions::ServiceCardRate, service, p, *cardType, other, Commissions::AllCardTypes});
            if (!row.isEmpty()) return toRule(row);
        }
    }
    for (const QString &p : positions) {
        static const QString ruleSql = QString::fromUtf8(RuleSql);
        const QVariantList row = Db::KeptValues(m_db, ruleSql, {Commissions::ServiceRate, service, p});
        if (!row.isEmpty()) return toRule(row);
    }
    return std::nullopt;
}

// Fills one slot's position and commission. The database lookups all come before the two writes at
// the end, so a DbError leaves neither half changed. An employee without a fitting position gets
// commission 0, and so does one for whom no rule is found, but in that second case the position is
// recorded as well.
void SaleCommission::CalcServiceCommission(SalesBill &bill, int index, int slot,
                                           const std::optional<QString> &cardType, const Settings &settings)
{
    // Slots count from 1, lines from 0; anything outside is ignored, which lets callers pass an
    // index of -1.
    if (slot < 1 || slot > 3 || index < 0 || index >= bill.lines(SalesBill::Service).size()) return;
    const char *const *cols = SlotColumns[slot - 1];
    const BillRow &line = bill.lines(SalesBill::Service)[index];
    const QString service = line.text("BM"), employee = line.text(cols[0]);
    // A slot without an employee, or a line without a service, is left untouched; its old amount
    // is not reset here.
    if (service.isEmpty() || employee.isEmpty()) return;
    const bool requested = line.whole(cols[1]) == 1;
    try {
        const QString position = SlotPosition(employee, settings.slotCategory[slot - 1]);
        if (position.isEmpty()) {
            bill.line(SalesBill::Service, index).set(cols[2], 0.0); // the position stays as it was
            return;
        }
        const std::optional<Rule> rule = FindRule(service, position, cardType);
        double amount = 0;
        if (rule) {
            // Stays 0 with the switch off. Otherwise it is quantity times price over the matching
            // consumables, 2 at 3.5 giving 7, and reduces the base of ratio rules only.
            double m = 0;
            if (settings.consumables) {
                // The consumables this employee took for this service, saved or not.
                long double sum = 0;
                for (const BillRow &x : bill.consumables())
                    if (x.text("XMBM") == service && x.text("LY_BM") == employee)
                        sum += static_cast<long double>(x.number("CP_COU")) * x.number("CP_JG");
                m = static_cast<double>(sum);
            }
            // The line figures are passed by position as count, price, factor and total, so CP_YH
            // is what Formula multiplies by.
            amount = Amount(*rule, requested,
                            {line.whole("CP_COU"), line.number("CP_JG"), line.number("CP_YH"), line.number("CP_HJ")},
                            m, settings);
        }
        BillRow &target = bill.line(SalesBill::Service, index);
        target.set(cols[3], position);
        target.set(cols[2], amount);
    } catch (const DbError &) {
        // the line stays as it was
    }
}

// A requested employee gets the rule's second pair of rate and mode, always both together, since a
// fixed 30 read as a ratio would mean 30 percent. The cost and its mode are the same in either
// case.
double SaleCommission::Amount(const Rule &rule, bool requested, const LineFigures &line, double consumables,
                              const Settings &settings)
{
    Inputs in;
    in.rate = requested ? rule.requestedRate : rule.rate;
    in.mode = requested ? rule.requestedMode : rule.mode;
    in.count = line.count;
    in.price = line.price;
    in.factor = line.factor;
    in.total = line.total;
    in.cost = rule.cost;
    in.costMode = rule.costMode;
    in.costDeducted = settings.costDeducted;
    in.beforeDiscount = settings.beforeDiscount;
    in.consumables = consumables;
    return Rounded(Formula(in));
}

// The slots are worked out independently: a DbError in one is caught inside CalcServiceCommission,
// and the next slot is still tried.
void SaleCommission::RecalcAllCommissions(SalesBill &bill, int index, const std::optional<QString> &cardType,
                                          const Settings &settings)
{
    for (int slot = 1; slot <= 3; ++slot) CalcServiceCommission(bill, index, slot, cardType, settings);
}

// The split depends on which slots are filled, not on who fills them. All three amounts are
// rewritten each time, so it has to run again after an employee is added or removed. The fourth
// place is passed as vacant because a line has three slots.
void SaleCommission::SplitProductShares(BillRow &line)
{
    const std::array<QString, 4> shares = MemberRecord::SplitShares(
        {!line.text("TC_MAN1").isEmpty(), !line.text("TC_MAN2").isEmpty(), !line.text("TC_MAN3").isEmpty(), false});
    line.set("TC1", shares[0]);
    line.set("TC2", shares[1]);
    line.set("TC3", shares[2]);
}

// Builds the title as "提成", slot number, "|" and role. The trade variant matters only for category
// "200"; categories other than "200" to "202" number the role too, so slot 2 with category "0"
// gives "提成2|员工2".
QString SaleCommission::CommissionColumnTitle(int slot, const QString &category, const QString &tradeVariant)
{
    const QString n = QString::number(slot);
    QString role;
    if (category == QLatin1String("200")) {
        if (tradeVariant == TradeVariant::Hair)
            role = QStringLiteral("发型师");
        else if (tradeVariant == TradeVariant::Beauty)
            role = QStringLiteral("美容师");
        else if (tradeVariant == TradeVariant::Nails)
            role = QStringLiteral("美甲师");
        else if (tradeVariant == TradeVariant::Consultant || tradeVariant == TradeVariant::HairAndBeauty)
            role = QStringLiteral("顾问");
        else
            role = QStringLiteral("美容美发师");
    } else if (category == QLatin1String("201")) {
        role = QStringLiteral("技师");
    } else if (category == QLatin1String("202")) {
        role = QStringLiteral("助理");
    } else {
        role = QStringLiteral("员工") + n;
    }
    return QStringLiteral("提成") + n + QLatin1Char('|') + role;
}

// Uses the same key and default "0" as Settings::Load, so an unset slot gets the numbered title
// and is calculated by YZW.
QString SaleCommission::CommissionColumnTitle(int slot)
{
    return CommissionColumnTitle(slot, DM->GetSysParam(QStringLiteral("S_YG%1").arg(slot), QStringLiteral("0")),
                                 DM->TradeVariant);
}
