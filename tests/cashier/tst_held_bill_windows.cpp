// The held-bill picker, the merge dialog and the date correction window:
// their enabling, messages and what their buttons hand back or write.
#include "cashier/HeldBills.h"
#include "cashier/forms/Unit_HD.h"
#include "cashier/forms/Unit_QTSY_MOD.h"
#include "cashier/forms/Unit_TD.h"
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_Input_PWD.h"
#include "support/CashierRows.h"
#include "support/TestShop.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

// Drives the three dialogs through their real widgets against a small shop database and reads the
// outcome from widgets, recorded messages and stored rows. fill() must put the bills in before a
// window searches or prepares. The picker and the merge dialog hand results back in public fields,
// while the correction window writes XS_DAN itself. Saving there passes the authorisation hook,
// which lives outside the window, so a test that sets it clears it again at its end.
class TestHeldBillWindows : public QObject
{
    Q_OBJECT

    static void fill(TestShop &shop)
    {
        CashierRows::Fill(shop);
        // Three bills are open on 2026-06-02 (A1, A2 and the member's V1), S1 is settled on that
        // day and B1 is open from the day before. The row counts in the tests rest on this mix: 3
        // open today, 4 of either state today, 4 open over both days.
        shop.exec(QStringLiteral(
            "INSERT INTO XS_DAN (DNO, M_SDNO, KH_TYPE, CARDNO, KH_NAME, DSTATUS, M_HJ, M_YS, M_XJ, RU_MAN, RU_DATE) "
            "VALUES ('XS2026060200000001', 'A1', '1002', '', '王散客', '1001', 168, 168, 0, 'admin', "
            "'2026-06-02 09:10:00'), "
            "('XS2026060200000002', 'A2', '1002', '', '李散客', '1001', 88.5, 88.5, 0, 'admin', '2026-06-02 09:40:00'), "
            "('XS2026060200000003', 'V1', '1001', 'C1001', '储值会员', '1001', 1280, 1280, 0, 'admin', "
            "'2026-06-02 10:05:00'), "
            "('XS2026060200000004', 'S1', '1002', '', '赵散客', '1002', 58, 58, 60, 'admin', '2026-06-02 11:00:00'), "
            "('XS2026060100000000', 'B1', '1002', '', '钱散客', '1001', 300, 300, 0, 'admin', '2026-06-01 19:30:00')"));
        // Only A1 and A2 get lines with an employee here, so a search by employee can find no
        // other bill of this set.
        shop.exec(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_HJ, TC_MAN1) VALUES "
                                 "('XS2026060200000001', '1001', 'F01', 100, 'E01'), "
                                 "('XS2026060200000002', '1001', 'F01', 88.5, 'E02')"));
    }

    // Writes a picture only when SALON_SHOTS names a directory; a normal run returns before the
    // window is shown. Pending events are handled first so that the window is laid out and painted
    // when it is captured.
    static void grab(QWidget &w, const char *name)
    {
        if (qEnvironmentVariableIsEmpty("SALON_SHOTS")) return;
        w.show();
        QCoreApplication::processEvents();
        w.grab().save(qEnvironmentVariable("SALON_SHOTS") + '/' + name + ".png");
    }

private Q_SLOTS:
    void heldBillPicker()
    {
        TestShop shop;
        FixedClock clock(QStringLiteral("2026-06-02 12:00:00"));
        ScriptedMsg msg;
        fill(shop);
        TForm_TD td;
        QVERIFY(td.allBox()->isChecked());
        QVERIFY(!td.staffBox()->isEnabled());
        QCOMPARE(td.model()->rowCountLoaded(), 3); // today's open bills
        QVERIFY(td.chooseButton()->isEnabled());
        QVERIFY(td.staffBox()->findText(QStringLiteral("E01:张发型")) > 0);
        grab(td, "td");

        // Without "全部" an employee must be chosen.
        td.allBox()->setChecked(false);
        QVERIFY(td.staffBox()->isEnabled());
        td.search();
        QCOMPARE(msg.last(), QStringLiteral("请选择员工。"));
        td.staffBox()->setCurrentIndex(td.staffBox()->findData(CashierRows::AssistantB));
        td.search();
        QCOMPARE(td.model()->rowCountLoaded(), 1);

        // Nothing found: "选择" is off.
        td.staffBox()->setCurrentIndex(td.staffBox()->findData(CashierRows::StylistC));
        td.search();
        QCOMPARE(td.model()->rowCountLoaded(), 0);
        QVERIFY(!td.chooseButton()->isEnabled());

        // Yesterday's bill once the start moves back; choosing hands it over.
        td.allBox()->setChecked(true);
        td.fromDate()->setDate(QDate(2026, 6, 1));
        td.search();
        QCOMPARE(td.model()->rowCountLoaded(), 4);
        // The list runs from the oldest bill on, so row 0 is B1 of the day before. choose() takes
        // the current row, closes with Accepted and leaves the number and the full time, 19:30
        // included, in the two fields.
        td.grid()->setCurrentRow(0);
        td.choose();
        QCOMPARE(td.result(), int(QDialog::Accepted));
        QCOMPARE(td.HeldBillNo, QStringLiteral("XS2026060100000000"));
        QCOMPARE(td.HeldBillDate, QDateTime(QDate(2026, 6, 1), QTime(19, 30)));
    }

    void mergeDialog()
    {
        TestShop shop;
        ScriptedMsg msg;
        fill(shop);
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, M_SDNO, KH_TYPE, DSTATUS, M_YS, RU_DATE) "
                                 "VALUES ('XS2026060200000005', 'M9', '1002', '1001', 100, '2026-06-02 12:00:00')"));
        TForm_HD hd;
        // The caller's three fields must be set before prepare(), which reads the quoted list of
        // numbers already merged and builds the table and the total: 100 for M9 plus 88.50 for A2
        // gives 188.50.
        hd.MainBillAmount = 100;
        hd.MainManualNo = QStringLiteral("M9");
        hd.MergedManualNos = QStringLiteral("'A2'");
        hd.prepare();
        QCOMPARE(hd.table()->rowCount(), 1);
        QCOMPARE(hd.totalLabel()->text(), QStringLiteral("消费总额：188.50"));

        // Spaces and quotes cannot be typed; Enter adds.
        hd.numberBox()->setFocus();
        // Real key events are sent because the test is about typing: of A, blank, quote and 1 only
        // the A and the 1 arrive.
        QTest::keyClicks(hd.numberBox(), QStringLiteral("A '1"));
        QCOMPARE(hd.numberBox()->text(), QStringLiteral("A1"));
        QTest::keyClick(hd.numberBox(), Qt::Key_Return);
        QCOMPARE(hd.table()->rowCount(), 2);
        QVERIFY(hd.numberBox()->text().isEmpty());
        QCOMPARE(hd.MergeNumbers, (QStringList{"A2", "A1"}));
        QCOMPARE(hd.totalLabel()->text(), QStringLiteral("消费总额：356.50"));
        QCOMPARE(hd.rows()[1].billNo, QStringLiteral("XS2026060200000001"));

        // A refused number keeps the box as typed.
        hd.numberBox()->setText(QStringLiteral("V1"));
        // V1 is open but has customer type 1001, a member, so it is turned down. Table and numbers
        // stay as they were, and the clerk can correct the text in place.
        hd.addTyped();
        QCOMPARE(msg.last(), QStringLiteral("会员不能合单。"));
        QCOMPARE(hd.numberBox()->text(), QStringLiteral("V1"));
        QCOMPARE(hd.table()->rowCount(), 2);
        hd.numberBox()->clear();
        grab(hd, "hd");

        // Row 0 is A2, which prepare() loaded ahead of the typed A1. Taking its 88.50 off leaves
        // 100 + 168 = 268.
        hd.table()->setCurrentCell(0, 0);
        hd.removeCurrent();
        QCOMPARE(hd.MergeNumbers, QStringList{"A1"});
        QCOMPARE(hd.totalLabel()->text(), QStringLiteral("消费总额：268.00"));
    }

    // "保存" behind the administrator's password: refused, nothing is
    // written and the change stays; given, the bill moves to the other day.
    void correctionWindow()
    {
        TestShop shop;
        FixedClock clock(QStringLiteral("2026-06-02 12:00:00"));
        ScriptedMsg msg;
        fill(shop);
        QList<int> asked;
        bool allow = false;
        // The hook stands in for the password window. It captures both locals by reference, so
        // switching allow later changes its answer, and it has to be removed before they go out of
        // scope.
        SetAuthorisationHook([&](int right) {
            asked << right;
            return allow;
        });
        TForm_QTSY_MOD w;
        QVERIFY(w.byManualNo()->isChecked());
        QVERIFY(!w.dateEditor()->isEnabled());
        w.byDay()->setChecked(true);
        QCOMPARE(w.dayQuery()->date(), QDate(2026, 6, 2));
        w.search();
        // Unlike the picker, this query takes settled bills as well: A1, A2, V1 and S1, with the
        // last one made current.
        QCOMPARE(w.model()->rowCountLoaded(), 4);
        QCOMPARE(w.grid()->currentRow(), 3); // the last row
        QCOMPARE(w.numberEditor()->text(), QStringLiteral("S1"));

        w.grid()->setCurrentRow(0);
        QCOMPARE(w.numberEditor()->text(), QStringLiteral("A1"));
        // Only the day is replaced; the stored time 09:10:00 must survive the move.
        w.dateEditor()->setDate(QDate(2026, 5, 28));
        QVERIFY(w.model()->hasPendingChanges());
        grab(w, "qtsy_mod");

        w.save();
        QCOMPARE(asked, QList<int>{0});
        QVERIFY(w.model()->hasPendingChanges());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT RU_DATE FROM XS_DAN WHERE M_SDNO = 'A1'")).toString(),
                 QStringLiteral("2026-06-02 09:10:00"));

        allow = true;
        w.save();
        QVERIFY(!w.model()->hasPendingChanges());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT RU_DATE FROM XS_DAN WHERE M_SDNO = 'A1'")).toString(),
                 QStringLiteral("2026-05-28 09:10:00"));

        // The manual-number query finds it on its new day.
        w.byManualNo()->setChecked(true);
        QVERIFY(w.numberQuery()->text().isEmpty());
        w.search();
        QCOMPARE(msg.last(), QStringLiteral("查询条件为空"));
        w.numberQuery()->setText(QStringLiteral("a1"));
        w.search();
        QCOMPARE(w.model()->rowCountLoaded(), 1);
        QCOMPARE(w.dateEditor()->date(), QDate(2026, 5, 28));

        // A changed manual number, written through the editor.
        w.numberEditor()->setFocus();
        // Without the selection the typed keys would join the old number instead of replacing it.
        // The blank is dropped on the way, so A 17 is stored as A17.
        w.numberEditor()->selectAll();
        QTest::keyClicks(w.numberEditor(), QStringLiteral("A 17"));
        w.save();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT M_SDNO FROM XS_DAN WHERE DNO = 'XS2026060200000001'")).toString(),
                 QStringLiteral("A17"));
        SetAuthorisationHook({});
    }

    // A bill changed at a counter after the window listed it: "保存" is
    // refused with a word, and the window shows the list as stored, with
    // the refused bill current and its stored values in the editors.
    void correctionRefusesAStaleSave()
    {
        TestShop shop;
        FixedClock clock(QStringLiteral("2026-06-02 12:00:00"));
        ScriptedMsg msg;
        fill(shop);
        SetAuthorisationHook([](int) { return true; });
        TForm_QTSY_MOD w;
        w.byDay()->setChecked(true);
        w.search();
        w.grid()->setCurrentRow(1);
        QCOMPARE(w.numberEditor()->text(), QStringLiteral("A2"));
        w.dateEditor()->setDate(QDate(2026, 5, 28));
        // Moving to another row before saving lets the later check show that save() itself makes
        // the refused bill current; otherwise row 1 would simply still be current.
        w.grid()->setCurrentRow(3);
        // Plays the other counter: the number changes and VER goes up behind the window's back,
        // after the row was read.
        shop.exec(QStringLiteral("UPDATE XS_DAN SET M_SDNO = 'A9', VER = VER + 1 WHERE M_SDNO = 'A2'"));

        w.save();
        QCOMPARE(msg.last(), BillCorrection::ChangedText(QStringLiteral("XS2026060200000002")));
        QVERIFY(!w.model()->hasPendingChanges());
        QCOMPARE(w.grid()->currentRow(), 1);
        QCOMPARE(w.numberEditor()->text(), QStringLiteral("A9"));
        QCOMPARE(w.dateEditor()->date(), QDate(2026, 6, 2));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT RU_DATE FROM XS_DAN WHERE M_SDNO = 'A9'")).toString(),
                 QStringLiteral("2026-06-02 09:40:00"));
        grab(w, "qtsy_mod_stale");
        SetAuthorisationHook({});
    }

    // A write the database refuses is said, and the changes stay pending.
    void correctionShowsAFailedWrite()
    {
        TestShop shop;
        ScriptedMsg msg;
        fill(shop);
        SetAuthorisationHook([](int) { return true; });
        // RAISE(ABORT) makes SQLite refuse the UPDATE with this text, which lets the test look for
        // the database's own words in the message.
        shop.exec(QStringLiteral("CREATE TRIGGER NO_EDIT BEFORE UPDATE ON XS_DAN BEGIN SELECT RAISE(ABORT, 'locked'); END"));
        TForm_QTSY_MOD w;
        w.numberQuery()->setText(QStringLiteral("A1"));
        w.search();
        w.dateEditor()->setDate(QDate(2026, 5, 1));
        w.save();
        QVERIFY(msg.last().contains(QStringLiteral("locked")));
        QVERIFY(w.model()->hasPendingChanges());
        SetAuthorisationHook({});
    }

    void correctionAsksBeforeDroppingChanges()
    {
        TestShop shop;
        ScriptedMsg msg;
        fill(shop);
        TForm_QTSY_MOD w;
        w.numberQuery()->setText(QStringLiteral("A1"));
        w.search();
        w.numberEditor()->setText(QStringLiteral("X"));
        // QLineEdit sends textEdited only for input by the user, not for setText(), so the signal
        // is raised by hand to make the model take the change.
        Q_EMIT w.numberEditor()->textEdited(QStringLiteral("X"));
        QVERIFY(w.model()->hasPendingChanges());
        // The scripted no covers the next question only; the second reject() below is agreed to
        // and closes the window.
        msg.answer(false);
        // isVisible() can tell a kept window from a closed one only if the window was shown first.
        w.show();
        w.reject();
        QVERIFY(w.isVisible());
        QCOMPARE(msg.last(), QStringLiteral("修改还没有保存，是否放弃修改并退出？"));
        w.reject();
        QVERIFY(!w.isVisible());
    }
};

SALON_TEST_MAIN(TestHeldBillWindows)
#include "tst_held_bill_windows.moc"
