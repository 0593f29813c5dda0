// Every write of the counter and the back office that gives up because
// another program holds the database's write lock past the busy timeout:
// nothing is written, and the user is told so in the shop's words, never
// with the database's own text or as a fault of the bill.
#include "cashier/Cancellation.h"
#include "cashier/CommissionRecalc.h"
#include "cashier/HeldBills.h"
#include "cashier/Settlement.h"
#include "catalogue/StockDocuments.h"
#include "core/Clock.h"
#include "core/ListModel.h"
#include "support/OtherProgram.h"
#include "support/SettlementFixture.h"

using namespace SettlementFixture;

namespace {
// A held walk-in bill with a manual number, a cut and a shampoo.
QString HoldWalkIn(CashierDesk &desk, const QString &manualNo)
{
    // The new bill becomes the desk's current one, so a bill held earlier stays in the database
    // and the last one held is the one later clicks act on.
    desk.BtnNewClick();
    SalesBill &bill = *desk.bill();
    bill.head().set("M_SDNO", manualNo);
    AddLine(bill, SalesBill::Service, CashierRows::Cut, 100, 1);
    AddLine(bill, SalesBill::Product, CashierRows::Shampoo, 58, 1);
    // Holding writes the bill. A refused hold gives an empty string, otherwise the number is read
    // from the desk's bill after the write.
    if (!desk.Btn_GdClick()) return {};
    return desk.bill()->billNo();
}
} // namespace

// One data-driven test takes each write through the same course: prepare its starting state, try
// it under another program's lock, compare the database with a snapshot, then repeat it with the
// lock gone.
class TestBusyWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every data row, so a clock fixed in one row does not carry over into
    // the next.
    void cleanup() { Clock::setFixed(QDateTime()); }

    void busyDatabase_data()
    {
        QTest::addColumn<QString>("write");
        // The name is both the row's tag and the key the test body compares. Names starting with
        // "settle" or "stock document" share branches, and a name no branch knows would run the
        // recalculation without its setup rows.
        for (const char *w : {"hold", "settle walk-in", "settle member", "merge", "cancel", "correction save",
                              "stock document save", "stock document delete", "recalculation"})
            QTest::newRow(w) << w;
    }
    void busyDatabase()
    {
        QFETCH(QString, write);
        DeskShop d("");
        auto &[shop, clock, msg, prompts, desk] = d;
        // The program keeps SQLite's wait of 5 s; the test gives up at once.
        shop.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
        // Default for the rows that settle a bill; the member row replaces it with payment by
        // card.
        prompts.pay = PayAll(Field::Cash);

        // What each write starts from, written before the other program comes.
        ListModel corrections(shop.db(), QStringLiteral("XS_DAN"));
        // The list and the stock objects live outside the branches because preparation, the locked
        // attempt and the retry all work on the same instances.
        StockDocuments::Picks picks;
        StockDocuments::Head stockHead = StockDocuments::NewHead(StockDocuments::StockIn, false);
        StockDocuments::LineModel stockLines(shop.db(), StockDocuments::StockIn, picks);
        if (write == QLatin1String("hold")) {
            desk.BtnNewClick();
            AddLine(*desk.bill(), SalesBill::Service, CashierRows::Cut, 100, 1);
        } else if (write == QLatin1String("settle walk-in")) {
            HoldWalkIn(desk, QStringLiteral("A1"));
        } else if (write == QLatin1String("settle member")) {
            FullBill(shop, desk);
            prompts.pay = PayAll(Field::Card);
        } else if (write == QLatin1String("merge")) {
            HoldWalkIn(desk, QStringLiteral("A1"));
            HoldWalkIn(desk, QStringLiteral("C1"));
            // C1 was held last and is therefore the current bill, the one A1 is merged under.
            BillMerge merge(desk.bill()->head().number("M_YS"), QStringLiteral("C1"));
            QCOMPARE(merge.Add(shop.db(), QStringLiteral("A1")), QString());
            prompts.mergeRows = merge.rows();
        } else if (write == QLatin1String("cancel")) {
            HoldWalkIn(desk, QStringLiteral("A1"));
            // Only a settled bill can be cancelled, so this settlement has to succeed before the
            // lock is taken.
            QVERIFY(desk.Btn_JSClick());
        } else if (write == QLatin1String("correction save")) {
            HoldWalkIn(desk, QStringLiteral("A1"));
            BillCorrection::SetupList(corrections);
            BillCorrection::Load(corrections, BillCorrection::ByManualNo(QStringLiteral("A1")));
            QCOMPARE(corrections.rowCountLoaded(), 1);
            // The new number stays an unsaved edit in the list; writing it is left to Save under
            // the lock.
            BillCorrection::SetManualNo(corrections, 0, QStringLiteral("A2"));
        } else if (write.startsWith(QLatin1String("stock document"))) {
            stockLines.load(stockHead.RU_DNO);
            // addProducts gives the row whose quantity is then set to 2.
            stockLines.setValue(stockLines.addProducts({CashierRows::Shampoo}, stockHead.RU_DNO),
                                QStringLiteral("CP_COU"), 2);
            // Deletion needs a stored document, while the save row keeps its first save for the
            // locked attempt.
            if (write == QLatin1String("stock document delete")) QVERIFY(StockDocuments::Save(stockHead, stockLines));
        } else if (write == QLatin1String("recalculation")) {
            shop.exec("INSERT INTO YG_TC_SET (LB, BM, YBM, FTC, FTCFS, FDK, FDKFS) VALUES "
                      "(1, 'F01', '0', 5, '1001', 8, '1001')");
            // The bill's date, 2026-06-02, is the last day of the range 2026-06-01 to 2026-06-02
            // given to Generate.
            shop.exec("INSERT INTO XS_DAN (DNO, KH_TYPE, DSTATUS, RU_DATE) VALUES "
                      "('XS9', '1002', '1002', '2026-06-02 09:00:00')");
            shop.exec("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_COU, CP_JG, CP_YH, CP_HJ, TC_MAN1, ZW1, TC1) "
                      "VALUES ('XS9', '1001', 'F01', 1, 100, 1, 100, 'E01', '1001', 99)");
        }
        // Messages from the preparation are dropped here, and the answers to the confirmations are
        // queued afterwards.
        msg.clear();
        if (write == QLatin1String("recalculation")) {
            msg.answer(true);
            msg.answer(true);
        }
        if (write == QLatin1String("stock document delete")) msg.answer(true);
        // Taken after all preparation, so a difference found later can only come from the
        // attempted write.
        const QString before = Snapshot(shop, {"BASE_LOG"});
        const CashierDesk::Actions actionsBefore = desk.ApplyBillState();

        // Starts as true so that the check below passes only if the write itself reported failure.
        bool done = true;
        {
            // The lock lasts as long as this object; the block ends it before the database is
            // compared and the write retried.
            OtherProgram other;
            if (write == QLatin1String("hold"))
                done = desk.Btn_GdClick();
            else if (write.startsWith(QLatin1String("settle")))
                done = desk.Btn_JSClick();
            else if (write == QLatin1String("merge"))
                done = desk.BtnHDClick();
            else if (write == QLatin1String("cancel"))
                done = desk.CancelJSClick();
            else if (write == QLatin1String("correction save"))
                done = BillCorrection::Save(corrections);
            else if (write == QLatin1String("stock document save"))
                done = StockDocuments::Save(stockHead, stockLines);
            else if (write == QLatin1String("stock document delete"))
                done = StockDocuments::Delete(stockHead);
            else
                done = CommissionRecalc::Generate(shop.db(), QDate(2026, 6, 1), QDate(2026, 6, 2));
        }
        QVERIFY(!done);
        QCOMPARE(msg.shown.last().kind, QStringLiteral("warning"));
        QCOMPARE(msg.last(), DbError::BusyText);
        QCOMPARE(Snapshot(shop, {"BASE_LOG"}), before);
        // A cancellation that wrote nothing leaves the counter's buttons as
        // they were, "撤单" on for another try.
        if (write == QLatin1String("cancel")) {
            QVERIFY(desk.ApplyBillState() == actionsBefore);
            // Equal button states would also hold if undo had been off both times, so it is
            // checked by itself.
            QVERIFY(desk.ApplyBillState().undo);
        }

        // Once the other program has finished, the same write goes through.
        msg.clear();
        if (write == QLatin1String("recalculation")) {
            msg.answer(true);
            msg.answer(true);
        }
        if (write == QLatin1String("stock document delete")) msg.answer(true);
        // Nothing is prepared again: the retry uses the same bill, merge rows, edited list and
        // stock lines, so a failed attempt must leave them fit to be saved.
        if (write == QLatin1String("hold"))
            QVERIFY(desk.Btn_GdClick());
        else if (write.startsWith(QLatin1String("settle")))
            QVERIFY(desk.Btn_JSClick());
        else if (write == QLatin1String("merge"))
            QVERIFY(desk.BtnHDClick());
        else if (write == QLatin1String("cancel"))
            QVERIFY(desk.CancelJSClick());
        else if (write == QLatin1String("correction save"))
            QVERIFY(BillCorrection::Save(corrections));
        else if (write == QLatin1String("stock document save"))
            QVERIFY(StockDocuments::Save(stockHead, stockLines));
        else if (write == QLatin1String("stock document delete"))
            QVERIFY(StockDocuments::Delete(stockHead));
        else
            QVERIFY(CommissionRecalc::Generate(shop.db(), QDate(2026, 6, 1), QDate(2026, 6, 2)));
        // A write that reported success without changing anything would fail here, which also
        // shows that the snapshot covers what the write touches.
        QVERIFY(Snapshot(shop, {"BASE_LOG"}) != before);
    }
};

SALON_TEST_MAIN(TestBusyWrites)
#include "tst_busy_writes.moc"
