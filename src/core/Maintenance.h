#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class TDM;

// Database backup: a consistent copy of the open database (VACUUM INTO, so
// the committed contents of the WAL are in it), written in the program's own
// working folder of the target's folder first (WorkFolder) and then put in
// the target's place.
namespace Backup {
// "YYYYMMDD-HH24NNSS": the two characters "24" stand between hour and minutes.
QString Stamp(const QDateTime &when);
// "重要数据备份" + stamp + ".SDB".
QString FileName(const QDateTime &when);
// The backup folder: the setting BKPATH, or the shop's DataBK when it is empty.
QString Folder(TDM &dm);
// The file of a backup in that folder.
QString TargetIn(const QString &folder, const QString &fileName);
// Why `target` cannot take a backup of the connection's database, said to
// the user, or "" when it can: a folder that does not exist (it is never
// made: an absent USB stick's path would fill the local disk), a folder, or
// the open database itself or one of its journal files (also through a
// symbolic or hard link).
QString Refusal(const QSqlDatabase &db, const QString &target);
// Copies the database of the connection to `target`, replacing a file of
// that name; the copy is read back (integrity_check) before it takes the
// target's place. False (and the reason in *error: the Refusal, or the
// technical cause) when it cannot; an existing target is then left as it
// was, and a refused target is not touched at all.
//
// A damaged database (PRAGMA quick_check) is never copied: its copy would
// replace a good backup of the same name.
//
// The copy is checked whole (integrity_check), which also finds damage the
// quick check cannot see (an index that does not match its table); the
// database itself is then checked whole, and damage found in the shop's own
// database is remembered (DamageWatch): the next login treats it as damaged.
// The reason then begins with DamagedText.
bool CopyDatabase(const QSqlDatabase &db, const QString &target, QString *error = nullptr);
// What the user is told beside "备份数据库失败" when CopyDatabase failed
// with `error`: the Refusal, or the damage found and what follows from it;
// "" for a technical cause (which goes to error.log).
QString FailureText(const QSqlDatabase &db, const QString &target, const QString &error);

// The file `fileName` in `folder`, or that name with "-2", "-3", ... before
// its suffix when it is taken (by a file or a -wal or -shm of that name):
// for copies that must never replace an earlier one.
QString FreeTarget(const QString &folder, const QString &fileName);

// Keeps a damaged database file aside as it is: a plain copy of its bytes
// (and of its -wal, when that holds anything, as the copy's -wal) under the
// name `fileName` in `folder`, or that name with "-2", "-3", ... before its
// suffix when it is taken: no file is ever replaced. A damaged database
// cannot be checked, so it is not copied through SQLite. Each file is
// written in the program's own working folder of `folder` (WorkFolder), to
// the disk, and compared with the original before it takes its name (the
// -wal before the file), so a copy cut short is never found under the kept
// name, and what a kill leaves goes at the next start. True with the copy's path
// in *kept; false with the reason in *error (a copy begun is then removed).
bool KeepAside(const QString &file, const QString &folder, const QString &fileName, QString *kept,
               QString *error = nullptr);

// Replaces the database file `file`, which SQLite cannot open or write (a
// broken header, a cut file), by a byte copy of the checked backup `by`:
// written in the program's own working folder of its folder, to the disk
// and compared, then put in its place in
// one step, after its -wal and -shm (which SQLite would read into the new
// file) are removed. Only for a damaged file already kept aside with its
// -wal (KeepAside), and only while no program has it open ("database is
// locked" in *error otherwise). False with the reason in *error; the file
// is then as it was (its -wal, kept aside, may be gone).
bool ReplaceFile(const QString &file, const QString &by, QString *error = nullptr);

// Removes what this program's copies (KeepAside, ReplaceFile, the backups
// of CopyDatabase) left unfinished in these folders when a run of it ended
// in the middle (a kill, a power cut): they are written only in the
// program's own working folder of the folder they belong in (WorkFolder),
// and only what a run that has ended left there goes; no other file of the
// folders is touched. The files and folders removed.
QStringList SweepUnfinished(const QStringList &folders);

// Tests watch the copies of KeepAside, ReplaceFile and CopyDatabase: `step`
// is called after every piece written (the bytes copied so far; a backup's
// copy is one piece, before it is checked); false fails the copy there.
// Empty: none.
void SetCopyStep(std::function<bool(qint64 copied)> step);

// What SQLite's quick check finds wrong with the connection's database (its
// first lines), and the full check of the users' table (BASE_USER and its
// indexes, which the login reads), or "" when the database is sound.
QString Damage(const QSqlDatabase &db);
// The full check of the users' table alone (BASE_USER and its indexes; a
// database without that table passes): what it finds wrong, or an error of
// the database reading it, or "" when it is sound.
QString UserTableDamage(const QSqlDatabase &db);
// Which shop a database is: the identity made with it (SHOP_ID; a database
// older than it has none), the shop's name (BASE_REG) and its facts, each
// empty when it cannot be read. The facts are a digest of the database
// password's digest, the phone and the address: for a database with an
// identity, as recorded when the identity was made (SHOP_FACTS; none for a
// shop made with it); for one older than the identity, as it holds them.
struct ShopIdentity
{
    QString uid;
    QString name;
    QString facts;
    bool known() const { return !uid.isEmpty() || !name.isEmpty(); }
};
ShopIdentity IdentityOf(const QSqlDatabase &db);
// Whether a backup of the shop `backup` is one of the shop `shop`: the same
// identity when both have one. A backup older than the identity of a shop
// whose identity is known is one of it only with the same name and the
// facts recorded with the identity (the name alone is shared by other
// shops); while the shop's identity is not known, the same (non-empty) name
// decides. A shop of which nothing is known has no backup of its own.
bool SameShop(const ShopIdentity &shop, const ShopIdentity &backup);
// A backup file that checks as a sound database of this shop.
struct GoodBackup
{
    QString file; // "" when there is none
    ShopIdentity shop; // what the backup holds
    QDate day;         // the day it was written
    bool shopUnknown = false; // nothing is known of the shop: no backup can be its own
};
// The newest backup file (*.SDB, by the time it was written) of these
// folders that checks as a sound database of this shop and is one of the
// shop `shop` (SameShop); none (an empty file) when no backup does.
GoodBackup NewestGood(const QStringList &folders, const ShopIdentity &shop);
// The message of a damaged shop database, naming the newest good backup of
// the shop (its file, the shop it holds and the day it was written), or
// saying there is none.
QString DamagedMessageNaming(const GoodBackup &newest);
inline const QString DamagedText = QStringLiteral("数据库文件已损坏，请从备份恢复。");
} // namespace Backup

// Progress of a long operation: steps done out of total.
using Progress = std::function<void(int done, int total)>;

// History clearing: deletes the journal and document rows of a period, or the
// history of one card. Each operation runs in one transaction and writes its
// log line in it: a failing statement raises DbError and leaves every table
// as it was.
namespace HistoryClear {
// The check boxes of the period page, in the order their deletions run.
const QStringList &Kinds();
// Deletes the rows of the chosen kinds (indexes into Kinds()) whose day lies
// between the two dates, both included, and logs "清除历史数据完毕". A sales
// bill takes its lines and consumables with it, a stock document its lines.
// Returns false (nothing done, nothing logged) when no kind is chosen.
bool ClearPeriod(TDM &dm, const QList<int> &kinds, const QDate &from, const QDate &to,
                 const Progress &progress = {});
// Deletes the card journal rows (cardLog) and the sales bills (sales) of a
// card number, and logs "清除会员历史数据完毕".
void ClearCard(TDM &dm, const QString &cardNo, bool cardLog, bool sales);
} // namespace HistoryClear

// Database initialisation for a shop that starts to use the program: empties
// everything except the dictionary, the settings, the log, the shop row, the
// administrator and the fixed lists; optionally keeps the base data and the
// commission settings. Counters restart as in a new shop: members and base
// data from 100, card types from 1000, sales bills and stock documents from 0.
namespace DatabaseInit {
// The statements in the order they run.
QStringList Statements(bool keepBaseData, bool keepCommissions);
// Runs them and logs "数据库初始化完毕", all in one transaction. Raises
// DbError (the database unchanged).
void Run(TDM &dm, bool keepBaseData, bool keepCommissions, const Progress &progress = {});
} // namespace DatabaseInit
