// The punch window, the manual entry window and the correction window: what
// each mode shows and enables, what a punch shows and clears, what a save
// writes, and that corrections wait for the administrator's password.
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_Input_PWD.h"
#include "staff/forms/Unit_KQDK.h"
#include "staff/forms/Unit_KQDK_SG.h"
#include "staff/forms/Unit_KQJL_Mod.h"
#include "staff/forms/Unit_KQ_MOD.h"
#include "support/TestShop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <memory>

using AttendanceRecords::Mode;

namespace {
// Everything a punch needs to find its shift: card K001 leads to E1, whose schedule has shift 1002
// in column "5" of 2026-03. The tests therefore set their clock to 5 March 2026; on another day
// this schedule has no code. Fines are 10 per minute, as KQ_FK is 2, and of the shift's stored
// dates just the time of day matters.
void fill(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, KQK, YST) VALUES ('E1', '张三', 'K001', '1001')"));
    shop.exec(QStringLiteral("INSERT INTO YG_KQ_SET (NAME, STDATE, EDDATE, FKM, BS) VALUES "
                             "('早班', '1899-12-30 09:00:00', '1899-12-30 18:00:00', 10, '1002')"));
    shop.exec(QStringLiteral("INSERT INTO YG_KQ_PB (YBM, MON, \"5\") VALUES ('E1', '2026-03', '1002')"));
    shop.exec(QStringLiteral("INSERT INTO BASE_SET (ITEMS, SVAL) VALUES ('KQ_FK', '2')"));
}

int punchCount(TestShop &shop)
{
    return shop.scalar(QStringLiteral("SELECT COUNT(*) FROM YG_KQ_REPORT")).toInt();
}
} // namespace

// The windows are given neither database, clock nor message box, so each test sets up TestShop,
// ScriptedMsg and FixedClock before it constructs a window. Locals are destroyed in reverse order,
// so the window goes first, while the others still stand. The tests call the windows' own methods,
// such as punch() and save(), instead of clicking.
class TestAttendanceWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after each test and each data row, also after a failed one. Both hooks
    // outlive the test that sets them, and the authorisation hook refers to local variables of
    // that test, so leaving it in place would let a later call use variables that no longer exist.
    void cleanup()
    {
        SetAuthorisationHook({});
        TForm_KQ_MOD::RunEditor = {};
    }

    void punchShowsAndClears()
    {
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        FixedClock clock("2026-03-05 09:05:00");
        TForm_KQDK window;
        window.cardBox()->setText(QStringLiteral("K001"));
        window.punch();
        QCOMPARE(window.resultLabel()->text(), QStringLiteral("迟到"));
        QCOMPARE(window.nameLabel()->text(), QStringLiteral("张三"));
        QCOMPARE(window.shiftLabel()->text(), QStringLiteral("早班"));
        // The card box empties after a punch, ready for the next card, while the result stays
        // readable until the timer clears it.
        QVERIFY(window.cardBox()->text().isEmpty());
        QVERIFY(window.clearTimer()->isActive());
        // 09:05 is 5 minutes after the shift's start, and 5 x 10 = 50 is stored as a negative
        // amount.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT FKM FROM YG_KQ_REPORT")).toDouble(), -50.0); // per minute
        // Called directly so the test need not wait for the timer. Clearing also stops the timer,
        // which would otherwise fire again over a later result.
        window.clearResult();
        QVERIFY(window.resultLabel()->text().isEmpty() && window.nameLabel()->text().isEmpty() &&
                window.codeLabel()->text().isEmpty() && window.shiftLabel()->text().isEmpty());
        QVERIFY(!window.clearTimer()->isActive());
    }

    void failedPunchShowsNoResult_data()
    {
        QTest::addColumn<bool>("outIn");
        QTest::newRow("shift punch") << false;
        QTest::newRow("out-of-store punch") << true;
    }
    void failedPunchShowsNoResult()
    {
        QFETCH(bool, outIn);
        TestShop shop;
        fill(shop);
        // The trigger has no condition, so it refuses shift punches and out-of-store punches
        // alike.
        shop.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON YG_KQ_REPORT BEGIN SELECT RAISE(ABORT, 'disk I/O'); END"));
        ScriptedMsg msg;
        FixedClock clock("2026-03-05 09:05:00");
        TForm_KQDK window;
        window.outInMode()->setChecked(outIn);
        window.cardBox()->setText(QStringLiteral("K001"));
        window.punch();
        QCOMPARE(punchCount(shop), 0);
        // Comparing the whole list also checks that the message appears exactly once, in both
        // modes.
        QCOMPARE(msg.texts(), QStringList{QStringLiteral("打卡未能保存，本次打卡未记录，请重新打卡。")});
        // Checked for shift punches alone, because the result label is hidden in out-and-in mode.
        // At 09:05 the punch would count as late, so a label filled in before the save failed
        // would show up here.
        if (!outIn) QCOMPARE(window.resultLabel()->text(), QStringLiteral("未记录")); // never "迟到"
    }

    void outInMode()
    {
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        FixedClock clock("2026-03-05 12:00:00");
        TForm_KQDK window;
        // Needed for the visibility checks: isVisible() is false for a child of a window that has
        // not been shown.
        window.show();
        QVERIFY(!window.reasonBox()->isVisible() && window.resultLabel()->isVisible());
        window.outInMode()->setChecked(true);
        QVERIFY(window.reasonBox()->isVisible() && !window.resultLabel()->isVisible());
        QCOMPARE(window.reasonBox()->currentText(), QStringLiteral("午餐"));
        QVERIFY(window.outButton()->isChecked());
        window.cardBox()->setText(QStringLiteral("K999"));
        // An unknown card in this mode writes nothing and shows no message.
        window.punch();
        QCOMPARE(punchCount(shop), 0);
        QVERIFY(msg.shown.isEmpty());
        window.cardBox()->setText(QStringLiteral("K001"));
        window.punch();
        // The stored row comes from the preselected controls: lunch is reason 9001, and the "out"
        // button gives SXB 2.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT BC || ':' || SXB FROM YG_KQ_REPORT")).toString(),
                 QStringLiteral("9001:2"));
        QVERIFY(window.cardBox()->text().isEmpty());
    }

    void manualModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("checksEnabled");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("firstAmountEnabled");
        QTest::addColumn<QString>("firstCaption");
        QTest::newRow("shift") << 0 << true << false << true << "入店登记时间：";
        QTest::newRow("out and in") << 1 << true << false << true << "入店登记时间：";
        // A leave always has a start and an end, so both ticks are set and locked. The first
        // amount is locked as well, since a leave is stored with the second amount.
        QTest::newRow("leave") << 2 << false << true << false << "假期开始时间：";
    }
    void manualModes()
    {
        QFETCH(int, mode);
        QFETCH(bool, checksEnabled);
        QFETCH(bool, checked);
        QFETCH(bool, firstAmountEnabled);
        QFETCH(QString, firstCaption);
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        FixedClock clock("2026-03-05 09:15:00");
        TForm_KQDK_SG window;
        // The tests of this window do not pick a shift; they rely on 1002 being selected from the
        // start.
        QCOMPARE(window.shiftBox()->currentData().toString(), QStringLiteral("1002"));
        window.cardBox()->setText(QStringLiteral("K001"));
        window.findEmployee();
        // Changing the mode blanks the name label and resets the amount to 0, but it does not
        // forget the employee, so a save still works without entering the card again.
        window.setMode(Mode(mode));
        QVERIFY(window.nameLabel()->text().isEmpty());
        QCOMPARE(window.employee(), QStringLiteral("E1")); // still the one "保存" uses
        QCOMPARE(window.firstCheck()->isEnabled(), checksEnabled);
        QCOMPARE(window.secondCheck()->isChecked(), checked);
        QCOMPARE(window.firstAmount()->isEnabled(), firstAmountEnabled);
        QCOMPARE(window.firstCheck()->text(), firstCaption);
        QCOMPARE(window.firstAmount()->text(), QStringLiteral("0"));
    }

    void manualSave()
    {
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        FixedClock clock("2026-03-05 09:15:00");
        TForm_KQDK_SG window;
        window.cardBox()->setText(QStringLiteral("K404"));
        // A failed lookup leaves no employee behind, which is why the save that follows asks for
        // one.
        window.findEmployee();
        QCOMPARE(msg.last(), QStringLiteral("员工不存在。"));
        QVERIFY(!window.save());
        QCOMPARE(msg.last(), QStringLiteral("请录入工号回车。"));

        window.cardBox()->setText(QStringLiteral("K001"));
        window.findEmployee();
        QCOMPARE(window.nameLabel()->text(), QStringLiteral("张三"));
        // Ticking the box is what works out the mark and the fine. The arrival time was not set,
        // so it comes from the clock: 09:15 is 15 minutes late, 15 x 10 = 150.
        window.firstCheck()->setChecked(true);
        QCOMPARE(window.firstMark()->text(), QStringLiteral("迟到"));
        QCOMPARE(window.firstAmount()->text(), QStringLiteral("-150"));
        // Set before the box is ticked, so that the fine is worked out from 17:30: 30 minutes
        // early, 30 x 10 = 300.
        window.secondTime()->setDateTime(QDateTime(QDate(2026, 3, 5), QTime(17, 30)));
        window.secondCheck()->setChecked(true);
        QCOMPARE(window.secondMark()->text(), QStringLiteral("早退"));
        QCOMPARE(window.secondAmount()->text(), QStringLiteral("-300"));
        // Unticking the departure drops its mark and its row.
        window.secondCheck()->setChecked(false);
        QVERIFY(window.secondMark()->text().isEmpty());
        // Typing over the proposed -150 changes the amount and nothing else: the saved row has
        // 20.0 but still CDZT 1 for late.
        window.firstAmount()->setText(QStringLiteral("20"));
        QVERIFY(window.save());
        QCOMPARE(msg.last(), QStringLiteral("考勤记录保存成功。"));
        // Joins all rows of the table, so a departure row written despite the removed tick would
        // appear here as a second entry.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(SXB || ':' || CDZT || ':' || QKTYPE || ':' || FKM "
                                            "|| ':' || WDATE) FROM YG_KQ_REPORT"))
                     .toString(),
                 QStringLiteral("1:1:2:20.0:2026-03-05 09:15:00"));
        // A successful save forgets the employee, so the same entry cannot be stored twice by
        // saving again.
        QVERIFY(window.employee().isEmpty());
    }

    void manualSaveRefusedOrFailed()
    {
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        FixedClock clock("2026-03-05 09:15:00");
        TForm_KQDK_SG window;
        window.cardBox()->setText(QStringLiteral("K001"));
        window.findEmployee();
        QVERIFY(!window.save()); // neither time ticked
        QCOMPARE(msg.last(), QStringLiteral("请选择要保存的考勤。"));
        window.firstCheck()->setChecked(true);
        shop.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON YG_KQ_REPORT BEGIN SELECT RAISE(ABORT, 'disk I/O'); END"));
        // Here the entry passes the check and the database refuses it. save() turns the error into
        // a message and returns false instead of letting the exception out.
        QVERIFY(!window.save());
        QCOMPARE(msg.last(), QStringLiteral("考勤记录保存失败，请重新保存。"));
        QCOMPARE(window.employee(), QStringLiteral("E1")); // kept for another try
        shop.exec(QStringLiteral("DROP TRIGGER refuse"));
        // Works without entering anything again, because the failed attempt kept the employee, the
        // tick and the time. The count of 1 shows that the failed attempt left no row.
        QVERIFY(window.save());
        QCOMPARE(punchCount(shop), 1);

        // A leave that ends before it starts stays unsaved.
        window.cardBox()->setText(QStringLiteral("K001"));
        // The save above cleared the employee, so the card has to be looked up again.
        window.findEmployee();
        window.setMode(Mode::Leave);
        // The start is not set and comes from the clock, 5 March 09:15, so an end on 4 March at
        // 18:00 lies before it.
        window.secondTime()->setDateTime(QDateTime(QDate(2026, 3, 4), QTime(18, 0)));
        QVERIFY(!window.save());
        QCOMPARE(msg.last(), QStringLiteral("结束时间不能早于开始时间。"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM YG_KQ_REPORT_JQ")).toInt(), 0);
    }

    void correctionNeedsPassword_data()
    {
        QTest::addColumn<bool>("authorised");
        QTest::newRow("refused") << false;
        QTest::newRow("authorised") << true;
    }
    void correctionNeedsPassword()
    {
        QFETCH(bool, authorised);
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        FixedClock clock("2026-03-05 20:00:00");
        shop.exec(QStringLiteral("INSERT INTO YG_KQ_REPORT (YBM, BC, SXB, WDATE, CDZT, QKTYPE, FTM, FKM) VALUES "
                                 "('E1', 1002, 1, '2026-03-05 09:05:00', 1, 1, 5, -50), "
                                 "('E1', 1002, 2, '2026-03-05 18:00:00', 0, 1, 0, 0)"));
        shop.exec(QStringLiteral("INSERT INTO YG_KQ_REPORT_JQ (YBM, BC, STDATE, EDDATE, FKM) VALUES "
                                 "('E1', 9006, '2026-03-01 09:00:00', '2026-03-03 18:00:00', -100)"));
        int asked = 0;
        // Counts each request, refused ones included. It grants right index 0 alone, so a window
        // asking for a different right would be refused in the "authorised" row and fail there.
        SetAuthorisationHook([&](int rightIndex) {
            ++asked;
            return rightIndex == 0 && authorised;
        });
        TForm_KQ_MOD window;
        window.queryPunches();
        // Without a chosen employee the query asks for one instead of listing everybody.
        QCOMPARE(msg.last(), QStringLiteral("请选择员工。"));
        window.punchEmployeeBox()->setCurrentIndex(window.punchEmployeeBox()->findData(QStringLiteral("E1")));
        window.queryPunches();
        QCOMPARE(window.punches()->rowCount(), 2);

        // The editor changes the late arrival to on time; both of its buttons keep the change.
        TForm_KQ_MOD::RunEditor = [](TForm_KQJL_MOD &editor) {
            editor.resultBox()->setCurrentIndex(editor.resultBox()->findData(QStringLiteral("0")));
            editor.fineBox()->setText(QStringLiteral("0"));
            editor.reject();
        };
        window.editPunch();
        // The edit reaches the table here, and just when authorised. When refused, the stored row
        // keeps its late mark and its -50.
        window.savePunches();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT CDZT || ':' || FKM FROM YG_KQ_REPORT WHERE SXB = 1")).toString(),
                 authorised ? QStringLiteral("0:0.0") : QStringLiteral("1:-50.0"));

        // Row 1 is the departure at 18:00, so the delete does not touch the arrival edited above.
        window.punchGrid()->setCurrentRow(1, 0);
        window.deletePunch();
        QCOMPARE(punchCount(shop), authorised ? 1 : 2);

        window.leaveEmployeeBox()->setCurrentIndex(window.leaveEmployeeBox()->findData(QStringLiteral("E1")));
        window.queryLeaves();
        QCOMPARE(window.leaves()->rowCount(), 1);
        QCOMPARE(window.leaves()->displayText(0, 1), QStringLiteral("事假"));
        window.leaveGrid()->setCurrentRow(0, 0);
        window.deleteLeave();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM YG_KQ_REPORT_JQ")).toInt(), authorised ? 0 : 1);
        // One request covers the edit together with its save, and each of the two deletes makes
        // its own. The queries ask for nothing, and a refusal is not remembered: the next action
        // asks again.
        QCOMPARE(asked, 3);
    }

    void timeCellsStoreTimes()
    {
        TestShop shop;
        fill(shop);
        ScriptedMsg msg;
        FixedClock clock("2026-03-05 20:00:00");
        // The 42 seconds are the point of this row: the cell editor works in minutes, so writing
        // back an unchanged time would lose them.
        shop.exec(QStringLiteral("INSERT INTO YG_KQ_REPORT (YBM, BC, SXB, WDATE, CDZT, QKTYPE, FTM, FKM) VALUES "
                                 "('E1', 1002, 1, '2026-03-05 09:05:42', 1, 1, 5, -50)"));
        TForm_KQ_MOD window;
        window.punchEmployeeBox()->setCurrentIndex(window.punchEmployeeBox()->findData(QStringLiteral("E1")));
        window.queryPunches();
        // The delegate is driven by hand, with the same steps the view takes: create the editor,
        // fill it from the cell, write it back. This needs no visible window.
        QTableView *view = window.punchGrid()->view();
        const QModelIndex cell = view->model()->index(0, 3);
        QAbstractItemDelegate *delegate = view->itemDelegateForIndex(cell);
        // The view is the editor's parent and would delete it as well. The unique_ptr is declared
        // after the window, so it goes first, and a deleted widget removes itself from its parent.
        std::unique_ptr<QWidget> editor(delegate->createEditor(view, {}, cell));
        auto *box = qobject_cast<QDateTimeEdit *>(editor.get());
        // Stops the test if the cell offers another kind of editor; the calls below would
        // otherwise work on a null pointer.
        QVERIFY(box);
        delegate->setEditorData(box, cell);
        delegate->setModelData(box, view->model(), cell); // the same minute: untouched
        QVERIFY(!window.punches()->hasPendingChanges());
        box->setDateTime(QDateTime(QDate(2026, 3, 5), QTime(9, 10)));
        delegate->setModelData(box, view->model(), cell);
        // A changed minute is stored as text in the table's own format, with the seconds at 00.
        // The value is read from the list, since nothing has been saved yet.
        QCOMPARE(window.punches()->value(0, QStringLiteral("WDATE")).toString(), QStringLiteral("2026-03-05 09:10:00"));
    }
};

SALON_TEST_MAIN(TestAttendanceWindows)
#include "tst_attendance_windows.moc"
