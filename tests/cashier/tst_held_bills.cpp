// Held bills, the merge collector and the date correction, without windows.
#include "cashier/HeldBills.h"
#include "core/ListModel.h"
#include "support/TestShop.h"

// Checks the logic behind the held-bill windows directly on a ListModel or a BillMerge. A list is
// set up first and loaded second, and edits stay in the model until Save writes them and reads the
// list again. BillMerge is given only the amount and number of its main bill and collects the rest
// from the database, one number at a time. Each test fills its own shop, so nothing carries over
// between them.
class TestHeldBills : public QObject
{
    Q_OBJECT

    // Bills around 2026-06-02 (today): A held today, B held yesterday, C
    // settled today, D a member's held bill today; lines name employees.
    static void fill(TestShop &shop)
    {
        // V1 at 23:59:59 and N1 at 00:00:00 of the next day sit on either side of the end of the
        // period, one second apart. Only A1 has CWID and SPID; the NULLs of B1 are checked too.
        shop.exec(QStringLiteral(
            "INSERT INTO XS_DAN (DNO, M_SDNO, KH_TYPE, CARDNO, KH_NAME, DSTATUS, M_HJ, M_YS, CWID, SPID, RU_DATE) VALUES "
            "('XS2026060200000003', 'A1', '1002', '', '甲', '1001', 50, 50, 3, 4, '2026-06-02 09:00:00'), "
            "('XS2026060100000001', 'B1', '1002', '', '乙', '1001', 30.5, 30.5, NULL, NULL, '2026-06-01 18:00:00'), "
            "('XS2026060200000004', 'S1', '1002', '', '丙', '1002', 80, 80, NULL, NULL, '2026-06-02 10:00:00'), "
            "('XS2026060200000005', 'V1', '1001', 'C1001', '丁', '1001', 1200.25, 1200.25, NULL, NULL, "
            "'2026-06-02 23:59:59'), "
            "('XS2026060300000006', 'N1', '1002', '', '戊', '1001', 10, 10, NULL, NULL, '2026-06-03 00:00:00')"));
        // Each of the four TC_MAN slots is used by some bill, with both empty text and NULL among
        // the unused ones. V1 has two lines and still has to be listed once. E05 works only on the
        // settled S1.
        shop.exec(QStringLiteral(
            "INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_HJ, TC_MAN1, TC_MAN2, TC_MAN3, TC_MAN4) VALUES "
            "('XS2026060200000003', '1001', 'F01', 50, 'E01', '', '', NULL), "
            "('XS2026060100000001', '1001', 'F01', 30.5, '', 'E02', '', NULL), "
            "('XS2026060200000005', '1001', 'F02', 1000, '', '', 'E03', NULL), "
            "('XS2026060200000005', '1002', 'P01', 200.25, NULL, NULL, NULL, 'E04'), "
            "('XS2026060200000004', '1001', 'F01', 80, 'E05', '', '', NULL)"));
    }

    // Returns the manual numbers in list order, so a comparison checks both which bills are found
    // and how they are sorted. An empty staff means no filter.
    static QStringList held(TestShop &shop, const QDate &from, const QDate &to, const QString &staff = {})
    {
        ListModel model(shop.db(), QStringLiteral("XS_DAN"));
        HeldBills::SetupList(model);
        HeldBills::Load(model, HeldBills::ListStatement(from, to, staff));
        QStringList out;
        for (int r = 0; r < model.rowCountLoaded(); ++r) out << model.value(r, QStringLiteral("M_SDNO")).toString();
        return out;
    }

private Q_SLOTS:
    void heldListByPeriod()
    {
        TestShop shop;
        fill(shop);
        const QDate today(2026, 6, 2);
        QCOMPARE(held(shop, today, today), (QStringList{"A1", "V1"}));
        QCOMPARE(held(shop, today.addDays(-1), today), (QStringList{"B1", "A1", "V1"}));
        QCOMPARE(held(shop, today, today.addDays(-1)), QStringList{});

        ListModel model(shop.db(), QStringLiteral("XS_DAN"));
        HeldBills::SetupList(model);
        HeldBills::Load(model, HeldBills::ListStatement(today.addDays(-1), today, {}));
        QCOMPARE(model.footerText(0), QStringLiteral("合计"));
        QCOMPARE(model.footerText(1), QStringLiteral("3"));
        // B1 with 30.50, A1 with 50 and V1 with 1200.25 add up to 1280.75. The column numbers used
        // here depend on the order of the columns made by SetupList.
        QCOMPARE(model.footerText(6), QStringLiteral("￥1,280.75"));
        // Row 0 is B1: its state 1001 and customer type 1002 appear as words, and the row of this
        // open bill is red.
        QCOMPARE(model.displayText(0, 2), QStringLiteral("未结算"));
        QCOMPARE(model.displayText(0, 5), QStringLiteral("散客"));
        QCOMPARE(model.rowColor(model.row(0)), QColor(Qt::red));
    }

    // Qt Test pairs this with the slot of the same name without _data and runs that once per row.
    // The rows take each employee slot in turn, then an employee whose only bill is settled and a
    // code that no line has.
    void heldListByEmployee_data()
    {
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QStringList>("bills");
        QTest::newRow("first slot") << "E01" << QStringList{"A1"};
        QTest::newRow("second slot, yesterday") << "E02" << QStringList{"B1"};
        QTest::newRow("third slot") << "E03" << QStringList{"V1"};
        QTest::newRow("fourth slot, product line") << "E04" << QStringList{"V1"};
        QTest::newRow("settled bill only") << "E05" << QStringList{};
        QTest::newRow("nobody") << "E09" << QStringList{};
    }
    void heldListByEmployee()
    {
        QFETCH(QString, staff);
        QFETCH(QStringList, bills);
        TestShop shop;
        fill(shop);
        QCOMPARE(held(shop, QDate(2026, 6, 1), QDate(2026, 6, 2), staff), bills);
    }

    // Numbers typed one after another into a merge whose main bill is M1
    // (amount 100): the message of each, then the list and the total.
    void mergeCollector_data()
    {
        // An empty message stands for accepted, and also for blank input, which is ignored without
        // a word. Totals start from the 100 of the main bill: A1 and B1 give 100 + 50 + 30.5 =
        // 180.5.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<double>("total");
        QTest::newRow("the main number") << QStringList{"M1"} << QStringList{BillMerge::MainNumberText}
                                         << QStringList{} << 100.0;
        // A number is refused even if it merely contains the main one, here M1 inside xm1,
        // whatever the case.
        QTest::newRow("containing it, other case") << QStringList{"xm1"} << QStringList{BillMerge::MainNumberText}
                                                   << QStringList{} << 100.0;
        QTest::newRow("unknown") << QStringList{"Z9"} << QStringList{BillMerge::NoSuchBillText} << QStringList{}
                                 << 100.0;
        QTest::newRow("settled") << QStringList{"S1"} << QStringList{BillMerge::SettledText} << QStringList{} << 100.0;
        QTest::newRow("member") << QStringList{"V1"} << QStringList{BillMerge::MemberText} << QStringList{} << 100.0;
        QTest::newRow("good ones") << QStringList{"A1", "B1"} << QStringList{"", ""} << QStringList{"A1", "B1"}
                                   << 180.5;
        QTest::newRow("repeated, other case") << QStringList{"A1", "a1"} << QStringList{"", BillMerge::RepeatedText}
                                              << QStringList{"A1"} << 150.0;
        // Cleaning comes before the lookup, so blanks and the quote go, B1 is found and its 30.5
        // is added.
        QTest::newRow("blanks and quotes dropped") << QStringList{" B'1 "} << QStringList{""} << QStringList{"B1"}
                                                   << 130.5;
        QTest::newRow("nothing typed") << QStringList{" "} << QStringList{""} << QStringList{} << 100.0;
    }
    void mergeCollector()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, numbers);
        QFETCH(double, total);
        TestShop shop;
        fill(shop);
        // M1 exists as an open walk-in bill that could otherwise be merged, so the main-number
        // rule has to be what refuses it; without this row a plain lookup would fail as well.
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, M_SDNO, KH_TYPE, DSTATUS, M_YS) "
                                 "VALUES ('XS2026060200000007', 'M1', '1002', '1001', 100)"));
        BillMerge merge(100, QStringLiteral("M1"));
        QStringList shown;
        for (const QString &t : typed) shown << merge.Add(shop.db(), t);
        QCOMPARE(shown, messages);
        QCOMPARE(merge.MergeNumbers(), numbers);
        QCOMPARE(merge.Total(), total);
    }

    void mergeRowCarriesBillBedAndTag()
    {
        TestShop shop;
        fill(shop);
        BillMerge merge(0, QStringLiteral("M1"));
        QCOMPARE(merge.Add(shop.db(), QStringLiteral("A1")), QString());
        QCOMPARE(merge.Add(shop.db(), QStringLiteral("B1")), QString());
        const BillMerge::Row &a = merge.rows()[0];
        QCOMPARE(a.billNo, QStringLiteral("XS2026060200000003"));
        QCOMPARE(a.amount, 50.0);
        // The ids come from CWID and SPID of the bill. B1 has NULL in both, and that must arrive
        // as a null value, not as 0, which would read as an id.
        QCOMPARE(a.bedId.toInt(), 3);
        QCOMPARE(a.tagId.toInt(), 4);
        QVERIFY(merge.rows()[1].bedId.isNull() && merge.rows()[1].tagId.isNull());
        merge.Remove(0);
        QCOMPARE(merge.MergeNumbers(), QStringList{"B1"});
        // After the first removal one row is left, so index 5 is out of range and is ignored.
        merge.Remove(5);
        QCOMPARE(merge.rows().size(), 1);
    }

    // The main bill's SDNOS: each number bound on its own (a quote in it
    // changes nothing), and only open walk-in bills listed, once each.
    void mergedNumbersListed()
    {
        TestShop shop;
        fill(shop);
        QCOMPARE(BillMerge::SplitNumbers(QStringLiteral("'B1','A1'")), (QStringList{"B1", "A1"}));
        BillMerge merge(100, QStringLiteral("M1"));
        // Of the entries S1 is settled, V1 is a member's and the second B1 is a repeat, so they
        // are left out. The last entry would match every bill if pasted into SQL, but as a bound
        // number it finds none. B1 and A1 remain in the order given: 100 + 30.5 + 50 = 180.5.
        merge.LoadMerged(shop.db(), QStringLiteral("'B1','S1','V1','A1','B1',') OR 1=1 OR ('"));
        QCOMPARE(merge.MergeNumbers(), (QStringList{"B1", "A1"}));
        QCOMPARE(merge.rows()[0].billNo, QStringLiteral("XS2026060100000001"));
        QCOMPARE(merge.Total(), 180.5);
    }

    void correctionQueries()
    {
        TestShop shop;
        fill(shop);
        auto found = [&shop](const BillQuery::Statement &s) {
            ListModel model(shop.db(), QStringLiteral("XS_DAN"));
            BillCorrection::SetupList(model);
            BillCorrection::Load(model, s);
            QStringList out;
            for (int r = 0; r < model.rowCountLoaded(); ++r) out << model.value(r, QStringLiteral("M_SDNO")).toString();
            return out;
        };
        // S1 is settled and still found: correction is not limited to open bills. N1 at midnight
        // belongs to the next day.
        QCOMPARE(found(BillCorrection::ByDay(QDate(2026, 6, 2))), (QStringList{"A1", "S1", "V1"}));
        QCOMPARE(found(BillCorrection::ByManualNo(QStringLiteral("s1"))), QStringList{"S1"});
        QCOMPARE(found(BillCorrection::ByManualNo(QStringLiteral("' OR '1'='1"))), QStringList{});
        // Once blanks and quotes are dropped nothing is left, so the statement carries a message
        // for the clerk instead of a search for the empty number.
        QCOMPARE(BillCorrection::ByManualNo(QStringLiteral(" ' ")).message, BillCorrection::EmptyNumberText);
    }

    // A bill moved to another day keeps its time of day; every changed row is
    // written at once and read again.
    void correctionMovesBills()
    {
        TestShop shop;
        fill(shop);
        ListModel model(shop.db(), QStringLiteral("XS_DAN"));
        BillCorrection::SetupList(model);
        BillCorrection::Load(model, BillCorrection::ByDay(QDate(2026, 6, 2)));
        BillCorrection::SetDay(model, 0, QDate(2026, 5, 30));
        BillCorrection::SetManualNo(model, 1, QStringLiteral("S 2'"));
        QCOMPARE(BillCorrection::DayOf(model, 0), QDate(2026, 5, 30));
        QVERIFY(BillCorrection::Save(model));
        QVERIFY(!model.hasPendingChanges());
        QCOMPARE(model.rowCountLoaded(), 2); // A1 left the day
        QCOMPARE(shop.scalar(QStringLiteral("SELECT RU_DATE FROM XS_DAN WHERE M_SDNO = 'A1'")).toString(),
                 QStringLiteral("2026-05-30 09:00:00"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT DNO FROM XS_DAN WHERE M_SDNO = 'S2'")).toString(),
                 QStringLiteral("XS2026060200000004"));
    }

    // With SGDNO "1" a manual number held by another bill, a card operation or
    // another row of the list is refused; nothing is written.
    void correctionRefusesUsedNumbers_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("saved");
        // The number is typed in lower case against the stored B1, and B1 is a bill of the day
        // before, so the check must look past the loaded list and ignore case.
        QTest::newRow("another bill's") << "1" << "b1" << false;
        QTest::newRow("a card operation's") << "1" << "K7" << false;
        QTest::newRow("free") << "1" << "Q1" << true;
        QTest::newRow("repeats allowed") << "0" << "B1" << true;
    }
    void correctionRefusesUsedNumbers()
    {
        QFETCH(QString, setting);
        QFETCH(QString, number);
        QFETCH(bool, saved);
        TestShop shop;
        ScriptedMsg msg;
        fill(shop);
        shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (KST, CARDNO, M_SDNO) VALUES (4, 'C1001', 'K7')"));
        shop.dm.SetSysParam(QStringLiteral("SGDNO"), setting);
        ListModel model(shop.db(), QStringLiteral("XS_DAN"));
        BillCorrection::SetupList(model);
        BillCorrection::Load(model, BillCorrection::ByDay(QDate(2026, 6, 2)));
        BillCorrection::SetManualNo(model, 0, number);
        QCOMPARE(BillCorrection::Save(model), saved);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT M_SDNO FROM XS_DAN WHERE DNO = 'XS2026060200000003'")).toString(),
                 saved ? number : QStringLiteral("A1"));
        if (!saved) {
            QCOMPARE(msg.last(), BillCorrection::UsedNumberText(number));
            // A refusal leaves the edit in the model, so the clerk can change the number and save
            // again.
            QVERIFY(model.hasPendingChanges());
        }
    }

    void correctionRefusesTwoRowsTakingOneNumber()
    {
        TestShop shop;
        ScriptedMsg msg;
        fill(shop);
        shop.dm.SetSysParam(QStringLiteral("SGDNO"), QStringLiteral("1"));
        ListModel model(shop.db(), QStringLiteral("XS_DAN"));
        BillCorrection::SetupList(model);
        BillCorrection::Load(model, BillCorrection::ByDay(QDate(2026, 6, 2)));
        // Neither spelling is stored yet, so comparing with the database alone would let both
        // pass; the rows of the list have to be compared with each other, again without regard to
        // case.
        BillCorrection::SetManualNo(model, 0, QStringLiteral("Q1"));
        BillCorrection::SetManualNo(model, 1, QStringLiteral("q1"));
        QVERIFY(!BillCorrection::Save(model));
        // The first row is not written either; a refusal covers the whole save.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM XS_DAN WHERE M_SDNO = 'Q1'")).toInt(), 0);
    }
};

SALON_TEST_MAIN(TestHeldBills)
#include "tst_held_bills.moc"
