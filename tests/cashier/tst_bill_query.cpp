// The customer bill query: which bills each criterion finds, the lines of a
// bill by name, and the value box of the window.
#include "cashier/BillQuery.h"
#include "cashier/forms/Unit_GK_DANCX.h"
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "core/Unit_DM.h"
#include "support/TestShop.h"

#include <QComboBox>
#include <QLineEdit>

using BillQuery::Criterion;
// Runs the bill query against a small set of bills and checks which ones come back, first through
// the statements alone and then through the window. Each criterion's statement is loaded into a
// list model and reduced to the last digits of the bill numbers, which the data rows name as the
// expected result. Further tests cover the cleaning of typed text, the lookup of inner card
// numbers and the names shown on bill lines. The metatype declaration lets Criterion be a column
// type in the data functions.
Q_DECLARE_METATYPE(BillQuery::Criterion)

class TestBillQuery : public QObject
{
    Q_OBJECT

    // Card C1 with the affiliated card C2, card C3 of another member; bills
    // on 2026-05-01..03, held and settled, a walk-in with a quote-free manual
    // number, one bill outside the period.
    static void fill(TestShop &shop)
    {
        shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB) VALUES ('S1', '金卡', '1001')"));
        // ZCARDNO of K101 holds C1, which makes C2 the affiliated card: a search for C1 gives
        // bills 1 and 2, a search for C2 only bill 2.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO, ZCARDNO, HYCARD, KST, KZ) VALUES "
                                 "('K100', '张三', 'C1', '', 'S1', 1, 0), ('K101', '张三副', 'C2', 'C1', 'S1', 1, 1), "
                                 "('K102', '李四', 'C3', '', 'S1', 1, 0)"));
        // The edges of the period are set here: bill 3 lies in the last second of May 2, bill 6 at
        // midnight of May 4, just past the end. Bill 6 repeats the name and phone of bill 1, so a
        // period that let it in would show up in the name and phone rows too.
        shop.exec(QStringLiteral(
            "INSERT INTO XS_DAN (DNO, M_SDNO, KH_TYPE, CARDNO, KH_NAME, KH_TEL, DSTATUS, M_XJ, M_ZL, RU_DATE) VALUES "
            "('XS2026050100000001', 'S1', '1001', 'C1', '张三', '13800000001', '1002', 100, 20, '2026-05-01 09:00:00'), "
            "('XS2026050200000002', '', '1001', 'C2', '张三副', '13800000002', '1001', NULL, NULL, '2026-05-02 10:00:00'), "
            "('XS2026050200000003', '', '1001', 'C3', '李四', '13800000003', '1002', 50, 0, '2026-05-02 23:59:59'), "
            "('XS2026050300000004', 'S4', '1002', '', '王五', '', '1002', 30, 0, '2026-05-03 12:00:00'), "
            "('XS2026050300000005', '', '1002', '', '张_', '', '1001', NULL, NULL, '2026-05-03 13:00:00'), "
            "('XS2026050400000006', '', '1002', '', '张三', '13800000001', '1002', 10, 0, '2026-05-04 00:00:00')"));
    }

    static QStringList found(TestShop &shop, Criterion c, const QString &value)
    {
        // Both dates count as whole days: bill 4 at 12:00 and bill 5 at 13:00 on May 3 are found.
        return found(shop, BillQuery::BillStatement(c, value, QDate(2026, 5, 1), QDate(2026, 5, 3)));
    }
    // Takes a finished statement, so the results of BillStatement and SearchStatement are loaded
    // the same way.
    static QStringList found(TestShop &shop, const BillQuery::Statement &s)
    {
        ListModel model(shop.db(), QStringLiteral("XS_DAN"));
        BillQuery::SetupBillList(model);
        BillQuery::LoadBills(model, s);
        QStringList numbers;
        // The numbers end in 1 to 6, so one digit tells the bills apart. The lists are compared in
        // order, so the expected values also fix the order of the rows.
        for (int r = 0; r < model.rowCountLoaded(); ++r) numbers << model.value(r, QStringLiteral("DNO")).toString().right(1);
        return numbers;
    }

private Q_SLOTS:
    void criteria_data()
    {
        QTest::addColumn<Criterion>("criterion");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("bills");
        QTest::newRow("main card finds affiliated") << Criterion::CardNo << "C1" << QStringList{"1", "2"};
        QTest::newRow("affiliated card alone") << Criterion::CardNo << "C2" << QStringList{"2"};
        QTest::newRow("card case-insensitive") << Criterion::CardNo << "c3" << QStringList{"3"};
        QTest::newRow("unknown card") << Criterion::CardNo << "C9" << QStringList{};
        // Walk-in bills store an empty CARDNO; comparing it with an empty value would wrongly
        // bring up bills 4 and 5.
        QTest::newRow("no card number") << Criterion::CardNo << "" << QStringList{};
        QTest::newRow("part of a name") << Criterion::Name << "张" << QStringList{"1", "2", "5"};
        // In a LIKE pattern a bare underscore matches any one character and would find every named
        // bill. Only bill 5, named 张_, contains a real one.
        QTest::newRow("underscore is a letter") << Criterion::Name << "_" << QStringList{"5"};
        QTest::newRow("percent is a letter") << Criterion::Name << "%" << QStringList{};
        QTest::newRow("phone exact") << Criterion::Phone << "13800000001" << QStringList{"1"};
        QTest::newRow("phone part") << Criterion::Phone << "138" << QStringList{};
        // Bill 6 is a walk-in as well, but lies outside the period.
        QTest::newRow("walk-ins, empty value") << Criterion::WalkIn << "" << QStringList{"4", "5"};
        QTest::newRow("walk-ins ignore value") << Criterion::WalkIn << "xyz" << QStringList{"4", "5"};
        QTest::newRow("manual number") << Criterion::ManualNo << "s4" << QStringList{"4"};
        QTest::newRow("bill number") << Criterion::BillNo << "XS2026050200000003" << QStringList{"3"};
        // The bill exists, so the empty result shows that the period applies even to an exact bill
        // number.
        QTest::newRow("bill outside period") << Criterion::BillNo << "XS2026050400000006" << QStringList{};
    }
    void criteria()
    {
        QFETCH(Criterion, criterion);
        QFETCH(QString, value);
        QFETCH(QStringList, bills);
        TestShop shop;
        fill(shop);
        QCOMPARE(found(shop, criterion, value), bills);
    }

    void emptyValueRefused_data()
    {
        QTest::addColumn<Criterion>("criterion");
        // WalkIn is left out because it needs no value, as the criteria rows show.
        for (Criterion c : {Criterion::CardNo, Criterion::Name, Criterion::Phone, Criterion::ManualNo, Criterion::BillNo})
            QTest::newRow(qPrintable(BillQuery::CriterionCaption(c))) << c;
    }
    void emptyValueRefused()
    {
        QFETCH(Criterion, criterion);
        // A space and an apostrophe are both dropped by the cleaning, so this value looks filled
        // but is empty by the time it is checked.
        const BillQuery::Statement s = BillQuery::SearchStatement(criterion, QStringLiteral(" '"), QDate(2026, 5, 1), QDate(2026, 5, 3));
        QCOMPARE(s.message, QStringLiteral("查询条件为空"));
        QVERIFY(s.sql.isEmpty());
    }

    void cleanValue_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("apostrophe") << "C1'" << "C1";
        QTest::newRow("spaces") << " 138 0000 " << "1380000";
        // Only the apostrophes and spaces go; letters, digits and the equals signs stay in their
        // order.
        QTest::newRow("injection") << "' OR '1'='1" << "OR1=1";
        QTest::newRow("plain") << "张三" << "张三";
    }
    void cleanValue()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(BillQuery::CleanValue(typed), kept);
    }

    // With a reader of inner numbers the typed text goes through the card
    // windows' lookup: a card number before another card's inner number, an
    // active card before a lost one; no main card: the text as typed.
    void icNumberTranslated_data()
    {
        QTest::addColumn<QString>("icType");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<QStringList>("bills");
        QTest::newRow("swipe reader: as typed") << "0" << "IC77" << "IC77" << QStringList{};
        // C0 has the lower ID but is lost (KST 2) and has no bills. Taking the first match by ID
        // would give C0 and an empty list.
        QTest::newRow("inner number, active card before an older lost one") << "1" << "IC77" << "C3" << QStringList{"3"};
        // C3 is also the inner number of C1. Matching that first would give C1 and bills 1 and 2.
        QTest::newRow("card number before an older card's inner number") << "1" << "C3" << "C3" << QStringList{"3"};
        QTest::newRow("affiliated card's own number") << "1" << "C2" << "C2" << QStringList{"2"};
        // An IC number no card carries finds nothing, not every main card's bills.
        QTest::newRow("unknown inner number") << "1" << "IC99" << "IC99" << QStringList{};
    }
    void icNumberTranslated()
    {
        QFETCH(QString, icType);
        QFETCH(QString, typed);
        QFETCH(QString, cardNo);
        QFETCH(QStringList, bills);
        TestShop shop;
        fill(shop);
        // C3 has the inner number IC77; C0, lost and opened before every
        // other card, has it too. C1 carries C3's number as its inner number.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET ICNO = 'C3' WHERE CARDNO = 'C1'"));
        shop.exec(QStringLiteral("UPDATE BASE_KH SET ICNO = 'IC77' WHERE CARDNO = 'C3'"));
        // The ID is given as 0 to put C0 ahead of the cards from fill(), which leave theirs to the
        // database.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (ID, BM, NAME, CARDNO, ICNO, HYCARD, KST, KZ) VALUES "
                                 "(0, 'K090', '旧卡', 'C0', 'IC77', 'S1', 2, 0)"));
        // CardNoFor receives only the typed text, so the reader type has to be stored before it is
        // called.
        shop.dm.SetSysParam(QStringLiteral("IC_ICTYPE"), icType);
        QCOMPARE(BillQuery::CardNoFor(typed), cardNo);
        // The search gets the typed text, not the translated number, so SearchStatement has to do
        // the lookup itself.
        QCOMPARE(found(shop, BillQuery::SearchStatement(Criterion::CardNo, typed, QDate(2026, 5, 1), QDate(2026, 5, 3))),
                 bills);
    }

    void linesByName()
    {
        TestShop shop;
        // Code 01 stands twice, under DLB 3 as a unit and under DLB 5 as a position, so a unit
        // lookup by code alone would be ambiguous.
        shop.exec(QStringLiteral("INSERT INTO BASE_DICT (BM, NAME, DLB) VALUES ('01', '次', 3), ('02', '瓶', 3), ('01', '店长', 5)"));
        shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FJG) VALUES ('101', '洗发', 30)"));
        shop.exec(QStringLiteral("INSERT INTO BASE_CP (BM, NAME) VALUES ('101', '洗发水')"));
        shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YST) VALUES ('Y1', '小王', '1001'), ('Y2', '老李', '1002')"));
        // Both lines of XS1 use item code 101, which is a service in BASE_FW and a product in
        // BASE_CP, so CP_LB has to decide the table. The line of XS2 must stay out.
        shop.exec(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_DW, CP_JG, CP_COU, CP_YH, CP_HJ, TC_MAN1, TC_MAN2) VALUES "
                                 "('XS1', '1001', '101', '01', 30, 1, 1, 30, 'Y1', 'Y2'), "
                                 "('XS1', '1002', '101', '02', 50, 2, 0.8, 80, 'Y2', ''), "
                                 "('XS2', '1001', '101', '01', 30, 1, 1, 30, 'Y1', '')"));
        ListModel services(shop.db(), QStringLiteral("XS_CPS"));
        BillQuery::SetupLineList(services, QStringLiteral("项目名称"));
        BillQuery::LoadLines(services, QStringLiteral("XS1"), BillQuery::ServiceLines);
        // Ignoring either the bill number or the line kind would give 2 rows here.
        QCOMPARE(services.rowCountLoaded(), 1);
        QCOMPARE(services.value(0, QStringLiteral("ITEMNAME")).toString(), QStringLiteral("洗发"));
        QCOMPARE(services.value(0, QStringLiteral("UNITNAME")).toString(), QStringLiteral("次"));
        QCOMPARE(services.value(0, QStringLiteral("MAN2")).toString(), QStringLiteral("老李"));
        ListModel products(shop.db(), QStringLiteral("XS_CPS"));
        BillQuery::SetupLineList(products, QStringLiteral("产品名称"));
        BillQuery::LoadLines(products, QStringLiteral("XS1"), BillQuery::ProductLines);
        QCOMPARE(products.rowCountLoaded(), 1);
        QCOMPARE(products.value(0, QStringLiteral("ITEMNAME")).toString(), QStringLiteral("洗发水"));
        QCOMPARE(products.value(0, QStringLiteral("UNITNAME")).toString(), QStringLiteral("瓶"));
        QCOMPARE(products.value(0, QStringLiteral("MAN1")).toString(), QStringLiteral("老李"));
    }

    void windowSearches()
    {
        TestShop shop;
        ScriptedMsg msg;
        // C1 finds bills 1 and 2 over the whole period; on this fixed day only bill 2 remains.
        FixedClock clock(QStringLiteral("2026-05-02 12:00:00"));
        fill(shop);
        TForm_GK_QUERY w;
        // The test never picks a criterion, so the later search for C1 depends on the first entry
        // being the card number.
        QCOMPARE(w.criterionBox()->currentIndex(), 0);
        // The box cleans its text on change, even when set from code, before any search runs.
        w.valueBox()->setText(QStringLiteral("C' 1"));
        QCOMPARE(w.valueBox()->text(), QStringLiteral("C1"));
        w.valueBox()->clear();
        w.search();
        QCOMPARE(msg.last(), QStringLiteral("查询条件为空"));
        w.valueBox()->setText(QStringLiteral("C1"));
        w.search();
        // Today only: the held bill of the affiliated card, the current row last.
        QCOMPARE(w.bills()->rowCountLoaded(), 1);
        QCOMPARE(w.bills()->value(0, QStringLiteral("DNO")).toString(), QStringLiteral("XS2026050200000002"));
        QCOMPARE(w.grid()->currentRow(), 0);
        // fill() writes no XS_CPS rows, so the current bill has no lines to show.
        QCOMPARE(w.serviceLines()->rowCountLoaded(), 0);
    }
};

SALON_TEST_MAIN(TestBillQuery)
#include "tst_bill_query.moc"
