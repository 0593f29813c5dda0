// The day's business figures: what each item sums over which rows, the empty
// day, the send choices kept in FSMSCK, and the message of the ticked items.
#include "care/DailyFigures.h"
#include "support/TestShop.h"

namespace {
// Checks the figures of one business day, the stored send choices and the finished message.
// addRows puts rows that count beside near misses that differ in one respect, such as state, kind
// or day, mostly with amounts like 99 or 999 that would stand out in a sum. Compute then fills an
// array in a fixed item order, and the choices and the message use the same positions, so item 0
// is the services and item 11 the expenses throughout.
const QDate Day(2024, 6, 12);

// Rows of the day, and the same rows on the next day, unsettled or unaudited,
// which must not count.
void addRows(TestShop &shop)
{
    // The second time is the very first moment of the next day, so an upper limit that includes it
    // would double the sums.
    for (const QString &when : {QStringLiteral("2024-06-12 10:00:00"), QStringLiteral("2024-06-13 00:00:00")}) {
        // The date becomes part of each document number, as in S2024-06-12, which keeps the two
        // passes apart and ties the lines to the bill of their own day.
        const QString tag = when.left(10);
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, DSTATUS, RU_DATE, M_FWS, M_CPS, M_HY, C_MK, C_WK, M_DJ,"
                                 " M_MD, M_XJ, M_ZL, M_XY) VALUES (?, '1002', ?, 100.125, 20, 30.5, 1, 2, 5, 7,"
                                 " 80, 0.5, 40)"),
                  {QString(QStringLiteral("S") + tag), when});
        // An unsettled bill: its 900 for services and 900 in cash must appear nowhere.
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, DSTATUS, RU_DATE, M_FWS, M_XJ) VALUES (?, '1001', ?, 900, 900)"),
                  {QString(QStringLiteral("O") + tag), when});
        // Only the first line counts, with 25. The others fail on JCXF, on CP_LB and on the
        // unsettled bill in turn. The lines have no date here, so their day has to come from the
        // bill.
        shop.exec(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, JCXF, CP_HJ) VALUES (?, '1001', 1, 25), (?, '1001', 0, 99),"
                                 " (?, '1002', 1, 99), (?, '1001', 1, 99)"),
                  {QString(QStringLiteral("S") + tag), QString(QStringLiteral("S") + tag), QString(QStringLiteral("S") + tag),
                   QString(QStringLiteral("O") + tag)});
        // KST decides where a row goes: 1 is a card sale of 200 + 100, 4 a deposit of 50 without a
        // bank part, and 3 adds its KYE of 60 to the expenses. The row with 2 counts nowhere.
        shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (KST, MDATE, SCK, SXY, KYE) VALUES (1, ?, 200, 100, 0),"
                                 " (4, ?, 50, NULL, 0), (3, ?, 0, 0, 60), (2, ?, 999, 999, 999)"),
                  {when, when, when, when});
        shop.exec(QStringLiteral("INSERT INTO KHHK_LOG (HKM, XYHKM, STATUS, MDATE) VALUES (10, 20, 0, ?), (500, 500, 1, ?)"),
                  {when, when});
        shop.exec(QStringLiteral("INSERT INTO SZ_DAN (LB, SZ_MONEY, MDATE) VALUES ('1002', 15, ?), ('1001', 999, ?)"),
                  {when, when});
        shop.exec(QStringLiteral("INSERT INTO JF_LOG (FX, MDATE) VALUES (3, ?)"), {when});
        // Of the three stock documents only RK counts. RKU has the wrong state and CK the wrong
        // DLB, so of the lines below just the 12 reaches the expenses.
        shop.exec(QStringLiteral("INSERT INTO JXC_DAN (RU_DNO, DLB, DSTATUS, RU_DATE) VALUES (?, 1, '1002', ?),"
                                 " (?, 1, '1001', ?), (?, 2, '1002', ?)"),
                  {QString(QStringLiteral("RK") + tag), when, QString(QStringLiteral("RKU") + tag), when, QString(QStringLiteral("CK") + tag), when});
        shop.exec(QStringLiteral("INSERT INTO JXC_CPS (CP_DNO, CP_HJ) VALUES (?, 12), (?, 999), (?, 999)"),
                  {QString(QStringLiteral("RK") + tag), QString(QStringLiteral("RKU") + tag), QString(QStringLiteral("CK") + tag)});
    }
}
} // namespace

class TestDailyFigures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyDay()
    {
        TestShop shop;
        DailyFigures::Values values;
        DailyFigures::Compute(shop.db(), Day, values);
        // Item 10 holds two sums in one text, so it is compared separately; the others are a plain
        // 0, not an empty text, on a day without rows.
        for (int i = 0; i < DailyFigures::ItemCount; ++i)
            if (i != 10) QCOMPARE(values[i], QStringLiteral("0"));
        QCOMPARE(values[10], QStringLiteral("现金:0 银行卡:0"));
    }

    void figuresOfTheDay()
    {
        TestShop shop;
        addRows(shop);
        DailyFigures::Values values;
        DailyFigures::Compute(shop.db(), Day, values);
        // 100.125 is exact in binary and therefore a true tie, which goes to the even 100.12. The
        // 79.5 in the cash sum is 80 received less 0.5, M_XJ minus M_ZL.
        const QStringList expected{
            "100.12", // 服务: 100.125 rounded ties to even
            "20",     // 外卖
            "300",    // 办卡: 200 + 100
            "50",     // 存款: a missing bank part still counts the cash
            "30",     // 还款: the valid repayment only
            "55.5",   // 划卡: 30.5 + the count-paid service line 25
            "1", "2", "5", "7",
            "现金:339.5 银行卡:160", // 79.5 + 200 + 50 + 10; 40 + 100 + 0 + 20
            "90",     // 支出: 15 + 3 + 60 + 12
        };
        for (int i = 0; i < DailyFigures::ItemCount; ++i)
            QVERIFY2(values[i] == expected[i],
                     qPrintable(DailyFigures::Captions()[i] + QStringLiteral(": ") + values[i]));
    }

    void failureKeepsWhatWasComputed()
    {
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, DSTATUS, RU_DATE, M_FWS) VALUES ('S1', '1002', ?, 10)"),
                  {QStringLiteral("2024-06-12 10:00:00")});
        // Item 4, the repayments, reads this table, so Compute throws there after items 0 to 3 are
        // finished.
        shop.exec(QStringLiteral("DROP TABLE KHHK_LOG"));
        DailyFigures::Values values;
        // Stands for the figures of an earlier day, so a value that was left over can be told from
        // one that was computed or cleared.
        values.fill(QStringLiteral("old"));
        QVERIFY_THROWS_EXCEPTION(std::exception, DailyFigures::Compute(shop.db(), Day, values));
        QCOMPARE(values[0], QStringLiteral("10"));
        QCOMPARE(values[3], QStringLiteral("0"));
        QCOMPARE(values[4], QString()); // not reached: no figure of another day stays
    }

    void choices_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<int>>("ticked");
        QTest::newRow("default") << DailyFigures::DefaultChoices << QList<int>{};
        QTest::newRow("first and twelfth") << QStringLiteral("1;0;0;0;0;0;0;0;0;0;0;1;") << QList<int>{0, 11};
        // Two flags and no closing semicolon: the items that are not mentioned count as not
        // ticked.
        QTest::newRow("short text") << QStringLiteral("1;1") << QList<int>{0, 1};
        QTest::newRow("empty") << QString() << QList<int>{};
    }
    void choices()
    {
        QFETCH(QString, stored);
        QFETCH(QList<int>, ticked);
        const auto flags = DailyFigures::ParseChoices(stored);
        QList<int> on;
        for (int i = 0; i < DailyFigures::ItemCount; ++i)
            if (flags[i]) on << i;
        QCOMPARE(on, ticked);
        // Writing the flags and reading them back must give the same flags, even when the stored
        // text was short or empty.
        QCOMPARE(DailyFigures::ParseChoices(DailyFigures::ChoicesText(flags)), flags);
        // Each item ends in its own semicolon, the last one too, so a short stored text is written
        // back at full length.
        QCOMPARE(DailyFigures::ChoicesText(flags).count(QLatin1Char(';')), DailyFigures::ItemCount);
    }

    void messageOfTheTickedItems()
    {
        DailyFigures::Values values;
        // The items that are not ticked also get a value, so one that slipped into the message
        // would be seen.
        values.fill(QStringLiteral("1"));
        values[0] = QStringLiteral("100");
        values[11] = QStringLiteral("9");
        // The empty braces set every flag to false; without them the flags would be undefined.
        std::array<bool, DailyFigures::ItemCount> ticked{};
        ticked[0] = ticked[11] = true;
        QCOMPARE(DailyFigures::MessageText(Day, values, ticked),
                 QStringLiteral("2024年06月12日营业数据\n服务:100\n支出:9"));
    }
};

SALON_TEST_MAIN(TestDailyFigures)
#include "tst_daily_figures.moc"
