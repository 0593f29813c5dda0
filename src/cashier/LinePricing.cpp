/*
 * Works out the price, discount factor and points of bill lines from the item tables, the card
 * terms and the member's remaining counts. Filling one line and re-pricing a whole bill follow the
 * same path: the count price is tried first, the card terms come next, and the line total is
 * computed last from what was written. Price and factor stay apart on the line, in CP_JG and
 * CP_YH. CardDiscount and the count lookups let a DbError through, and the routines that fill,
 * re-price or score lines catch it.
 */
#include "cashier/LinePricing.h"

#include "core/Clock.h"
#include "core/Database.h"
#include "core/Devices.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "core/TextUtil.h"
#include "core/Unit_DM.h"

#include <QDateTime>
#include <QSqlRecord>

namespace {
const QString Yes = QStringLiteral("1");
const QString StoredValue = QStringLiteral("1001");
const QString CountCard = QStringLiteral("1002");
const QString DiscountCard = QStringLiteral("1003");
const QString PointsCard = QStringLiteral("1004");
const QString StoredWithCounts = QStringLiteral("1005");

// A card type's discount factor: empty or not above 0 means no discount.
double FactorOf(const QVariant &v)
{
    // Null, text that is no number, 0 and negative values give 1.0, while 0.85 stays 0.85. Writing
    // !(f > 0) instead of f <= 0 also sends NaN to 1.0.
    const double f = v.toDouble();
    return v.isNull() || !(f > 0) ? 1.0 : f;
}

bool NoDiscount(const QVariant &fdz)
{
    // A null FDZ reads as 0, so an item without the mark remains open to discounts.
    return fdz.toInt() == -1;
}

// The statements of the item reads. The service's: FJG, FDW, FDZ, FJZK,
// FJF; the sale good's: FJG, FDW, FDZ, FJZK; any product's: FJG, FDZ, FJF, JFJS.
const char *const ServiceSql = "SELECT FJG, FDW, FDZ, FJZK, FJF FROM BASE_FW WHERE BM = ?";
// Callers pick columns by position, so the first four must stay in the same order as in
// ServiceSql. A product whose BXH is not 0 gives no row here and cannot be filled into a line,
// though ProductSql still finds it for re-pricing and points.
const char *const SaleGoodSql = "SELECT FJG, FDW, FDZ, FJZK FROM BASE_CP WHERE BM = ? AND BXH = 0";
// FDZ comes second here but third in ServiceSql, and FJF third instead of fifth, so code that
// chooses between the two must choose the index along with the statement.
const char *const ProductSql = "SELECT FJG, FDZ, FJF, JFJS FROM BASE_CP WHERE BM = ?";

// The card kind pricing goes by: the stored value card with counts (which
// no window creates) is priced as a stored value card.
QString KindOf(const LinePricing::Card &card)
{
    // The mapping lets kind "1005" take both the count price and the card discount in priceLine,
    // and keeps it clear of the refusal that "1002" gets for products.
    return card.kind == StoredWithCounts ? StoredValue : card.kind;
}

// The kinds whose members get the card discount.
bool Discounts(const QString &kind)
{
    // The count card is left out: in priceLine it pays the base price at factor 1 for a service it
    // holds no counts of.
    return kind == StoredValue || kind == DiscountCard || kind == PointsCard;
}

void ClearStaff(BillRow &line)
{
    // Zeroing marks and commissions together means that choosing another item on a line also drops
    // the staff entered for the previous one.
    for (const char *c : {"TC_KD1", "TC_KD2", "TC_KD3"}) line.set(c, 0);
    for (const char *c : {"TC1", "TC2", "TC3"}) line.set(c, 0.0);
}
} // namespace

// A column missing from the row reads as an invalid QVariant: texts become empty, points rates 0
// and factors 1. An empty kind matches none of the known kinds, so priceLine then gives neither
// counts nor discount.
LinePricing::Card LinePricing::Card::FromMember(const QVariantMap &kkh)
{
    Card c;
    c.member = kkh.value(QStringLiteral("HBM")).toString();
    c.type = kkh.value(QStringLiteral("KBM")).toString();
    c.kind = kkh.value(QStringLiteral("KLB")).toString();
    // The factors go through FactorOf because a stored 0 would otherwise make the line free. The
    // points rates below stay raw, as a rate of 0 simply earns nothing.
    c.serviceFactor = FactorOf(kkh.value(QStringLiteral("FWZK")));
    c.productFactor = FactorOf(kkh.value(QStringLiteral("CPZK")));
    c.servicePoints = kkh.value(QStringLiteral("FWJF")).toDouble();
    c.productPoints = kkh.value(QStringLiteral("CPJF")).toDouble();
    return c;
}

LinePricing::LinePricing(const QSqlDatabase &db) : m_db(db)
{
}

LinePricing::~LinePricing() = default;

QVariantList LinePricing::FirstRow(const QSqlDatabase &db, const char *sql, const QVariantList &values)
{
    return Db::KeptValues(db, QString::fromUtf8(sql), values);
}

bool LinePricing::PromotionActive()
{
    const QString start = DM->GetTextParam(QStringLiteral("CX_ST"));
    const QString end = DM->GetTextParam(QStringLiteral("CX_ED"));
    // Dates holding nothing but blanks count as not stored, so both must be present before the
    // switch CX_FA matters.
    if (start.trimmed().isEmpty() || end.trimmed().isEmpty()) return false;
    if (DM->GetSysParam(QStringLiteral("CX_FA"), QStringLiteral("0")) != Yes) return false;
    // Today is taken at midnight, so the comparison goes by day: an end date read as midnight
    // still includes the whole of that day.
    const QDateTime today(Clock::today(), QTime(0, 0));
    return StrToDateYMD(start) <= today && today <= StrToDateYMD(end);
}

double LinePricing::BasePrice(double listPrice, const QVariant &promotionFactor, bool promotion)
{
    // Null means the item has no promotion factor and keeps its list price. Otherwise 200 with a
    // factor of 0.8 becomes 160; the product is not rounded here.
    if (!promotion || promotionFactor.isNull()) return listPrice;
    return static_cast<double>(static_cast<long double>(listPrice) * promotionFactor.toDouble());
}

LinePricing::Price LinePricing::CardDiscount(const QString &itemKind, const QString &code, const QString &cardType,
                                             double basePrice, double fallback)
{
    // The type's own row overrides the row of every type completely.
    const QVariantList row = firstRow("SELECT ZHJE, FWZK FROM BASE_CARD_ZK WHERE XMLB = ? AND XMBM = ? "
                                      "AND KBM IN (?, '0') ORDER BY KBM = '0' LIMIT 1",
                                      {itemKind, code, cardType});
    Price p{basePrice, fallback};
    if (row.isEmpty()) return p;
    // A fixed price shuts out the factor: with ZHJE 68 and FWZK 0.8 the answer is 68 at factor 1,
    // not 54.40.
    if (row[0].toDouble() > 0) return {row[0].toDouble(), 1.0};
    if (row[1].toDouble() > 0) p.factor = row[1].toDouble();
    return p;
}

std::optional<double> LinePricing::CountItemPrice(const QString &memberCode, const QString &serviceCode)
{
    // When several rows of the member cover the same service, the one with the lowest ID that
    // still has counts left sets the price.
    const QVariantList row = firstRow("SELECT JG FROM BASE_KH_JC WHERE BM = ? AND JCXM = ? AND YC > 0 "
                                      "ORDER BY ID LIMIT 1",
                                      {memberCode, serviceCode});
    // An empty optional means no counts are held, which differs from a held count whose price is
    // 0.
    if (row.isEmpty()) return std::nullopt;
    return row[0].toDouble();
}

bool LinePricing::ApplyCountItemPrice(BillRow &line, const QString &memberCode, const QString &serviceCode)
{
    // The read comes before the writes, so a database error or a missing count leaves the line
    // untouched. On false the JCXF mark is not cleared; callers do that themselves.
    const std::optional<double> price = CountItemPrice(memberCode, serviceCode);
    if (!price) return false;
    line.set("CP_JG", *price);
    line.set("CP_YH", 1.0);
    line.set("JCXF", 1);
    return true;
}

bool LinePricing::UpdateLineTotal(SalesBill &bill, SalesBill::LineKind kind, int index)
{
    // Copied before the bill recalculates, otherwise the comparison below would see the new total
    // on both sides. The index must belong to an existing line.
    const QVariant before = bill.lines(kind)[index].value("CP_HJ");
    bill.UpdateLineTotal(kind, index, DM->GetSysParam(QStringLiteral("SY_SSWR"), QStringLiteral("0")));
    return bill.lines(kind)[index].value("CP_HJ") != before;
}

void LinePricing::showTotal(const BillRow &line) const
{
    if (DM->GetSysParam(QStringLiteral("PXSET"), QStringLiteral("0")) != Yes) return;
    const QVariant total = line.value("CP_HJ");
    ShowPoleDisplay(DM->GetSysParam(QStringLiteral("PX_COM"), QStringLiteral("COM1")),
                    DM->GetSysParam(QStringLiteral("PX_RATE"), QStringLiteral("2400")), QStringLiteral("1"),
                    Rounding::NumberEditText(total));
}

LinePricing::Result LinePricing::PriceServiceLine(SalesBill &bill, int index, const QString &code, const Card *card)
{
    return priceLine(bill, SalesBill::Service, index, code, card);
}

LinePricing::Result LinePricing::PriceProductLine(SalesBill &bill, int index, const QString &code, const Card *card)
{
    return priceLine(bill, SalesBill::Product, index, code, card);
}

LinePricing::Result LinePricing::priceLine(SalesBill &bill, SalesBill::LineKind lineKind, int index,
                                           const QString &code, const Card *card)
{
    const bool service = lineKind == SalesBill::Service;
    const QString kind = card ? KindOf(*card) : QString();
    // Refused before anything is read or written, so the line keeps its contents.
    if (!service && kind == CountCard) return Result::Refused;
    bool found = false;
    try {
        // FJG, FDW, FDZ, FJZK first in both statements.
        const QVariantList item =
            service ? firstRow(ServiceSql, {code}) : firstRow(SaleGoodSql, {code});
        if (item.isEmpty()) return Result::NoItem;
        found = true;
        const double base = BasePrice(item[0].toDouble(), item[3], PromotionActive());
        // The line is taken up only once the item is known to exist, which is what keeps it
        // unchanged for NoItem.
        BillRow &line = bill.line(lineKind, index);
        line.set("CP_DW", item[1]);
        line.set("CP_JG", base);
        line.set("CP_COU", 1);
        if (service)
            for (const char *c : {"YJ1", "YJ2", "YJ3"}) line.set(c, 100.0);
        // A stored value or count card pays a service it holds counts of from them.
        const bool counted =
            service && (kind == StoredValue || kind == CountCard) && ApplyCountItemPrice(line, card->member, code);
        // A count price has already replaced the base price and set factor and mark, so the card
        // terms must not run over it.
        if (!counted) {
            // Clears the mark that an earlier item on this line may have left.
            if (service) line.set("JCXF", 0);
            if (card && Discounts(kind) && !NoDiscount(item[2])) {
                const Price p = CardDiscount(service ? ServiceItem : ProductItem, code, card->type, base,
                                             service ? card->serviceFactor : card->productFactor);
                // Promotion and card factor add up: a list price of 100 with FJZK 0.9 and a card
                // factor of 0.8 gives CP_JG 90 and CP_YH 0.8. A fixed ZHJE replaces both.
                line.set("CP_JG", p.price);
                line.set("CP_YH", p.factor);
            } else {
                line.set("CP_YH", 1.0);
            }
        }
        ClearStaff(line); // a product line's shares start at 0
        line.set("CP_LB", SalesBill::LineKindCode(lineKind));
        // Must follow the writes of price, count and factor, and precede the display, which reads
        // CP_HJ.
        UpdateLineTotal(bill, lineKind, index);
        showTotal(line);
    } catch (const DbError &) {
        // the line stays as far as it got
    }
    // An error while reading the item answers NoItem; one after that still answers Priced.
    return found ? Result::Priced : Result::NoItem;
}

std::optional<LinePricing::Price> LinePricing::LookupMemberPrice(const QString &itemKind, const QString &code,
                                                                 const Card &card)
{
    try {
        const bool service = itemKind == ServiceItem;
        if (!service && itemKind != ProductItem) return std::nullopt;
        // Both statements give FJG and FDZ first.
        const QVariantList item = service ? firstRow(ServiceSql, {code}) : firstRow(ProductSql, {code});
        if (item.isEmpty()) return std::nullopt;
        const double listPrice = item[0].toDouble();
        // Returned before the card terms are read, so an item marked −1 ignores even a fixed ZHJE
        // price.
        if (NoDiscount(item[service ? 2 : 1])) return Price{listPrice, 1.0};
        return CardDiscount(itemKind, code, card.type, listPrice, service ? card.serviceFactor : card.productFactor);
    } catch (const DbError &) {
        return std::nullopt;
    }
}

void LinePricing::RepriceLinesForMember(SalesBill &bill, const Card &card)
{
    // Unlike priceLine, this leaves the quantity, staff marks and commissions alone, so what was
    // entered before the member was identified is kept.
    for (int i = 0; i < bill.lines(SalesBill::Service).size(); ++i) {
        BillRow &line = bill.line(SalesBill::Service, i);
        const QString code = line.text("BM");
        bool counted = false;
        try {
            // A failed read leaves counted false, and the line goes on to the member's price as if
            // no counts were held.
            counted = ApplyCountItemPrice(line, card.member, code);
        } catch (const DbError &) {
        }
        if (!counted) {
            line.set("JCXF", 0);
            if (const std::optional<Price> p = LookupMemberPrice(ServiceItem, code, card)) {
                line.set("CP_JG", p->price);
                line.set("CP_YH", p->factor);
            }
        }
        UpdateLineTotal(bill, SalesBill::Service, i);
    }
    for (int i = 0; i < bill.lines(SalesBill::Product).size(); ++i) {
        if (const std::optional<Price> p = LookupMemberPrice(ProductItem, bill.lines(SalesBill::Product)[i].text("BM"), card)) {
            BillRow &line = bill.line(SalesBill::Product, i);
            line.set("CP_JG", p->price);
            line.set("CP_YH", p->factor);
        }
        // Runs even when no price was found, so the total matches the price and factor the line
        // kept.
        UpdateLineTotal(bill, SalesBill::Product, i);
    }
}

double LinePricing::CalcLinePoints(const QString &cardType, const QString &code, const QString &itemKind, double rate,
                                   double total)
{
    try {
        const bool service = itemKind == ServiceItem;
        if (!service && itemKind != ProductItem) return 0;
        const QVariantList item = service ? firstRow(ServiceSql, {code}) : firstRow(ProductSql, {code});
        if (item.isEmpty()) return 0;
        // FJF and JFJS: the service statement's fifth column, the product's third and fourth.
        if (item[service ? 4 : 2].toInt() == -1) return 0;
        const long double base = service ? 0.0L : static_cast<long double>(item[3].toDouble());
        // Only the card type's own row: the row of every type "0" gives no points rate.
        const QVariantList terms = firstRow("SELECT FWJF FROM BASE_CARD_ZK WHERE XMLB = ? AND XMBM = ? AND KBM = ? "
                                            "LIMIT 1",
                                            {itemKind, code, cardType});
        // An own row decides even when its FWJF is null or 0, which gives a rate of 0; the passed
        // rate serves only when there is no such row.
        const long double r = terms.isEmpty() ? static_cast<long double>(rate) : terms[0].toDouble();
        // A product line of 200 at rate 10 with JFJS 5 earns 200 × 10 / 100 + 5 = 25. The base is
        // added once per line, whatever the quantity.
        return static_cast<double>(static_cast<long double>(total) * r / 100 + base);
    } catch (const DbError &) {
        return 0;
    }
}
