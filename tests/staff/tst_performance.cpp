// The performance figures of the staff performance reports and ticket over
// the report fixture's day with the staff pieces: shared lines, designated
// and undesignated lines, one employee in two slots, a day without sales,
// category blocks (one without lines), groups and the ticket's rows.
#include "core/DateUtil.h"
#include "staff/Performance.h"
#include "support/ReportFixture.h"
#include "support/StaffReportFixture.h"
#include "support/TestShop.h"

using namespace Performance;

namespace {
struct Shop
{
    TestShop shop;
    Shop()
    {
        ReportFixture::Load(shop);
        StaffReportFixture::Load(shop);
        shop.exec(QStringLiteral("UPDATE XS_DAN SET KH_SEX = CASE WHEN DNO IN ('XS002', 'XS007', 'XS008') THEN '1001' "
                                 "ELSE '1002' END"));
        shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('03', '护理', 1), ('G1', '一组', 4), "
                                 "('G2', '二组', 4), ('G3', '三组', 4)"));
        shop.exec(QStringLiteral("UPDATE BASE_YG SET YFZ = CASE BM WHEN 'Y01' THEN 'G1' WHEN 'Y02' THEN 'G2' END"));
    }
};

QString Text(const Figures &f)
{
    QStringList v;
    for (double x : {f.T1(), f.T2, f.T3, f.T4(), f.T5, f.T6, f.T7, f.T8, f.T10(), f.T11, f.T12, f.T13(), f.T14, f.T15,
                     f.T16()})
        v << QString::number(x, 'g', 15);
    return v.join(QLatin1Char('|'));
}
} // namespace

class TestPerformance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void figures_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<bool>("twoSlots");
        QTest::addColumn<QString>("figures"); // T1 T2 T3 T4 T5 T6 T7 T8 T10 T11 T12 T13 T14 T15 T16
        QTest::newRow("shared, designated and undesignated lines")
            << "Y01" << false << "4|1|3|1019.2|327.2|42|500|150|81.8|44|1|44|283.2|3|94.4";
        QTest::newRow("one employee in two slots counts twice")
            << "Y01" << true << "5|1|4|1019.2|327.2|42|500|150|65.44|44|1|44|283.2|4|70.8";
        QTest::newRow("no designated line") << "Y03" << false << "1|1|0|115.4|80.4|35|0|0|80.4|0|0|0|80.4|1|80.4";
    }
    void figures()
    {
        QFETCH(QString, employee);
        QFETCH(bool, twoSlots);
        QFETCH(QString, figures);
        Shop s;
        if (twoSlots) s.shop.exec(QStringLiteral("UPDATE XS_CPS SET TC_MAN2 = 'Y01' WHERE DNO = 'XS003'"));
        QCOMPARE(Text(Of(s.shop.db(), employee, ReportFixture::Day, ReportFixture::Day)), figures);
    }

    void perDay()
    {
        Shop s;
        const QList<DayRow> rows = PerDay(s.shop.db(), QStringLiteral("Y02"), QDate(2024, 3, 14), QDate(2024, 3, 16));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].day, QDate(2024, 3, 14));
        QCOMPARE(Text(rows[0].figures), QStringLiteral("0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"));
        QCOMPARE(rows[1].figures.T5, 392.4);
        QCOMPARE(rows[1].figures.T6, 28.0);
        QCOMPARE(rows[2].figures.T5, 88.0);
        QCOMPARE(rows[2].figures.T8, 100.0);
        QVERIFY(PerDay(s.shop.db(), QStringLiteral("Y02"), QDate(2024, 3, 16), QDate(2024, 3, 15)).isEmpty());
    }

    // The per-day run over invalid and far ranges: an invalid day is
    // refused by the range check and gives no rows (never a day-by-day walk
    // from nowhere); the last days the date box offers are listed, sales on
    // the very last one included.
    void perDayRanges_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("check");
        QTest::addColumn<int>("days");
        QTest::addColumn<double>("lastDayT5"); // service performance of the last row
        const QDate last(9999, 12, 31);
        QTest::newRow("invalid first") << QDate() << QDate(2024, 3, 16) << DateUtil::InvalidDateText << 0 << 0.0;
        QTest::newRow("invalid last") << QDate(2024, 3, 14) << QDate(2024, 2, 30) << DateUtil::InvalidDateText << 0
                                      << 0.0;
        QTest::newRow("both invalid") << QDate() << QDate() << DateUtil::InvalidDateText << 0 << 0.0;
        QTest::newRow("the last days") << QDate(9999, 12, 1) << last << QString() << 31 << 88.0;
        QTest::newRow("the last day alone") << last << last << QString() << 1 << 88.0;
    }
    void perDayRanges()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, check);
        QFETCH(int, days);
        QFETCH(double, lastDayT5);
        Shop s;
        // The sales of 2024-03-16 moved to the last day the text form holds.
        s.shop.exec(QStringLiteral("UPDATE XS_DAN SET RU_DATE = '9999-12-31' || substr(RU_DATE, 11) "
                                   "WHERE RU_DATE >= '2024-03-16' AND RU_DATE < '2024-03-17'"));
        QCOMPARE(CheckRange(from, to), check);
        const QList<DayRow> rows = PerDay(s.shop.db(), QStringLiteral("Y02"), from, to);
        QCOMPARE(int(rows.size()), days);
        if (days) {
            QCOMPARE(rows.last().day, to);
            QCOMPARE(rows.last().figures.T5, lastDayT5);
        }
    }

    void rangeCheck_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("message");
        QTest::newRow("31 days") << 31 << QString();
        QTest::newRow("32 days") << 32 << RangeTooLong;
        QTest::newRow("end before start") << -1 << QString();
    }
    void rangeCheck()
    {
        QFETCH(int, days);
        QFETCH(QString, message);
        QCOMPARE(CheckRange(QDate(2024, 1, 1), QDate(2024, 1, 1).addDays(days)), message);
    }

    void categoryBlocks()
    {
        Shop s;
        const QList<Category> categories = ServiceCategories(s.shop.db());
        QCOMPARE(categories.size(), 2);
        QCOMPARE(categories[1].name, QStringLiteral("护理"));
        const QList<Block> b = CategoryBlocks(s.shop.db(), categories, QStringLiteral("Y01"), ReportFixture::Day,
                                              ReportFixture::Day);
        QCOMPARE(b[0].yj, 327.2);
        QCOMPARE(b[0].count, 4.0);
        QCOMPARE(b[0].price(), 81.8);
        QCOMPARE(b[1].price(), 0.0);
        const QList<CountBlock> c = CountBlocks(s.shop.db(), categories, QStringLiteral("Y03"), ReportFixture::Day,
                                                ReportFixture::Day);
        QCOMPARE(c[0].designated, 0.0);
        QCOMPARE(c[0].otherYj, 80.4);
        QCOMPARE(c[0].male, 1.0);
        QCOMPARE(c[0].maleTotal, 268.0);
        QCOMPARE(c[0].female, 0.0);
        QCOMPARE(c[1].other, 0.0);
        // A line naming the employee in two slots is one line of his customers.
        const double female = CountBlocks(s.shop.db(), categories, QStringLiteral("Y01"), ReportFixture::Day,
                                          ReportFixture::Day)[0].female;
        s.shop.exec(QStringLiteral("UPDATE XS_CPS SET TC_MAN2 = 'Y01' WHERE DNO = 'XS003'"));
        QCOMPARE(CountBlocks(s.shop.db(), categories, QStringLiteral("Y01"), ReportFixture::Day, ReportFixture::Day)[0].female,
                 female);
    }

    // A shop with twenty service categories runs both per-employee reports,
    // one block per category: the services moved to the twentieth category
    // show in its block.
    void twentyCategories_data()
    {
        QTest::addColumn<bool>("counts"); // the customer-count report, else the performance report
        QTest::newRow("performance") << false;
        QTest::newRow("customer counts") << true;
    }
    void twentyCategories()
    {
        QFETCH(bool, counts);
        Shop s;
        for (int i = 10; i < 28; ++i)
            s.shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES (?, ?, 1)"),
                        {QStringLiteral("C%1").arg(i), QStringLiteral("类%1").arg(i)});
        s.shop.exec(QStringLiteral("UPDATE BASE_FW SET FLB = 'C27' WHERE BM = 'F02'"));
        const QList<Category> categories = ServiceCategories(s.shop.db());
        QCOMPARE(categories.size(), 20);
        QCOMPARE(categories.last().code, QStringLiteral("C27"));
        const QList<Employee> staff = EmployeesInService(s.shop.db(), QString());
        QCOMPARE(staff.size(), 3);
        QList<std::pair<double, double>> y01; // performance and number per category
        if (counts) {
            const QList<CountRow> rows = CustomerCounts(s.shop.db(), staff, categories, ReportFixture::Day, ReportFixture::Day);
            QCOMPARE(rows.size(), staff.size());
            for (const CountBlock &b : rows[0].blocks)
                y01.append({b.designatedYj + b.otherYj, b.designated + b.other});
        } else {
            const QList<EmployeeRow> rows = PerEmployee(s.shop.db(), staff, categories, ReportFixture::Day, ReportFixture::Day);
            QCOMPARE(rows.size(), staff.size());
            for (const Block &b : rows[0].blocks) y01.append({b.yj, b.count});
            // Read for all employees at once, each row is the employee's own figures.
            for (const EmployeeRow &r : rows)
                QCOMPARE(Text(r.figures), Text(Of(s.shop.db(), r.employee.code, ReportFixture::Day, ReportFixture::Day)));
        }
        QCOMPARE(y01.size(), 20);
        QVERIFY(y01.first().second > 0);
        QVERIFY(y01.last().second > 0);
        QCOMPARE(y01.first().first + y01.last().first, 327.2);
        QCOMPARE(y01.first().second + y01.last().second, 4.0);
    }

    // A run stopped before its last employee gives no rows.
    void stoppedRun()
    {
        Shop s;
        const QList<Employee> staff = EmployeesInService(s.shop.db(), QString());
        const auto stopAtSecond = [](int index, int) { return index < 1; };
        QVERIFY(PerEmployee(s.shop.db(), staff, ServiceCategories(s.shop.db()), ReportFixture::Day, ReportFixture::Day,
                            stopAtSecond)
                    .isEmpty());
        QVERIFY(CustomerCounts(s.shop.db(), staff, ServiceCategories(s.shop.db()), ReportFixture::Day,
                               ReportFixture::Day, stopAtSecond)
                    .isEmpty());
    }

    void groups()
    {
        Shop s;
        const QList<GroupRow> rows = Groups(s.shop.db(), ReportFixture::Day, ReportFixture::Day);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].name, QStringLiteral("一组"));
        QCOMPARE(rows[0].customers, 4.0);
        QCOMPARE(rows[0].total(), 1019.2);
        QCOMPARE(rows[1].name, QStringLiteral("二组"));
        QCOMPARE(rows[1].customers, 3.0);
        QCOMPARE(rows[1].service, 392.4);
        QCOMPARE(rows[1].total(), 570.4);
    }

    // The ticket's figures: amounts as every money text shows them (a half
    // cent away from zero), customer counts whole.
    void ticketValueText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("amount half a cent") << "服务业绩" << 2.675 << "2.68";
        QTest::newRow("negative half a cent") << "外卖现金业绩" << -16.675 << "-16.68";
        QTest::newRow("whole amount") << "开卡业绩" << 500.0 << "500.00";
        QTest::newRow("customers") << "指定客客数" << 3.0 << "3";
    }
    void ticketValueText()
    {
        QFETCH(QString, name);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Performance::TicketValueText(name, value), text);
    }

    void ticketRows()
    {
        Shop s;
        QStringList got;
        for (const auto &[name, value] : TicketRows(s.shop.db(), QStringLiteral("Y01"), ReportFixture::Day, ReportFixture::Day))
            got << name + QLatin1Char('=') + QString::number(value, 'g', 15);
        QCOMPARE(got, (QStringList{"服务业绩=327.2", "外卖业绩=42", "开卡业绩=500", "存款业绩=150", "服务划卡业绩=132",
                                   "服务现金业绩=195.2", "外卖划卡业绩=42", "外卖现金业绩=0", "指定客业绩=44",
                                   "指定客客数=1", "非指定客业绩=283.2", "非指定客客数=3"}));
    }
};

SALON_TEST_MAIN(TestPerformance)
#include "tst_performance.moc"
