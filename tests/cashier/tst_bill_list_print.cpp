// The cashier's bill list printed from the print preview: with "彩色打印" an
// open bill keeps its red on paper, without it the page is black on white.
#include "cashier/CashierDesk.h"
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_PrintPreview.h"
#include "support/CashierRows.h"
#include "support/PdfText.h"
#include "support/TestShop.h"

namespace {
// Holds two one-service bills at the desk, marks one settled in the database, prints the day's
// list to a PDF and counts coloured pixels on its page. The data rows run this once with the
// colour option and once without. NoPrompts answers false to both prompts, so the desk runs
// without a window or a ticket printer. The status update has to come after both holds and before
// TodaysBills, so that the list has one bill of each state.
class NoPrompts final : public CashierPrompts
{
public:
    bool PickHeldBill(QString *, QDate *) override { return false; }
    bool PrintTicket(const TicketJob &) override { return false; }
};

// A held bill of one service.
QString HoldBill(CashierDesk &desk)
{
    desk.BtnNewClick();
    SalesBill &bill = *desk.bill();
    BillRow &line = bill.addLine(SalesBill::Service);
    line.set("BM", CashierRows::Cut);
    line.set("CP_JG", 100);
    line.set("CP_COU", 1);
    line.set("CP_YH", 1);
    line.set("TC_MAN1", CashierRows::StylistA);
    bill.UpdateLineTotal(SalesBill::Service, 0, QStringLiteral("0"));
    // A refused hold gives an empty number; the caller checks for it, as QVERIFY can't be used in
    // a function that returns a value.
    if (!desk.Btn_GdClick()) return {};
    return bill.billNo();
}

// Red pixels (the open bill's texts) and pixels of any other colour.
std::pair<int, int> Colours(const QImage &page)
{
    int red = 0, other = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb px = page.pixel(x, y);
            if (!PdfText::IsColoured(px)) continue;
            if (PdfText::IsReddish(px)) ++red;
            else ++other;
        }
    }
    return {red, other};
}
} // namespace

class TestBillListPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openBillKeepsItsColour_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::newRow("彩色打印") << true;
        QTest::newRow("black on white") << false;
    }
    void openBillKeepsItsColour()
    {
        QFETCH(bool, colour);
        TestShop shop;
        CashierRows::Fill(shop);
        FixedClock clock(QStringLiteral("2026-06-02 10:00:00"));
        ScriptedMsg msg;
        NoPrompts prompts;
        CashierDesk desk(shop.db(), prompts);
        const QString open = HoldBill(desk);
        const QString settled = HoldBill(desk);
        QVERIFY(!open.isEmpty() && !settled.isEmpty());
        // Both bills come out of HoldBill open, so the second gets its settled status 1002 by SQL.
        shop.exec("UPDATE XS_DAN SET DSTATUS = '1002' WHERE DNO = ?", {settled});
        desk.TodaysBills();
        QCOMPARE(desk.bills().rowCount(), 2);

        ListGrid grid;
        grid.setModel(&desk.bills());
        TForm_PrintPreview preview;
        preview.ReportTitle = QStringLiteral("收银单据");
        preview.setPrintGrid(&grid);
        preview.setup().options.colour = colour;
        const QString file = shop.file(QStringLiteral("bills.pdf"));
        QVERIFY(preview.printToPdf(file));
        const QString text = PdfText::Read(file);
        // Checked in both runs, so an empty page can't pass as a black and white one.
        QVERIFY(PdfText::HoldsWhole(text, open));
        QVERIFY(PdfText::HoldsWhole(text, settled));
        const auto [red, other] = Colours(PdfText::Page(file, 1, 100));
        if (colour) {
            // More than 20, so a few stray pixels don't pass for the red text.
            QVERIFY2(red > 20, qPrintable(QString::number(red)));
            QCOMPARE(other, 0); // the settled bill stays black
        } else {
            // Neither count can be negative, so a sum of 0 means both are 0.
            QCOMPARE(red + other, 0);
        }
    }
};

SALON_TEST_MAIN(TestBillListPrint)
#include "tst_bill_list_print.moc"
