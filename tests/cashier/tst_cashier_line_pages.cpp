// The line entry row of the cashier window: the quick entry and its modes,
// the buttons' refusals.
#include "cashier/forms/Unit_QT_SY.h"
#include "support/CashierRows.h"
#include "support/TestShop.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

namespace {
const QString Now = QStringLiteral("2026-06-02 15:00:00");

void Grab(QWidget &w, const QString &name)
{
    if (qEnvironmentVariableIsEmpty("SALON_SHOTS")) return;
    QCoreApplication::processEvents();
    w.grab().save(qEnvironmentVariable("SALON_SHOTS") + '/' + name + ".png");
}
} // namespace

class TestCashierLinePages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quickEntryAndPages()
    {
        TestShop shop;
        FixedClock clock(Now);
        ScriptedMsg msg;
        CashierRows::Fill(shop);
        shop.exec("UPDATE BASE_CP SET FTM = '6901' WHERE BM = 'P01'");
        TForm_QT_SY w;
        w.show();
        w.prepare();
        w.button(QStringLiteral("开单[F2]"))->click();
        QVERIFY(w.desk().bill());
        QLineEdit *quick = w.quickEntry();
        QVERIFY(quick->isEnabled());
        QVERIFY(!quick->isReadOnly());

        // An unknown bar code: nothing appended, the edit cleared.
        QTest::keyClicks(quick, "0000");
        QTest::keyClick(quick, Qt::Key_Return);
        QCOMPARE(quick->text(), QString());
        QVERIFY(w.desk().bill()->lines(SalesBill::Product).isEmpty());
        QTest::keyClicks(quick, "6901");
        QTest::keyClick(quick, Qt::Key_Return);
        QCOMPARE(quick->text(), QString());
        QCOMPARE(w.desk().bill()->lines(SalesBill::Product).size(), 1);
        QVERIFY(w.button(QStringLiteral("挂单[F7]"))->isEnabled());

        // "删除" of a consumable on an empty page, "增加" without a service.
        w.button(QStringLiteral("增加"))->click();
        QCOMPARE(msg.last(), CashierDesk::NoServiceLineText);

        w.desk().AppendService(CashierRows::Cut);
        w.desk().SetSlotEmployee(SalesBill::Service, 0, 1, CashierRows::StylistA);
        w.desk().AppendConsumable(0, CashierRows::Dye);
        w.desk().bill()->line(SalesBill::Service, 0).set("PJ1", "1001");
        w.refresh();
        for (int p = 0; p < w.linePages()->count(); ++p) {
            w.linePages()->setCurrentIndex(p);
            Grab(w, QStringLiteral("line-page-%1").arg(p));
        }

        // F5 on the product page deletes the product line.
        w.linePages()->setCurrentIndex(1);
        w.button(QStringLiteral("删除产品[F5]"))->click();
        QVERIFY(w.desk().bill()->lines(SalesBill::Product).isEmpty());

        // "简码" makes the edit read-only.
        for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("简码")) b->click();
        QVERIFY(quick->isReadOnly());
    }
};

QTEST_MAIN(TestCashierLinePages)
#include "tst_cashier_line_pages.moc"
