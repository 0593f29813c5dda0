// Commissions at sale: the formula, the chain of rules, the position of a
// slot, consumables, the triggers on the desk, product shares and the
// titles of the employee columns.
#include "cashier/CashierDesk.h"
#include "cashier/SaleCommission.h"
#include "core/Database.h"
#include "core/Rounding.h"
#include "core/TradeVariant.h"
#include "support/CashierRows.h"
#include "support/CashierSetup.h"
#include "support/TestShop.h"

namespace {
// Checks how the commission amounts on a bill's lines come about, from the bare arithmetic up to
// the desk. SaleCommission::Formula is tested with plain numbers, CalcServiceCommission with a
// one-line bill against the rules stored by Fill, and CashierDesk with the calls that make it
// recompute. Settings are stored first and then read by Settings::Load(), whose result is a
// snapshot handed to the calculation. Lines are seeded with marks such as OLD and 99 where a test
// must tell an untouched value from a computed one. Commission amounts are compared as text with
// two decimals.
const QString Today = QStringLiteral("2026-06-02 10:00:00");

// The shared rows with position categories (stylist 200, assistant 202, a
// technician 1003 of 201) and the rules of the cut F01:
//   YG_TC_SET       stylist 10 % (requested 20 %), every position 5 yuan (requested 8)
//   YG_TC_CARD_SET  stylist: type T3 12 % (requested 25 %), every type 11 %;
//                   every position, every type: 3 yuan
void Fill(TestShop &shop)
{
    // On the cut's price of 100 the amount itself tells which rule was used: 10.00 is the
    // stylist's own, 5.00 every position's, 12.00 the one for type T3, 11.00 every type's and 3.00
    // the one for every position and type. A '0' in YBM or KTYPE stands for every. As a mode, 1002
    // is a percentage and 1001 yuan per piece; the same codes in YBM are positions. FDK with FDKFS
    // is the rate when the employee was asked for.
    CashierRows::Fill(shop);
    shop.exec("UPDATE BASE_DICT SET DPLB = 200 WHERE DLB = 5 AND BM = '1001'");
    shop.exec("UPDATE BASE_DICT SET DPLB = 202 WHERE DLB = 5 AND BM = '1002'");
    shop.exec("INSERT INTO BASE_DICT (DLB, BM, NAME, DPLB) VALUES (5, '1003', '技师', 201)");
    shop.exec("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS, FDK, FDKFS) VALUES "
              "(1, 'F01', '1001', 10, '1002', 20, '1002'), (1, 'F01', '0', 5, '1001', 8, '1001')");
    shop.exec("INSERT INTO YG_TC_CARD_SET (LB, BM, YBM, KTYPE, FTC, FTCFS, FDK, FDKFS) VALUES "
              "(1, 'F01', '1001', '0', 11, '1002', 0, '1002'), (1, 'F01', '1001', 'T3', 12, '1002', 25, '1002'), "
              "(1, 'F01', '0', '0', 3, '1001', 3, '1001')");
}

// A bill with one cut line: count 1, price 100, factor 1, total 100.
SalesBill CutBill()
{
    // The total is set by hand, as no desk is involved that would work it out. The bill has no
    // employee yet: each test fills the slots it is about.
    SalesBill bill = SalesBill::Create("XS2026060200000001");
    BillRow &line = bill.addLine(SalesBill::Service);
    line.set("BM", CashierRows::Cut);
    line.set("CP_COU", 1);
    line.set("CP_JG", 100.0);
    line.set("CP_YH", 1.0);
    line.set("CP_HJ", 100.0);
    return bill;
}

// Two-decimal text keeps the binary remainders of a double out of the comparisons.
QString Text(const BillRow &line, const char *column)
{
    return Rounding::Text2(line.number(column));
}
} // namespace

class TestSaleCommission : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    // The expected amounts can be worked out by hand. A percentage before the discount is taken of
    // (p − cost) × q × d − m, so a cost of 20 yuan gives (100 − 20) × 2 × 0.8 = 128 and an amount
    // of 12.80. After the discount it starts from the line total t in place of p × q × d. A fixed
    // rate gives rate × q and nothing else.
    void formula_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("q");
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("d");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("c");
        QTest::addColumn<QString>("costMode");
        QTest::addColumn<double>("m");
        QTest::addColumn<bool>("kcb");
        QTest::addColumn<bool>("before"); // TC_KCB1 "1"
        QTest::addColumn<QString>("amount");

        QTest::newRow("ratio, before the discount") << "1002" << 10.0 << 2 << 100.0 << 0.8 << 160.0 << 0.0 << ""
                                                    << 0.0 << false << true << "16.00";
        QTest::newRow("ratio, after the discount") << "1002" << 10.0 << 2 << 100.0 << 0.8 << 160.0 << 0.0 << ""
                                                   << 0.0 << false << false << "16.00";
        QTest::newRow("cost 20 yuan before the discount") << "1002" << 10.0 << 2 << 100.0 << 0.8 << 160.0 << 20.0
                                                          << "1001" << 0.0 << true << true << "12.80";
        // 15 × 3 = 45: the cost of 20 and the consumables of 9 do not touch a fixed rate.
        QTest::newRow("fixed, price 100") << "1001" << 15.0 << 3 << 100.0 << 0.8 << 240.0 << 20.0 << "1001" << 9.0
                                          << true << true << "45.00";
        // Still 45.00 though the whole sale is only 21: a fixed rate is not capped.
        QTest::newRow("fixed, price 7") << "1001" << 15.0 << 3 << 7.0 << 1.0 << 21.0 << 0.0 << "" << 0.0 << false
                                        << false << "45.00";
        // Consumables come off after the factor: 160 − 20 = 140 gives 14.00. Taking them off the
        // 200 first would give 14.40.
        QTest::newRow("consumables before the discount") << "1002" << 10.0 << 2 << 100.0 << 0.8 << 160.0 << 0.0
                                                         << "" << 20.0 << false << true << "14.00";
        QTest::newRow("edited total: before the discount ignores it") << "1002" << 10.0 << 2 << 100.0 << 0.8
                                                                      << 150.0 << 0.0 << "" << 0.0 << false << true
                                                                      << "16.00";
        // (150 − 10) × 10 %: the typed total is the base, and the consumables come off it.
        QTest::newRow("edited total: after the discount takes it") << "1002" << 10.0 << 2 << 100.0 << 0.8 << 150.0
                                                                   << 0.0 << "" << 10.0 << false << false << "14.00";
        // A cost of 10 % leaves 90 of each 100: 90 × 2 × 0.8 = 144, less 4 of consumables = 140.
        QTest::newRow("cost 10 % before the discount") << "1002" << 10.0 << 2 << 100.0 << 0.8 << 160.0 << 10.0
                                                       << "1002" << 4.0 << true << true << "14.00";
        QTest::newRow("cost of no mode before the discount") << "1002" << 10.0 << 2 << 100.0 << 0.8 << 160.0
                                                             << 20.0 << "" << 0.0 << true << true << "12.80";
        // The cost is per piece: 160 − 20 × 2 = 120. It is not reduced by the factor, hence 12.00
        // and not the 12.80 from before the discount.
        QTest::newRow("cost 20 yuan after the discount") << "1002" << 10.0 << 2 << 100.0 << 0.8 << 160.0 << 20.0
                                                         << "1001" << 0.0 << true << false << "12.00";
        QTest::newRow("cost 10 % after the discount") << "1002" << 10.0 << 2 << 100.0 << 0.8 << 160.0 << 10.0
                                                      << "1002" << 4.0 << true << false << "14.00";
        QTest::newRow("cost of no mode after the discount") << "1002" << 10.0 << 2 << 100.0 << 0.8 << 160.0
                                                            << 20.0 << "" << 0.0 << true << false << "28.00";
        // 33.33 × 15 % = 4.9995, which has to come out as 5.00.
        QTest::newRow("half a cent away from zero") << "1002" << 15.0 << 1 << 33.33 << 1.0 << 33.33 << 0.0 << ""
                                                    << 0.0 << false << true << "5.00";
        // 33.33 × 3 × 0.9 = 89.991, so the unrounded commission is 8.9991.
        QTest::newRow("a third of a cent") << "1002" << 10.0 << 3 << 33.33 << 0.9 << 89.99 << 0.0 << "" << 0.0
                                           << false << true << "9.00";
        // (50 − 80) × 10 %: the amount goes below zero and is not cut off there.
        QTest::newRow("consumables above the sale") << "1002" << 10.0 << 1 << 50.0 << 1.0 << 50.0 << 0.0 << ""
                                                    << 80.0 << false << true << "-3.00";
        QTest::newRow("unknown mode") << "1003" << 10.0 << 2 << 100.0 << 0.8 << 160.0 << 0.0 << "" << 0.0 << false
                                      << true << "0.00";
        QTest::newRow("no mode") << "" << 10.0 << 2 << 100.0 << 0.8 << 160.0 << 0.0 << "" << 0.0 << false << true
                                 << "0.00";
    }
    void formula()
    {
        QFETCH(QString, mode);
        QFETCH(double, rate);
        QFETCH(int, q);
        QFETCH(double, p);
        QFETCH(double, d);
        QFETCH(double, t);
        QFETCH(double, c);
        QFETCH(QString, costMode);
        QFETCH(double, m);
        QFETCH(bool, kcb);
        QFETCH(bool, before);
        QFETCH(QString, amount);
        SaleCommission::Inputs in;
        in.rate = rate;
        in.mode = mode;
        in.count = q;
        in.price = p;
        in.factor = d;
        in.total = t;
        in.cost = c;
        in.costMode = costMode;
        in.consumables = m;
        in.costDeducted = kcb;
        in.beforeDiscount = before;
        QCOMPARE(Rounding::Text2(SaleCommission::Rounded(SaleCommission::Formula(in))), amount);
    }

    // TC_KCB1 deducts before the discount only when it is "1"; the defaults.
    void settings()
    {
        TestShop shop;
        // Nothing has been stored by the test yet, so these are the defaults: before the discount,
        // no cost, no consumables, and any category for slot 3.
        SaleCommission::Settings s = SaleCommission::Settings::Load();
        QVERIFY(s.beforeDiscount);
        QVERIFY(!s.costDeducted);
        QVERIFY(!s.consumables);
        QCOMPARE(s.slotCategory[2], QStringLiteral("0"));
        CashierSetup::StoreSettings("TC_KCB1=0;KCB=1;TC_KCL=1;S_YG2=202");
        // Settings are a snapshot: what was stored after the first Load() shows only in a new one.
        // slotCategory counts from 0, so S_YG2 is at index 1.
        s = SaleCommission::Settings::Load();
        QVERIFY(!s.beforeDiscount);
        QVERIFY(s.costDeducted);
        QVERIFY(s.consumables);
        QCOMPARE(s.slotCategory[1], QStringLiteral("202"));
    }

    // The chain of rules for one slot: card rules only on a member's bill,
    // the position before every position, the card's own type before every
    // type, then the position rules; "点客" takes the requested rate.
    void ruleChain_data()
    {
        QTest::addColumn<QString>("cardType"); // "-": walk-in
        QTest::addColumn<QString>("employee");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("position");
        const QString walkIn = QStringLiteral("-"), none;
        QTest::newRow("walk-in, stylist") << walkIn << "E01" << 0 << none << "10.00" << "1001";
        QTest::newRow("walk-in, stylist asked for") << walkIn << "E01" << 1 << none << "20.00" << "1001";
        QTest::newRow("walk-in, assistant: every position") << walkIn << "E02" << 0 << none << "5.00" << "1002";
        QTest::newRow("walk-in, assistant asked for") << walkIn << "E02" << 1 << none << "8.00" << "1002";
        QTest::newRow("own type's card rule") << "T3" << "E01" << 0 << none << "12.00" << "1001";
        QTest::newRow("own type's card rule, asked for") << "T3" << "E01" << 1 << none << "25.00" << "1001";
        QTest::newRow("every type's card rule") << "T1" << "E01" << 0 << none << "11.00" << "1001";
        QTest::newRow("card rule of every position") << "T1" << "E02" << 0 << none << "3.00" << "1002";
        // Two card rules fit here: the added one for this position with every type, and the 3 yuan
        // for every position. The position decides first, so it is 7.00.
        QTest::newRow("position before type")
            << "T3" << "E02" << 0 << "INSERT INTO YG_TC_CARD_SET (LB, BM, YBM, KTYPE, FTC, FTCFS) VALUES "
                                     "(1, 'F01', '1002', '0', 7, '1001')"
            << "7.00" << "1002";
        QTest::newRow("no card rule: the position rule")
            << "T3" << "E01" << 0 << "DELETE FROM YG_TC_CARD_SET" << "10.00" << "1001";
        QTest::newRow("no card rule nor position rule: every position")
            << "T1" << "E02" << 0 << "DELETE FROM YG_TC_CARD_SET" << "5.00" << "1002";
        QTest::newRow("card rules of another service")
            << "T3" << "E01" << 0 << "UPDATE YG_TC_CARD_SET SET BM = 'F02'" << "10.00" << "1001";
        // An amount of 0 is written over the 99, and the position is still filled in: finding no
        // rule is a result, not a failure.
        QTest::newRow("no rule") << walkIn << "E01" << 0 << "DELETE FROM YG_TC_SET" << "0.00" << "1001";
        // The rules for F01 are still stored, but without the service itself they are not applied.
        QTest::newRow("service gone: no rule") << "T3" << "E01" << 0 << "DELETE FROM BASE_FW WHERE BM = 'F01'"
                                               << "0.00" << "1001";
        // An empty card type is still a member's: 11.00 and not the walk-in's 10.00.
        QTest::newRow("member without a card type: every type's rules")
            << "" << "E01" << 0 << none << "11.00" << "1001";
        // No position is found, so ZW1 keeps its mark, but the amount is still set to 0.
        QTest::newRow("employee without a position") << walkIn << "E09" << 0 << none << "0.00" << "OLD";
    }
    void ruleChain()
    {
        QFETCH(QString, cardType);
        QFETCH(QString, employee);
        QFETCH(int, requested);
        QFETCH(QString, rows);
        QFETCH(QString, amount);
        QFETCH(QString, position);
        TestShop shop;
        Fill(shop);
        if (!rows.isEmpty()) shop.exec(rows);
        SalesBill bill = CutBill();
        BillRow &line = bill.line(SalesBill::Service, 0);
        line.set("TC_MAN1", employee);
        line.set("TC_KD1", requested);
        // Marks from before the call: OLD or 99 left in place means that the calculation has not
        // written there.
        line.set("ZW1", QStringLiteral("OLD"));
        line.set("TC1", 99.0);
        // No card at all (nullopt, a walk-in) is kept apart from a member whose card type is
        // empty; only the dash stands for the first.
        const std::optional<QString> card = cardType == QLatin1String("-") ? std::nullopt : std::optional(cardType);
        QStringList statements;
        // The recorder keeps a reference to the local list, so it is taken off again before the
        // first check, which may return early.
        Db::SetRecorder([&statements](const QString &sql, const QVariantList &) { statements << sql; });
        SaleCommission commissions(shop.db());
        commissions.CalcServiceCommission(bill, 0, 1, card, SaleCommission::Settings::Load());
        Db::SetRecorder({});
        QCOMPARE(Text(bill.lines(SalesBill::Service)[0], "TC1"), amount);
        QCOMPARE(bill.lines(SalesBill::Service)[0].text("ZW1"), position);
        // A walk-in must not even query the card rules, not just ignore what they say.
        if (!card) QVERIFY(statements.filter("YG_TC_CARD_SET").isEmpty());
    }

    // The position of a slot: with a category, the first of YZW, YZW2, YZW3
    // of that category; none gives 0 and keeps ZWn.
    void slotPosition_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("positions"); // YZW,YZW2,YZW3
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("zw");
        QTest::newRow("any category: YZW") << "0" << "1002,1001," << "5.00" << "1002";
        // Without a category only YZW counts; the 1001 in YZW2 is not tried.
        QTest::newRow("any category, YZW empty") << "0" << ",1001," << "0.00" << "OLD";
        QTest::newRow("stylist slot, only a technician") << "200" << "1003,," << "0.00" << "OLD";
        // 1003 belongs to 201 and is passed over; 1001 in YZW2 is the first of category 200 and
        // earns 10 %.
        QTest::newRow("stylist slot, second position") << "200" << "1003,1001," << "10.00" << "1001";
        QTest::newRow("stylist slot, third position") << "200" << "1002,1003,1001" << "10.00" << "1001";
        QTest::newRow("assistant slot, first of two") << "202" << "1003,1002,1001" << "5.00" << "1002";
        // 1003 has no rule of its own, so the 5 yuan for every position apply.
        QTest::newRow("technician slot: the rule of every position") << "201" << "1001,1003," << "5.00" << "1003";
        QTest::newRow("unknown category") << "209" << "1001,1002,1003" << "0.00" << "OLD";
        QTest::newRow("a code that is no position") << "200" << "X1,," << "0.00" << "OLD";
    }
    void slotPosition()
    {
        QFETCH(QString, category);
        QFETCH(QString, positions);
        QFETCH(QString, amount);
        QFETCH(QString, zw);
        TestShop shop;
        Fill(shop);
        // split keeps empty parts, so ",1001," still gives three values for the three columns.
        const QStringList p = positions.split(QLatin1Char(','));
        shop.exec("INSERT INTO BASE_YG (BM, NAME, YZW, YZW2, YZW3, YST) VALUES ('E07', '多职', ?, ?, ?, '1001')",
                  {p[0], p[1], p[2]});
        CashierSetup::StoreSettings("S_YG2=" + category);
        SalesBill bill = CutBill();
        BillRow &line = bill.line(SalesBill::Service, 0);
        line.set("TC_MAN2", QStringLiteral("E07"));
        line.set("ZW2", QStringLiteral("OLD"));
        line.set("TC2", 99.0);
        SaleCommission commissions(shop.db());
        commissions.CalcServiceCommission(bill, 0, 2, std::nullopt, SaleCommission::Settings::Load());
        QCOMPARE(Text(bill.lines(SalesBill::Service)[0], "TC2"), amount);
        QCOMPARE(bill.lines(SalesBill::Service)[0].text("ZW2"), zw);
    }

    // Two stylist positions of one employee: YZW2 before YZW3, every time.
    void firstOfTwoPositions()
    {
        TestShop shop;
        Fill(shop);
        // A second position in category 200, at 30 % against the 10 % of 1001, so the amount shows
        // which one was chosen. YZW holds the assistant's 1002, which category 200 passes over:
        // E07 then gets 1004 from YZW2, and E08 gets 1001.
        shop.exec("INSERT INTO BASE_DICT (DLB, BM, NAME, DPLB) VALUES (5, '1004', '首席', 200)");
        shop.exec("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS) VALUES (1, 'F01', '1004', 30, '1002')");
        shop.exec("INSERT INTO BASE_YG (BM, NAME, YZW, YZW2, YZW3, YST) VALUES "
                  "('E07', '甲', '1002', '1004', '1001', '1001'), ('E08', '乙', '1002', '1001', '1004', '1001')");
        CashierSetup::StoreSettings("S_YG1=200");
        SaleCommission commissions(shop.db());
        for (const auto &[employee, amount] : {std::pair{"E07", "30.00"}, std::pair{"E08", "10.00"}}) {
            SalesBill bill = CutBill();
            bill.line(SalesBill::Service, 0).set("TC_MAN1", QString::fromLatin1(employee));
            commissions.CalcServiceCommission(bill, 0, 1, std::nullopt, SaleCommission::Settings::Load());
            QCOMPARE(Text(bill.lines(SalesBill::Service)[0], "TC1"), QString::fromLatin1(amount));
        }
    }

    // With TC_KCL "1" each employee's commission is lowered only by the
    // consumables that employee took for this service, saved or not.
    void consumables_data()
    {
        QTest::addColumn<QString>("tcKcl");
        QTest::addColumn<QString>("tc1");
        QTest::addColumn<QString>("tc3");
        QTest::newRow("deducted") << "1" << "7.00" << "4.00";
        QTest::newRow("not deducted") << "0" << "10.00" << "10.00";
    }
    void consumables()
    {
        QFETCH(QString, tcKcl);
        QFETCH(QString, tc1);
        QFETCH(QString, tc3);
        TestShop shop;
        FixedClock clock(Today);
        Fill(shop);
        CashierSetup::StoreSettings("TC_KCL=" + tcKcl);
        SalesBill bill = CutBill();
        BillRow &line = bill.line(SalesBill::Service, 0);
        line.set("TC_MAN1", CashierRows::StylistA);
        line.set("TC_MAN3", CashierRows::StylistC);
        // E01: 1 × 30 for the cut, 5 × 30 for the perm; E03: 2 × 30 (one row stored).
        auto consume = [&bill](const QString &service, const QString &employee, double count) {
            BillRow &x = bill.addConsumable();
            x.set("XMBM", service);
            x.set("CP_BM", CashierRows::Dye);
            x.set("CP_JG", 30.0);
            x.set("CP_COU", count);
            x.set("LY_BM", employee);
        };
        // Of E01's rows only this one is for the cut: (100 − 30) × 10 % = 7.00. The five for the
        // perm would push the amount below zero if they counted.
        consume(CashierRows::Cut, CashierRows::StylistA, 1);
        consume(CashierRows::Perm, CashierRows::StylistA, 5);
        consume(CashierRows::Cut, CashierRows::StylistC, 1.5);
        // Splits E03's consumption: 1.5 is stored now, 0.5 stays unsaved. Both must count, and
        // each once: (100 − 2 × 30) × 10 % = 4.00.
        bill.Write(shop.db());
        consume(CashierRows::Cut, CashierRows::StylistC, 0.5);
        SaleCommission commissions(shop.db());
        commissions.RecalcAllCommissions(bill, 0, std::nullopt, SaleCommission::Settings::Load());
        QCOMPARE(Text(bill.lines(SalesBill::Service)[0], "TC1"), tc1);
        QCOMPARE(Text(bill.lines(SalesBill::Service)[0], "TC3"), tc3);
        QVERIFY(bill.lines(SalesBill::Service)[0].isNull("TC2")); // no employee: untouched
    }

    // The desk's triggers: an employee or "点客" recomputes its slot only; a
    // changed line total recomputes all three; an unchanged one none.
    void deskTriggers()
    {
        TestShop shop;
        FixedClock clock(Today);
        Fill(shop);
        ScriptedMsg msg;
        CashierSetup::NoPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        desk.BtnNewClick();
        desk.bill()->addLine(SalesBill::Service).set("BM", CashierRows::Cut);
        desk.PriceServiceLine(0, CashierRows::Cut);
        BillRow &line = desk.bill()->line(SalesBill::Service, 0);
        const QStringList staff{CashierRows::StylistA, CashierRows::AssistantB, CashierRows::StylistC};
        for (int slot = 1; slot <= 3; ++slot) {
            line.set(QStringLiteral("TC_MAN%1").arg(slot), staff[slot - 1]);
            desk.StaffChanged(SalesBill::Service, 0, slot);
        }
        const auto texts = [&desk] {
            const BillRow &l = desk.bill()->lines(SalesBill::Service)[0];
            return QStringList{Text(l, "TC1"), Text(l, "TC2"), Text(l, "TC3")};
        };
        // E01 and E03 are stylists at 10 %; the assistant falls back to the 5 yuan for every
        // position.
        QCOMPARE(texts(), (QStringList{"10.00", "5.00", "10.00"}));

        // Hand-edited amounts of slots 1 and 3 stay when slot 2 is asked for.
        line.set("TC1", 1.0);
        line.set("TC3", 3.0);
        line.set("TC_KD2", 1);
        // Now asked for, the assistant gets 8 yuan. The 1.00 and 3.00 are values no rule here
        // yields, so they show that slots 1 and 3 were left alone.
        desk.StaffChanged(SalesBill::Service, 0, 2);
        QCOMPARE(texts(), (QStringList{"1.00", "8.00", "3.00"}));

        // The same price again: the total does not change, nor do the amounts.
        desk.LineValuesChanged(SalesBill::Service, 0);
        QCOMPARE(texts(), (QStringList{"1.00", "8.00", "3.00"}));

        // Two cuts: all three recomputed (slot 2 fixed per cut asked for).
        line.set("CP_COU", 2);
        // The total goes from 100 to 200: 10 % of it is 20.00, and 8 yuan × 2 = 16.00. The
        // hand-edited 1.00 and 3.00 are overwritten.
        desk.LineValuesChanged(SalesBill::Service, 0);
        QCOMPARE(texts(), (QStringList{"20.00", "16.00", "20.00"}));

        // A total typed by hand: all three recomputed; after the discount the
        // ratio takes the typed total.
        CashierSetup::StoreSettings("TC_KCB1=2");
        line.set("CP_HJ", 150.0);
        // 10 % of 150 is 15.00; before the discount it would stay at 20.00. The fixed 16.00 does
        // not depend on the total.
        desk.TotalEdited(SalesBill::Service, 0);
        QCOMPARE(texts(), (QStringList{"15.00", "16.00", "15.00"}));
        // The head's sum of services follows the typed total as well.
        QCOMPARE(Rounding::ToCents(desk.bill()->head().number("M_FWS")), 15000);
        // Back to before the discount, which the amounts further down are worked out with.
        CashierSetup::StoreSettings("TC_KCB1=1");

        // A member identified: the card rules and member prices apply.
        desk.bill()->head().set("KH_TYPE", SalesBill::CustomerMember);
        desk.bill()->head().set("KH_ID", CashierRows::DiscountMember);
        desk.bill()->head().set("CARDNO", CashierRows::DiscountCard);
        QVERIFY(desk.Btn_GdClick());
        desk.RepriceLinesForMember(); // 2 × 100 × 0.8 = 160
        QCOMPARE(Rounding::ToCents(desk.bill()->lines(SalesBill::Service)[0].number("CP_HJ")), 16000);
        // Before the discount: 12 % of 2 × 100 × 0.8; every position 3 yuan × 2.
        QCOMPARE(texts(), (QStringList{"19.20", "6.00", "19.20"}));

        // Consumables saved for the line: the window recomputes its line.
        CashierSetup::StoreSettings("TC_KCL=1");
        BillRow &x = desk.bill()->addConsumable();
        x.set("XMBM", CashierRows::Cut);
        x.set("CP_JG", 30.0);
        x.set("CP_COU", 1);
        x.set("LY_BM", CashierRows::StylistA);
        // (160 − 30) × 12 % = 15.60 for E01, who took the 30 yuan. E03 took nothing, and the
        // assistant's amount is fixed per piece, so both stay.
        desk.RecalcAllCommissions(0);
        QCOMPARE(texts(), (QStringList{"15.60", "6.00", "19.20"}));
    }

    // A failing read leaves the line as it was.
    void failingRead()
    {
        TestShop shop;
        Fill(shop);
        SalesBill bill = CutBill();
        BillRow &line = bill.line(SalesBill::Service, 0);
        line.set("TC_MAN1", CashierRows::StylistA);
        line.set("ZW1", QStringLiteral("OLD"));
        line.set("TC1", 99.0);
        // With the table gone under this name the query fails. That must differ from finding no
        // rule, which would write 0.00: here both the position and the amount keep their marks.
        shop.exec("ALTER TABLE YG_TC_SET RENAME TO YG_TC_SET_OLD");
        SaleCommission commissions(shop.db());
        commissions.CalcServiceCommission(bill, 0, 1, std::nullopt, SaleCommission::Settings::Load());
        QCOMPARE(bill.lines(SalesBill::Service)[0].text("ZW1"), QStringLiteral("OLD"));
        QCOMPARE(Text(bill.lines(SalesBill::Service)[0], "TC1"), QStringLiteral("99.00"));
        shop.exec("ALTER TABLE YG_TC_SET_OLD RENAME TO YG_TC_SET");
        // The same object works again once the table is back, so the failed read has left nothing
        // behind in it.
        commissions.CalcServiceCommission(bill, 0, 1, std::nullopt, SaleCommission::Settings::Load());
        QCOMPARE(Text(bill.lines(SalesBill::Service)[0], "TC1"), QStringLiteral("10.00"));
    }

    // Product shares by the filled slots with SY_FXBL "1"; otherwise as typed.
    void productShares_data()
    {
        QTest::addColumn<QString>("fxbl");
        QTest::addColumn<QString>("filled"); // slots 1..3 as "x" or "-"
        QTest::addColumn<QList<double>>("shares");
        QTest::newRow("none") << "1" << "---" << QList<double>{0, 0, 0};
        // A third each, given to one decimal: the shares add up to 99.9.
        QTest::newRow("all three") << "1" << "xxx" << QList<double>{33.3, 33.3, 33.3};
        QTest::newRow("1 and 2") << "1" << "xx-" << QList<double>{50, 50, 0};
        QTest::newRow("2 and 3") << "1" << "-xx" << QList<double>{0, 50, 50};
        QTest::newRow("1 and 3") << "1" << "x-x" << QList<double>{50, 0, 50};
        QTest::newRow("1") << "1" << "x--" << QList<double>{100, 0, 0};
        QTest::newRow("2") << "1" << "-x-" << QList<double>{0, 100, 0};
        QTest::newRow("3") << "1" << "--x" << QList<double>{0, 0, 100};
        // Typed shares stay even where a slot has no employee: the 20 of slot 2 is kept.
        QTest::newRow("not split: as typed") << "0" << "x-x" << QList<double>{70, 20, 10};
    }
    void productShares()
    {
        QFETCH(QString, fxbl);
        QFETCH(QString, filled);
        QFETCH(QList<double>, shares);
        TestShop shop;
        FixedClock clock(Today);
        Fill(shop);
        CashierSetup::StoreSettings("SY_FXBL=" + fxbl);
        CashierSetup::NoPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        desk.BtnNewClick();
        desk.bill()->addLine(SalesBill::Product).set("BM", CashierRows::Shampoo);
        desk.PriceProductLine(0, CashierRows::Shampoo);
        BillRow &line = desk.bill()->line(SalesBill::Product, 0);
        // On a product line TC1 to TC3 hold shares, not amounts. They are typed first so that each
        // split has something to overwrite, down to the zeros of the row without employees.
        line.set("TC1", 70.0);
        line.set("TC2", 20.0);
        line.set("TC3", 10.0);
        // Empty slots are announced as well. The split depends on all three slots, so only the
        // state after the last call is compared.
        for (int slot = 1; slot <= 3; ++slot) {
            line.set(QStringLiteral("TC_MAN%1").arg(slot),
                     filled[slot - 1] == QLatin1Char('x') ? CashierRows::StylistA : QString());
            desk.StaffChanged(SalesBill::Product, 0, slot);
        }
        const BillRow &after = desk.bill()->lines(SalesBill::Product)[0];
        QCOMPARE((QList<double>{after.number("TC1"), after.number("TC2"), after.number("TC3")}), shares);
        // Unlike a service line, a product line gets no position.
        QVERIFY(after.isNull("ZW1"));
    }

    // Category 200 takes its title from the trade variant, with a general one for an unknown
    // variant such as X1. Categories 0 and 203 give the word for employee with the slot number
    // instead.
    void columnTitles_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("title");
        QTest::newRow("hair") << 1 << "200" << TradeVariant::Hair << "提成1|发型师";
        QTest::newRow("beauty") << 1 << "200" << TradeVariant::Beauty << "提成1|美容师";
        QTest::newRow("nails") << 2 << "200" << TradeVariant::Nails << "提成2|美甲师";
        QTest::newRow("consultant") << 1 << "200" << TradeVariant::Consultant << "提成1|顾问";
        QTest::newRow("hair and beauty") << 3 << "200" << TradeVariant::HairAndBeauty << "提成3|顾问";
        QTest::newRow("other variant") << 1 << "200" << "X1" << "提成1|美容美发师";
        QTest::newRow("technician") << 2 << "201" << TradeVariant::Beauty << "提成2|技师";
        QTest::newRow("assistant") << 3 << "202" << TradeVariant::Hair << "提成3|助理";
        QTest::newRow("any") << 2 << "0" << TradeVariant::Hair << "提成2|员工2";
        QTest::newRow("cashier category") << 3 << "203" << TradeVariant::Beauty << "提成3|员工3";
    }
    void columnTitles()
    {
        QFETCH(int, slot);
        QFETCH(QString, category);
        QFETCH(QString, variant);
        QFETCH(QString, title);
        QCOMPARE(SaleCommission::CommissionColumnTitle(slot, category, variant), title);
    }

    // The window's titles from the stored categories and the data module's
    // trade variant.
    void storedColumnTitles()
    {
        TestShop shop;
        // S_YG3 is not stored, so slot 3 has category 0 and shows the numbered employee title.
        CashierSetup::StoreSettings("S_YG1=200;S_YG2=202");
        shop.dm.TradeVariant = TradeVariant::Beauty;
        QCOMPARE(SaleCommission::CommissionColumnTitle(1), QStringLiteral("提成1|美容师"));
        QCOMPARE(SaleCommission::CommissionColumnTitle(2), QStringLiteral("提成2|助理"));
        QCOMPARE(SaleCommission::CommissionColumnTitle(3), QStringLiteral("提成3|员工3"));
        // The next call picks up the new variant, so the title is not cached.
        shop.dm.TradeVariant = TradeVariant::Nails;
        QCOMPARE(SaleCommission::CommissionColumnTitle(1), QStringLiteral("提成1|美甲师"));
    }
};

SALON_TEST_MAIN(TestSaleCommission)
#include "tst_sale_commission.moc"
