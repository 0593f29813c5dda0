// The manager's dashboard over the report and money fixtures: every cell of
// the day and the month, a day without records, lines dated apart from their
// bill, cells of several sums with an empty part, the all-time debt rows and
// the member totals; and the window's date buttons.
#include "core/Errors.h"
#include "core/forms/Unit_Wait.h"
#include "reports/DashboardService.h"
#include "reports/forms/Unit_DZKB.h"
#include "support/MoneyFixture.h"
#include "support/ReportFixture.h"
#include "support/TestShop.h"

#include <QDateEdit>
#include <QLabel>
#include <QTableWidget>

namespace {
struct Shop : TestShop
{
    Shop()
    {
        ReportFixture::Load(*this);
        MoneyFixture::Load(*this);
    }
};

QStringList Column(const Dashboard::Cells &cells, int column)
{
    QStringList out;
    for (int r = 0; r < Dashboard::RowCount; ++r) out << cells[r][column];
    return out;
}
} // namespace

class TestDashboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The four value columns of a date: the held bill XS004, the cancelled
    // repayment and the unaudited stock-in count nowhere; XS005's line is dated
    // the 14th, so its service counts then while its bill's money stays on the 15th.
    void figures_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("cells");
        const QDate d = ReportFixture::Day;
        QTest::newRow("left, the day")
            << d << 1
            << QStringList{"当日统计", "", "712 元", "70 元", "782 元", "500 元", "100 元", "", "2", "0",
                           "2",        "1", "2",    "3",    "1",     "1",     "1",     "", "0", "0 元"};
        QTest::newRow("left, the month")
            << d << 2
            << QStringList{"当月统计", "", "938 元", "70 元", "1008 元", "500 元", "100 元", "", "2", "0",
                           "2",        "3", "2",    "5",    "1",      "1",     "1",     "", "0", "0 元"};
        QTest::newRow("right, the day")
            << d << 4
            << QStringList{"当日统计",  "",          "150 元",   "1 次(88元)", "624 元", "",       "367.5 元",
                           "158.25 元", "10.25 元",  "88 元",    "150 元",     "0 元",   "0 元",   "",
                           "767.5 元",  "358.25 元", "80 元",    "60 元",      "386.00 元", ""};
        QTest::newRow("right, the month")
            << d << 5
            << QStringList{"当月统计",  "",          "150 元",   "1 次(88元)", "762 元", "",       "505.5 元",
                           "158.25 元", "10.25 元",  "88 元",    "150 元",     "0 元",   "0 元",   "",
                           "905.5 元",  "358.25 元", "80 元",    "60 元",      "386.00 元", ""};
        QTest::newRow("left, the day before: XS005's line, not its bill")
            << d.addDays(-1) << 1
            << QStringList{"当日统计", "", "138 元", "0 元", "138 元", "0 元", "0 元", "", "0", "0",
                           "0",        "1", "0",    "1",    "0",     "0",     "0",     "", "0", "0 元"};
        QTest::newRow("left, a month without records")
            << QDate(2024, 5, 10) << 2
            << QStringList{"当月统计", "", "0 元", "0 元", "0 元", "0 元", "0 元", "", "0", "0",
                           "0",        "0", "0",   "0",    "0",   "0",    "0",    "", "0", "0 元"};
        QTest::newRow("right, a day without records")
            << QDate(2024, 5, 10) << 4
            << QStringList{"当日统计", "", "0 元", "0 次(元)", "0 元", "", "0 元", "0 元", "0 元", "0 元",
                           "0 元",     "0 元", "0 元", "", "0 元", "0 元", "0 元", "0 元", "0 元", ""};
        // Sales and no card operation: the cash income is the bills' cash.
        QTest::newRow("right, a day without card operations")
            << d.addDays(1) << 4
            << QStringList{"当日统计", "", "0 元", "0 次(元)", "88 元", "", "88 元", "0 元", "0 元", "0 元",
                           "0 元",     "0 元", "0 元", "", "88 元", "0 元", "0 元", "0 元", "0 元", ""};
    }
    void figures()
    {
        QFETCH(QDate, day);
        QFETCH(int, column);
        QFETCH(QStringList, cells);
        Shop shop;
        const Dashboard::Figures f = Dashboard::Compute(shop.db(), day);
        QCOMPARE(Column(f.cells, column), cells);
    }

    void labelsAndMemberTotals()
    {
        Shop shop;
        const Dashboard::Figures f = Dashboard::Compute(shop.db(), ReportFixture::Day);
        QCOMPARE(f.cells[2][0], QStringLiteral("服务项目业绩"));
        QCOMPARE(f.cells[18][3], QStringLiteral("现金支出"));
        QCOMPARE(f.cells[0][3], QStringLiteral("营业项目"));
        QVERIFY(Dashboard::IsHeading(17, 0) && Dashboard::IsHeading(13, 3) && !Dashboard::IsHeading(2, 0));
        QCOMPARE(f.members, QStringLiteral("2"));
        QCOMPARE(f.balance, QStringLiteral("500 元"));
        QCOMPARE(f.counts, QStringLiteral("9 次,合 792元"));
        // A lost main card still counts; an affiliated card and a cancelled one do not.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO, KST, KZ, KYE) VALUES "
                                 "('K102', '钱红', '8003', 2, 0, 0.5), ('K103', '孙丽', '8004', 1, 1, NULL), "
                                 "('K104', '周洁', '8005', -1, 0, NULL)"));
        shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG) VALUES ('K102', 'F02', 1, NULL)"));
        const Dashboard::Figures g = Dashboard::Compute(shop.db(), ReportFixture::Day);
        QCOMPARE(g.members, QStringLiteral("3"));
        QCOMPARE(g.balance, QStringLiteral("500.5 元"));
        QCOMPARE(g.counts, QStringLiteral("10 次,合 792元"));
    }

    // Rows 18 and 19 are all-time and the same in both columns; one empty
    // part does not empty the cell.
    void debtsOfAllTime_data()
    {
        QTest::addColumn<QString>("billDebt");
        QTest::addColumn<QString>("cardDebt");
        QTest::addColumn<QString>("debtors");
        QTest::addColumn<QString>("owed");
        QTest::newRow("both") << "20" << "30.5" << "2" << "50.5 元";
        QTest::newRow("bills only") << "20" << "0" << "1" << "20 元";
        QTest::newRow("cards only") << "0" << "30.5" << "1" << "30.5 元";
        QTest::newRow("none") << "0" << "0" << "0" << "0 元";
    }
    void debtsOfAllTime()
    {
        QFETCH(QString, billDebt);
        QFETCH(QString, cardDebt);
        QFETCH(QString, debtors);
        QFETCH(QString, owed);
        Shop shop;
        shop.exec(QStringLiteral("UPDATE XS_DAN SET M_KQ = ? WHERE DNO = 'XS000'"), {billDebt.toDouble()});
        shop.exec(QStringLiteral("UPDATE XS_DAN SET M_KQ = 99 WHERE DNO = 'XS004'")); // held: not counted
        shop.exec(QStringLiteral("UPDATE KHCARD_LOG SET KQKM = ? WHERE KST = 1"), {cardDebt.toDouble()});
        const Dashboard::Figures f = Dashboard::Compute(shop.db(), QDate(2024, 5, 10));
        for (int c : {1, 2}) {
            QCOMPARE(f.cells[18][c], debtors);
            QCOMPARE(f.cells[19][c], owed);
        }
    }

    // A card cancellation's refund adds to 现金支出 of its day and month.
    void cancellationRefundIsSpent()
    {
        Shop shop;
        shop.exec(QStringLiteral("UPDATE KHCARD_LOG SET KYE = 200 WHERE KST = 3"));
        const Dashboard::Figures f = Dashboard::Compute(shop.db(), ReportFixture::Day);
        QCOMPARE(f.cells[18][4], QStringLiteral("465.50 元"));
        QCOMPARE(f.cells[18][5], QStringLiteral("465.50 元"));
    }

    // "上一天"/"下一天" move the date and leave the figures; "开始统计"
    // recomputes; an error leaves the table as it was.
    void windowDateButtons()
    {
        Shop shop;
        FixedClock clock(QStringLiteral("2024-03-15 20:00:00"));
        ScriptedMsg msg;
        TForm_DZKB w;
        w.show();
        QCOMPARE(w.dateBox()->date(), ReportFixture::Day);
        QCOMPARE(w.table()->item(2, 1)->text(), QString());
        w.compute();
        QCOMPARE(w.table()->item(2, 1)->text(), QStringLiteral("712 元"));
        QCOMPARE(w.countsLabel()->text(), QStringLiteral("9 次,合 792元"));
        w.previousDay();
        QCOMPARE(w.dateBox()->date(), QDate(2024, 3, 14));
        QCOMPARE(w.table()->item(2, 1)->text(), QStringLiteral("712 元"));
        w.compute();
        QCOMPARE(w.table()->item(2, 1)->text(), QStringLiteral("138 元"));
        w.nextDay();
        w.nextDay();
        QCOMPARE(w.dateBox()->date(), QDate(2024, 3, 16));
        QCOMPARE(w.table()->item(2, 1)->text(), QStringLiteral("138 元"));
        QVERIFY(msg.shown.isEmpty());
        if (qEnvironmentVariableIsSet("SHOT")) {
            w.dateBox()->setDate(ReportFixture::Day);
            w.compute();
            w.grab().save(qEnvironmentVariable("SHOT"));
        }

        const QString before = w.table()->item(2, 1)->text();
        shop.exec(QStringLiteral("DROP TABLE JF_LOG"));
        w.dateBox()->setDate(QDate(2024, 3, 16));
        w.compute();
        QCOMPARE(msg.shown.size(), 1);
        QCOMPARE(w.table()->item(2, 1)->text(), before);
        QVERIFY(Form_Wait == nullptr || !Form_Wait->isVisible());
    }
};

SALON_TEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
