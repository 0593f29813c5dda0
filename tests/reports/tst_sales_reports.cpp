// The sales reports over the report fixture's day: every report's rows as
// the cashier would read them, the total rows last, and the edge cases of
// the bills paid from counts, member lines paid in cash and empty periods.
#include "reports/ReportService.h"
#include "support/ReportFixture.h"
#include "support/ReportTexts.h"
#include "support/TestShop.h"

using namespace Reports;

namespace {
using ReportFixture::Texts;

// Sets the day range and the month range to the same dates, so one helper serves the day reports
// and report 3, which is called with month bounds. The other conditions keep their defaults.
Table Run(TestShop &shop, int no, const QDate &from, const QDate &to)
{
    Conditions c;
    c.from = c.fromMonth = from;
    c.to = c.toMonth = to;
    return RunReport(shop.dm, no, c);
}
} // namespace

// Each test loads its own shop, so the UPDATE in memberPaidInCashCountsAsCard cannot reach the
// figures expected elsewhere.
class TestSalesReports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected figures hang together across reports, so a change to one bill of the fixture
    // moves several rows here. In the cells "~" and an empty text are different expectations: the
    // walk-in bill XS002 has "" as name and "~" as card number.
    void reportsOfTheDay_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QStringList>("rows"); // cells joined by "|"
        const QString d = QStringLiteral("2024-03-15");
        // The row must balance: 444 + 70 = 514, less 8 discount = 506 due, which is 268 cash + 150
        // member card + 88 free. XS003, paid from counts, would add another 88 and a fourth
        // customer.
        QTest::newRow("2 by day, count-paid bill left out")
            << 2 << QStringLiteral("客户消费日期|顾客人数|消费服务|购买产品|消费合计|优惠|应收|现金|会员卡|银行卡|代金券|免单")
            << QStringList{d + QStringLiteral("|3|444.00|70.00|514.00|8.00|506.00|268.00|150.00|0.00|0.00|88.00"),
                           QStringLiteral("合计|3|444.00|70.00|514.00|8.00|506.00|268.00|150.00|0.00|0.00|88.00")};
        // The split follows the customer, not the payment: XS001 and XS003 belong to members, 88 +
        // 88 = 176 by card; the walk-in XS005 gives 88 in the cash column although report 2 has no
        // cash for it, only 268 from XS002.
        QTest::newRow("4 services, walk-in cash and member card")
            << 4 << QStringLiteral("服务项目名称|数量|现金业绩|划卡业绩")
            << QStringList{QStringLiteral("洗剪吹|3|88.00|176.00"), QStringLiteral("烫发|1|268.00|0.00"),
                           QStringLiteral("合计|4|356.00|176.00")};
        QTest::newRow("5 products") << 5 << QStringLiteral("产品名称|数量|现金合计|划卡合计")
                                    << QStringList{QStringLiteral("洗发水|2|0.00|70.00"),
                                                   QStringLiteral("合计|2|0.00|70.00")};
        // Both services fall into one category, so its row repeats the total of report 4.
        QTest::newRow("20114 service categories")
            << 20114 << QStringLiteral("服务类别名称|数量|现金合计|划卡合计")
            << QStringList{QStringLiteral("美发|4|356.00|176.00"), QStringLiteral("合计|4|356.00|176.00")};
        QTest::newRow("20115 product categories")
            << 20115 << QStringLiteral("产品类别名称|数量|现金合计|划卡合计")
            << QStringList{QStringLiteral("洗护|2|0.00|70.00"), QStringLiteral("合计|2|0.00|70.00")};
        const QString lineTitles = QStringLiteral("客户销售日期|客户收银单号|客户姓名|会员卡号|会员卡类型|");
        // Lists the count-paid line too, marked 是, so the total is 88 + 268 + 88 + 88 = 532, which
        // is 88 more than the services of report 2.
        QTest::newRow("41 service lines")
            << 41 << lineTitles + QStringLiteral("服务名称|单价|数量|折扣|合计|计次|参与员工1|参与员工2|参与员工3|登记操作员名称")
            << QStringList{d + QStringLiteral("|XS001|王芳|8001|储值卡|洗剪吹|88|1|1|88|否|张三|李四||admin"),
                           d + QStringLiteral("|XS002||~||烫发|268|1|1|268|否|李四|||admin"),
                           d + QStringLiteral("|XS003|赵敏|8002|计次卡|洗剪吹|88|1|1|88|是|张三|||admin"),
                           d + QStringLiteral("|XS005||~||洗剪吹|88|1|1|88|否|张三|||cashier1"),
                           QStringLiteral("合计|~|~|~|~|~|~|4|~|532|~|~|~|~|~")};
        // Keeps only the lines that 41 marks 是. Without the 计次 column the rows are one cell
        // shorter, 14 instead of 15.
        QTest::newRow("400 count-paid lines")
            << 400 << lineTitles + QStringLiteral("服务名称|单价|数量|折扣|合计|参与员工1|参与员工2|参与员工3|登记操作员名称")
            << QStringList{d + QStringLiteral("|XS003|赵敏|8002|计次卡|洗剪吹|88|1|1|88|张三|||admin"),
                           QStringLiteral("合计|~|~|~|~|~|~|1|~|88|~|~|~|~")};
        QTest::newRow("441 product lines")
            << 441 << lineTitles + QStringLiteral("产品名称|单价|数量|折扣|合计|参与员工1|参与员工2|参与员工3|登记操作员名称")
            << QStringList{d + QStringLiteral("|XS001|王芳|8001|储值卡|洗发水|35|2|1|70|张三|李四||admin"),
                           QStringLiteral("合计|~|~|~|~|~|~|2|~|70|~|~|~|~")};
        QTest::newRow("401 count-paid by service") << 401 << QStringLiteral("服务项目名称|数量")
                                                   << QStringList{QStringLiteral("洗剪吹|1"), QStringLiteral("合计|1")};
        // Members only, without a total row. 消费合计 is before the discount: 88 + 70 = 158 for 王芳,
        // who paid 150. 赵敏 ranks with 88 though no payment column holds anything, since counts
        // paid for it.
        QTest::newRow("7 members ranked")
            << 7 << QStringLiteral("会员姓名|会员卡号码|消费服务|购买产品|消费合计|现金|会员卡|银行卡|代金券")
            << QStringList{QStringLiteral("王芳|8001|88|70|158.00|0|150|0|0"),
                           QStringLiteral("赵敏|8002|88|0|88.00|0|0|0|0")};
        // Ranked by amount, not quantity: one 烫发 at 268 comes before three 洗剪吹 at 3 x 88 = 264.
        QTest::newRow("8 services ranked") << 8 << QStringLiteral("服务项目名称|数量|金额")
                                           << QStringList{QStringLiteral("烫发|1|268.00"),
                                                          QStringLiteral("洗剪吹|3|264.00")};
        QTest::newRow("9 products ranked") << 9 << QStringLiteral("销售产品名称|数量|金额合计")
                                           << QStringList{QStringLiteral("洗发水|2|70.00")};
        // Unlike report 2 this counts the count-paid bill as a customer and in the services, 444 +
        // 88 = 532, but not in the last column, which stays 506. That sum splits twice: members
        // 150 + walk-ins 356, and new 268 + old 238. The rows by sex carry a head count only.
        QTest::newRow("37 customer flow")
            << 37 << QStringLiteral("客户消费日期|顾客人数|消费服务|购买产品|优惠|消费合计")
            << QStringList{d + QStringLiteral("|4|532.00|70.00|8.00|506.00"),
                           QStringLiteral("合计|4|532.00|70.00|8.00|506"),
                           QStringLiteral("会员男|~|~|~|~|~"),
                           QStringLiteral("会员女|2|~|~|~|~"),
                           QStringLiteral("会员合计|2|176.00|70.00|8.00|150"),
                           QStringLiteral("散客男|1|~|~|~|~"),
                           QStringLiteral("散客女|1|~|~|~|~"),
                           QStringLiteral("散客合计|2|356.00|0.00|0.00|356"),
                           QStringLiteral("新客|1|268.00|0.00|0.00|268"),
                           QStringLiteral("老客|3|264.00|70.00|8.00|238")};
        QTest::newRow("45 consumables") << 45 << QStringLiteral("使用产品名称|材料用量|单位")
                                        << QStringList{QStringLiteral("染膏|1|瓶")};
        QTest::newRow("46 consumables by employee") << 46 << QStringLiteral("员工姓名|使用产品名称|材料用量|单位|材料成本")
                                                    << QStringList{QStringLiteral("李四|染膏|1|瓶|20")};
    }
    // Compares whole row lists, so the order of the rows and the place of the total row are
    // checked along with the figures.
    void reportsOfTheDay()
    {
        QFETCH(int, no);
        QFETCH(QString, titles);
        QFETCH(QStringList, rows);
        TestShop shop;
        ReportFixture::Load(shop);
        const Table t = Run(shop, no, ReportFixture::Day, ReportFixture::Day);
        QCOMPARE(t.titles.join(QLatin1Char('|')), titles);
        QStringList got;
        for (const QVariantList &row : t.rows) got << Texts(row).join(QLatin1Char('|'));
        QCOMPARE(got, rows);
    }

    // March adds two bills to the three of the day: 138 more in services, 444 to 582, and the same
    // 138 in cash, 268 to 406.
    void monthSummary()
    {
        TestShop shop;
        ReportFixture::Load(shop);
        const Table t = Run(shop, 3, QDate(2024, 3, 1), QDate(2024, 3, 31));
        QCOMPARE(t.titles.join(QLatin1Char('|')),
                 QStringLiteral("客户消费月份|顾客人数|消费服务|购买产品|消费合计|优惠|应收|现金|会员卡|银行卡|代金券|免单"));
        QCOMPARE(t.rows.size(), 2);
        // Every bill of March but the one paid from counts.
        QCOMPARE(Texts(t.rows[0]).join(QLatin1Char('|')),
                 QStringLiteral("2024-03|5|582.00|70.00|652.00|8.00|644|406.00|150.00|0|0|88"));
        // The total row formats every figure with two decimals, even the customer count, while the
        // month row shows 5, 644 and 0 plainly.
        QCOMPARE(Texts(t.rows[1]).join(QLatin1Char('|')),
                 QStringLiteral("合计|5.00|582.00|70.00|652.00|8.00|644.00|406.00|150.00|0.00|0.00|88.00"));
        // February has no bills: the total row alone, its sums null.
        const Table feb = Run(shop, 3, QDate(2024, 2, 1), QDate(2024, 2, 1));
        QCOMPARE(feb.rows.size(), 1);
        QVERIFY(feb.rows[0].value(2).isNull());
    }

    void daySummaryOverThreeDays()
    {
        TestShop shop;
        ReportFixture::Load(shop);
        const Table t = Run(shop, 2, QDate(2024, 3, 14), QDate(2024, 3, 16));
        QStringList days;
        for (const QVariantList &row : t.rows) days << row.value(0).toString();
        QCOMPARE(days, (QStringList{"2024-03-14", "2024-03-15", "2024-03-16", "合计"}));
        // Column 6 is 应收. The sum equals March's in monthSummary, so these three days hold all
        // that the month counts.
        QCOMPARE(t.rows.last().value(6).toString(), QStringLiteral("644.00"));
    }

    // A member's line counts as 划卡 even when the member paid in cash.
    void memberPaidInCashCountsAsCard()
    {
        TestShop shop;
        ReportFixture::Load(shop);
        // Moves the 150 of XS001 from member card to cash on the bill alone; its lines stay as
        // they were, and so must the row of report 5.
        shop.exec(QStringLiteral("UPDATE XS_DAN SET M_HY = 0, M_XJ = 150 WHERE DNO = 'XS001'"));
        const Table t = Run(shop, 5, ReportFixture::Day, ReportFixture::Day);
        QCOMPARE(Texts(t.rows[0]).join(QLatin1Char('|')), QStringLiteral("洗发水|2|0.00|70.00"));
    }

    // All nine summary rows appear in their fixed order even without bills, with null counts
    // rather than 0; only the day rows are missing.
    void customerFlowOfAnEmptyPeriod()
    {
        TestShop shop;
        ReportFixture::Load(shop);
        const Table t = Run(shop, 37, QDate(2024, 3, 1), QDate(2024, 3, 2));
        QStringList labels;
        for (const QVariantList &row : t.rows) {
            labels << row.value(0).toString();
            QVERIFY(row.value(1).isNull());
        }
        QCOMPARE(labels, (QStringList{"合计", "会员男", "会员女", "会员合计", "散客男", "散客女", "散客合计", "新客", "老客"}));
    }

    void emptyLineListsKeepTheirTotalRow_data()
    {
        QTest::addColumn<int>("no");
        // Reports 7, 8, 9, 45 and 46 are left out because they have no total row to keep.
        for (int no : {4, 5, 41, 400, 441, 401, 20114, 20115}) QTest::newRow(qPrintable(QString::number(no))) << no;
    }
    void emptyLineListsKeepTheirTotalRow()
    {
        QFETCH(int, no);
        TestShop shop;
        ReportFixture::Load(shop);
        const Table t = Run(shop, no, QDate(2024, 3, 1), QDate(2024, 3, 2));
        QCOMPARE(t.rows.size(), 1);
        QCOMPARE(t.rows[0].value(0).toString(), QStringLiteral("合计"));
    }
};

// Q_OBJECT is used in a .cpp here, so the moc file has to be included after the class; otherwise
// its meta-object functions are undefined at link time.
SALON_TEST_MAIN(TestSalesReports)
#include "tst_sales_reports.moc"
