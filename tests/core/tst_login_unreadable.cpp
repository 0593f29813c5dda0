// Files at the shop's database path that cannot be read as a database, a
// backup of another shop, and users the backup lacks, at the login on a
// damaged shop.
#include "core/forms/MessageBoxMsg.h"
#include "support/DamagedLogin.h"

namespace {
// Records each message with the window a message box would open over, and
// whether the login window was on the screen then.
class PlacedMsg final : public Msg
{
public:
    PlacedMsg() { Msg::install(this); }
    ~PlacedMsg() override { Msg::install(nullptr); }
    void info(const QString &text) override { record(text); }
    void warning(const QString &text) override { record(text); }
    bool ask(const QString &text) override
    {
        record(text);
        return false;
    }
    QStringList texts;
    QList<bool> overTheLogin;

private:
    void record(const QString &text)
    {
        texts << text;
        overTheLogin << (login && MessageBoxMsg::ParentWindow() == login && login->isVisible());
    }

public:
    QWidget *login = nullptr; // the window, once it is made
};
} // namespace

class TestLoginUnreadable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A backup of another shop, made by the new-shop tool with the same
    // database password, is never offered: not when it is the newest, not
    // when it bears this shop's name (the shops' identities differ), not
    // when it is the only backup there. The offer names the shop and the
    // day of the backup it offers.
    void anotherShopsBackupIsNeverOffered_data()
    {
        QTest::addColumn<QString>("otherName");
        QTest::addColumn<bool>("ownBackup");
        QTest::newRow("another shop's backup, the newest") << QStringLiteral("其他美发店") << true;
        QTest::newRow("another shop of the same name") << TestShopName << true;
        QTest::newRow("only another shop's backup") << QStringLiteral("其他美发店") << false;
    }
    void anotherShopsBackupIsNeverOffered()
    {
        QFETCH(QString, otherName);
        QFETCH(bool, ownBackup);
        TempShop shop;
        const QString file = ShopFolder::databaseFile();
        WriteDamagedShop(file, true);
        const QString own = shop.file(QStringLiteral("DataBK/重要数据备份20240227-18240000.SDB"));
        if (ownBackup) {
            WriteGoodBackup(own, false);
            SetModified(own, -2);
        }
        QTemporaryDir otherFolder;
        const QString other = shop.file(QStringLiteral("DataBK/重要数据备份20240301-08240000.SDB"));
        QDir().mkpath(QFileInfo(other).path());
        QVERIFY(QFile::copy(MakeOtherShop(otherFolder, otherName), other));
        QVERIFY(Backup::CheckFile(other, true).isEmpty());
        const QByteArray before = FileBytes(file);

        ScriptedMsg msg;
        msg.defaultAnswer = false;
        TDM dm;
        DM = &dm;
        {
            TForm_Login window;
            window.show();
            TypeLogin(window, QStringLiteral("admin"), QStringLiteral("admin1"));
            QVERIFY(!window.LoggedIn());
        }
        DM = nullptr;
        const QString damaged = QStringLiteral("数据库文件已损坏，请从备份恢复。\n");
        const QString said = ownBackup ? QString(damaged + OfferedBackupText(own) + QStringLiteral("\n是否从最新的完好备份恢复？"))
                                       : QString(damaged + NoShopBackupText);
        QCOMPARE(msg.texts(), QStringList{said});
        if (ownBackup) QVERIFY(said.contains(QStringLiteral("备份中的店名：示范美发店，备份日期：")));
        QCOMPARE(FileBytes(file), before);
    }

    // With this shop's identity known, a backup from before the identity is
    // this shop's only when it holds the facts recorded with the identity.
    // Another shop of the same name, phone and address (made with a digest
    // of its own) whose backup predates the identity and is the newest in
    // DataBK/ is never offered; this shop's own backup from before the
    // identity (the copy its upgrade wrote) is, whether the damaged file
    // still shows the shop (its version field damaged) or only Set.ini
    // does (a broken header). Restored, it keeps the shop's identity.
    void anOlderBackupIsKnownByTheShopsFacts_data()
    {
        QTest::addColumn<bool>("ownBackup");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("restore");
        QTest::newRow("own backup, the file readable") << true << true << false;
        QTest::newRow("own backup, the file unreadable") << true << false << false;
        QTest::newRow("only the other shop's, the file readable") << false << true << false;
        QTest::newRow("only the other shop's, the file unreadable") << false << false << false;
        QTest::newRow("own backup restored") << true << true << true;
    }
    void anOlderBackupIsKnownByTheShopsFacts()
    {
        QFETCH(bool, ownBackup);
        QFETCH(bool, readable);
        QFETCH(bool, restore);
        TempShop shop;
        FixedClock clock(QStringLiteral("2024-03-01 09:05:07"));
        const QString file = ShopFolder::databaseFile();
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        // A shop of version 11, without an identity, brought up by the program.
        QVERIFY(TestSupport::GunzipFixture(QStringLiteral("shopdb-good-backup.db.gz"), file));
        const auto run = [](const QString &path, const QStringList &statements) {
            {
                QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
                raw.setDatabaseName(path);
                QVERIFY(raw.open());
                QSqlQuery q(raw);
                for (const QString &sql : statements) QVERIFY2(q.exec(sql), qPrintable(sql + q.lastError().text()));
                q.finish();
                raw.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        };
        const QString facts = QStringLiteral("DTEL = '010-1', DADDR = '路1号'");
        run(file, {QStringLiteral("UPDATE BASE_REG SET ") + facts});
        QString uid;
        {
            ScriptedMsg msg;
            TDM dm;
            DM = &dm;
            QCOMPARE(Login::ConnectDatabase(dm), Login::Connection::Open);
            uid = Backup::IdentityOf(dm.db()).uid;
            dm.Disconnect();
            DM = nullptr;
        }
        QCOMPARE(ReadIni(QStringLiteral("DB"), QStringLiteral("ShopId")), uid);
        const QString own = shop.file(QStringLiteral("DataBK/升级前备份V11-20240301-09240507.SDB"));
        QVERIFY(QFile::exists(own));
        if (ownBackup)
            SetModified(own, -2);
        else
            QVERIFY(QFile::remove(own));
        // The other shop's backup from before its identity, the newest.
        QTemporaryDir otherFolder;
        const QString other = shop.file(QStringLiteral("DataBK/重要数据备份20240301-08240000.SDB"));
        QVERIFY(QFile::copy(MakeOtherShop(otherFolder, TestShopName), other));
        run(other, {QStringLiteral("DROP TABLE SHOP_FACTS"), QStringLiteral("DROP TABLE SHOP_ID"),
                    QStringLiteral("UPDATE BASE_REG SET ") + facts, QStringLiteral("PRAGMA user_version = 11"),
                    QStringLiteral("PRAGMA journal_mode = DELETE")});
        QVERIFY(Backup::CheckFile(other, true).isEmpty());
        QCOMPARE(Backup::IdentityOf(Db::OpenCopy(other, QStringLiteral("other"), nullptr)).name, TestShopName);
        Db::Close(QStringLiteral("other"));
        // The damage: the version field, or the header.
        if (readable)
            run(file, {QStringLiteral("PRAGMA user_version = 2")});
        else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(16) && f.write(QByteArray("\x10\x01", 2)) == 2);
        }
        const QByteArray before = FileBytes(file);
        const QString damaged = QStringLiteral("数据库文件已损坏，请从备份恢复。\n");
        const QString offered = ownBackup ? damaged + OfferedBackupText(own) : QString();

        ScriptedMsg msg;
        msg.defaultAnswer = restore;
        TDM dm;
        DM = &dm;
        bool loggedIn = false;
        {
            TForm_Login window;
            window.show();
            TypeLogin(window, QStringLiteral("admin"), QStringLiteral("admin"));
            loggedIn = window.LoggedIn();
        }
        DM = nullptr;
        if (!ownBackup) {
            QCOMPARE(msg.texts(), QStringList{damaged + NoShopBackupText});
            QVERIFY(!loggedIn);
            QCOMPARE(FileBytes(file), before);
            return;
        }
        QCOMPARE(msg.texts().first(), offered + QStringLiteral("\n是否从最新的完好备份恢复？"));
        QCOMPARE(loggedIn, restore);
        if (!restore) {
            QCOMPARE(FileBytes(file), before);
            return;
        }
        // The backup of the shop from before its identity, brought up again,
        // is the shop of that identity: its later backups stay its own.
        QCOMPARE(Backup::IdentityOf(dm.db()).uid, uid);
        QCOMPARE(ReadIni(QStringLiteral("DB"), QStringLiteral("ShopId")), uid);
        dm.Disconnect();
    }

    // A file at the shop's database path that SQLite cannot open as a
    // database, beside the shop's good backup: a broken header (page size,
    // header text, schema format), a -wal whose header is broken beside a
    // sound file, a file cut short or emptied, a text file in its place.
    // The users cannot be read, the password is checked against the
    // backup's, and the file (with its -wal) is kept byte for byte and
    // replaced whole for the administrator; for the cashier nothing changes.
    void unreadableFilesAreDamage_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("administrator");
        for (const char *damage : {"page size 1024", "page size 512", "page size 8192", "no page size at all",
                                   "header text byte 14", "schema format 9", "-wal version", "cut in the middle",
                                   "cut to 100 bytes", "cut to 1 byte", "cut to 0 bytes", "empty file",
                                   "text file"}) {
            QTest::addRow("%s, administrator", damage) << QString::fromLatin1(damage) << true;
            QTest::addRow("%s, cashier", damage) << QString::fromLatin1(damage) << false;
        }
    }
    void unreadableFilesAreDamage()
    {
        QFETCH(QString, damage);
        QFETCH(bool, administrator);
        TempShop shop;
        const QString file = ShopFolder::databaseFile();
        QVERIFY(TestSupport::GunzipFixture(QStringLiteral("shopdb-good-backup.db.gz"), file));
        // Bytes written over the file at an offset.
        const auto patch = [](const QString &path, qint64 at, const QByteArray &bytes) {
            QFile f(path);
            return f.open(QIODevice::ReadWrite) && f.seek(at) && f.write(bytes) == bytes.size();
        };
        const auto cut = [&](qint64 size) {
            QFile f(file);
            return f.resize(size);
        };
        if (damage.startsWith(QLatin1String("page size")) || damage == QLatin1String("no page size at all")) {
            const QHash<QString, QByteArray> sizes{{QStringLiteral("page size 1024"), QByteArray("\x04\x00", 2)},
                                                   {QStringLiteral("page size 512"), QByteArray("\x02\x00", 2)},
                                                   {QStringLiteral("page size 8192"), QByteArray("\x20\x00", 2)},
                                                   {QStringLiteral("no page size at all"), QByteArray("\x10\x01", 2)}};
            QVERIFY(patch(file, 16, sizes.value(damage)));
        } else if (damage == QLatin1String("header text byte 14")) {
            QVERIFY(patch(file, 14, "4"));
        } else if (damage == QLatin1String("schema format 9")) {
            QVERIFY(patch(file, 44, QByteArray("\x00\x00\x00\x09", 4)));
        } else if (damage == QLatin1String("-wal version")) {
            // The shop's last work in its -wal, as a crash leaves it; then
            // the -wal header's version field changed.
            const QString live = shop.file(QStringLiteral("live.db"));
            QVERIFY(QFile::rename(file, live));
            {
                QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
                raw.setDatabaseName(live);
                QVERIFY(raw.open());
                QSqlQuery q(raw);
                for (const char *sql : {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0",
                                        "INSERT INTO BASE_LOG (OPT_MAN, OPT_TXT) VALUES ('admin', 'last work')"})
                    QVERIFY2(q.exec(QLatin1String(sql)), qPrintable(q.lastError().text()));
                q.finish();
                QVERIFY(QFile::copy(live, file));
                QVERIFY(QFile::copy(live + QStringLiteral("-wal"), file + QStringLiteral("-wal")));
                raw.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("raw"));
            QVERIFY(patch(file + QStringLiteral("-wal"), 0, WalHeaderWithVersion(FileBytes(file + QStringLiteral("-wal")), 3007001)));
        } else if (damage == QLatin1String("cut in the middle")) {
            QVERIFY(cut(4096 * 80 + 1000));
        } else if (damage.startsWith(QLatin1String("cut to"))) {
            QVERIFY(cut(damage.section(QLatin1Char(' '), 2, 2).toLongLong()));
        } else {
            QVERIFY(QFile::remove(file));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (damage == QLatin1String("text file")) f.write(QStringLiteral("店名：示范美发店\n会员：张三\n").toUtf8());
        }
        QCOMPARE(Login::FailureCause(file), Backup::DamagedText);
        LoginOnDamagedShop(shop, administrator);
    }

    // The users of an unreadable shop are read from its newest good backup:
    // a user added after that backup is told that the database is damaged
    // and that the backup lacks the user, and the try is not counted (three
    // of them do not end the program); a wrong password of a user in the
    // backup is a failed login.
    void userMissingFromTheBackup()
    {
        TempShop shop;
        const QString file = ShopFolder::databaseFile();
        QDir().mkpath(QFileInfo(file).path());
        {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a database\n") > 0);
        }
        const QString backup = shop.file(QStringLiteral("DataBK/重要数据备份20240229-18240000.SDB"));
        WriteGoodBackup(backup, false);
        WriteIni(QStringLiteral("DB"), QStringLiteral("ShopId"), TestShopUid);
        const QByteArray before = FileBytes(file);

        ScriptedMsg msg;
        TDM dm;
        DM = &dm;
        QString status;
        QCOMPARE(Login::ConnectDatabase(dm, &status), Login::Connection::Failed);
        QCOMPARE(status, Backup::DamagedText);
        msg.clear();
        LoginAttempts attempts(dm);
        attempts.SetDamaged();
        for (int i = 0; i < LoginAttempts::MaxAttempts; ++i) {
            QCOMPARE(attempts.Press(QStringLiteral("newcomer"), QStringLiteral("right")), LoginAttempts::Result::Damaged);
            QCOMPARE(attempts.Status(), Backup::DamagedText);
        }
        QCOMPARE(attempts.Count(), 0);
        QCOMPARE(msg.texts().size(), LoginAttempts::MaxAttempts);
        QCOMPARE(msg.texts().first(), QStringLiteral("数据库文件已损坏，请从备份恢复。\n") + OfferedBackupText(backup)
                                          + QStringLiteral("\n用户“newcomer”不在这个备份中，无法核对密码；"
                                                           "请用管理员或有“数据恢复”权限的用户登录恢复数据。"));
        msg.clear();
        QCOMPARE(attempts.Press(QStringLiteral("cashier"), QStringLiteral("wrong")), LoginAttempts::Result::Failed);
        QCOMPARE(attempts.Count(), 1);
        QCOMPARE(msg.texts(), QStringList());
        DM = nullptr;
        QCOMPARE(FileBytes(file), before);
    }

    // The damage said while the login window connects (a -wal shop left
    // damaged, a damaged file) opens over the login window once it shows,
    // as every other message of the login does.
    void connectionMessagesOpenOverTheWindow_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("-wal shop") << "wal-main-flip-25.tar.gz";
        QTest::newRow("damaged file") << "shopdb-damaged-page10.db.gz";
    }
    void connectionMessagesOpenOverTheWindow()
    {
        QFETCH(QString, fixture);
        TempShop shop;
        WriteOutsideShop(fixture, ShopFolder::databaseFile());
        TDM dm;
        DM = &dm;
        {
            const auto msg = std::make_unique<PlacedMsg>();
            TForm_Login window;
            msg->login = &window;
            window.setModal(true); // as exec() shows it
            window.show();
            QTRY_COMPARE(msg->texts.size(), 1);
            QVERIFY2(msg->texts.first().startsWith(Backup::DamagedText), qPrintable(msg->texts.first()));
            QCOMPARE(msg->overTheLogin, QList<bool>{true});
            // A message of the login itself opens there as well.
            TypeLogin(window, QStringLiteral("nobody"), QStringLiteral("x"));
            QVERIFY(msg->texts.size() >= 1);
            QCOMPARE(msg->overTheLogin, QList<bool>(msg->texts.size(), true));
        }
        DM = nullptr;
    }

    // A sound database of another installation is not damage: refused as
    // before, with no restore offered and nothing changed.
    void anotherInstallationStaysRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::newRow("another database password") << "password" << Login::WrongDbPasswordText;
        QTest::newRow("other tables") << "tables" << Login::NotAShopText;
    }
    void anotherInstallationStaysRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        TempShop shop;
        const QString file = ShopFolder::databaseFile();
        QVERIFY(TestSupport::GunzipFixture(QStringLiteral("shopdb-good-backup.db.gz"), file));
        const QString backup = shop.file(QStringLiteral("DataBK/重要数据备份20240229-18240000.SDB"));
        QVERIFY(QDir().mkpath(QFileInfo(backup).path()));
        QVERIFY(QFile::copy(file, backup));
        WriteIni(QStringLiteral("DB"), QStringLiteral("ShopName"), TestShopName);
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(file);
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            if (kind == QLatin1String("password")) {
                QVERIFY(q.exec(QStringLiteral("UPDATE DB_KEY SET DIGEST = 'another installation'")));
            } else {
                QVERIFY(q.exec(QStringLiteral("DROP TABLE BASE_USER")));
            }
            q.finish();
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        const QMap<QString, QByteArray> data = FolderBytes(shop.file(QStringLiteral("Data")));

        ScriptedMsg msg;
        TDM dm;
        DM = &dm;
        {
            TForm_Login window;
            window.show();
            QCOMPARE(ChildOf<QLabel>(window, "Panel_st")->text(), status);
            QVERIFY(!ChildOf<QPushButton>(window, "Btn_Login")->isEnabled());
        }
        DM = nullptr;
        QCOMPARE(msg.texts(), QStringList());
        QCOMPARE(FolderBytes(shop.file(QStringLiteral("Data"))), data);
    }
};

SALON_TEST_MAIN(TestLoginUnreadable)
#include "tst_login_unreadable.moc"
