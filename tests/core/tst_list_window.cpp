// The grid widget, the print preview and the export as a window uses them.
#include "core/Database.h"
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "core/forms/ListWindow.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "core/forms/Unit_PrintPreview.h"
#include "support/GridTyping.h"
#include "support/ModalMsg.h"
#include "support/PdfText.h"
#include "support/TestShop.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QCheckBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTableView>
#include <QToolBar>

namespace {
// Test base with three rows in BASE_SET, A/1, B/2 and C/3, shown in a real grid. The base class is
// built first, so db() can already be used when the model is initialised. The grid is declared
// after the model and so is destroyed before it, and never outlives the rows it points to.
struct GridFixture : TestShop
{
    ListModel model{db(), QStringLiteral("BASE_SET")};
    ListGrid grid;
    GridFixture()
    {
        // The tests address records by row number. Together with the ORDER BY of the query below,
        // these keys put A in row 0, B in row 1 and C in row 2.
        exec(QStringLiteral("INSERT INTO BASE_SET (ITEMS, SVAL) VALUES ('A', '1'), ('B', '2'), ('C', '3')"));
        model.setColumns({ListColumn::Text(QStringLiteral("ITEMS"), QStringLiteral("键")),
                          ListColumn::Text(QStringLiteral("SVAL"), QStringLiteral("值")).count()});
        // The returned text decides: an empty string accepts the row, anything else refuses it and
        // is the message shown. A row whose SVAL is null or empty is therefore held back when the
        // user tries to leave it.
        model.check = [](const ListRow &row, int) {
            return row.get(QStringLiteral("SVAL")).toString().isEmpty() ? QStringLiteral("值不能为空") : QString();
        };
        model.setQuery(QStringLiteral("SELECT * FROM BASE_SET ORDER BY ITEMS"));
        grid.setModel(&model);
        grid.resize(400, 300);
        grid.show();
        // A QVERIFY here would only leave the constructor, and the test would run on with a grid
        // that is not on screen. qFatal ends the run instead.
        if (!QTest::qWaitForWindowExposed(&grid)) qFatal("the grid was not shown");
    }
};

// A list whose value column takes only numbers: anything else is refused
// with a message and becomes "0", as the number cells of the windows do.
class NumberModel : public ListModel
{
public:
    using ListModel::ListModel;
    // Handles edits of column 1 itself and passes other columns and roles to ListModel. The
    // message comes before the value is stored, so the model still holds the old value while the
    // message is open. True is returned for refused text as well, because a value is written in
    // both cases: "5" is stored as "5", while "abc" shows the message and is stored as "0".
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || index.column() != 1) return ListModel::setData(index, value, role);
        bool ok = false;
        // The number itself is not used, only whether the text parses. An empty text does not
        // parse either, so it is refused like "abc".
        value.toString().toDouble(&ok);
        if (!ok) ShowInfo(QStringLiteral("录入的数据错误，请重新录入。"));
        setValue(index.row(), QStringLiteral("SVAL"), ok ? value.toString() : QStringLiteral("0"));
        return true;
    }
};

// Finds a button's action by its exact text, including any "&" mnemonic, among all descendants of
// the widget. It gives nullptr when no text matches; the tests use the result directly, so a text
// passed here has to be the one on the button.
QAction *action(QWidget *w, const QString &text)
{
    for (QAction *a : w->findChildren<QAction *>())
        if (a->text() == text) return a;
    return nullptr;
}
} // namespace

// Each test builds its own shop, model and widgets on the stack, so no test sees rows left by
// another. The static hooks for the printer dialog, the file dialog and the file opener do outlive
// a test, which is why the tests that set them also put them back.
class TestListWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Empties the value of row 0, tries to go to row 2 and expects to be held on row 0 with the
    // message of the model's check. After a valid value is given, the same move succeeds and the
    // row is posted.
    void leavingRefusedRowStaysOnIt()
    {
        GridFixture f;
        ScriptedMsg msg;
        f.grid.setCurrentRow(0, 1);
        QVERIFY(f.model.setData(f.model.index(0, 1), QString(), Qt::EditRole));
        f.grid.view()->setCurrentIndex(f.model.index(2, 1));
        // Polled, because the grid may return to the refused row only once the event loop runs,
        // after setCurrentIndex has come back.
        QTRY_COMPARE(f.grid.currentRow(), 0);
        QCOMPARE(msg.last(), QStringLiteral("值不能为空"));
        QVERIFY(f.model.setData(f.model.index(0, 1), QStringLiteral("9"), Qt::EditRole));
        f.grid.view()->setCurrentIndex(f.model.index(2, 1));
        QCOMPARE(f.grid.currentRow(), 2);
        // -1 means that no row is in edit: leaving row 0 has posted it.
        QCOMPARE(f.model.editingRow(), -1);
    }

    // Return goes through the cells in reading order: from (0,0) to (0,1), and from the last
    // column on to the first cell of the next row, (1,0).
    void enterMovesToNextCell()
    {
        GridFixture f;
        f.grid.setCurrentRow(0, 0);
        f.grid.view()->setFocus();
        QTest::keyClick(f.grid.view(), Qt::Key_Return);
        QCOMPARE(f.grid.view()->currentIndex(), f.model.index(0, 1));
        QTest::keyClick(f.grid.view(), Qt::Key_Return);
        QCOMPARE(f.grid.view()->currentIndex(), f.model.index(1, 0));
    }

    void enterInEditorKeepsTextAndMovesOn()
    {
        GridFixture f;
        f.grid.setCurrentRow(0, 1);
        f.grid.view()->setFocus();
        f.grid.view()->edit(f.model.index(0, 1));
        // The view creates cell editors as children of its viewport, so the open editor is found
        // there and not through the model or the index.
        auto *editor = f.grid.view()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // Typing has to replace the old "1". Without the selection the new digits would be added
        // to it and the result would not be "42".
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("42"));
        // The key is sent to the editor, not to the view as in the test above, so this covers the
        // path where Return must commit the text first and then move.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(f.model.value(0, QStringLiteral("SVAL")).toString(), QStringLiteral("42"));
        QCOMPARE(f.grid.view()->currentIndex(), f.model.index(1, 0));
        QCOMPARE(f.model.editingRow(), -1); // leaving the row posted it
    }

    // Enter commits the cell before anything moves: a refused value, whose
    // message runs an event loop of its own, keeps the cell; an accepted one
    // moves on. Both in the scrolling part and in a frozen column.
    void enterOnRefusedValueStaysOnCell_data()
    {
        // Number of frozen columns. With 0 the value cell is edited in the scrolling view; with 2
        // both columns are frozen, so the same cell, column 1, is edited in the frozen view.
        QTest::addColumn<int>("frozen");
        QTest::newRow("scrolling") << 0;
        QTest::newRow("frozen") << 2;
    }
    void enterOnRefusedValueStaysOnCell()
    {
        QFETCH(int, frozen);
        TestShop shop;
        // Two rows are needed: accepting a value in the last column of row 0 must have a row 1 to
        // move on to.
        shop.exec(QStringLiteral("INSERT INTO BASE_SET (ITEMS, SVAL) VALUES ('A', '1'), ('B', '2')"));
        NumberModel model(shop.db(), QStringLiteral("BASE_SET"));
        model.setColumns({ListColumn::Text(QStringLiteral("ITEMS"), QStringLiteral("键")),
                          ListColumn::Text(QStringLiteral("SVAL"), QStringLiteral("值"))});
        model.setQuery(QStringLiteral("SELECT * FROM BASE_SET ORDER BY ITEMS"));
        ListGrid grid;
        grid.setModel(&model);
        grid.setFrozenColumns(frozen);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTableView *view = frozen ? grid.frozenView() : grid.view();
        ModalMsg msg;
        // Turns null if the grid is destroyed while the message runs its event loop, so the check
        // after the typing can tell.
        QPointer<ListGrid> alive(&grid);

        const auto typeAndEnter = [&](const QString &text) { return TypeIntoCell(view, model.index(0, 1), text); };
        QVERIFY(typeAndEnter(QStringLiteral("abc")));
        QVERIFY(alive);
        QCOMPARE(msg.shown, QStringList{QStringLiteral("录入的数据错误，请重新录入。")});
        // The refused "abc" has become "0" in the model, yet the current cell has not moved on to
        // row 1.
        QCOMPARE(model.value(0, QStringLiteral("SVAL")).toString(), QStringLiteral("0"));
        // Asked of the main view in the frozen case too: both views share one selection model and
        // so have one current cell.
        QCOMPARE(grid.view()->currentIndex(), model.index(0, 1));
        QVERIFY(!view->indexWidget(model.index(0, 1))); // the editor is closed

        // Emptied so that the check below speaks only of the second typing.
        msg.shown.clear();
        QVERIFY(typeAndEnter(QStringLiteral("5")));
        QVERIFY(msg.shown.isEmpty());
        QCOMPARE(model.value(0, QStringLiteral("SVAL")).toString(), QStringLiteral("5"));
        QCOMPARE(grid.view()->currentIndex(), model.index(1, 0));
    }

    void toolBarButtonSeesTextStillTyped()
    {
        // A tool-bar button takes no focus, so the cell editor is still open
        // when it runs: the text typed so far must reach the model first.
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO BASE_SET (ITEMS, SVAL) VALUES ('A', '1')"));
        ListWindow window(QStringLiteral("设置"));
        ListModel model(shop.db(), QStringLiteral("BASE_SET"));
        model.setColumns({ListColumn::Text(QStringLiteral("ITEMS"), QStringLiteral("键")),
                          ListColumn::Text(QStringLiteral("SVAL"), QStringLiteral("值"))});
        model.setQuery(QStringLiteral("SELECT * FROM BASE_SET ORDER BY ITEMS"));
        window.grid()->setModel(&model);
        // Filled by the button's handler with what the model holds at that moment. Reading the
        // model after the trigger would not show whether the text had arrived in time for the
        // handler.
        QString seen;
        QAction *save = window.addButton(QStringLiteral("保存"),
                                         [&] { seen = model.value(0, QStringLiteral("SVAL")).toString(); });
        window.show();
        // Waits for the window to be active, not just exposed, because a widget gets the keyboard
        // focus only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.grid()->setCurrentRow(0, 1);
        window.grid()->view()->setFocus();
        window.grid()->view()->edit(model.index(0, 1));
        auto *editor = window.grid()->view()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setFocus();
        editor->setText(QStringLiteral("77"));
        // Triggering the action moves no focus, so nothing but the window's own handling can close
        // the editor and commit "77" before the handler reads the value.
        save->trigger();
        QCOMPARE(seen, QStringLiteral("77"));
    }

    // Freezes column 0 and checks that the frozen view shows just that column at the same width,
    // shares the selection with the main view, and passes on title clicks and double clicks.
    // Freezing no columns takes the frozen view away again.
    void frozenColumnsStayAndAct()
    {
        GridFixture f;
        f.model.setColumns({ListColumn::Text(QStringLiteral("ITEMS"), QStringLiteral("键")).ro(),
                            ListColumn::Text(QStringLiteral("SVAL"), QStringLiteral("值")).ro()});
        f.grid.setFrozenColumns(1);
        f.grid.setSortableColumns({0});
        QTableView *frozen = f.grid.frozenView();
        QVERIFY(frozen && frozen->isVisible());
        QVERIFY(!frozen->isColumnHidden(0));
        QVERIFY(frozen->isColumnHidden(1));
        QCOMPARE(frozen->width(), f.grid.view()->columnWidth(0));
        // One selection model for both views is what keeps the current cell the same in the frozen
        // and the scrolling part.
        QCOMPARE(frozen->selectionModel(), f.grid.view()->selectionModel());
        // Its title sorts, and a double click on it opens the row.
        frozen->horizontalHeader()->sectionClicked(0);
        // The second click reverses the order. The rows already stand as A, B, C, so one ascending
        // sort would change nothing that could be seen; after two clicks C is on top.
        frozen->horizontalHeader()->sectionClicked(0);
        QCOMPARE(f.model.value(0, QStringLiteral("ITEMS")).toString(), QStringLiteral("C"));
        QSignalSpy activated(&f.grid, &ListGrid::rowActivated);
        // Calling the signal stands for the mouse. Row 1 is used on purpose: if rowActivated never
        // came, the lookups below would yield 0, which could not be told from row 0.
        frozen->doubleClicked(f.model.index(1, 0));
        QCOMPARE(activated.value(0).value(0).toInt(), 1);
        f.grid.setFrozenColumns(0);
        QVERIFY(!f.grid.frozenView());
    }

    // A click on a title sorts the rows; the current cell stays on the
    // record it was on, also a record changed and not yet saved, whose change
    // is still the one saved afterwards.
    void sortKeepsTheCurrentRecord_data()
    {
        QTest::addColumn<QString>("current");   // ITEMS of the record made current
        QTest::addColumn<QString>("typed");     // its new value before the sort, or empty
        QTest::addColumn<QList<int>>("clicks"); // titles clicked in turn
        QTest::addColumn<QString>("order");     // ITEMS from the top afterwards
        // Two clicks on the same title sort ascending and then descending, so the values 1, 2, 3
        // end as 3, 2, 1, which is C, B, A.
        QTest::newRow("first record, reversed") << "A" << "" << QList<int>{1, 1} << "CBA";
        QTest::newRow("middle record, reversed") << "B" << "" << QList<int>{0, 0} << "CBA";
        QTest::newRow("reversed and back") << "C" << "" << QList<int>{1, 1, 1} << "ABC";
        // With A changed to 5 the values are 5, 2, 3. One ascending sort gives 2, 3, 5, so B, C,
        // A: the sort uses the value not yet saved, and the current cell has to follow A from row
        // 0 to row 2.
        QTest::newRow("changed record moves") << "A" << "5" << QList<int>{1} << "BCA";
    }
    void sortKeepsTheCurrentRecord()
    {
        QFETCH(QString, current);
        QFETCH(QString, typed);
        QFETCH(QList<int>, clicks);
        QFETCH(QString, order);
        GridFixture f;
        ScriptedMsg msg;
        f.grid.setSortableColumns({0, 1});
        // Turns the key into its starting row: A is 0, B is 1, C is 2. This holds only before the
        // first sort.
        const int start = current.at(0).unicode() - 'A';
        f.grid.setCurrentRow(start, 1);
        if (!typed.isEmpty()) QVERIFY(f.model.setData(f.model.index(start, 1), typed, Qt::EditRole));
        QHeaderView *header = f.grid.view()->horizontalHeader();
        for (int c : clicks) Q_EMIT header->sectionClicked(c);
        QString shown;
        for (int r = 0; r < f.model.rowCount(); ++r) shown += f.model.value(r, QStringLiteral("ITEMS")).toString();
        QCOMPARE(shown, order);
        const int now = f.grid.currentRow();
        QCOMPARE(f.model.value(now, QStringLiteral("ITEMS")).toString(), current);
        QCOMPARE(f.grid.view()->currentIndex().column(), 1);
        // Exactly one cell is selected and it is the current one, so the sort has left no
        // selection behind on the row where the record used to be.
        QCOMPARE(f.grid.view()->selectionModel()->selectedIndexes(), QModelIndexList{f.model.index(now, 1)});
        // The rest concerns saving, which has something to show only when a value was typed.
        if (typed.isEmpty()) return;
        QVERIFY(f.model.save());
        // The inner query orders by key, so the result does not depend on how the grid is sorted.
        // "A5,B2,C3" shows that the change went to record A and not to the record now standing in
        // A's old row.
        QCOMPARE(f.scalar(QStringLiteral("SELECT GROUP_CONCAT(ITEMS || SVAL, ',') FROM "
                                         "(SELECT * FROM BASE_SET WHERE ITEMS IN ('A', 'B', 'C') ORDER BY ITEMS)"))
                     .toString(),
                 QStringLiteral("A5,B2,C3"));
        QVERIFY(msg.texts().isEmpty());
    }

    // A list saved with one button asks before changes not saved are
    // dropped by closing; "no" keeps the window and the changes, "yes" drops
    // them. A row-by-row list and an unchanged one close without a word.
    void closingAsksAboutChangesNotSaved_data()
    {
        // Names the change made before closing; the empty text makes none. perRow chooses between
        // row-by-row writing and saving all at once, and asked tells whether the question must
        // appear.
        QTest::addColumn<QString>("change"); // "", "edit", "new", "delete"
        QTest::addColumn<bool>("perRow");
        QTest::addColumn<bool>("asked");
        QTest::newRow("nothing changed") << "" << false << false;
        QTest::newRow("a value changed") << "edit" << false << true;
        QTest::newRow("a row added") << "new" << false << true;
        QTest::newRow("a row deleted") << "delete" << false << true;
        QTest::newRow("row by row") << "edit" << true << false;
    }
    void closingAsksAboutChangesNotSaved()
    {
        QFETCH(QString, change);
        QFETCH(bool, perRow);
        QFETCH(bool, asked);
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO BASE_SET (ITEMS, SVAL) VALUES ('A', '1'), ('B', '2')"));
        ListWindow window(QStringLiteral("参数"));
        ListModel model(shop.db(), QStringLiteral("BASE_SET"));
        model.setColumns({ListColumn::Text(QStringLiteral("ITEMS"), QStringLiteral("键")),
                          ListColumn::Text(QStringLiteral("SVAL"), QStringLiteral("值"))});
        model.setWriteMode(perRow ? ListModel::WriteMode::PerRow : ListModel::WriteMode::Batch);
        model.setQuery(QStringLiteral("SELECT * FROM BASE_SET ORDER BY ITEMS"));
        window.grid()->setModel(&model);
        window.addExitButton();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (change == QLatin1String("edit")) model.setValue(0, QStringLiteral("SVAL"), QStringLiteral("9"));
        // append() gives the number of the new row, which is then filled in. Only the key is set,
        // so SVAL stays without a value.
        if (change == QLatin1String("new")) model.setValue(model.append(), QStringLiteral("ITEMS"), QStringLiteral("C"));
        if (change == QLatin1String("delete")) model.remove(1);
        // The same result is expected in all cases, as closing must never write a change.
        const QString before = QStringLiteral("A1,B2");
        // Reads the table itself, past the model. IFNULL is needed for the added row C: text
        // joined with NULL is NULL, and GROUP_CONCAT leaves NULLs out, so a C wrongly saved
        // without a value would go unnoticed.
        const auto table = [&] {
            return shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(ITEMS || IFNULL(SVAL, ''), ',') FROM "
                                              "(SELECT * FROM BASE_SET WHERE ITEMS IN ('A', 'B', 'C') ORDER BY ITEMS)"))
                .toString();
        };
        ScriptedMsg msg;
        // The answer has to be set before the exit button is pressed, because the question is
        // answered while trigger() runs.
        msg.answer(false);
        window.button(QStringLiteral("退出"))->trigger();
        if (asked) {
            QCOMPARE(msg.texts(), QStringList{ListWindow::DropChangesQuestion});
            // The line above ties the message to the window's constant; this one fixes the wording
            // the user reads.
            QCOMPARE(msg.texts().value(0), QStringLiteral("修改还没有保存，是否放弃修改并退出？"));
            QVERIFY(window.isVisible());
            QVERIFY(model.hasPendingChanges());
            // Escape and the title bar's close ask the same.
            msg.clear();
            msg.answer(false);
            QTest::keyClick(&window, Qt::Key_Escape);
            QCOMPARE(msg.texts(), QStringList{ListWindow::DropChangesQuestion});
            QVERIFY(window.isVisible());
            msg.clear();
            msg.answer(true);
            window.close();
            QCOMPARE(msg.texts(), QStringList{ListWindow::DropChangesQuestion});
            // "Yes" must also clear the changes from the model, not just hide the window.
            QVERIFY(!model.hasPendingChanges());
        } else {
            QVERIFY(msg.texts().isEmpty());
        }
        QVERIFY(!window.isVisible());
        QCOMPARE(table(), before); // a row-by-row list drops the row still in edit
    }

    void onePagePreview()
    {
        GridFixture f;
        TForm_PrintPreview preview;
        preview.ReportTitle = QStringLiteral("系统参数");
        preview.setPrintGrid(&f.grid);
        preview.show();
        // The page count is polled, so the test holds even if the layout is finished only after
        // show() returns.
        QTRY_COMPARE(preview.pageCount(), 1);
        QCOMPARE(preview.statusText(), QStringLiteral("页面当前第 1页，共 1 页 。"));
        // With a single page there is nowhere to go, so both the previous and the next button are
        // off.
        QVERIFY(!action(&preview, QStringLiteral("上页"))->isEnabled());
        QVERIFY(!action(&preview, QStringLiteral("下页"))->isEnabled());
        QVERIFY(preview.printToPdf(f.file(QStringLiteral("p.pdf"))));
        QVERIFY(QFile(f.file(QStringLiteral("p.pdf"))).size() > 0);
    }

    // "打印机设置(&P)" works on the page setup's own copy of the printer: a
    // paper and orientation chosen there reach the preview, and "打印" with
    // it, only when the system dialog and then "确定(&O)" accept them; any
    // cancel leaves the preview and the printed page as they were. The
    // printed page is always the one the preview shows.
    void printerSetupTakenOnlyByOk_data()
    {
        QTest::addColumn<bool>("systemAccepted");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("changed");
        QTest::newRow("accepted, then 确定") << true << "确定(&O)" << true;
        QTest::newRow("accepted, then 取消") << true << "取消(&C)" << false;
        QTest::newRow("cancelled there, then 确定") << false << "确定(&O)" << false;
    }
    void printerSetupTakenOnlyByOk()
    {
        QFETCH(bool, systemAccepted);
        QFETCH(QString, button);
        QFETCH(bool, changed);
        TestShop shop;
        // Filled by hand, without a grid or a model. The lists run in parallel, one entry per
        // column, and each row has one text per column.
        GridSnapshot grid;
        grid.titles = {QStringLiteral("编码"), QStringLiteral("名称")};
        grid.hidden = {false, false};
        grid.numeric = {false, false};
        grid.widths = {80, 160};
        // Enough rows that the smaller A5 landscape page needs more pages than A4 portrait; the
        // page count check below relies on this.
        for (int i = 0; i < 90; ++i) grid.rows << QStringList{QString::number(1000 + i), QStringLiteral("会员%1").arg(i)};
        TForm_PrintPreview preview;
        preview.ReportTitle = QStringLiteral("会员列表");
        preview.setPrintGrid(grid);
        preview.show();
        QTRY_VERIFY(preview.pageCount() > 0);
        const int pagesBefore = preview.pageCount();
        const QPageLayout before = preview.pageLayout();
        QCOMPARE(before.pageSize().id(), QPageSize::A4);
        QCOMPARE(before.orientation(), QPageLayout::Portrait);

        // Takes the place of the system's printer dialog, which a test cannot operate. It sets A5
        // landscape in every case and returns the answer wanted by the data row.
        TfPrnDBGridEhSetupDialog::PrinterDialog = [systemAccepted](QPrinter &printer, QWidget *) {
            printer.setPageSize(QPageSize(QPageSize::A5));
            printer.setPageOrientation(QPageLayout::Landscape);
            return systemAccepted;
        };
        action(&preview, QStringLiteral("设置"))->trigger();
        // The page setup does not block: trigger() returns while it is still open, so the test can
        // find it and work its buttons.
        auto *dialog = preview.findChild<TfPrnDBGridEhSetupDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        dialog->printerSetup();
        // printerSetup() has already called the hook by now, so it can be cleared before the first
        // check that might leave the function.
        TfPrnDBGridEhSetupDialog::PrinterDialog = nullptr;
        // Nothing reaches the preview while the page setup is open.
        QCOMPARE(preview.pageLayout().pageSize().id(), QPageSize::A4);
        QPushButton *press = nullptr;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == button) press = b;
        QVERIFY(press);
        press->click();
        // findChild also finds hidden dialogs, so this passes only when the page setup has really
        // been deleted, which may need the event loop.
        QTRY_VERIFY(!preview.findChild<TfPrnDBGridEhSetupDialog *>());

        const QPageLayout shown = preview.pageLayout();
        QCOMPARE(shown.pageSize().id(), changed ? QPageSize::A5 : QPageSize::A4);
        QCOMPARE(shown.orientation(), changed ? QPageLayout::Landscape : QPageLayout::Portrait);
        // Compares two booleans: the count must have grown when the paper changed and must not
        // have grown when it did not.
        QCOMPARE(preview.pageCount() > pagesBefore, changed); // redrawn on the smaller page
        const QString file = shop.file(QStringLiteral("printed.pdf"));
        QVERIFY(preview.printToPdf(file));
        const QSizeF printed = PdfText::PageSize(file);
        // Taken in points, the unit in which a PDF gives its page size. A5 landscape is about 595
        // by 420. The tolerance of one point below allows for rounding.
        const QSizeF expected = shown.fullRect(QPageLayout::Point).size();
        QVERIFY2(std::abs(printed.width() - expected.width()) < 1 && std::abs(printed.height() - expected.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(printed.width()).arg(printed.height())));
        QCOMPARE(PdfText::PageCount(file), preview.pageCount());
    }

    // The page setup shows the preview's switches and hands back what was
    // ticked: "延长表格线(&Y)" and "彩色打印(&C)" reach the print options.
    void pageSetupSwitchesReachTheOptions()
    {
        TestShop shop;
        GridPrintLayout::Options options;
        // Colour starts on and the stretching of rows is left at its default, off. The test then
        // flips both, so each box is seen to read its option and to write it back.
        options.colour = true;
        TfPrnDBGridEhSetupDialog dialog(options, QPrinter());
        QCheckBox *stretch = nullptr, *colour = nullptr;
        for (QCheckBox *box : dialog.findChildren<QCheckBox *>()) {
            if (box->text() == QStringLiteral("延长表格线(&Y)")) stretch = box;
            if (box->text() == QStringLiteral("彩色打印(&C)")) colour = box;
        }
        QVERIFY(stretch && colour);
        QVERIFY(!stretch->isChecked());
        QVERIFY(colour->isChecked());
        stretch->setChecked(true);
        colour->setChecked(false);
        QVERIFY(dialog.options().stretchRows);
        QVERIFY(!dialog.options().colour);
    }

    // "导出" asks for the file before it reads a row: the save dialog opens
    // at once, and the rows are read as the file is written.
    void saveDialogBeforeAnyRowIsRead()
    {
        GridFixture f;
        // Counts how often a cell of the computed column is worked out, which shows when rows are
        // being read.
        int reads = 0;
        QList<ListColumn> columns = f.model.columns();
        ListColumn counted = ListColumn::Text(QString(), QStringLiteral("读取"));
        counted.compute = [&reads](const ListRow &row) {
            ++reads;
            return row.get(QStringLiteral("ITEMS"));
        };
        columns << counted;
        f.model.setColumns(columns);
        f.model.setQuery(QStringLiteral("SELECT * FROM BASE_SET ORDER BY ITEMS"));
        // Lets the grid finish its outstanding painting, which reads the computed column too.
        // Otherwise those reads could fall into the count taken for the export.
        QCoreApplication::processEvents();
        const int before = reads;
        // Starts at a value the counter cannot have, so the test fails if the file dialog is never
        // asked for.
        int atDialog = -1;
        QString opened;
        TDBGridEhToExcel::ChooseFile = [&](QWidget *, const QString &) {
            atDialog = reads;
            return f.file(QStringLiteral("out.xlsx"));
        };
        TDBGridEhToExcel::OpenFile = [&](const QString &file) { opened = file; };
        ExportListGrid(&f.grid, QStringLiteral("系统参数"));
        // The hooks refer to local variables of this test. They are cleared before the checks,
        // because a failing check leaves the function at once.
        TDBGridEhToExcel::ChooseFile = {};
        TDBGridEhToExcel::OpenFile = {};
        QCOMPARE(atDialog, before);
        QCOMPARE(opened, f.file(QStringLiteral("out.xlsx")));
        // Each of the three rows must be read at least once while the file is written; more reads
        // are allowed.
        QVERIFY(reads >= before + f.model.rowCount());
    }

    // The preview lays the grid out once and paints a page only when it is
    // shown: a long grid shows its first page with only that page painted.
    // What is printed is the same whether the rows are read from the list
    // as pages are painted or copied first.
    void previewPaintsPagesWhenShown()
    {
        GridFixture f;
        // One transaction for all 400 inserts, so the database commits once and not after each
        // row.
        Transaction t(f.db());
        for (int i = 0; i < 400; ++i)
            f.exec(QStringLiteral("INSERT INTO BASE_SET (ITEMS, SVAL) VALUES (?, ?)"),
                   {QStringLiteral("键%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("值%1").arg(i)});
        t.commit();
        // The model ran its query in the fixture, before these rows existed, so it has to read
        // again.
        f.model.reload();
        TForm_PrintPreview preview;
        preview.ReportTitle = QStringLiteral("系统参数");
        preview.setPrintGrid(&f.grid);
        preview.resize(1024, 768);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QTRY_COMPARE(preview.pagesPainted(), 1);
        // With only a few pages, one painted page would prove little. Eight or more make it plain
        // that the others were left unpainted.
        QVERIFY2(preview.pageCount() >= 8, qPrintable(preview.statusText()));
        QCOMPARE(preview.currentPage(), 1);
        action(&preview, QStringLiteral("下页"))->trigger();
        QTRY_COMPARE(preview.pagesPainted(), 2);
        QCOMPARE(preview.statusText(), QStringLiteral("页面当前第 2页，共 %1 页 。").arg(preview.pageCount()));

        // The same list is printed twice: live from the grid, and from a snapshot taken beforehand
        // in a second preview with the same title.
        const QString live = f.file(QStringLiteral("live.pdf")), copied = f.file(QStringLiteral("copied.pdf"));
        QVERIFY(preview.printToPdf(live));
        TForm_PrintPreview copy;
        copy.ReportTitle = preview.ReportTitle;
        copy.setPrintGrid(f.grid.snapshot(true));
        QVERIFY(copy.printToPdf(copied));
        QCOMPARE(PdfText::PageCount(live), preview.pageCount());
        QCOMPARE(PdfText::PageCount(copied), preview.pageCount());
        // Compares the first, the second and the last page, so both the start and the end of the
        // rows are covered.
        for (int page : {1, 2, preview.pageCount()})
            QCOMPARE(PdfText::Page(live, page), PdfText::Page(copied, page));
    }

    void exportThroughDialog()
    {
        GridFixture f;
        QString proposed, opened;
        TDBGridEhToExcel::ChooseFile = [&](QWidget *, const QString &p) {
            proposed = p;
            // The name is returned without a suffix, and the file opened below is "out.xlsx": the
            // export adds the suffix itself.
            return f.file(QStringLiteral("out"));
        };
        TDBGridEhToExcel::OpenFile = [&](const QString &file) { opened = file; };
        // Fixes the date before the export runs. It appears twice in the results, as 240301 in the
        // proposed name and as 2024-03-01 in the print date line.
        FixedClock clock(QStringLiteral("2024-03-01 10:00:00"));
        ExportListGrid(&f.grid, QStringLiteral("系统参数"));
        QCOMPARE(proposed, QStringLiteral("系统参数_240301.xlsx"));
        QCOMPARE(opened, f.file(QStringLiteral("out.xlsx")));
        // The two header lines of the print: the shop, then the print date.
        QProcess read;
        read.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                   "print(ws['A2'].value)\nprint(ws['A3'].value)"),
                    opened});
        QVERIFY(read.waitForFinished(30000));
        // The output ends with a line break, so splitting it leaves an empty last entry; only the
        // first two are compared.
        QCOMPARE(QString::fromUtf8(read.readAllStandardOutput()).split(QLatin1Char('\n')).mid(0, 2),
                 QStringList({QStringLiteral("店名：") + f.dm.ShopName, QStringLiteral("打印日期：2024-03-01")}));

        // Cancelling the file dialog writes nothing.
        opened.clear();
        // An empty file name is how the hook reports a cancelled dialog. The opener must then not
        // be called, so the text cleared above stays empty.
        TDBGridEhToExcel::ChooseFile = [](QWidget *, const QString &) { return QString(); };
        ExportListGrid(&f.grid, QStringLiteral("系统参数"));
        QVERIFY(opened.isEmpty());
        TDBGridEhToExcel::ChooseFile = {};
        TDBGridEhToExcel::OpenFile = {};
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file, so the
// generated code has to be compiled where the class is visible.
SALON_TEST_MAIN(TestListWindow)
#include "tst_list_window.moc"
