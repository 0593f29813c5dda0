// The windows of the system users: what the authorisation prompt does with
// the box, what the user list's buttons write, what the editor shows and
// hands over, and the recovery window's new-password box.
#include "core/ListModel.h"
#include "core/Passwords.h"
#include "core/Users.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_Input_PWD.h"
#include "core/forms/Unit_MK_USER.h"
#include "core/forms/Unit_PWD_ZH.h"
#include "core/ErrorLog.h"
#include "core/forms/Unit_SYS_MAN.h"
#include "support/TestShop.h"
#include "support/UserDigests.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {
// The administrator "admin" / "admin1" and the cashier "cashier" / "c123"
// (question "我的生日？", answer "0101"), who is the employee 1001 of the
// department 02; the employee 1002 works in department 01.
class UserWindowsShop : public TestShop
{
public:
    // The first user is updated, not inserted, so the row with ID 1 must already exist in the base
    // shop; otherwise no administrator login would be set. Its TW and DA are not touched here, and
    // the recovery tests count on "admin" having no question.
    UserWindowsShop()
    {
        const QString admin = UserDigests::Admin();
        const QString cashier = UserDigests::Cashier();
        const QString answer = UserDigests::CashierAnswer();
        exec(QStringLiteral("UPDATE BASE_USER SET NAME = 'admin', PWD = ? WHERE ID = 1"), {admin});
        exec(QStringLiteral("INSERT INTO BASE_USER (ID, NAME, PWD, UID, BM, TW, DA) "
                            "VALUES (2, 'cashier', ?, '1001', '02', '我的生日？', ?)"),
             {cashier, answer});
        // The DLB 12 rows give the departments their names, and YBM ties an employee to one of
        // them. So 1002 leads to '01' and then to 美发部, the chain the editor's department box is
        // checked against.
        exec(QStringLiteral("INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES (12, '01', '美发部'), (12, '02', '收银部')"));
        exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YBM) VALUES ('1001', '王小丽', '02'), ('1002', '陈大伟', '01')"));
        dm.TradeVariant = QStringLiteral("6137205.4");
        // The cashier is the one logged in, so a prompt that took the current user's own password
        // in place of the administrator's would fail the test.
        dm.CurUserID = 2;
        dm.CurUser = QStringLiteral("cashier");
    }
    // The IDs come joined by commas, such as "1,2"; listDelete also counts the commas to get the
    // number of users expected.
    QString ids() { return scalar(QStringLiteral("SELECT group_concat(ID) FROM BASE_USER")).toString(); }
};

// Finds a widget by object name at any depth. A missing name or another widget type ends the whole
// test program, so callers use the pointer without a check; renaming a widget in a form means
// changing the name here too.
template <typename T> T *child(QWidget &window, const char *name)
{
    T *w = window.findChild<T *>(QString::fromLatin1(name));
    if (!w) qFatal("no %s", name);
    return w;
}

// Searches only the rows the model has loaded and returns -1 when the ID is not among them. Tests
// need it because a window works on a row while the fixture knows users by ID.
int rowOf(const ListModel &model, int id)
{
    for (int r = 0; r < model.rowCountLoaded(); ++r)
        if (model.value(r, QStringLiteral("ID")).toInt() == id) return r;
    return -1;
}
} // namespace

class TestUserWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The "wrong" row types c123, the valid password of the logged-in cashier, so what is refused
    // is a real password of the wrong user. An empty message means that nothing may be shown.
    void promptBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("boxAfter");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << "" << "密码为空，请录入密码" << "" << false;
        QTest::newRow("wrong") << "c123" << "管理员密码错误，请重新录入密码" << "" << false;
        QTest::newRow("right") << "admin1" << "" << "admin1" << true;
    }
    void promptBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, boxAfter);
        QFETCH(bool, accepted);
        UserWindowsShop shop;
        ScriptedMsg msg;
        TForm_Input_PWD prompt;
        QCOMPARE(prompt.RightIndex, 0);
        child<QLineEdit>(prompt, "Ed_Pwd")->setText(typed);
        // PressOK is called directly and the prompt is never shown, so no event loop is needed;
        // the outcome is read from the dialog's result.
        prompt.PressOK();
        QCOMPARE(msg.last(), message);
        // A refused password is wiped from the box, while the accepted one stays in it.
        QCOMPARE(child<QLineEdit>(prompt, "Ed_Pwd")->text(), boxAfter);
        QCOMPARE(prompt.result() == QDialog::Accepted, accepted);
    }

    void listDelete_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("idsAfter");
        QTest::newRow("cashier") << 2 << true << QStringList{QStringLiteral("您是否要删除此记录?")} << "1";
        QTest::newRow("cashier, answered no") << 2 << false << QStringList{QStringLiteral("您是否要删除此记录?")} << "1,2";
        // The scripted answer here is yes, so the row can survive only because the window refuses,
        // not because someone said no.
        QTest::newRow("administrator: refused without asking") << 1 << true << QStringList{Users::AdministratorKeptText}
                                                               << "1,2";
    }
    void listDelete()
    {
        QFETCH(int, user);
        QFETCH(bool, yes);
        QFETCH(QStringList, shown);
        QFETCH(QString, idsAfter);
        UserWindowsShop shop;
        ScriptedMsg msg;
        msg.answer(yes);
        TForm_SYS_MAN list;
        // Delete acts on the grid's current row, so the row has to be chosen first.
        list.grid()->setCurrentRow(rowOf(*list.model(), user), 0);
        list.Delete();
        // The whole list of messages is compared, which also proves that the administrator's
        // refusal comes without the question before it.
        QCOMPARE(msg.texts(), shown);
        QCOMPARE(shop.ids(), idsAfter);
        QVERIFY(!list.model()->hasPendingChanges());
        // One comma fewer means one user fewer: "1" gives 0 + 1 = 1 row, "1,2" gives 1 + 1 = 2.
        // The model must agree with the table, whether the row was deleted or kept.
        QCOMPARE(list.model()->rowCount(), idsAfter.count(u',') + 1);
    }

    void listAdd_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("editor closed with OK") << true;
        QTest::newRow("editor cancelled") << false;
    }
    void listAdd()
    {
        QFETCH(bool, ok);
        UserWindowsShop shop;
        ScriptedMsg msg;
        TForm_SYS_MAN list;
        bool nameEditable = false;
        QString department;
        // runEditor stands in for running the dialog: Add passes the editor in and goes by the
        // code returned. The results go to locals captured by reference, which outlive the call to
        // Add.
        list.runEditor = [&](TForm_MK_USER &editor) {
            nameEditable = !child<QLineEdit>(editor, "Ed_Name")->isReadOnly();
            child<QLineEdit>(editor, "Ed_Name")->setText(QStringLiteral("小李"));
            child<QLineEdit>(editor, "Ed_Pwd")->setText(QStringLiteral("p1"));
            child<QLineEdit>(editor, "Ed_Verify")->setText(QStringLiteral("p1"));
            auto *employee = child<QComboBox>(editor, "Cb_Employee");
            // The employee is picked by the code kept as item data, not by the text shown. The
            // choice itself must fill the department box, which is read right after it.
            employee->setCurrentIndex(employee->findData(QStringLiteral("1002")));
            department = child<QLineEdit>(editor, "Ed_Dept")->text();
            // The second menu's first item, and the special right 2.
            child<QTreeWidget>(editor, "Tree_Rights")->topLevelItem(1)->child(0)->setCheckState(0, Qt::Checked);
            editor.specialBox(2)->setChecked(true);
            // The cancel comes after everything is filled in, so the test shows that typed data is
            // dropped. The cast to int is needed because both returns of the lambda must have the
            // same type.
            if (!ok) return int(QDialog::Rejected);
            editor.PressOK();
            return editor.result();
        };
        list.Add();
        QVERIFY(nameEditable);
        QCOMPARE(department, QStringLiteral("美发部"));
        QVERIFY(msg.shown.isEmpty());
        QVERIFY(!list.model()->hasPendingChanges());
        // Two users exist beforehand, so OK gives 3 rows; after a cancel the model must be back at
        // 2, with no half-made row left in it.
        QCOMPARE(list.model()->rowCount(), ok ? 3 : 2);
        if (!ok) {
            QCOMPARE(shop.ids(), QStringLiteral("1,2"));
            return;
        }
        // The new user is found as the one above the two fixture IDs, so the test does not fix
        // which ID it gets.
        SqlQuery q(shop.db(), QStringLiteral("SELECT NAME, PWD, UID, BM, QX, SQX2 FROM BASE_USER WHERE ID > 2"));
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("小李"));
        // The password is stored as a digest, so the typed "p1" cannot be compared with the column
        // directly.
        QVERIFY(Passwords::IsDigest(q.value(1).toString()));
        QCOMPARE(q.value(2).toString(), QStringLiteral("1002"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("01"));
        // Only the child item was ticked, yet its menu is stored too: the menu's caption first,
        // then the item's, parted by CR LF.
        QCOMPARE(q.value(4).toString(), QStringLiteral("会员管理\r\n会员信息"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("1"));
    }

    // With nothing typed, PressOK must show the empty-name message alone and leave the result at
    // Rejected, the value a new dialog starts with. Add then sees the same code as after a cancel
    // and must leave neither a row in the table nor one in the model.
    void editorRefusalStaysOpen()
    {
        UserWindowsShop shop;
        ScriptedMsg msg;
        TForm_SYS_MAN list;
        list.runEditor = [](TForm_MK_USER &editor) {
            editor.PressOK(); // a new user with nothing typed
            return editor.result();
        };
        list.Add();
        QCOMPARE(msg.texts(), QStringList{Users::EmptyNameText});
        QCOMPARE(shop.ids(), QStringLiteral("1,2"));
        QCOMPARE(list.model()->rowCount(), 2);
    }

    void editorOfAdministrator()
    {
        UserWindowsShop shop;
        TForm_SYS_MAN list;
        ListModel &model = *list.model();
        // The editors are built straight on a row of the list's model, without going through the
        // list's buttons.
        TForm_MK_USER admin(model, rowOf(model, 1));
        auto *tree = child<QTreeWidget>(admin, "Tree_Rights");
        QVERIFY(!tree->isEnabled());
        QCOMPARE(tree->topLevelItemCount(), 13);
        // The fixture gives the administrator no rights of its own, and still every menu must show
        // as ticked; with the tree disabled, none can be taken away.
        for (int m = 0; m < tree->topLevelItemCount(); ++m) QCOMPARE(tree->topLevelItem(m)->checkState(0), Qt::Checked);
        for (int n : {1, 2, 3, 4, 6}) {
            QVERIFY(admin.specialBox(n)->isChecked());
            QVERIFY(!admin.specialBox(n)->isEnabled());
        }
        QVERIFY(child<QLineEdit>(admin, "Ed_Name")->isReadOnly());
        QVERIFY(child<QLineEdit>(admin, "Ed_Pwd")->text().isEmpty());

        // The cashier is the counterpart: its fixture row names no rights, so the boxes start
        // clear but can be changed.
        TForm_MK_USER cashier(model, rowOf(model, 2));
        QVERIFY(child<QTreeWidget>(cashier, "Tree_Rights")->isEnabled());
        QVERIFY(!cashier.specialBox(1)->isChecked());
        QVERIFY(cashier.specialBox(1)->isEnabled());
        QCOMPARE(child<QLineEdit>(cashier, "Ed_Dept")->text(), QStringLiteral("收银部"));
        QCOMPARE(child<QLineEdit>(cashier, "Ed_Question")->text(), QStringLiteral("我的生日？"));
        // The question is shown but the answer is not, although the fixture stores a digest of one
        // in DA.
        QVERIFY(child<QLineEdit>(cashier, "Ed_Answer")->text().isEmpty());
        QCOMPARE(child<QTreeWidget>(cashier, "Tree_Rights")->topLevelItem(0)->checkState(0), Qt::Unchecked);
    }

    void recoveryOpensNewPasswordBox()
    {
        UserWindowsShop shop;
        ScriptedMsg msg;
        TForm_PWD_ZH recovery;
        // The name is set before the window is shown, and the question must be there without any
        // button pressed.
        recovery.SetLoginName(QStringLiteral("cashier"));
        recovery.show();
        QCOMPARE(child<QLineEdit>(recovery, "Ed_Question")->text(), QStringLiteral("我的生日？"));
        auto *answer = child<QLineEdit>(recovery, "Ed_Answer");
        auto *password = child<QLineEdit>(recovery, "Ed_Pwd");
        QVERIFY(!password->isEnabled());

        answer->setText(QStringLiteral("0102"));
        // PressFind does two jobs in turn: while the password box is disabled it checks the
        // answer, and once a right answer has enabled the box it stores the new password.
        recovery.PressFind();
        QCOMPARE(msg.last(), QStringLiteral("问题答案错误。"));
        QVERIFY(!password->isEnabled());

        answer->setText(QStringLiteral("0101"));
        recovery.PressFind();
        QVERIFY(password->isEnabled());
        QVERIFY(password->text().isEmpty()); // the old password is never shown

        password->setText(QStringLiteral("n1"));
        recovery.PressFind();
        QCOMPARE(recovery.result(), int(QDialog::Accepted));
        // The table is read again rather than trusting the Accepted result, and the digest is
        // matched against the plain "n1".
        QVERIFY(Passwords::Matches(shop.scalar(QStringLiteral("SELECT PWD FROM BASE_USER WHERE ID = 2")).toString(),
                                   QStringLiteral("n1")));
    }

    // Recovery by keyboard over the login window: the window opens centred
    // on the login; Enter in the answer moves to "找回" and Enter there
    // presses it, for the answer and again for the new password.
    void recoveryByKeyboard()
    {
        UserWindowsShop shop;
        ScriptedMsg msg;
        QDialog login;
        login.setGeometry(300, 180, 420, 300);
        login.show();
        TForm_PWD_ZH recovery(&login);
        recovery.SetLoginName(QStringLiteral("cashier"));
        recovery.show();
        // Qt reports a focus widget only for the active window, so the focus checks below need
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&recovery));
        // Centred, as a position asked for (Qt's own placement is one a
        // window manager may put anywhere).
        QVERIFY(recovery.testAttribute(Qt::WA_Moved));
        const QPoint off = recovery.frameGeometry().center() - login.frameGeometry().center();
        // A couple of pixels are allowed because halving odd sizes rounds the centres.
        QVERIFY2(off.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
        auto *answer = child<QLineEdit>(recovery, "Ed_Answer");
        auto *password = child<QLineEdit>(recovery, "Ed_Pwd");
        auto *find = child<QPushButton>(recovery, "Btn_Find");
        QCOMPARE(QApplication::focusWidget(), answer);

        answer->setText(QStringLiteral("0101"));
        QTest::keyClick(answer, Qt::Key_Return);
        // keyClick sends the key to the widget it is given, focused or not. Without these focus
        // checks the test would pass even if Enter had not moved the focus.
        QCOMPARE(QApplication::focusWidget(), find);
        QTest::keyClick(find, Qt::Key_Return);
        QVERIFY(password->isEnabled());
        QCOMPARE(QApplication::focusWidget(), password);

        password->setText(QStringLiteral("n1"));
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), find);
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(recovery.result(), int(QDialog::Accepted));
        QVERIFY(Passwords::Matches(
            shop.scalar(QStringLiteral("SELECT PWD FROM BASE_USER WHERE ID = 2")).toString(),
            QStringLiteral("n1")));
    }

    // The third wrong answer closes the recovery window; the right answer
    // after two wrong ones still opens the new-password box. Each wrong
    // answer leaves a line in the error log.
    void recoveryEndsAtTheThirdWrongAnswer_data()
    {
        QTest::addColumn<int>("wrong");
        QTest::addColumn<bool>("closed");
        QTest::newRow("two wrong answers") << 2 << false;
        QTest::newRow("three wrong answers") << 3 << true;
    }
    void recoveryEndsAtTheThirdWrongAnswer()
    {
        QFETCH(int, wrong);
        QFETCH(bool, closed);
        UserWindowsShop shop;
        ScriptedMsg msg;
        TForm_PWD_ZH recovery;
        recovery.SetLoginName(QStringLiteral("cashier"));
        recovery.show();
        auto *name = child<QLineEdit>(recovery, "Ed_Name");
        auto *answer = child<QLineEdit>(recovery, "Ed_Answer");
        for (int i = 0; i < wrong; ++i) {
            // Another login name in between does not start the count again.
            name->setText(QStringLiteral("admin"));
            // "admin" has no question, so this lookup ends in its own message and is not counted
            // as a wrong answer.
            recovery.PressFind();
            QCOMPARE(msg.last(), QStringLiteral("密码保护问题为空。"));
            name->setText(QStringLiteral("cashier"));
            recovery.PressFind(); // looks the user up again; an empty answer is no attempt
            answer->setText(QStringLiteral("wrong"));
            recovery.PressFind();
            QCOMPARE(msg.last(), QStringLiteral("问题答案错误。"));
        }
        QCOMPARE(recovery.isVisible(), !closed);
        // Rejected holds in both cases: the window still open has set no result, and the one
        // closed by the third wrong answer must not count as a success.
        QCOMPARE(recovery.result(), int(QDialog::Rejected));
        QFile log(ErrorLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The count must be exact, so neither the "admin" lookups nor the presses with an empty
        // answer may write this line.
        QCOMPARE(QString::fromUtf8(log.readAll()).count(QStringLiteral("password recovery: wrong answer")), wrong);
        answer->setText(QStringLiteral("0101"));
        // The right answer is tried in both cases. After two wrong ones it enables the box; after
        // three the window is closed but the object still lives, and even a direct call must not
        // enable it.
        recovery.PressFind();
        QCOMPARE(child<QLineEdit>(recovery, "Ed_Pwd")->isEnabled(), !closed);
    }
};

SALON_TEST_MAIN(TestUserWindows)
#include "tst_user_windows.moc"
