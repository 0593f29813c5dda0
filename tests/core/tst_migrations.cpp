// Schema versions: an older shop database is checked, backed up and migrated
// when it is opened; anything else that is not this version is refused and
// left as it was.
#include "core/Database.h"
#include "core/DatabaseFile.h"
#include "core/Login.h"
#include "core/Unit_DM.h"
#include "core/Maintenance.h"
#include "core/Restore.h"
#include "core/Schema.h"
#include "core/ShopFolder.h"
#include "support/DamagedShop.h"
#include "support/TestShop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

namespace {
QByteArray readFile(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs statements on a file with a plain connection, as another program would.
void alter(const QString &file, const QStringList &statements)
{
    {
        QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        plain.setDatabaseName(file);
        if (!plain.open()) qFatal("cannot open %s", qPrintable(file));
        QSqlQuery q(plain);
        for (const QString &sql : statements)
            if (!q.exec(sql)) qFatal("%s", qPrintable(sql));
        plain.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
}

QStringList tablesOf(const QSqlDatabase &db)
{
    QStringList names;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                              "AND name <> 'sqlite_sequence' ORDER BY name"));
    while (q.next()) names << q.value(0).toString();
    return names;
}

QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QStringList names;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (q.next()) names << q.value(0).toString();
    return names;
}

// Every row of every table, restricted to the columns of `layout` (table ->
// columns), each value with its type, in key order.
QMap<QString, QStringList> contentsOf(const QSqlDatabase &db, const QMap<QString, QStringList> &layout)
{
    QMap<QString, QStringList> all;
    for (auto it = layout.begin(); it != layout.end(); ++it) {
        QStringList rows;
        QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY rowid")
                                       .arg(it.value().join(QStringLiteral("\", \"")), it.key()));
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << QString::fromLatin1(q.value(i).typeName()) + QLatin1Char(':') + q.value(i).toString();
            rows << r.join(QLatin1Char('|'));
        }
        all.insert(it.key(), rows);
    }
    return all;
}

// The schema as SQLite keeps it, every object's statement.
QStringList schemaOf(const QSqlDatabase &db)
{
    QStringList objects;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT type || ' ' || name || ': ' || COALESCE(sql, '') "
                                              "FROM sqlite_master ORDER BY type, name"));
    while (q.next()) objects << q.value(0).toString();
    return objects;
}

QStringList backupsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.SDB")}, QDir::Files, QDir::Name);
}

// A version-1 shop in a temporary shop folder.
struct OldShop : TempShop
{
    FixedClock clock{QStringLiteral("2026-03-05 08:30:00")};
    OldShop() { WriteVersion1Shop(ShopFolder::databaseFile()); }
    QString database() const { return ShopFolder::databaseFile(); }
    QString backupFolder() const { return file(QStringLiteral("DataBK")); }
};
} // namespace

class TestMigrations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void versionIsTheHighestMigration()
    {
        const QList<Schema::Migration> all = Schema::Migrations();
        QVERIFY(!all.isEmpty());
        QCOMPARE(Schema::Version(), all.last().number);
        QVERIFY(all.first().number >= 2);
        for (qsizetype i = 1; i < all.size(); ++i) QVERIFY(all[i - 1].number < all[i].number);
    }

    // The old shop, as the program opens it: the password admits it, the
    // copy before is written and checked, the migrations run, and every row
    // of every table is there as it was; the administrator logs in.
    void version1ShopIsBackedUpAndMigrated()
    {
        OldShop shop;
        QMap<QString, QStringList> layout;
        QMap<QString, QStringList> before;
        {
            QString error;
            const QSqlDatabase old = Db::OpenCopy(shop.database(), QStringLiteral("old"), &error);
            QVERIFY2(old.isValid(), qPrintable(error));
            QCOMPARE(Schema::DatabaseVersion(old), 1);
            for (const QString &table : tablesOf(old)) layout.insert(table, columnsOf(old, table));
            before = contentsOf(old, layout);
        }
        Db::Close(QStringLiteral("old"));
        QVERIFY(before.value(QStringLiteral("XS_DAN")).size() == 2);
        QVERIFY(before.value(QStringLiteral("BASE_KH")).size() == 1);

        TDM dm;
        DM = &dm;
        ScriptedMsg msg;
        QCOMPARE(Login::ConnectDatabase(dm), Login::Connection::Open);
        QVERIFY(msg.shown.isEmpty());
        QCOMPARE(Schema::DatabaseVersion(dm.db()), Schema::Version());
        QCOMPARE(contentsOf(dm.db(), layout), before);
        QCOMPARE(Db::Scalar(dm.db(), QStringLiteral("SELECT COUNT(*) FROM XS_DAN WHERE VER = 0")).toInt(), 2);
        // The open debts are totalled through their partial indexes (as the
        // dashboard asks, the index of every bill by state kept out), and one
        // card's debts are still looked up by its card number.
        auto plan = [&dm](const QString &sql) {
            QSqlQuery q = Db::Exec(dm.db(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
            return q.next() ? q.value(3).toString() : QString();
        };
        for (const auto &[sql, used] :
             {std::pair{"SELECT COUNT(*), SUM(M_KQ) FROM XS_DAN WHERE +DSTATUS = '1002' AND M_KQ > 0",
                        "COVERING INDEX XS_DAN_OPEN_DEBT"},
              std::pair{"SELECT SUM(KQKM) FROM KHCARD_LOG WHERE KQKM > 0", "COVERING INDEX KHCARD_LOG_OPEN_DEBT"},
              std::pair{"SELECT COUNT(*) FROM XS_DAN WHERE CARDNO = 'A1' AND DSTATUS = '1002' AND M_KQ > 0",
                        "XS_DAN_OPEN_DEBT (CARDNO=? AND DSTATUS=? AND M_KQ>?)"},
              std::pair{"SELECT COUNT(*) FROM KHCARD_LOG WHERE CARDNO = 'A1' AND KQKM > 0",
                        "KHCARD_LOG_OPEN_DEBT (CARDNO=? AND KQKM>?)"}}) {
            const QString shown = plan(QString::fromLatin1(sql));
            QVERIFY2(shown.contains(QLatin1String(used)), qPrintable(shown));
        }
        QCOMPARE(Db::Scalar(dm.db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

        const QStringList copies = backupsIn(shop.backupFolder());
        QCOMPARE(copies, QStringList{QStringLiteral("升级前备份V1-20260305-08243000.SDB")});
        const QString copy = shop.backupFolder() + QLatin1Char('/') + copies.first();
        QCOMPARE(Backup::CheckFile(copy, true), QString());
        {
            QString error;
            const QSqlDatabase old = Db::OpenCopy(copy, QStringLiteral("copy"), &error);
            QCOMPARE(Schema::DatabaseVersion(old), 1);
            QCOMPARE(contentsOf(old, layout), before);
        }
        Db::Close(QStringLiteral("copy"));

        LoginAttempts login(dm);
        QCOMPARE(login.CheckLogin(QStringLiteral("admin"), QStringLiteral("admin1")), 1);

        // The migrated database has the schema of a new one.
        QTemporaryDir fresh;
        QString error;
        QVERIFY(Schema::CreateDatabase(fresh.filePath(QStringLiteral("new.db")), &error));
        {
            const QSqlDatabase made = Db::OpenCopy(fresh.filePath(QStringLiteral("new.db")), QStringLiteral("new"), &error);
            QCOMPARE(schemaOf(dm.db()), schemaOf(made));
            QCOMPARE(Schema::DatabaseVersion(made), Schema::Version());
        }
        Db::Close(QStringLiteral("new"));

        // Opened again: nothing more to do, no further copy.
        dm.Disconnect();
        QCOMPARE(Login::ConnectDatabase(dm), Login::Connection::Open);
        QCOMPARE(backupsIn(shop.backupFolder()).size(), 1);
        DM = nullptr;
    }

    // Files the program must not take for an older shop database: each is
    // refused by the connection factory itself and not a byte of it changes.
    void refusedFilesAreLeftAsTheyWere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("version 1 without the shop's tables") << "foreign" << "不是本软件的数据库";
        QTest::newRow("a shop of another installation") << "password" << "数据库密码不符";
        QTest::newRow("newer than the program") << "newer" << "数据库版本(99)";
        QTest::newRow("version 0") << "zero" << "数据库版本(0)";
    }
    void refusedFilesAreLeftAsTheyWere()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        OldShop shop;
        if (kind == QLatin1String("foreign")) {
            QVERIFY(QFile::remove(shop.database()));
            alter(shop.database(), {QStringLiteral("CREATE TABLE NOTES (A)"), QStringLiteral("PRAGMA user_version = 1")});
        }
        if (kind == QLatin1String("password")) WriteIni(QStringLiteral("DB"), QStringLiteral("Password"), QStringLiteral("other"));
        if (kind == QLatin1String("newer")) alter(shop.database(), {QStringLiteral("PRAGMA user_version = 99")});
        if (kind == QLatin1String("zero")) alter(shop.database(), {QStringLiteral("PRAGMA user_version = 0")});
        const QByteArray bytes = readFile(shop.database());

        QString error;
        QVERIFY(!Db::Open(shop.database(), QStringLiteral("t"), &error).isValid());
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(readFile(shop.database()), bytes);
        QVERIFY(!QFile::exists(shop.database() + QStringLiteral("-wal")));
        QCOMPARE(backupsIn(shop.backupFolder()), QStringList());
    }

    // A migration that cannot run leaves the database as it was, writes no
    // copy of it, and the program says why it does not open it: tables that
    // refuse their version's migrations (some program of the past put the
    // column there already) are damage; another program holding the
    // database is an upgrade that failed.
    void failedMigrationChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("a column of a later version") << "column" << Backup::DamagedText;
        QTest::newRow("held by another program") << "held" << "数据库升级失败，数据库未改动，无法打开：";
    }
    void failedMigrationChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        OldShop shop;
        if (kind == QLatin1String("column"))
            alter(shop.database(), {QStringLiteral("ALTER TABLE XS_DAN ADD COLUMN VER TEXT")});
        const QByteArray bytes = readFile(shop.database());
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        if (kind == QLatin1String("held")) {
            other.setDatabaseName(shop.database());
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));
        }

        TDM dm;
        ScriptedMsg msg;
        QString status;
        QCOMPARE(Login::ConnectDatabase(dm, &status), Login::Connection::Failed);
        QVERIFY(!dm.Connected());
        QCOMPARE(msg.shown.size(), 1);
        QVERIFY2(msg.last().startsWith(said), qPrintable(msg.last()));
        if (kind == QLatin1String("column")) {
            QCOMPARE(status, Backup::DamagedText);
        } else {
            QVERIFY2(msg.last().contains(QStringLiteral("locked")), qPrintable(msg.last()));
        }
        if (other.isOpen()) QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QCOMPARE(readFile(shop.database()), bytes);
        QCOMPARE(backupsIn(shop.backupFolder()), QStringList());
    }

    // A sound shop whose header's version reads 2 while its tables are of
    // this version: the migrations from 2 refuse them. The database counts
    // as damaged: no copy of it is written, at the first start or the
    // second, and the administrator is offered the restore of the good
    // backup in DataBK/, which brings the shop back.
    void versionFieldOlderThanTheTables()
    {
        OldShop shop;
        TDM dm;
        DM = &dm;
        ScriptedMsg msg;
        QCOMPARE(Login::ConnectDatabase(dm), Login::Connection::Open);
        SetModified(shop.backupFolder() + QStringLiteral("/升级前备份V1-20260305-08243000.SDB"), -2);
        const QString good = shop.backupFolder() + QStringLiteral("/重要数据备份20260304-18240000.SDB");
        QString error;
        QVERIFY2(Backup::CopyDatabase(dm.db(), good, &error), qPrintable(error));
        dm.Disconnect();
        alter(shop.database(), {QStringLiteral("PRAGMA user_version = 2")});
        const QStringList backups = backupsIn(shop.backupFolder());
        const QByteArray bytes = readFile(shop.database());

        msg.clear();
        for (int start = 1; start <= 2; ++start) {
            QString status;
            QCOMPARE(Login::ConnectDatabase(dm, &status), Login::Connection::Failed);
            QCOMPARE(status, Backup::DamagedText);
            QCOMPARE(msg.texts().size(), 1);
            QVERIFY2(msg.last().startsWith(Backup::DamagedText + QStringLiteral("\n最新的完好备份：") + good + QLatin1Char('\n')),
                     qPrintable(msg.last()));
            QCOMPARE(backupsIn(shop.backupFolder()), backups);
            QCOMPARE(readFile(shop.database()), bytes);
            // The trial taken back leaves nothing that looks like a crash.
            QVERIFY(!Db::LeftUnclosed(shop.database()));
            msg.clear();
        }

        LoginAttempts login(dm);
        login.SetDamaged();
        QCOMPARE(login.Press(QStringLiteral("admin"), QStringLiteral("admin1")), LoginAttempts::Result::LoggedIn);
        QStringList asked;
        for (const auto &shown : msg.shown)
            if (shown.kind == QLatin1String("ask")) asked << shown.text;
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().endsWith(Restore::LoginQuestion), qPrintable(asked.first()));
        QVERIFY(dm.Connected());
        QCOMPARE(Schema::DatabaseVersion(dm.db()), Schema::Version());
        QCOMPARE(readFile(shop.file(QStringLiteral("Data/Veve-损坏20260305-08243000.db"))), bytes);
        QCOMPARE(backupsIn(shop.backupFolder()), backups);
        DM = nullptr;
    }

    // All pending migrations run in one transaction: a failure in a later one
    // takes back the earlier ones and the version.
    void pendingMigrationsAreOneTransaction()
    {
        OldShop shop;
        const QString name = QStringLiteral("raw");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(shop.database());
            QVERIFY(db.open());
            const QList<Schema::Migration> failing = {
                {2, QStringLiteral("002_a.sql"), "CREATE TABLE A (X); INSERT INTO A VALUES (1);"},
                {3, QStringLiteral("003_b.sql"), "CREATE TABLE B (X); INSERT INTO NOWHERE VALUES (1);"},
            };
            QString error;
            QVERIFY(!Schema::ApplyMigrations(db, failing, &error));
            QVERIFY2(error.startsWith(QStringLiteral("003_b.sql: ")), qPrintable(error));
            QCOMPARE(Schema::DatabaseVersion(db), 1);
            QVERIFY(!tablesOf(db).contains(QStringLiteral("A")));

            const QList<Schema::Migration> sound = {failing[0], {5, QStringLiteral("005_c.sql"), "CREATE TABLE C (X);"}};
            QVERIFY(Schema::ApplyMigrations(db, sound, &error));
            QCOMPARE(Schema::DatabaseVersion(db), 5);
            QVERIFY(tablesOf(db).contains(QStringLiteral("A")) && tablesOf(db).contains(QStringLiteral("C")));
            // Only those above the version run: again, nothing happens.
            QVERIFY(Schema::ApplyMigrations(db, sound, &error));
            QCOMPARE(Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM A")).toInt(), 1);
        }
        Db::Close(name);
    }
};

SALON_TEST_MAIN(TestMigrations)
#include "tst_migrations.moc"
