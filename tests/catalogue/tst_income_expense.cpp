// Other income and expense: item codes and checks, the amount and date cells,
// the kind a record copies from its item, the period query, and what the
// windows' buttons write.
#include "catalogue/IncomeExpense.h"
#include "catalogue/forms/Unit_DSZ_SET.h"
#include "catalogue/forms/Unit_SZ_MAN.h"
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "support/GridTyping.h"
#include "support/TestShop.h"

#include <QDateEdit>
#include <QTableView>

using IncomeExpense::RecordModel;

namespace {
// The item list set up as the program does it, but without a window, so that codes and checks can
// be tested on the model alone.
struct ItemList
{
    ListModel model;
    // The setup comes before loading, so the rules for codes and checks are in place when rows are
    // appended and saved.
    explicit ItemList(const QSqlDatabase &db) : model(db, QStringLiteral("BASE_SZ"))
    {
        IncomeExpense::SetupItemList(model);
        IncomeExpense::LoadItems(model);
    }
    // Appends an unsaved item and returns its row. The code is deliberately not set here: the list
    // fills it in when the row is appended, and the tests check that value or overwrite it.
    int add(const QString &name, const QString &kind)
    {
        const int r = model.append();
        model.setValue(r, QStringLiteral("NAME"), name);
        model.setValue(r, QStringLiteral("LB"), kind);
        return r;
    }
};

// Items "1000" 房租 (expense) and "1001" 废品收入 (income); records of
// yesterday (房租 3000) and today (废品收入 25.5).
void addRecords(TestShop &shop)
{
    // Kind '1002' is expense and '1001' is income. These look like the item codes '1000' and
    // '1001' but are a separate set of values, so take care which column a literal belongs to.
    shop.exec(QStringLiteral("INSERT INTO BASE_SZ (BM, NAME, LB) VALUES ('1000', '房租', '1002'), ('1001', '废品收入', '1001')"));
    // The two records lie on different days and at different times of day, so period queries can
    // tell them apart and a changed time shows.
    shop.exec(QStringLiteral("INSERT INTO SZ_DAN (BM, LB, SZ_MONEY, OPT_MAN, MDATE) VALUES "
                             "('1000', '1002', 3000, 'admin', '2024-05-05 18:00:00'), "
                             "('1001', '1001', 25.5, 'admin', '2024-05-06 10:00:00')"));
}

// The field's values from top to bottom as text, in the model's own order, so comparisons also
// check the sorting.
QStringList column(ListModel &model, const QString &field)
{
    // Rows may be loaded in portions, and rowCount() counts just those loaded; without this the
    // list could be cut short.
    model.fetchAll();
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.value(r, field).toString();
    return out;
}
} // namespace

// Covers items first, then records, each on the bare model before the window that uses it. The
// _data functions supply the rows of the test of the same name, which runs once per row with a
// fresh shop. FixedClock sets the current time where a test depends on today or on a new record's
// date, and ScriptedMsg collects the messages, so a test can check both what was said and that
// nothing was said.
class TestIncomeExpense : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void itemCodes_data()
    {
        QTest::addColumn<QStringList>("stored"); // codes already stored
        QTest::addColumn<QStringList>("expected"); // codes of three rows added before saving
        QTest::newRow("first items") << QStringList{} << QStringList{"1000", "1001", "1002"};
        // The next code follows the highest one, so the gap from 1001 to 1003 stays open.
        QTest::newRow("after stored ones") << QStringList{"1000", "1004"} << QStringList{"1005", "1006", "1007"};
        // Codes must be compared as numbers. As text "9999" sorts after "10000", so the second new
        // row would be given 10000 again.
        QTest::newRow("past four digits") << QStringList{"9999"} << QStringList{"10000", "10001", "10002"};
    }
    void itemCodes()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        TestShop shop;
        ScriptedMsg msg;
        for (const QString &code : stored)
            shop.exec(QStringLiteral("INSERT INTO BASE_SZ (BM, NAME, LB) VALUES (?, '项目', '1002')"), {code});
        ItemList list(shop.db());
        // All three rows are pending at once, so each new code has to take the unsaved rows into
        // account as well as the stored ones. The names 项目0 to 项目2 differ from the stored 项目,
        // which lets the query below leave the stored rows out.
        for (int i = 0; i < 3; ++i) list.add(QStringLiteral("项目%1").arg(i), IncomeExpense::Expense);
        QVERIFY(list.model.save());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(BM) FROM (SELECT BM FROM BASE_SZ WHERE NAME <> '项目' "
                                            "ORDER BY ID)"))
                     .toString(),
                 expected.join(QLatin1Char(',')));
        QVERIFY(msg.shown.isEmpty());
    }

    void itemChecks_data()
    {
        QTest::addColumn<QString>("field"); // set on the new row after the name and kind
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // A code of one blank is treated as empty, so a check for a zero-length text alone would
        // not do.
        QTest::newRow("empty code") << "BM" << " " << "编码为空,请录入编码。";
        QTest::newRow("empty name") << "NAME" << "" << "收支项目为空。";
        QTest::newRow("empty kind") << "LB" << "" << "收支类别为空。";
        QTest::newRow("code stored") << "BM" << "1000" << "编码重复,请重新录入编码。";
        // 1001 belongs to the other unsaved row, so a look into the table alone would miss this
        // duplicate.
        QTest::newRow("code of a pending row") << "BM" << "1001" << "编码重复,请重新录入编码。";
        // An empty message marks the row that must be saved; it changes a field that none of the
        // checks above concern.
        QTest::newRow("accepted") << "SM" << "备注" << "";
    }
    void itemChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        TestShop shop;
        ScriptedMsg msg;
        shop.exec(QStringLiteral("INSERT INTO BASE_SZ (BM, NAME, LB) VALUES ('1000', '房租', '1002')"));
        ItemList list(shop.db());
        // This row is valid in itself. It is there to hold a code for the duplicate check, and to
        // show that a fault in the next row keeps it from being written too.
        list.add(QStringLiteral("水电"), IncomeExpense::Expense); // "1001", pending
        const int r = list.add(QStringLiteral("杂项收入"), IncomeExpense::Income);
        // Overwrites one field of an otherwise complete row, so the message can come from that
        // field only.
        list.model.setValue(r, field, value);
        QCOMPARE(list.model.save(), message.isEmpty());
        // With nothing shown, last() gives an empty text, which is what the accepted row expects.
        QCOMPARE(msg.last(), message);
        // A refused save writes none of the rows.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_SZ")).toInt(), message.isEmpty() ? 3 : 1);
    }

    void itemWindowCancelAndDelete()
    {
        TestShop shop;
        ScriptedMsg msg;
        addRecords(shop);
        TForm_DSZ_SET window;
        // "取消" drops the current row's change only.
        window.model()->setValue(0, QStringLiteral("NAME"), QStringLiteral("店面租金"));
        // The new item becomes row 2 and the current row, so the cancelRow() below applies to it
        // and not to the renamed row 0.
        window.addItem();
        window.model()->setValue(2, QStringLiteral("NAME"), QStringLiteral("水电"));
        window.model()->setValue(2, QStringLiteral("LB"), IncomeExpense::Expense);
        window.cancelRow();
        // Cancelling a row that was never stored removes it altogether.
        QCOMPARE(window.model()->rowCount(), 2);
        window.grid()->setCurrentRow(1);
        window.model()->setValue(1, QStringLiteral("NAME"), QStringLiteral("卖废品"));
        // For a stored row, cancelling brings back the stored name instead: 卖废品 becomes 废品收入
        // again.
        window.cancelRow();
        // Only the rename of row 0 is still pending here, which shows that neither cancellation
        // touched it.
        window.saveAll();
        QCOMPARE(column(*window.model(), QStringLiteral("NAME")), (QStringList{"店面租金", "废品收入"}));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(NAME) FROM BASE_SZ")).toString(),
                 QStringLiteral("店面租金,废品收入"));
        // Deleting writes at once; the records of the item stay.
        window.grid()->setCurrentRow(0);
        window.deleteItem();
        // The question before deleting is the only message of the whole test; adding, cancelling
        // and saving say nothing.
        QCOMPARE(msg.texts(), QStringList{"您是否要删除此记录?"});
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_SZ")).toInt(), 1);
        // The record keeps the code of an item that no longer exists, so code that reads records
        // must cope with a missing item.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM SZ_DAN WHERE BM = '1000'")).toInt(), 1);
    }

    // ---- records ------------------------------------------------------------------------

    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount"); // -1: refused
        // Since negative amounts are refused, -1 can never be a real expected value and is free to
        // mark a refusal.
        QTest::newRow("whole") << "3000" << 3000.0;
        QTest::newRow("decimals, blanks") << " 25.50 " << 25.5;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("letters") << "abc" << -1.0;
        QTest::newRow("number then letters") << "12abc" << -1.0;
        QTest::newRow("negative") << "-5" << -1.0;
        // At least one digit must stand before the point.
        QTest::newRow("point first") << ".5" << -1.0;
        QTest::newRow("half a cent goes up") << "12.345" << 12.35;
        // Rounding happens once, straight to cents. Going through three places would turn 12.3446
        // into 12.345 and then into 12.35.
        QTest::newRow("below half a cent") << "12.3446" << 12.34;
        // QCOMPARE on two doubles allows a small difference and would take this value for 0.3, so
        // the test compares 17-digit texts, which tell any two doubles apart.
        QTest::newRow("binary noise") << "0.30000000000000004" << 0.3;
    }
    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(double, amount);
        TestShop shop;
        ScriptedMsg msg;
        RecordModel model(shop.db());
        model.query(QDate(2024, 5, 6), QDate(2024, 5, 6));
        const int r = model.append();
        // A value other than zero to begin with, so that a refused text can be seen to set the
        // amount to 0 rather than leave the old one.
        model.setValue(r, QStringLiteral("SZ_MONEY"), 99.0);
        // The amount cell returns true even for a refused text, because it does write something:
        // 0. The date cell behaves differently, returning false and keeping its value.
        QVERIFY(model.setData(model.index(r, RecordModel::AmountColumn), text, Qt::EditRole));
        // Exactly the amount, not merely close to it.
        QCOMPARE(QString::number(model.value(r, QStringLiteral("SZ_MONEY")).toDouble(), 'g', 17),
                 QString::number(amount < 0 ? 0.0 : amount, 'g', 17));
        QCOMPARE(msg.texts(), amount < 0 ? QStringList{"录入的数据错误，请重新录入。"} : QStringList{});
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // empty: the cell keeps what it held
        // The time the clock is fixed at, which a new record takes as its date.
        const QString held = QStringLiteral("2024-05-06 09:30:00");
        QTest::newRow("date") << "2024-03-05" << "2024-03-05 00:00:00";
        QTest::newRow("short date") << "2024/3/5" << "2024-03-05 00:00:00";
        QTest::newRow("long date") << "2024年3月5日" << "2024-03-05 00:00:00";
        QTest::newRow("dotted date") << "2024.3.5" << "2024-03-05 00:00:00";
        // A typed time is dropped and the record is stored at midnight.
        QTest::newRow("date and time") << "2024-03-05 14:20:00" << "2024-03-05 00:00:00";
        // Typing the day the record already has must not reset its time: 09:30:00 stays and does
        // not become 00:00:00.
        QTest::newRow("the same day keeps its time") << "2024-05-06" << held;
        QTest::newRow("no such day") << "2026-02-30" << QString();
        // 2024 is a leap year, yet February ends on the 29th; the day must be refused, not carried
        // over into March.
        QTest::newRow("no such long day") << "2024年2月30日" << QString();
        // A time without a day must not be taken as today at that time.
        QTest::newRow("a time alone") << "10:30" << QString();
        QTest::newRow("not a date") << "昨天" << QString();
        QTest::newRow("emptied") << "  " << QString();
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        TestShop shop;
        // The clock has to be fixed before the row is appended, as that is when MDATE is filled
        // in.
        FixedClock clock(QStringLiteral("2024-05-06 09:30:00"));
        ScriptedMsg msg;
        RecordModel model(shop.db());
        model.query(QDate(2024, 5, 6), QDate(2024, 5, 6));
        const int r = model.append();
        const QString held = QStringLiteral("2024-05-06 09:30:00");
        QCOMPARE(model.value(r, QStringLiteral("MDATE")).toString(), held);
        const QModelIndex cell = model.index(r, RecordModel::DateColumn);
        // Before a refused text a good day is typed: the cell keeps that last
        // good value, not the row's first one and not today.
        if (stored.isEmpty()) QVERIFY(model.setData(cell, QStringLiteral("2024-04-01"), Qt::EditRole));
        // Drops anything said so far, so the messages checked at the end belong to the text under
        // test.
        msg.clear();
        // False tells the view that the edit was not taken.
        QCOMPARE(model.setData(cell, text, Qt::EditRole), !stored.isEmpty());
        QCOMPARE(model.value(r, QStringLiteral("MDATE")).toString(),
                 stored.isEmpty() ? QStringLiteral("2024-04-01 00:00:00") : stored);
        QCOMPARE(msg.texts(), stored.isEmpty() ? QStringList{"日期格式错误。"} : QStringList{});
    }

    void badDateKeepsTheStoredRecord()
    {
        // A stored record whose day is retyped wrongly keeps its day, and
        // saving writes nothing new.
        TestShop shop;
        FixedClock clock(QStringLiteral("2024-05-06 09:30:00"));
        ScriptedMsg msg;
        addRecords(shop);
        RecordModel model(shop.db());
        model.loadItems();
        model.query(QDate(2024, 5, 6), QDate(2024, 5, 6));
        // Only the record of 6 May is in the period, so row 0 below is item 1001 at 10:00.
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(!model.setData(model.index(0, RecordModel::DateColumn), QStringLiteral("2026-02-30"), Qt::EditRole));
        QCOMPARE(msg.texts(), QStringList{"日期格式错误。"});
        QCOMPARE(model.data(model.index(0, RecordModel::DateColumn), Qt::DisplayRole).toString(), QStringLiteral("2024-05-06"));
        // A refused text must not mark the row as changed, or the next save would write a record
        // nobody altered.
        QVERIFY(!model.hasPendingChanges());
        // Saving with nothing pending counts as success.
        QVERIFY(model.save());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT MDATE FROM SZ_DAN WHERE BM = '1001'")).toString(),
                 QStringLiteral("2024-05-06 10:00:00"));
    }

    void recordTakesTheKindOfItsItem()
    {
        TestShop shop;
        FixedClock clock(QStringLiteral("2024-05-06 09:30:00"));
        ScriptedMsg msg;
        addRecords(shop);
        // The user has to be set before the record is added; the name is expected in OPT_MAN
        // below.
        shop.dm.CurUser = QStringLiteral("cashier");
        RecordModel model(shop.db());
        // The kind is copied from the loaded items, so they must be there before an item is
        // chosen.
        model.loadItems();
        model.query(QDate(2024, 5, 6), QDate(2024, 5, 6));
        const int r = model.append();
        // Without an item the row is refused.
        QVERIFY(!model.save());
        QCOMPARE(msg.texts(), QStringList{"项目为空,请录入项目。"});
        // Choosing the item also fills in LB. Choosing another one must replace it: first 1001
        // with income, then 1000 with expense, which is the kind expected in the stored row.
        model.setData(model.index(r, RecordModel::ItemColumn), QStringLiteral("1001"), Qt::EditRole);
        QCOMPARE(model.value(r, QStringLiteral("LB")).toString(), IncomeExpense::Income);
        model.setData(model.index(r, RecordModel::ItemColumn), QStringLiteral("1000"), Qt::EditRole);
        model.setData(model.index(r, RecordModel::AmountColumn), QStringLiteral("200"), Qt::EditRole);
        QVERIFY(model.save());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT BM || LB || SZ_MONEY || OPT_MAN || MDATE FROM SZ_DAN WHERE ID = ?"),
                             {model.value(r, QStringLiteral("ID"))})
                     .toString(),
                 QStringLiteral("10001002200.0cashier2024-05-06 09:30:00"));
        // The cell shows the amount with currency sign and two decimals, while the stored value
        // stays the plain number 200.0.
        QCOMPARE(model.data(model.index(r, RecordModel::AmountColumn), Qt::DisplayRole).toString(),
                 QStringLiteral("￥200.00"));
        // The footer adds up the rows of the period: 25.5 stored and 200 new.
        QCOMPARE(model.footerText(RecordModel::AmountColumn), QStringLiteral("225.50"));
        // The item's kind changed later: the records keep theirs.
        shop.exec(QStringLiteral("UPDATE BASE_SZ SET LB = '1001' WHERE BM = '1000'"));
        model.reload();
        // The new record of 09:30 is listed before the one of 10:00. It still says 1002 although
        // its item now says 1001; a kind looked up in the item list would give 1001 twice.
        QCOMPARE(column(model, QStringLiteral("LB")), (QStringList{"1002", "1001"}));
    }

    void period_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("today") << QDate(2024, 5, 6) << QDate(2024, 5, 6) << QStringList{"1001"};
        // The record of 5 May was made at 18:00, so the last day must count to its end and not
        // just to midnight at its start.
        QTest::newRow("yesterday") << QDate(2024, 5, 5) << QDate(2024, 5, 5) << QStringList{"1000"};
        QTest::newRow("both days") << QDate(2024, 5, 5) << QDate(2024, 5, 6) << QStringList{"1000", "1001"};
        // A period whose end lies before its start finds nothing; the two dates are not swapped.
        QTest::newRow("reversed") << QDate(2024, 5, 6) << QDate(2024, 5, 5) << QStringList{};
    }
    void period()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, items);
        TestShop shop;
        addRecords(shop);
        RecordModel model(shop.db());
        model.query(from, to);
        QCOMPARE(column(model, QStringLiteral("BM")), items);
    }

    void recordWindow()
    {
        TestShop shop;
        // Must stand before the window, which takes today as both ends of its period when it is
        // built.
        FixedClock clock(QStringLiteral("2024-05-06 09:30:00"));
        ScriptedMsg msg;
        addRecords(shop);
        TForm_SZ_MAN window;
        QCOMPARE(window.fromDate()->date(), QDate(2024, 5, 6));
        QCOMPARE(window.toDate()->date(), QDate(2024, 5, 6));
        // The window has already run its query on opening, without runQuery().
        QCOMPARE(column(*window.model(), QStringLiteral("BM")), QStringList{"1001"});
        // Item names are loaded whatever the period: item 1000 has no record today but can still
        // be named.
        QCOMPARE(window.model()->items()->nameOf(QStringLiteral("1000")), QStringLiteral("房租"));
        window.fromDate()->setDate(QDate(2024, 5, 5));
        window.runQuery();
        QCOMPARE(window.model()->rowCount(), 2);
        // A pending new row, then the first record deleted: written at once.
        window.addRecord();
        // Row 2 is the new record, after the two found by the query. It needs an item, as a record
        // without one is refused on saving.
        window.model()->chooseItem(2, QStringLiteral("1001"));
        window.grid()->setCurrentRow(0);
        // Deleting writes the pending new record as well. Of 1000 and 1001 the first goes, the
        // second stays, and the new one for 1001 joins it, hence the two equal codes below.
        window.deleteRecord();
        QCOMPARE(msg.texts(), QStringList{"您是否要删除此记录?"});
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(BM) FROM (SELECT BM FROM SZ_DAN ORDER BY ID)")).toString(),
                 QStringLiteral("1001,1001"));
    }
    // Typed into the window's grid: the date cell says so, keeps its date and
    // keeps the cursor; the day typed next is taken.
    void windowRefusesABadDate()
    {
        TestShop shop;
        FixedClock clock(QStringLiteral("2024-05-06 09:30:00"));
        ScriptedMsg msg;
        addRecords(shop);
        TForm_SZ_MAN window;
        window.show();
        // Typing into a cell needs a window that is really on screen; before that, the editor may
        // not get the keyboard focus.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableView *view = window.grid()->view();
        // Used again after the refusal, which works only while the model is not reset in between.
        const QModelIndex cell = window.model()->index(0, RecordModel::DateColumn);
        QVERIFY(TypeIntoCell(view, cell, QStringLiteral("2026-02-30")));
        QCOMPARE(msg.texts(), QStringList{"日期格式错误。"});
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), QStringLiteral("2024-05-06"));
        // The cursor stays on the refused cell, so the cashier can type the day again at once.
        QCOMPARE(view->currentIndex(), cell);
        QVERIFY(!window.model()->hasPendingChanges());
        msg.clear();
        // 4 May lies outside the period shown. The change is saved all the same, since the period
        // limits what is listed and not which days may be entered.
        QVERIFY(TypeIntoCell(view, cell, QStringLiteral("2024-05-04")));
        window.saveAll();
        QVERIFY(msg.texts().isEmpty());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT MDATE FROM SZ_DAN WHERE BM = '1001'")).toString(),
                 QStringLiteral("2024-05-04 00:00:00"));
    }
};

SALON_TEST_MAIN(TestIncomeExpense)
#include "tst_income_expense.moc"
