#pragma once
#include "cashier/SalesBill.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

class SqlQuery;

// Prices the lines of a sales bill: the unit price, discount factor and total
// of a line when its item is chosen, the re-pricing of every line when a
// member is identified, the member's price of an item, the count price of a
// service the member holds counts of, and the points a line earns.
//
// Prices come from the item's list price FJG, or FJG × FJZK while the
// promotion runs (for members and walk-ins alike). A member pays the card
// type's terms of the item (BASE_CARD_ZK: its own type's row, else the row of
// every type "0") or the type's discount, or the count price of BASE_KH_JC
// with the line marked as paid from counts.
//
// Each routine reads two to four single rows through statements prepared once
// for the life of the object, and swallows database errors: the line is left
// as far as it got.
//
// Typical use:
//   LinePricing pricing(db);
//   const LinePricing::Card card = LinePricing::Card::FromMember(kkhRow);
//   bill.line(SalesBill::Service, i).set("BM", code);
//   pricing.PriceServiceLine(bill, i, code, &card);   // nullptr for a walk-in
//   bill.UpdateTotals();
class LinePricing
{
public:
    // The member's card as pricing reads it, from the bill's row of KKH_V.
    struct Card
    {
        QString member; // HBM
        QString type;   // KBM
        QString kind;   // KLB; "1005" is priced as "1001"
        double serviceFactor = 1, productFactor = 1; // FWZK, CPZK (empty or 0: 1)
        double servicePoints = 0, productPoints = 0; // FWJF, CPJF
        static Card FromMember(const QVariantMap &kkh);
    };
    struct Price
    {
        double price = 0;
        double factor = 1;
    };
    enum class Result {
        Priced,   // the line was filled
        NoItem,   // no item has the code: the line is unchanged
        Refused,  // a count card buys no product: the line is unchanged
    };

    // Item kinds of BASE_CARD_ZK.XMLB and of CalcLinePoints.
    static inline const QString ServiceItem = QStringLiteral("1001");
    static inline const QString ProductItem = QStringLiteral("1002");
    static inline const QString CountCardNoProducts = QStringLiteral("计次卡不能购买产品。");

    explicit LinePricing(const QSqlDatabase &db);
    ~LinePricing();
    LinePricing(const LinePricing &) = delete;
    LinePricing &operator=(const LinePricing &) = delete;

    // The promotion runs today: CX_FA "1", CX_ST and CX_ED both stored, and
    // start ≤ today ≤ end (dates as StrToDateYMD reads them, today from the
    // program's clock).
    static bool PromotionActive();
    // The base price of an item: FJG, times FJZK (empty: 1) while the
    // promotion runs.
    static double BasePrice(double listPrice, const QVariant &promotionFactor, bool promotion);

    // The card discount of an item of kind `itemKind` (ServiceItem or
    // ProductItem) for the card type: the type's own row of BASE_CARD_ZK, else
    // the row of every type "0"; a row with ZHJE > 0 gives that price and
    // factor 1, else FWZK > 0 that factor at `basePrice`, else `fallback`.
    // Raises DbError.
    Price CardDiscount(const QString &itemKind, const QString &code, const QString &cardType, double basePrice,
                       double fallback);

    // Fills the service line for the service `code` (the caller sets BM):
    // unit, price, count 1, performance ratios 100, the member's terms or the
    // count price (JCXF), the staff marks and commissions 0, CP_LB; then its
    // total and, with PXSET "1", the total on the pole display. `card` is
    // null for a walk-in bill.
    Result PriceServiceLine(SalesBill &bill, int index, const QString &code, const Card *card);
    // The same for a product line and a sale good (BXH 0); a count card
    // member is refused (CountCardNoProducts is the caller's to show).
    Result PriceProductLine(SalesBill &bill, int index, const QString &code, const Card *card);
    // After a member was identified: every service line takes the count price
    // when the member holds counts of it, else the member's price; every
    // product line the member's price. The promotion takes no part. Line
    // totals follow.
    void RepriceLinesForMember(SalesBill &bill, const Card &card);

    // The member's price and factor of an item: FJG with the card discount
    // (the item's FDZ −1: factor 1). Nothing when the item is missing or the
    // read fails: the line keeps its price and factor.
    std::optional<Price> LookupMemberPrice(const QString &itemKind, const QString &code, const Card &card);
    // The price per use of a service the member holds counts of (YC > 0);
    // nothing when none. Raises DbError.
    std::optional<double> CountItemPrice(const QString &memberCode, const QString &serviceCode);
    // When the member holds counts of the service: the line takes the count's
    // price, factor 1 and JCXF 1, and the answer is true.
    bool ApplyCountItemPrice(BillRow &line, const QString &memberCode, const QString &serviceCode);

    // The points of one line: total × rate / 100 + base, where the base is a
    // product's JFJS (a service has none) and the rate the FWJF of the card
    // type's own BASE_CARD_ZK row of the item, else `rate` (the type's FWJF
    // for services, CPJF for products). An item with FJF −1, a missing item
    // or a failed read earn 0.
    double CalcLinePoints(const QString &cardType, const QString &code, const QString &itemKind, double rate,
                          double total);

    // SY_SSWR's line total on the line; true when CP_HJ changed.
    static bool UpdateLineTotal(SalesBill &bill, SalesBill::LineKind kind, int index);

    // The first row of a statement kept prepared on the connection
    // (Db::KeptValues), empty when there is none. Raises DbError.
    static QVariantList FirstRow(const QSqlDatabase &db, const char *sql, const QVariantList &values);

private:
    QVariantList firstRow(const char *sql, const QVariantList &values) { return FirstRow(m_db, sql, values); }
    Result priceLine(SalesBill &bill, SalesBill::LineKind lineKind, int index, const QString &code,
                     const Card *card);
    void showTotal(const BillRow &line) const;

    QSqlDatabase m_db;
};
