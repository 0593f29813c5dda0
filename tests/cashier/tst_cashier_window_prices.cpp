// The cashier window's part of pricing and commissions: "优惠金额" goes
// through the desk's check, and the service grid's employee columns carry
// the roles of their slots.
#include "cashier/forms/Unit_QT_SY.h"
#include "core/ListModel.h"
#include "core/TradeVariant.h"
#include "core/forms/ListGrid.h"
#include "support/CashierRows.h"
#include "support/CashierSetup.h"
#include "support/GridTyping.h"
#include "support/TestShop.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

namespace {
const QString Now = QStringLiteral("2026-06-02 15:00:00");

// A held walk-in bill of a cut at 100 and a shampoo at 58.
void HeldBill(TestShop &shop)
{
    // The head's sums must agree with the two lines below: 100 service + 58 product = 158, less a
    // reduction of 0, leaves 158 due.
    shop.exec("INSERT INTO XS_DAN (ID, DNO, KH_TYPE, DSTATUS, M_FWS, M_CPS, M_HJ, M_YH, M_YS, RU_MAN, RU_DATE) "
              "VALUES (1, 'XS2026060200000001', '1002', '1001', 100, 58, 158, 0, 158, 'admin', "
              "'2026-06-02 10:05:00')");
    shop.exec("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_JG, CP_COU, CP_YH, CP_HJ) VALUES "
              "('XS2026060200000001', '1001', 'F01', 100, 1, 1, 100), "
              "('XS2026060200000001', '1002', 'P01', 58, 1, 1, 58)");
}
} // namespace

class TestCashierWindowPrices : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void reductionAboveTheTotal()
    {
        // Locals are destroyed in reverse order, so the shop, clock and message script declared
        // before the window outlive it.
        TestShop shop;
        FixedClock clock(Now);
        ScriptedMsg msg;
        CashierRows::Fill(shop);
        HeldBill(shop);
        TForm_QT_SY w;
        w.show();
        w.prepare();
        QCOMPARE(w.desk().bill()->billNo(), QStringLiteral("XS2026060200000001"));

        // One hundredth above the total of 158.00, so the check is tried right at its limit.
        w.reductionBox()->setValue(158.01);
        QCOMPARE(msg.last(), CashierDesk::ReductionRefusedText);
        // A refusal has to undo the entry everywhere: in the box, in the amount due and in the
        // bill's own head.
        QCOMPARE(w.reductionBox()->value(), 0.0);
        QCOMPARE(w.dueBox()->text(), QStringLiteral("158.00"));
        QCOMPARE(w.desk().bill()->head().number("M_YH"), 0.0);

        // Emptied so that the next check proves the valid reduction raised no message; 158 - 8.5 =
        // 149.50.
        msg.clear();
        w.reductionBox()->setValue(8.5);
        QVERIFY(msg.shown.isEmpty());
        QCOMPARE(w.dueBox()->text(), QStringLiteral("149.50"));
    }

    // A total typed into a service line's "合计" under SY_SSWR "0": the cell
    // and the bill's amounts show it as stored, rounded as a computed total.
    void typedLineTotal()
    {
        TestShop shop;
        FixedClock clock(Now);
        ScriptedMsg msg;
        CashierRows::Fill(shop);
        CashierSetup::StoreSettings("SY_SSWR=0");
        HeldBill(shop);
        shop.dm.CanChangePrice = 1;
        TForm_QT_SY w;
        w.resize(1024, 768);
        w.show();
        w.prepare();
        ListModel *services = w.lineGrid(0)->model();
        // Looked up by field, so moving grid columns doesn't break the test; -1 remains if no
        // column has it.
        int column = -1;
        for (int c = 0; c < services->columnCount(); ++c)
            if (services->columns()[c].field == QLatin1String("CP_HJ")) column = c;
        QVERIFY(column >= 0);
        // As a double, 2.675 lies slightly below its decimal value, so 2.67 is expected, not 2.68.
        QVERIFY(TypeIntoCell(w.lineGrid(0)->view(), services->index(0, column), QStringLiteral("2.675")));
        QVERIFY(msg.shown.isEmpty());
        QCOMPARE(services->data(services->index(0, column), Qt::DisplayRole).toString(), QStringLiteral("2.67"));
        // Reads the bill rather than the cell text: an unrounded 2.675 hidden behind the display
        // would give 267.5 here.
        QCOMPARE(w.desk().bill()->lines(SalesBill::Service)[0].number("CP_HJ") * 100, 267.0);
        // The product line keeps its 58, so 2.67 + 58 = 60.67.
        QCOMPARE(w.dueBox()->text(), QStringLiteral("60.67"));
        // The screenshot is optional and its result isn't checked; save() doesn't create a missing
        // folder.
        if (!qEnvironmentVariableIsEmpty("SALON_SHOTS"))
            w.grab().save(qEnvironmentVariable("SALON_SHOTS") + QStringLiteral("/cashier-typed-total.png"));
    }

    void employeeColumnTitles()
    {
        TestShop shop;
        FixedClock clock(Now);
        ScriptedMsg msg;
        // Only slots 1 and 2 get a role. Slot 3 has none here, so its title falls back to 员工3.
        CashierSetup::StoreSettings("S_YG1=200;S_YG2=202");
        // Set before the window is built, since the titles are read right after construction,
        // without show() or prepare().
        shop.dm.TradeVariant = TradeVariant::Beauty;
        TForm_QT_SY w;
        const ListModel *services = w.lineGrid(0)->model();
        QStringList titles;
        for (const ListColumn &c : services->columns())
            if (c.field.startsWith(QLatin1String("TC_MAN"))) titles << c.title;
        QCOMPARE(titles, (QStringList{"提成1|美容师", "提成2|助理", "提成3|员工3"}));
    }
};

SALON_TEST_MAIN(TestCashierWindowPrices)
#include "tst_cashier_window_prices.moc"
