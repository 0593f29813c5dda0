// A damaged shop at the login: the administrator, or a user holding the
// restore right, restores the newest good backup there; and the cause of a
// refused database is read with what its -wal holds.
#include "support/DamagedLogin.h"

class TestLoginRestore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The login on a damaged shop restores the newest good backup for the
    // administrator or a user holding the restore right: the damaged file is
    // kept byte for byte beside it under a new name, the backup copied in and
    // brought up by the migrations when older, the shop told, and the login
    // goes on on the restored database. The damage is found at the login (a
    // database of this version) or already at the connection (an older one,
    // whose upgrade refuses the damaged file).
    void loginRestoresTheNewestGoodBackup_data()
    {
        QTest::addColumn<bool>("damagedCurrent"); // the damaged database of this version
        QTest::addColumn<bool>("backupVersion1");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("administrator, damage found at the login") << true << false << "admin" << "admin1";
        QTest::newRow("administrator, damage found at the connection, older backup")
            << false << true << "admin" << "admin1";
        QTest::newRow("user with the restore right, older backup") << true << true << "keeper" << "s9";
        QTest::newRow("user with the restore right, damage found at the connection")
            << false << false << "keeper" << "s9";
    }
    void loginRestoresTheNewestGoodBackup()
    {
        QFETCH(bool, damagedCurrent);
        QFETCH(bool, backupVersion1);
        QFETCH(QString, user);
        QFETCH(QString, password);
        TempShop shop;
        FixedClock clock(QStringLiteral("2024-03-01 09:05:07"));
        const QString file = ShopFolder::databaseFile();
        WriteDamagedShop(file, damagedCurrent);
        // An older good backup and the newest one; a damaged copy newer still is passed over.
        const QString older = shop.file(QStringLiteral("DataBK/重要数据备份20240101-10240000.SDB"));
        WriteGoodBackup(older, false);
        SetModified(older, -3);
        const QString newest = shop.file(QStringLiteral("DataBK/重要数据备份20240229-18240000.SDB"));
        WriteGoodBackup(newest, backupVersion1);
        SetModified(newest, -1);
        QVERIFY(QFile::copy(file, shop.file(QStringLiteral("DataBK/重要数据备份20240301-08240000.SDB"))));
        const QByteArray damaged = FileBytes(file);

        ScriptedMsg msg;
        TDM dm;
        DM = &dm;
        bool loggedIn = false;
        {
            TForm_Login window;
            window.show();
            msg.clear(); // the damage found at the connection was said
            QCOMPARE(window.Connected(), damagedCurrent);
            QVERIFY(ChildOf<QPushButton>(window, "Btn_Login")->isEnabled());
            // The user box is read from the damaged file as well.
            QVERIFY(ChildOf<QComboBox>(window, "Cb_User")->findText(user) >= 0);
            TypeLogin(window, user, password);
            loggedIn = window.LoggedIn();
            QCOMPARE(window.User().id, user == QLatin1String("admin") ? 1 : 3);
        }
        DM = nullptr;
        QVERIFY(loggedIn);
        QVERIFY(dm.Connected());
        QCOMPARE(dm.CurUser, user);

        // The damaged file, kept byte for byte under its new name.
        const QString kept = shop.file(QStringLiteral("Data/Veve-损坏20240301-09240507.db"));
        QCOMPARE(FileBytes(kept), damaged);
        // The shop works on the backup's data, of this program's version.
        QCOMPARE(Db::Scalar(dm.db(), QStringLiteral("SELECT NAME FROM BASE_KH WHERE CARDNO = '9900'")).toString(),
                 QStringLiteral("备份会员"));
        QCOMPARE(Schema::DatabaseVersion(dm.db()), Schema::Version());
        QCOMPARE(Db::Scalar(dm.db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        if (backupVersion1) {
            // Brought up by the migrations after its checked backup.
            QCOMPARE(Db::Scalar(dm.db(), QStringLiteral("SELECT COUNT(*) FROM XS_DAN WHERE VER = 0")).toInt(), 2);
            QVERIFY(QFile::exists(shop.file(QStringLiteral("DataBK/升级前备份V1-20240301-09240507.SDB"))));
        }
        const QStringList texts = msg.texts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], QStringLiteral("数据库文件已损坏，请从备份恢复。\n") + OfferedBackupText(newest)
                               + QStringLiteral("\n是否从最新的完好备份恢复？"));
        QVERIFY2(texts[1].startsWith(QStringLiteral("数据已从最新的完好备份 ") + newest + QStringLiteral(" 恢复：会员 ")),
                 qPrintable(texts[1]));
        QVERIFY2(texts[1].endsWith(QStringLiteral("。损坏的数据库文件已原样保存为 ") + kept + QStringLiteral("。")),
                 qPrintable(texts[1]));
        QFile log(ErrorLog::filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        for (const QString &step : QStringList{QStringLiteral("login restore: the backup checks"),
                                    QStringLiteral("login restore: the damaged database is kept as ") + kept,
                                    QStringLiteral("login restore: the backup is copied in"),
                                    QStringLiteral("login restore: the shop opens on the restored database")})
            QVERIFY2(logged.contains(step), qPrintable(step));
    }

    // No restore is offered to a user without the restore right, nor
    // without a good backup, nor for a wrong password: the damage is said
    // (or the login fails) and nothing changes.
    void noRestoreOffered_data()
    {
        QTest::addColumn<bool>("damagedCurrent");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("goodBackup");
        QTest::addColumn<QString>("status");
        QTest::newRow("user without the right") << true << "cashier" << "c123" << true
                                                << "数据库文件已损坏，请从备份恢复。";
        QTest::newRow("user without the right, damage found at the connection")
            << false << "cashier" << "c123" << true << "数据库文件已损坏，请从备份恢复。";
        QTest::newRow("administrator without a good backup") << false << "admin" << "admin1" << false
                                                             << "数据库文件已损坏，请从备份恢复。";
        QTest::newRow("wrong password on the damaged file") << false << "admin" << "admin" << true << "登录失败。";
    }
    void noRestoreOffered()
    {
        QFETCH(bool, damagedCurrent);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, goodBackup);
        QFETCH(QString, status);
        TempShop shop;
        const QString file = ShopFolder::databaseFile();
        WriteDamagedShop(file, damagedCurrent);
        const QString backup = shop.file(QStringLiteral("DataBK/重要数据备份20240101-10240000.SDB"));
        if (goodBackup) WriteGoodBackup(backup, false);
        const QByteArray before = FileBytes(file);
        const QByteArray backupBefore = FileBytes(backup);

        ScriptedMsg msg;
        TDM dm;
        DM = &dm;
        {
            TForm_Login window;
            window.show();
            msg.clear();
            TypeLogin(window, user, password);
            QCOMPARE(ChildOf<QLabel>(window, "Panel_st")->text(), status);
            QVERIFY(!window.LoggedIn());
            QVERIFY(ChildOf<QPushButton>(window, "Btn_Login")->isEnabled());
        }
        DM = nullptr;
        QVERIFY(!dm.Connected());
        for (const auto &shown : msg.shown) QVERIFY2(shown.kind != QLatin1String("ask"), qPrintable(shown.text));
        if (status == LoginAttempts::FailedText)
            QCOMPARE(msg.texts(), QStringList());
        else
            QCOMPARE(msg.texts(), QStringList{QStringLiteral("数据库文件已损坏，请从备份恢复。\n")
                                              + (goodBackup ? OfferedBackupText(backup) : NoShopBackupText)});
        QCOMPARE(FileBytes(file), before);
        QCOMPARE(FileBytes(backup), backupBefore);
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files), QStringList{QStringLiteral("Veve.db")});
    }

    // The damaged shops from outside, each beside the good backup it was made
    // beside: the last page cut, BASE_USER's page damaged, the index of user
    // names damaged through the -wal, the main file damaged under a -wal,
    // one damaged page (an older version). The administrator is offered the
    // restore and it is done: the damaged file and its -wal kept byte for
    // byte, the shop open on the backup, DataBK as it was. The cashier, who
    // lacks the restore right, is offered nothing, and no byte of the shop
    // changes: no file is made, changed or removed (no -shm appears).
    void outsideDamagedShops_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("administrator");
        for (const char *fixture : {"shopdb-last-page-cut.db.gz", "shopdb-user-page-damaged.db.gz",
                                    "wal-index-user-name.tar.gz", "wal-main-flip-25.tar.gz",
                                    "shopdb-damaged-page10.db.gz"}) {
            QTest::addRow("%s, administrator", fixture) << QString::fromLatin1(fixture) << true;
            QTest::addRow("%s, cashier", fixture) << QString::fromLatin1(fixture) << false;
        }
    }
    void outsideDamagedShops()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, administrator);
        TempShop shop;
        WriteOutsideShop(fixture, ShopFolder::databaseFile());
        LoginOnDamagedShop(shop, administrator);
    }

    // The cause of a refused database is read as SQLite opens it, with what
    // its -wal holds after a crash (here: a newer version), read-only:
    // nothing is made, changed or removed beside it.
    void causeIsReadWithTheWal_data()
    {
        QTest::addColumn<bool>("withShm");
        QTest::newRow("-wal and -shm left by a crash") << true;
        QTest::newRow("-wal alone") << false;
    }
    void causeIsReadWithTheWal()
    {
        QFETCH(bool, withShm);
        QTemporaryDir dir;
        const QString live = dir.filePath(QStringLiteral("live.db"));
        QVERIFY(QFile::copy(TestShop::templateFile(), live));
        QFile::setPermissions(live, QFile::ReadOwner | QFile::WriteOwner);
        const QString crashed = dir.filePath(QStringLiteral("Data/Veve.db"));
        QDir().mkpath(QFileInfo(crashed).path());
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(live);
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            for (const char *sql : {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0"}) QVERIFY(q.exec(QLatin1String(sql)));
            StoreDbPasswordDigest(raw, ConfiguredDbPassword());
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
            // The last commit stays in the -wal: the files as a crash leaves them.
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(Schema::Version() + 1)));
            q.finish();
            QVERIFY(QFile::copy(live, crashed));
            QVERIFY(QFile::copy(live + QStringLiteral("-wal"), crashed + QStringLiteral("-wal")));
            if (withShm) QVERIFY(QFile::copy(live + QStringLiteral("-shm"), crashed + QStringLiteral("-shm")));
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        const QStringList files = QDir(QFileInfo(crashed).path()).entryList(QDir::Files);
        const QByteArray bytes = FileBytes(crashed), wal = FileBytes(crashed + QStringLiteral("-wal")),
                         shm = FileBytes(crashed + QStringLiteral("-shm"));
        QVERIFY(QFileInfo(crashed + QStringLiteral("-wal")).size() > 0);

        QCOMPARE(Login::FailureCause(crashed), Login::NewerVersionText);
        QCOMPARE(QDir(QFileInfo(crashed).path()).entryList(QDir::Files), files);
        QCOMPARE(FileBytes(crashed), bytes);
        QCOMPARE(FileBytes(crashed + QStringLiteral("-wal")), wal);
        QCOMPARE(FileBytes(crashed + QStringLiteral("-shm")), shm);
    }

};

SALON_TEST_MAIN(TestLoginRestore)
#include "tst_login_restore.moc"
