#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

struct sqlite3;

// The one connection factory. Every connection it opens runs in WAL mode with
// synchronous FULL and carries the program's SQL functions and collations:
// FORMAT, DATEDIFF, DATEADD, ROUND (ties to even), STR, MID, SWITCH, LEN,
// NOW(), DATE() with Jet's meaning, and the collation PINYIN for Chinese names.
namespace Db {
// Opens an existing database file; never creates one. A missing file, a file
// that is not a database of this program's schema version, or any failure
// gives an invalid connection and the reason in *error.
QSqlDatabase Open(const QString &file, const QString &connectionName, QString *error);
// Creates a new, empty database file (the schema loader's first step);
// refuses when the file exists.
QSqlDatabase Create(const QString &file, const QString &connectionName, QString *error);
// Closes and forgets a connection.
void Close(const QString &connectionName);

// Registers the functions and collations (Open and Create already do).
bool RegisterFunctions(QSqlDatabase &db);
// The same on a connection opened with SQLite's own API.
bool RegisterFunctions(sqlite3 *handle);
// The pragmas every connection runs with, in order.
QStringList ConnectionPragmas();

// Statement recording (off by default): while a recorder is set, every
// statement run through SqlQuery, Exec and the list models is handed to it
// with its bound values before it runs. An empty function switches it off.
using Recorder = std::function<void(const QString &sql, const QVariantList &values)>;
void SetRecorder(Recorder recorder);
void Record(const QString &sql, const QVariantList &values);

// Runs a statement with positional (?) values; raises DbError on failure.
QSqlQuery Exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// The first column of the first row, or an invalid QVariant when there is no row.
QVariant Scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// Rows changed by an INSERT, UPDATE or DELETE.
int Change(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// The value a statement is given for `value`: an empty QVariant binds NULL, a
// QString binds text, also a null one (the rule of every statement).
QVariant BoundValue(const QVariant &value);
} // namespace Db

// A prepared statement that raises DbError when it cannot be prepared or run.
// Values: an empty QVariant binds NULL; a QString binds text, also a null one.
class SqlQuery
{
public:
    SqlQuery(const QSqlDatabase &db, const QString &sql);
    SqlQuery &bind(const QString &placeholder, const QVariant &value); // ":NAME"
    SqlQuery &add(const QVariant &value);                              // next "?"
    SqlQuery &exec();
    bool next() { return m_query.next(); }
    QVariant value(int column) const { return m_query.value(column); }
    QVariant value(const QString &column) const { return m_query.value(column); }
    QSqlQuery &query() { return m_query; }

private:
    QSqlQuery m_query;
    QString m_sql;
};

// The scoped transaction guard. The outermost guard on a connection begins a
// transaction; an inner one becomes a savepoint. commit() makes the scope's
// work stand; leaving the scope without it (an error, an early return) rolls
// the scope's work back.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    int m_level;
    bool m_done = false;
};
