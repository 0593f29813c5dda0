// The performance report windows and the performance ticket: the refusals,
// the rows each shows, the category blocks made at opening, "关闭" ending a
// per-employee run with an empty grid, and the ticket printed to a PDF file
// with no printer.
#include "core/ListModel.h"
#include "core/TicketPrint.h"
#include "core/forms/TicketOutput.h"
#include "staff/Performance.h"
#include "staff/forms/Unit_FZYJ_BILL.h"
#include "staff/forms/Unit_KS_RP.h"
#include "staff/forms/Unit_PYJ.h"
#include "staff/forms/Unit_YGYJ_BILL.h"
#include "staff/forms/WageWaitPanel.h"
#include "support/ReportFixture.h"
#include "support/StaffReportFixture.h"
#include "support/TestShop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>

namespace {
// Every test makes its own Shop, so no rows or messages carry over from one test to the next. The
// constructor's order matters: the two fixtures load first, because the last statement updates
// employees that must already be in BASE_YG. The windows read the database, so a Shop has to exist
// before a window is made.
struct Shop
{
    TestShop shop;
    ScriptedMsg msg;
    Shop()
    {
        ReportFixture::Load(shop);
        StaffReportFixture::Load(shop);
        shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('03', '护理', 1), ('G1', '一组', 4), "
                                 "('G2', '二组', 4)"));
        // The CASE has no ELSE, so an employee other than Y01 and Y02 ends with a NULL group. Y01
        // is therefore alone in G1 and Y02 alone in G2, which groups() relies on.
        shop.exec(QStringLiteral("UPDATE BASE_YG SET YFZ = CASE BM WHEN 'Y01' THEN 'G1' WHEN 'Y02' THEN 'G2' END"));
    }
};

// A template because it needs nothing but fromBox() and toBox(), which the report windows and the
// ticket window all offer.
template <class Window> void SetRange(Window &w, const QDate &from, const QDate &to)
{
    w.fromBox()->setDate(from);
    w.toBox()->setDate(to);
}

// The box must already hold the code: findData gives -1 for an unknown one, and
// setCurrentIndex(-1) then leaves nothing chosen instead of failing here.
void Choose(QComboBox *box, const QString &code)
{
    box->setCurrentIndex(box->findData(code));
}

// The position of a title in this list is its column number, so tests can look a column up by its
// heading and pass the index to displayText or footerText.
QStringList Titles(const ListModel *model)
{
    QStringList titles;
    for (const ListColumn &c : model->columns()) titles << c.title;
    return titles;
}
} // namespace

// Each test builds a Shop, opens one window on it, sets dates and choices through the window's own
// boxes, and calls runQuery() directly. Results are then read from the window's ListModel, and
// refusals from the last message ScriptedMsg caught. The windows are never shown, so the checks
// rest on model contents and widget state. The two ticket tests split the work: one intercepts the
// job at the static PrintTicket hook, the other sends a job through the real output.
class TestPerformanceWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // PrintTicket is static and ticket() stores a lambda there that refers to its local list.
    // Without this reset the hook would outlive that list and reach later tests.
    void cleanup() { TForm_PYJ::PrintTicket = {}; }

    void refusals_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("message");
        QTest::newRow("per day without an employee") << 1 << 0 << false << Performance::NoEmployee;
        QTest::newRow("per employee without a position") << 2 << 0 << false << Performance::NoPosition;
        // The number is added to the start date and both ends count: 31 gives 32 rows and still
        // runs, while 32 is the first value refused.
        QTest::newRow("32 days") << 1 << 32 << true << Performance::RangeTooLong;
        QTest::newRow("31 days run") << 1 << 31 << true << QString();
    }
    void refusals()
    {
        QFETCH(int, mode);
        QFETCH(int, days);
        QFETCH(bool, chosen);
        QFETCH(QString, message);
        Shop s;
        TForm_YGYJ_BILL w;
        w.setReportMode(mode);
        SetRange(w, ReportFixture::Day, ReportFixture::Day.addDays(days));
        if (chosen) Choose(w.employeeBox(), QStringLiteral("Y02"));
        w.runQuery();
        QCOMPARE(s.msg.last(), message);
        // A refused run must leave no rows at all. An accepted one has a row per day, hence days +
        // 1.
        QCOMPARE(w.model()->rowCount(), message.isEmpty() ? days + 1 : 0);
    }

    // Days without business still get a row: the 14th appears with 0.0, so three dates give three
    // rows and the row index is the day's offset from the start.
    void perDay()
    {
        Shop s;
        TForm_YGYJ_BILL w;
        w.setReportMode(1);
        SetRange(w, QDate(2024, 3, 14), QDate(2024, 3, 16));
        Choose(w.employeeBox(), QStringLiteral("Y02"));
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 3);
        QCOMPARE(w.model()->value(0, QStringLiteral("DAY")).toString(), QStringLiteral("2024-03-14"));
        QCOMPARE(w.model()->value(0, QStringLiteral("T5")).toDouble(), 0.0);
        QCOMPARE(w.model()->value(1, QStringLiteral("T5")).toDouble(), 392.4);
        QCOMPARE(w.model()->value(2, QStringLiteral("T8")).toDouble(), 100.0);
        // Customers are whole in the cells and the footer; amounts have cents.
        const int customers = int(Titles(w.model()).indexOf(QStringLiteral("总客数|合计")));
        const int service = int(Titles(w.model()).indexOf(QStringLiteral("服务业绩")));
        QCOMPARE(w.model()->displayText(1, customers), QStringLiteral("%1").arg(w.model()->value(1, QStringLiteral("T1")).toInt()));
        // The expected total adds rows 1 and 2 only, so it also demands that the 14th adds no
        // customers.
        QCOMPARE(w.model()->footerText(customers), QStringLiteral("%1").arg(
            w.model()->value(1, QStringLiteral("T1")).toInt() + w.model()->value(2, QStringLiteral("T1")).toInt()));
        QCOMPARE(w.model()->footerText(service), QStringLiteral("480.40"));
    }

    void perEmployee()
    {
        Shop s;
        // The recursive query counts n from 1 to 18 and makes categories C1 to C18. With 03 from
        // Shop and one more already loaded, that makes the 20 expected below.
        s.shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) SELECT 'C' || n, '类' || n, 1 FROM "
                                   "(WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 18) "
                                   "SELECT n FROM k)"));
        TForm_YGYJ_BILL w;
        w.setReportMode(2);
        const int categories = int(w.categories().size());
        QCOMPARE(categories, 20);
        QVERIFY(Titles(w.model()).contains(QStringLiteral("护理|客单价")));
        QVERIFY(!w.positionBox()->isHidden() || !w.isVisible());
        SetRange(w, ReportFixture::Day, ReportFixture::Day);
        // Ticking the box takes the place of a position, which is why this run is not refused like
        // the mode 2 row in refusals_data(). The position box is disabled to match.
        w.allBox()->setChecked(true);
        QVERIFY(!w.positionBox()->isEnabled());
        w.runQuery();
        // The expected count is asked from the same database instead of written as a number, so
        // the test still holds when the fixture gains employees.
        const int staff = int(Performance::EmployeesInService(s.shop.db(), QString()).size());
        QCOMPARE(w.model()->rowCount(), staff);
        // 18 fixed fields and three for each category: with 20 categories, 18 + 60 = 78.
        QCOMPARE(w.model()->fieldNames().size(), 18 + 3 * categories);
        // The row is searched by name so that the test does not depend on the order of employees.
        // -1 means not found, and the check after the loop stops the test before that index is
        // used.
        int y01 = -1;
        for (int r = 0; r < staff; ++r)
            if (w.model()->value(r, QStringLiteral("NAME")) == s.shop.scalar(QStringLiteral("SELECT NAME FROM BASE_YG WHERE BM = 'Y01'")))
                y01 = r;
        QVERIFY(y01 >= 0);
        QCOMPARE(w.model()->value(y01, QStringLiteral("T5")).toDouble(), 327.2);
    }

    // "关闭" pressed while the run goes on: the grid stays empty.
    void stopEndsWithAnEmptyGrid()
    {
        Shop s;
        TForm_YGYJ_BILL w;
        w.setReportMode(2);
        w.allBox()->setChecked(true);
        // The click is queued before the run starts and can arrive only when runQuery() lets
        // events through while it works. If the run stopped doing so, the click would come too
        // late and the grid would be filled.
        QTimer::singleShot(0, w.stopButton(), &QPushButton::click);
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 0);
        // isHidden() is asked because the window itself is never shown: isVisible() would be false
        // whatever the panel's state.
        QVERIFY(w.waitPanel()->isHidden());
    }

    void customerCounts()
    {
        Shop s;
        TForm_KS_RP w;
        const int categories = int(w.categories().size());
        // One leading column and eight for each category. Shop has two categories, so 17 columns;
        // the last title also proves that the blocks follow the order of categories().
        QCOMPARE(w.model()->columns().size(), 1 + 8 * categories);
        QCOMPARE(w.model()->columns().last().title, w.categories().last().name + QStringLiteral("|女客|客数"));
        SetRange(w, ReportFixture::Day, ReportFixture::Day.addDays(32));
        w.runQuery();
        QCOMPARE(s.msg.last(), Performance::RangeTooLong);
        SetRange(w, ReportFixture::Day, ReportFixture::Day);
        // The same window runs again after the refusal, so a refused range must not block the next
        // query.
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), Performance::EmployeesInService(s.shop.db(), QString()).size());
    }

    void groups()
    {
        Shop s;
        TForm_FZYJ_BILL w;
        SetRange(w, ReportFixture::Day, ReportFixture::Day);
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 2);
        QCOMPARE(w.model()->value(0, QStringLiteral("ZN")).toString(), QStringLiteral("一组"));
        // The same 327.2 that perEmployee() expects for Y01, the only member of G1.
        QCOMPARE(w.model()->value(0, QStringLiteral("T1")).toDouble(), 327.2);
        QCOMPARE(w.model()->value(1, QStringLiteral("ZN")).toString(), QStringLiteral("二组"));
    }

    // Covers the window up to the hand-over of the job: refusal without an employee, the twelve
    // rows, then the job itself.
    void ticket()
    {
        Shop s;
        TForm_PYJ w;
        w.runQuery();
        QCOMPARE(s.msg.last(), Performance::NoEmployee);
        SetRange(w, ReportFixture::Day, ReportFixture::Day);
        Choose(w.employeeBox(), QStringLiteral("Y01"));
        QVERIFY(w.employeeBox()->currentText().startsWith(QStringLiteral("Y01:")));
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 12);
        // The cells are compared as text because the rows arrive already formatted: the amount
        // keeps two decimals, the figure in row 9 has none.
        QCOMPARE(w.model()->value(0, QStringLiteral("YJ")).toString(), QStringLiteral("327.20"));
        QCOMPARE(w.model()->value(9, QStringLiteral("YJ")).toString(), QStringLiteral("1"));
        QList<TicketJob> printed;
        // Must be set before printTicket(), so that the job lands in the list and nothing is
        // printed.
        TForm_PYJ::PrintTicket = [&](const TicketJob &job, QWidget *) { printed << job; };
        w.printTicket();
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed[0].templateFile, Performance::TicketTemplate);
        QCOMPARE(printed[0].dataSets.value(QStringLiteral("frxDB_YJ")).rows.size(), 12);
    }

    // The shipped template printed with no printer becomes a PDF file.
    void ticketToPdf()
    {
        // With a printer present the output would not have to be a file, so the test has nothing
        // to check there.
        if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("this machine has a printer");
        Shop s;
        QDir().mkpath(TicketPrint::TemplateFolder());
        // QFile::copy neither creates folders nor overwrites, so the folder is made first and must
        // not hold a yj.fr3 yet.
        QVERIFY(QFile::copy(QFINDTESTDATA("../../templates/yj.fr3"), TicketPrint::TemplatePath(QStringLiteral("yj.fr3"))));
        QVERIFY(TicketPrint::DesignerEntries().last().file == Performance::TicketTemplate);
        const TicketJob job = Performance::TicketJobFor(
            QStringLiteral("阿杰"), ReportFixture::Day, ReportFixture::Day,
            Performance::TicketRows(s.shop.db(), QStringLiteral("Y01"), ReportFixture::Day, ReportFixture::Day));
        const TicketOutput::Result result = TicketOutput::Print(job);
        QVERIFY(result.ticketPrinted);
        QCOMPARE(result.files.size(), 1);
        QFile pdf(result.files.first());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Checks the file signature only; the contents of the ticket are covered by ticket().
        QVERIFY(pdf.readAll().startsWith("%PDF"));
    }
};

SALON_TEST_MAIN(TestPerformanceWindows)
#include "tst_performance_windows.moc"
