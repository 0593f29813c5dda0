// What a run of the program killed while it copied leaves (a damaged file
// kept aside, a file replaced whole, a backup) is in its own working folder
// and goes at the next start; every file a person made beside the database
// or in a backup folder stays as it is, whatever its name, also when the
// database is missing.
#include "core/Database.h"
#include "core/DbPassword.h"
#include "core/Login.h"
#include "core/Maintenance.h"
#include "core/SettingsKeys.h"
#include "core/ShopFolder.h"
#include "core/WorkFolder.h"
#include "support/DamagedShop.h"
#include "support/TestShop.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
class SweepShop : public TestShop
{
public:
    SweepShop()
    {
        StoreDbPasswordDigest(db(), ConfiguredDbPassword());
        exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO) VALUES ('K100', '甲', '8001')"));
    }
};

// Files people make beside a database and its backups: a technician's copy
// before a repair, a month's copy, a copy kept by hand, named as the
// program's copies once were.
const QStringList PeoplesNames{QStringLiteral("Veve.db.backup"),
                               QStringLiteral("Veve.db.before"),
                               QStringLiteral("Veve.db.202403"),
                               QStringLiteral("Veve.db.broken"),
                               QStringLiteral("Veve.db.aB3dE9"),
                               QStringLiteral("Veve-损坏20240301-09240507.db.backup"),
                               QStringLiteral("Veve-损坏20240301-09240507.db-wal.before"),
                               QStringLiteral("重要数据备份20240301-09240507.SDB.Xy12Zq")};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

// Every file under the working folder of `dir` but the lock files.
QStringList unfinished(const QString &dir)
{
    QStringList found;
    QDirIterator it(QDir(dir).filePath(WorkFolder::Name), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.endsWith(QLatin1String("/owner.lock"))) found << file;
    }
    return found;
}

enum class Writer { KeepAside, Replacement, Backup };

// A run of the program in a child process that begins the copy and is
// killed in its middle (once its first piece is written).
void killedWhileCopying(Writer writer, const QString &database, const QString &target)
{
    int reached[2];
    QVERIFY(::pipe(reached) == 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // A run of its own: its own working folders, not the test's.
        WorkFolder::ForgetForTests();
        Backup::SetCopyStep([&](qint64) {
            (void)!::write(reached[1], "x", 1);
            for (;;) ::pause();
            return true;
        });
        QString error;
        switch (writer) {
        case Writer::KeepAside:
            Backup::KeepAside(database, QFileInfo(target).absolutePath(), QFileInfo(target).fileName(), nullptr, &error);
            break;
        case Writer::Replacement: Backup::ReplaceFile(database, target, &error); break;
        case Writer::Backup: {
            const QSqlDatabase db = Db::Open(database, QStringLiteral("killed-backup"), &error);
            if (db.isValid()) Backup::CopyDatabase(db, target, &error);
            break;
        }
        }
        // The copy ended without reaching its first piece.
        ::_exit(1);
    }
    char c = 0;
    const bool reachedPiece = ::read(reached[0], &c, 1) == 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(reached[0]);
    ::close(reached[1]);
    QVERIFY(reachedPiece);
    QVERIFY(WIFSIGNALED(status));
}
} // namespace

class TestUnfinishedCopies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { WorkFolder::ForgetForTests(); }

    // The killed copy of each writer, in the folder it writes to, with the
    // database there at the next start or not; every person's file beside
    // the database and in the backup folders keeps its bytes.
    void onlyTheProgramsOwnGoAtTheNextStart_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<QString>("into"); // "Data", "DataBK", or "BKPATH": the backup folder of the settings
        QTest::addColumn<bool>("databaseThere");
        for (const bool there : {true, false}) {
            const char *tail = there ? ", the database there" : ", the database missing";
            QTest::addRow("keep-aside killed%s", tail) << int(Writer::KeepAside) << QStringLiteral("Data") << there;
            QTest::addRow("replacement killed%s", tail) << int(Writer::Replacement) << QStringLiteral("Data") << there;
            QTest::addRow("backup into DataBK killed%s", tail) << int(Writer::Backup) << QStringLiteral("DataBK") << there;
        }
        QTest::addRow("backup into the BKPATH folder killed") << int(Writer::Backup) << QStringLiteral("BKPATH") << true;
    }
    void onlyTheProgramsOwnGoAtTheNextStart()
    {
        QFETCH(int, writer);
        QFETCH(QString, into);
        QFETCH(bool, databaseThere);
        SweepShop shop;
        const QString file = ShopFolder::databaseFile();
        const QString data = QFileInfo(file).absolutePath();
        const QString dataBk = SettingsKeys::DefaultBackupFolder();
        const QString bkPath = shop.file(QStringLiteral("stick"));
        QVERIFY(QDir().mkpath(dataBk) && QDir().mkpath(bkPath));
        shop.dm.SetSysParam(QStringLiteral("BKPATH"), bkPath);
        const QString backup = shop.file(QStringLiteral("good.SDB"));
        {
            QString error;
            QVERIFY2(Backup::CopyDatabase(shop.db(), backup, &error), qPrintable(error));
        }
        const QStringList folders{data, dataBk, bkPath};
        for (const QString &folder : folders)
            for (const QString &name : PeoplesNames) {
                writeFile(QDir(folder).filePath(name), (folder + QLatin1Char('/') + name).toUtf8());
                SetModified(QDir(folder).filePath(name), -3);
            }
        shop.dm.Disconnect();

        const QString folder = into == QLatin1String("Data") ? data : into == QLatin1String("DataBK") ? dataBk : bkPath;
        switch (Writer(writer)) {
        case Writer::KeepAside:
            killedWhileCopying(Writer::KeepAside, file, QDir(folder).filePath(QStringLiteral("Veve-损坏20240302-10240000.db")));
            break;
        case Writer::Replacement: killedWhileCopying(Writer::Replacement, file, backup); break;
        case Writer::Backup:
            killedWhileCopying(Writer::Backup, file, QDir(folder).filePath(QStringLiteral("重要数据备份20240302.SDB")));
            break;
        }
        if (QTest::currentTestFailed()) return;
        // The killed run's copy is there, in its working folder only.
        QVERIFY2(!unfinished(folder).isEmpty(), "no unfinished copy was left");

        if (!databaseThere) {
            // Moved away by hand before the next start.
            const QString away = shop.file(QStringLiteral("away"));
            QVERIFY(QDir().mkpath(away));
            for (const char *suffix : {"", "-wal", "-shm"})
                if (QFileInfo::exists(file + QLatin1String(suffix)))
                    QVERIFY(QFile::rename(file + QLatin1String(suffix), away + QStringLiteral("/Veve.db") + QLatin1String(suffix)));
        }
        QMap<QString, QMap<QString, QByteArray>> before;
        for (const QString &f : folders) before.insert(f, FolderBytes(f));

        // The next start.
        ScriptedMsg msg;
        QString status;
        QCOMPARE(Login::ConnectDatabase(shop.dm, &status),
                 databaseThere ? Login::Connection::Open : Login::Connection::Failed);
        shop.dm.Disconnect();

        for (const QString &f : folders) {
            QVERIFY2(unfinished(f).isEmpty(), qPrintable(unfinished(f).join(u',')));
            QMap<QString, QByteArray> now = FolderBytes(f), was = before.value(f);
            if (f == data)
                for (const char *live : {"Veve.db", "Veve.db-wal", "Veve.db-shm"}) {
                    now.remove(QLatin1String(live));
                    was.remove(QLatin1String(live));
                }
            QCOMPARE(now.keys(), was.keys());
            QCOMPARE(now, was);
            for (const QString &name : PeoplesNames)
                QCOMPARE(FileBytes(QDir(f).filePath(name)), (f + QLatin1Char('/') + name).toUtf8());
        }
    }

    // Nothing that another run of the program (one that still runs) has in
    // its working folder goes at a start, nor anything of a person's there.
    void aRunningProgramsCopyStays()
    {
        SweepShop shop;
        const QString file = ShopFolder::databaseFile();
        const QString data = QFileInfo(file).absolutePath();
        const QString mine = WorkFolder::NewPath(data, QStringLiteral("Veve.db"));
        QVERIFY(!mine.isEmpty());
        writeFile(mine, "a copy on its way");
        const QString notes = QDir(data).filePath(WorkFolder::Name + QStringLiteral("/notes.txt"));
        writeFile(notes, "a person's note");
        QCOMPARE(Login::ConnectDatabase(shop.dm, nullptr), Login::Connection::Open);
        QCOMPARE(FileBytes(mine), QByteArray("a copy on its way"));
        QCOMPARE(FileBytes(notes), QByteArray("a person's note"));
    }
};

SALON_TEST_MAIN(TestUnfinishedCopies)
#include "tst_unfinished_copies.moc"
