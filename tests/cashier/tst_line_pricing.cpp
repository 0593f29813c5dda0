// Line pricing: list, promotion, member and count prices, the card terms of
// an item, re-pricing after identification, line and head totals, the bill
// reduction and the points of a line.
#include "cashier/CashierDesk.h"
#include "cashier/LinePricing.h"
#include "core/Devices.h"
#include "core/Rounding.h"
#include "support/CashierRows.h"
#include "support/CashierSetup.h"
#include "support/TestShop.h"

#include <QSqlRecord>

namespace {
// The day the promotion windows below are judged against. FixedClock pins it, so the cases ending
// on 2026-06-01 or starting on 2026-06-03 miss it by one day. Moving this date means moving those
// windows too.
const QString Today = QStringLiteral("2026-06-02 10:00:00");

// The pole display: keeps every message shown; `fail` makes it fail.
class RecordingDisplay final : public PoleDisplay
{
public:
    // Installs itself for its own lifetime, so a test declares it before the pricing calls it
    // wants to observe. The destructor puts nullptr back, which keeps a later test from reaching a
    // dead object.
    RecordingDisplay() { PoleDisplay::install(this); }
    ~RecordingDisplay() override { PoleDisplay::install(nullptr); }
    bool show(const QString &port, const QString &rate, const QString &mode, const QString &value) override
    {
        // The message is kept before the result is returned, so a test with `fail` set can still
        // see what was sent.
        shown << QStringList{port, rate, mode, value};
        return !fail;
    }
    QList<QStringList> shown;
    bool fail = false;
};

// The member's row of KKH_V.
QVariantMap MemberRow(TestShop &shop, const QString &code)
{
    // Reads the whole row by field name, in the form Card::FromMember takes. A code without a row
    // gives an empty map, not an error.
    QSqlQuery q = Db::Exec(shop.db(), "SELECT * FROM KKH_V WHERE HBM = ?", {code});
    QVariantMap row;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i) row.insert(q.record().fieldName(i), q.value(i));
    return row;
}

// The shared rows, a stored-value-with-counts type T5 (services 0.7) with
// its member K104, and the promotion factors: cut 0.85, perm 0.5, shampoo 0.5.
void Fill(TestShop &shop)
{
    // Has to run first: the UPDATE statements below change rows that must already exist, and an
    // UPDATE that matches nothing passes without an error.
    CashierRows::Fill(shop);
    // Type T5 exists to prove that a 1005 card is priced by its own factors. Services at 0.7 turn
    // 300 into 210, products at 0.75 turn 58 into 43.5.
    shop.exec("INSERT INTO BASE_CARD (BM, NAME, LB, VM, FWZK, CPZK, FWJF, CPJF) VALUES "
              "('T5', '储值计次卡', '1005', 0, 0.7, 0.75, 0, 0)");
    shop.exec("INSERT INTO BASE_KH (BM, NAME, SEX, CARDNO, HYCARD, KST, KYE, KZ) VALUES "
              "('K104', '储值计次会员', '1001', 'C1005', 'T5', 1, 100, 0)");
    // The promotion factors are chosen to differ from the card factors, so a total shows which one
    // was applied. F01 goes from 100 to 85, F02 from 300 to 150, P01 from 58 to 29. F03 and P02
    // get none here and stay at list price under the promotion.
    shop.exec("UPDATE BASE_FW SET FJZK = 0.85 WHERE BM = 'F01'");
    shop.exec("UPDATE BASE_FW SET FJZK = 0.5 WHERE BM = 'F02'");
    shop.exec("UPDATE BASE_CP SET FJZK = 0.5 WHERE BM = 'P01'");
}

// Settings as key=value pairs joined by semicolons. The window contains Today, so the promotion is
// running wherever this is stored.
const char *const PromotionOn = "CX_FA=1;CX_ST=2026-06-01;CX_ED=2026-06-30";
} // namespace

// Checks pricing at two levels. Some tests call LinePricing directly on a bill made by hand. The
// others go through CashierDesk, which also keeps the head totals and shows messages. A slot
// ending in _data supplies the rows for the slot of the same name, and each test builds its own
// TestShop, so rows or settings changed in one do not reach another.
class TestLinePricing : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    // One line priced afresh: the bill's customer, the item, the card terms
    // and counts stored, the settings; the line's price, factor, counts mark
    // and total.
    void priceLine_data()
    {
        // The order of the columns is the order in which the rows below stream their values.
        // QFETCH later finds them by these names, so a rename has to be made in both places.
        QTest::addColumn<QString>("member"); // empty: walk-in
        QTest::addColumn<bool>("product");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("rows");     // statements run first
        QTest::addColumn<QString>("settings");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("counts");
        QTest::addColumn<QString>("total");

        const QString none;
        QTest::newRow("walk-in, list price") << none << false << "F01" << none << none << 100.0 << 1.0 << 0 << "100";
        // The promotion changes the price itself, 100 × 0.85 = 85, and the factor stays 1. Member
        // discounts work the other way round: they keep the list price and lower the factor.
        QTest::newRow("walk-in, promotion") << none << false << "F01" << none << PromotionOn << 85.0 << 1.0 << 0 << "85";
        QTest::newRow("promotion ended yesterday")
            << none << false << "F01" << none << "CX_FA=1;CX_ST=2026-05-01;CX_ED=2026-06-01" << 100.0 << 1.0 << 0
            << "100";
        QTest::newRow("promotion from tomorrow")
            << none << false << "F01" << none << "CX_FA=1;CX_ST=2026-06-03;CX_ED=2026-06-30" << 100.0 << 1.0 << 0
            << "100";
        // Both ends of the window belong to it. Start and end are the fixed day here, and the
        // price is still 85.
        QTest::newRow("promotion ends today")
            << none << false << "F01" << none << "CX_FA=1;CX_ST=2026-06-02;CX_ED=2026-06-02" << 85.0 << 1.0 << 0
            << "85";
        // An open start does not mean "since ever": without a start date the promotion does not
        // run, although the end date is still ahead.
        QTest::newRow("promotion without its start")
            << none << false << "F01" << none << "CX_FA=1;CX_ST=;CX_ED=2026-06-30" << 100.0 << 1.0 << 0 << "100";
        QTest::newRow("promotion switched off")
            << none << false << "F01" << none << "CX_FA=0;CX_ST=2026-06-01;CX_ED=2026-06-30" << 100.0 << 1.0 << 0
            << "100";
        QTest::newRow("promotion, item without factor")
            << none << false << "F03" << none << PromotionOn << 80.0 << 1.0 << 0 << "80";
        // The count price beats everything else on this card: 50, not the promotion's 85 and not
        // 100 × 0.9. The counts mark becomes 1.
        QTest::newRow("stored value holding counts") << "K100" << false << "F01" << none << PromotionOn << 50.0
                                                     << 1.0 << 1 << "50";
        // The statement has no WHERE, so it sets YC to 0 for all members. With nothing left the
        // line falls back to list price and type discount, 100 × 0.9 = 90.
        QTest::newRow("counts used up") << "K100" << false << "F01" << "UPDATE BASE_KH_JC SET YC = 0" << none
                                        << 100.0 << 0.9 << 0 << "90";
        QTest::newRow("stored value, type discount") << "K100" << false << "F02" << none << none << 300.0 << 0.9
                                                     << 0 << "270";
        // Promotion and card discount add up here: 300 × 0.5 = 150 goes into the price, then 150 ×
        // 0.8 = 120 is the total.
        QTest::newRow("member and promotion") << "K102" << false << "F02" << none << PromotionOn << 150.0 << 0.8
                                              << 0 << "120";
        // FDZ -1 switches the card discount off, so 80 is not reduced to 64.
        QTest::newRow("no discount item (FDZ -1)") << "K102" << false << "F03" << none << none << 80.0 << 1.0 << 0
                                                   << "80";
        // KBM '0' stands for terms of every card type. A ZHJE above 0 is a ready price, so the
        // factor is 1 and the type's 0.8 is not taken off again: 60, not 48.
        QTest::newRow("every type: member price 60")
            << "K102" << false << "F02"
            << "INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, ZHJE, FWZK) VALUES ('1001', 'F02', '0', 60, 0)" << none
            << 60.0 << 1.0 << 0 << "60";
        // The own type's row decides even where it costs the member more: 300 × 0.9 = 270,
        // although the row for every type would give 60.
        QTest::newRow("own type 0.9 wins over every type's 60")
            << "K102" << false << "F02"
            << "INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, ZHJE, FWZK) VALUES ('1001', 'F02', '0', 60, 0), "
               "('1001', 'F02', 'T3', 0, 0.9)"
            << none << 300.0 << 0.9 << 0 << "270";
        // An own row with both values 0 still hides the row for every type. What is left is the
        // type discount, 300 × 0.8 = 240, and not the price of 60.
        QTest::newRow("own type without terms falls to the type discount")
            << "K102" << false << "F02"
            << "INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, ZHJE, FWZK) VALUES ('1001', 'F02', '0', 60, 0), "
               "('1001', 'F02', 'T3', 0, 0)"
            << none << 300.0 << 0.8 << 0 << "240";
        QTest::newRow("own type: member price 80")
            << "K102" << false << "F01"
            << "INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, ZHJE, FWZK) VALUES ('1001', 'F01', 'T3', 80, 0)" << none
            << 80.0 << 1.0 << 0 << "80";
        // A points card gives no discount of its own, so the 0.8 can come from the item's terms
        // alone.
        QTest::newRow("own type: factor 0.8")
            << "K103" << false << "F01"
            << "INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, ZHJE, FWZK) VALUES ('1001', 'F01', 'T4', 0, 0.8)" << none
            << 100.0 << 0.8 << 0 << "80";
        QTest::newRow("terms of another type do not count")
            << "K103" << false << "F01"
            << "INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, ZHJE, FWZK) VALUES ('1001', 'F01', 'T3', 80, 0)" << none
            << 100.0 << 1.0 << 0 << "100";
        QTest::newRow("count card holding counts") << "K101" << false << "F01" << none << none << 50.0 << 1.0 << 1
                                                   << "50";
        // No counts for F02, so the line is priced like a walk-in's: the promotion price 150 with
        // factor 1.
        QTest::newRow("count card without counts") << "K101" << false << "F02" << none << PromotionOn << 150.0
                                                   << 1.0 << 0 << "150";
        QTest::newRow("discount card") << "K102" << false << "F01" << none << none << 100.0 << 0.8 << 0 << "80";
        // A fresh line on a discount card ignores counts and stays at 100 × 0.8 = 80. Re-pricing
        // after identification does use them, see repriceForMember, where the same row gives 40.
        QTest::newRow("discount card holding counts: no count price")
            << "K102" << false << "F01" << "INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG) VALUES ('K102', 'F01', 2, 40)"
            << none << 100.0 << 0.8 << 0 << "80";
        QTest::newRow("points card") << "K103" << false << "F02" << none << none << 300.0 << 1.0 << 0 << "300";
        QTest::newRow("stored value with counts priced as stored value")
            << "K104" << false << "F02" << none << none << 300.0 << 0.7 << 0 << "210";
        QTest::newRow("product, walk-in") << none << true << "P01" << none << none << 58.0 << 1.0 << 0 << "58";
        QTest::newRow("product, walk-in, promotion") << none << true << "P01" << none << PromotionOn << 29.0 << 1.0
                                                     << 0 << "29";
        // Products take the type's product factor, not the one for services: 58 × 0.95 = 55.1.
        QTest::newRow("product, stored value") << "K100" << true << "P01" << none << none << 58.0 << 0.95 << 0
                                               << "55.1";
        QTest::newRow("product, discount card") << "K102" << true << "P02" << none << none << 120.0 << 0.85 << 0
                                                << "102";
        QTest::newRow("product, own type price")
            << "K102" << true << "P02"
            << "INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, ZHJE, FWZK) VALUES ('1002', 'P02', 'T3', 99.9, 0)" << none
            << 99.9 << 1.0 << 0 << "99.9";
        // The terms are looked up by item kind as well as by code. A 1001 row carrying a product's
        // code is passed over, so 120 × 0.85 = 102 stands and not 99.9.
        QTest::newRow("product, service terms do not count")
            << "K102" << true << "P02"
            << "INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, ZHJE, FWZK) VALUES ('1001', 'P02', 'T3', 99.9, 0)" << none
            << 120.0 << 0.85 << 0 << "102";
        QTest::newRow("product, no discount") << "K102" << true << "P02" << "UPDATE BASE_CP SET FDZ = -1" << none
                                              << 120.0 << 1.0 << 0 << "120";
        QTest::newRow("product, points card") << "K103" << true << "P01" << none << none << 58.0 << 1.0 << 0 << "58";
        QTest::newRow("product, stored value with counts") << "K104" << true << "P01" << none << none << 58.0 << 0.75
                                                           << 0 << "43.5";
    }
    // Runs one row of the table: fill the shop, apply the row's statements and settings, price a
    // single line, then read the line back from the bill.
    void priceLine()
    {
        QFETCH(QString, member);
        QFETCH(bool, product);
        QFETCH(QString, code);
        QFETCH(QString, rows);
        QFETCH(QString, settings);
        QFETCH(double, price);
        QFETCH(double, factor);
        QFETCH(int, counts);
        QFETCH(QString, total);

        TestShop shop;
        FixedClock clock(Today);
        Fill(shop);
        if (!rows.isEmpty()) shop.exec(rows);
        // Rows and settings have to be in place before the pricing call, as they decide its
        // result.
        CashierSetup::StoreSettings(settings);

        LinePricing pricing(shop.db());
        const LinePricing::Card card = LinePricing::Card::FromMember(MemberRow(shop, member));
        // A null card means walk-in. The card object is built in either case, but handed over only
        // when the row names a member.
        const LinePricing::Card *who = member.isEmpty() ? nullptr : &card;
        SalesBill bill = SalesBill::Create("XS2026060200000001");
        const SalesBill::LineKind kind = product ? SalesBill::Product : SalesBill::Service;
        bill.addLine(kind).set("BM", code);
        const LinePricing::Result r = product ? pricing.PriceProductLine(bill, 0, code, who)
                                              : pricing.PriceServiceLine(bill, 0, code, who);
        QCOMPARE(r, LinePricing::Result::Priced);

        const BillRow &line = bill.lines(kind)[0];
        // Prices are compared in whole cents, so the binary noise of a product such as 58 × 0.5
        // cannot fail the test.
        QCOMPARE(Rounding::ToCents(line.number("CP_JG")), Rounding::ToCents(price));
        QCOMPARE(line.number("CP_YH"), factor);
        // The test sets no count, so this also fixes the basis of the expected totals: one piece,
        // price × factor.
        QCOMPARE(line.whole("CP_COU"), qint64(1));
        // Both sides go through the same formatting, so the table may write "100" or "55.1"
        // without padding to two decimals.
        QCOMPARE(Rounding::DecimalText(line.number("CP_HJ"), 2, Rounding::Tie::HalfEven),
                 Rounding::DecimalText(total.toDouble(), 2, Rounding::Tie::HalfEven));
        QCOMPARE(line.text("CP_LB"), product ? QStringLiteral("1002") : QStringLiteral("1001"));
        QCOMPARE(line.text("CP_DW"), QString::fromUtf8(product ? (code == "P01" ? "瓶" : "盒") : "次"));
        // These fields must hold a value and that value must be 0. QVERIFY2 prints the column
        // name, since the loop would otherwise not tell which one was null.
        for (const char *c : {"TC1", "TC2", "TC3", "TC_KD1", "TC_KD2", "TC_KD3"}) {
            QVERIFY2(!line.isNull(c), c);
            QCOMPARE(line.number(c), 0.0);
        }
        // The counts mark and the YJ fields are checked on service lines alone. The `counts`
        // column has no effect in the product rows.
        if (!product) {
            QCOMPARE(line.whole("JCXF"), qint64(counts));
            for (const char *c : {"YJ1", "YJ2", "YJ3"}) QCOMPARE(line.number(c), 100.0);
        }
    }

    // A code that no item has leaves the line as it was; a count card buys
    // no product; a consumable is no sale good.
    void unknownItemsAndRefusals()
    {
        TestShop shop;
        FixedClock clock(Today);
        Fill(shop);
        LinePricing pricing(shop.db());
        SalesBill bill = SalesBill::Create("XS2026060200000001");
        BillRow &service = bill.addLine(SalesBill::Service);
        // 12 here and 34 below match no price in the shop, so any write to the line by a call that
        // finds no item would show.
        service.set("CP_JG", 12.0);
        BillRow &product = bill.addLine(SalesBill::Product);
        product.set("CP_JG", 34.0);
        QCOMPARE(pricing.PriceServiceLine(bill, 0, "NONE", nullptr), LinePricing::Result::NoItem);
        // Lines are numbered within their kind, so index 0 means the first service above and the
        // first product here.
        QCOMPARE(pricing.PriceProductLine(bill, 0, "X01", nullptr), LinePricing::Result::NoItem);
        const LinePricing::Card count = LinePricing::Card::FromMember(MemberRow(shop, CashierRows::CountMember));
        // The shampoo exists and can be sold, so the answer is Refused and not NoItem. The caller
        // needs the difference: one is a wrong code, the other a card that may not buy.
        QCOMPARE(pricing.PriceProductLine(bill, 0, CashierRows::Shampoo, &count), LinePricing::Result::Refused);
        QCOMPARE(bill.lines(SalesBill::Service)[0].number("CP_JG"), 12.0);
        // The total and, below, the factor are still null, which shows that the calls stopped
        // before writing any part of the line.
        QVERIFY(bill.lines(SalesBill::Service)[0].isNull("CP_HJ"));
        QCOMPARE(bill.lines(SalesBill::Product)[0].number("CP_JG"), 34.0);
        QVERIFY(bill.lines(SalesBill::Product)[0].isNull("CP_YH"));
    }

    // The total goes to the pole display with PXSET "1" on the stored port
    // and rate, and a display that fails does not stop pricing.
    void poleDisplay()
    {
        TestShop shop;
        FixedClock clock(Today);
        Fill(shop);
        RecordingDisplay display;
        LinePricing pricing(shop.db());
        SalesBill bill = SalesBill::Create("XS2026060200000001");
        bill.addLine(SalesBill::Service);
        bill.addLine(SalesBill::Product);
        // With the display installed but PXSET not stored, pricing must not send anything. This is
        // checked before the setting is made, as the list of messages only grows.
        pricing.PriceServiceLine(bill, 0, CashierRows::Cut, nullptr);
        QVERIFY(display.shown.isEmpty()); // PXSET not set

        CashierSetup::StoreSettings("PXSET=1;PX_COM=COM3;PX_RATE=9600");
        display.fail = true;
        const LinePricing::Card card = LinePricing::Card::FromMember(MemberRow(shop, CashierRows::StoredValueMember));
        QCOMPARE(pricing.PriceProductLine(bill, 0, CashierRows::Shampoo, &card), LinePricing::Result::Priced);
        // Comparing the whole list also proves that one pricing sends one message. The value is
        // the line total, 58 × 0.95, written without a trailing zero.
        QCOMPARE(display.shown, (QList<QStringList>{{"COM3", "9600", "1", "55.1"}}));
        // The line was filled in although show() returned false.
        QCOMPARE(bill.lines(SalesBill::Product)[0].number("CP_YH"), 0.95);

        // PXSET stays on while port and rate are removed. The message then goes out with the
        // defaults COM1 and 2400. `fail` is still set, so this call also gets a failing display.
        shop.exec("DELETE FROM BASE_SET WHERE ITEMS IN ('PX_COM', 'PX_RATE')");
        pricing.PriceServiceLine(bill, 0, CashierRows::Perm, nullptr);
        QCOMPARE(display.shown.last(), (QStringList{"COM1", "2400", "1", "300"}));
    }

    // After identification every line is priced for the member: the
    // promotion drops out, counts are used whatever the card kind, a missing
    // item keeps its price; the head totals follow.
    void repriceForMember()
    {
        TestShop shop;
        FixedClock clock(Today);
        Fill(shop);
        CashierSetup::StoreSettings(PromotionOn);
        // The discount member gets counts for F01 at 40, and P02 a price of 100 for every type.
        // Neither affects the walk-in prices checked first, so both must appear through the
        // re-pricing.
        shop.exec("INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG) VALUES ('K102', 'F01', 2, 40)");
        shop.exec("INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, ZHJE, FWZK) VALUES ('1002', 'P02', '0', 100, 0)");
        ScriptedMsg msg;
        CashierSetup::NoPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        desk.BtnNewClick();
        // "GONE" has no item row. It stands for an item deleted between entering the line and
        // identifying the customer.
        const QList<QString> services{"F01", "F02", "F03", "GONE"};
        for (int i = 0; i < services.size(); ++i) {
            desk.bill()->addLine(SalesBill::Service).set("BM", services[i]);
            desk.PriceServiceLine(i, services[i]);
        }
        // The removed item: priced by hand before it went.
        BillRow &gone = desk.bill()->line(SalesBill::Service, 3);
        gone.set("CP_JG", 77.0);
        gone.set("CP_COU", 2);
        gone.set("CP_YH", 0.5);
        // Brings the line total and head up to date after values were set by hand: 77 × 2 × 0.5 =
        // 77. Setting the fields alone does not do this.
        desk.LineValuesChanged(SalesBill::Service, 3);
        for (const QString &p : {QStringLiteral("P01"), QStringLiteral("P02")}) {
            desk.bill()->addLine(SalesBill::Product).set("BM", p);
            // The line just added is the last of its kind, hence size - 1.
            desk.PriceProductLine(int(desk.bill()->lines(SalesBill::Product).size()) - 1, p);
        }
        // Walk-in with the promotion: 85 + 150 + 80 + 77 = 392, products 29 + 120.
        QCOMPARE(Rounding::ToCents(desk.bill()->head().number("M_FWS")), 39200);
        QCOMPARE(Rounding::ToCents(desk.bill()->head().number("M_CPS")), 14900);

        // The member as identification leaves the bill (held, so that the
        // desk reads the member's card with it).
        desk.bill()->head().set("KH_TYPE", SalesBill::CustomerMember);
        desk.bill()->head().set("KH_ID", CashierRows::DiscountMember);
        desk.bill()->head().set("CARDNO", CashierRows::DiscountCard);
        desk.bill()->head().set("KH_NAME", QStringLiteral("折扣会员"));
        desk.bill()->head().set("DSTATUS", SalesBill::StateOpen);
        // Must come before the re-pricing: the desk takes the card from the member it has read,
        // and the next check makes sure that it is the right type.
        QVERIFY(desk.Btn_GdClick());
        QCOMPARE(desk.member().value("KBM").toString(), CashierRows::DiscountType);
        desk.RepriceLinesForMember();

        // Returns a copy of the line, so the checks hold a snapshot and not a reference into the
        // bill.
        const auto line = [&](SalesBill::LineKind kind, int i) { return desk.bill()->lines(kind)[i]; };
        struct Want
        {
            double price, factor;
            int counts;
            qint64 totalCents;
        };
        // F01 uses the counts at 40 although this is a discount card. F02 goes back from the
        // promotion's 150 to list 300 with 0.8. F03 takes no discount, and the missing item keeps
        // its price 77, factor 0.5 and total 77.
        const QList<Want> wantServices{{40, 1, 1, 4000}, {300, 0.8, 0, 24000}, {80, 1, 0, 8000}, {77, 0.5, 0, 7700}};
        for (int i = 0; i < wantServices.size(); ++i) {
            const BillRow l = line(SalesBill::Service, i);
            QCOMPARE(Rounding::ToCents(l.number("CP_JG")), Rounding::ToCents(wantServices[i].price));
            QCOMPARE(l.number("CP_YH"), wantServices[i].factor);
            QCOMPARE(l.whole("JCXF"), qint64(wantServices[i].counts));
            QCOMPARE(Rounding::ToCents(l.number("CP_HJ")), wantServices[i].totalCents);
        }
        // Shampoo: list 58 × 0.85; mask: every type's price 100.
        QCOMPARE(Rounding::ToCents(line(SalesBill::Product, 0).number("CP_HJ")), 4930);
        // The price for every type replaces the discount, so it is 100 and not 120 × 0.85 = 102.
        QCOMPARE(Rounding::ToCents(line(SalesBill::Product, 1).number("CP_HJ")), 10000);
        // Services without the count line: 240 + 80 + 77; products 49.3 + 100.
        QCOMPARE(Rounding::ToCents(desk.bill()->head().number("M_FWS")), 39700);
        // 397 + 149.30 = 546.30. The count line's 40 is in neither the bill total nor the amount
        // due, and with no reduction entered the two are equal.
        QCOMPARE(Rounding::ToCents(desk.bill()->head().number("M_HJ")), 54630);
        QCOMPARE(Rounding::ToCents(desk.bill()->head().number("M_YS")), 54630);
    }

    // The line total by SY_SSWR as the desk reads it, when price, count or
    // factor change: an unknown setting leaves the total, a factor above 1
    // counts as 1.
    void lineTotal_data()
    {
        QTest::addColumn<QString>("setting"); // empty: not stored
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("total");
        // 3 × 33.33 × 0.9 = 89.991, which becomes 89.99. The rounding is done on the finished
        // product, not on the price of one piece.
        QTest::newRow("default: cents") << "" << 3 << 33.33 << 0.9 << "89.99";
        // 0.125 is exact in binary, so this is a true tie, and it goes to the even cent 0.12.
        // 0.135 in the next row has no exact binary form and gives 0.14.
        QTest::newRow("0: binary half down") << "0" << 1 << 0.125 << 1.0 << "0.12";
        QTest::newRow("0: decimal half") << "0" << 1 << 0.135 << 1.0 << "0.14";
        // Whole units with a half going up: rounding halves to even would give 12.
        QTest::newRow("1: 12.5") << "1" << 1 << 12.5 << 1.0 << "13.00";
        // Setting 2 cuts to one decimal. The 12.75 row proves it, since rounding to the nearest
        // tenth would give 12.80.
        QTest::newRow("2: 12.35") << "2" << 1 << 12.35 << 1.0 << "12.30";
        QTest::newRow("2: 12.75") << "2" << 1 << 12.75 << 1.0 << "12.70";
        QTest::newRow("3: 12.6 rounds, not cut") << "3" << 1 << 12.6 << 1.0 << "13.00";
        QTest::newRow("3: 12.4") << "3" << 1 << 12.4 << 1.0 << "12.00";
        // The factor is capped before the total is computed: 2 × 40 × 1 = 80, not 120.
        QTest::newRow("discount 1.5 stored as 1") << "0" << 2 << 40.0 << 1.5 << "80.00";
        QTest::newRow("unknown setting keeps the total") << "5" << 2 << 40.0 << 1.0 << "11.11";
    }
    void lineTotal()
    {
        QFETCH(QString, setting);
        QFETCH(int, count);
        QFETCH(double, price);
        QFETCH(double, factor);
        QFETCH(QString, total);
        TestShop shop;
        FixedClock clock(Today);
        // An empty setting is left unstored, so that row tests the desk's own default.
        if (!setting.isEmpty()) CashierSetup::StoreSettings("SY_SSWR=" + setting);
        CashierSetup::NoPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        desk.BtnNewClick();
        BillRow &line = desk.bill()->addLine(SalesBill::Product);
        line.set("BM", "P01");
        // A total that none of the calculated rows expects. It must be overwritten by them, and
        // must survive in the row with the unknown setting.
        line.set("CP_HJ", 11.11);
        line.set("CP_COU", count);
        line.set("CP_JG", price);
        line.set("CP_YH", factor);
        desk.LineValuesChanged(SalesBill::Product, 0);
        const BillRow &after = desk.bill()->lines(SalesBill::Product)[0];
        QVERIFY(after.number("CP_YH") <= 1);
        QCOMPARE(Rounding::Text2(after.number("CP_HJ")), Rounding::Text2(total.toDouble()));
        // The bill has this one line, so the product sum and the amount due must equal the line
        // total, also where the old 11.11 was kept.
        QCOMPARE(Rounding::ToCents(desk.bill()->head().number("M_CPS")), Rounding::ToCents(total.toDouble()));
        QCOMPARE(Rounding::ToCents(desk.bill()->head().number("M_YS")), Rounding::ToCents(total.toDouble()));
    }

    // "优惠金额": up to the bill total; more, or what is no amount, is refused
    // and becomes 0; empty is 0. The amount due follows.
    void reduction_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("due"); // of a bill of 158
        QTest::newRow("part") << "8.5" << true << "149.50";
        QTest::newRow("the whole total") << "158" << true << "0.00";
        QTest::newRow("empty") << "" << true << "158.00";
        // The cap itself is allowed, as the row with 158 shows; one cent more is refused.
        QTest::newRow("a cent above the total") << "158.01" << false << "158.00";
        QTest::newRow("far above") << "999999" << false << "158.00";
        QTest::newRow("negative") << "-5" << false << "158.00";
        QTest::newRow("no number") << "abc" << false << "158.00";
        // Kept to the cent, never as typed.
        QTest::newRow("eight decimals") << "1.23456789" << true << "156.77";
        QTest::newRow("half a cent") << "0.005" << true << "157.99";
        // The cap holds on the value itself, however large.
        QTest::newRow("1e17") << "1e17" << false << "158.00";
        QTest::newRow("1e308") << "1e308" << false << "158.00";
        QTest::newRow("inf") << "inf" << false << "158.00";
        // NaN compares false with every number, so a test for "above the total" does not catch it
        // by itself. It has to be refused as being no amount.
        QTest::newRow("nan") << "nan" << false << "158.00";
    }
    void reduction()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QString, due);
        TestShop shop;
        FixedClock clock(Today);
        Fill(shop);
        ScriptedMsg msg;
        CashierSetup::NoPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        desk.BtnNewClick();
        // Walk-in at list prices without promotion: 100 + 58 gives the 158 that the expected
        // amounts start from.
        desk.bill()->addLine(SalesBill::Service).set("BM", "F01");
        desk.PriceServiceLine(0, "F01");
        desk.bill()->addLine(SalesBill::Product).set("BM", "P01");
        desk.PriceProductLine(0, "P01");
        // A valid reduction goes in first. A refused entry must then reset it to 0, leaving 158
        // due; if the old 20 stayed, 138 would be due.
        desk.SetReduction("20");
        QCOMPARE(desk.SetReduction(typed), taken);
        // An accepted entry shows no message at all, a refused one shows exactly one.
        QCOMPARE(msg.texts(), taken ? QStringList() : QStringList{CashierDesk::ReductionRefusedText});
        const BillRow &head = desk.bill()->head();
        QCOMPARE(Rounding::ToCents(head.number("M_HJ")), 15800);
        QCOMPARE(Rounding::Text2(head.number("M_YS")), due);
        // Reduction and amount due always add up to the bill total, to the cent, whether the entry
        // was taken or not.
        QCOMPARE(Rounding::ToCents(head.number("M_YH") + head.number("M_YS")), 15800);
        QCOMPARE(head.number("M_YH"), Rounding::ToCent(head.number("M_YH"))); // stored to the cent
    }

    // A count-card member's product line is refused with its message and
    // dropped.
    void countCardBuysNoProduct()
    {
        TestShop shop;
        FixedClock clock(Today);
        Fill(shop);
        ScriptedMsg msg;
        CashierSetup::NoPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        desk.BtnNewClick();
        desk.bill()->head().set("KH_TYPE", SalesBill::CustomerMember);
        desk.bill()->head().set("KH_ID", CashierRows::CountMember);
        desk.bill()->head().set("CARDNO", CashierRows::CountCard);
        desk.bill()->addLine(SalesBill::Service).set("BM", "F01");
        QVERIFY(desk.Btn_GdClick()); // the desk reads the member with the stored bill
        QVERIFY(desk.PriceServiceLine(0, "F01"));
        desk.bill()->addLine(SalesBill::Product).set("BM", "P01");
        // False means here that the desk has removed the line again, so index 0 is no longer valid
        // for products after this call.
        QVERIFY(!desk.PriceProductLine(0, "P01"));
        QCOMPARE(msg.last(), LinePricing::CountCardNoProducts);
        QVERIFY(desk.bill()->lines(SalesBill::Product).isEmpty());
        // The count line is paid from counts and left out of the services.
        QCOMPARE(desk.bill()->lines(SalesBill::Service)[0].whole("JCXF"), qint64(1));
        QCOMPARE(Rounding::ToCents(desk.bill()->head().number("M_FWS")), 0);
    }

    // Points of one line: the type's own terms of the item, else the rate
    // given; a product's base; FJF -1 earns nothing.
    void points_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("cardType");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("points");
        const QString none;
        // The rate is a percentage of the line total, and a product's base is added on top: 5 +
        // 200 × 10 / 100 = 25.
        QTest::newRow("product: base 5, rate 10, 200") << none << "T1" << "P01" << "1002" << 10.0 << 200.0 << 25.0;
        // FJF -1 cancels the base as well as the share of the total, so the result is 0 and not 5.
        QTest::newRow("product, FJF -1: nothing, base included")
            << "UPDATE BASE_CP SET FJF = -1 WHERE BM = 'P01'" << "T1" << "P01" << "1002" << 10.0 << 200.0 << 0.0;
        QTest::newRow("service: no base") << none << "T1" << "F01" << "1001" << 10.0 << 90.0 << 9.0;
        QTest::newRow("service, FJF -1") << "UPDATE BASE_FW SET FJF = -1 WHERE BM = 'F01'" << "T1" << "F01"
                                         << "1001" << 10.0 << 90.0 << 0.0;
        // The item's own rate replaces the one passed in: 5 + 200 × 3 / 100 = 11.
        QTest::newRow("own terms rate 3")
            << "INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, FWZK, ZHJE, FWJF) VALUES ('1002', 'P01', 'T1', 0, 0, 3)"
            << "T1" << "P01" << "1002" << 10.0 << 200.0 << 11.0;
        // A rate of 0 in the own terms is a real value and does not fall back to the 10 passed in.
        // The price lookup differs: there, own terms of 0 lead on to the type discount.
        QTest::newRow("own terms rate 0: the base only")
            << "INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, FWZK, ZHJE, FWJF) VALUES ('1002', 'P01', 'T1', 0, 0, 0)"
            << "T1" << "P01" << "1002" << 10.0 << 200.0 << 5.0;
        // Unlike prices, points ignore the '0' row. Using its rate of 50 would give 5 + 100 = 105.
        QTest::newRow("terms of every type are never used")
            << "INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, FWZK, ZHJE, FWJF) VALUES ('1002', 'P01', '0', 0, 0, 50)"
            << "T1" << "P01" << "1002" << 10.0 << 200.0 << 25.0;
        QTest::newRow("another kind's terms") << "INSERT INTO BASE_CARD_ZK (XMLB, XMBM, KBM, FWZK, ZHJE, FWJF) "
                                                 "VALUES ('1001', 'P01', 'T1', 0, 0, 50)"
                                              << "T1" << "P01" << "1002" << 10.0 << 200.0 << 25.0;
        QTest::newRow("count line paid 50") << none << "T1" << "F01" << "1001" << 10.0 << 50.0 << 5.0;
        // Points are not rounded here: 33.33 × 10 / 100 stays 3.333.
        QTest::newRow("fraction") << none << "T3" << "F02" << "1001" << 10.0 << 33.33 << 3.333;
        QTest::newRow("missing item") << none << "T1" << "NONE" << "1002" << 10.0 << 200.0 << 0.0;
        // A kind other than 1001 and 1002 earns nothing, even though the code P01 exists as a
        // product.
        QTest::newRow("unknown kind") << none << "T1" << "P01" << "1003" << 10.0 << 200.0 << 0.0;
    }
    void points()
    {
        QFETCH(QString, rows);
        QFETCH(QString, cardType);
        QFETCH(QString, code);
        QFETCH(QString, kind);
        QFETCH(double, rate);
        QFETCH(double, total);
        QFETCH(double, points);
        TestShop shop;
        Fill(shop);
        if (!rows.isEmpty()) shop.exec(rows);
        LinePricing pricing(shop.db());
        // QCOMPARE on doubles allows for tiny binary differences, so fractions such as 3.333 can
        // be compared directly.
        QCOMPARE(pricing.CalcLinePoints(cardType, code, kind, rate, total), points);
    }

    // A read that fails keeps what the line had: re-pricing hands out no line
    // free, and points are 0.
    void failingReads()
    {
        TestShop shop;
        FixedClock clock(Today);
        Fill(shop);
        LinePricing pricing(shop.db());
        const LinePricing::Card card = LinePricing::Card::FromMember(MemberRow(shop, CashierRows::DiscountMember));
        SalesBill bill = SalesBill::Create("XS2026060200000001");
        bill.addLine(SalesBill::Service).set("BM", "F02");
        // Gives the line a known state, list 300 with factor 1, that the failed re-pricing has to
        // preserve.
        QCOMPARE(pricing.PriceServiceLine(bill, 0, "F02", nullptr), LinePricing::Result::Priced);
        // Renaming the table makes any query on the card terms fail, while the item and member
        // tables stay readable.
        shop.exec("ALTER TABLE BASE_CARD_ZK RENAME TO BASE_CARD_ZK_OLD");
        pricing.RepriceLinesForMember(bill, card);
        QCOMPARE(bill.lines(SalesBill::Service)[0].number("CP_JG"), 300.0);
        QCOMPARE(bill.lines(SalesBill::Service)[0].number("CP_YH"), 1.0);
        // With the terms readable this would be 300 × 10 / 100 = 30. The failed read yields 0
        // instead of points worked out from the passed rate.
        QCOMPARE(pricing.CalcLinePoints("T3", "F02", "1001", 10, 300), 0.0);
        // The same LinePricing object goes on after the failure, so one failed read must not leave
        // it unable to query the table later.
        shop.exec("ALTER TABLE BASE_CARD_ZK_OLD RENAME TO BASE_CARD_ZK");
        pricing.RepriceLinesForMember(bill, card); // prepared again
        QCOMPARE(bill.lines(SalesBill::Service)[0].number("CP_YH"), 0.8);
        QCOMPARE(Rounding::ToCents(bill.lines(SalesBill::Service)[0].number("CP_HJ")), 24000);
    }
};

// Q_OBJECT is used in a .cpp, so moc's output has to be included below, after the class is
// complete. Without it the meta-object code is missing at link time.
SALON_TEST_MAIN(TestLinePricing)
#include "tst_line_pricing.moc"
