/*
 * Builds the SQLite files that the damage tests work on: a damaged shop unpacked from a compressed
 * fixture, and a sound backup made from the template or from a version 1 shop. Both writers
 * prepare the file first and then edit it through RawExec, sharing the helpers that set users,
 * shop and facts, so that the backup matches the damaged shop. A step that fails ends the test
 * program through qFatal. The remaining functions read files back or set their times for
 * comparison.
 */
#include "support/DamagedShop.h"

#include "core/DbPassword.h"
#include "core/Passwords.h"
#include "core/Schema.h"
#include "support/TestShop.h"
#include "support/UserDigests.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace {
// Statements run on a plain connection of the file, which is closed after.
void RawExec(const QString &file, const std::function<void(QSqlDatabase &db)> &work)
{
    // One fixed connection name serves every call, so `work` must not call RawExec again.
    const QString name = QStringLiteral("raw-fixture");
    {
        // This handle must be destroyed before removeDatabase runs, hence the inner block; `work`
        // must keep no copy of it and no open query.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        raw.setDatabaseName(file);
        if (!raw.open()) qFatal("cannot open %s", qPrintable(file));
        work(raw);
        raw.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void Run(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    // Takes a single statement, as the SQLite driver runs one per query; values bind to the "?"
    // marks in order.
    QSqlQuery q(db);
    if (!q.prepare(sql)) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    for (const QVariant &v : values) q.addBindValue(v);
    if (!q.exec()) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

void SetTestUsers(QSqlDatabase &db)
{
    Run(db, QStringLiteral("UPDATE BASE_USER SET NAME = 'admin', PWD = ? WHERE ID = 1"), {UserDigests::Admin()});
    // Clears ids 2 and 3 first, so the insert below meets no rows already holding them.
    Run(db, QStringLiteral("DELETE FROM BASE_USER WHERE ID IN (2, 3)"));
    Run(db, QStringLiteral("INSERT INTO BASE_USER (ID, NAME, PWD, QX) VALUES (2, 'cashier', ?, ?), (3, 'keeper', ?, ?)"),
        {UserDigests::Cashier(), QStringLiteral("收银管理\r\n前台收银"), UserDigests::Stylist(),
         QStringLiteral("系统设置\r\n数据恢复")});
}
// The shop both the damaged database and its backups are of.
void SetTestShop(QSqlDatabase &db)
{
    Run(db, QStringLiteral("UPDATE BASE_REG SET NAME = ?"), {TestShopName});
    if (db.tables().contains(QStringLiteral("SHOP_ID")))
        Run(db, QStringLiteral("UPDATE SHOP_ID SET UID = ?"), {TestShopUid});
}
// The facts of the test shop that its identity records (SHOP_FACTS) and
// its backups from before the identity hold: the digest of the
// installation's password (made once: hashing costs), phone and address.
void SetTestFacts(QSqlDatabase &db)
{
    // The password configured at the first call counts for the whole process, so all files written
    // by one test program hold the same digest.
    static const QString digest = Passwords::Digest(ConfiguredDbPassword());
    Run(db, QStringLiteral("INSERT OR REPLACE INTO DB_KEY (ID, DIGEST) VALUES (1, ?)"), {digest});
    Run(db, QStringLiteral("UPDATE BASE_REG SET DTEL = '010-8888', DADDR = '示范路1号'"));
}
} // namespace

void WriteDamagedShop(const QString &file, bool currentVersion)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!TestSupport::GunzipFixture(QStringLiteral("shopdb-damaged-page10.db.gz"), file))
        qFatal("cannot unpack the damaged shop");
    RawExec(file, [&](QSqlDatabase &db) {
        SetTestUsers(db);
        // Leaves only the lambda; RawExec still closes the connection.
        if (!currentVersion) return;
        // DB_KEY must already exist in the version 1 schema, since this runs before the
        // migrations, which then find the facts in place.
        SetTestFacts(db);
        for (const Schema::Migration &m : Schema::Migrations()) {
            QString sql = QString::fromUtf8(m.sql);
            // Comments go before the split, since a semicolon inside one would cut a statement in
            // two. The split knows no SQL quoting, so a migration may hold neither "--" nor ";"
            // within a string, nor a trigger body.
            sql.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
            for (const QString &statement : sql.split(QLatin1Char(';')))
                if (!statement.trimmed().isEmpty()) Run(db, statement);
        }
        Run(db, QStringLiteral("PRAGMA user_version = %1").arg(Schema::Version()));
        // Comes after the migrations because SetTestShop fills SHOP_ID only where that table
        // exists.
        SetTestShop(db);
    });
}

void WriteGoodBackup(const QString &file, bool version1)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (version1) {
        WriteVersion1Shop(file);
    } else {
        // QFile::copy does not overwrite, so an earlier file has to go first.
        QFile::remove(file);
        if (!QFile::copy(TestShop::templateFile(), file)) qFatal("cannot copy the template");
        // The copy takes over the template's permissions; the edits below need it writable.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    RawExec(file, [&](QSqlDatabase &db) {
        SetTestUsers(db);
        SetTestShop(db);
        SetTestFacts(db);
        Run(db, QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO) VALUES ('K900', '备份会员', '9900')"));
        // Leaving WAL mode folds the log into the database and removes the -wal file, so this
        // comes after the edits.
        Run(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
    });
}

QString OfferedBackupText(const QString &file, const QString &shopName)
{
    // The day is read from the file's modification time, so call SetModified before this, not
    // after.
    return QStringLiteral("最新的完好备份：") + file + QStringLiteral("\n备份中的店名：") + shopName
         + QStringLiteral("，备份日期：") + QFileInfo(file).lastModified().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QByteArray FileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QMap<QString, QByteArray> FolderBytes(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Subfolders are not entered. The map is keyed by name, so two snapshots of a folder compare
    // with ==.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, FileBytes(QDir(folder).filePath(name)));
    return files;
}

void SetModified(const QString &file, int days)
{
    // The time can be set only on an open file; ReadWrite keeps its content. Negative `days` give
    // a past time.
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite)
        || !f.setFileTime(QDateTime::currentDateTime().addDays(days), QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(file));
}
