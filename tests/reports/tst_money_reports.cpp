// The takings, reconciliation and profit reports over the report and money
// fixtures: every item to the cent, whose takings a cashier sees, months
// without records, null amounts, and the reports agreeing with each other
// and with the day's business figures.
#include "care/DailyFigures.h"
#include "core/DateUtil.h"
#include "reports/ReportService.h"
#include "support/MoneyFixture.h"
#include "support/ReportFixture.h"
#include "support/TestShop.h"

using namespace Reports;

namespace {
using MoneyFixture::RowText;

// Shares the fixture's text form, so amounts are compared as formatted and 0.00 differs from 0.
QStringList Rows(const Table &t)
{
    return MoneyFixture::RowTexts(t.rows);
}

// A shop with both fixtures loaded and a user logged in. User 1 is the administrator; the cashier
// tests pass 2 or 3 with a login name, which is what 9900 looks at when deciding whose takings to
// show.
struct Shop : TestShop
{
    explicit Shop(int userId = 1, const QString &user = QStringLiteral("admin"))
    {
        ReportFixture::Load(*this);
        MoneyFixture::Load(*this);
        dm.CurUserID = userId;
        dm.CurUser = user;
    }
    // Fills the day range and the month range from the same two dates, so one helper serves the
    // daily reports 6 and 9900 as well as the monthly 49 and 50. By default it asks for everyone's
    // takings.
    Table run(int no, const QDate &from, const QDate &to, const QString &cashier = QString(), bool all = true)
    {
        Conditions c;
        c.from = c.fromMonth = from;
        c.to = c.toMonth = to;
        c.cashier = cashier;
        c.allCashiers = all;
        return RunReport(dm, no, c);
    }
    // An item's amount of a two-column report.
    double amount(const Table &t, const QString &item)
    {
        for (const QVariantList &row : t.rows)
            if (row.value(0).toString() == item) return row.value(1).toDouble();
        // A misspelt or missing item ends the test program here. Returning 0 instead would let a
        // comparison with an expected 0 pass unnoticed.
        qFatal("no item %s", qPrintable(item));
    }
};

const QDate March1(2024, 3, 1), March31(2024, 3, 31);
} // namespace

// First the figures of each report are fixed against the fixtures, then the reports are compared
// with each other. The second part matters when a query changes: a source added to one report but
// not its counterpart breaks the agreement even if its own expected rows were adjusted.
class TestMoneyReports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // 6: the fifteen items in order; the held bill, the cancelled repayment
    // and the unaudited stock-in count nowhere.
    void takings_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("rows");
        // The total adds the eight cash and bank items: 367.50 + 158.25 + 50 + 30 + 300 + 200 +
        // 100 + 0 = 1205.75. The 700 put on cards, the card payments, free bills, other income and
        // vouchers stay outside it.
        QTest::newRow("the fixture's day")
            << ReportFixture::Day
            << QStringList{"消费现金收入|367.50", "消费银行卡收入|158.25", "现金还款收入|50.00", "银行卡还款收入|30.00",
                           "开卡现金收入|300.00", "开卡银行卡收入|200.00", "存款现金收入|100.00", "存款银行卡收入|0.00",
                           "卡内存入|700.00",     "现金银行卡合计|1205.75", "划卡储值收入|150.00", "划卡计次收入|88.00",
                           "免单|88.00",          "其它收入|60",           "代金券收入|10.25"};
        // A day without records still lists all fifteen items. The total, other income and
        // vouchers read 0 while the others read 0.00, and the comparison is by text, so this
        // difference is part of what is checked.
        QTest::newRow("a day without records")
            << QDate(2024, 3, 20)
            << QStringList{"消费现金收入|0.00", "消费银行卡收入|0.00", "现金还款收入|0.00", "银行卡还款收入|0.00",
                           "开卡现金收入|0.00", "开卡银行卡收入|0.00", "存款现金收入|0.00", "存款银行卡收入|0.00",
                           "卡内存入|0.00",     "现金银行卡合计|0",    "划卡储值收入|0.00", "划卡计次收入|0.00",
                           "免单|0.00",         "其它收入|0",         "代金券收入|0"};
    }
    void takings()
    {
        QFETCH(QDate, day);
        QFETCH(QStringList, rows);
        Shop shop;
        const Table t = shop.run(6, day, day);
        QCOMPARE(t.titles, (QStringList{"营业对帐项目类别", "收入元"}));
        QCOMPARE(Rows(t), rows);
    }

    // 9900: everyone's takings, one cashier's in the cashier order with his
    // name last, and a user other than the administrator always his own.
    void cashierTakings_data()
    {
        QTest::addColumn<int>("userId");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("rows");
        // Here other daily income belongs to the total, unlike in report 6: 1205.75 + 60 =
        // 1265.75. Less the expenses of 386 that leaves a profit of 879.75.
        QTest::newRow("administrator, 全部")
            << 1 << "admin" << QString() << true
            << QStringList{"消费现金-收入|367.5", "消费银行卡-收入|158.25", "欠款现金还款-收入|50",
                           "欠款银行卡还款-收入|30", "开卡现金-收入|300", "开卡银行卡-收入|200", "存款现金-收入|100",
                           "存款银行卡-收入|0", "卡内存入|700", "划卡储值收入|150", "划卡计次收入|88", "免单|88",
                           "其它日常收入|60", "代金券收入|10.25", "现金银行卡合计-收入|1265.75", "其它日常支出|386",
                           "现金合计-支出|386", "毛利|879.75"};
        // One cashier's list has its own order (卡内存入 stands before 存款银行卡, 免单 before the card
        // payments) and a nineteenth row with the name. The total is 99.5 + 158.25 + 300 + 200 +
        // 60 = 817.75, without the vouchers, and 817.75 - 140.5 = 677.25.
        const QStringList cashier1{"消费现金-收入|99.5", "消费银行卡-收入|158.25", "欠款现金还款-收入|0",
                                   "欠款银行卡还款-收入|0", "开卡现金-收入|300", "开卡银行卡-收入|200",
                                   "存款现金-收入|0", "卡内存入|600", "存款银行卡-收入|0", "免单|88", "划卡储值收入|0",
                                   "划卡计次收入|0", "其它日常收入|60", "代金券收入|10.25",
                                   "现金银行卡合计-收入|817.75", "其它日常支出|140.5", "现金合计-支出|140.5",
                                   "毛利|677.25", "收银员|cashier1"};
        QTest::newRow("administrator chooses cashier1") << 1 << "admin" << "cashier1" << false << cashier1;
        QTest::newRow("cashier1, his own") << 2 << "cashier1" << QString() << false << cashier1;
        // This row and the next ask for more than user 2 may see and expect the very same list, so
        // the wish is overridden by the login and not answered with an error.
        QTest::newRow("cashier1 asking for everyone's") << 2 << "cashier1" << QString() << true << cashier1;
        QTest::newRow("cashier1 asking for admin's") << 2 << "cashier1" << "admin" << false << cashier1;
        // Sums over no rows must come out as 0 and not as null, and the name row is still present.
        QTest::newRow("a cashier without any operation")
            << 3 << "cashier2" << QString() << false
            << QStringList{"消费现金-收入|0", "消费银行卡-收入|0", "欠款现金还款-收入|0", "欠款银行卡还款-收入|0",
                           "开卡现金-收入|0", "开卡银行卡-收入|0", "存款现金-收入|0", "卡内存入|0", "存款银行卡-收入|0",
                           "免单|0", "划卡储值收入|0", "划卡计次收入|0", "其它日常收入|0", "代金券收入|0",
                           "现金银行卡合计-收入|0", "其它日常支出|0", "现金合计-支出|0", "毛利|0", "收银员|cashier2"};
    }
    void cashierTakings()
    {
        QFETCH(int, userId);
        QFETCH(QString, user);
        QFETCH(QString, chosen);
        QFETCH(bool, all);
        QFETCH(QStringList, rows);
        Shop shop(userId, user);
        const Table t = shop.run(9900, ReportFixture::Day, ReportFixture::Day, chosen, all);
        QCOMPARE(t.titles, (QStringList{"收银员营业对帐项目类别", "金额"}));
        QCOMPARE(Rows(t), rows);
    }

    // A login name reaches the statement as a value, never as its text.
    void cashierNameIsBound()
    {
        // Pasted into the statement, this name would close the quoted text and add a condition
        // that is true for every row, and the total would no longer be 0. As a bound value it
        // matches nobody's records.
        Shop shop(2, QStringLiteral("x' OR '1'='1"));
        const Table t = shop.run(9900, ReportFixture::Day, ReportFixture::Day);
        QCOMPARE(shop.amount(t, QStringLiteral("现金银行卡合计-收入")), 0.0);
        // The last row repeats the name character for character, quotes included.
        QCOMPARE(t.rows.last().value(1).toString(), QStringLiteral("x' OR '1'='1"));
    }

    // 49 and 50 over February, without records, and March.
    void byMonth_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QStringList>("rows");
        // February has no records but keeps its row of zeros, so the list has no gaps. March gives
        // 1403.75 - 386 = 1017.75.
        QTest::newRow("49 profit") << 49 << "统计月份|店面营业收入|店面营业支出|店面营业利润"
                                   << QStringList{"2024-02|0|0|0", "2024-03|1403.75|386|1017.75",
                                                  "合计|1403.75|386|1017.75"};
        // The average per guest divides the service performance alone: 938 / 7 = 134. With the 70
        // of products it would be 144. This report has no total row.
        QTest::newRow("50 guests and performance")
            << 50 << "统计月份|总客数量|服务业绩|产品业绩|开卡业绩|存款业绩|客单价"
            << QStringList{"2024-02|0|0|0|0|0|0", "2024-03|7|938|70|500|100|134"};
    }
    void byMonth()
    {
        QFETCH(int, no);
        QFETCH(QString, titles);
        QFETCH(QStringList, rows);
        Shop shop;
        // The days of the two dates do not matter: the range ends on 1 March, yet the whole month
        // is counted, including the fixture's day.
        const Table t = shop.run(no, QDate(2024, 2, 10), QDate(2024, 3, 1));
        QCOMPARE(t.titles.join(QLatin1Char('|')), titles);
        QCOMPARE(Rows(t), rows);
    }

    // The month lists of 49 and 50: an invalid month is refused with its
    // message; any range, up to the last month the text form holds, lists
    // every month once (the data found where it lies); a reversed range
    // lists none.
    void monthRanges_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("months"); // -1: refused
        QTest::addColumn<QString>("march"); // the row of 2024-03, empty when out of range
        const QString profit = QStringLiteral("2024-03|1403.75|386|1017.75");
        const QString guests = QStringLiteral("2024-03|7|938|70|500|100|134");
        QTest::newRow("49 invalid first") << 49 << QDate() << March31 << -1 << "";
        QTest::newRow("49 invalid last") << 49 << March1 << QDate(2024, 2, 30) << -1 << "";
        QTest::newRow("50 invalid first") << 50 << QDate(2024, 13, 1) << March31 << -1 << "";
        // 50 years of 12 months make 600 rows.
        QTest::newRow("49 over 600 months") << 49 << QDate(2000, 1, 1) << QDate(2049, 12, 1) << 600 << profit;
        QTest::newRow("50 over 600 months") << 50 << QDate(2000, 1, 1) << QDate(2049, 12, 1) << 600 << guests;
        // 7975 years from March 2024 to March 9999 are 95700 months; the ten from March to
        // December 9999, both included, bring it to 95710.
        QTest::newRow("49 to the last month") << 49 << QDate(2024, 3, 1) << QDate(9999, 12, 31) << 95710 << profit;
        QTest::newRow("50 the last year") << 50 << QDate(9999, 1, 5) << QDate(9999, 12, 31) << 12 << "";
        // The later day comes first, but both dates fall in the same month, and months are what is
        // compared, so one row results.
        QTest::newRow("49 one month") << 49 << March31 << March1 << 1 << profit;
        // April before March is a reversed range: no month rows and no error. 49 still ends with
        // its total row, which then reads zeros.
        QTest::newRow("49 reversed") << 49 << QDate(2024, 4, 1) << March1 << 0 << "";
        QTest::newRow("50 reversed") << 50 << QDate(2024, 4, 1) << March1 << 0 << "";
    }
    void monthRanges()
    {
        QFETCH(int, no);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, months);
        QFETCH(QString, march);
        Shop shop;
        if (months < 0) {
            // The conditions are built in place with just the two months set, so the refusal can
            // be put down to the dates. An invalid QDate stands for a month that does not exist,
            // such as 30 February or month 13.
            const Prepared p = Prepare(shop.dm, no, [&] {
                Conditions c;
                c.fromMonth = from;
                c.toMonth = to;
                return c;
            }());
            QVERIFY(!p.ok);
            QCOMPARE(p.message, DateUtil::InvalidDateText);
            return;
        }
        const Table t = shop.run(no, from, to);
        const int total = no == 49 ? 1 : 0; // 49 ends with its total row
        QCOMPARE(int(t.rows.size()), months + total);
        // Checking the first row, the last month row and the row count together catches a list
        // that starts late, stops early or skips. An empty list has no first row to read, hence
        // the condition.
        if (months > 0) {
            QCOMPARE(t.rows.first().value(0).toString(), Reports::MonthText(from));
            QCOMPARE(t.rows[months - 1].value(0).toString(), Reports::MonthText(to));
        }
        const QStringList rows = Rows(t);
        // Comparing the filtered list as a whole also catches a March that appears twice, and one
        // that appears although it lies outside the range.
        QCOMPARE(rows.filter(QStringLiteral("2024-03|")), march.isEmpty() ? QStringList() : QStringList{march});
        if (total) QCOMPARE(rows.last(), march.isEmpty() ? QStringLiteral("合计|0|0|0") : QStringLiteral("合计|1403.75|386|1017.75"));
    }

    // 客单价 of a month whose bills bring no guests is 0.
    void noGuestsNoAveragePerGuest()
    {
        Shop shop;
        // The bills stay and so does their performance of 938; just the number of guests becomes
        // 0, which would otherwise be the divisor.
        shop.exec(QStringLiteral("UPDATE XS_DAN SET C_MK = 0, C_WK = 0"));
        const Table t = shop.run(50, March1, March1);
        QCOMPARE(Rows(t), QStringList{"2024-03|0|938|70|500|100|0"});
    }

    // A null amount counts as 0 in 6 and 9900; in 49 a row with a null part
    // adds nothing.
    void nullAmounts()
    {
        Shop shop;
        // KST 4 entries carry the deposit of 100, so report 6 must still show that cash although a
        // neighbouring amount is null.
        shop.exec(QStringLiteral("UPDATE KHCARD_LOG SET SXY = NULL WHERE KST = 4"));
        shop.exec(QStringLiteral("UPDATE XS_DAN SET M_ZL = NULL WHERE DNO = 'XS007'"));
        const Table six = shop.run(6, ReportFixture::Day, ReportFixture::Day);
        // The change of 0.50 on XS007 is now null and counts as 0, so the cash rises from 367.50
        // to 368.00 and the total below from 1205.75 to 1206.25.
        QCOMPARE(six.rows[0].value(1).toString(), QStringLiteral("368.00")); // 400 less the change 32
        QCOMPARE(six.rows[6].value(1).toString(), QStringLiteral("100.00"));
        QCOMPARE(six.rows[7].value(1).toString(), QStringLiteral("0.00"));
        QCOMPARE(shop.amount(six, QStringLiteral("现金银行卡合计")), 1206.25);
        // 49 loses the deposit and XS007 entirely.
        const Table profit = shop.run(49, March1, March31);
        // A null makes the sum of its row null, and the row drops out: 100 for the deposit and
        // 257.75 for the bill, leaving 1046.
        QCOMPARE(profit.rows[0].value(1).toDouble(), 1403.75 - 100 - 257.75);
    }

    // Income, expense and profit agree between 9900 and 49 over the same month.
    void cashierTakingsAgreeWithProfit()
    {
        Shop shop;
        // 9900 takes days and 49 takes months, so the first and last day of March are needed to
        // cover the same records.
        const Table takings = shop.run(9900, March1, March31);
        const Table profit = shop.run(49, March1, March31);
        // One month row and the total row; the month row is the one compared, with its columns in
        // the order income, expense, profit.
        QCOMPARE(profit.rows.size(), 2);
        const QVariantList month = profit.rows[0];
        QCOMPARE(shop.amount(takings, QStringLiteral("现金银行卡合计-收入")), month.value(1).toDouble());
        QCOMPARE(shop.amount(takings, QStringLiteral("其它日常支出")), month.value(2).toDouble());
        QCOMPARE(shop.amount(takings, QStringLiteral("毛利")), month.value(3).toDouble());
    }

    // The day's business figures sum the same sources as report 6 and 9900.
    void takingsAgreeWithDailyFigures()
    {
        Shop shop;
        DailyFigures::Values values;
        DailyFigures::Compute(shop.db(), ReportFixture::Day, values);
        // The figure is a text with two labelled amounts separated by a space, cash first and bank
        // second, each after a colon. The size check stops the test before parts[1] is read if
        // that form ever changes.
        const QStringList parts = values[10].split(QLatin1Char(' '));
        QCOMPARE(parts.size(), 2);
        const double cash = parts[0].section(QLatin1Char(':'), 1).toDouble();
        const double bank = parts[1].section(QLatin1Char(':'), 1).toDouble();
        const Table six = shop.run(6, ReportFixture::Day, ReportFixture::Day);
        // Compared with report 6 and not 9900, since the latter's total also contains the other
        // daily income.
        QCOMPARE(cash + bank, shop.amount(six, QStringLiteral("现金银行卡合计")));
        const Table all = shop.run(9900, ReportFixture::Day, ReportFixture::Day);
        QCOMPARE(values[11].toDouble(), shop.amount(all, QStringLiteral("其它日常支出")));
    }
};

SALON_TEST_MAIN(TestMoneyReports)
#include "tst_money_reports.moc"
