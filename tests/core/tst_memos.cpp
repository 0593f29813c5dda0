// The memo book and the operation log as the viewer lists them.
#include "core/Memos.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_BWL.h"
#include "support/GridTyping.h"
#include "support/TestShop.h"

#include <QAction>
#include <QTableView>

namespace {
// Runs the memo list and the operation log query against a temporary shop database. The memo tests
// about dates, closing, listing and stamping start from the same three seeded memos under a fixed
// clock, act through a MemoModel or the whole memo window, then compare what the model shows with
// what SQL reads back. Message boxes are caught by a ScriptedMsg, so a test can check the text
// said and choose the answer. Slots ending in _data supply the rows for the slot of the same name,
// which Qt Test runs once per row.
const QDate Today(2024, 3, 5);

// Tests rely on this seed: anna's memos a1 and a2 are model rows 0 and 1, and bert's b1 must stay
// out of her list while still counting in the table.
struct MemoShop : TestShop
{
    // Expected values depend on this moment: an empty reminder date becomes 2024-03-05 00:00:00,
    // and a new memo's MDATE is 2024-03-05 10:00:00.
    FixedClock clock{QStringLiteral("2024-03-05 10:00:00")};
    MemoShop()
    {
        exec(QStringLiteral("INSERT INTO BASE_DICT (BM, NAME, DLB) VALUES ('1000', '会议', 300), ('1001', '回访', 300)"));
        // a1 and a2 have the same reminder date and differ in TX, so the colour test can tell that
        // the date alone does not make a memo red.
        exec(QStringLiteral("INSERT INTO YG_BWL (BUSER, BTITLE, BTXT, TX, TXDATE) VALUES "
                            "('anna', '1000', 'a1', 1, '2024-03-05 00:00:00'), "
                            "('anna', '1001', 'a2', 0, '2024-03-05 00:00:00'), "
                            "('bert', '1000', 'b1', 1, '2024-03-05 00:00:00')"));
    }
    // Finds a column by its exact field name, so the tests survive a change of column order.
    // Returns -1 when no column has the field.
    int column(const MemoModel &m, const char *field)
    {
        for (int c = 0; c < m.columns().size(); ++c)
            if (m.columns()[c].field == QLatin1String(field)) return c;
        return -1;
    }
};
} // namespace

class TestMemos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A typed reminder date is stored as its day; a text that is not a date
    // is said and the cell keeps the date it had.
    void reminderDate_data()
    {
        // A QVariant, because the model has to take both typed text and a ready QDate.
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        // The date reminderDate() puts in before loading. It differs from the clock's day, so a
        // kept date cannot be mistaken for one replaced by today.
        const QString kept = QStringLiteral("2024-03-01 00:00:00");
        const QString bad = QStringLiteral("日期格式错误。");
        QTest::newRow("without leading zeros") << QVariant("2024-3-7") << "2024-03-07 00:00:00" << "";
        QTest::newRow("with them") << QVariant("2024-03-07") << "2024-03-07 00:00:00" << "";
        QTest::newRow("slashes") << QVariant("2024/3/7") << "2024-03-07 00:00:00" << "";
        QTest::newRow("dots") << QVariant("2024.3.7") << "2024-03-07 00:00:00" << "";
        QTest::newRow("digits only") << QVariant("20240307") << "2024-03-07 00:00:00" << "";
        QTest::newRow("a time is dropped") << QVariant("2024-03-07 18:30:00") << "2024-03-07 00:00:00" << "";
        QTest::newRow("date value") << QVariant(QDate(2024, 3, 7)) << "2024-03-07 00:00:00" << "";
        QTest::newRow("empty is today") << QVariant("") << "2024-03-05 00:00:00" << "";
        QTest::newRow("not a date") << QVariant("next week") << kept << bad;
        // Has the shape of a date, but February 2024 ends on the 29th, so checking the pattern
        // alone would let it through.
        QTest::newRow("no such day") << QVariant("2024-02-30") << kept << bad;
        // A time with no day is refused, not read as a time today.
        QTest::newRow("a time alone") << QVariant("18:30") << kept << bad;
    }
    void reminderDate()
    {
        QFETCH(QVariant, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        MemoShop shop;
        // Must come before load(), so that the model starts from the kept date and not from the
        // seeded one.
        shop.exec(QStringLiteral("UPDATE YG_BWL SET TXDATE = '2024-03-01 00:00:00' WHERE BTXT = 'a1'"));
        ScriptedMsg msg;
        MemoModel model(shop.db(), QStringLiteral("anna"));
        model.load();
        const QModelIndex cell = model.index(0, shop.column(model, "TXDATE"));
        // An empty message stands for an accepted value: setData() returns true and no box
        // appears. Otherwise it returns false and exactly one box is shown.
        QCOMPARE(model.setData(cell, typed, Qt::EditRole), message.isEmpty());
        QCOMPARE(msg.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(model.value(0, QStringLiteral("TXDATE")).toString(), stored);
        // Posting succeeds after a refusal too, and the table then holds the kept date: the
        // refused text leaves nothing behind that blocks or alters the row.
        QVERIFY(model.post());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT TXDATE FROM YG_BWL WHERE BTXT = 'a1'")).toString(), stored);
    }

    // The same in the window: the cell typed into says so and keeps its date,
    // and the row is still written with the date typed next.
    void windowRefusesABadReminderDate()
    {
        MemoShop shop;
        // Set before the window is made, because the window lists the memos of this user.
        shop.dm.CurUser = QStringLiteral("anna");
        ScriptedMsg msg;
        TForm_BWL window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableView *view = window.findChild<ListGrid *>()->view();
        // Row 1 is a2, the memo read back by its text after saving.
        const QModelIndex cell = window.model()->index(1, shop.column(*window.model(), "TXDATE"));
        QVERIFY(TypeIntoCell(view, cell, QStringLiteral("明天")));
        QCOMPARE(msg.texts(), QStringList{QStringLiteral("日期格式错误。")});
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), QStringLiteral("2024-03-05"));
        QCOMPARE(view->currentIndex(), cell); // the cell stays to be typed again
        QVERIFY(TypeIntoCell(view, cell, QStringLiteral("2024-3-20")));
        window.Save();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT TXDATE FROM YG_BWL WHERE BTXT = 'a2'")).toString(),
                 QStringLiteral("2024-03-20 00:00:00"));
        // Still the one message from the bad date: neither the second date nor the save said
        // anything.
        QCOMPARE(msg.texts().size(), 1);
    }

    // Closing with a memo typed and not yet written asks first: Cancel, the
    // default button, keeps the window and the memo as typed; OK closes and
    // drops it. Nothing is written either way; nothing typed, nothing asked.
    void closingAsksForAMemoNotWritten_data()
    {
        QTest::addColumn<QString>("typed"); // "new", "edited" or "nothing"
        QTest::addColumn<bool>("drop");
        // Gives four rows, each kind of change with each answer.
        for (const char *typed : {"new", "edited"})
            for (const bool drop : {false, true})
                QTest::addRow("%s memo, %s", typed, drop ? "OK" : "Cancel") << QString::fromLatin1(typed) << drop;
        // With nothing typed the window closes unasked, so drop is true to make the visibility
        // check below expect a closed window.
        QTest::newRow("nothing typed") << "nothing" << true;
    }
    void closingAsksForAMemoNotWritten()
    {
        QFETCH(QString, typed);
        QFETCH(bool, drop);
        MemoShop shop;
        shop.dm.CurUser = QStringLiteral("anna");
        ScriptedMsg msg;
        TForm_BWL window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MemoModel *model = window.model();
        const int text = shop.column(*model, "BTXT");
        // Stays -1 when nothing is typed, which skips the edit below.
        int r = -1;
        if (typed == QLatin1String("new")) {
            window.Add();
            // The appended memo is the last row, here row 2 after anna's two.
            r = model->rowCount() - 1;
        } else if (typed == QLatin1String("edited")) {
            r = 1;
        }
        if (r >= 0) QVERIFY(model->setData(model->index(r, text), QStringLiteral("打电话给供应商"), Qt::EditRole));
        // Reads the table and not the model, so text that is only typed does not show. The inner
        // ORDER BY keeps the joined texts in ID order.
        const auto stored = [&shop] {
            return shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(BTXT) FROM (SELECT BTXT FROM YG_BWL ORDER BY ID)")).toString();
        };
        // The answer has to be set before the trigger, since the question comes up while the
        // action runs. True is OK, false is Cancel.
        msg.answer(drop);
        window.button(QStringLiteral("退出"))->trigger();
        if (typed == QLatin1String("nothing")) QVERIFY(msg.shown.isEmpty());
        else QCOMPARE(msg.onlyDiscardQuestion(), QStringLiteral("修改还没有保存，是否放弃修改并退出？"));
        QCOMPARE(window.isVisible(), !drop);
        if (!drop) {
            QCOMPARE(model->value(r, QStringLiteral("BTXT")).toString(), QStringLiteral("打电话给供应商"));
            // After Cancel the same row is still being edited, so the user can go on typing or
            // save.
            QCOMPARE(model->editingRow(), r);
        } else {
            QVERIFY(!model->hasPendingChanges());
            // Both kinds of change end at two rows: a dropped new memo disappears, a dropped edit
            // leaves its row in place.
            QCOMPARE(model->rowCount(), 2);
        }
        QCOMPARE(stored(), QStringLiteral("a1,a2,b1"));
    }

    void eachUserSeesOwnMemosAndTodaysInRed()
    {
        MemoShop shop;
        MemoModel model(shop.db(), QStringLiteral("Anna")); // login names ignore case
        model.load();
        QCOMPARE(model.rowCount(), 2);
        QStringList texts, red;
        for (int r = 0; r < model.rowCount(); ++r) {
            texts << model.value(r, QStringLiteral("BTXT")).toString();
            red << (model.data(model.index(r, 0), Qt::ForegroundRole) == QVariant(QColor(Qt::red)) ? "red" : "-");
        }
        QCOMPARE(texts, QStringList({"a1", "a2"}));
        QCOMPARE(red, QStringList({"red", "-"})); // TX 0 on today's date is not a reminder
        // The row stores the subject's code 1000; the list shows the BASE_DICT name for it.
        QCOMPARE(model.displayText(0, 0), QStringLiteral("会议"));
        QCOMPARE(model.displayText(1, shop.column(model, "TX")), QStringLiteral("否"));
        QCOMPARE(model.displayText(0, shop.column(model, "TXDATE")), QStringLiteral("2024-03-05"));
    }

    void newMemoIsStampedAndNeedsSubject()
    {
        MemoShop shop;
        ScriptedMsg msg;
        MemoModel model(shop.db(), QStringLiteral("anna"));
        model.load();
        const int r = model.append();
        QVERIFY(model.setData(model.index(r, shop.column(model, "BTXT")), QStringLiteral("call back"), Qt::EditRole));
        QVERIFY(model.setData(model.index(r, shop.column(model, "TXDATE")), QStringLiteral("2024-3-9"), Qt::EditRole));
        // Refused for want of a subject. The row stays in editing and the table keeps its three
        // seeded memos, so the user can complete the entry and post again.
        QVERIFY(!model.post());
        QCOMPARE(msg.last(), MemoModel::EmptySubject);
        QCOMPARE(model.editingRow(), r);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM YG_BWL")).toInt(), 3);

        QVERIFY(model.setData(model.index(r, 0), QStringLiteral("1001"), Qt::EditRole));
        QVERIFY(model.post());
        // BUSER, TX and MDATE were not set here: they come from the model's user, a default of 0
        // and the clock. In SQLite, joining a NULL with || gives NULL, so a column left empty
        // would fail the comparison as well.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT BUSER || '|' || BTITLE || '|' || TX || '|' || TXDATE || '|' || MDATE "
                                            "FROM YG_BWL WHERE BTXT = 'call back'"))
                     .toString(),
                 QStringLiteral("anna|1001|0|2024-03-09 00:00:00|2024-03-05 10:00:00"));
    }

    // The two texts differ only in the form of the dates: dashes in one, year, month and day
    // characters in the other.
    void periodTexts()
    {
        QCOMPARE(OperationLog::PeriodText(QDate(2024, 3, 1), QDate(2024, 3, 31)),
                 QStringLiteral("统计日期：从 2024-03-01 到：2024-03-31"));
        QCOMPARE(OperationLog::PrintPeriodText(QDate(2024, 3, 1), QDate(2024, 3, 31)),
                 QStringLiteral("统计日期：从 2024年03月01日 到：2024年03月31日"));
    }

    void logQuery_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("empty text: the whole period")
            << QDate(2024, 3, 1) << QDate(2024, 3, 2) << "" << QStringList{"卡号8001存款", "卡号9001销卡", "清除历史数据完毕"};
        // The text is found anywhere in the entry, so 8001 also finds A8001. The second 8001
        // deposit is dated 29 February and falls outside the period.
        QTest::newRow("a card number") << QDate(2024, 3, 1) << QDate(2024, 3, 3) << "8001"
                                       << QStringList{"卡号8001存款", "卡号A8001挂失"};
        QTest::newRow("letters ignore case") << QDate(2024, 3, 1) << QDate(2024, 3, 3) << "a8001"
                                             << QStringList{"卡号A8001挂失"};
        // Four entries lie in this period and none contains a percent sign; taken as a LIKE
        // wildcard, it would list all four.
        QTest::newRow("wildcards are plain text") << QDate(2024, 3, 1) << QDate(2024, 3, 3) << "%" << QStringList{};
        // The end day counts in full: the entry at 12:00 on 2 March is found although the period
        // ends on that date.
        QTest::newRow("one day") << QDate(2024, 3, 2) << QDate(2024, 3, 2) << "" << QStringList{"清除历史数据完毕"};
        // A reversed period lists nothing; the dates are not swapped.
        QTest::newRow("end before start") << QDate(2024, 3, 2) << QDate(2024, 3, 1) << "" << QStringList{};
    }
    void logQuery()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        TestShop shop;
        // The times sit on the edges of the days: the first second and the last second of 1 March,
        // and one second before that day begins.
        shop.exec(QStringLiteral("INSERT INTO BASE_LOG (OPT_MAN, OPT_TXT, MDATE) VALUES "
                                 "('anna', '卡号8001存款', '2024-03-01 00:00:00'), "
                                 "('anna', '卡号9001销卡', '2024-03-01 23:59:59'), "
                                 "('bert', '清除历史数据完毕', '2024-03-02 12:00:00'), "
                                 "('bert', '卡号A8001挂失', '2024-03-03 08:00:00'), "
                                 "('bert', '卡号8001存款', '2024-02-29 23:59:59')"));
        ListModel model(shop.db(), QStringLiteral("BASE_LOG"));
        OperationLog::Setup(model);
        OperationLog::Query(model, from, to, text);
        model.fetchAll();
        QStringList listed;
        // Column 1 holds the entry's text. The order of the rows is compared too.
        for (int r = 0; r < model.rowCount(); ++r) listed << model.displayText(r, 1);
        QCOMPARE(listed, rows);
    }
};

SALON_TEST_MAIN(TestMemos)
#include "tst_memos.moc"
