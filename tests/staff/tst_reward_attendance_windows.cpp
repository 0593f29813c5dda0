// The reward and penalty list and its dialog, and the shift list: what the
// read-only view refuses, what a confirmed or cancelled dialog writes, the
// rule choice, and the shift limit.
#include "core/ListModel.h"
#include "staff/Attendance.h"
#include "staff/forms/Unit_JF_MXB.h"
#include "staff/forms/Unit_KQXM.h"
#include "staff/forms/Unit_KQ_SET.h"
#include "staff/forms/Unit_YGJF.h"
#include "support/TestShop.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

// Both tests replace a window's static RunDialog hook with a lambda that fills the real dialog and
// calls its confirm(), so the dialog's own checks run without anyone at the screen. The lambda's
// return value tells the window whether the dialog was accepted. Counting its calls separates a
// refusal before the dialog opens from one inside it. What was stored is then read by SQL and
// compared with the window's list.
class TestRewardAttendanceWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The lambdas refer to locals of the test that set them, so they must not stay in the static
    // hooks once it ends.
    void cleanup()
    {
        TForm_JF_MXB::RunDialog = {};
        TForm_KQ_SET::RunDialog = {};
    }

    void entryDialog_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QString>("stored");
        // Employee, type, amount, user and text. The amount is the rule's 20, not the 99 typed in
        // the dialog.
        QTest::newRow("confirmed") << false << true << 1 << "E1:1002:20.0:admin:迟到";
        QTest::newRow("cancelled") << false << false << 1 << "";
        QTest::newRow("read-only view") << true << true << 0 << "";
    }
    void entryDialog()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, confirmed);
        QFETCH(int, dialogs);
        QFETCH(QString, stored);
        TestShop shop;
        ScriptedMsg msg;
        // The entry is stored under the day alone: 09:00 on the fixed clock becomes 00:00:00,
        // which the query below searches for.
        FixedClock clock("2026-03-05 09:00:00");
        shop.dm.CurUser = QStringLiteral("admin");
        shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YST) VALUES ('E1', '张三', '1001')"));
        shop.exec(QStringLiteral("INSERT INTO BASE_DG (JF_TYPE, JF_MONEY, SM) VALUES ('1002', 20, '迟到')"));
        TForm_JF_MXB window;
        // Set on a finished window, so the button has to follow the property when it changes, not
        // just at construction.
        window.setProperty("ReadOnlyView", readOnly ? 1 : 0);
        QCOMPARE(window.button(QStringLiteral("新建"))->isVisible(), !readOnly);
        int shown = 0;
        bool refusedEmpty = false;
        TForm_JF_MXB::RunDialog = [&](TForm_YGJF &dialog) -> int {
            ++shown;
            // The first confirm() comes before any choice, so it must be refused for the missing
            // employee. The same dialog is then filled and used again.
            refusedEmpty = !dialog.confirm() && msg.last() == QStringLiteral("请选择员工.");
            dialog.employeeBox()->setCurrentIndex(dialog.employeeBox()->findData(QStringLiteral("E1")));
            dialog.typeBox()->setCurrentIndex(dialog.typeBox()->findData(QStringLiteral("1002")));
            dialog.amountBox()->setText(QStringLiteral("99"));
            // Choosing a rule replaces the typed amount and the text.
            dialog.chooseRule(0);
            // Left only after every box is filled, to prove that a complete but cancelled entry is
            // not written.
            if (!confirmed) return int(QDialog::Rejected);
            return dialog.confirm() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        // Called in the read-only view too: hiding the button is not enough, the method itself has
        // to refuse.
        window.newEntry();
        QCOMPARE(shown, dialogs);
        QCOMPARE(refusedEmpty, dialogs > 0);
        // Without a matching row GROUP_CONCAT gives NULL, which turns into the empty text expected
        // for the cancelled and read-only cases.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(YG_BM || ':' || JF_TYPE || ':' || JF_MONEY || ':' || "
                                            "OPT_MAN || ':' || SM) FROM YG_JF WHERE MDATE = '2026-03-05 00:00:00'"))
                     .toString(),
                 stored);
        QCOMPARE(window.model()->rowCount(), stored.isEmpty() ? 0 : 1);
    }

    void shiftLimit_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<QString>("message");
        // The number is the shifts already stored: with 5 the new one is the sixth and fits, with
        // 7 it would be the eighth.
        QTest::newRow("sixth") << 5 << "";
        QTest::newRow("eighth") << 7 << "超出7个班次限制";
    }
    void shiftLimit()
    {
        QFETCH(int, existing);
        QFETCH(QString, message);
        TestShop shop;
        ScriptedMsg msg;
        const QStringList codes = Attendance::ShiftCodes();
        // Each shift takes a different mark from the list, so codes[existing] is the next unused
        // one. The loop runs before the window opens, so that the window loads these shifts.
        for (int i = 0; i < existing; ++i)
            Attendance::AddShift(shop.db(), {QStringLiteral("班%1").arg(i), QTime(9, 0), QTime(18, 0), QString(), codes[i]});
        TForm_KQ_SET window;
        int shown = 0;
        TForm_KQ_SET::RunDialog = [&](TForm_KQXM_SET &dialog) -> int {
            ++shown;
            dialog.nameBox()->setText(QStringLiteral("新班"));
            dialog.markBox()->setCurrentIndex(dialog.markBox()->findData(codes[existing]));
            return dialog.confirm() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        window.addShift();
        QCOMPARE(msg.last(), message);
        QCOMPARE(window.model()->rowCount(), message.isEmpty() ? existing + 1 : existing);
        // At the limit the refusal comes before the dialog, so the lambda is never entered and
        // codes[7] is never read.
        QCOMPARE(shown, message.isEmpty() ? 1 : 0);

        // Editing keeps the mark locked.
        TForm_KQ_SET::RunDialog = [](TForm_KQXM_SET &dialog) -> int {
            return dialog.markBox()->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        window.editShift();
        // The stored shifts must still match the list in number, so editing neither adds nor drops
        // one.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM YG_KQ_SET WHERE CAST(BS AS INTEGER) < 9000")).toInt(),
                 window.model()->rowCount());
    }
};

SALON_TEST_MAIN(TestRewardAttendanceWindows)
#include "tst_reward_attendance_windows.moc"
