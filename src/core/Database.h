#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

// The one connection factory. Every connection it opens runs in WAL mode with
// synchronous FULL and carries the program's SQL functions and collations:
// FORMAT, DATEDIFF, DATEADD, ROUND (ties to even), STR, MID, SWITCH, LEN,
// NOW(), DATE() with Jet's meaning, and the collation PINYIN for Chinese names.
namespace Db {
// A further check of a file before it is opened for work: empty to admit it,
// else the reason it is refused.
using Admission = std::function<QString(const QSqlDatabase &db)>;
// Opens an existing database file; never creates one. A missing file, a file
// that is not a database of this program's schema version, a file `admit`
// refuses, or any failure gives an invalid connection and the reason in
// *error. Every check runs before anything is written to the file (switching
// it to WAL changes it).
QSqlDatabase Open(const QString &file, const QString &connectionName, QString *error,
                  const Admission &admit = {});
// Creates a new, empty database file (the schema loader's first step);
// refuses when the file exists.
QSqlDatabase Create(const QString &file, const QString &connectionName, QString *error);
// Closes and forgets a connection.
void Close(const QString &connectionName);

// Opens a file only to read it, as it lies on the disk: nothing is written to
// it or beside it (no -wal or -shm), and no schema check is made. For
// checking and restoring backup copies.
QSqlDatabase OpenCopy(const QString &file, const QString &connectionName, QString *error);

// Replaces the whole database of `target` with the one of `source` through
// SQLite's backup API, page by page in one write transaction of the target
// (so the target's WAL takes the new content and no older -wal survives).
// False, with the reason in *error, when it cannot; the target is then as it was.
bool CopyInto(const QSqlDatabase &source, const QSqlDatabase &target, QString *error);

// For caches of small tables. WatchTable makes temporary triggers on the
// connection that count every row it writes to the table (inserted, changed
// or deleted) in one process-wide count, WatchedWrites; CopyInto moves the
// count too, since it replaces every table. False when the triggers cannot
// be made. The commits of other connections are seen in OutsideCommits
// (PRAGMA data_version): a number that changes whenever another connection
// has committed since it was last asked (raises DbError; a check of what is
// kept, so the recorder is not told). InTransaction: inside BEGIN ... COMMIT.
bool WatchTable(const QSqlDatabase &db, const QString &table);
quint64 WatchedWrites();
qint64 OutsideCommits(const QSqlDatabase &db);
bool InTransaction(const QSqlDatabase &db);

// The type of the network file system (nfs, cifs, ...) that holds `file`, or
// an empty text for a local disk. SQLite cannot share a database between
// machines over a network folder, so Open and Create refuse such a file.
QString NetworkFileSystem(const QString &file);
// The message for a database on a network file system of that type.
QString NetworkFileSystemText(const QString &type);
// Tests stand in for the file system type of a path; empty restores the real one.
void SetFileSystemProbe(std::function<QByteArray(const QString &file)> probe);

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
// Statements kept prepared on their connection: prepared at the first use
// and kept until Close (a statement that failed is prepared afresh), for the
// writes and single-row reads that hot paths run over and over. Values bind
// by position; the statement is reset after each use, so it holds no read
// open. Recorded like every other statement; raise DbError on failure.
// They run on SQLite's own interface, reading and binding values exactly as
// Qt's driver does (a value of another type goes through Qt SQL), without
// its per-run overhead.
// The first row, with its column names (an empty record when there is none;
// the fields carry names and values, no types).
QSqlRecord KeptRow(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// The first row's values (an empty list when there is none).
QVariantList KeptValues(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// Rows changed by an INSERT, UPDATE or DELETE.
int KeptChange(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// An INSERT: the new row's ID as QSqlQuery::lastInsertId gives it (an empty
// QVariant for 0).
QVariant KeptInsert(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// Every row of a statement, in order, handed to `each` as it is read (no
// cache of the rows is made); the row's values are valid during the call.
// The statement stays open until the last row: `each` runs no statement of
// the same text.
class RowValues
{
public:
    virtual ~RowValues() = default;
    virtual int count() const = 0;
    virtual QVariant value(int column) const = 0;
};
void KeptRows(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
              const std::function<void(const RowValues &row)> &each);
// The value a statement is given for `value`: an empty QVariant binds NULL, a
// QString binds text, also a null one (the rule of every statement).
QVariant BoundValue(const QVariant &value);
// A column of a statement's current row as Qt's SQLite driver gives it: whole
// numbers qlonglong, reals double, text QString, blobs QByteArray, NULL a null
// QString.
QVariant ColumnValue(sqlite3_stmt *stmt, int column);
} // namespace Db

// A prepared statement that raises DbError when it cannot be prepared or run.
// Values: an empty QVariant binds NULL; a QString binds text, also a null one.
// Made with Keep, the statement stays prepared on its connection after this
// object is gone, for the next SqlQuery of the same text (until Db::Close; a
// statement that failed is prepared afresh); it is reset when this object
// goes, so it holds no read open. While one is in use, another of the same
// text is prepared anew.
class SqlQuery
{
public:
    enum Keeping { Once, Keep };
    SqlQuery(const QSqlDatabase &db, const QString &sql, Keeping keeping = Once);
    ~SqlQuery();
    SqlQuery(SqlQuery &&) = default;
    SqlQuery &operator=(SqlQuery &&) = default;
    SqlQuery &bind(const QString &placeholder, const QVariant &value); // ":NAME"
    SqlQuery &add(const QVariant &value);                              // next "?"
    SqlQuery &exec();
    bool next() { return m_query->next(); }
    QVariant value(int column) const { return m_query->value(column); }
    QVariant value(const QString &column) const { return m_query->value(column); }
    QSqlQuery &query() { return *m_query; }

private:
    std::shared_ptr<QSqlQuery> m_query;
    QString m_sql;
    QString m_connection; // of a kept statement
    int m_next = 0;       // the next "?"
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
