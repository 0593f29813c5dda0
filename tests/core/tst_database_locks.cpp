// Whether a program has the shop database open, asked of SQLite's own locks:
// another program holding it (a child process with an SQLite connection in
// WAL mode) is seen, the login reads it in place and never copies or
// replaces it, and asking never drops this program's own locks.
#include "core/Database.h"
#include "core/DatabaseFile.h"
#include "core/DbPassword.h"
#include "core/Login.h"
#include "core/Maintenance.h"
#include "core/Passwords.h"
#include "core/Restore.h"
#include "core/ShopFolder.h"
#include "support/DamagedShop.h"
#include "support/TestShop.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

namespace {
// A second program on the shop's database: SQLite opens it in WAL mode,
// writes a log row that stays in the -wal, says "open" and keeps the
// connection until its input closes.
const char *const OtherCounter = R"py(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute('PRAGMA journal_mode=WAL')
c.execute('PRAGMA wal_autocheckpoint=0')
c.execute("INSERT INTO BASE_LOG (OPT_MAN, OPT_TXT) VALUES ('other', 'counter')")
print('open', flush=True)
sys.stdin.readline()
)py";

// Whether any process holds SQLite's lock on the -shm that every open
// connection keeps (byte 128), asked from another process.
const char *const ShmProbe = R"py(
import fcntl, os, sys
fd = os.open(sys.argv[1] + '-shm', os.O_RDWR)
try:
    fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 128)
    print('free')
except OSError:
    print('held')
)py";

class LockShop : public TestShop
{
public:
    LockShop()
    {
        static const QString admin = Passwords::Digest(QStringLiteral("admin1"));
        StoreDbPasswordDigest(db(), ConfiguredDbPassword());
        exec(QStringLiteral("UPDATE BASE_USER SET NAME = 'admin', PWD = ? WHERE ID = 1"), {admin});
    }
};

// The backup made a sound shop database of this installation.
void StoreBackupDigest(const QString &backup)
{
    {
        QString error;
        const QSqlDatabase db = Db::OpenToReplace(backup, QStringLiteral("backup-digest"), &error);
        if (!db.isValid()) qFatal("%s", qPrintable(error));
        StoreDbPasswordDigest(db, ConfiguredDbPassword());
    }
    Db::Close(QStringLiteral("backup-digest"));
}

QString ShmProbeSays(const QString &file)
{
    QProcess probe;
    probe.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(ShmProbe), file});
    if (!probe.waitForFinished(30000)) qFatal("the probe did not finish");
    return QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
}
} // namespace

class TestDatabaseLocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anotherProgramHoldsTheDatabase()
    {
        LockShop shop;
        const QString file = ShopFolder::databaseFile();
        shop.dm.Disconnect();
        QVERIFY(!Db::InUse(file));

        QProcess other;
        other.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(OtherCounter), file});
        QVERIFY(other.waitForReadyRead(30000));
        QCOMPARE(other.readLine().trimmed(), QByteArray("open"));

        // Its -wal holds pages, and it is open: not left unclosed.
        QVERIFY(Db::WalHoldsPages(file));
        QVERIFY(Db::InUse(file));
        QVERIFY(!Db::LeftUnclosed(file));
        QVERIFY(!Db::ExclusiveUse(file).held());
        {
            // Read in place, as the other program shares it.
            const Db::AsOpened opened(file, QStringLiteral("as-opened"));
            QVERIFY2(opened.db().isValid(), qPrintable(opened.error()));
            QSqlQuery q = Db::Exec(opened.db(), QStringLiteral("PRAGMA database_list"));
            QVERIFY(q.next());
            QCOMPARE(q.value(2).toString(), QFileInfo(file).absoluteFilePath());
            QCOMPARE(Db::Scalar(opened.db(), QStringLiteral("SELECT COUNT(*) FROM BASE_LOG WHERE OPT_MAN = 'other'"))
                         .toInt(),
                     1);
        }

        // A damaged file is never replaced under it.
        const QString backup = shop.file(QStringLiteral("backup.SDB"));
        QVERIFY(QFile::copy(TestShop::templateFile(), backup));
        const QByteArray before = FileBytes(file);
        QString error;
        QVERIFY(!Backup::ReplaceFile(file, backup, &error));
        QCOMPARE(error, QStringLiteral("database is locked"));
        QCOMPARE(FileBytes(file), before);
        QVERIFY(QFileInfo(file + QStringLiteral("-wal")).size() > 0);
        StoreBackupDigest(backup);
        QString kept;
        QCOMPARE(Restore::AtLogin(file, backup, &kept), Restore::InUseText);
        QCOMPARE(FileBytes(file), before);
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("Veve.db"), QStringLiteral("Veve.db-shm"), QStringLiteral("Veve.db-wal")}));

        // The login opens it beside the other program, with the other's work.
        ScriptedMsg msg;
        QString status;
        QCOMPARE(Login::ConnectDatabase(shop.dm, &status), Login::Connection::Open);
        QCOMPARE(status, QString());
        LoginAttempts attempts(shop.dm);
        QCOMPARE(attempts.Press(QStringLiteral("admin"), QStringLiteral("admin1")), LoginAttempts::Result::LoggedIn);
        QCOMPARE(msg.texts(), QStringList());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_LOG WHERE OPT_MAN = 'other'")).toInt(), 1);
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("Veve.db"), QStringLiteral("Veve.db-shm"), QStringLiteral("Veve.db-wal")}));

        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(30000));
        QVERIFY(Db::InUse(file)); // this program's own connection
        shop.dm.Disconnect();
        QVERIFY(!Db::InUse(file));
        QVERIFY(Db::ExclusiveUse(file).held());
    }

    // Asking about a database this program has open never opens and closes
    // it (which would drop the program's own locks on it): the lock every
    // open connection holds on the -shm is still held afterwards.
    void ownLocksStayHeld()
    {
        LockShop shop;
        const QString file = ShopFolder::databaseFile();
        QCOMPARE(ShmProbeSays(file), QStringLiteral("held"));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(Db::InUse(file));
            QVERIFY(!Db::LeftUnclosed(file));
            QVERIFY(!Db::ExclusiveUse(file).held());
        }
        QCOMPARE(ShmProbeSays(file), QStringLiteral("held"));
        shop.dm.Disconnect();
        QVERIFY(!Db::InUse(file));
    }
};

SALON_TEST_MAIN(TestDatabaseLocks)
#include "tst_database_locks.moc"
