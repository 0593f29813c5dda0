#include "core/Schema.h"

#include "core/Clock.h"
#include "core/Database.h"
#include "core/DbPassword.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <algorithm>
#include <sqlite3.h>

// The schema files are a resource of this static library.
static void initSchemaResource()
{
    // The macro declares a function, so it has to stand outside any namespace. Without it the
    // linker may drop the resource of a static library, and the schema folders would list as
    // empty.
    Q_INIT_RESOURCE(schema);
}

namespace {
const QString SchemaFolder = QStringLiteral(":/schema");
const QString MigrationFolder = QStringLiteral(":/schema/migrations");

QByteArray readResource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("cannot read"), path);
    return f.readAll();
}

// Runs a whole script (statements, triggers with their own semicolons).
// SQLite's primary result code of a failure goes to *failed.
void execScript(const QSqlDatabase &db, const QString &name, const QByteArray &sql, int *failed = nullptr)
{
    // The script goes straight to SQLite because a QSqlQuery runs one statement at a time. It uses
    // the same connection, so it belongs to the transaction the caller has open.
    const QVariant v = db.driver()->handle();
    sqlite3 *h = *static_cast<sqlite3 *const *>(v.constData());
    char *message = nullptr;
    if (const int rc = sqlite3_exec(h, sql.constData(), nullptr, nullptr, &message); rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(message ? message : "unknown error");
        // SQLite allocated the text, so it is freed here, after the copy and before the throw.
        sqlite3_free(message);
        // The low byte of an extended code is the primary one: 2067 (a unique constraint) gives
        // 19, SQLITE_CONSTRAINT.
        if (failed) *failed = rc & 0xFF;
        throw DbError(why, name, QString::number(rc));
    }
}

// The tables that the version-1 files create.
const QStringList &shopTables()
{
    static const QStringList tables = [] {
        QStringList names;
        // Captures the bare name, so "create table if not exists Foo (" yields FOO. Tables made by
        // migrations are not collected: an older database may rightly lack them.
        static const QRegularExpression create(QStringLiteral("CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        for (const QString &name : Schema::Files()) {
            const QString sql = QString::fromUtf8(readResource(SchemaFolder + QLatin1Char('/') + name));
            for (auto it = create.globalMatch(sql); it.hasNext();) names.append(it.next().captured(1).toUpper());
        }
        return names;
    }();
    return tables;
}

QString versionMismatch(int found)
{
    return QStringLiteral("数据库版本(%1)与本软件所需的版本(%2)不符，无法打开。").arg(found).arg(Schema::Version());
}

// These texts are also marks: IsUpgradeFailure and IsTablesMismatch test how a message begins, so
// Upgrade must put them first.
const QString UpgradeFailed = QStringLiteral("数据库升级失败，数据库未改动，无法打开：");
const QString TablesMismatch = QStringLiteral("数据库的表与其版本号不符");

// Applies the migrations above the database's version in one transaction,
// committed only with `keep` (else a trial, rolled back). On a failure the
// reason goes to *error, and *mismatch tells whether a migration's own
// statements were refused by the tables (one that exists already, one that
// is missing, a clashing row) or the file read as damaged, rather than the
// database being busy, full or unwritable.
bool runMigrations(const QSqlDatabase &db, const QList<Schema::Migration> &migrations, bool keep, QString *error,
                   bool *mismatch = nullptr)
{
    if (mismatch) *mismatch = false;
    // Stays empty until a migration starts, so an error before that is reported without a script
    // name.
    QString step;
    int failed = SQLITE_OK;
    try {
        Transaction t(db);
        // Read inside the write transaction: another program may have
        // brought the database up meanwhile.
        const int found = Schema::DatabaseVersion(db);
        if (found < 1) throw DbError(QStringLiteral("无法读取数据库版本。"), QStringLiteral("PRAGMA user_version"));
        int reached = found;
        for (const Schema::Migration &m : migrations) {
            // With the database at 3 and migrations 2, 4 and 7, 2 is skipped, 4 and 7 run, and the
            // version becomes 7. The list must be ascending, since the last one run sets the
            // version.
            if (m.number <= found) continue;
            step = m.name;
            execScript(db, m.name, m.sql, &failed);
            reached = m.number;
        }
        if (reached == found) return true;
        Db::Exec(db, QStringLiteral("PRAGMA user_version = %1").arg(reached));
        if (keep) t.commit();
    } catch (const DbError &e) {
        if (error) *error = (step.isEmpty() ? QString() : step + QStringLiteral(": ")) + e.message();
        // `failed` is set only by execScript. A lock met while the transaction begins leaves it at
        // SQLITE_OK and so does not count as a mismatch by itself.
        if (mismatch)
            *mismatch = e.damaged() || failed == SQLITE_ERROR || failed == SQLITE_CONSTRAINT;
        return false;
    }
    return true;
}
} // namespace

QList<Schema::Migration> Schema::Migrations()
{
    initSchemaResource();
    static const QList<Migration> all = [] {
        QList<Migration> list;
        static const QRegularExpression pattern(QStringLiteral("^(\\d+)_\\w+\\.sql$"));
        for (const QString &name : QDir(MigrationFolder).entryList({QStringLiteral("*.sql")}, QDir::Files)) {
            const auto m = pattern.match(name);
            // A bad name or number is a mistake in the build, not in a shop's data, so the program
            // stops at once.
            if (!m.hasMatch()) qFatal("badly named migration %s", qPrintable(name));
            list.append({m.captured(1).toInt(), name, readResource(MigrationFolder + QLatin1Char('/') + name)});
        }
        // The folder lists by name, where "10_a.sql" comes before "9_b.sql"; Version() and
        // runMigrations need the order of the numbers.
        std::sort(list.begin(), list.end(), [](const Migration &a, const Migration &b) { return a.number < b.number; });
        // After sorting, equal numbers are neighbours, so comparing with the one before finds each
        // duplicate. Number 1 belongs to the base files.
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].number < 2 || (i > 0 && list[i].number == list[i - 1].number))
                qFatal("migration %s: its number must be 2 or above and its own", qPrintable(list[i].name));
        return list;
    }();
    return all;
}

int Schema::Version()
{
    const QList<Migration> all = Migrations();
    return all.isEmpty() ? 1 : all.last().number;
}

int Schema::DatabaseVersion(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) return -1;
    return q.value(0).toInt();
}

QString Schema::CheckVersion(const QSqlDatabase &db)
{
    const int found = DatabaseVersion(db);
    if (found < 0) return QStringLiteral("无法读取数据库版本。");
    return found == Version() ? QString() : versionMismatch(found);
}

QString Schema::CheckOpenable(const QSqlDatabase &db)
{
    const int found = DatabaseVersion(db);
    if (found < 0) return QStringLiteral("无法读取数据库版本。");
    // With the program at 7, versions 1 to 7 pass; 0, which SQLite gives a file that never had a
    // version set, and 8 are refused.
    return found >= 1 && found <= Version() ? QString() : versionMismatch(found);
}

QString Schema::CheckShopTables(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT UPPER(name) FROM sqlite_master WHERE type = 'table'")))
        return QStringLiteral("无法读取数据库的表。");
    QSet<QString> present;
    while (q.next()) present.insert(q.value(0).toString());
    QStringList missing;
    for (const QString &table : shopTables())
        if (!present.contains(table)) missing.append(table);
    if (missing.isEmpty()) return {};
    // Names at most five tables, to keep the message short when a foreign file lacks them all.
    return QStringLiteral("不是本软件的数据库（缺少表 %1）。").arg(missing.mid(0, 5).join(QStringLiteral("、")));
}

bool Schema::ApplyMigrations(const QSqlDatabase &db, const QList<Migration> &migrations, QString *error)
{
    return runMigrations(db, migrations, true, error);
}

bool Schema::Migrate(const QSqlDatabase &db, QString *error)
{
    return ApplyMigrations(db, Migrations(), error);
}

QString Schema::Upgrade(const QSqlDatabase &db, const QString &file, QString *backup)
{
    const int found = DatabaseVersion(db);
    // A current database returns here, before the table and password checks, and *backup is left
    // untouched.
    if (found == Version()) return {};
    if (const QString refused = CheckOpenable(db); !refused.isEmpty()) return refused;
    if (const QString foreign = CheckShopTables(db); !foreign.isEmpty()) return foreign;
    if (!DbPasswordMatches(db)) return QStringLiteral("不是本店的数据库（数据库密码不符），未升级。");

    // The migrations are tried first and taken back: an upgrade that cannot
    // run writes no copy of the database (at every start, for as long as it
    // cannot). Tables the version's migrations refuse are not of that
    // version: the version field is damaged.
    {
        QString why;
        bool mismatch = false;
        if (!runMigrations(db, Migrations(), false, &why, &mismatch)) {
            ErrorLog::write(QStringLiteral("upgrade from version %1 cannot run: ").arg(found) + why);
            if (mismatch) return TablesMismatch + QStringLiteral("（版本号 %1）：").arg(found) + why;
            return UpgradeFailed + why;
        }
    }

    // The backup folder of the shop that holds the database: DataBK beside
    // its Data folder, made when missing.
    const QDir shop = QFileInfo(QFileInfo(file).absolutePath()).dir();
    // For /shop/Data/x.SDB this is /shop/DataBK.
    const QString folder = shop.filePath(QStringLiteral("DataBK"));
    QDir().mkpath(folder);
    const QString target = Backup::TargetIn(
        folder, QStringLiteral("升级前备份V%1-").arg(found) + Backup::Stamp(Clock::now()) + QStringLiteral(".SDB"));
    // Set before the copy is made, so the caller has the path even when copying fails.
    if (backup) *backup = target;
    QString why;
    if (!Backup::CopyDatabase(db, target, &why)) {
        ErrorLog::write(QStringLiteral("upgrade: the backup before it failed: ") + why);
        return UpgradeFailed + QStringLiteral("升级前备份失败（") + QDir::toNativeSeparators(target) + QStringLiteral("）。");
    }
    // Reads the version again in its own transaction, so nothing runs twice if another program
    // upgraded the database after the trial.
    if (!Migrate(db, &why)) {
        ErrorLog::write(QStringLiteral("upgrade from version %1 failed: ").arg(found) + why);
        return UpgradeFailed + why;
    }
    ErrorLog::write(QStringLiteral("upgrade: the database went from version %1 to %2; the copy before it is ")
                        .arg(found)
                        .arg(Version()) +
                    target);
    return {};
}

bool Schema::IsUpgradeFailure(const QString &message)
{
    return message.startsWith(UpgradeFailed);
}

bool Schema::IsTablesMismatch(const QString &message)
{
    return message.startsWith(TablesMismatch);
}

QStringList Schema::Files()
{
    initSchemaResource();
    // The sort by name is the order of execution. Only files of this folder are listed, so the
    // migrations subfolder stays out.
    return QDir(SchemaFolder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
}

bool Schema::CreateDatabase(const QString &file, QString *error)
{
    const QString connection = QStringLiteral("schema-loader");
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QSqlDatabase db = Db::Create(file, connection, error);
        // Leaves without deleting anything: the file may be one that existed before and was
        // refused.
        if (!db.isValid()) return false;
        try {
            // Declared inside the try, so it is gone, and its work undone, before the handler
            // closes the connection and deletes the file.
            Transaction t(db);
            for (const QString &name : Files()) execScript(db, name, readResource(SchemaFolder + QLatin1Char('/') + name));
            for (const Migration &m : Migrations()) execScript(db, m.name, m.sql);
            Db::Exec(db, QStringLiteral("PRAGMA user_version = %1").arg(Version()));
            t.commit();
        } catch (const DbError &e) {
            if (error) *error = e.statement() + QStringLiteral(": ") + e.message();
            Db::Close(connection);
            QFile::remove(file);
            // SQLite keeps these two beside the database in WAL mode; left behind, they could be
            // taken for part of a later file of the same name.
            QFile::remove(file + QStringLiteral("-wal"));
            QFile::remove(file + QStringLiteral("-shm"));
            return false;
        }
    }
    // The block above has ended, so its QSqlDatabase copy no longer holds the connection.
    Db::Close(connection);
    return true;
}
