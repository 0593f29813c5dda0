// The money and stock reports in the report window: report 6 with its wide
// amount column, 9900 for the administrator over everyone's takings, the
// daily income list, and 25 listing at once when the window opens.
#include "core/forms/ListGrid.h"
#include "reports/ReportModel.h"
#include "reports/forms/Unit_PrintReport.h"
#include "support/MoneyFixture.h"
#include "support/ReportFixture.h"
#include "support/TestShop.h"

#include <QCheckBox>
#include <QTableView>

// Drives the real report window over both fixtures. Each test builds a Shop, opens a TForm_Report
// through open and checks the model's rows and the grid's column widths. Most reports need an
// explicit runQuery, whereas 25 fills the model as soon as the window is shown. The empty list of
// shown messages proves that the run raised no complaint.
class TestMoneyReportWindow : public QObject
{
    Q_OBJECT

    struct Shop
    {
        TestShop shop;
        FixedClock clock{QStringLiteral("2024-03-15 20:00:00")};
        // Collects messages in shown, so a refused query turns into a failed check.
        ScriptedMsg msg;
        Shop()
        {
            ReportFixture::Load(shop);
            MoneyFixture::Load(shop);
            // Name and number are set together: 9900 offers everyone's takings to the
            // administrator, user 1.
            shop.dm.CurUser = QStringLiteral("admin");
            shop.dm.CurUserID = 1;
        }
    };

    // Number and title go in before show, because a report that lists on opening already needs
    // them then.
    static void open(TForm_Report &w, int no, const QString &title)
    {
        w.ReportNo = no;
        w.ReportTitle = title;
        w.show();
    }

private Q_SLOTS:
    void takingsWithAWideAmountColumn()
    {
        Shop s;
        TForm_Report w;
        open(w, 6, QStringLiteral("营业收入对帐报表"));
        w.runQuery();
        QVERIFY(s.msg.shown.isEmpty());
        QCOMPARE(w.model()->rowCount(), 15);
        QCOMPARE(w.model()->displayText(9, 0), QStringLiteral("现金银行卡合计"));
        // Report 6 has a fixed width for the amounts, while the two tests below compare against
        // the measured text.
        QCOMPARE(w.grid()->view()->columnWidth(1), 100);
    }

    void everyonesTakingsForTheAdministrator()
    {
        Shop s;
        TForm_Report w;
        open(w, 9900, QStringLiteral("收银员结账报表"));
        w.allCashiersBox()->setChecked(true);
        w.runQuery();
        QVERIFY(s.msg.shown.isEmpty());
        // 18 rows, since the closing row with the cashier's name is absent when everyone is
        // chosen.
        QCOMPARE(w.model()->rowCount(), 18);
        QCOMPARE(w.model()->displayText(17, 0), QStringLiteral("毛利"));
        // The amounts are read whole at the shift change.
        const QFontMetrics fm(w.grid()->view()->font());
        for (int r = 0; r < w.model()->rowCount(); ++r)
            QVERIFY(w.grid()->view()->columnWidth(1) >= fm.horizontalAdvance(w.model()->displayText(r, 1)) + 6);
        // Setting SHOT to a file path saves a picture of the window; unset, nothing is written.
        if (qEnvironmentVariableIsSet("SHOT")) w.grab().save(qEnvironmentVariable("SHOT"));
    }

    void dailyIncome()
    {
        Shop s;
        TForm_Report w;
        open(w, 26, QStringLiteral("日常收入明细报表"));
        w.runQuery();
        QVERIFY(s.msg.shown.isEmpty());
        QCOMPARE(w.model()->rowCount(), 10);
        QCOMPARE(w.model()->displayText(9, 0), QStringLiteral("合计"));
        // The day's total under "金额" and the login names under "操作员" show whole.
        const QFontMetrics fm(w.grid()->view()->font());
        for (int c : {2, 3})
            for (int r = 0; r < w.model()->rowCount(); ++r)
                QVERIFY(w.grid()->view()->columnWidth(c) >= fm.horizontalAdvance(w.model()->displayText(r, c)) + 6);
        if (qEnvironmentVariableIsSet("SHOT26")) w.grab().save(qEnvironmentVariable("SHOT26"));
    }

    void expiredProductsListedAtOnce()
    {
        Shop s;
        // Both updates must precede open, as no later runQuery would pick them up.
        s.shop.exec(QStringLiteral("UPDATE BASE_CP SET FBZQ = 12 WHERE BM = 'P01'"));
        s.shop.exec(QStringLiteral("UPDATE JXC_CPS SET SC_DATE = '2022-01-01 00:00:00' WHERE CP_DNO = 'RK001'"));
        TForm_Report w;
        open(w, 25, QStringLiteral("产品保质到期统计表"));
        QVERIFY(s.msg.shown.isEmpty());
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->displayText(0, 0), QStringLiteral("RK001"));
    }
};

SALON_TEST_MAIN(TestMoneyReportWindow)
#include "tst_money_report_window.moc"
