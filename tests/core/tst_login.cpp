// Opening the database and logging in: the connection, the attempts and their
// effects, and the login window's own behaviour.
#include "core/Database.h"
#include "core/DbPassword.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Login.h"
#include "core/Passwords.h"
#include "core/Schema.h"
#include "core/ShopFolder.h"
#include "core/forms/Unit_Error.h"
#include "core/forms/Unit_Login.h"
#include "support/DamagedLogin.h"
#include "support/DamagedShop.h"
#include "support/TestShop.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Two right names separated by CR LF, stored in one QX field; loginFillsTheUserState expects the
// login to split them into a rightList of two entries.
const QString Rights = QStringLiteral("收银管理\r\n前台收银");

// The shop of the tests: the database password recorded, the administrator
// "admin" / "admin1" and the cashier "cashier" / "c123".
class LoginShop : public TestShop
{
public:
    // The TestShop base is built first, so db() and exec() already have a database to work on.
    // User 1 is updated rather than inserted, which relies on that row being there: an UPDATE that
    // matches nothing raises no error, and the admin logins would then fail.
    LoginShop()
    {
        // Function statics, so the two digests are computed once per test run and reused by later
        // shops.
        static const QString admin = Passwords::Digest(QStringLiteral("admin1"));
        static const QString cashier = Passwords::Digest(QStringLiteral("c123"));
        // Without a recorded digest a reconnect is refused as a wrong database password, as the
        // "no digest in the database" row of connect shows. networkFolderIsRefused disconnects and
        // connects again, so it depends on this line.
        StoreDbPasswordDigest(db(), ConfiguredDbPassword());
        exec(QStringLiteral("UPDATE BASE_USER SET NAME = 'admin', PWD = ? WHERE ID = 1"), {admin});
        // SQX4 is the only SQX flag set, so after a login UserSQX holds "1" at index 3 and "0"
        // elsewhere, and CanChangePrice is 1.
        exec(QStringLiteral("INSERT INTO BASE_USER (ID, NAME, PWD, QX, SQX4) VALUES (2, 'cashier', ?, ?, '1')"),
             {cashier, Rights});
        exec(QStringLiteral("UPDATE BASE_REG SET NAME = '丽人坊', DTEL = '88886666'"));
    }
};

} // namespace

// QtTest runs the private slots in turn, and a slot named with the suffix _data supplies the rows
// for the slot of the same name. The tests keep their fixtures in locals, so declaration order
// matters: what is declared first is destroyed last.
class TestLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The status line names the real cause of a refused database, and
    // error.log keeps it; the file is left as it was.
    void connect_data()
    {
        QTest::addColumn<QString>("configured"); // Set.ini [DB] Password; "-" for none
        QTest::addColumn<bool>("recordKey");
        QTest::addColumn<int>("version"); // PRAGMA user_version; 0 leaves it
        QTest::addColumn<QString>("status");
        // An empty status stands for a connection that must succeed; connect() derives the
        // expected result, the connected flag and the shown text from this one column.
        QTest::newRow("default password") << "-" << true << 0 << "";
        QTest::newRow("comma in the configured password") << "KT,5813" << false << 0
                                                          << "数据库连接失败：数据库密码不符。";
        QTest::newRow("wrong configured password") << "KT5814" << true << 0 << "数据库连接失败：数据库密码不符。";
        QTest::newRow("no digest in the database") << "-" << false << 0 << "数据库连接失败：数据库密码不符。";
        QTest::newRow("newer version") << "-" << true << 99 << "数据库连接失败：数据库的版本比本程序新，请升级本程序。";
        QTest::newRow("no version: not a shop database") << "-" << true << -1 << "数据库连接失败：不是本店的数据库文件。";
    }
    void connect()
    {
        QFETCH(QString, configured);
        QFETCH(bool, recordKey);
        QFETCH(int, version);
        QFETCH(QString, status);
        TestShop shop;
        if (recordKey) StoreDbPasswordDigest(shop.db(), QStringLiteral("KT5813"));
        if (version != 0) shop.exec(QStringLiteral("PRAGMA user_version = %1").arg(qMax(version, 0)));
        if (configured != QLatin1String("-")) WriteIni(DbPassword::IniSection, DbPassword::IniKey, configured);
        // The digest and the version are written through the open connection, so closing it comes
        // last; ConnectDatabase then has to open the file afresh and meet the prepared state.
        shop.dm.Disconnect();
        QString shown;
        const Login::Connection result = Login::ConnectDatabase(shop.dm, &shown);
        QCOMPARE(result == Login::Connection::Open, status.isEmpty());
        QCOMPARE(shop.dm.Connected(), status.isEmpty());
        QCOMPARE(shown, status);
        // The log is checked for refused rows only; there the same text that was shown must follow
        // the "connect: " prefix.
        if (status.isEmpty()) return;
        QFile log(ErrorLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("connect: ") + status));
    }

    // A damaged database refused at the connection: the status line says
    // so, a message names the newest good backup, the file is not changed.
    void damagedDatabaseIsNamedAtTheConnection()
    {
        TempShop shop;
        const QString file = ShopFolder::databaseFile();
        // The shop folder starts without a database here, so the folder for it is made before the
        // fixture is unpacked into it. mkpath also succeeds when the folder already exists.
        QDir().mkpath(QFileInfo(file).path());
        QVERIFY(TestSupport::GunzipFixture(QStringLiteral("shopdb-damaged-page10.db.gz"), file));
        // An older version: the checked backup before its upgrade refuses
        // the damaged database, and the cause found is the damage.
        const QByteArray before = FileBytes(file);
        // Has to exist before ConnectDatabase runs, since it collects the message boxes that the
        // refusal brings up.
        ScriptedMsg msg;
        TDM dm;
        QString status;
        QCOMPARE(Login::ConnectDatabase(dm, &status), Login::Connection::Failed);
        QCOMPARE(status, QStringLiteral("数据库文件已损坏，请从备份恢复。"));
        // No backup was written in this test, so the second part of the message is the text for a
        // shop without one.
        QCOMPARE(msg.texts(), QStringList{QStringLiteral("数据库文件已损坏，请从备份恢复。\n") + NoShopBackupText});
        QCOMPARE(FileBytes(file), before);
        // The exact list also rules out leftovers beside the database, such as a -wal or -journal
        // file or a half-made copy.
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files), QStringList{QStringLiteral("Veve.db")});
    }

    // A shop database with a damaged page is found at the login, before the
    // user works on it: said with the newest good backup named, the login
    // refused, the connection closed and not a byte of the file changed.
    // The administrator is offered the restore; answered no, nothing changes.
    void damagedDatabaseIsRefusedAtTheLogin_data()
    {
        QTest::addColumn<bool>("goodBackup");
        QTest::newRow("a good backup in DataBK") << true;
        QTest::newRow("no backup") << false;
    }
    void damagedDatabaseIsRefusedAtTheLogin()
    {
        QFETCH(bool, goodBackup);
        TempShop shop;
        const QString file = ShopFolder::databaseFile();
        // Brought to this program's version beside its damage (an index page),
        // so that it opens and the damage is found at the login.
        WriteDamagedShop(file, true);
        const QString backup = shop.file(QStringLiteral("DataBK/重要数据备份20240101-10240000.SDB"));
        // The backup is written before the login, so it is there to be found when the damage is
        // noticed. In the other row nothing is written and the login must offer no restore.
        if (goodBackup) WriteGoodBackup(backup, false);
        const QByteArray before = FileBytes(file);

        ScriptedMsg msg;
        // Answers the restore question with no; the row with a backup therefore expects "the
        // restore was declined" in the log.
        msg.defaultAnswer = false;
        TDM dm;
        // The login window takes no connection argument and works through the global DM, so DM
        // must point at this TDM before the window is built. It is cleared only after the inner
        // block has destroyed the window.
        DM = &dm;
        {
            TForm_Login window;
            window.show();
            // Name and password are both right, so the refusal can come only from the damage and
            // not from a failed password check.
            TypeLogin(window, QStringLiteral("admin"), QStringLiteral("admin1"));
            QCOMPARE(ChildOf<QLabel>(window, "Panel_st")->text(), QStringLiteral("数据库文件已损坏，请从备份恢复。"));
            // A login that may restore is still taken.
            QVERIFY(ChildOf<QPushButton>(window, "Btn_Login")->isEnabled());
            QVERIFY(ChildOf<QPushButton>(window, "Btn_Exit")->isEnabled());
            QVERIFY(window.isVisible());
            QVERIFY(!window.LoggedIn());
        }
        DM = nullptr;
        QVERIFY(!dm.Connected());
        const QString said = QStringLiteral("数据库文件已损坏，请从备份恢复。\n")
                           + (goodBackup ? OfferedBackupText(backup) : NoShopBackupText);
        // One message box is expected in both rows. With a backup the question is appended to the
        // damage report, so the user reads the cause and the offer together; without one the
        // report stands alone.
        QCOMPARE(msg.texts(), QStringList{goodBackup ? said + QStringLiteral("\n是否从最新的完好备份恢复？") : said});
        QCOMPARE(FileBytes(file), before);
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files), QStringList{QStringLiteral("Veve.db")});
        // entryList gives an empty list for a missing folder as well as for an empty one, so the
        // row without a backup passes whether or not DataBK exists.
        QCOMPARE(QDir(shop.file(QStringLiteral("DataBK"))).entryList(QDir::Files),
                 goodBackup ? QStringList{QFileInfo(backup).fileName()} : QStringList());
        QFile log(ErrorLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        QVERIFY(logged.contains("login: the database is damaged"));
        QVERIFY(logged.contains(goodBackup ? "login: the restore was declined" : "login: no restore offered to admin"));
    }

    void missingDatabaseIsNotMade()
    {
        TempShop shop;
        TDM dm;
        // SQLite creates a missing file when it opens one in its default mode, so a plain open
        // would leave an empty database behind and hide the loss of the real one. The status
        // argument is optional and left out here.
        QCOMPARE(Login::ConnectDatabase(dm), Login::Connection::Failed);
        QVERIFY(!dm.Connected());
        QCOMPARE(QDir(shop.file(QStringLiteral("Data"))).entryList(QDir::Files), QStringList());
    }

    // A database in a network folder is refused with a message: SQLite cannot
    // share one file between machines there.
    void networkFolderIsRefused_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("open");
        QTest::newRow("local disk") << QByteArray("ext4") << true;
        QTest::newRow("USB stick") << QByteArray("vfat") << true;
        QTest::newRow("NFS") << QByteArray("nfs4") << false;
        QTest::newRow("Windows share") << QByteArray("cifs") << false;
        QTest::newRow("sshfs") << QByteArray("fuse.sshfs") << false;
    }
    void networkFolderIsRefused()
    {
        QFETCH(QByteArray, type);
        QFETCH(bool, open);
        // The digest recorded by LoginShop makes the password check pass, so the file system type
        // alone decides whether a row opens.
        LoginShop shop;
        shop.dm.Disconnect();
        ScriptedMsg msg;
        // The probe ignores the path and reports the type of the row, so no real network mount is
        // needed. It holds type by reference and must not outlive this call of the test.
        Db::SetFileSystemProbe([&](const QString &) { return type; });
        const Login::Connection result = Login::ConnectDatabase(shop.dm);
        // Removed before the first comparison, because a failing QCOMPARE returns from the test at
        // once and would leave the probe with a dangling reference for the tests after it.
        Db::SetFileSystemProbe({});
        QCOMPARE(result == Login::Connection::Open, open);
        QCOMPARE(shop.dm.Connected(), open);
        if (open) {
            QVERIFY(msg.shown.isEmpty());
        } else {
            // The message names the detected type, such as nfs4, and must also tell the user to
            // run the program on the computer that holds the database.
            QCOMPARE(msg.texts(), QStringList{Db::NetworkFileSystemText(QString::fromLatin1(type))});
            QVERIFY(msg.last().contains(QStringLiteral("请在存放数据库的电脑上运行本程序")));
        }
    }

    // A foreign SQLite file that happens to carry this schema's version number
    // is refused by the password check before anything is written to it.
    void foreignFileIsLeftAsItWas()
    {
        TempShop shop;
        const QString file = ShopFolder::databaseFile();
        QDir().mkpath(QFileInfo(file).path());
        {
            // The inner block ends the life of the database handle and the query before
            // removeDatabase is called; Qt warns that a connection is still in use when copies of
            // it remain.
            QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
            plain.setDatabaseName(file);
            QVERIFY(plain.open());
            QSqlQuery q(plain);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE NOTES (A)")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 1")));
            plain.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("plain"));
        const QByteArray before = FileBytes(file);

        TDM dm;
        QString status;
        QCOMPARE(Login::ConnectDatabase(dm, &status), Login::Connection::Failed);
        QCOMPARE(status, QStringLiteral("数据库连接失败：不是本店的数据库文件。"));
        QVERIFY(!dm.Connected());
        // Switching a database to WAL mode rewrites bytes in its header, so equal bytes prove that
        // the journal mode was kept too.
        QCOMPARE(FileBytes(file), before); // still in rollback-journal mode, not a byte changed
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    }

    // Passwords are tried against the wrong user, with an unknown name and in the wrong case, so
    // the rows also show that a password belongs to one user and is compared with case.
    void attempts_data()
    {
        QTest::addColumn<QStringList>("typed"); // "name/password"
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("two wrong, then right") << QStringList{"cashier/x", "admin/c123", "cashier/c123"}
                                               << QStringList{"failed", "failed", "in"} << true;
        QTest::newRow("three wrong end") << QStringList{"cashier/x", "nobody/c123", "cashier/C123"}
                                         << QStringList{"failed", "failed", "ended"} << false;
        // The count goes 1, 1, 1, 2 over the first four presses, and the fifth is still let in. If
        // empty input counted, "/c123" would be the third failure and would end the login.
        QTest::newRow("empty attempts not counted")
            << QStringList{"cashier/x", "cashier/", "/c123", "cashier/y", "admin/admin1"}
            << QStringList{"failed", "empty", "empty", "failed", "in"} << true;
        QTest::newRow("right at once") << QStringList{"admin/admin1"} << QStringList{"in"} << true;
    }
    void attempts()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, results);
        LoginShop shop;
        ScriptedMsg msg;
        LoginAttempts login(shop.dm);
        QStringList got;
        for (const QString &pair : typed) {
            // The name is the part before the first slash and the password all that follows it.
            // "cashier/" gives an empty password and "/c123" an empty name.
            const QString name = pair.section(u'/', 0, 0), password = pair.section(u'/', 1);
            // The results are turned into words so that a failed comparison prints readable lists.
            // There is no default case, which lets the compiler warn when a new Result value is
            // not handled.
            switch (login.Press(name, password)) {
            case LoginAttempts::Result::EmptyInput: got << "empty"; break;
            case LoginAttempts::Result::LoggedIn: got << "in"; break;
            case LoginAttempts::Result::Failed: got << "failed"; break;
            case LoginAttempts::Result::Ended: got << "ended"; break;
            case LoginAttempts::Result::Damaged: got << "damaged"; break;
            case LoginAttempts::Result::NotChecked: got << "not checked"; break;
            }
        }
        QCOMPARE(got, results);
        QTEST(login.LoggedIn(), "loggedIn");
        // One message box is expected for each "empty" in the row, two in the third row and none
        // in the others; wrong passwords are reported through Status() instead of a box.
        QCOMPARE(msg.texts(), QStringList(results.count("empty"), QStringLiteral("用户名和密码不能为空。")));
        // A successful login has to clear the text that earlier failures left in the status line.
        if (results.last() == "in") QCOMPARE(login.Status(), QString());
    }

    // Calls CheckLogin directly, without Press, and checks that one successful call fills the
    // shared state in TDM, the User() record and the remembered name alike.
    void loginFillsTheUserState()
    {
        LoginShop shop;
        LoginAttempts login(shop.dm);
        QCOMPARE(login.CheckLogin(QStringLiteral("cashier"), QStringLiteral("c123")), 1);
        QCOMPARE(shop.dm.CurUser, QStringLiteral("cashier"));
        QCOMPARE(shop.dm.CurUserID, 2);
        QCOMPARE(shop.dm.UserSQX, QStringList({"0", "0", "0", "1", "0", "0", "0", "0"}));
        QCOMPARE(shop.dm.CanChangePrice, 1);
        QCOMPARE(shop.dm.ShopName, QStringLiteral("丽人坊"));
        QCOMPARE(shop.dm.ShopTel, QStringLiteral("88886666"));
        QCOMPARE(login.User().id, 2);
        QCOMPARE(login.User().rightList, QStringList({"收银管理", "前台收银"}));
        QCOMPARE(Login::LastUserName(), QStringLiteral("cashier"));
        // The successful call is counted as well, so Count() is 1 after a first login without
        // failures.
        QCOMPARE(login.Count(), 1);
    }

    // Login names compare without case; the user's stamps carry the name as
    // stored, whatever case was typed.
    void stampIsTheStoredName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("capitals") << "CASHIER";
        QTest::newRow("mixed") << "CaShIeR";
        QTest::newRow("as stored") << "cashier";
    }
    void stampIsTheStoredName()
    {
        QFETCH(QString, typed);
        LoginShop shop;
        LoginAttempts login(shop.dm);
        QCOMPARE(login.CheckLogin(typed, QStringLiteral("c123")), 1);
        QCOMPARE(shop.dm.CurUser, QStringLiteral("cashier"));
        QCOMPARE(Login::LastUserName(), QStringLiteral("cashier"));
    }

    // The administrator logs in first so that there is a state to lose. Had the failed attempt
    // written anything before its password check, the cashier's name or ID would show up here.
    void failedLoginLeavesTheStateAlone()
    {
        LoginShop shop;
        LoginAttempts login(shop.dm);
        QVERIFY(login.CheckLogin(QStringLiteral("admin"), QStringLiteral("admin1")));
        QCOMPARE(login.CheckLogin(QStringLiteral("cashier"), QStringLiteral("wrong")), 0);
        QCOMPARE(shop.dm.CurUser, QStringLiteral("admin"));
        QCOMPARE(shop.dm.CurUserID, 1);
        QCOMPARE(Login::LastUserName(), QStringLiteral("admin"));
    }

    // Renaming the table makes the user query itself fail. Four presses go one past the limit of
    // three wrong logins: they all have to return Failed, never Ended, and Count() stays 0, so a
    // broken database does not use up the user's attempts.
    void databaseErrorIsNotCounted()
    {
        LoginShop shop;
        shop.exec(QStringLiteral("ALTER TABLE BASE_USER RENAME TO BASE_USER_GONE"));
        LoginAttempts login(shop.dm);
        for (int i = 0; i < 4; ++i) QCOMPARE(login.Press(QStringLiteral("admin"), QStringLiteral("admin1")),
                                             LoginAttempts::Result::Failed);
        QCOMPARE(login.Count(), 0);
        QCOMPARE(login.Status(), QStringLiteral("登录失败。"));
        QVERIFY(!login.LoggedIn());
    }

    // A PWD field that holds the password as plain text is still accepted, and the login that
    // proves it right replaces it with a digest. The stored value is read back to check that it
    // has the digest form and still matches the same password.
    void plainPasswordBecomesADigest()
    {
        LoginShop shop;
        shop.exec(QStringLiteral("UPDATE BASE_USER SET PWD = '1234' WHERE ID = 2"));
        LoginAttempts login(shop.dm);
        QCOMPARE(login.CheckLogin(QStringLiteral("cashier"), QStringLiteral("1234")), 1);
        const QString stored = shop.scalar(QStringLiteral("SELECT PWD FROM BASE_USER WHERE ID = 2")).toString();
        QVERIFY(Passwords::IsDigest(stored));
        QVERIFY(Passwords::Matches(stored, QStringLiteral("1234")));
    }

    // ---- the window ----------------------------------------------------------------

    void lastUserIsPreselected_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("shown");
        QTest::newRow("known user") << "cashier" << "cashier";
        // A remembered name that is no longer in BASE_USER must leave the box empty and must not
        // be added to the list, which is why the count stays 2.
        QTest::newRow("user since removed") << "old" << "";
    }
    void lastUserIsPreselected()
    {
        QFETCH(QString, remembered);
        LoginShop shop;
        // Written before the window is built, so that the name is there when the window fills its
        // user box.
        WriteIni(QStringLiteral("SYS"), QStringLiteral("UserName"), remembered);
        TForm_Login window;
        window.show();
        QTEST(ChildOf<QComboBox>(window, "Cb_User")->currentText(), "shown");
        QCOMPARE(ChildOf<QComboBox>(window, "Cb_User")->count(), 2);
        QVERIFY(ChildOf<QPushButton>(window, "Btn_Login")->isEnabled());
        QCOMPARE(ChildOf<QLabel>(window, "Panel_st")->text(), QString());
    }

    // The TempShop has no database file, so the connection fails without any damage to report.
    // Login is disabled because no retry could succeed from this window, and the file must still
    // be missing after the window has gone.
    void failedConnectionLeavesOnlyExit()
    {
        TempShop shop;
        TDM dm;
        DM = &dm;
        {
            TForm_Login window;
            window.show();
            QCOMPARE(ChildOf<QLabel>(window, "Panel_st")->text(), QStringLiteral("数据库连接失败。"));
            QVERIFY(!ChildOf<QPushButton>(window, "Btn_Login")->isEnabled());
            QVERIFY(ChildOf<QPushButton>(window, "Btn_Exit")->isEnabled());
        }
        QVERIFY(!QFileInfo::exists(ShopFolder::databaseFile()));
        DM = nullptr;
    }

    void enterInThePasswordBoxLogsIn()
    {
        LoginShop shop;
        TForm_Login window;
        window.show();
        ChildOf<QComboBox>(window, "Cb_User")->setEditText(QStringLiteral("admin"));
        ChildOf<QLineEdit>(window, "Ed_Pwd")->setText(QStringLiteral("admin1"));
        // The key goes to the password box and no button is clicked, so this covers the Return
        // handling of that box. The dialog must end as Accepted, with User() holding the
        // administrator's ID 1.
        QTest::keyClick(ChildOf<QLineEdit>(window, "Ed_Pwd"), Qt::Key_Return);
        QVERIFY(window.LoggedIn());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(window.User().id, 1);
    }

    // Return with an empty name moves the focus away and does not press Login; a press would bring
    // up the message about empty input seen in attempts().
    void enterWithoutANameMovesOn()
    {
        LoginShop shop;
        ScriptedMsg msg;
        TForm_Login window;
        window.show();
        // A widget has focus only while its window is active. Without this wait hasFocus() could
        // be false from the start, and the last check would pass without proving anything.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ChildOf<QComboBox>(window, "Cb_User")->setEditText(QString());
        ChildOf<QLineEdit>(window, "Ed_Pwd")->setText(QStringLiteral("admin1"));
        ChildOf<QLineEdit>(window, "Ed_Pwd")->setFocus();
        QTest::keyClick(ChildOf<QLineEdit>(window, "Ed_Pwd"), Qt::Key_Return);
        QVERIFY(window.isVisible());
        QVERIFY(msg.shown.isEmpty());
        QVERIFY(!ChildOf<QLineEdit>(window, "Ed_Pwd")->hasFocus());
    }

    // The name is typed once and survives the failures, but the password box is cleared after a
    // failed try and has to be filled again. Tries one and two keep the window open; the third
    // closes it as Rejected.
    void thirdFailureClosesTheWindow()
    {
        LoginShop shop;
        TForm_Login window;
        window.show();
        ChildOf<QComboBox>(window, "Cb_User")->setEditText(QStringLiteral("cashier"));
        for (int i = 0; i < 2; ++i) {
            ChildOf<QLineEdit>(window, "Ed_Pwd")->setText(QStringLiteral("nope"));
            ChildOf<QPushButton>(window, "Btn_Login")->click();
            QVERIFY(window.isVisible());
            QCOMPARE(ChildOf<QLineEdit>(window, "Ed_Pwd")->text(), QString());
            QCOMPARE(ChildOf<QLabel>(window, "Panel_st")->text(), QStringLiteral("登录失败。"));
        }
        ChildOf<QLineEdit>(window, "Ed_Pwd")->setText(QStringLiteral("nope"));
        ChildOf<QPushButton>(window, "Btn_Login")->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(!window.LoggedIn());
    }

    void errorWindowOnlyWhileALoginWindowExists()
    {
        LoginShop shop;
        QStringList presented;
        // The presenter stands in for the error window and records the texts. It refers to a local
        // list, so it is taken out again before the test ends.
        ErrorPolicy::setPresenter([&](const QString &m) { presented.append(m); });
        ScriptedMsg msg;
        {
            TForm_Login window;
            // The window is only constructed, never shown: its existence alone sends the error to
            // the presenter. Once the block has destroyed it, the next error goes to a message box
            // with the prefix for a failed operation.
            Guarded([] { throw AppError(QStringLiteral("启动时的错误")); });
        }
        QVERIFY(msg.shown.isEmpty());
        Guarded([] { throw AppError(QStringLiteral("登录后的错误")); });
        ErrorPolicy::setPresenter({});
        QCOMPARE(presented, QStringList{QStringLiteral("启动时的错误")});
        // After login the user is told in a message box.
        QCOMPARE(msg.texts(), QStringList{QStringLiteral("操作失败：登录后的错误")});
        // Both errors must be in the log, whichever way the user was told.
        QFile log(ErrorLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY(logged.contains(QStringLiteral("启动时的错误")));
        QVERIFY(logged.contains(QStringLiteral("登录后的错误")));
    }

    void errorWindowCopiesTheMessage()
    {
        ScriptedMsg msg;
        TForm_Error window;
        window.SetErrorText(QStringLiteral("无法打开数据库"));
        window.show();
        // The button is looked up by its object name, so renaming it in the form makes findChild
        // return null and this line crash.
        window.findChild<QPushButton *>(QStringLiteral("Btn_Copy"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("无法打开数据库"));
        QCOMPARE(msg.texts(), QStringList{QStringLiteral("拷贝完成")});
    }
};

// The moc file is included below because a class with Q_OBJECT is defined in this source file;
// without it the meta-object code would be missing at link time.
SALON_TEST_MAIN(TestLogin)
#include "tst_login.moc"
