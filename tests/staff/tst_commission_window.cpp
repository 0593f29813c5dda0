// The commission window: what each page shows of the shared rate panel, the
// cost switches stored at once, positions added to the current row, and the
// progressive tier dialog.
#include "core/forms/ListGrid.h"
#include "staff/Commissions.h"
#include "staff/forms/Unit_BASE_YGTCSET.h"
#include "staff/forms/Unit_LJ_Set.h"
#include "support/TestShop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {
// Kept small on purpose of the checks: one service, one progressive tier and three positions, so
// the first row of a page is also its only one and "current row" is unambiguous.
void fill(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('A', '洗护', 1), ('C', '洗发水', 2)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FLB, FJG, FCB, FCBFS) VALUES ('1', '洗发', 'A', 20, 0, '1001')"));
    shop.exec(QStringLiteral("INSERT INTO BASE_DICT (BM, NAME, DLB) VALUES ('1000', '发型师', 5), ('1001', '助理', 5), "
                             "('1002', '-', 5)"));
    // The tier has ID 7, a number used by no other row here, so a rate stored under BM 7 must have
    // come from this tier. tierDialogRefuses() also uses it as the duplicate.
    shop.exec(QStringLiteral("INSERT INTO YG_TC_LJ_SET (ID, YJ_ST, YJ_ED, LB, TLB) VALUES (7, 0, 1000, 4, 'S1002')"));
}

// Items are found by the code in their user data, not by the name shown. A code that is not in the
// list checks nothing and gives no error.
void checkPosition(TForm_BASE_YGTCSET &w, const QString &code)
{
    for (int i = 0; i < w.positionList()->count(); ++i)
        if (w.positionList()->item(i)->data(Qt::UserRole).toString() == code)
            w.positionList()->item(i)->setCheckState(Qt::Checked);
}
} // namespace

// The window is built without a database argument, yet it shows the shop's rows. The TestShop must
// therefore exist before the window and outlive it, which the order of the local variables
// ensures.
class TestCommissionWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // RunDialog is static and the lambda set in addTier() captures locals by reference. Clearing
    // it after each test function keeps a later dialog from calling into variables that are gone.
    void cleanup() { TForm_LJ_Set::RunDialog = {}; }

    void pages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("lower");
        QTest::addColumn<bool>("cashTab");
        QTest::addColumn<bool>("cardTab");
        QTest::addColumn<bool>("chooser");
        QTest::addColumn<QString>("firstPosition"); // of the cash grid's position list
        // Only the services page offers "全部职务" ahead of the real positions.
        QTest::newRow("services") << 0 << "服务提成" << true << true << true << true << "全部职务";
        QTest::newRow("products") << 1 << "销售产品提成" << true << false << true << false << "发型师";
        // The lower panel is hidden here, yet the cash tab is expected visible: isTabVisible()
        // reports the tab's own setting, not whether its panel can be seen.
        QTest::newRow("card types") << 2 << "会员卡提成" << false << true << false << false << "发型师";
        QTest::newRow("progressive") << 3 << "累进提成" << true << true << false << true << "发型师";
        QTest::newRow("turnover") << 4 << "店营业额提成" << true << true << false << true << "发型师";
    }
    void pages()
    {
        QFETCH(int, page);
        QFETCH(QString, title);
        QFETCH(bool, lower);
        QFETCH(bool, cashTab);
        QFETCH(bool, cardTab);
        QFETCH(bool, chooser);
        QFETCH(QString, firstPosition);
        TestShop shop;
        fill(shop);
        TForm_BASE_YGTCSET w;
        // isVisible() is false for children of a window that has not been shown, so the checks
        // below need this call.
        w.show();
        QCOMPARE(w.pages()->currentIndex(), 0);
        // For page 0 this changes nothing and sends no signal, so that row checks the state the
        // window sets up when it opens.
        w.pages()->setCurrentIndex(page);
        QCOMPARE(w.titleLabel()->text(), QStringLiteral("当前提成项目 - ") + title);
        QCOMPARE(w.lowerPanel()->isVisible(), lower);
        QCOMPARE(w.rateTabs()->isTabVisible(0), cashTab);
        QCOMPARE(w.rateTabs()->isTabVisible(1), cardTab);
        QCOMPARE(w.positionChooser()->isVisible(), chooser);
        QCOMPARE(w.cashRates()->columns()[0].pick->items().first().name, firstPosition);
        QCOMPARE(w.positionList()->count(), 2); // the hidden "-" is not offered
    }

    void switches()
    {
        TestShop shop;
        ScriptedMsg msg;
        TForm_BASE_YGTCSET w;
        QVERIFY(!w.serviceCostBox()->isChecked());
        QVERIFY(!w.serviceAfterBox()->isEnabled());
        // There is no save step in this test: each click must reach the parameter table by itself.
        // Checking the cost box also enables the choice between before and after.
        w.serviceCostBox()->click();
        QVERIFY(w.serviceAfterBox()->isEnabled());
        w.serviceAfterBox()->click();
        w.consumablesBox()->click();
        // The default passed in differs from the expected value, so a parameter that was not
        // stored fails the check instead of passing by its default.
        QCOMPARE(shop.dm.GetSysParam(QStringLiteral("KCB"), QStringLiteral("0")), QStringLiteral("1"));
        QCOMPARE(shop.dm.GetSysParam(QStringLiteral("TC_KCB1"), QStringLiteral("1")), QStringLiteral("2"));
        QCOMPARE(shop.dm.GetSysParam(QStringLiteral("TC_KCL"), QStringLiteral("0")), QStringLiteral("1"));
        w.serviceCostBox()->click();
        QVERIFY(!w.serviceBeforeBox()->isEnabled());
        QCOMPARE(shop.dm.GetSysParam(QStringLiteral("KCB"), QStringLiteral("1")), QStringLiteral("0"));
        QCOMPARE(shop.dm.GetSysParam(QStringLiteral("CPKCB"), QStringLiteral("1")), QStringLiteral("1")); // untouched
    }

    // The pair lb and bm shows where a rate belongs: a service's rate is kept as kind 1 under its
    // code, a progressive tier's as kind 5 under its ID.
    void positionsForCurrentRow_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("lb");
        QTest::addColumn<QString>("bm");
        QTest::newRow("service item") << 0 << 1 << "1";
        QTest::newRow("progressive tier") << 3 << 5 << "7";
    }
    void positionsForCurrentRow()
    {
        QFETCH(int, page);
        QFETCH(int, lb);
        QFETCH(QString, bm);
        TestShop shop;
        fill(shop);
        TForm_BASE_YGTCSET w;
        w.pages()->setCurrentIndex(page);
        checkPosition(w, QStringLiteral("1001"));
        w.addPositions();
        // The second call must not add the position again. A duplicate would show in the joined
        // text as a second entry after a comma.
        w.addPositions();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(LB || ':' || BM || ':' || YBM) FROM YG_TC_SET")).toString(),
                 QStringLiteral("%1:%2:1001").arg(lb).arg(bm));
        QCOMPARE(w.cashRates()->rowCount(), 1);
    }

    void addTier_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("tiers");
        QTest::newRow("OK") << true << 2;
        QTest::newRow("cancel") << false << 1;
    }
    void addTier()
    {
        QFETCH(bool, accept);
        QFETCH(int, tiers);
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        TForm_BASE_YGTCSET w;
        w.pages()->setCurrentIndex(3);
        QString shownKey;
        // Takes the place of running the dialog modally, which would wait for a user. It fills in
        // the fields and returns the result code that addTier() acts on.
        TForm_LJ_Set::RunDialog = [&](TForm_LJ_Set &d) {
            d.lowerBox()->setText(QStringLiteral("0"));
            d.upperBox()->setText(QStringLiteral("1000"));
            d.subjectBox()->setCurrentIndex(0); // 服务类别
            // The key is read before the cancel branch, so both cases check it. "1A" is subject 1
            // followed by category code A.
            shownKey = d.categoryBox()->currentData().toString();
            if (!accept) return int(QDialog::Rejected);
            d.confirm();
            // The result is taken from the dialog and not assumed, so a tier refused by confirm()
            // would not pass as accepted.
            return d.result();
        };
        w.addTier();
        QCOMPARE(shownKey, QStringLiteral("1A"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM YG_TC_LJ_SET")).toInt(), tiers);
        // The grid must follow the table without the page being opened again.
        QCOMPARE(w.upperGrid(3)->model()->rowCount(), tiers);
        // ID 7 is the seeded tier, so this reads the new one: subject 1 joined with key "1A" gives
        // "11A".
        if (accept)
            QCOMPARE(shop.scalar(QStringLiteral("SELECT LB || TLB FROM YG_TC_LJ_SET WHERE ID <> 7")).toString(),
                     QStringLiteral("11A"));
        QVERIFY(msg.shown.isEmpty());
    }

    // The dialog keeps itself open on a refused tier.
    void tierDialogRefuses()
    {
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        TForm_LJ_Set d;
        // Subject, key and bounds repeat stored tier 7. TierId is not set yet, so the dialog
        // treats this as a new tier and must refuse it as a duplicate.
        d.Subject = 4;
        d.CategoryKey = QStringLiteral("S1002");
        d.LowerText = QStringLiteral("0");
        d.UpperText = QStringLiteral("1000");
        d.show();
        // Subject 4 has a fixed key, so there is no category to choose.
        QVERIFY(!d.categoryBox()->isVisible());
        d.confirm();
        QCOMPARE(msg.last(), QStringLiteral("记录重复,请重新录入。"));
        QVERIFY(d.isVisible());
        // With its own ID the tier no longer counts as its own duplicate, so the same values are
        // accepted and the dialog closes.
        d.TierId = 7; // the tier itself
        d.confirm();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The key must come through confirm() unchanged although the category box was hidden.
        QCOMPARE(d.CategoryKey, QStringLiteral("S1002"));
    }
};

SALON_TEST_MAIN(TestCommissionWindow)
#include "tst_commission_window.moc"
