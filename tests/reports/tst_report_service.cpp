// The report service without the window: panels and period lines, the checks
// of the panels, column widths, card numbers, the ordering of the total row,
// a refused statement, and the command-line runner.
#include "core/DateUtil.h"
#include "core/Errors.h"
#include "reports/ReportModel.h"
#include "reports/ReportService.h"
#include "support/ReportFixture.h"
#include "support/TestShop.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

using namespace Reports;

// Checks how a report number and its conditions turn into a refusal, a statement or finished rows,
// first by direct calls and then through the salon-report program. Find gives the report's
// definition, InitialConditions fills in the starting values, Prepare checks the conditions and
// builds the statement, and RunReport or ReportModel::load runs it. Qt Test calls a slot once for
// each row of the _data slot that bears its name. Tests that need a database build a TestShop of
// their own, and a FixedClock has to exist before InitialConditions is called, because the
// starting dates follow the clock.
class TestReportService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a report number with the panel it must ask for and the exact period line
    // under its title. A date line in two parts is joined by a carriage return, which
    // printAndExportTexts later expects to see replaced.
    void panelAndPeriodLine_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("line");
        const QString today = QStringLiteral("2024-03-15");
        // Report 300 has no panel, so panelAndPeriodLine leaves its first day alone and both dates
        // are the clock's 15 March.
        QTest::newRow("300 runs at once, today twice")
            << 300 << int(Panel::None) << QStringLiteral("开始日期：2024-03-15\r结束日期：2024-03-15");
        QTest::newRow("1 date panel") << 1 << int(Panel::G1)
                                      << QStringLiteral("开始日期：2024-03-01\r结束日期：2024-03-15");
        // The month panel does not use the first day that the test moves to 1 March: both months
        // come from the clock, hence 2024-03 twice.
        QTest::newRow("3 month panel") << 3 << int(Panel::G2) << QStringLiteral("统计日期：从 2024-03 到：2024-03");
        QTest::newRow("24 empty line") << 24 << int(Panel::G3) << QString();
        QTest::newRow("39 one month") << 39 << int(Panel::G10) << QStringLiteral("统计月份：2024-03");
        QTest::newRow("33 employee panel") << 33 << int(Panel::G5)
                                           << QStringLiteral("统计日期：从 2024-03-01 到：2024-03-15");
        QTest::newRow("12 card panel") << 12 << int(Panel::G6) << QStringLiteral("统计日期：从 2024-03-01 到：2024-03-15");
        QTest::newRow("51 position panel") << 51 << int(Panel::G7)
                                           << QStringLiteral("统计日期：从 2024-03-01 到：2024-03-15");
        Q_UNUSED(today);
    }
    void panelAndPeriodLine()
    {
        QFETCH(int, no);
        QFETCH(int, panel);
        QFETCH(QString, line);
        TestShop shop;
        FixedClock clock(QStringLiteral("2024-03-15 09:00:00"));
        shop.dm.CurUserID = 1;
        const ReportDef &def = Find(no);
        QCOMPARE(int(def.panel), panel);
        Conditions c = InitialConditions(def);
        // Moving the first day off the clock's day shows that the line takes it from the
        // conditions and not from the clock. The last day stays on 15 March.
        if (def.panel != Panel::None) c.from = QDate(2024, 3, 1);
        // Stands in for the employee and position choices, which checks shows to be required for
        // reports such as 33 and 51.
        c.allEmployees = c.allPositions = true;
        const Prepared p = Prepare(shop.dm, no, c);
        // Only the line is compared, not p.ok, since the card panel's row runs without a card
        // number.
        QCOMPARE(p.subTitle, line);
    }

    void catalogueFlags()
    {
        // InitialConditions counts back from this day: report 42 starts two months earlier, on 15
        // January, while report 1 starts on the day itself.
        FixedClock clock(QStringLiteral("2024-03-15 09:00:00"));
        QCOMPARE(InitialConditions(Find(42)).from, QDate(2024, 1, 15));
        QCOMPARE(InitialConditions(Find(1)).from, QDate(2024, 3, 15));
        QVERIFY(Find(19).warehouse && Find(31).warehouse && !Find(1).warehouse);
        // A warehouse report starts with a warehouse already chosen, so its conditions are not
        // empty there.
        QCOMPARE(InitialConditions(Find(19)).warehouse, QStringLiteral("1001"));
        QVERIFY(Find(7).ranking && Find(100).ranking && !Find(1).ranking);
        QVERIFY(Find(12).cardTicket && Find(13).cardTicket && !Find(14).cardTicket);
        // The G5 mode decides which further choices the panel asks for. The rows of checks show
        // the effect: 134 wants an item, 900 wants a card and an item.
        QCOMPARE(int(Find(134).g5), int(G5Mode::CategoryOrItem));
        QCOMPARE(int(Find(900).g5), int(G5Mode::CardAndItem));
        QCOMPARE(Find(9).title, QStringLiteral("产品销售排行"));
        // A number outside the catalogue is a date-panel report without a statement.
        QCOMPARE(int(Find(0).panel), int(Panel::G1));
        QVERIFY(!Find(0).build);
        // Busy window: G5 and G2 always, G6 only for some, G1 never.
        QVERIFY(ShowsBusy(Find(33)) && ShowsBusy(Find(3)) && ShowsBusy(Find(52)));
        QVERIFY(!ShowsBusy(Find(14)) && !ShowsBusy(Find(1)) && !ShowsBusy(Find(11)));
    }

    // The set column names the one condition that checks fills in, and an empty message means that
    // Prepare must accept the run. The enum columns are held as int, so both sides are cast before
    // they are compared.
    void checks_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<int>("userId");
        QTest::addColumn<QString>("set"); // the conditions filled in, by name
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        // The text is the same as for a missing employee in report 33, so the focus is what tells
        // the cashier box from the employee box.
        QTest::newRow("9900 admin, no cashier") << 9900 << 1 << QString() << ChooseEmployeeText << int(Focus::Cashier);
        QTest::newRow("33 no employee") << 33 << 1 << QString() << ChooseEmployeeText << int(Focus::Employee);
        QTest::newRow("33 one employee") << 33 << 1 << QStringLiteral("employee") << QString() << int(Focus::None);
        QTest::newRow("148 all employees") << 148 << 1 << QStringLiteral("allEmployees") << QString() << int(Focus::None);
        // All employees are chosen here so that the missing item is the one thing left to complain
        // about.
        QTest::newRow("134 no item") << 134 << 1 << QStringLiteral("allEmployees") << ChooseItemText << int(Focus::Item);
        // This row and the next each leave out one of the two choices that report 900 needs, so
        // each message is seen by itself.
        QTest::newRow("900 no card") << 900 << 1 << QStringLiteral("item") << EnterCardText << int(Focus::Card);
        QTest::newRow("900 no item") << 900 << 1 << QStringLiteral("card") << ChooseItemText << int(Focus::Item);
        // Report 52 has a card message of its own, separate from the one report 900 gives.
        QTest::newRow("52 no card") << 52 << 1 << QString() << EnterCardText52 << int(Focus::Card);
        QTest::newRow("51 no position") << 51 << 1 << QString() << ChoosePositionText << int(Focus::Position);
        QTest::newRow("51 all positions") << 51 << 1 << QStringLiteral("allPositions") << QString() << int(Focus::None);
        // The wage bill that checks inserts is dated 29 February and the clock stands in March, so
        // report 20 finds none for its month. No box could mend that, hence no focus.
        QTest::newRow("20 no wage bill") << 20 << 1 << QString() << NoWageBillText << int(Focus::None);
    }
    void checks()
    {
        QFETCH(int, no);
        QFETCH(int, userId);
        QFETCH(QString, set);
        QFETCH(QString, message);
        QFETCH(int, focus);
        TestShop shop;
        FixedClock clock(QStringLiteral("2024-03-15 09:00:00"));
        shop.dm.CurUserID = userId;
        shop.dm.CurUser = QStringLiteral("cashier1");
        // The wage bill of another month does not count.
        shop.exec(QStringLiteral("INSERT INTO BASE_GZ (BM, MDATE) VALUES ('Y01', '2024-02-29 23:00:00')"));
        Conditions c = InitialConditions(Find(no));
        if (set == QLatin1String("allCashiers")) c.allCashiers = true;
        if (set == QLatin1String("employee")) c.employee = QStringLiteral("Y01");
        if (set == QLatin1String("allEmployees")) c.allEmployees = true;
        if (set == QLatin1String("item")) c.item = QStringLiteral("F01");
        if (set == QLatin1String("card")) c.cardNo = QStringLiteral("8001");
        if (set == QLatin1String("allPositions")) c.allPositions = true;
        const Prepared p = Prepare(shop.dm, no, c);
        // No message: the checks pass and the statement is built.
        if (message.isEmpty()) {
            QVERIFY(p.ok);
            QVERIFY(!p.statement.sql.isEmpty());
            // Leaves before the focus is compared, so the Focus::None in the passing rows is only
            // a filler.
            return;
        }
        QVERIFY(!p.ok);
        QCOMPARE(p.message, message);
        QCOMPARE(int(p.focus), focus);
        // A refused run must carry no SQL, so a caller that overlooks ok has nothing to execute.
        QVERIFY(p.statement.sql.isEmpty());
        // Of the refusals listed, only the missing wage bill of report 20 also hides the grid; the
        // others leave it on view.
        QCOMPARE(p.hideGrid, no == 20);
    }

    void wageBillOfTheMonthPasses()
    {
        TestShop shop;
        FixedClock clock(QStringLiteral("2024-03-15 09:00:00"));
        // The bill is dated late on the month's last day, after the clock's 15 March. It must
        // still count, so the check has to cover the whole month and not just the days up to
        // today.
        shop.exec(QStringLiteral("INSERT INTO BASE_GZ (BM, MDATE) VALUES ('Y01', '2024-03-31 23:00:00')"));
        const Prepared p = Prepare(shop.dm, 20, InitialConditions(Find(20)));
        QVERIFY(p.ok);
        QVERIFY(p.message.isEmpty());
        QVERIFY(!p.hideGrid);
    }

    // The expected widths follow 7 per byte, with a Chinese character counted as two bytes, and
    // are then raised to the minimum. 员工姓名 is 8 bytes and gives 56; 单据号 is 6 bytes, gives 42 and
    // is raised to 50; 参与员工1 is 9 bytes and gives 63. A minimum of 0 is read as 50.
    void widths_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("width");
        QTest::newRow("four characters") << QStringLiteral("员工姓名") << 50 << 56;
        QTest::newRow("two characters, the minimum") << QStringLiteral("数量") << 50 << 50;
        QTest::newRow("three characters") << QStringLiteral("单据号") << 50 << 50;
        QTest::newRow("0 means 50") << QStringLiteral("金额") << 0 << 50;
        QTest::newRow("ASCII, one byte each") << QStringLiteral("ABCDEFGHIJ") << 50 << 70;
        QTest::newRow("mixed") << QStringLiteral("参与员工1") << 0 << 63;
        QTest::newRow("a larger minimum") << QStringLiteral("员工姓名") << 100 << 100;
    }
    void widths()
    {
        QFETCH(QString, title);
        QFETCH(int, minimum);
        QFETCH(int, width);
        QCOMPARE(ColumnWidth(title, minimum), width);
    }

    void cardNumberOfARun_data()
    {
        QTest::addColumn<QString>("icType");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("used");
        // IC77 does belong to a customer in this test, so getting it back unchanged shows that the
        // parameter value 0 switches the mapping off.
        QTest::newRow("typed as it is") << QStringLiteral("0") << QStringLiteral("IC77") << QStringLiteral("IC77");
        QTest::newRow("IC number mapped") << QStringLiteral("1") << QStringLiteral("IC77") << QStringLiteral("8001");
        QTest::newRow("card number kept") << QStringLiteral("1") << QStringLiteral("8002") << QStringLiteral("8002");
        // An unknown number must come back as typed. Turning it into an empty text would lose what
        // the user entered.
        QTest::newRow("unknown stays, lists nothing") << QStringLiteral("1") << QStringLiteral("X9")
                                                      << QStringLiteral("X9");
        QTest::newRow("empty stays empty") << QStringLiteral("1") << QString() << QString();
    }
    void cardNumberOfARun()
    {
        QFETCH(QString, icType);
        QFETCH(QString, typed);
        QFETCH(QString, used);
        TestShop shop;
        ReportFixture::Load(shop);
        // Has to follow the fixture's load, because the update needs the K100 row to be there. It
        // ties IC77 to the customer whose card is 8001.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET ICNO = 'IC77' WHERE BM = 'K100'"));
        shop.dm.SetSysParam(QStringLiteral("IC_ICTYPE"), icType);
        QCOMPARE(CardNoForRun(shop.dm, typed), used);
    }

    // Report 1 over the fixture's day: the settled bills by number, the held
    // bill and the neighbouring days left out, the total row last.
    void billListTotalRowLast()
    {
        TestShop shop;
        ReportFixture::Load(shop);
        // The clock is set to the fixture's day of trade, which makes it both the first and the
        // last day in InitialConditions.
        FixedClock clock(QStringLiteral("2024-03-15 20:00:00"));
        const Table t = RunReport(shop.dm, 1, InitialConditions(Find(1)));
        QCOMPARE(t.titles.value(0), QStringLiteral("消费单据号码"));
        QCOMPARE(t.titles.size(), 22);
        QStringList first;
        for (const QVariantList &row : t.rows) first << row.value(0).toString();
        // The order matters as well as the content: the total row's label must not be sorted in
        // among the bill numbers.
        QCOMPARE(first, (QStringList{"XS001", "XS002", "XS003", "XS005", "合计"}));
        const QVariantList &total = t.rows.last();
        // Column 1 holds the operator's name in a bill's row but the number of bills in the total
        // row, here the four listed above.
        QCOMPARE(total.value(1).toInt(), 4);                 // bills counted
        QCOMPARE(total.value(2).toString(), QString());      // empty texts
        QCOMPARE(total.value(6).toDouble(), 532.0);          // 消费服务
        QCOMPARE(total.value(12).toDouble(), 268.0);         // 现金收入 300 - 32
        // Tests isNull because toString() gives an empty text for NULL too, so the check used for
        // column 2 could not tell the two apart.
        QVERIFY(total.value(19).isNull());                   // 备注
        const QVariantList &member = t.rows.first();
        QCOMPARE(member.value(3).toString(), QStringLiteral("会员"));
        QCOMPARE(member.value(4).toString(), QStringLiteral("储值卡"));
        QCOMPARE(member.value(5).toString(), QStringLiteral("金卡"));
        // Compared as text because the two decimals belong to the value: a number would come out
        // as 158.
        QCOMPARE(member.value(8).toString(), QStringLiteral("158.00")); // text money
        QVERIFY(t.rows[1].value(5).isNull()); // a walk-in has no card type
    }

    // Day ranges: an invalid day is refused with its message before any
    // other check; a range ending on the date box's last day finds what a
    // range ending within the year finds.
    void dayRanges_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("refused");
        // The day after 9999-12-31 falls in the year 10000. As text that sorts before 2024, so a
        // statement that used the following day as its upper limit would find nothing.
        const QDate first(2024, 3, 14), last(9999, 12, 31);
        QTest::newRow("1 to the last day") << 1 << first << last << false;
        QTest::newRow("6 to the last day") << 6 << first << last << false;
        QTest::newRow("9900 to the last day") << 9900 << first << last << false;
        QTest::newRow("52 to the last day") << 52 << QDate(2024, 1, 1) << last << false;
        QTest::newRow("1 invalid first") << 1 << QDate() << last << true;
        // QDate turns 30 February into an invalid date, so this row reaches the check in the same
        // state as an empty QDate.
        QTest::newRow("1 invalid last") << 1 << first << QDate(2024, 2, 30) << true;
        // Both the date and the employee are wrong here. Expecting the date message pins the order
        // of the checks.
        QTest::newRow("33 invalid, no employee either") << 33 << QDate() << last << true;
        QTest::newRow("52 invalid") << 52 << first << QDate() << true;
    }
    void dayRanges()
    {
        QFETCH(int, no);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, refused);
        TestShop shop;
        ReportFixture::Load(shop);
        shop.dm.CurUserID = 1;
        Conditions c = InitialConditions(Find(no));
        // Meets the demands of report 9900 for a cashier and of report 52 for a card, so that the
        // dates decide the result. The employee is left unset on purpose for the row of report 33.
        c.allCashiers = true;
        c.cardNo = QStringLiteral("8001");
        c.from = from;
        c.to = to;
        if (refused) {
            const Prepared p = Prepare(shop.dm, no, c);
            QVERIFY(!p.ok);
            QCOMPARE(p.message, DateUtil::InvalidDateText);
            QCOMPARE(int(p.focus), int(Focus::None));
            return;
        }
        const Table far = RunReport(shop.dm, no, c);
        // The same conditions are run again with a last day inside the year; the rows must agree
        // cell by cell with those of the far date.
        c.to = QDate(2024, 12, 31);
        const Table near = RunReport(shop.dm, no, c);
        QCOMPARE(far.rows, near.rows);
        // Something was found: not only zeros and the total row.
        QVERIFY(std::any_of(near.rows.begin(), near.rows.end(), [](const QVariantList &row) {
            return std::any_of(row.begin() + 1, row.end(), [](const QVariant &v) { return v.toDouble() > 0; });
        }));
    }

    void emptyPeriodGivesTheTotalRowOnly()
    {
        TestShop shop;
        ReportFixture::Load(shop);
        Conditions c;
        // A day on which the fixture has no settled bill. The conditions are filled in by hand, so
        // no clock is needed.
        c.from = c.to = QDate(2024, 3, 10);
        const Table t = RunReport(shop.dm, 1, c);
        QCOMPARE(t.rows.size(), 1);
        QCOMPARE(t.rows[0].value(0).toString(), QStringLiteral("合计"));
        // Over no rows SQL's COUNT gives 0 while SUM gives NULL, so the count is a real zero and
        // the money cells below are NULL.
        QCOMPARE(t.rows[0].value(1).toInt(), 0);
        QVERIFY(t.rows[0].value(6).isNull());
        QVERIFY(t.rows[0].value(8).isNull());
    }

    // A refused statement raises and leaves the grid's rows and columns.
    void refusedStatementKeepsTheRows()
    {
        TestShop shop;
        ReportFixture::Load(shop);
        const Prepared p = Prepare(shop.dm, 1, InitialConditions(Find(1)));
        ReportModel model(shop.db());
        Conditions day;
        day.from = day.to = ReportFixture::Day;
        const Prepared run = Prepare(shop.dm, 1, day);
        model.load(run.statement.sql, run.statement.values);
        // Four settled bills and the total row.
        QCOMPARE(model.rowCount(), 5);
        // XS_DAN has no such column, so SQLite refuses the statement when it is prepared. load
        // must not drop the old rows before the new statement has been accepted.
        QVERIFY_THROWS_EXCEPTION(DbError, model.load(QStringLiteral("SELECT NOPE FROM XS_DAN"), {}));
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.columnCount(), 22);
        // Reads a cell as well as the counts, to show that the old content is still readable and
        // not just its size.
        QCOMPARE(model.displayText(4, 0), QStringLiteral("合计"));
        Q_UNUSED(p);
    }

    void findRow()
    {
        TestShop shop;
        ReportFixture::Load(shop);
        Conditions day;
        day.from = day.to = ReportFixture::Day;
        const Prepared run = Prepare(shop.dm, 1, day);
        ReportModel model(shop.db());
        model.load(run.statement.sql, run.statement.values);
        // A start of -1 means that no row is current, so the search begins at row 0. The first row
        // naming cashier1 is row 3, bill XS005.
        QCOMPARE(FindRow(model, QStringLiteral("cashier1"), -1), 3);
        // Row 3 is XS005 and would match as well. The answer 0 shows that the search begins after
        // the given row, passes the total row and goes on from the top.
        QCOMPARE(FindRow(model, QStringLiteral("xs00"), 3), 0); // wraps round, case ignored
        QCOMPARE(FindRow(model, QStringLiteral("没有"), 0), -1);
    }

    void printAndExportTexts()
    {
        FixedClock clock(QStringLiteral("2024-03-15 09:00:00"));
        const QString line = QStringLiteral("开始日期：2024-03-01\r结束日期：2024-03-15");
        // The last argument says whether the employee belongs in the footer: false leaves Y01:张三
        // out although it is passed, and true in the next call appends it after the operator.
        const GridTexts g1 = PrintTexts(QStringLiteral("营业日消费明细报表(按单据)"), line, QStringLiteral("admin"),
                                        QStringLiteral("Y01:张三"), false);
        // The carriage return becomes two spaces, since this text is a single heading line.
        QCOMPARE(g1.head1, QStringLiteral("开始日期：2024-03-01  结束日期：2024-03-15"));
        QCOMPARE(g1.head2, QStringLiteral("打印日期：2024-03-15"));
        QCOMPARE(g1.foot1, QStringLiteral("操作人员：admin"));
        const GridTexts g5 = PrintTexts(QStringLiteral("员工服务业绩明细表"), QString(), QStringLiteral("admin"),
                                        QStringLiteral("Y01:张三"), true);
        QCOMPARE(g5.foot1, QStringLiteral("操作人员：admin 员工:Y01:张三"));
        // An export has the shop's name as its first heading, which moves the period to the second
        // and leaves no place for the print date.
        const GridTexts e = ExportTexts(QStringLiteral("会员消费排行"), line, QStringLiteral("admin"),
                                        QStringLiteral("示范美发店"));
        QCOMPARE(e.title, QStringLiteral("会员消费排行"));
        QCOMPARE(e.head1, QStringLiteral("店名：示范美发店"));
        QCOMPARE(e.head2, g1.head1);
        QCOMPARE(e.foot1, QStringLiteral("操作人员：admin"));
    }

    void cardTicketOfARow()
    {
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YST) VALUES ('Y01', '张三', '1001')"));
        shop.exec(QStringLiteral("INSERT INTO KHCARD_LOG (KST, BM, CARDNO, KHNAME, MDATE, KYE, SCK, SXY, KJF, KKC, "
                                 "SALE_MAN) VALUES (1, 'K100', '8001', '王芳', '2024-03-15 09:00:00', 600, 300, 200.5, "
                                 "50, 1, 'Y01')"));
        // The row as the grid would hand it over, keyed by column title. The code carries a [付]
        // prefix, which the ticket must strip to get the member code K100.
        QVariantMap row{{QStringLiteral("会员编码"), QStringLiteral("[付]K100")},
                        {QStringLiteral("会员卡号码"), QStringLiteral("8001")},
                        {QStringLiteral("会员卡办卡时间"), QStringLiteral("2024-03-15 09:00:00")},
                        {QStringLiteral("会员姓名"), QStringLiteral("王芳")},
                        {QStringLiteral("实收现金"), 300.0},
                        {QStringLiteral("银行卡付款"), 200.5},
                        {QStringLiteral("卡余额"), 600.0},
                        {QStringLiteral("卡积分"), 50},
                        {QStringLiteral("销售员1"), QStringLiteral("张三")},
                        {QStringLiteral("销售员2"), QString()}};
        const auto job = CardTicket(shop.dm, 13, row);
        QVERIFY(job);
        QCOMPARE(job->templateFile, TicketPrint::CardTemplate(QStringLiteral("0")));
        QCOMPARE(job->title, QStringLiteral("会员办卡单"));
        QCOMPARE(job->memberCode, QStringLiteral("K100"));
        // Cash 300 plus bank card 200.5, written with two decimals; the balance below stays a
        // plain 600.
        QCOMPARE(job->variables.value(QStringLiteral("D_HJ")), QStringLiteral("500.50"));
        QCOMPARE(job->variables.value(QStringLiteral("D_KYE")), QStringLiteral("600"));
        QCOMPARE(job->dataSets.value(QStringLiteral("frxDB_FWCPS1")).rows.size(), 1);
        // With no card number there is nothing to make a ticket for, and this must give no job
        // instead of an empty one.
        row[QStringLiteral("会员卡号码")] = QString(); // the total row
        QVERIFY(!CardTicket(shop.dm, 13, row));
        // Report 14 lacks the cardTicket flag, so it gets no ticket even though the row has a card
        // number.
        QVERIFY(!CardTicket(shop.dm, 14, {{QStringLiteral("会员卡号码"), QStringLiteral("8001")}}));
    }

    // The command-line runner prints a report of a shop folder.
    void runnerPrintsAReport()
    {
        TestShop shop;
        ReportFixture::Load(shop);
        QProcess runner;
        // The program is expected beside the test executable. It gets the date through --now
        // because a FixedClock in this process does not reach another one.
        runner.start(QCoreApplication::applicationDirPath() + QStringLiteral("/salon-report"),
                     {shop.path(), QStringLiteral("1"), QStringLiteral("--now"), QStringLiteral("2024-03-15 20:00:00")});
        // False both when the program could not be started and when it runs longer than a minute.
        QVERIFY(runner.waitForFinished(60000));
        QCOMPARE(runner.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(runner.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The heading line, four bills and the total row.
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines[0].startsWith(QStringLiteral("消费单据号码\t操作员名称\t客户名称")));
        QVERIFY(lines[1].startsWith(QStringLiteral("XS001\tadmin\t王芳\t会员\t储值卡\t金卡\t88\t70\t158.00")));
        QVERIFY(lines[5].startsWith(QStringLiteral("合计\t4\t\t\t\t\t532\t")));

        // A stored double prints as the shop reads it: no binary tail, no exponent.
        shop.exec(QStringLiteral("UPDATE XS_DAN SET M_FWS = ?, M_YS = ? WHERE DNO = 'XS002'"), {158.4 + 61.2, 1e15});
        QProcess figures;
        figures.start(QCoreApplication::applicationDirPath() + QStringLiteral("/salon-report"),
                      {shop.path(), QStringLiteral("1"), QStringLiteral("--now"), QStringLiteral("2024-03-15 20:00:00")});
        QVERIFY(figures.waitForFinished(60000));
        QCOMPARE(figures.exitCode(), 0);
        const QString printed = QString::fromUtf8(figures.readAllStandardOutput());
        // After the customer columns come an empty text, nothing between two tabs, and then a
        // NULL, written as \N. The service figure must read 219.6.
        QVERIFY2(printed.contains(QStringLiteral("XS002\tadmin\t散客\t散客\t\t\\N\t219.6\t0\t")), qPrintable(printed));
        // The tabs on both sides make sure that this is the whole cell and not part of a longer
        // number.
        QVERIFY2(printed.contains(QStringLiteral("\t1000000000000000\t")), qPrintable(printed));
        // Looks through the whole output for an exponent or for twelve or more decimals, as in
        // 219.60000000000002, which has fourteen.
        QVERIFY2(!printed.contains(QStringLiteral("e+")) &&
                     !printed.contains(QRegularExpression(QStringLiteral("\\d\\.\\d{12,}"))),
                 qPrintable(printed));

        // Report 33 needs an employee and none is given, so the refusal from Prepare must arrive
        // on the error output with exit code 1.
        QProcess refused;
        refused.start(QCoreApplication::applicationDirPath() + QStringLiteral("/salon-report"),
                      {shop.path(), QStringLiteral("33")});
        QVERIFY(refused.waitForFinished(60000));
        QCOMPARE(refused.exitCode(), 1);
        QVERIFY(QString::fromUtf8(refused.readAllStandardError()).contains(ChooseEmployeeText));
    }

    // The runner's dates, users and cells: a month for a month report, an
    // unreadable date refused with a message and exit code 2, the login
    // name's own rights, an unknown login refused, NULL apart from an empty
    // text.
    void runnerOptions_data()
    {
        // Exit code 0 means the report ran, 1 that the run was refused, 2 that an option could not
        // be read. An empty line or error column means that this output is not checked.
        QTest::addColumn<QStringList>("args"); // after the shop folder
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("line");  // a whole line of the output
        QTest::addColumn<QString>("error"); // part of the error output
        // Written with an equals sign, while runnerPrintsAReport passes the option and its value
        // as two arguments, so both forms are covered.
        const QString now = QStringLiteral("--now=2024-03-15 20:00:00");
        // February has no trade, yet its month must be listed with zeros.
        QTest::newRow("49 by months") << QStringList{"49", "--from", "2024-02", "--to", "2024-03"} << 0
                                      << "2024-02\t0\t0\t0" << "";
        // A full day is accepted where a month is wanted, though the reverse is refused for report
        // 1 below. The last figure is 670 / 6 = 111.666..., rounded to 111.67.
        QTest::newRow("50 by a month and a day") << QStringList{"50", "--from", "2024-03", "--to", "2024-03-31"} << 0
                                                 << "2024-03\t6\t670\t70\t0\t0\t111.67" << "";
        QTest::newRow("39 by a month") << QStringList{"39", "--month", "2024-03", now} << 0 << "" << "";
        QTest::newRow("a month for a day report") << QStringList{"1", "--from", "2024-03"} << 2 << "" << "--from";
        QTest::newRow("no date") << QStringList{"49", "--from", "abc", "--to", "2024-03"} << 2 << "" << "--from";
        QTest::newRow("month 13") << QStringList{"49", "--from", "2024-01", "--to", "2024-13"} << 2 << "" << "--to";
        QTest::newRow("day 30 of February") << QStringList{"1", "--from", "2024-02-30"} << 2 << "" << "--from";
        QTest::newRow("bad now") << QStringList{"1", "--now", "yesterday"} << 2 << "" << "--now";
        // Without --all, the administrator of the checks test is told to choose a cashier; bob is
        // not, and gets his own figures.
        QTest::newRow("run as bob") << QStringList{"9900", "--user", "bob", now} << 0 << "收银员\tbob" << "";
        // The login is found whatever its case, and --all does not widen what bob may see.
        QTest::newRow("bob sees only his own") << QStringList{"9900", "--user", "BOB", "--all", now} << 0
                                               << "收银员\tbob" << "";
        QTest::newRow("the administrator by default") << QStringList{"9900", "--all", now} << 0
                                                      << "毛利\t268" << "";
        // Exit code 1 and not 2: the option is well formed, but the shop has no such login.
        QTest::newRow("unknown login") << QStringList{"9900", "--user", "nobody", now} << 1 << ""
                                       << "没有这个登录名称：nobody";
        // A walk-in's card type is an empty text, its card name NULL.
        QTest::newRow("NULL apart from empty") << QStringList{"1", now} << 0
                                               << "XS002\tadmin\t散客\t散客\t\t\\N\t268" << "";
    }
    void runnerOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, line);
        QFETCH(QString, error);
        TestShop shop;
        ReportFixture::Load(shop);
        // Gives the --user rows a second login to run as.
        shop.exec(QStringLiteral("INSERT INTO BASE_USER (NAME, PWD, QX) VALUES ('bob', 'x', '')"));
        QProcess runner;
        runner.start(QCoreApplication::applicationDirPath() + QStringLiteral("/salon-report"),
                     QStringList{shop.path()} + args);
        QVERIFY(runner.waitForFinished(60000));
        const QString out = QString::fromUtf8(runner.readAllStandardOutput());
        const QString err = QString::fromUtf8(runner.readAllStandardError());
        QCOMPARE(runner.exitCode(), exitCode);
        if (!line.isEmpty()) {
            const QStringList lines = out.split(QLatin1Char('\n'));
            // The expected text has to match only the start of some line, so the rows above can
            // stop before the last cells.
            QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(line); }),
                     qPrintable(out));
        }
        if (!error.isEmpty()) QVERIFY2(err.contains(error), qPrintable(err));
        // A failed run must leave the standard output empty, so that a caller who saves it to a
        // file does not take half a report for a whole one.
        if (exitCode != 0) QVERIFY(out.isEmpty());
    }
};

// Because the class with Q_OBJECT is declared in a .cpp file, moc's output has to be included
// here, after the class is complete.
SALON_TEST_MAIN(TestReportService)
#include "tst_report_service.moc"
