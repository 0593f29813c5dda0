#pragma once
// Damage that SQLite's quick check, which every login runs, cannot see: an
// index that no longer matches its table. The full check (integrity_check)
// finds it; it runs on every backup's copy, and once a day after a login on
// a connection of its own in another thread, so that no login waits for it.
// Damage it finds in the shop's database is remembered in Set.ini ([DB]
// DamageFound), shared by every counter program of the shop folder: the next
// login treats the database as damaged (the restore is offered, the file
// kept), until a restore replaces it.
#include <QDate>
#include <QString>
#include <functional>

class QObject;

namespace DamageWatch {
// What the full check found wrong with the shop's database, "" when
// nothing is remembered.
QString Found();
// Remembers damage found in the shop's database.
void Remember(const QString &damage);
// Forgets it: the database was replaced by a sound backup.
void Forget();

// What PRAGMA integrity_check finds wrong with the database file (its first
// lines), "" when it is sound: read-only, on a connection of its own.
QString FullCheck(const QString &file);

// Whether the daily full check is due: none has run today.
bool Due(const QDate &today);
// Starts the full check of `file` in another thread when it is due and
// none runs; `done` gets its result ("" for sound) on the thread of
// `context`, after Record has taken it. False when none was started.
bool StartIfDue(const QString &file, const QDate &today, QObject *context,
                const std::function<void(const QString &damage)> &done);
// Waits for a check that runs (at the program's end, and in tests).
void Wait();
// Takes a full check's result: the day is recorded as checked, damage is
// remembered. The message to show, "" when the database is sound.
QString Record(const QString &damage, const QDate &today);

// Said when damage is found outside a login.
QString FoundText(const QString &damage);
} // namespace DamageWatch
