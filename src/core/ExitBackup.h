#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>

class TDM;

// The automatic backup of the exit dialog: one copy of the shop's database
// per day in the backup folder (setting BKPATH), named "重要数据备份" + the
// day as yyyyMMdd + ".SDB"; a second backup on the same day replaces it.
namespace ExitBackup {

// The backup folder of a BKPATH value, ending in a separator: the value as
// stored, or DataBK in the shop folder when it is empty.
QString Folder(const QString &bkpath);
// The day's backup file in a folder that ends in a separator.
QString FileName(const QString &folder, const QDate &day);

// Writes a consistent copy of the database open on `db` to `file` (also
// while other statements use the connection's WAL). A folder that does not
// exist is refused, as by the backup window (Backup::Refusal), never made.
// An existing file is replaced only by a complete copy; on failure it stays
// as it was and false is returned (the reason logged, a refusal's text in
// *refused).
bool CopyDatabase(const QSqlDatabase &db, const QString &file, QString *refused = nullptr);

// The day's backup of the data module's database (today by the clock, the
// folder from BKPATH). The file written, or attempted, goes to *file, the
// text of a refused target to *refused.
bool Run(TDM &dm, QString *file = nullptr, QString *refused = nullptr);

inline const QString FailedText = QStringLiteral("数据自动备份失败，备份文件：");
inline const QString ExitAnywayText = QStringLiteral("是否不备份直接退出系统？");

} // namespace ExitBackup
