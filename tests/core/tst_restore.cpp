// Checking backup copies, restoring the database from one, and the data
// upload into a chosen folder.
#include "core/Database.h"
#include "core/DatabaseFile.h"
#include "core/DbPassword.h"
#include "core/Maintenance.h"
#include "core/Passwords.h"
#include "core/Restore.h"
#include "core/Schema.h"
#include "core/ShopFolder.h"
#include "core/WorkFolder.h"
#include "core/forms/Unit_Input_PWD.h"
#include "core/forms/Unit_Restore.h"
#include "support/DamagedShop.h"
#include "support/TestShop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A shop whose database records the installation's password, with one member.
struct Shop : TestShop
{
    FixedClock clock{QStringLiteral("2024-03-01 09:05:07")};
    Shop()
    {
        dm.CurUser = QStringLiteral("admin");
        static const QString digest = Passwords::Digest(ConfiguredDbPassword());
        exec(QStringLiteral("INSERT OR REPLACE INTO DB_KEY (ID, DIGEST) VALUES (1, ?)"), {digest});
        exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO) VALUES ('K100', '甲', '8001')"));
    }
    QString backup(const QString &name)
    {
        QDir().mkpath(file(QStringLiteral("bk")));
        const QString target = file(QStringLiteral("bk/") + name);
        QString error;
        if (!Backup::CopyDatabase(db(), target, &error)) qFatal("backup: %s", qPrintable(error));
        return target;
    }
    QStringList members()
    {
        QStringList names;
        QSqlQuery q = Db::Exec(db(), QStringLiteral("SELECT NAME FROM BASE_KH ORDER BY ID"));
        while (q.next()) names << q.value(0).toString();
        return names;
    }
};

QString writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(file));
    f.write(bytes);
    return file;
}

// Makes the migration of a version-1 backup fail: the column its first
// migration adds is there already.
void BreakMigration(const QString &file)
{
    {
        QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        plain.setDatabaseName(file);
        if (!plain.open() || !QSqlQuery(plain).exec(QStringLiteral("ALTER TABLE XS_DAN ADD COLUMN VER TEXT")))
            qFatal("cannot change %s", qPrintable(file));
        plain.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
}

QByteArray readFile(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Another program on the shop's database: SQLite opens it in WAL mode,
// reads it (and with "write" commits a row, which stays in the -wal), says
// "open" and keeps the connection until its input closes.
const char *const OtherProgram = R"py(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute('PRAGMA journal_mode=WAL')
c.execute('PRAGMA wal_autocheckpoint=0')
c.execute('SELECT COUNT(*) FROM BASE_KH').fetchall()
if sys.argv[2] == 'write':
    c.execute("INSERT INTO BASE_LOG (OPT_MAN, OPT_TXT) VALUES ('other', 'counter')")
print('open', flush=True)
sys.stdin.readline()
)py";

// Every file under a folder (its working folder too), with its bytes; of a
// -shm, the shared memory of the programs on the database (read marks
// every reader sets), only that it is there.
QMap<QString, QByteArray> TreeBytes(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(file, file.endsWith(QLatin1String("-shm")) ? QByteArray() : readFile(file));
    }
    return files;
}
} // namespace

class TestRestore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checkFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("asShop");
        QTest::addColumn<QString>("reason"); // a part of it; empty: sound
        QTest::newRow("a backup of this shop") << "backup" << true << "";
        QTest::newRow("not a database") << "text" << true << "不是有效的数据库文件";
        QTest::newRow("damaged pages") << "damaged" << true << "损坏";
        QTest::newRow("another schema version") << "version" << true << "版本";
        QTest::newRow("another installation's database") << "password" << true << "数据库密码不符";
        QTest::newRow("another installation's, as a plain copy") << "password" << false << "";
        QTest::newRow("left with its -wal") << "wal" << true << "-wal";
        QTest::newRow("missing") << "missing" << true << "文件不存在";
    }
    void checkFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, asShop);
        QFETCH(QString, reason);
        Shop shop;
        for (int i = 0; i < 300; ++i)
            shop.exec(QStringLiteral("INSERT INTO BASE_LOG (OPT_MAN, OPT_TXT) VALUES ('a', ?)"),
                      {QString(200, QLatin1Char('x'))});
        if (kind == QLatin1String("version")) shop.exec(QStringLiteral("PRAGMA user_version = %1").arg(Schema::Version() + 1));
        if (kind == QLatin1String("password")) StoreDbPasswordDigest(shop.db(), QStringLiteral("other"));
        QString file = shop.backup(QStringLiteral("a.SDB"));
        if (kind == QLatin1String("text")) writeFile(file, "not a database at all, only text");
        if (kind == QLatin1String("missing")) file = shop.file(QStringLiteral("bk/none.SDB"));
        if (kind == QLatin1String("wal")) writeFile(file + QStringLiteral("-wal"), "pages of a day's work");
        if (kind == QLatin1String("damaged")) {
            QByteArray bytes = readFile(file);
            for (qsizetype i = 4096 + 8; i < bytes.size() - 4096; i += 7) bytes[i] = char(0xA5);
            writeFile(file, bytes);
        }
        const QByteArray before = readFile(file);
        const QString found = Backup::CheckFile(file, asShop);
        if (reason.isEmpty()) QVERIFY2(found.isEmpty(), qPrintable(found));
        else QVERIFY2(found.contains(reason), qPrintable(found));
        // Checking changes nothing and leaves nothing beside the file.
        QCOMPARE(readFile(file), before);
        QVERIFY(!QFile::exists(file + QStringLiteral("-shm")));
    }

    // The restore brings the backup's rows back, keeps the data it replaced
    // in a backup, and the database opens afterwards as usual.
    void restoreBringsTheBackupBack()
    {
        Shop shop;
        const QString file = shop.backup(QStringLiteral("a.SDB"));
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO) VALUES ('K101', '乙', '8002')"));
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, RU_DATE) VALUES ('XS1', '2024-03-01 09:00:00')"));

        Restore::Outcome outcome;
        QCOMPARE(Restore::Run(shop.dm, file, &outcome), QString());
        QCOMPARE(shop.members(), QStringList{QStringLiteral("甲")});
        QCOMPARE(outcome.members, 1);
        QCOMPARE(outcome.bills, 0);
        QVERIFY(outcome.preBackup.contains(QStringLiteral("恢复前备份20240301-09240507.SDB")));
        QCOMPARE(Backup::CheckFile(outcome.preBackup, true), QString());
        QCOMPARE(Restore::DoneText(file, outcome),
                 QStringLiteral("数据恢复完成：已用备份文件 a.SDB 恢复数据，会员 1 个，收银单 0 张。恢复前的数据已备份到 ") +
                     outcome.preBackup + QStringLiteral("。"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT OPT_TXT FROM BASE_LOG ORDER BY ID DESC LIMIT 1")).toString(),
                 QStringLiteral("数据恢复：a.SDB"));
        // Writes go on, and a new connection (the next start) sees the restored data.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO) VALUES ('K102', '丙', '8003')"));
        shop.dm.Disconnect();
        QVERIFY(shop.dm.Connect());
        QCOMPARE(shop.members(), QStringList({QStringLiteral("甲"), QStringLiteral("丙")}));
        QCOMPARE(shop.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

        // The data that was replaced is in the backup made before.
        shop.dm.Disconnect();
        QVERIFY(!QFile::exists(ShopFolder::databaseFile() + QStringLiteral("-wal")));
        QVERIFY(QFile::remove(ShopFolder::databaseFile()));
        QVERIFY(QFile::copy(outcome.preBackup, ShopFolder::databaseFile()));
        QVERIFY(shop.dm.Connect());
        QCOMPARE(shop.members(), QStringList({QStringLiteral("甲"), QStringLiteral("乙")}));
    }

    // A backup of an older version is migrated as it comes in; when its
    // migration fails, the data before the restore is put back.
    void olderBackupIsMigrated_data()
    {
        QTest::addColumn<bool>("migrates");
        QTest::newRow("migrates") << true;
        QTest::newRow("its migration fails") << false;
    }
    void olderBackupIsMigrated()
    {
        QFETCH(bool, migrates);
        Shop shop;
        QDir().mkpath(shop.file(QStringLiteral("bk")));
        const QString file = shop.file(QStringLiteral("bk/old.SDB"));
        WriteVersion1Shop(file);
        if (!migrates) BreakMigration(file);
        QCOMPARE(Backup::CheckFile(file, true), QString());

        const QString result = Restore::Run(shop.dm, file);
        QCOMPARE(Schema::DatabaseVersion(shop.db()), Schema::Version());
        if (migrates) {
            QCOMPARE(result, QString());
            QCOMPARE(shop.members(), QStringList{QStringLiteral("李丽")});
            QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM XS_DAN WHERE VER = 0")).toInt(), 2);
        } else {
            QVERIFY2(result.startsWith(QStringLiteral("备份文件的数据库升级失败")), qPrintable(result));
            QCOMPARE(shop.members(), QStringList{QStringLiteral("甲")});
        }
        QCOMPARE(shop.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // "数据恢复" on a damaged database: the copy before the restore is a plain
    // copy of the damaged file kept aside (it cannot be checked), and the
    // restore goes on as for a sound one.
    void restoreOverADamagedDatabase()
    {
        TempShop shop;
        FixedClock clock(QStringLiteral("2024-03-01 09:05:07"));
        const QString file = ShopFolder::databaseFile();
        WriteDamagedShop(file, true);
        const QString good = shop.file(QStringLiteral("bk/good.SDB"));
        WriteGoodBackup(good, false);
        const QByteArray damaged = readFile(file);
        TDM dm;
        QString why;
        QVERIFY2(dm.Connect(&why), qPrintable(why));
        DM = &dm;
        dm.CurUser = QStringLiteral("admin");
        QVERIFY(!Backup::Damage(dm.db()).isEmpty());

        ScriptedMsg msg;
        SetAuthorisationHook([](int) { return true; });
        ChooseRestoreFile = [&](QWidget *, const QString &) { return good; };
        RunRestore(nullptr);
        ChooseRestoreFile = nullptr;
        SetAuthorisationHook({});

        const QString kept = Backup::Folder(dm) + QStringLiteral("/恢复前备份20240301-09240507.SDB");
        QCOMPARE(msg.texts(), QStringList({Restore::Question,
                                           QStringLiteral("数据恢复完成：已用备份文件 good.SDB 恢复数据，会员 1 个，收银单 0 张。"
                                                          "恢复前已损坏的数据库文件已原样保存到 ")
                                               + kept + QStringLiteral("（未经检查，不能用于恢复）。")}));
        QCOMPARE(readFile(kept), damaged);
        QCOMPARE(Db::Scalar(dm.db(), QStringLiteral("SELECT NAME FROM BASE_KH")).toString(), QStringLiteral("备份会员"));
        QCOMPARE(Backup::Damage(dm.db()), QString());
        QCOMPARE(Db::Scalar(dm.db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // A second restore within the same second keeps the first copy.
        Restore::Outcome second;
        QCOMPARE(Restore::Run(dm, good, &second), QString());
        QCOMPARE(readFile(kept), damaged);
        QCOMPARE(second.preBackup, Backup::Folder(dm) + QStringLiteral("/恢复前备份20240301-09240507-2.SDB"));
        QVERIFY(!second.damagedBefore);
        QCOMPARE(Backup::CheckFile(second.preBackup, true), QString());
        DM = nullptr;
        dm.Disconnect();
    }

    // Keeping a damaged file aside never replaces a file: a taken name gets
    // the next number, and a -wal that holds pages goes with the copy.
    void keepAside()
    {
        QTemporaryDir dir;
        const QString file = writeFile(dir.filePath(QStringLiteral("Veve.db")), "damaged pages");
        writeFile(file + QStringLiteral("-wal"), "frames of the day");
        const QString taken = writeFile(dir.filePath(QStringLiteral("k.db")), "an older copy");
        QString kept, error;
        QVERIFY2(Backup::KeepAside(file, dir.path(), QStringLiteral("k.db"), &kept, &error), qPrintable(error));
        QCOMPARE(kept, dir.filePath(QStringLiteral("k-2.db")));
        QCOMPARE(readFile(kept), QByteArray("damaged pages"));
        QCOMPARE(readFile(kept + QStringLiteral("-wal")), QByteArray("frames of the day"));
        QCOMPARE(readFile(taken), QByteArray("an older copy"));
        QVERIFY2(Backup::KeepAside(file, dir.path(), QStringLiteral("k.db"), &kept, &error), qPrintable(error));
        QCOMPARE(kept, dir.filePath(QStringLiteral("k-3.db")));
        QVERIFY(!Backup::KeepAside(file, dir.filePath(QStringLiteral("none")), QStringLiteral("k.db"), &kept, &error));
        QCOMPARE(readFile(file), QByteArray("damaged pages"));
    }

    // A kept copy cut short, by a failure or by the program killed while it
    // copies, is never found under the kept name: the -wal and then the file
    // each take their name only once they are whole on the disk.
    void keptCopyCutShort_data()
    {
        QTest::addColumn<int>("atPiece"); // 1: while the -wal is copied, 2: while the file is
        QTest::addColumn<bool>("killed");
        QTest::newRow("failing while the -wal is copied") << 1 << false;
        QTest::newRow("failing while the file is copied") << 2 << false;
        QTest::newRow("killed while the -wal is copied") << 1 << true;
        QTest::newRow("killed while the file is copied") << 2 << true;
    }
    void keptCopyCutShort()
    {
        QFETCH(int, atPiece);
        QFETCH(bool, killed);
        QTemporaryDir dir;
        // A -wal of one piece, a file of three.
        const QByteArray bytes = QByteArray(3 * 1024 * 1024 - 100, 'd'), frames = QByteArray(5000, 'w');
        const QString file = writeFile(dir.filePath(QStringLiteral("Veve.db")), bytes);
        writeFile(file + QStringLiteral("-wal"), frames);
        const QString folder = dir.filePath(QStringLiteral("kept"));
        QVERIFY(QDir().mkpath(folder));
        if (killed) {
            int reached[2];
            QVERIFY(::pipe(reached) == 0);
            const pid_t child = fork();
            if (child == 0) {
                int piece = 0;
                Backup::SetCopyStep([&](qint64) {
                    if (++piece == atPiece) {
                        (void)!::write(reached[1], "x", 1);
                        ::pause();
                    }
                    return true;
                });
                Backup::KeepAside(file, folder, QStringLiteral("k.db"), nullptr);
                _exit(0);
            }
            char c = 0;
            QCOMPARE(::read(reached[0], &c, 1), ssize_t(1));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            QVERIFY(WIFSIGNALED(status));
            ::close(reached[0]);
            ::close(reached[1]);
        } else {
            int piece = 0;
            Backup::SetCopyStep([&](qint64) { return ++piece != atPiece; });
            QString kept, error;
            const bool done = Backup::KeepAside(file, folder, QStringLiteral("k.db"), &kept, &error);
            Backup::SetCopyStep({});
            QVERIFY(!done);
            QVERIFY(!error.isEmpty());
            // Nothing begun is left.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
        QVERIFY(!QFile::exists(folder + QStringLiteral("/k.db")));
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!name.endsWith(QLatin1String(".db")), qPrintable(name));
        QCOMPARE(readFile(file), bytes);
        QCOMPARE(readFile(file + QStringLiteral("-wal")), frames);
        // The next keeping is whole, under a name of its own.
        QString kept;
        QVERIFY(Backup::KeepAside(file, folder, QStringLiteral("k.db"), &kept));
        QCOMPARE(readFile(kept), bytes);
        QCOMPARE(readFile(kept + QStringLiteral("-wal")), frames);
    }

    // When a backup's migration fails and the copy back of the data before
    // the restore fails too (here: the damaged database's -wal, kept aside,
    // is read through a copy in the program's working folder beside it,
    // which cannot be made), the shop is told so and where that data is
    // kept, and the
    // program does not go on on the database of the older version.
    void copyBackFailure()
    {
        TempShop shop;
        FixedClock clock(QStringLiteral("2024-03-01 09:05:07"));
        const QString file = ShopFolder::databaseFile();
        WriteDamagedShop(file, true);
        const QString old = shop.file(QStringLiteral("bk/old.SDB"));
        WriteGoodBackup(old, true);
        BreakMigration(old);
        TDM dm;
        QString why;
        QVERIFY2(dm.Connect(&why), qPrintable(why));
        DM = &dm;
        dm.CurUser = QStringLiteral("admin");
        // The day's work, still in the -wal.
        Db::Exec(dm.db(), QStringLiteral("PRAGMA user_version = %1").arg(Schema::Version()));
        QVERIFY(Db::WalHoldsPages(file));

        ScriptedMsg msg;
        SetAuthorisationHook([](int) { return true; });
        ChooseRestoreFile = [&](QWidget *, const QString &) { return old; };
        // The backup folder holds the copy of the data before, but has no
        // room left to look at it again (a copy of it and its -wal): the copy
        // back cannot be made.
        const QString folder = Backup::Folder(dm);
        QVERIFY(QDir().mkpath(folder));
        const qint64 before = QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
        const QString size = QStringLiteral("size=%1k").arg((before + before / 2) / 1024 + 64);
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                         size, QStringLiteral("tmpfs"), folder}) != 0)
            QSKIP("no tmpfs can be mounted here");
        const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), folder}); });
        RunRestore(nullptr);
        ChooseRestoreFile = nullptr;
        SetAuthorisationHook({});
        DM = nullptr;

        const QString kept = Backup::Folder(dm) + QStringLiteral("/恢复前备份20240301-09240507.SDB");
        QVERIFY(QFile::exists(kept));
        QVERIFY(QFile::exists(kept + QStringLiteral("-wal")));
        const QString said = msg.last();
        QVERIFY2(said.startsWith(Restore::FailedPrefix + QStringLiteral("备份文件的数据库升级失败（")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("），恢复前的数据也未能复制回来（")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("恢复前的数据保存在 ") + kept + QStringLiteral("。")), qPrintable(said));
        QVERIFY(!said.contains(QStringLiteral("已恢复为恢复前的数据")));
        QVERIFY(!dm.Connected());
    }

    void refusedRestoreChangesNothing()
    {
        Shop shop;
        const QString file = writeFile(shop.file(QStringLiteral("bad.SDB")), "no database");
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO) VALUES ('K101', '乙', '8002')"));
        QVERIFY(Restore::Run(shop.dm, file).contains(QStringLiteral("不是有效的数据库文件")));
        QCOMPARE(Restore::Run(shop.dm, ShopFolder::databaseFile()), QStringLiteral("不能用正在使用的数据库文件恢复。"));
        QCOMPARE(shop.members(), QStringList({QStringLiteral("甲"), QStringLiteral("乙")}));
        QVERIFY(!QDir(Backup::Folder(shop.dm)).exists() || QDir(Backup::Folder(shop.dm)).isEmpty());
    }

    // "数据恢复" as the user runs it: the file is checked before the
    // password is asked, and the outcome is told.
    void restoreCommand()
    {
        Shop shop;
        ScriptedMsg msg;
        QList<int> asked;
        SetAuthorisationHook([&](int right) {
            asked << right;
            return true;
        });
        const QString good = shop.backup(QStringLiteral("a.SDB"));
        const QString bad = writeFile(shop.file(QStringLiteral("bad.SDB")), "no database");
        QString chosen = bad;
        ChooseRestoreFile = [&](QWidget *, const QString &) { return chosen; };
        RunRestore(nullptr);
        QCOMPARE(msg.texts(), QStringList{QStringLiteral("不能用此文件恢复数据：不是有效的数据库文件。")});
        QVERIFY(asked.isEmpty());

        msg.clear();
        chosen = good;
        msg.answer(false);
        RunRestore(nullptr);
        QCOMPARE(asked, QList<int>{0});
        QCOMPARE(msg.texts(), QStringList{Restore::Question});

        msg.clear();
        shop.exec(QStringLiteral("DELETE FROM BASE_KH"));
        RunRestore(nullptr);
        QCOMPARE(msg.shown.size(), 2);
        QVERIFY(msg.last().startsWith(QStringLiteral("数据恢复完成：已用备份文件 a.SDB 恢复数据，会员 1 个")));
        QCOMPARE(shop.members(), QStringList{QStringLiteral("甲")});
        ChooseRestoreFile = nullptr;
        SetAuthorisationHook({});
    }

    // While another program has the database open (reading it, or having
    // written to it), the restore window's logic refuses, writing nothing:
    // no backup before, the database and the backup folder as they were.
    // Once that program has ended, the same restore goes through.
    void refusedWhileAnotherProgramHasTheDatabase_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("another program reading") << QStringLiteral("read");
        QTest::newRow("another program having written") << QStringLiteral("write");
    }
    void refusedWhileAnotherProgramHasTheDatabase()
    {
        QFETCH(QString, other);
        Shop shop;
        const QString good = shop.backup(QStringLiteral("a.SDB"));
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO) VALUES ('K101', '乙', '8002')"));
        const QString file = ShopFolder::databaseFile();
        const QString folder = Backup::Folder(shop.dm);
        QVERIFY(QDir().mkpath(folder));

        QProcess program;
        program.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(OtherProgram), file, other});
        QVERIFY(program.waitForReadyRead(30000));
        QCOMPARE(program.readLine().trimmed(), QByteArray("open"));
        const QMap<QString, QByteArray> data = TreeBytes(QFileInfo(file).absolutePath());
        const QMap<QString, QByteArray> backups = TreeBytes(folder);

        ScriptedMsg msg;
        SetAuthorisationHook([](int) { return true; });
        ChooseRestoreFile = [&](QWidget *, const QString &) { return good; };
        RunRestore(nullptr);
        QCOMPARE(msg.texts(), (QStringList{Restore::Question, Restore::FailedPrefix + Restore::RunInUseText}));
        QVERIFY(shop.dm.Connected());
        QCOMPARE(TreeBytes(QFileInfo(file).absolutePath()), data);
        QCOMPARE(TreeBytes(folder), backups);
        QCOMPARE(shop.members(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_LOG WHERE OPT_MAN = 'other'")).toInt(),
                 other == QLatin1String("write") ? 1 : 0);
        // The program goes on writing beside the other one.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO) VALUES ('K102', '丙', '8003')"));

        program.closeWriteChannel();
        QVERIFY(program.waitForFinished(30000));
        msg.clear();
        RunRestore(nullptr);
        ChooseRestoreFile = nullptr;
        SetAuthorisationHook({});
        QCOMPARE(msg.shown.size(), 2);
        QVERIFY2(msg.last().startsWith(QStringLiteral("数据恢复完成：已用备份文件 a.SDB 恢复数据")), qPrintable(msg.last()));
        QCOMPARE(shop.members(), QStringList{QStringLiteral("甲")});
        // The database is the program's to share again: another program opens it.
        QProcess after;
        after.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(OtherProgram), file, QStringLiteral("write")});
        QVERIFY(after.waitForReadyRead(30000));
        QCOMPARE(after.readLine().trimmed(), QByteArray("open"));
        after.closeWriteChannel();
        QVERIFY(after.waitForFinished(30000));
        QCOMPARE(after.exitCode(), 0);
    }

    void upload()
    {
        Shop shop;
        ScriptedMsg msg;
        QString file, error;
        QVERIFY(!Upload::Run(shop.dm, &file, &error));
        QCOMPARE(error, Upload::NoFolderText);

        TForm_Upload window;
        QCOMPARE(window.folderText(), QString());
        window.StartUpload();
        QCOMPARE(msg.texts(), QStringList{Upload::NoFolderText});
        QCOMPARE(window.result(), 0);

        const QString folder = shop.file(QStringLiteral("cloud"));
        TForm_Upload::ChooseDirectory = [&](QWidget *, const QString &) { return folder; };
        window.ChooseFolder();
        TForm_Upload::ChooseDirectory = nullptr;
        QCOMPARE(shop.dm.GetTextParam(Upload::FolderKey), folder);
        QCOMPARE(window.folderText(), folder);
        msg.clear();
        window.StartUpload(); // the folder is not there (the stick is out)
        QCOMPARE(msg.texts(), QStringList{Upload::FailedText + QStringLiteral("上传文件夹不存在：") + folder});

        QVERIFY(QDir().mkpath(folder));
        msg.clear();
        window.StartUpload();
        const QString target = folder + QStringLiteral("/重要数据备份20240301-09240507.SDB");
        QCOMPARE(msg.texts(), QStringList{Upload::DoneText + target});
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(Backup::CheckFile(target, true), QString());
    }
};

SALON_TEST_MAIN(TestRestore)
#include "tst_restore.moc"
