// Damage the quick check cannot see: an index page of a table other than the
// users' no longer matches its table (two bytes of a UNIQUE column changed
// in the index). The backup's check finds it and says so where the backup
// was asked for, the next login treats the database as damaged, and the
// daily full check finds it too.
#include "core/Clock.h"
#include "core/DamageWatch.h"
#include "core/Database.h"
#include "core/DatabaseFile.h"
#include "core/DbPassword.h"
#include "core/IndexMend.h"
#include "core/Login.h"
#include "core/Maintenance.h"
#include "core/Passwords.h"
#include "core/Restore.h"
#include "core/ShopFolder.h"
#include "core/forms/Unit_BK.h"
#include "core/forms/Unit_Login.h"
#include "support/DamagedLogin.h"
#include "support/DamagedShop.h"
#include "support/TestShop.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>

#include <cstdio>
#include <sys/stat.h>

namespace {
// A shop with two codes of one kind in BASE_DICT, whose UNIQUE (DLB, BM)
// index is then damaged: in the index's leaf page, the second code is
// changed into the first (the table keeps both). With `rowsClash` the
// table's row is changed instead: the index keeps both codes, the table
// holds the first one twice. The administrator is "admin" / "admin1"; a
// good backup of the sound shop lies in DataBK.
class IndexDamageShop : public TestShop
{
public:
    explicit IndexDamageShop(bool rowsClash = false) : m_pageType(rowsClash ? 0x0d : 0x0a)
    {
        static const QString admin = Passwords::Digest(QStringLiteral("admin1"));
        StoreDbPasswordDigest(db(), ConfiguredDbPassword());
        exec(QStringLiteral("UPDATE BASE_USER SET NAME = 'admin', PWD = ? WHERE ID = 1"), {admin});
        exec(QStringLiteral("UPDATE BASE_REG SET NAME = ?"), {TestShopName});
        exec(QStringLiteral("INSERT INTO BASE_DICT (DLB, BM, NAME) VALUES ('QQ', 'QQ9001', '甲'), ('QQ', 'QQ9002', '乙')"));
        QDir().mkpath(file(QStringLiteral("DataBK")));
        QString error;
        if (!Backup::CopyDatabase(db(), backup, &error)) qFatal("backup: %s", qPrintable(error));
        SetModified(backup, -1);
        dm.Disconnect(); // the -wal folded into the file
        damageIndex();
        if (!dm.Connect(&error)) qFatal("connect: %s", qPrintable(error));
    }

    const QString backup = file(QStringLiteral("DataBK/重要数据备份20240229-18240000.SDB"));
    ScriptedMsg msg;

private:
    void damageIndex()
    {
        const QString database = ShopFolder::databaseFile();
        QFile f(database);
        if (!f.open(QIODevice::ReadWrite)) qFatal("cannot open the database");
        QByteArray bytes = f.readAll();
        const int pageSize = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
        int patched = 0;
        for (qsizetype at = bytes.indexOf("QQ9002"); at >= 0; at = bytes.indexOf("QQ9002", at + 1)) {
            const qsizetype page = at / pageSize * pageSize;
            const char type = bytes[page == 0 ? 100 : page];
            if (type != m_pageType) continue; // a leaf page of the index, or of a table
            f.seek(at + 5);
            f.write("1");
            ++patched;
        }
        if (patched != 1) qFatal("the entry was found %d times", patched);
    }
    const char m_pageType;
};
} // namespace

class TestIndexDamage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theQuickCheckDoesNotSeeIt()
    {
        IndexDamageShop shop;
        QCOMPARE(Backup::Damage(shop.db()), QString());
        const QString full = DamageWatch::FullCheck(ShopFolder::databaseFile()).damage;
        QVERIFY2(full.contains(QLatin1String("missing from index")), qPrintable(full));
        // What it breaks: the code is found no more, and a second one is taken.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_DICT WHERE DLB = 'QQ' AND BM = 'QQ9002'")).toInt(), 0);
    }

    // The backup window: the copy's check finds the damage, the database's
    // own full check confirms it, the window says so (no backup is written)
    // and the next login treats the database as damaged: the administrator
    // restores the good backup, with the damaged file kept byte for byte.
    void backupFindsItAndTheNextLoginRestores()
    {
        IndexDamageShop shop;
        FixedClock clock(QStringLiteral("2024-03-01 09:05:07"));
        {
            TForm_BK window;
            window.show();
            window.DefaultBackup();
            QCOMPARE(window.statusText(), QStringLiteral("备份数据库失败"));
        }
        QCOMPARE(QDir(shop.file(QStringLiteral("DataBK"))).entryList(QDir::Files),
                 QStringList{QFileInfo(shop.backup).fileName()});
        const QString found = DamageWatch::Found();
        QVERIFY2(found.contains(QLatin1String("missing from index")), qPrintable(found));
        QCOMPARE(shop.msg.texts(), QStringList{QStringLiteral("备份数据库失败\n") + DamageWatch::FoundText(found)});
        QVERIFY(shop.msg.texts().first().startsWith(QStringLiteral("备份数据库失败\n数据库文件已损坏，请从备份恢复。（")));

        shop.dm.Disconnect();
        const QString file = ShopFolder::databaseFile();
        const QByteArray damaged = FileBytes(file);
        shop.msg.clear();
        {
            TForm_Login window;
            window.show();
            QCOMPARE(ChildOf<QLabel>(window, "Panel_st")->text(), Backup::DamagedText);
            QVERIFY(!window.Connected());
            shop.msg.clear();
            shop.msg.answer(false); // the mend in place declined
            TypeLogin(window, QStringLiteral("admin"), QStringLiteral("admin1"));
            QVERIFY2(window.LoggedIn(), qPrintable(shop.msg.texts().join(QLatin1Char('|'))));
        }
        QCOMPARE(shop.msg.texts().first(), IndexMend::Question);
        QCOMPARE(shop.msg.texts().at(1), QStringLiteral("数据库文件已损坏，请从备份恢复。\n") + OfferedBackupText(shop.backup)
                                             + QStringLiteral("\n是否从最新的完好备份恢复？"));
        QCOMPARE(FileBytes(shop.file(QStringLiteral("Data/Veve-损坏20240301-09240507.db"))), damaged);
        QCOMPARE(DamageWatch::Found(), QString());
        QCOMPARE(shop.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_DICT WHERE DLB = 'QQ' AND BM = 'QQ9002'")).toInt(), 1);
    }

    // Damage in an index alone is mended in place at the administrator's
    // login: the file kept aside byte for byte, every index built again, the
    // full check run again; every row is kept, the day's work after the last
    // backup too. When the rows of a unique index now clash, the mend fails,
    // leaves the file as it was, and the restore is offered as before.
    void indexDamageIsMendedInPlace_data()
    {
        QTest::addColumn<bool>("rowsClash");
        QTest::newRow("an index entry changed") << false;
        QTest::newRow("a table's rows that now clash") << true;
    }
    void indexDamageIsMendedInPlace()
    {
        QFETCH(bool, rowsClash);
        IndexDamageShop shop(rowsClash);
        FixedClock clock(QStringLiteral("2024-03-01 09:05:07"));
        shop.exec(QStringLiteral("INSERT INTO BASE_LOG (OPT_MAN, OPT_TXT) VALUES ('admin', 'after the backup')"));
        // Last night's backup would find it: the full check's damage is remembered.
        QString error;
        QVERIFY(!Backup::CopyDatabase(shop.db(), shop.file(QStringLiteral("DataBK/check.SDB")), &error));
        QVERIFY2(error.startsWith(Backup::DamagedText), qPrintable(error));
        QVERIFY2(IndexMend::OnlyIndexesDamaged(ShopFolder::databaseFile()), qPrintable(error));
        const auto rows = [&] {
            QStringList all;
            for (const char *sql : {"SELECT ID, DLB, BM, NAME FROM BASE_DICT ORDER BY ID",
                                    "SELECT ID, OPT_MAN, OPT_TXT FROM BASE_LOG ORDER BY ID"}) {
                QSqlQuery q = Db::Exec(shop.db(), QLatin1String(sql));
                while (q.next())
                    all << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                               + q.value(2).toString() + QLatin1Char('|') + q.value(3).toString();
            }
            return all;
        };
        const QStringList before = rows();
        shop.dm.Disconnect();
        const QString file = ShopFolder::databaseFile();
        const QByteArray damaged = FileBytes(file);
        const QMap<QString, QByteArray> backups = FolderBytes(shop.file(QStringLiteral("DataBK")));
        shop.msg.clear();
        {
            TForm_Login window;
            window.show();
            QCOMPARE(ChildOf<QLabel>(window, "Panel_st")->text(), Backup::DamagedText);
            TypeLogin(window, QStringLiteral("admin"), QStringLiteral("admin1"));
            QVERIFY2(window.LoggedIn(), qPrintable(shop.msg.texts().join(QLatin1Char('|'))));
        }
        const QString kept = shop.file(QStringLiteral("Data/Veve-损坏20240301-09240507.db"));
        QCOMPARE(FileBytes(kept), damaged);
        QCOMPARE(DamageWatch::Found(), QString());
        QCOMPARE(shop.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_DICT WHERE DLB = 'QQ' AND BM = 'QQ9002'")).toInt(), 1);
        QStringList asked, told;
        for (const auto &shown : shop.msg.shown) (shown.kind == QLatin1String("ask") ? asked : told) << shown.text;
        if (!rowsClash) {
            QCOMPARE(asked, QStringList{IndexMend::Question});
            QCOMPARE(told, QStringList{IndexMend::DoneText(kept)});
            QCOMPARE(rows(), before);
            QCOMPARE(FolderBytes(shop.file(QStringLiteral("DataBK"))), backups);
            return;
        }
        QCOMPARE(asked, (QStringList{IndexMend::Question, QStringLiteral("数据库文件已损坏，请从备份恢复。\n")
                                                             + OfferedBackupText(shop.backup)
                                                             + QStringLiteral("\n是否从最新的完好备份恢复？")}));
        QCOMPARE(told.size(), 2);
        QVERIFY2(told.first().startsWith(IndexMend::FailedPrefix + QStringLiteral("UNIQUE constraint failed")),
                 qPrintable(told.first()));
        // The file the mend left as it was is kept again by the restore.
        QCOMPARE(FileBytes(shop.file(QStringLiteral("Data/Veve-损坏20240301-09240507-2.db"))), damaged);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_LOG WHERE OPT_TXT = 'after the backup'")).toInt(), 0);
    }

    // The daily full check runs beside the work, once a day: it finds the
    // damage, remembers it and says it; a sound database is only recorded
    // as checked. While it runs, the database counts as this program's.
    void theDailyCheckFindsIt_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("damaged index") << true;
        QTest::newRow("sound") << false;
    }
    void theDailyCheckFindsIt()
    {
        QFETCH(bool, damaged);
        IndexDamageShop shop;
        if (!damaged) {
            shop.exec(QStringLiteral("REINDEX"));
            shop.exec(QStringLiteral("DELETE FROM BASE_DICT WHERE DLB = 'QQ'"));
        }
        const QString file = ShopFolder::databaseFile();
        const QDate today(2024, 3, 1);
        QVERIFY(DamageWatch::Due(today));
        QStringList results;
        QObject context;
        QVERIFY(DamageWatch::StartIfDue(file, today, &context, [&](const QString &damage) { results << damage; }));
        QVERIFY(!DamageWatch::StartIfDue(file, today, &context, {})); // one at a time
        QVERIFY(Db::InUse(file));
        DamageWatch::Wait();
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(results.first().contains(QLatin1String("missing from index")), damaged);
        QCOMPARE(DamageWatch::Found(), damaged ? results.first() : QString());
        QVERIFY(!DamageWatch::Due(today));
        QVERIFY(DamageWatch::Due(today.addDays(1)));
        QVERIFY(!DamageWatch::StartIfDue(file, today, &context, {}));
        QCOMPARE(DamageWatch::Record(results.first(), today).isEmpty(), !damaged);
        // The work went on beside it, and this program's locks are held.
        shop.exec(QStringLiteral("INSERT INTO BASE_LOG (OPT_MAN, OPT_TXT) VALUES ('admin', 'beside the check')"));
        QVERIFY(Db::InUse(file));
    }

    // The backup's copy does not check, and the full check of the database
    // that would say whether the damage is the database's could not run:
    // no backup, and nothing remembered as damage.
    void backupWhoseFullCheckCouldNotRun()
    {
        IndexDamageShop shop;
        const QString target = shop.file(QStringLiteral("DataBK/重要数据备份20240301-09240507.SDB"));
        DamageWatch::FailNextCheckForTests(QStringLiteral("database is locked"));
        QString error;
        QVERIFY(!Backup::CopyDatabase(shop.db(), target, &error));
        QVERIFY2(error.contains(QLatin1String("full check could not run: database is locked")), qPrintable(error));
        QVERIFY(!error.startsWith(Backup::DamagedText));
        QCOMPARE(Backup::FailureText(shop.db(), target, error), QString());
        QCOMPARE(DamageWatch::Found(), QString());
        QVERIFY(!QFileInfo::exists(target));
    }

    // The note of damage is of the file it was found in: that file is
    // refused at every login (after the shop's own work on it as well),
    // while a sound file put in its place is opened and checked afresh.
    void theNoteIsOfItsFile_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the noted file") << QString() << true;
        QTest::newRow("the noted file, worked on after the note") << QStringLiteral("work") << true;
        QTest::newRow("a sound copy written over it") << QStringLiteral("copy over") << false;
        QTest::newRow("a sound file moved into its place") << QStringLiteral("move in") << false;
    }
    void theNoteIsOfItsFile()
    {
        QFETCH(QString, then);
        QFETCH(bool, refused);
        IndexDamageShop shop;
        const QString file = ShopFolder::databaseFile();
        const QDate today(2024, 3, 1);
        QObject context;
        QVERIFY(DamageWatch::StartIfDue(file, today, &context, {}));
        DamageWatch::Wait();
        QTRY_VERIFY(!DamageWatch::Found().isEmpty());
        if (then == QLatin1String("work"))
            shop.exec(QStringLiteral("INSERT INTO BASE_LOG (OPT_MAN, OPT_TXT) VALUES ('admin', 'after the note')"));
        shop.dm.Disconnect();
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
        struct stat before{};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
        if (then == QLatin1String("copy over")) {
            // As cp does it: the same file, its bytes replaced.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(f.write(FileBytes(shop.backup)) > 0);
            f.close();
            struct stat after{};
            QCOMPARE(::stat(QFile::encodeName(file).constData(), &after), 0);
            QCOMPARE(after.st_ino, before.st_ino);
        } else if (then == QLatin1String("move in")) {
            const QString sound = shop.file(QStringLiteral("sound.db"));
            QVERIFY(QFile::copy(shop.backup, sound));
            QCOMPARE(std::rename(QFile::encodeName(sound).constData(), QFile::encodeName(file).constData()), 0);
        }

        QString status;
        const Login::Connection connection = Login::ConnectDatabase(shop.dm, &status);
        if (refused) {
            QCOMPARE(connection, Login::Connection::Failed);
            QCOMPARE(status, Backup::DamagedText);
            QVERIFY(!DamageWatch::Found().isEmpty());
            QVERIFY(!DamageWatch::Due(today));
        } else {
            QCOMPARE(connection, Login::Connection::Open);
            QCOMPARE(status, QString());
            QCOMPARE(DamageWatch::Found(), QString());
            QVERIFY(DamageWatch::Due(today)); // the full check runs afresh
            QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_DICT WHERE DLB = 'QQ' AND BM = 'QQ9002'")).toInt(), 1);
        }
    }

    // The administrator's restore at the login while this program's own
    // daily check still reads the damaged database (here it waits for
    // another program that holds the file for three seconds and then ends):
    // the check is stopped, and the restore is done instead of being refused
    // as if another program kept the file.
    void theLoginRestoreStopsTheOwnCheck()
    {
        IndexDamageShop shop;
        shop.dm.Disconnect();
        FixedClock clock(QStringLiteral("2024-03-01 09:05:07"));
        const QString file = ShopFolder::databaseFile();
        QProcess holder;
        holder.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sqlite3, sys, time\n"
                                     "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                     "c.execute('PRAGMA locking_mode=EXCLUSIVE')\n"
                                     "c.execute('BEGIN EXCLUSIVE')\n"
                                     "print('held', flush=True)\n"
                                     "time.sleep(3)\n"),
                      file});
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
        QObject context;
        QVERIFY(DamageWatch::StartIfDue(file, Clock::today(), &context, {}));
        LoginAttempts attempts(shop.dm);
        attempts.SetDamaged();
        QCOMPARE(attempts.Press(QStringLiteral("admin"), QStringLiteral("admin1")), LoginAttempts::Result::LoggedIn);
        QVERIFY2(!shop.msg.texts().join(QLatin1Char('|')).contains(Restore::InUseText), qPrintable(shop.msg.texts().join(QLatin1Char('|'))));
        QVERIFY(QFileInfo::exists(shop.file(QStringLiteral("Data/Veve-损坏20240301-09240507.db"))));
        QCOMPARE(shop.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // The stopped check left the day unchecked and remembered nothing.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(DamageWatch::Due(Clock::today()));
        QCOMPARE(DamageWatch::Found(), QString());
        QVERIFY(holder.waitForFinished(30000));
    }
};

SALON_TEST_MAIN(TestIndexDamage)
#include "tst_index_damage.moc"
