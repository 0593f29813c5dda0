#pragma once
// Opening a shop database file that is not opened for work: read as SQLite
// opens it (the diagnosis of a database that does not open, a damaged one),
// or for writing without the shop's checks (replacing a damaged one).
#include <QSqlDatabase>
#include <QString>

namespace Db {
// Opens an existing database file for writing without the shop's checks and
// without upgrading it: only to replace a damaged shop database (which the
// checks refuse) by a checked backup through CopyInto.
QSqlDatabase OpenToReplace(const QString &file, const QString &connectionName, QString *error);

// A database file read as SQLite opens it for work, with the committed
// contents of its -wal, and read-only: nothing is written to the database,
// and no -wal or -shm file is made or removed beside it. A file without a
// -wal (or with an empty one) is read as it lies; with a -wal and its -shm,
// it is read in place as a reader; with a -wal but no -shm (which a reader
// would have to make), a private copy of the two files is read instead and
// removed afterwards. For the diagnosis of a database that does not open,
// and for reading a damaged one.
class AsOpened
{
public:
    AsOpened(const QString &file, const QString &connectionName);
    ~AsOpened();
    AsOpened(const AsOpened &) = delete;
    AsOpened &operator=(const AsOpened &) = delete;
    // Invalid when the file cannot be opened; error() then says why.
    const QSqlDatabase &db() const { return m_db; }
    QString error() const { return m_error; }

private:
    QString m_name;
    QString m_copyFolder; // the private copy's folder, removed at the end
    QString m_error;
    QSqlDatabase m_db;
};

} // namespace Db
