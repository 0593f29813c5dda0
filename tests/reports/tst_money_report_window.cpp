// The takings reports in the report window: report 6 with its wide amount
// column, and 9900 for the administrator over everyone's takings.
#include "core/forms/ListGrid.h"
#include "reports/ReportModel.h"
#include "reports/forms/Unit_PrintReport.h"
#include "support/MoneyFixture.h"
#include "support/ReportFixture.h"
#include "support/TestShop.h"

#include <QCheckBox>
#include <QTableView>

class TestMoneyReportWindow : public QObject
{
    Q_OBJECT

    struct Shop
    {
        TestShop shop;
        FixedClock clock{QStringLiteral("2024-03-15 20:00:00")};
        ScriptedMsg msg;
        Shop()
        {
            ReportFixture::Load(shop);
            MoneyFixture::Load(shop);
            shop.dm.CurUser = QStringLiteral("admin");
            shop.dm.CurUserID = 1;
        }
    };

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
        QCOMPARE(w.model()->rowCount(), 18);
        QCOMPARE(w.model()->displayText(17, 0), QStringLiteral("毛利"));
        QCOMPARE(w.grid()->view()->columnWidth(1), 100);
        if (qEnvironmentVariableIsSet("SHOT")) w.grab().save(qEnvironmentVariable("SHOT"));
    }
};

SALON_TEST_MAIN(TestMoneyReportWindow)
#include "tst_money_report_window.moc"
