// Leaving the program and locking the screen: the exit dialog's choices and
// its daily backup, the main window's close, and the screen lock.
#include "core/Database.h"
#include "core/forms/Entries.h"
#include "core/forms/MainEntries.h"
#include "core/forms/Unit_Lock.h"
#include "core/forms/Unit_Main.h"
#include "core/forms/Unit_Quit.h"
#include "support/TestShop.h"
#include "support/UserDigests.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The date in the name must match the day set by FixedClock in the tests that make a backup.
const QString BackupName = QStringLiteral("重要数据备份20240315.SDB");

// A registry window that counts its runs and returns at once.
class CountingWindow : public QDialog
{
public:
    // The counter is held by reference, so the caller's int must outlive the window.
    CountingWindow(int &runs, int result, QWidget *parent) : QDialog(parent), m_runs(runs), m_result(result) {}
    // Replaces the modal loop, so code that opens this entry gets its result at once and the test
    // does not wait for a user.
    int exec() override
    {
        ++m_runs;
        return m_result;
    }

private:
    int &m_runs;
    int m_result;
};

// Registering an id again replaces its entry, which lets a test change the result halfway. The
// factory keeps a reference to runs, so the entry must not be opened after that counter has gone.
void registerCounting(const QString &id, int &runs, int result = QDialog::Rejected)
{
    Entries::add({id, QString(), false, [&runs, result](QWidget *parent) { return new CountingWindow(runs, result, parent); }});
}

// The number of sales bills in a backup copy.
int billsIn(const QString &file)
{
    // A connection name of its own keeps the check apart from the shop's open database.
    const QString name = QStringLiteral("backup-check");
    // Stays -1 if the copy cannot be opened, which tells a missing backup from a readable one with
    // 0 bills.
    int bills = -1;
    {
        QString why;
        // The handle lives in an inner block so that it is destroyed before the connection is
        // closed by name; Qt expects no handle to be in use at that point.
        const QSqlDatabase db = Db::Open(file, name, &why);
        if (db.isValid()) bills = Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM XS_DAN")).toInt();
    }
    Db::Close(name);
    return bills;
}

// The administrator "admin" / "admin1" and the logged-in cashier "cashier" / "c123".
class LockShop : public TestShop
{
public:
    LockShop()
    {
        // PWD takes a digest, while the tests type the plain password.
        exec(QStringLiteral("UPDATE BASE_USER SET NAME = 'admin', PWD = ? WHERE ID = 1"), {UserDigests::Admin()});
        exec(QStringLiteral("INSERT INTO BASE_USER (ID, NAME, PWD) VALUES (2, 'cashier', ?)"), {UserDigests::Cashier()});
        // Name and ID are set together, so the lock sees the cashier, not the administrator, as
        // the current user.
        dm.CurUser = QStringLiteral("cashier");
        dm.CurUserID = 2;
    }
};
} // namespace

class TestExitAndLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void automaticBackupOfTheDay_data()
    {
        QTest::addColumn<QString>("bkpath"); // relative to the shop folder; "-" leaves BKPATH unset
        QTest::addColumn<QString>("folder");
        QTest::newRow("folder without separator") << "bak" << "bak";
        // The trailing separator must make no difference: both spellings put the copy in the same
        // "bak" folder.
        QTest::newRow("folder with separator") << "bak/" << "bak";
        QTest::newRow("no setting: DataBK") << "-" << "DataBK";
    }
    void automaticBackupOfTheDay()
    {
        QFETCH(QString, bkpath);
        QFETCH(QString, folder);
        TestShop shop;
        ScriptedMsg msg;
        FixedClock clock(QStringLiteral("2024-03-15 21:30:00"));
        // The folder has to exist beforehand, because a backup into a missing folder is refused.
        QDir(shop.path()).mkpath(folder);
        if (bkpath != QLatin1String("-")) shop.dm.SetSysParam(QStringLiteral("BKPATH"), shop.file(bkpath));
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO) VALUES ('XS1')"));
        const QString backup = shop.file(folder + QLatin1Char('/') + BackupName);

        TForm_Quit first;
        // The automatic backup is preselected, so pressing OK without a choice makes the copy.
        QCOMPARE(first.SelectedChoice(), TForm_Quit::AutoBackup);
        first.PressOK();
        QCOMPARE(first.result(), int(QDialog::Accepted));
        QCOMPARE(billsIn(backup), 1);

        // A second backup on the same day replaces the first.
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO) VALUES ('XS2')"));
        TForm_Quit second;
        second.PressOK();
        QCOMPARE(second.result(), int(QDialog::Accepted));
        // Two bills show that the file holds the new state; a copy left from the first run would
        // still give 1.
        QCOMPARE(billsIn(backup), 2);
        // Exactly one file may remain, so replacing the copy must leave no renamed or temporary
        // file behind.
        QCOMPARE(QDir(shop.file(folder)).entryList(QDir::Files), QStringList{BackupName});
        QVERIFY(msg.shown.isEmpty());
    }

    void failedBackupAsksBeforeEnding_data()
    {
        QTest::addColumn<bool>("endAnyway");
        QTest::newRow("stay") << false;
        QTest::newRow("end without a backup") << true;
    }
    void failedBackupAsksBeforeEnding()
    {
        QFETCH(bool, endAnyway);
        TestShop shop;
        ScriptedMsg msg;
        FixedClock clock(QStringLiteral("2024-03-15 21:30:00"));
        // The folder of a USB stick that is not plugged in: refused, as by
        // the backup window, and never made on the local disk.
        const QString stick = shop.file(QStringLiteral("media/usb"));
        shop.dm.SetSysParam(QStringLiteral("BKPATH"), stick);
        // The answer is queued first because the question comes up inside PressOK.
        msg.answer(endAnyway);
        TForm_Quit quit;
        quit.PressOK();
        QCOMPARE(msg.shown.size(), 1);
        QCOMPARE(msg.shown[0].kind, QStringLiteral("ask"));
        // %1 occurs twice and is filled with the folder both times: once in the full path of the
        // file and once as the missing folder.
        QCOMPARE(msg.shown[0].text, QStringLiteral("数据自动备份失败，备份文件：%1/%2\n备份文件夹不存在：%1\n"
                                                   "是否不备份直接退出系统？")
                                        .arg(stick, BackupName));
        // Checks the parent "media", so creating even the upper level of the path would fail the
        // test.
        QVERIFY(!QFileInfo::exists(shop.file(QStringLiteral("media"))));
        QCOMPARE(quit.result(), int(endAnyway ? QDialog::Accepted : QDialog::Rejected));
    }

    void otherChoicesRunTheirEntryAndEnd_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("entry");
        QTest::newRow("backup by hand") << int(TForm_Quit::ManualBackup) << "TForm_BK";
        QTest::newRow("upload") << int(TForm_Quit::Upload) << "DataUpload";
    }
    void otherChoicesRunTheirEntryAndEnd()
    {
        QFETCH(int, choice);
        QFETCH(QString, entry);
        TestShop shop;
        ScriptedMsg msg;
        // User 1 opens the entry without any rights being listed here; the rights test below uses
        // user 2 for that reason.
        MainEntries::Rights().LoginID = 1;
        int runs = 0;
        registerCounting(entry, runs); // cancelled there: the program ends all the same
        TForm_Quit quit;
        quit.SetChoice(TForm_Quit::Choice(choice));
        quit.PressOK();
        QCOMPARE(runs, 1);
        QCOMPARE(quit.result(), int(QDialog::Accepted));
        // No automatic copy is made beside the chosen action. The check also holds if the folder
        // does not exist.
        QVERIFY(QDir(shop.file(QStringLiteral("DataBK"))).isEmpty());
    }

    // Without the right of "数据备份" or "数据上传[远程备份]" the exit
    // dialog's first and third choices say so and stay open; the automatic
    // backup of the day is made for every user.
    void choicesWithoutTheRight_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("refused");
        const QStringList none{QStringLiteral("收银管理"), QStringLiteral("前台收银")};
        const QStringList backup{QStringLiteral("系统设置"), QStringLiteral("数据备份")};
        const QStringList upload{QStringLiteral("系统设置"), QStringLiteral("数据上传[远程备份]")};
        QTest::newRow("backup by hand, no right") << int(TForm_Quit::ManualBackup) << "TForm_BK" << none << true;
        // The two rights are separate: holding the one for upload must not open the backup window,
        // and the reverse is tested below.
        QTest::newRow("backup by hand, upload right only") << int(TForm_Quit::ManualBackup) << "TForm_BK" << upload << true;
        QTest::newRow("backup by hand, right") << int(TForm_Quit::ManualBackup) << "TForm_BK" << backup << false;
        QTest::newRow("upload, no right") << int(TForm_Quit::Upload) << "DataUpload" << none << true;
        QTest::newRow("upload, backup right only") << int(TForm_Quit::Upload) << "DataUpload" << backup << true;
        QTest::newRow("upload, right") << int(TForm_Quit::Upload) << "DataUpload" << upload << false;
        // The empty entry name marks the choice that opens no window, so runs stays 0 although
        // nothing is refused.
        QTest::newRow("automatic backup, no right") << int(TForm_Quit::AutoBackup) << "" << none << false;
    }
    void choicesWithoutTheRight()
    {
        QFETCH(int, choice);
        QFETCH(QString, entry);
        QFETCH(QStringList, rights);
        QFETCH(bool, refused);
        TestShop shop;
        ScriptedMsg msg;
        FixedClock clock(QStringLiteral("2024-03-15 21:30:00"));
        QDir(shop.path()).mkpath(QStringLiteral("DataBK"));
        MainEntries::Rights().LoginID = 2;
        MainEntries::Rights().RightList = rights;
        int runs = 0;
        if (!entry.isEmpty())
            registerCounting(entry, runs);
        TForm_Quit quit;
        quit.SetChoice(TForm_Quit::Choice(choice));
        quit.PressOK();
        // Restored before the comparisons, since a failed QCOMPARE returns at once and would leave
        // user 2 and these rights to later tests.
        MainEntries::Rights().LoginID = 1;
        MainEntries::Rights().RightList.clear();
        // Refused rows must stop before the window opens, so they count 0 runs; allowed rows with
        // an entry count 1.
        QCOMPARE(runs, refused || entry.isEmpty() ? 0 : 1);
        QCOMPARE(quit.result(), int(refused ? QDialog::Rejected : QDialog::Accepted));
        QCOMPARE(msg.texts(), refused ? QStringList{QStringLiteral("您无此权限。")} : QStringList());
        if (entry.isEmpty())
            QVERIFY(QFile::exists(shop.file(QStringLiteral("DataBK/") + BackupName)));
    }

    void closingTheMainWindowPassesTheExitDialog()
    {
        TestShop shop;
        int runs = 0;
        registerCounting(QStringLiteral("TForm_Quit"), runs, QDialog::Rejected);
        TForm_Main main;
        main.show();
        QVERIFY(!main.close());
        QVERIFY(main.isVisible());
        // A refused close must not be remembered: the second attempt asks again, which brings the
        // count to 2.
        QVERIFY(!main.close());
        QCOMPARE(runs, 2);

        // Same id and same counter with the other result, so the next close succeeds and the count
        // goes on from 2 to 3.
        registerCounting(QStringLiteral("TForm_Quit"), runs, QDialog::Accepted);
        QVERIFY(main.close());
        QCOMPARE(runs, 3);
    }

    void lockTakesOnlyTheUsersOwnPassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("own password") << "c123" << true;
        // A valid password of another user is refused, even the administrator's.
        QTest::newRow("administrator's password") << "admin1" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("wrong case") << "C123" << false;
    }
    void lockTakesOnlyTheUsersOwnPassword()
    {
        QFETCH(QString, typed);
        QFETCH(bool, unlocked);
        LockShop shop;
        ScriptedMsg msg;
        TForm_Lock lock;
        // Shown with show() and not exec(), so the test keeps control and can type and click.
        lock.show();
        lock.findChild<QLineEdit *>(QStringLiteral("Ed_PWD"))->setText(typed);
        lock.findChild<QPushButton *>(QStringLiteral("Btn_Unlock"))->click();
        QCOMPARE(lock.Unlocked(), unlocked);
        QCOMPARE(lock.isVisible(), !unlocked);
        // A wrong password brings up no message; the lock just stays.
        QVERIFY(msg.shown.isEmpty());
    }

    void lockCannotBeClosedWhileLocked()
    {
        LockShop shop;
        TForm_Main main;
        main.setGeometry(100, 80, 900, 600);
        main.show();
        TForm_Lock lock(&main);
        lock.show();
        // The frame geometry includes the title bar, so the lock covers the whole main window and
        // not just its contents.
        QCOMPARE(lock.geometry(), main.frameGeometry());
        QVERIFY(!lock.close());
        QTest::keyClick(&lock, Qt::Key_Escape);
        // close(), Escape and reject() are separate ways out of a dialog, and the lock must stay
        // visible after all three.
        lock.reject();
        QVERIFY(lock.isVisible());

        lock.findChild<QLineEdit *>(QStringLiteral("Ed_PWD"))->setText(QStringLiteral("c123"));
        // Return in the password field must unlock just as the button does.
        QTest::keyClick(lock.findChild<QLineEdit *>(QStringLiteral("Ed_PWD")), Qt::Key_Return);
        QVERIFY(!lock.isVisible());
        QCOMPARE(lock.result(), int(QDialog::Accepted));
    }
};

SALON_TEST_MAIN(TestExitAndLock)
#include "tst_exit_and_lock.moc"
