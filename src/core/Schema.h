#pragma once
#include <QSqlDatabase>
#include <QString>

// The database schema: the SQL files of schema/, compiled into the program,
// applied in the order of their names to a new file.
namespace Schema {
constexpr int Version = 1;

// Empty when the database is of this program's version, else the message.
QString CheckVersion(const QSqlDatabase &db);

// Makes a new database file with every table, view, index and seed row.
// Refuses an existing file. Returns false with the reason in *error.
bool CreateDatabase(const QString &file, QString *error);

// The names of the schema files, in the order they are applied.
QStringList Files();
} // namespace Schema
