// The appointment book: the day list against the reminder count, the editor's
// checks, a cancelled edit, and leavers in the book and the editor.
#include "care/Appointments.h"
#include "care/forms/Unit_GK_YY.h"
#include "care/forms/Unit_YY.h"
#include "core/Reminders.h"
#include "support/TestShop.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
// Tests the appointment book against a new test shop for each case, filled by addBook with one
// working employee and one who has left. The day list is loaded for a single day and set beside
// the reminder count over the same rows, while the editor's checks are called directly with no
// window. The window tests drive the real book through the static RunEditor, which gets the
// prepared editor and returns whether it was accepted. Because that callback is static, the tests
// that set it empty it on their last line.
const QDate Today(2024, 5, 10);

// Y1 has state 1001 and Y2 has 1002, the leaver. leaverShownNotOffered needs both, and
// newAppointment relies on Y1 being the first one offered.
void addBook(TestShop &shop)
{
    shop.dm.PickStaffByPosition = QStringLiteral("0");
    shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YST) VALUES ('Y1', '张三', '1001'), ('Y2', '李四', '1002')"));
    shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME) VALUES ('F1', '剪发')"));
}
} // namespace

class TestAppointments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dayListAndReminder_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("listed");
        QTest::newRow("today late, booked") << "2024-05-10 23:59:00" << "1001" << true;
        // The day includes its own midnight but not the next one: 2024-05-10 00:00:00 is listed,
        // while 2024-05-11 00:00:00 below is not.
        QTest::newRow("today at midnight") << "2024-05-10 00:00:00" << "1001" << true;
        // Same time as the first row, so only the change of state from 1001 to 1002 can take it
        // off the list.
        QTest::newRow("today, done") << "2024-05-10 23:59:00" << "1002" << false;
        QTest::newRow("today, cancelled") << "2024-05-10 09:00:00" << "1003" << false;
        QTest::newRow("tomorrow at midnight") << "2024-05-11 00:00:00" << "1001" << false;
        QTest::newRow("yesterday late") << "2024-05-09 23:59:59" << "1001" << false;
    }
    void dayListAndReminder()
    {
        QFETCH(QString, when);
        QFETCH(QString, state);
        QFETCH(bool, listed);
        TestShop shop;
        addBook(shop);
        shop.exec(QStringLiteral("INSERT INTO KH_YY (YG_BM, YYDATE, KHNAME, KHTEL, YST) VALUES ('Y1', ?, '王', '1', ?)"),
                  {when, state});
        Appointments::Picks picks;
        // The picks are read from the database, so this has to come after addBook has inserted the
        // employees.
        Appointments::ReloadPicks(shop.db(), picks);
        Appointments::BookModel day(shop.db(), picks, QStringLiteral("预约日期"));
        day.loadDay(Today);
        day.fetchAll();
        QCOMPARE(day.rowCount(), listed ? 1 : 0);

        Reminders::Inputs in;
        in.today = Today;
        // Compared with the list, not with the expected number, so a change of day limits or
        // states in just one of the two queries fails here.
        QCOMPARE(Reminders::Count(shop.db(), 1, in), day.rowCount());
    }

    void editorChecks_data()
    {
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // All three entries are missing, yet only the employee is named: the checks run in the
        // order employee, name, phone and stop at the first failure.
        QTest::newRow("no employee") << "" << "" << "" << "请选择员工" << "YG_BM";
        // Two spaces count as no name, so testing for an empty string alone would not be enough.
        QTest::newRow("blank name") << "Y1" << "  " << "139" << "请录入顾客姓名" << "KHNAME";
        QTest::newRow("no phone") << "Y1" << "王" << "" << "请录入顾客电话" << "KHTEL";
        QTest::newRow("complete") << "Y1" << "王" << "139" << "" << "";
    }
    void editorChecks()
    {
        QFETCH(QString, staff);
        QFETCH(QString, name);
        QFETCH(QString, tel);
        QFETCH(QString, message);
        QFETCH(QString, field);
        const Appointments::Refusal r = Appointments::Check({staff, name, tel});
        QCOMPARE(r.message, message);
        QCOMPARE(r.field, field);
    }

    // The book writes a confirmed editor and drops a cancelled one.
    void editorWritesOrDrops_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void editorWritesOrDrops()
    {
        QFETCH(bool, confirm);
        TestShop shop;
        ScriptedMsg msg;
        addBook(shop);
        shop.exec(QStringLiteral("INSERT INTO KH_YY (YG_BM, YYDATE, KHNAME, KHTEL, YST) "
                                 "VALUES ('Y1', '2024-05-10 10:00:00', '王', '139', '1001')"));
        // The window is built after the insert, so it already has a current row for editCurrent to
        // work on.
        TForm_GK_YY book;
        TForm_GK_YY::RunEditor = [confirm](TForm_YY_DLG &editor) {
            editor.stateBox()->setCurrentIndex(1); // 完成
            // The state has already been changed in the editor at this point, so the cancelled
            // case proves that an edit reaches neither the table nor the book until it is
            // confirmed.
            if (!confirm) return false;
            editor.confirm();
            return editor.result() == QDialog::Accepted;
        };
        book.editCurrent();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT YST FROM KH_YY")).toString(), confirm ? "1002" : "1001");
        QCOMPARE(book.model()->value(0, QStringLiteral("YST")).toString(), confirm ? "1002" : "1001");
        TForm_GK_YY::RunEditor = {};
    }

    // A new appointment starts booked; the editor refuses it without a phone.
    void newAppointment()
    {
        TestShop shop;
        ScriptedMsg msg;
        addBook(shop);
        TForm_GK_YY book;
        QString startState;
        // The first confirm lacks a phone and must leave the editor unaccepted; the phone is then
        // filled in and the same editor confirmed again, as a user would do after the message.
        TForm_GK_YY::RunEditor = [&startState](TForm_YY_DLG &editor) {
            startState = editor.stateBox()->currentText();
            editor.staffBox()->setCurrentIndex(0);
            editor.nameEdit()->setText(QStringLiteral("王"));
            editor.confirm();
            if (editor.result() == QDialog::Accepted) return true;
            editor.telEdit()->setText(QStringLiteral("139"));
            editor.confirm();
            return editor.result() == QDialog::Accepted;
        };
        book.addAppointment();
        QCOMPARE(startState, QStringLiteral("预约"));
        // Exactly one message: the second confirm passes without another.
        QCOMPARE(msg.texts(), QStringList{QStringLiteral("请录入顾客电话")});
        // Three columns joined into one text: Y1, 1001 and 139 give Y11001139. A second row would
        // not be noticed here.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT YG_BM || YST || KHTEL FROM KH_YY")).toString(),
                 QStringLiteral("Y11001139"));
        // The callback holds a reference to the local startState, so it must not outlive this
        // test.
        TForm_GK_YY::RunEditor = {};
    }

    // A leaver still shows by name in the book but is not offered for a booking.
    void leaverShownNotOffered()
    {
        TestShop shop;
        addBook(shop);
        shop.exec(QStringLiteral("INSERT INTO KH_YY (YG_BM, YYDATE, KHNAME, KHTEL, YST) "
                                 "VALUES ('Y2', '2023-01-01 10:00:00', '王', '139', '1002')"));
        TForm_GK_YY book;
        // The row stores the code Y2; the book has to turn it into a name although that employee
        // has left.
        QCOMPARE(book.model()->displayText(0, 0), QStringLiteral("李四"));
        TForm_YY_DLG editor;
        QCOMPARE(editor.staffBox()->count(), 1);
        QCOMPARE(editor.staffBox()->itemText(0), QStringLiteral("Y1:张三"));
    }
};

SALON_TEST_MAIN(TestAppointments)
#include "tst_appointments.moc"
