// Every registered window that holds an editable grid, and every window's
// size: a value a grid column refuses with its message, typed into its cell
// and entered, leaves the window alive, the value not stored and the cell
// current; every window fits a 1024 x 768 counter screen.
#include "app/Registry.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/forms/Entries.h"
#include "core/forms/ListGrid.h"
#include "support/ModalMsg.h"
#include "support/TestShop.h"

#include <QAbstractSpinBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>

namespace {
// A few rows the lists and pick lists of a new shop can show.
void addData(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L100', '洗护', 1), ('L200', '洗发水', 2)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FLB, FJG) VALUES ('100', '洗发', 'L100', 20)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_CP (BM, NAME, FLB, FJG, BXH) VALUES ('200', '洗发水', 'L200', 30, 0)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (ID, BM, NAME, LB, VM, MZ, FWZK, CPZK, KCST) VALUES "
                             "(1, 'S1', '金卡', '1001', 12, 1000, 0.8, 0.9, 0)"));
}

// Makes every tab and page that holds the widget the shown one.
void bringForward(QWidget *w)
{
    for (QWidget *child = w, *parent = w->parentWidget(); parent; child = parent, parent = parent->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(parent); stack && stack->indexOf(child) >= 0)
            stack->setCurrentWidget(child);
}

// Closes the modal dialogs a window opens of its own while it shows.
struct DialogCloser
{
    QPointer<QDialog> window;
    QTimer timer;
    DialogCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog != window) dialog->reject();
        });
        timer.start(50);
    }
};

// Whether a cell holds what was typed (a number in any of its spellings).
bool sameValue(const QVariant &stored, const QString &typed)
{
    bool storedNumber = false, typedNumber = false;
    const double a = stored.toString().toDouble(&storedNumber), b = typed.toDouble(&typedNumber);
    if (storedNumber && typedNumber) return qFuzzyCompare(a, b);
    return stored.toString() == typed;
}

// The window goes when the test function is left by any path (a skip, a
// failed check): before the shop, whose connection its queries still use.
struct WindowOwner
{
    QPointer<QDialog> window;
    ~WindowOwner() { delete window.data(); }
};

QStringList windowIds()
{
    QStringList ids;
    for (const QString &id : Entries::ids())
        if (!Entries::isCommand(id)) ids << id;
    return ids;
}
} // namespace

class TestWindowGrids : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { RegisterAllEntries(); }

    void refusedCellKeepsWindow_data()
    {
        QTest::addColumn<QString>("id");
        for (const QString &id : windowIds()) QTest::newRow(qPrintable(id)) << id;
    }
    void refusedCellKeepsWindow()
    {
        QFETCH(QString, id);
        TestShop shop;
        shop.dm.CurUser = QStringLiteral("admin");
        shop.dm.CurUserID = 1;
        addData(shop);
        ModalMsg msg; // the refusal's message box runs its own event loop
        DialogCloser closer;
        WindowOwner owner;
        QPointer<QDialog> &window = owner.window;
        QVERIFY(Guarded([&] { window = Entries::create(id); }));
        QVERIFY(window);
        closer.window = window;
        window->show();
        QTest::qWait(20);

        int tried = 0;
        for (QPointer<ListGrid> grid : window->findChildren<ListGrid *>()) {
            if (!grid || !grid->model() || grid->view()->editTriggers() == QAbstractItemView::NoEditTriggers) continue;
            ListModel *model = grid->model();
            bringForward(grid);
            if (model->rowCount() == 0) Guarded([&] { model->append(); });
            if (model->rowCount() == 0) continue;
            for (int c = 0; c < model->columnCount(); ++c) {
                const ListColumn &column = model->columns()[c];
                if (column.pick || column.check || grid->view()->isColumnHidden(c)) continue;
                for (const QString &typed : {QStringLiteral("abc"), QStringLiteral("1.5")}) {
                    QVERIFY2(window && grid, qPrintable(id + QStringLiteral(" closed")));
                    if (c >= model->columnCount() || model->rowCount() == 0) break;
                    const QModelIndex cell = model->index(0, c);
                    if (!(model->flags(cell) & Qt::ItemIsEditable)) break;
                    QTableView *view = c < grid->frozenColumns() ? grid->frozenView() : grid->view();
                    grid->setCurrentRow(0, c);
                    view->edit(cell);
                    if (!view->indexWidget(cell)) break;
                    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
                    if (!editor) {
                        // A number or date box refuses such text itself.
                        if (auto *spin = qobject_cast<QAbstractSpinBox *>(view->indexWidget(cell))) spin->clearFocus();
                        QTest::keyClick(view->indexWidget(cell), Qt::Key_Escape);
                        break;
                    }
                    ++tried;
                    editor->setFocus();
                    editor->setText(typed);
                    const qsizetype before = msg.shown.size();
                    QTest::keyClick(editor, Qt::Key_Return);
                    QTest::qWait(10);
                    const QString where = id + QLatin1Char(' ') + column.title + QLatin1Char(' ') + typed;
                    QVERIFY2(window && grid, qPrintable(where + QStringLiteral(": the window is gone")));
                    if (model->rowCount() == 0) break;
                    if (sameValue(model->data(cell, Qt::EditRole), typed)) continue; // taken as typed
                    if (msg.shown.size() == before) continue; // not a refusal
                    // Refused: the cell stays to be typed again.
                    QVERIFY2(grid->view()->currentIndex() == cell,
                             qPrintable(where + QStringLiteral(": the cursor left the refused cell")));
                }
            }
        }
        if (tried == 0) QSKIP("no editable grid");
    }

    void fitsCounterScreen_data() { refusedCellKeepsWindow_data(); }
    void fitsCounterScreen()
    {
        QFETCH(QString, id);
        TestShop shop;
        shop.dm.CurUser = QStringLiteral("admin");
        shop.dm.CurUserID = 1;
        ScriptedMsg msg;
        msg.defaultAnswer = false;
        DialogCloser closer;
        WindowOwner owner;
        QPointer<QDialog> &window = owner.window;
        QVERIFY(Guarded([&] { window = Entries::create(id); }));
        QVERIFY(window);
        closer.window = window;
        window->show();
        QTest::qWait(20);
        // Room for the window's title bar and frame and the desktop's panel.
        const QSize screen(1024, 768 - 60);
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
        const QString size = QStringLiteral(" %1x%2, at least %3x%4")
                                 .arg(window->width())
                                 .arg(window->height())
                                 .arg(least.width())
                                 .arg(least.height());
        QVERIFY2(window->width() <= screen.width() && window->height() <= screen.height(), qPrintable(id + size));
        QVERIFY2(least.width() <= screen.width() && least.height() <= screen.height(), qPrintable(id + size));
    }
};

SALON_TEST_MAIN(TestWindowGrids)
#include "tst_window_grids.moc"
