// The attendance reports over the punches, schedule and leave of the staff
// fixture: the punch list with its labels, one employee's days with shift,
// out-of-store and overtime hours, his leave, the monthly summary, and the
// employee check of the panel.
#include "reports/ReportService.h"
#include "support/ReportFixture.h"
#include "support/ReportTexts.h"
#include "support/StaffReportFixture.h"
#include "support/TestShop.h"

using namespace Reports;

// QTest keeps the cells of a data table in QVariant, so a column of Conditions needs this
// declaration. It has to stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(Reports::Conditions)

namespace {
// Builds a fresh database for each data row: the member is constructed first, then the general
// report data is loaded, and the attendance data on top of it.
struct Shop
{
    TestShop shop;
    Shop()
    {
        ReportFixture::Load(shop);
        StaffReportFixture::LoadAttendance(shop);
    }
};

// An empty employee means all employees, so the two fields cannot contradict each other here.
// employeeCheck() breaks this on purpose.
Conditions Days(const QDate &from, const QDate &to, const QString &employee = QStringLiteral("Y01"))
{
    Conditions c;
    c.from = from;
    c.to = to;
    c.employee = employee;
    c.allEmployees = employee.isEmpty();
    return c;
}

// Fills in only the month, the one condition report 39 is given in these tests. Any day of the
// month will do, as the April row passes the 30th.
Conditions Month(const QDate &month)
{
    Conditions c;
    c.month = month;
    return c;
}
} // namespace

class TestAttendanceReports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reports_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<Conditions>("conditions");
        QTest::addColumn<QString>("titles");
        // In the expected rows "~" marks a cell without a value, which is different from 0: a
        // lunch punch has no fine, while an ordinary shift has a fine of 0.
        QTest::addColumn<QStringList>("rows"); // cells joined by "|"
        const QDate d15(2024, 3, 15);
        const QString punchTitles =
            QStringLiteral("员工编码|姓名|班次|员工进出店打卡时间|考勤结果|进出类型|时差|奖罚金额元|考勤类型");
        // Sorted by punch time, and by employee code when two punches share a time, as at 09:00
        // and 18:00.
        QTest::newRow("38 card and manual punches, a reason by name")
            << 38 << Days(d15, d15, QString()) << punchTitles
            << QStringList{QStringLiteral("Y01|张三|早班|2024-03-15 09:00:00|正常|入店|0|0|打卡"),
                           QStringLiteral("Y02|李四|早班|2024-03-15 09:00:00|正常|入店|0|0|手工签卡"),
                           QStringLiteral("Y01|张三|午餐|2024-03-15 12:00:00|~|出店|0|~|打卡"),
                           QStringLiteral("Y01|张三|午餐|2024-03-15 14:00:00|~|入店|0|~|打卡"),
                           QStringLiteral("Y01|张三|早班|2024-03-15 18:00:00|正常|出店|0|0|打卡"),
                           QStringLiteral("Y02|李四|早班|2024-03-15 18:00:00|正常|出店|0|0|手工签卡")};
        // A report without rows still has its titles, so they are checked here too.
        QTest::newRow("38 the reason sharing a leave code is left out")
            << 38 << Days(QDate(2024, 3, 20), QDate(2024, 3, 20), QString()) << punchTitles << QStringList();

        const QString hourTitles = QStringLiteral(
            "员工考勤日期|员工|班别|员工入店打卡登记时间|员工出店打卡登记时间|奖罚|工作或外出小时");
        // An absence has its out-punch before its in-punch, so its hours come out negative: 12:00
        // minus 14:00 is -2. The total is 9 - 2 = 7.
        QTest::newRow("48 a shift with a two-hour absence")
            << 48 << Days(d15, d15) << hourTitles
            << QStringList{QStringLiteral("2024-03-15|张三|早班|2024-03-15 09:00:00|2024-03-15 18:00:00|0|9"),
                           QStringLiteral("2024-03-15|张三|午餐|2024-03-15 14:00:00|2024-03-15 12:00:00|~|-2"),
                           QStringLiteral("合计-实际工时|~|~|~|~|0|7")};
        // The overtime from 19:00 to 20:30 gives 1.5 hours. The in-punch of the 17th has no
        // partner, so it is listed without hours and adds nothing: 9 - 2 + 1.5 = 8.5.
        QTest::newRow("48 overtime with the earlier out-punch, an in-punch alone")
            << 48 << Days(d15, QDate(2024, 3, 17)) << hourTitles
            << QStringList{QStringLiteral("2024-03-15|张三|早班|2024-03-15 09:00:00|2024-03-15 18:00:00|0|9"),
                           QStringLiteral("2024-03-15|张三|午餐|2024-03-15 14:00:00|2024-03-15 12:00:00|~|-2"),
                           QStringLiteral("2024-03-16|张三|加班|2024-03-16 19:00:00|2024-03-16 20:30:00|~|1.5"),
                           QStringLiteral("2024-03-17|张三|早班|2024-03-17 09:10:00|~|~|~"),
                           QStringLiteral("合计-实际工时|~|~|~|~|0|8.5")};
        // 09:00 to 17:00 gives 8 hours. The fines of the in-punch and the out-punch go into one
        // cell, -5, and the total repeats it.
        QTest::newRow("48 fines of both punches") << 48 << Days(QDate(2024, 3, 18), QDate(2024, 3, 18)) << hourTitles
                                                  << QStringList{QStringLiteral("2024-03-18|张三|早班|2024-03-18 09:00:00|"
                                                                                "2024-03-18 17:00:00|-5|8"),
                                                                 QStringLiteral("合计-实际工时|~|~|~|~|-5|8")};

        const QString leaveTitles = QStringLiteral("员工|假别|假期开始时间|假期结束时间|天数|奖罚金额");
        // Used for both March and April, since the leave touches both months. It is listed whole
        // each time, with its 1 day and -50, and is not divided at the month's end.
        const QString overMonthEnd = QStringLiteral("张三|病假|2024-03-31 09:00:00|2024-04-01 18:00:00|1|-50");
        QTest::newRow("148 March: a same-day leave counts 0 days")
            << 148 << Days(QDate(2024, 3, 1), QDate(2024, 3, 31)) << leaveTitles
            << QStringList{QStringLiteral("张三|事假|2024-03-10 09:00:00|2024-03-10 18:00:00|0|-20"), overMonthEnd};
        QTest::newRow("148 April lists the leave ending in it")
            << 148 << Days(QDate(2024, 4, 1), QDate(2024, 4, 30)) << leaveTitles << QStringList{overMonthEnd};

        const QString summaryTitles = QStringLiteral("员工编码|姓名|迟到次数|早退次数|旷工天数|请假天数|奖罚合计");
        // Y01 has 1 day of leave, in line with the 0 and 1 days report 148 lists for March. Y02
        // has -1 days of absence: attended days are taken off the scheduled ones and the result is
        // not held at 0.
        QTest::newRow("39 March") << 39 << Month(QDate(2024, 3, 1)) << summaryTitles
                                  << QStringList{QStringLiteral("Y01|张三|2|1|1|1|-95"),
                                                 QStringLiteral("Y02|李四|0|0|-1|0|0")};
        // Report 148 lists the leave from 31 March in April as well, but the summary counts it
        // only in the month it starts, so nobody has a row here.
        QTest::newRow("39 April: the leave and the late punch stay in March")
            << 39 << Month(QDate(2024, 4, 30)) << summaryTitles << QStringList();
    }
    void reports()
    {
        QFETCH(int, no);
        QFETCH(Conditions, conditions);
        QFETCH(QString, titles);
        QFETCH(QStringList, rows);
        Shop s;
        const Table t = RunReport(s.shop.dm, no, conditions);
        // Titles are compared before rows, so a moved or missing column shows up as such and not
        // as a difference in every row.
        QCOMPARE(t.titles.join(QLatin1Char('|')), titles);
        QCOMPARE(ReportRowTexts(t), rows);
    }

    // 39: the scheduled days of a month are the day cells of its schedule
    // rows (MON starting with the month) that are neither empty nor rest,
    // up to the month's last day; an employee whose rows schedule no day
    // has no row.
    void monthSummarySchedule_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QString>("schedule"); // rows of (YBM, MON, "1", "2", "30", "31")
        QTest::addColumn<QStringList>("rows");
        // The added schedule rows are for other employees, so the March line of Y01 must stay the
        // same in each case.
        const QString y01 = QStringLiteral("Y01|张三|2|1|1|1|-95");
        const QDate march(2024, 3, 1);
        // The cells hold the rest code 1001, an empty text and NULL, none of which is a scheduled
        // day. Y03 therefore has no row at all, rather than a row of zeros.
        QTest::newRow("rest and empty days only") << march << "('Y03', '2024-03', '1001', '', NULL, '1001')"
                                                  << QStringList{y01, QStringLiteral("Y02|李四|0|0|-1|0|0")};
        // Both forms of MON start with 2024-03. The first row adds two days and the second one, so
        // the absence of Y02 goes from -1 to -1 + 3 = 2.
        QTest::newRow("rows of one month add up, a month with a day counts")
            << march << "('Y02', '2024-03', '1002', '1002', NULL, NULL), ('Y02', '2024-03-01', NULL, NULL, '1003', NULL)"
            << QStringList{y01, QStringLiteral("Y02|李四|0|0|2|0|0")};
        // Y02 keeps his -1: the days in February and April do not count for March.
        QTest::newRow("the months before and after")
            << march << "('Y02', '2024-02', '1002', NULL, NULL, NULL), ('Y02', '2024-04', '1002', NULL, NULL, NULL)"
            << QStringList{y01, QStringLiteral("Y02|李四|0|0|-1|0|0")};
        // Both cells hold a working shift, but April ends on the 30th, so only the first counts: 1
        // day of absence, not 2.
        QTest::newRow("no 31st in April") << QDate(2024, 4, 1) << "('Y02', '2024-04', NULL, NULL, '1002', '1002')"
                                          << QStringList{QStringLiteral("Y02|李四|0|0|1|0|0")};
    }
    void monthSummarySchedule()
    {
        QFETCH(QDate, month);
        QFETCH(QString, schedule);
        QFETCH(QStringList, rows);
        Shop s;
        // Y03 has to exist as an employee. Otherwise his missing row would say nothing about the
        // schedule.
        s.shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YST) VALUES ('Y03', '王五', '1001')"));
        // The day columns have numbers for names, so they must stand in double quotes; bare, they
        // would be read as numbers. The rows from the data table are appended as SQL text.
        s.shop.exec(QStringLiteral("INSERT INTO YG_KQ_PB (YBM, MON, \"1\", \"2\", \"30\", \"31\") VALUES ") + schedule);
        QCOMPARE(ReportRowTexts(RunReport(s.shop.dm, 39, Month(month))), rows);
    }

    // The punch list is the same whichever fine method is set.
    void punchesWhicheverFineMethod()
    {
        Shop s;
        const Conditions c = Days(QDate(2024, 3, 1), QDate(2024, 3, 31), QString());
        s.shop.exec(QStringLiteral("INSERT INTO BASE_SET (ITEMS, SVAL) VALUES ('KQ_FK', '1')"));
        // Prepare() builds the statement without running it, so the two can be compared as text
        // with only the setting changed in between.
        const Prepared one = Prepare(s.shop.dm, 38, c);
        s.shop.exec(QStringLiteral("UPDATE BASE_SET SET SVAL = '2' WHERE ITEMS = 'KQ_FK'"));
        const Prepared two = Prepare(s.shop.dm, 38, c);
        QCOMPARE(one.statement.sql, two.statement.sql);
        // Runs the statement too, because two equal statements could both be wrong; March has 13
        // punches to list.
        QCOMPARE(RunTable(s.shop.db(), two.statement).rows.size(), 13);
    }

    // Both reports are about a single employee, so neither may run without one.
    void employeeCheck_data()
    {
        QTest::addColumn<int>("no");
        QTest::newRow("48") << 48;
        QTest::newRow("148") << 148;
    }
    void employeeCheck()
    {
        QFETCH(int, no);
        Shop s;
        Conditions c = Days(QDate(2024, 3, 1), QDate(2024, 3, 31), QString());
        // Days() with an empty employee has just set this to true. Taking it back gives the state
        // to be refused: no employee chosen, and not all of them either.
        c.allEmployees = false;
        const Prepared p = Prepare(s.shop.dm, no, c);
        QVERIFY(!p.ok);
        QCOMPARE(p.message, ChooseEmployeeText);
        // The panel uses this to put the cursor in the employee field. The cast to int lets a
        // failed comparison print the two values.
        QCOMPARE(int(p.focus), int(Focus::Employee));
    }
};

SALON_TEST_MAIN(TestAttendanceReports)
#include "tst_attendance_reports.moc"
