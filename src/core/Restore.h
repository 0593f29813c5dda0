#pragma once
#include <QSqlDatabase>
#include <QString>

class TDM;

// Checking backup copies, restoring the shop's database from one, and the
// data upload (a fresh, checked backup into a folder that leaves the
// machine: a synced folder or a removable disk).
namespace Backup {
// Reads `file` without changing it and checks it: it opens as a database and
// PRAGMA integrity_check says "ok"; with `asShop`, it also holds the shop's
// tables, is of this program's schema version or an older one, and holds the
// digest of the configured database password. Empty when the file is sound, else the reason, in Chinese.
QString CheckFile(const QString &file, bool asShop);
} // namespace Backup

namespace Restore {
// What a restore brought back, for the message.
struct Outcome
{
    QString preBackup; // the copy of the database as it was before
    bool damagedBefore = false; // the database was damaged: preBackup is a plain copy of its file
    int members = 0;
    int bills = 0;
    QString lastBillDay; // "yyyy-MM-dd", empty without bills
};

// Replaces the shop's database on the data module's connection with the
// backup `file`: checks the file (Backup::CheckFile as a shop database),
// backs the current database up into the backup folder first (a damaged
// one, which cannot be checked, is kept there as a plain copy of its file,
// Backup::KeepAside, named as the backup would be), then copies
// the backup in through SQLite's backup API on the program's own connection,
// migrates a backup of an older version (copying the data before back in
// when that fails), checks the result, reloads the shop information and settings and logs the
// restore. While another program has the database open (another counter,
// a tool), nothing is done and nothing written (RunInUseText); the database
// is held for this connection alone until the restore is done. Empty when
// done, else the reason nothing was restored. When the
// migration and then the copy back both fail, the database holds the
// backup in its older version: the connection is closed (dm.Connected()
// false) and the reason is CopyBackFailedText.
QString Run(TDM &dm, const QString &file, Outcome *outcome = nullptr);
// The migration failed (`migration`), and so did the copy back of the data
// before (`copyBack`), which is kept in `kept`.
QString CopyBackFailedText(const QString &migration, const QString &copyBack, const QString &kept);

// "数据恢复完成……": what was restored and where the previous data went.
QString DoneText(const QString &file, const Outcome &outcome);

// The members, bills and last bill day of a restored database (the counts
// of an Outcome).
void Count(const QSqlDatabase &db, Outcome &outcome);

// Replaces the shop's damaged database `file`, at the login (no connection
// of this program has it open), by the backup `backup`: checks the backup
// (Backup::CheckFile as a shop database), keeps the damaged file beside it
// as a plain copy (Backup::KeepAside, "<name>-损坏<stamp>.db"; never
// deleted, never replaced), then copies the backup in through SQLite's
// backup API on a connection of its own; a file SQLite cannot open or write
// (a broken header, a cut file) is replaced as a whole (Backup::ReplaceFile). Connecting afterwards brings a
// backup of an older version up through the migrations, as for any older
// database. Each step goes to error.log. Empty when done (the kept copy in
// *kept), else the reason (InUseText while another program has the
// database open); before the copy-in, nothing is changed.
QString AtLogin(const QString &file, const QString &backup, QString *kept);
// Before the damaged database `file` is changed in place at the login (a
// restore, a mend): refuses while another program has it open (InUseText)
// or while it cannot be written (WriteRefusal), else keeps it aside beside
// itself as "<name>-损坏<stamp>.<suffix>" (Backup::KeepAside; the copy in
// *kept). Each step goes to error.log after `step`. Empty when kept, else
// the reason (a failed copy's ends with `notDone`: "未恢复", "未修复").
QString KeepDamagedAside(const QString &file, const QString &step, const QString &notDone, QString *kept);
// Why the program cannot write the database `file` to restore it (its
// folder or the file itself cannot be written: a read-only disk, no
// rights), "" when it can: no restore is offered then, and AtLogin refuses.
QString WriteRefusal(const QString &file);
// What the shop is told after a restore at the login.
QString AtLoginDoneText(const QString &backup, const QString &kept, const Outcome &outcome);
inline const QString LoginQuestion = QStringLiteral("是否从最新的完好备份恢复？");
// AtLogin refuses while another program has the database open.
inline const QString InUseText = QStringLiteral("数据库正被其他收银程序使用，请先关闭其他收银程序，再登录恢复。");
// Run refuses while another program has the database open.
inline const QString RunInUseText = QStringLiteral("数据库正被其他收银程序使用，请先关闭其他收银程序，再恢复数据。");
// The right that allows a restore (the caption of its menu item).
inline const QString RightCaption = QStringLiteral("数据恢复");

inline const QString Question =
    QStringLiteral("恢复数据将用备份文件替换当前的全部数据（恢复前会自动备份当前数据）。您是否要恢复数据？");
inline const QString RefusedPrefix = QStringLiteral("不能用此文件恢复数据：");
inline const QString FailedPrefix = QStringLiteral("数据恢复失败：");
} // namespace Restore

namespace Upload {
// The settings key of the upload folder.
inline const QString FolderKey = QStringLiteral("UPPATH");
QString Folder(TDM &dm);

// Writes a fresh backup of the database, checked after writing, into the
// upload folder as "重要数据备份" + stamp + ".SDB". False, with the reason in
// *error, when no folder is set, the folder is missing or the copy fails.
bool Run(TDM &dm, QString *file, QString *error);

inline const QString NoFolderText =
    QStringLiteral("未设置数据上传文件夹，请先选择上传文件夹（同步文件夹或U盘）。");
inline const QString DoneText = QStringLiteral("数据上传成功：");
inline const QString FailedText = QStringLiteral("数据上传失败：");
} // namespace Upload
