// The daily full check beside the work: closing the shop's connection while
// it runs stops it first, so the -wal is folded as at any close and the next
// start is no crash start; a check that could not run (the database held by
// another program) is no damage and leaves the day unchecked.
#include "core/DamageWatch.h"
#include "core/DatabaseFile.h"
#include "core/ErrorLog.h"
#include "core/ShopFolder.h"
#include "support/TestShop.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

namespace {
// Another program holding the shop's database in SQLite's exclusive locking
// mode: no other connection can read it until its input closes.
const char *const ExclusiveHolder = R"py(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute('PRAGMA locking_mode=EXCLUSIVE')
c.execute('BEGIN EXCLUSIVE')
c.execute("INSERT INTO BASE_LOG (OPT_MAN, OPT_TXT) VALUES ('holder', 'exclusive')")
print('held', flush=True)
sys.stdin.readline()
c.execute('COMMIT')
)py";

// The handlers the check's end queued on this thread have run.
void settle()
{
    DamageWatch::Wait();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString ErrorLogText()
{
    QFile f(ErrorLog::filePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

class TestDamageWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A shop big enough that its full check takes a while: the program
    // closes (or the shift changes) while the check reads the database.
    void closingDuringTheCheck()
    {
        TestShop shop;
        const QString file = ShopFolder::databaseFile();
        shop.exec(QStringLiteral("CREATE TABLE BULK (ID INTEGER PRIMARY KEY, A TEXT, B TEXT)"));
        shop.exec(QStringLiteral("CREATE INDEX BULK_A ON BULK (A)"));
        shop.exec(QStringLiteral("CREATE INDEX BULK_B ON BULK (B)"));
        shop.exec(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 200000) "
                                 "INSERT INTO BULK (A, B) SELECT printf('%08d-%s', I, hex(randomblob(20))), "
                                 "hex(randomblob(40)) FROM N"));
        shop.exec(QStringLiteral("INSERT INTO BASE_LOG (OPT_MAN, OPT_TXT) VALUES ('admin', 'the last work')"));
        QVERIFY(Db::WalHoldsPages(file));

        const QDate today(2024, 3, 1);
        QStringList results;
        QObject context;
        QVERIFY(DamageWatch::StartIfDue(file, today, &context, [&](const QString &damage) { results << damage; }));
        QTest::qWait(150); // the check reads the database now
        shop.dm.Disconnect();

        // The -wal was folded into the file as at any close: no crash start.
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
        QVERIFY(!Db::LeftUnclosed(file));
        // The check was stopped: nothing found, the day still unchecked.
        settle();
        QCOMPARE(results, QStringList());
        QCOMPARE(DamageWatch::Found(), QString());
        QVERIFY(DamageWatch::Due(today));

        // The next login's check runs to its end.
        QString error;
        QVERIFY2(shop.dm.Connect(&error), qPrintable(error));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_LOG WHERE OPT_TXT = 'the last work'")).toInt(), 1);
        QVERIFY(DamageWatch::StartIfDue(file, today, &context, [&](const QString &damage) { results << damage; }));
        settle();
        QCOMPARE(results, QStringList{QString()});
        QVERIFY(!DamageWatch::Due(today));
    }

    // A check that could not run says nothing of the file: not remembered
    // as damage, the day left unchecked (the check runs again), the reason
    // in error.log.
    void aCheckThatCouldNotRun_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("error");
        QTest::newRow("held by another program") << true << QStringLiteral("database is locked");
        QTest::newRow("an error of the disk") << false << QStringLiteral("disk I/O error");
    }
    void aCheckThatCouldNotRun()
    {
        QFETCH(bool, held);
        QFETCH(QString, error);
        TestShop shop;
        const QString file = ShopFolder::databaseFile();
        shop.dm.Disconnect();
        const QDate today(2024, 3, 1);
        QProcess holder;
        if (held) {
            holder.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(ExclusiveHolder), file});
            QVERIFY(holder.waitForReadyRead(30000));
            QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
        } else {
            DamageWatch::FailNextCheckForTests(error);
        }
        QStringList results;
        QObject context;
        QVERIFY(DamageWatch::StartIfDue(file, today, &context, [&](const QString &damage) { results << damage; }));
        settle();
        QCOMPARE(results, QStringList());
        QCOMPARE(DamageWatch::Found(), QString());
        QVERIFY(DamageWatch::Due(today));
        QVERIFY2(ErrorLogText().contains(QStringLiteral("the daily full check could not run: ") + error),
                 qPrintable(ErrorLogText()));
        if (held) {
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(30000));
        }

        // The login after it opens the database, and the check runs again.
        QString why;
        QVERIFY2(shop.dm.Connect(&why), qPrintable(why));
        QVERIFY(DamageWatch::StartIfDue(file, today, &context, [&](const QString &damage) { results << damage; }));
        settle();
        QCOMPARE(results, QStringList{QString()});
        QVERIFY(!DamageWatch::Due(today));
    }

    // SQLite's own verdict that the file is no database is damage, said as
    // SQLite says it.
    void sqliteVerdictIsDamage()
    {
        TempShop shop;
        const QString file = shop.file(QStringLiteral("Veve.db"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
        f.close();
        const DamageWatch::Verdict verdict = DamageWatch::FullCheck(file);
        QVERIFY(verdict.ran());
        QCOMPARE(verdict.damage, QStringLiteral("file is not a database"));
    }
};

SALON_TEST_MAIN(TestDamageWatch)
#include "tst_damage_watch.moc"
