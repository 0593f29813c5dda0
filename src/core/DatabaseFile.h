#pragma once
// Opening a shop database file that is not opened for work: read as SQLite
// opens it (the diagnosis of a database that does not open, a damaged one),
// or for writing without the shop's checks (replacing a damaged one).
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

namespace Db {
// Opens an existing database file for writing without the shop's checks,
// without upgrading it and without reading it (no pragma is run): only to
// replace a damaged shop database (which the checks refuse) by a checked
// backup through CopyInto.
QSqlDatabase OpenToReplace(const QString &file, const QString &connectionName, QString *error);

// Whether the database's -wal holds pages (committed work not yet folded
// into the file, or the frames of a program that ended without closing it).
bool WalHoldsPages(const QString &file);
// Whether a program (this one included) has the database open now, asked
// of SQLite's own locks on the file and its -shm through fcntl: a
// connection that has read the database holds them for as long as it stays
// open. A file a connection of this program has open is never opened here
// (closing a descriptor would drop the program's own locks on it). True
// when the locks cannot be asked.
bool InUse(const QString &file);
// Whether another program holds the database for itself alone: SQLite's
// exclusive lock on the file, which a program in SQLite's exclusive locking
// mode keeps for as long as it runs (and any program takes for a moment
// while it folds the -wal in). Asked as InUse asks; false for a file this
// program has open, or when it cannot be asked.
bool HeldAlone(const QString &file);
// While it lives, no other connection can use the database `file`: open-file
// locks taken on SQLite's lock bytes of the file and its -shm keep every
// connection out (they wait, or are refused as busy). Not held (held()
// false) when a program (this one included) has the database open.
class ExclusiveUse
{
public:
    explicit ExclusiveUse(const QString &file);
    ~ExclusiveUse();
    ExclusiveUse(const ExclusiveUse &) = delete;
    ExclusiveUse &operator=(const ExclusiveUse &) = delete;
    bool held() const { return m_held; }

private:
    struct Probes;
    std::unique_ptr<Probes> m_probes;
    bool m_held = false;
};
// Marks the database `file` open by this process while it lives, for a
// connection made with SQLite's own interface (InUse then does not open
// the file).
class RawOpen
{
public:
    explicit RawOpen(const QString &file);
    ~RawOpen();
    RawOpen(const RawOpen &) = delete;
    RawOpen &operator=(const RawOpen &) = delete;

private:
    QString m_file;
};
// A database whose -wal holds pages while no program has it open: left by a
// program that ended without closing it (a crash, a power cut). Opening it
// for work, and closing it again, folds the -wal into the file: it is read
// through AsOpened (a private copy) until it is known to be sound.
bool LeftUnclosed(const QString &file);
// Makes closing the connection leave the database's -wal as it is (the last
// connection to close otherwise folds it into the file): for a database
// found damaged. Only when the -wal holds pages; an empty one that the
// connection made is removed on closing as usual.
void KeepWalOnClose(const QSqlDatabase &db);

// A database file read as SQLite opens it for work, with the committed
// contents of its -wal, and read-only: nothing is written to the database,
// its -wal or its -shm, and no file is made or removed beside it. A file
// without a -wal (or with an empty one) is read as it lies; a database that
// another program has open is read in place as a reader, as that program
// shares it. A -wal left unclosed (the first reader would make the -shm or
// write it afresh) is read in place beside its -shm without writing it;
// without a -shm, a private copy of the file and its -wal is read instead,
// made in this program's working folder beside the database (sharing the
// file's blocks where the file system can, else copied when the disk has
// room) and removed afterwards. For the diagnosis of a database that does
// not open, and for reading a damaged one. While it is open, no connection
// of this program writes to the database.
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
    // Why the file could not be looked at, in the shop's words (a folder
    // that cannot be written, no room on the disk, no memory), which says
    // nothing of the file; "" when it was (or SQLite gave its verdict).
    QString notLooked() const { return m_notLooked; }

private:
    // Opens `file` with the URI query `query`: SQLite's result of the first
    // read (a damaged file stays open for its verdict).
    int open(const QString &file, const QString &query);

    QString m_name;
    QStringList m_copies; // the private copy's files, removed at the end
    QString m_error;
    QString m_notLooked;
    QSqlDatabase m_db;
};
// What a look that memory did not suffice for says.
QString NoMemoryToLookText();
// The words every look that could not be made says.
inline const QString NotLookedWords = QStringLiteral("无法检查数据库");

} // namespace Db
