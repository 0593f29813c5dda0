#pragma once
#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The database schema. The SQL files of schema/ make version 1; every later
// change is a numbered migration, schema/migrations/NNN_name.sql, applied in
// ascending order to a database whose PRAGMA user_version is below its
// number. Numbers may leave gaps. All are compiled into the program.
namespace Schema {
struct Migration
{
    int number = 0;
    QString name; // the file name
    QByteArray sql;
};

// The migrations, in ascending order of their numbers.
QList<Migration> Migrations();
// The schema version of this program: the highest migration number, 1
// without migrations.
int Version();
// PRAGMA user_version of the database, -1 when it cannot be read.
int DatabaseVersion(const QSqlDatabase &db);

// Empty when the database is of this program's version, else the message.
QString CheckVersion(const QSqlDatabase &db);
// Empty when the database is of a version this program opens: its own, or
// an older one (1 or above) that the migrations bring up; else the message.
QString CheckOpenable(const QSqlDatabase &db);
// Empty when the database holds every table of the shop's schema, else the
// message: a foreign SQLite file is refused before anything is written to it.
QString CheckShopTables(const QSqlDatabase &db);

// Applies the given migrations whose numbers are above the database's
// version, and sets the version to the last one's number, all in one
// transaction: on any failure nothing is changed and false is returned with
// the reason in *error. Does nothing on a database that is not older.
bool ApplyMigrations(const QSqlDatabase &db, const QList<Migration> &migrations, QString *error);
// The same with this program's migrations.
bool Migrate(const QSqlDatabase &db, QString *error);

// Brings an older shop database up to this program's version, on the open
// connection `db` of `file`: checks that it is a shop database (its tables
// and the digest of the configured database password), tries the
// migrations and takes them back, writes a checked backup of it into the
// DataBK folder beside the database's folder, then applies the migrations.
// Empty when done (or nothing was due), else the message; the database is
// then as it was, and no backup is written when the trial failed (a
// database whose tables its version's migrations refuse: IsTablesMismatch).
QString Upgrade(const QSqlDatabase &db, const QString &file, QString *backup = nullptr);
// Whether a message of Upgrade says that the upgrade itself failed (the
// backup or a migration), as opposed to a file that is no shop database.
bool IsUpgradeFailure(const QString &message);
// Whether a message of Upgrade says that the database's tables are not of
// the version its header gives (they refuse that version's migrations): a
// damaged version field, the database treated as damaged.
bool IsTablesMismatch(const QString &message);

// Makes a new database file with every table, view, index and seed row of
// the newest version. Refuses an existing file. Returns false with the
// reason in *error.
bool CreateDatabase(const QString &file, QString *error);

// The names of the version-1 schema files, in the order they are applied.
QStringList Files();
} // namespace Schema
