// The look at a database left unclosed (a crash, a power cut) before it is
// opened for work: read in place beside its -shm, or on a copy in the
// program's working folder on the database's own disk, never in the
// temporary folder. A look that cannot be made (no room on the disk, a
// folder that cannot be written) is said as such: no damage, no restore
// offered, the files as they were, and the same database opens once there is
// room to look.
#include "core/DamageWatch.h"
#include "core/DatabaseFile.h"
#include "core/DbPassword.h"
#include "core/Login.h"
#include "core/Maintenance.h"
#include "core/Passwords.h"
#include "core/ShopFolder.h"
#include "core/WorkFolder.h"
#include "support/DamagedShop.h"
#include "support/TestShop.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

namespace {
bool Run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A small file system of its own at `folder` (tmpfs, as root).
bool MountSmall(const QString &folder, qint64 bytes)
{
    return Run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                         QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), folder});
}

bool Remount(const QString &folder, const QString &options)
{
    return Run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,") + options, folder});
}

void WriteBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file));
}
} // namespace

class TestCrashLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aLookThatCannotBeMade_data()
    {
        QTest::addColumn<bool>("withShm");        // the -shm left beside the -wal
        QTest::addColumn<QString>("temporary");   // the temporary folder: "small" or "" (as it is)
        QTest::addColumn<QString>("dataDisk");    // the database's disk: "small", "read-only" or "" (as it is)
        QTest::addColumn<QString>("cause");       // how the cause begins, "" when it opens
        QTest::newRow("a small temporary folder, -wal alone") << false << QStringLiteral("small") << QString() << QString();
        QTest::newRow("a small temporary folder, -wal and -shm")
            << true << QStringLiteral("small") << QString() << QString();
        QTest::newRow("no room on the database's disk") << false << QString() << QStringLiteral("small")
                                                        << QStringLiteral("数据库所在磁盘空间不足，无法检查数据库");
        QTest::newRow("the database's folder cannot be written")
            << false << QString() << QStringLiteral("read-only") << QStringLiteral("数据库所在的文件夹 ");
        QTest::newRow("read in place beside its -shm, on a full disk")
            << true << QString() << QStringLiteral("small") << QString();
    }
    void aLookThatCannotBeMade()
    {
        QFETCH(bool, withShm);
        QFETCH(QString, temporary);
        QFETCH(QString, dataDisk);
        QFETCH(QString, cause);
        TestShop shop;
        static const QString admin = Passwords::Digest(QStringLiteral("admin1"));
        StoreDbPasswordDigest(shop.db(), ConfiguredDbPassword());
        shop.exec(QStringLiteral("UPDATE BASE_USER SET NAME = 'admin', PWD = ? WHERE ID = 1"), {admin});
        shop.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        shop.exec(QStringLiteral("INSERT INTO BASE_LOG (OPT_MAN, OPT_TXT) VALUES ('admin', 'the work before the crash')"));
        // The files as a crash leaves them: the last work only in the -wal.
        const QString file = ShopFolder::databaseFile();
        const QString data = QFileInfo(file).absolutePath();
        const QByteArray bytes = FileBytes(file), wal = FileBytes(file + QStringLiteral("-wal")),
                         shm = withShm ? FileBytes(file + QStringLiteral("-shm")) : QByteArray();
        shop.dm.Disconnect();
        for (const QString &name : QDir(data).entryList(QDir::Files)) QVERIFY(QDir(data).remove(name));

        QStringList mounted;
        const auto unmount = qScopeGuard([&] {
            shop.dm.Disconnect();
            WorkFolder::ForgetForTests();
            for (const QString &folder : std::as_const(mounted)) Run(QStringLiteral("umount"), {QStringLiteral("-l"), folder});
            qunsetenv("TMPDIR");
        });
        if (temporary == QLatin1String("small")) {
            const QString tmp = shop.file(QStringLiteral("tmp"));
            QVERIFY(QDir().mkpath(tmp));
            if (!MountSmall(tmp, 64 * 1024)) QSKIP("no tmpfs can be mounted here");
            mounted << tmp;
            qputenv("TMPDIR", QFile::encodeName(tmp));
        }
        if (!dataDisk.isEmpty()) {
            // Room for the files and a little more, not for a copy of them.
            const qint64 size = (bytes.size() + wal.size() + shm.size() + 256 * 1024 + 4095) / 4096 * 4096;
            if (!MountSmall(data, size)) QSKIP("no tmpfs can be mounted here");
            mounted << data;
        }
        WriteBytes(file, bytes);
        WriteBytes(file + QStringLiteral("-wal"), wal);
        if (withShm) WriteBytes(file + QStringLiteral("-shm"), shm);
        if (dataDisk == QLatin1String("read-only")) QVERIFY(Remount(data, QStringLiteral("ro")));
        QVERIFY(Db::LeftUnclosed(file));

        ScriptedMsg msg;
        QString status;
        const Login::Connection connection = Login::ConnectDatabase(shop.dm, &status);
        if (cause.isEmpty()) {
            QCOMPARE(connection, Login::Connection::Open);
            QCOMPARE(status, QString());
            QCOMPARE(msg.texts(), QStringList());
        } else {
            // The cause named, with the folder; no damage, no restore.
            QCOMPARE(connection, Login::Connection::Failed);
            QVERIFY2(status.startsWith(cause), qPrintable(status));
            QVERIFY2(status.contains(Db::NotLookedWords), qPrintable(status));
            QVERIFY2(status.contains(QDir::toNativeSeparators(data)), qPrintable(status));
            QCOMPARE(msg.texts(), QStringList{status});
            QCOMPARE(DamageWatch::Found(), QString());
            // Nothing of the database changed or made beside it.
            QCOMPARE(QDir(data).entryList(QDir::Files),
                     (QStringList{QStringLiteral("Veve.db"), QStringLiteral("Veve.db-wal")}));
            QCOMPARE(FileBytes(file), bytes);
            QCOMPARE(FileBytes(file + QStringLiteral("-wal")), wal);

            // With room to look, the same database opens, with its last work.
            QVERIFY(Remount(data, QStringLiteral("rw,size=64m")));
            msg.clear();
            QCOMPARE(Login::ConnectDatabase(shop.dm, &status), Login::Connection::Open);
            QCOMPARE(status, QString());
            QCOMPARE(msg.texts(), QStringList());
        }
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_LOG WHERE OPT_TXT = 'the work before the crash'"))
                     .toInt(),
                 1);
        LoginAttempts attempts(shop.dm);
        QCOMPARE(attempts.Press(QStringLiteral("admin"), QStringLiteral("admin1")), LoginAttempts::Result::LoggedIn);
        // The look's copy is gone (the working folder is the program's own).
        shop.dm.Disconnect();
        const QString work = data + QLatin1Char('/') + WorkFolder::Name;
        for (const QString &run : QDir(work).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QCOMPARE(QDir(work + QLatin1Char('/') + run).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("owner.lock")});
    }
};

SALON_TEST_MAIN(TestCrashLook)
#include "tst_crash_look.moc"
