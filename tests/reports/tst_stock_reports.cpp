// The stock, shelf-life, slow-moving, income and expense reports over the
// report and money fixtures: audited documents of the chosen warehouse only,
// the month and day boundaries of Jet's DateDiff, the parts of the income
// and expense lists, and their totals agreeing with the cashier's takings.
#include "reports/ReportService.h"
#include "support/MoneyFixture.h"
#include "support/ReportFixture.h"
#include "support/TestShop.h"

using namespace Reports;

namespace {
using MoneyFixture::RowText;

QStringList Rows(const Table &t)
{
    return MoneyFixture::RowTexts(t.rows);
}

struct Shop : TestShop
{
    Shop()
    {
        ReportFixture::Load(*this);
        MoneyFixture::Load(*this);
        dm.CurUserID = 1;
        dm.CurUser = QStringLiteral("admin");
    }
    Table run(int no, const QString &warehouse = QStringLiteral("1001"), int idleDays = 5)
    {
        Conditions c;
        c.from = c.to = ReportFixture::Day;
        c.warehouse = warehouse;
        c.idleDays = idleDays;
        c.allCashiers = true;
        return RunReport(dm, no, c);
    }
    double total(int no) { return run(no).rows.last().value(no == 26 || no == 28 ? 2 : 1).toDouble(); }
};
} // namespace

class TestStockReports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The audited documents of warehouse 1001 on the day: RK002 (stock-in)
    // and CK001 (stock-out) are not audited and appear in none.
    void stockOfAWarehouse_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("19 stock-in lines")
            << 19 << "日期|入库方式|入库员|产品编码|入库产品名称|单位|入库数量|入库价格|金额合计|仓库"
            << QStringList{"2024-03-15 08:00:00|普通入库|admin|P01|洗发水|瓶|10|20|200|销售仓"};
        QTest::newRow("21 stock-in by product") << 21 << "产品编码|入库产品名称|入库数量|金额合计"
                                                << QStringList{"P01|洗发水|10|200"};
        QTest::newRow("22 stock-out lines")
            << 22 << "日期|出库方式|出库员|产品编码|出库产品名称|单位|出库数量|出库价格|金额合计"
            << QStringList{"2024-03-15 10:00:00|自用产品销售|cashier1|P01|洗发水|瓶|1|35|35",
                           "2024-03-15 11:00:00|普通出库|admin|P01|洗发水|瓶|3|20|60"};
        QTest::newRow("23 stock-out by product") << 23 << "产品编码|出库产品名称|出库数量|金额合计"
                                                 << QStringList{"P01|洗发水|4|95"};
        QTest::newRow("30 stock-in by kind") << 30 << "入库方式|入库数量|金额合计" << QStringList{"普通入库|10|200"};
        QTest::newRow("31 stock-out by kind")
            << 31 << "出库方式|出库数量|金额合计" << QStringList{"普通出库|3|60", "自用产品销售|1|35"};
    }
    void stockOfAWarehouse()
    {
        QFETCH(int, no);
        QFETCH(QString, titles);
        QFETCH(QStringList, rows);
        Shop shop;
        const Table t = shop.run(no);
        QCOMPARE(t.titles.join(QLatin1Char('|')), titles);
        QCOMPARE(Rows(t), rows);
        // The consumables store has no documents: an empty list, no total row.
        QCOMPARE(shop.run(no, QStringLiteral("1002")).rows.size(), 0);
    }

    // 26 to 29: the parts in order, each with its rows; a bill paid by cash
    // and bank card gives two rows; the unaudited supplier return counts,
    // the unaudited stock-in does not; a gift exchange is a null row.
    void incomeAndExpense_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QStringList>("rows");
        const QString d = QStringLiteral("2024-03-15|");
        QTest::newRow("26 income rows")
            << 26 << "收入统计日期|日常收入项目|金额|操作员"
            << QStringList{d + "场地出租|60|cashier1",   d + "现金收入|268|admin",     d + "现金收入|99.5|cashier1",
                           d + "银行卡收入|158.25|cashier1", d + "开卡收入|500|cashier1", d + "还款收入|80|admin",
                           d + "会员卡存款|100|admin",   d + "供应商退货|40|admin",    d + "自用产品销售|35|cashier1",
                           "合计||1340.75|"};
        QTest::newRow("27 income by item")
            << 27 << "日常收入项目|合计金额"
            << QStringList{"场地出租|60",     "现金收入|367.5",   "银行卡收入|158.25",  "开卡收入|500",
                           "还款收入|80",     "会员卡存款|100",   "供应商退货|40",      "自用产品销售|35",
                           "合计|1340.75"};
        QTest::newRow("28 expense rows")
            << 28 << "支出统计日期|日常支出项目|金额|操作员"
            << QStringList{d + "水电费|45.5|admin", d + "普通入库|200|admin", d + "积分返现|20|cashier1",
                           d + "积分返现|~|admin", d + "销卡退款|120.5|cashier1", "合计||386|"};
        QTest::newRow("29 expense by item")
            << 29 << "日常支出项目|合计金额"
            << QStringList{"水电费|45.5", "普通入库|200", "积分返现|20", "销卡退款|120.5", "合计|386"};
    }
    void incomeAndExpense()
    {
        QFETCH(int, no);
        QFETCH(QString, titles);
        QFETCH(QStringList, rows);
        Shop shop;
        const Table t = shop.run(no);
        QCOMPARE(t.titles.join(QLatin1Char('|')), titles);
        QCOMPARE(Rows(t), rows);
    }

    // 27, 29 on a day after the fixture's: a day without rows gives the
    // total row alone, null; a part summed beside another of the same source
    // (cash and bank card of the bills, the stock-out kinds) is listed only
    // when it has rows, a bill paid by neither counting in neither; item
    // codes of one name make one row, an empty, a missing and an unknown
    // code one row without a name, in whichever part they come.
    void summaryOfParts_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("27 nothing") << 27 << QStringList() << QStringList{"合计|~"};
        QTest::newRow("29 nothing") << 29 << QStringList() << QStringList{"合计|~"};
        const QString bill = QStringLiteral(
            "INSERT INTO XS_DAN (DNO, KH_TYPE, KH_NAME, KH_QK, KLY, C_MK, C_WK, DSTATUS, M_FWS, M_CPS, M_HJ, M_YH, "
            "M_YS, M_XJ, M_HY, M_XY, M_DJ, M_DX, M_KQ, M_MD, M_ZL, M_JC, RU_DATE, RU_MAN) VALUES "
            "('%1', '1002', '散客', 1, 0, 0, 1, '1002', %2, 0, %2, 0, %2, 0, %3, %4, 0, 0, 0, 0, 0, 0, "
            "'2024-03-17 10:00:00', 'admin')");
        QTest::newRow("27 bank card alone, one stock-out kind alone")
            << 27
            << QStringList{bill.arg("XS101").arg(88.8).arg(0).arg(88.8), bill.arg("XS102").arg(50).arg(50).arg(0),
                           "INSERT INTO JXC_DAN (RU_DNO, DLB, DSTATUS, RU_DATE, RU_DTYPE, RU_CK, RU_OPT) VALUES "
                           "('CK101', 2, '1001', '2024-03-17 11:00:00', '1005', '1001', 'admin'), "
                           "('CK102', 2, '1002', '2024-03-17 12:00:00', '1001', '1001', 'admin')",
                           "INSERT INTO JXC_CPS (CP_DNO, BM, CP_DW, CP_COU, CP_JG, CP_HJ) VALUES "
                           "('CK101', 'P01', '01', 1, 12.3, 12.3), ('CK101', 'P01', '01', 2, 5, 10), "
                           "('CK102', 'P01', '01', 1, 20, 20)"}
            << QStringList{"银行卡收入|88.8", "自用产品销售|22.3", "合计|111.1"};
        const QString other = QStringLiteral("INSERT INTO SZ_DAN (BM, LB, SZ_MONEY, OPT_MAN, MDATE) VALUES "
                                             "%1, (NULL, '%2', 2, 'admin', '2024-03-17 10:00:00'), "
                                             "('Z9', '%2', 4, 'admin', '2024-03-17 10:00:00'), "
                                             "('', '%2', 1, 'admin', '2024-03-17 10:00:00')");
        QTest::newRow("27 other income by name")
            << 27
            << QStringList{"INSERT INTO BASE_SZ (BM, NAME, LB) VALUES ('Z3', '场地出租', '1001')",
                           other.arg("('Z1', '1001', 10, 'admin', '2024-03-17 09:00:00'), "
                                     "('Z3', '1001', 5.5, 'admin', '2024-03-17 09:30:00')",
                                     "1001")}
            << QStringList{"~|7", "场地出租|15.5", "合计|22.5"};
        QTest::newRow("29 no name in other expense and stock-in")
            << 29
            << QStringList{other.arg("('Z2', '1002', 10, 'admin', '2024-03-17 09:00:00')", "1002"),
                           "INSERT INTO JXC_DAN (RU_DNO, DLB, DSTATUS, RU_DATE, RU_DTYPE, RU_CK, RU_OPT) VALUES "
                           "('RK101', 1, '1002', '2024-03-17 08:00:00', '', '1001', 'admin'), "
                           "('RK102', 1, '1002', '2024-03-17 08:30:00', '1001', '1001', 'admin')",
                           "INSERT INTO JXC_CPS (CP_DNO, BM, CP_DW, CP_COU, CP_JG, CP_HJ) VALUES "
                           "('RK101', 'P01', '01', 1, 30, 30), ('RK102', 'P01', '01', 1, 8, 8)"}
            << QStringList{"~|37", "水电费|10", "普通入库|8", "合计|55"};
    }
    void summaryOfParts()
    {
        QFETCH(int, no);
        QFETCH(QStringList, statements);
        QFETCH(QStringList, rows);
        Shop shop;
        for (const QString &sql : statements) shop.exec(sql);
        Conditions c;
        c.from = c.to = ReportFixture::Day.addDays(2);
        c.warehouse = QStringLiteral("1001");
        c.allCashiers = true;
        const Table t = RunReport(shop.dm, no, c);
        QCOMPARE(Rows(t), rows);
    }

    // An item record without an item code shows no item name; its amount, when
    // missing, counts 0.
    void otherIncomeWithoutItem()
    {
        Shop shop;
        shop.exec(QStringLiteral("INSERT INTO SZ_DAN (BM, LB, SZ_MONEY, OPT_MAN, MDATE) VALUES "
                                 "('', '1001', NULL, 'admin', '2024-03-15 21:00:00')"));
        const Table t = shop.run(26);
        QCOMPARE(RowText(t.rows[1]), QStringLiteral("2024-03-15|~|0|admin"));
    }

    // The summaries total what the lists total, and the income and expense
    // agree with the cashier's takings where their sources coincide (26 adds
    // the supplier returns and own-use sales).
    void totalsAgree()
    {
        Shop shop;
        QCOMPARE(shop.total(27), shop.total(26));
        QCOMPARE(shop.total(29), shop.total(28));
        Conditions c;
        c.from = c.to = ReportFixture::Day;
        c.allCashiers = true;
        const Table takings = RunReport(shop.dm, 9900, c);
        auto amount = [&takings](const QString &item) {
            for (const QVariantList &row : takings.rows)
                if (row.value(0).toString() == item) return row.value(1).toDouble();
            return -1.0;
        };
        QCOMPARE(shop.total(26) - 40 - 35, amount(QStringLiteral("现金银行卡合计-收入")));
        QCOMPARE(shop.total(28), amount(QStringLiteral("其它日常支出")));
    }

    // 25 with a shelf life of 12 months, counted in Jet's month boundaries.
    void shelfLife_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("made");
        QTest::addColumn<bool>("listed");
        QTest::newRow("same month a year ago, on its last day")
            << "2024-03-31 23:59:00" << "2023-03-01 00:00:00" << false;
        QTest::newRow("last day of the month before, on the first")
            << "2024-03-01 00:00:00" << "2023-02-28 00:00:00" << true;
        QTest::newRow("two years ago") << "2024-03-15 09:00:00" << "2022-03-15 00:00:00" << true;
        QTest::newRow("no production date") << "2024-03-15 09:00:00" << QString() << false;
        QTest::newRow("an empty production date") << "2024-03-15 09:00:00" << "" << false;
    }
    void shelfLife()
    {
        QFETCH(QString, now);
        QFETCH(QString, made);
        QFETCH(bool, listed);
        Shop shop;
        FixedClock clock(now);
        shop.exec(QStringLiteral("UPDATE BASE_CP SET FBZQ = 12 WHERE BM = 'P01'"));
        shop.exec(QStringLiteral("UPDATE JXC_CPS SET SC_DATE = ? WHERE CP_DNO = 'RK001'"),
                  {made.isNull() ? QVariant() : QVariant(made)});
        const Table t = shop.run(25);
        QCOMPARE(t.titles.join(QLatin1Char('|')), QStringLiteral("批次|编码|产品名称|生产日期|库存|单位"));
        QCOMPARE(Rows(t), listed ? QStringList{"RK001|P01|洗发水|" + made + "|10|瓶"} : QStringList{});
    }

    // One row per line: three lines of one product give three rows, of any
    // document kind and state; a product without a shelf life is never listed.
    void shelfLifePerLine()
    {
        Shop shop;
        FixedClock clock(QStringLiteral("2024-03-15 09:00:00"));
        shop.exec(QStringLiteral("UPDATE BASE_CP SET FBZQ = 12 WHERE BM = 'P01'"));
        shop.exec(QStringLiteral("UPDATE JXC_CPS SET SC_DATE = '2022-01-01 00:00:00' "
                                 "WHERE CP_DNO IN ('RK001', 'RK002', 'CK001')"));
        shop.exec(QStringLiteral("INSERT INTO JXC_CPS (CP_DNO, BM, CP_DW, CP_COU, SC_DATE) VALUES "
                                 "('RK003', 'P02', '01', 1, '2020-01-01 00:00:00')"));
        QStringList batches;
        for (const QVariantList &row : shop.run(25).rows) batches << row.value(0).toString();
        QCOMPARE(batches, (QStringList{"CK001", "RK001", "RK002"}));
    }

    // 24: the days counted on day boundaries; never sold is not listed.
    void slowMoving_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("N = 0: everything sold before today")
            << 0 << QStringList{"P01|洗发水|2024-03-10 22:00:00|5|10|瓶", "P02|染膏|2024-03-14 23:59:00|1|5|瓶"};
        QTest::newRow("N = 4") << 4 << QStringList{"P01|洗发水|2024-03-10 22:00:00|5|10|瓶"};
        QTest::newRow("N = 5: five days are not more than five") << 5 << QStringList{};
    }
    void slowMoving()
    {
        QFETCH(int, days);
        QFETCH(QStringList, rows);
        Shop shop;
        FixedClock clock(QStringLiteral("2024-03-15 09:00:00"));
        shop.exec(QStringLiteral("UPDATE BASE_CP SET SDATE = '2024-03-10 22:00:00' WHERE BM = 'P01'"));
        shop.exec(QStringLiteral("UPDATE BASE_CP SET SDATE = '2024-03-14 23:59:00' WHERE BM = 'P02'"));
        shop.exec(QStringLiteral("INSERT INTO BASE_CP (BM, NAME, FDW, FKC, SDATE) VALUES "
                                 "('P03', '护发素', '01', 3, '2024-03-15 08:00:00'), ('P04', '发蜡', '01', 2, NULL)"));
        const Table t = shop.run(24, QStringLiteral("1001"), days);
        QCOMPARE(t.titles.join(QLatin1Char('|')), QStringLiteral("产品编码|滞销产品名称|上次销售时间|滞销天数|库存|单位"));
        QCOMPARE(Rows(t), rows);
    }
};

SALON_TEST_MAIN(TestStockReports)
#include "tst_stock_reports.moc"
