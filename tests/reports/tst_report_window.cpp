// The report window: which panel a number shows, the reports run at once,
// the employee and cashier boxes, the card boxes, a run into the grid, a
// statement the database refuses, and the texts of the print.
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_PrintPreview.h"
#include "core/forms/Unit_Wait.h"
#include "reports/ReportModel.h"
#include "reports/forms/Unit_PrintReport.h"
#include "support/PdfText.h"
#include "support/ReportFixture.h"
#include "support/TestShop.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

using Reports::Panel;

// Drives the report window through its public widgets and calls and reads the outcome back from
// the model, the grid, the print texts and the recorded messages. Each test builds its own Shop
// first, so the database, the fixed clock and the message recorder are in place before a window
// opens, and no data passes from one test to the next. open() then shows the window under a report
// number, and runQuery() stands for the query button where a report does not run by itself.
// Settings that the window reads while opening, such as the user or the staff-picking mode, have
// to be changed between those two steps.
class TestReportWindow : public QObject
{
    Q_OBJECT

    struct Shop
    {
        // Members are built in this order and destroyed in reverse, so the constructor body
        // already loads the fixture under the fixed clock, and the shop outlives the other two.
        TestShop shop;
        FixedClock clock{QStringLiteral("2024-03-15 20:00:00")};
        ScriptedMsg msg;
        Shop()
        {
            ReportFixture::Load(shop);
            shop.dm.CurUser = QStringLiteral("admin");
            // User 1 counts as the administrator here; cashierListForTheAdministratorOnly()
            // switches to 2 to get the other view.
            shop.dm.CurUserID = 1;
            shop.dm.ShopName = QStringLiteral("示范美发店");
            // "0" gives the editable employee drop-down. employeeBox() overwrites it after
            // construction, before its window opens.
            shop.dm.PickStaffByPosition = QStringLiteral("0");
        }
    };

    // Number and title go in before show(), because showing the window is what picks the panel,
    // fills the boxes and, for a report without a panel, runs the query. Setting them afterwards
    // would leave the window opened as if it had no inputs.
    static void open(TForm_Report &w, int no, const QString &title)
    {
        w.ReportNo = no;
        w.ReportTitle = title;
        w.show();
    }

private Q_SLOTS:
    // One report number for each panel. The panel travels as an int, which QTest can store and
    // print without the enum being registered as a metatype.
    void panelOfANumber_data()
    {
        QTest::addColumn<int>("no");
        QTest::addColumn<int>("panel");
        QTest::newRow("1") << 1 << int(Panel::G1);
        QTest::newRow("3") << 3 << int(Panel::G2);
        QTest::newRow("24") << 24 << int(Panel::G3);
        QTest::newRow("20") << 20 << int(Panel::G4);
        QTest::newRow("33") << 33 << int(Panel::G5);
        QTest::newRow("12") << 12 << int(Panel::G6);
        QTest::newRow("51") << 51 << int(Panel::G7);
        QTest::newRow("39") << 39 << int(Panel::G10);
    }
    void panelOfANumber()
    {
        QFETCH(int, no);
        QFETCH(int, panel);
        Shop s;
        TForm_Report w;
        open(w, no, QStringLiteral("报表%1").arg(no));
        QCOMPARE(int(w.shownPanel()), panel);
        // Checks the whole set, so a second panel left visible fails as well as a missing one.
        // isVisible() is true only inside a shown window, which open() has taken care of.
        for (Panel p : {Panel::G1, Panel::G2, Panel::G3, Panel::G4, Panel::G5, Panel::G6, Panel::G7, Panel::G10})
            QCOMPARE(w.panelBox(p)->isVisible(), int(p) == panel);
        QCOMPARE(w.windowTitle(), QStringLiteral("报表%1").arg(no));
        QCOMPARE(w.cardTicketButton()->isVisible(), no == 12);
        QVERIFY(s.msg.shown.isEmpty()); // nothing runs before "查询"
    }

    void reportWithoutPanelRunsAtOnce()
    {
        Shop s;
        TForm_Wait wait;
        // The run reaches the busy window through this global, so it is set and visible before
        // open() starts the report.
        Form_Wait = &wait;
        wait.show();
        TForm_Report w;
        open(w, 300, QStringLiteral("会员卡余额不足提醒"));
        QVERIFY(!wait.isVisible()); // the run closed the opener's busy window
        Form_Wait = nullptr;
        for (Panel p : {Panel::G1, Panel::G2, Panel::G5, Panel::G6}) QVERIFY(!w.panelBox(p)->isVisible());
        // With no panel to enter dates in, both dates fall on the fixed clock's day. A carriage
        // return separates the two parts.
        QCOMPARE(w.ReportSubTitle, QStringLiteral("开始日期：2024-03-15\r结束日期：2024-03-15"));
        // The list came at once, without a word.
        QVERIFY(s.msg.texts().isEmpty());
        QCOMPARE(w.model()->columnCount(), 6);
    }

    void startDatesAndWarehouse()
    {
        Shop s;
        TForm_Report w42;
        open(w42, 42, QStringLiteral("哪些会员要流失了"));
        // Report 42 starts two months before the fixed day: 2024-03-15 gives 2024-01-15, while the
        // end date stays on the day itself.
        QCOMPARE(w42.fromBox()->date(), QDate(2024, 1, 15));
        QCOMPARE(w42.toBox()->date(), QDate(2024, 3, 15));
        QVERIFY(!w42.warehouseBox()->isVisible());
        TForm_Report w19;
        open(w19, 19, QStringLiteral("产品入库明细表"));
        QVERIFY(w19.warehouseBox()->isVisible());
        // The box carries the warehouse code as item data, and one is already selected on opening.
        QCOMPARE(w19.warehouseBox()->currentData().toString(), QStringLiteral("1001"));
    }

    void cashierListForTheAdministratorOnly()
    {
        Shop s;
        // Inserted before the window opens, since the cashier box is filled at that moment.
        s.shop.exec(QStringLiteral("INSERT INTO BASE_USER (NAME) VALUES ('cashier1')"));
        TForm_Report admin;
        open(admin, 9900, QStringLiteral("收银员结账报表"));
        QVERIFY(admin.cashierBox()->isVisible());
        QVERIFY(admin.allCashiersBox()->isVisible());
        QCOMPARE(admin.cashierBox()->count(), 2); // blank, cashier1
        admin.allCashiersBox()->setChecked(true);
        QVERIFY(!admin.cashierBox()->isEnabled());
        // Unticking leaves the blank entry selected, so the run stops with the request to choose
        // someone.
        admin.allCashiersBox()->setChecked(false);
        admin.runQuery();
        QCOMPARE(s.msg.last(), Reports::ChooseEmployeeText);
        // A widget has the keyboard focus only while its window is active. Where the platform does
        // not activate test windows, the second half lets the check pass.
        QVERIFY(admin.cashierBox()->hasFocus() || !admin.isActiveWindow());

        // The user changes between two windows: the next one opens on the same panel G1, but
        // without the cashier box.
        s.shop.dm.CurUserID = 2;
        TForm_Report cashier;
        open(cashier, 9900, QStringLiteral("收银员结账报表"));
        QVERIFY(cashier.panelBox(Panel::G1)->isVisible());
        QVERIFY(!cashier.cashierBox()->isVisible());
    }

    void employeeBox_data()
    {
        QTest::addColumn<QString>("byPosition");
        QTest::newRow("drop-down") << QStringLiteral("0");
        QTest::newRow("staff picker") << QStringLiteral("1");
    }
    void employeeBox()
    {
        QFETCH(QString, byPosition);
        Shop s;
        s.shop.dm.PickStaffByPosition = byPosition;
        TForm_Report w;
        open(w, 33, QStringLiteral("员工服务业绩明细表"));
        QCOMPARE(w.employeeBox()->isEditable(), byPosition == QLatin1String("0"));
        QCOMPARE(w.employeePickButton() != nullptr, byPosition != QLatin1String("0"));
        QCOMPARE(w.employeeBox()->itemText(1), QStringLiteral("Y01:张三"));
        // Nothing is selected yet and "all employees" is not ticked, so the run must ask for an
        // employee.
        w.runQuery();
        QCOMPARE(s.msg.last(), Reports::ChooseEmployeeText);
        w.employeeBox()->setCurrentIndex(2);
        // The condition takes only the code before the colon, while the print footer below keeps
        // code and name: "Y02:李四" gives "Y02" for the query.
        QCOMPARE(w.conditions().employee, QStringLiteral("Y02"));
        QCOMPARE(w.printTexts().foot1, QStringLiteral("操作人员：admin 员工:Y02:李四"));
        w.allEmployeesBox()->setChecked(true);
        QVERIFY(!w.employeeBox()->isEnabled());
    }

    // Reports 12 and 900 sit on different panels, yet cardBox() must return the box of the panel
    // in use and filter it the same way.
    void cardBoxDropsBlanksAndQuotes_data()
    {
        QTest::addColumn<int>("no");
        QTest::newRow("G6 card box") << 12;
        QTest::newRow("G5 card box") << 900;
    }
    void cardBoxDropsBlanksAndQuotes()
    {
        QFETCH(int, no);
        Shop s;
        TForm_Report w;
        open(w, no, QStringLiteral("卡"));
        QVERIFY(w.cardBox()->isVisible());
        // Sent key by key, as a user types: of the six characters the blank and the quote are
        // dropped, which leaves "8001".
        QTest::keyClicks(w.cardBox(), QStringLiteral("80 0'1"));
        QCOMPARE(w.cardBox()->text(), QStringLiteral("8001"));
        QCOMPARE(w.conditions().cardNo, QStringLiteral("8001"));
    }

    void enterInTheCardBoxRuns()
    {
        Shop s;
        TForm_Report w;
        open(w, 900, QStringLiteral("会员消费单项统计"));
        // The box is empty, so the request for a card number is the sign that Enter started a run.
        QTest::keyClick(w.cardBox(), Qt::Key_Return);
        QCOMPARE(s.msg.last(), Reports::EnterCardText);
    }

    // A date-panel report: the bills of the day into a read-only grid with
    // the total row last, columns sized by their titles, local sorting.
    void runIntoTheGrid()
    {
        Shop s;
        TForm_Report w;
        open(w, 1, QStringLiteral("营业日消费明细报表(按单据)"));
        w.runQuery();
        QVERIFY(s.msg.shown.isEmpty());
        ReportModel *m = w.model();
        // Four bills and the total row, which the model counts as a row of its own.
        QCOMPARE(m->rowCount(), 5);
        QCOMPARE(m->displayText(4, 0), QStringLiteral("合计"));
        QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("消费单据号码"));
        // These widths hold only while the column's values are narrower than its title rule; a
        // longer bill number in the fixture would widen the column.
        QCOMPARE(w.grid()->view()->columnWidth(0), 84);  // 6 characters
        QCOMPARE(w.grid()->view()->columnWidth(20), 50); // 手工单
        QVERIFY(!w.grid()->view()->verticalHeader()->isVisible());
        QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
        // 消费合计 (text money) sorts as numbers; the total row sorts like any row.
        m->sort(8, Qt::DescendingOrder);
        // The total is the sum of the bills, so it comes first in descending order, with the
        // largest bill below it. From here on, row 4 is no longer the total.
        QCOMPARE(m->displayText(0, 0), QStringLiteral("合计"));
        QCOMPARE(m->displayText(1, 0), QStringLiteral("XS002"));
        QCOMPARE(w.printTexts().foot1, QStringLiteral("操作人员：admin"));
        QCOMPARE(w.exportTexts().head1, QStringLiteral("店名：示范美发店"));
        // The same pair of dates as in ReportSubTitle, but parted by two spaces instead of the
        // carriage return.
        QCOMPARE(w.exportTexts().head2, QStringLiteral("开始日期：2024-03-15  结束日期：2024-03-15"));

        w.findBox()->setText(QStringLiteral("cashier1"));
        w.findNext();
        // The sort above has moved the rows, so the hit is read through the grid's current row and
        // not by a fixed number.
        QCOMPARE(m->displayText(w.grid()->currentRow(), 1), QStringLiteral("cashier1"));
    }

    // Every column is at least as wide as its title rule and as wide as the
    // widest value it shows, the total row's included; titles can be dragged
    // aside, and the print takes the columns where they stand.
    void columnsHoldTheirValuesAndMove()
    {
        Shop s;
        // Makes one amount much longer than its two-character title, before the run that sizes the
        // columns.
        s.shop.exec(QStringLiteral("UPDATE XS_DAN SET M_YS = 1265432.5 WHERE DNO = 'XS002'"));
        TForm_Report w;
        open(w, 1, QStringLiteral("营业日消费明细报表(按单据)"));
        w.runQuery();
        ReportModel *m = w.model();
        QTableView *view = w.grid()->view();
        const QFontMetrics fm(view->font());
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString title = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            QVERIFY2(view->columnWidth(c) >= Reports::ColumnWidth(title, 50), qPrintable(title));
            for (int r = 0; r < m->rowCount(); ++r) {
                const QString text = m->displayText(r, c);
                // The 6 pixels are room beyond the bare text, so a column exactly as wide as its
                // text fails.
                QVERIFY2(view->columnWidth(c) >= fm.horizontalAdvance(text) + 6, qPrintable(title + ": " + text));
            }
        }
        // An amount under a two-character title is wider than the title rule.
        int due = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QStringLiteral("应收")) due = c;
        QVERIFY(due >= 0);
        QVERIFY(view->columnWidth(due) > 50);
        // The title rule alone gives 50 here, so the extra width checked above can only come from
        // the values.
        QCOMPARE(Reports::ColumnWidth(QStringLiteral("应收"), 50), 50);

        QHeaderView *header = view->horizontalHeader();
        QVERIFY(header->sectionsMovable());
        // moveSection() takes visual positions, while due is a model column, hence the conversion.
        header->moveSection(header->visualIndex(due), 0);
        // The snapshot follows the order on screen. The model keeps its own order, so printed
        // column 0 is compared with model column due, and the former first column is now at 1.
        const GridSnapshot printed = w.grid()->snapshot();
        QCOMPARE(printed.titles.value(0), QStringLiteral("应收"));
        QCOMPARE(printed.titles.value(1), QStringLiteral("消费单据号码"));
        QCOMPARE(printed.rows.value(4).value(1), QStringLiteral("合计"));
        QCOMPARE(printed.rows.value(4).value(0), m->displayText(4, due));
    }

    // A bill of 158.4 + 61.2 is stored as the sum comes out, 219.60000000000002,
    // and paid 300 in cash with 80.4 change (300 - 80.4 is the same double).
    // The report shows and prints its figures as the shop reads them: no run
    // of binary-tail digits in any cell, footer or printed page.
    void storedDoublesShowAsRead()
    {
        Shop s;
        const double due = 158.4 + 61.2;
        // Guards the premise: 17 significant digits bring out the binary tail. If the sum came out
        // as a clean 219.6, the checks below would prove nothing.
        QCOMPARE(QString::number(due, 'g', 17), QStringLiteral("219.60000000000002"));
        // The amounts are bound as doubles, not written into the SQL text, so the computed value
        // reaches the database without passing through a decimal spelling.
        s.shop.exec(QStringLiteral(
                        "INSERT INTO XS_DAN (DNO, KH_TYPE, KH_NAME, KH_QK, KLY, C_MK, C_WK, DSTATUS, M_FWS, M_CPS, "
                        "M_HJ, M_YH, M_YS, M_XJ, M_HY, M_XY, M_DJ, M_DX, M_KQ, M_MD, M_ZL, M_JC, RU_DATE, RU_MAN) "
                        "VALUES ('XS007', '1002', '散客', 1, 0, 1, 0, '1002', ?, 0, ?, 0, ?, 300, 0, 0, 0, 0, 0, 0, "
                        "?, 0, '2024-03-15 12:00:00', 'admin')"),
                    {due, due, due, 80.4});
        s.shop.exec(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_JG, CP_COU, CP_YH, CP_HJ, JCXF, TC_MAN1, "
                                   "RU_DATE) VALUES ('XS007', '1001', 'F01', 158.4, 1, 1, 158.4, 0, 'Y01', "
                                   "'2024-03-15 12:00:00'), ('XS007', '1001', 'F02', 61.2, 1, 1, 61.2, 0, 'Y02', "
                                   "'2024-03-15 12:00:00')"));
        QCOMPARE(s.shop.scalar(QStringLiteral("SELECT M_YS FROM XS_DAN WHERE DNO = 'XS007'")).toDouble(), due);

        TForm_Report w;
        open(w, 1, QStringLiteral("营业日消费明细报表(按单据)"));
        w.runQuery();
        QVERIFY(s.msg.shown.isEmpty());
        ReportModel *m = w.model();
        // Row and columns are looked up by bill number and title, so the test does not depend on
        // their positions; -1 means not found.
        int bill = -1, dueColumn = -1, cashColumn = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->displayText(r, 0) == QStringLiteral("XS007")) bill = r;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString title = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (title == QStringLiteral("应收")) dueColumn = c;
            if (title == QStringLiteral("现金收入")) cashColumn = c;
        }
        QVERIFY(bill >= 0 && dueColumn >= 0 && cashColumn >= 0);
        QCOMPARE(m->displayText(bill, dueColumn), QStringLiteral("219.6"));
        // Cash income is the cash paid less the change: 300 - 80.4 shows as 219.6, equal to the
        // amount due.
        QCOMPARE(m->displayText(bill, cashColumn), QStringLiteral("219.6"));
        QCOMPARE(m->index(bill, dueColumn).data(Qt::DisplayRole).toString(), QStringLiteral("219.6"));

        // Matches a point followed by twelve or more digits, or a run of ten zeros or ten nines.
        // 219.60000000000002 has fourteen decimals and is caught; 219.6 is not.
        static const QRegularExpression tail(QStringLiteral("\\d\\.\\d{12,}|0{10}|9{10}"));
        // Returns a bool and leaves QVERIFY to the caller, because QVERIFY ends the function it
        // stands in with a plain return. The warning names the place and the text, which the
        // failed check alone would not show.
        auto noTail = [](const QString &where, const QString &text) {
            if (!tail.match(text).hasMatch()) return true;
            qWarning().noquote() << where << text;
            return false;
        };
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                QVERIFY(noTail(QStringLiteral("cell %1,%2").arg(r).arg(c), m->displayText(r, c)));
        for (int c = 0; c < m->columnCount(); ++c) QVERIFY(noTail(QStringLiteral("footer"), m->footerText(c)));
        const GridSnapshot shown = w.grid()->snapshot();
        bool printedDue = false;
        for (const QStringList &row : shown.rows + shown.footers) {
            // The separator keeps digits of neighbouring cells from joining into a run that would
            // look like a tail.
            QVERIFY(noTail(QStringLiteral("snapshot"), row.join(QLatin1Char('|'))));
            // contains() on a list compares whole cells, so a longer number that merely includes
            // 219.6 does not count.
            printedDue = printedDue || row.contains(QStringLiteral("219.6"));
        }
        QVERIFY(printedDue);

        // The printed page of the report's grid.
        TForm_PrintPreview preview;
        preview.ReportTitle = w.printTexts().title;
        // The preview prints from the live grid of the report window, so that window has to stay
        // open until the PDF is written.
        preview.setPrintGrid(w.grid());
        const QString file = s.shop.file(QStringLiteral("report1.pdf"));
        QVERIFY(preview.printToPdf(file));
        const QString page = PdfText::Read(file);
        QVERIFY(PdfText::HoldsWhole(page, QStringLiteral("XS007")));
        QVERIFY(PdfText::HoldsWhole(page, QStringLiteral("219.6")));
        QVERIFY(noTail(QStringLiteral("page"), page));
    }

    // A statement the database refuses: "查询失败" with the reason, and the
    // grid keeps the rows it showed.
    void refusedStatementSaysSoAndKeepsTheGrid()
    {
        Shop s;
        TForm_Report w;
        open(w, 1, QStringLiteral("营业日消费明细报表(按单据)"));
        w.runQuery();
        QCOMPARE(w.model()->rowCount(), 5);
        // Renaming the table after a good run makes the very same statement fail the second time,
        // with rows already in the grid to lose.
        s.shop.exec(QStringLiteral("ALTER TABLE XS_DAN RENAME TO XS_DAN_OLD"));
        w.runQuery();
        // One message after two runs: the first was silent, and the refusal is reported once.
        QCOMPARE(s.msg.shown.size(), 1);
        QCOMPARE(s.msg.shown[0].kind, QStringLiteral("warning"));
        QVERIFY(s.msg.last().startsWith(Reports::QueryFailedText));
        QVERIFY(s.msg.last().contains(QStringLiteral("XS_DAN")));
        QCOMPARE(w.model()->rowCount(), 5);
        QCOMPARE(w.model()->displayText(0, 0), QStringLiteral("XS001"));
    }

    void rankingShowsRecordNumbers()
    {
        Shop s;
        TForm_Report w;
        open(w, 7, QStringLiteral("会员消费排行"));
        ReportModel *m = w.model();
        // A ranking's grid numbers its rows once its statement runs.
        m->setRecordNumbers(true);
        m->load(QStringLiteral("SELECT DNO AS 单号 FROM XS_DAN ORDER BY DNO"), {});
        // Sections count from 0 and record numbers from 1, so section 2 reads 3.
        QCOMPARE(m->headerData(2, Qt::Vertical, Qt::DisplayRole).toInt(), 3);
    }

    void noInputsOpens()
    {
        Shop s;
        TForm_Report w;
        // Shown without open(), so number and title keep their defaults; the window must fall back
        // to panel G1 and an empty title.
        w.show();
        QCOMPARE(int(w.shownPanel()), int(Panel::G1));
        QCOMPARE(w.windowTitle(), QString());
    }
};

SALON_TEST_MAIN(TestReportWindow)
#include "tst_report_window.moc"
