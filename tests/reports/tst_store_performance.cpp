// The store performance report over the report and money fixtures: the
// fixture day's row, an empty range, the requested split (a slot without a
// flag is not requested), a line whose item is gone, a category's unrounded
// average; and the window's columns, display and period line.
#include "core/ListModel.h"
#include "reports/StorePerformance.h"
#include "reports/forms/Unit_YY_RB.h"
#include "support/MoneyFixture.h"
#include "support/ReportFixture.h"
#include "support/TestShop.h"

#include <QDateEdit>
#include <QLabel>
#include <QtTest>

namespace {
const QDate June(2024, 6, 1);

// A second service category and, on 1 June, bill XS100 with three 03 lines
// worth 100 (the first requested, the others with empty or 0 flags) and bill
// XS101 with one line of an item no longer kept.
void LoadJune(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('03', '护理', 1)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FLB, FJG, FZT) VALUES ('F03', '面部护理', '03', 30, 1)"));
    shop.exec(QStringLiteral(
        "INSERT INTO XS_DAN (DNO, KH_TYPE, KH_NAME, KH_QK, KLY, C_MK, C_WK, DSTATUS, M_FWS, M_CPS, M_HJ, M_YH, M_YS, "
        "M_XJ, M_HY, M_XY, M_DJ, M_DX, M_KQ, M_MD, M_ZL, M_JC, RU_DATE, RU_MAN) VALUES "
        "('XS100', '1002', '散客', 1, 0, 0, 2, '1002', 100, 0, 100, 0, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0, "
        "'2024-06-01 10:00:00', 'admin'), "
        "('XS101', '1002', '散客', 1, 0, 1, 0, '1002', 50, 0, 50, 0, 50, 50, 0, 0, 0, 0, 0, 0, 0, 0, "
        "'2024-06-01 11:00:00', 'admin')"));
    shop.exec(QStringLiteral(
        "INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_JG, CP_COU, CP_YH, CP_HJ, JCXF, TC_MAN1, TC_KD1, TC_KD2, TC_KD3, RU_DATE) "
        "VALUES ('XS100', '1001', 'F03', 30, 1, 1, 30, 0, 'Y01', 1, NULL, NULL, '2024-06-01 10:00:00'), "
        "('XS100', '1001', 'F03', 30, 1, 1, 30, 0, 'Y01', NULL, NULL, NULL, '2024-06-01 10:00:00'), "
        "('XS100', '1001', 'F03', 40, 1, 1, 40, 0, 'Y02', 0, 0, NULL, '2024-06-01 10:00:00'), "
        "('XS101', '1001', 'F99', 50, 1, 1, 50, 0, 'Y02', NULL, NULL, NULL, '2024-06-01 11:00:00')"));
}

struct Shop : TestShop
{
    Shop()
    {
        ReportFixture::Load(*this);
        MoneyFixture::Load(*this);
        LoadJune(*this);
    }
};

QStringList Texts(const StorePerformance::Figures &f)
{
    QStringList out;
    for (const auto &[name, value] : StorePerformance::Fields(f))
        out << name + QLatin1Char('=') + QString::number(value.toDouble(), 'g', 10);
    return out;
}
} // namespace

class TestStorePerformance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void categoriesInCreationOrder()
    {
        Shop shop;
        // Made after 03 but with a lower code: it still comes last.
        shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('00', '美甲', 1)"));
        QStringList names;
        for (const auto &c : StorePerformance::ServiceCategories(shop.db())) names << c.code + c.name;
        QCOMPARE(names, (QStringList{"01美发", "03护理", "00美甲"}));
    }

    void figures_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("fields");
        // The 15th: XS004 is held; XS005's line is dated the 14th, so it
        // counts in T8 (by bill) but not in category 01 (by line). TC_KD3 is
        // empty on every line: the unflagged slots still count as not
        // requested. Cash: bills 300 - 32 + 100 - 0.5, card issue 300 + 200,
        // deposit 100 + 0, repayment 50, other income 60. Expense: 45.5 +
        // points 20 + refund 120.5 + stock-in 200.
        QTest::newRow("the fixture day")
            << ReportFixture::Day << ReportFixture::Day
            << QStringList{"T1=5",   "T3=500",  "T4=70",   "T5=100",  "T6=386",     "T7=1077.5", "T8=800",
                           "T9=5",   "T10=160", "T11=88",  "T12=1",   "T13=88",     "T14=712",   "T15=4",
                           "T16=178", "S1=712", "S2=4",    "S3=178",  "S4=0",       "S5=0",      "S6=0"};
        QTest::newRow("a range without sales")
            << QDate(2024, 5, 1) << QDate(2024, 5, 31)
            << QStringList{"T1=0",  "T3=0",  "T4=0",  "T5=0",  "T6=0",  "T7=0",  "T8=0", "T9=0", "T10=0", "T11=0",
                           "T12=0", "T13=0", "T14=0", "T15=0", "T16=0", "S1=0",  "S2=0", "S3=0", "S4=0",  "S5=0",
                           "S6=0"};
        // One requested line and three others (two with empty or 0 flags, one
        // of a deleted item, counted in T8 and no category); category 03 holds
        // 100 over 3 lines.
        QTest::newRow("June")
            << June << June
            << QStringList{"T1=3",   "T3=0",       "T4=0",  "T5=0",    "T6=0",  "T7=150", "T8=150",
                           "T9=3",   "T10=50",     "T11=30", "T12=1",  "T13=30", "T14=120", "T15=3",
                           "T16=40", "S1=0",       "S2=0",  "S3=0",    "S4=100", "S5=3",  "S6=33.33333333"};
    }
    void figures()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, fields);
        Shop shop;
        const auto categories = StorePerformance::ServiceCategories(shop.db());
        QCOMPARE(Texts(StorePerformance::Compute(shop.db(), from, to, categories)), fields);
    }

    void averagesRoundToTwoDecimals()
    {
        Shop shop;
        // A third guest on XS100: 150 over 4 guests is 37.5; 120 over 3 lines 40.
        shop.exec(QStringLiteral("UPDATE XS_DAN SET C_MK = 1 WHERE DNO = 'XS100'"));
        shop.exec(QStringLiteral("UPDATE XS_CPS SET CP_HJ = 40.01 WHERE DNO = 'XS100' AND CP_JG = 40"));
        const auto f = StorePerformance::Compute(shop.db(), June, June, {});
        QCOMPARE(f.serviceAverage, 37.5);
        QCOMPARE(f.unrequestedAverage, 40.0); // 120.01 / 3
        QVERIFY(f.categories.isEmpty());
    }

    void window()
    {
        Shop shop;
        TForm_DYJ_BILL w;
        w.setProperty("ReportTitle", QStringLiteral("营业业绩报表(店面)"));
        QCOMPARE(w.windowTitle(), QStringLiteral("营业业绩报表(店面)"));
        QCOMPARE(w.titleBand()->text(), QStringLiteral("营业业绩报表(店面)"));
        ListModel *m = w.model();
        QStringList titles;
        for (int c = 0; c < m->columnCount(); ++c) titles << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(titles, (QStringList{"总客数", "服务业绩", "外卖业绩", "开卡业绩", "存款业绩", "现金收入", "总支出",
                                      "服务业绩|业绩", "服务业绩|客数", "服务业绩|客单价", "指定客|业绩",
                                      "指定客|客数", "指定客|客单价", "非指定客|业绩", "非指定客|客数",
                                      "非指定客|客单价", "美发|业绩", "美发|客数", "美发|客单价", "护理|业绩",
                                      "护理|客数", "护理|客单价"}));

        w.fromBox()->setDate(June);
        w.toBox()->setDate(June);
        w.query();
        QCOMPARE(m->rowCount(), 1);
        QStringList shown;
        for (int c = 0; c < m->columnCount(); ++c) shown << m->data(m->index(0, c), Qt::DisplayRole).toString();
        QCOMPARE(shown, (QStringList{"3", "150.00", "0.00", "0.00", "0.00", "150.00", "0.00", "150.00", "3", "50.00",
                                     "30.00", "1", "30.00", "120.00", "3", "40.00", "0.00", "0", "0.00", "100.00",
                                     "3", "33.33"}));
        if (qEnvironmentVariableIsSet("SHOT")) {
            w.show();
            QTest::qWait(100);
            w.grab().save(qEnvironmentVariable("SHOT"));
        }
        QCOMPARE(w.periodLine(), QStringLiteral("统计月份：2024-06-01 至 2024-06-01"));
    }
};

QTEST_MAIN(TestStorePerformance)
#include "tst_store_performance.moc"
