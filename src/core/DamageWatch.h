#pragma once
// Damage that SQLite's quick check, which every login runs, cannot see: an
// index that no longer matches its table. The full check (integrity_check)
// finds it; it runs on every backup's copy, and once a day after a login on
// a connection of its own in another thread, so that no login waits for it.
// Damage it finds in the shop's database is remembered in Set.ini ([DB]
// DamageFound), shared by every counter program of the shop folder, with
// the file it was found in ([DB] DamageFile: its device, inode, size and
// times, refreshed when this program closes the database after its own
// writes): the next login treats that file as damaged (the restore is
// offered, the file kept), until a restore replaces it. Another file at the
// database's path is checked afresh.
#include <QDate>
#include <QString>
#include <functional>

class QObject;

namespace DamageWatch {
// What the full check found wrong with the shop's database, "" when
// nothing is remembered.
QString Found();
// What is remembered of the file `file` (the shop's database): "" when
// nothing is, or when the note was made of another file (one put in its
// place since): that note is then dropped and the full check made due, so
// that it runs afresh on the file as it is.
QString FoundIn(const QString &file);
// Remembers damage found in the shop's database, tied to its file.
void Remember(const QString &damage);
// Forgets it: the database was replaced by a sound backup.
void Forget();
// After this program closed the shop's database: the note of damage,
// when it is of that file, follows the file's own writes (its size and
// times as they are now).
void FileClosed(const QString &file);

// A full check's outcome: it ran to its end (what it reported: "" for a
// sound file), or it could not run (why, in SQLite's words). Only what a
// check that ran reported, and SQLite's verdict that the file is damaged
// (SQLITE_CORRUPT, SQLITE_NOTADB), are damage.
struct Verdict
{
    QString damage; // what is wrong with the file, "" when it is sound or was not checked
    QString error;  // why the check could not run to its end, "" when it did
    bool ran() const { return error.isEmpty(); }
    bool damaged() const { return !damage.isEmpty(); }
};

// PRAGMA integrity_check of the database file (its first lines):
// read-only, on a connection of its own.
Verdict FullCheck(const QString &file);

// Whether the daily full check is due: none has run today.
bool Due(const QDate &today);
// Starts the full check of `file` in another thread when it is due and
// none runs; `done` gets its result ("" for sound) on the thread of
// `context`, after Record has taken it. A check that could not run goes to
// error.log only: the day stays unchecked and the check runs again. False
// when none was started.
bool StartIfDue(const QString &file, const QDate &today, QObject *context,
                const std::function<void(const QString &damage)> &done);
// Waits for a check that runs (at the program's end, and in tests).
void Wait();
// Stops a check that runs (interrupted, its connection closed) and waits
// for it: the day stays unchecked. Before the shop's connection closes, so
// that the closing folds the -wal into the file as usual.
void Stop();
// Takes a full check's result: the day is recorded as checked, damage is
// remembered. The message to show, "" when the database is sound.
QString Record(const QString &damage, const QDate &today);

// Said when damage is found outside a login.
QString FoundText(const QString &damage);

// Tests: the next full check fails to run with this error.
void FailNextCheckForTests(const QString &error);
} // namespace DamageWatch
