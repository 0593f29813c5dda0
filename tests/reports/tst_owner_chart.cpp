// The owner's chart over the report and money fixtures: the four figures of
// a year, a year without data, a negative profit, the year's edge and held
// bills, a deposit paid two ways; and the window's bars, labels and titles.
#include "core/Database.h"
#include "reports/OwnerChart.h"
#include "reports/forms/Unit_LB_JC.h"
#include "support/MoneyFixture.h"
#include "support/ReportFixture.h"
#include "support/TestShop.h"
#include "support/TestSupport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QSpinBox>
#include <QtTest>

namespace {
struct Shop : TestShop
{
    Shop()
    {
        ReportFixture::Load(*this);
        MoneyFixture::Load(*this);
        // A bill settled on the last evening of 2023, an expense above April's
        // income, and a May deposit paid half in cash, half by bank card.
        exec(QStringLiteral(
            "INSERT INTO XS_DAN (DNO, KH_TYPE, KH_NAME, KH_QK, KLY, C_MK, C_WK, DSTATUS, M_FWS, M_CPS, M_HJ, M_YH, "
            "M_YS, M_XJ, M_HY, M_XY, M_DJ, M_DX, M_KQ, M_MD, M_ZL, M_JC, RU_DATE, RU_MAN) VALUES "
            "('XS200', '1002', '散客', 1, 0, 1, 0, '1002', 88, 0, 88, 0, 88, 88, 0, 0, 0, 0, 0, 0, 0, 0, "
            "'2023-12-31 23:30:00', 'admin'), "
            "('XS201', '1002', '散客', 1, 0, 1, 0, '1002', 88, 0, 88, 0, 88, 88, 0, NULL, 0, 0, 0, 0, 0, 0, "
            "'2024-04-03 10:00:00', 'admin')"));
        exec(QStringLiteral("INSERT INTO SZ_DAN (BM, LB, SZ_MONEY, OPT_MAN, MDATE) VALUES "
                            "('Z2', '1002', 500, 'admin', '2024-04-02 09:00:00'), "
                            "('Z1', '1001', 12.346, 'admin', '2024-04-02 10:00:00')"));
        exec(QStringLiteral("INSERT INTO KHCARD_LOG (KST, BM, CARDNO, KHNAME, HYCARD, MDATE, OPT_MAN, KYE, KCK, SCK, SXY) "
                            "VALUES (4, 'K100', '8001', '王芳', 'C1', '2024-05-20 11:00:00', 'admin', 900, 300, 150, 150)"));
    }
};

using Months = OwnerChart::Months;

Months Only(std::initializer_list<std::pair<int, double>> values)
{
    Months m{};
    for (const auto &[month, value] : values) m[month - 1] = value;
    return m;
}
} // namespace

class TestOwnerChart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void months_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("mode");
        QTest::addColumn<Months>("months");
        // March income: other 60, bills (bank + cash - change) 663.75, card
        // issue and deposit 600, repayment 80. April: XS201 has no bank
        // amount and adds nothing; other income 12.346 rounds to 12.35.
        QTest::newRow("income") << 2024 << int(OwnerChart::Income)
                                << Only({{3, 1403.75}, {4, 12.35}, {5, 300}});
        QTest::newRow("expense") << 2024 << int(OwnerChart::Expense) << Only({{3, 386}, {4, 500}});
        QTest::newRow("profit") << 2024 << int(OwnerChart::Profit)
                                << Only({{3, 1017.75}, {4, -487.65}, {5, 300}});
        // The held XS004 never counts; XS200 belongs to December 2023.
        QTest::newRow("settled bills") << 2024 << int(OwnerChart::SettledBills) << Only({{3, 7}, {4, 1}});
        QTest::newRow("settled bills of the year before") << 2023 << int(OwnerChart::SettledBills)
                                                          << Only({{12, 1}});
        for (int mode = 1; mode <= 4; ++mode)
            QTest::addRow("a year without data, mode %d", mode) << 2025 << mode << Months{};
    }
    void months()
    {
        QFETCH(int, year);
        QFETCH(int, mode);
        QFETCH(Months, months);
        Shop shop;
        const Months got = OwnerChart::Compute(shop.db(), year, mode);
        for (int m = 0; m < 12; ++m) QCOMPARE(qRound64(got[m] * 100), qRound64(months[m] * 100));
    }

    void window()
    {
        Shop shop;
        TForm_LB_JC w;
        w.setProperty("ReportTitle", QStringLiteral("利润分析"));
        w.setProperty("ChartMode", 3);
        QCOMPARE(w.windowTitle(), QStringLiteral("利润分析"));
        QCOMPARE(w.yearBox()->minimum(), 2000);
        QCOMPARE(w.yearBox()->maximum(), 3000);
        w.yearBox()->setValue(2024);
        w.query();
        QCOMPARE(w.chart()->title(), QStringLiteral("2024年利润分析"));
        QCOMPARE(w.series()->count(), 1);
        QBarSet *bars = w.series()->barSets().first();
        QCOMPARE(bars->count(), 12);
        QCOMPARE(bars->at(3), -487.65);
        QCOMPARE(bars->color(), QColor(Qt::red));
        QVERIFY(w.series()->isLabelsVisible());
        auto *axis = qobject_cast<QBarCategoryAxis *>(w.chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        QCOMPARE(axis->categories().first(), QStringLiteral("1月"));
        QCOMPARE(axis->categories().last(), QStringLiteral("12月"));

        // A failed query leaves no bars and says why.
        if (qEnvironmentVariableIsSet("SHOT")) {
            w.resize(900, 600);
            w.show();
            QTest::qWait(200);
            w.grab().save(qEnvironmentVariable("SHOT"));
        }
        ScriptedMsg msg;
        shop.exec(QStringLiteral("ALTER TABLE SZ_DAN RENAME TO SZ_DAN_OLD"));
        w.query();
        QCOMPARE(w.series()->count(), 0);
        QVERIFY2(msg.last().startsWith(QStringLiteral("操作失败：")), qPrintable(msg.last()));
    }
};

QTEST_MAIN(TestOwnerChart)
#include "tst_owner_chart.moc"
