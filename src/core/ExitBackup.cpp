/*
 * Works out the day's backup path from the BKPATH setting and the clock, then leaves the copying
 * to Backup::CopyDatabase. Run ties the steps together and picks the connection: the data module's
 * when it is connected, else one opened and closed here.
 */
#include "core/ExitBackup.h"

#include "core/Clock.h"
#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Maintenance.h"
#include "core/SettingsKeys.h"
#include "core/ShopFolder.h"
#include "core/Unit_DM.h"

QString ExitBackup::Folder(const QString &bkpath)
{
    QString folder = bkpath.trimmed();
    if (folder.isEmpty()) folder = SettingsKeys::DefaultBackupFolder();
    // FileName joins by plain concatenation, so the separator must be there; a value ending in a
    // backslash is kept as it is.
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
    return folder;
}

QString ExitBackup::FileName(const QString &folder, const QDate &day)
{
    return folder + QStringLiteral("重要数据备份") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".SDB");
}

bool ExitBackup::CopyDatabase(const QSqlDatabase &db, const QString &file, QString *refused)
{
    QString why;
    if (Backup::CopyDatabase(db, file, &why)) return true;
    ErrorLog::write(QStringLiteral("backup to ") + file + QStringLiteral(": ") + why);
    if (refused) *refused = Backup::FailureText(db, file, why);
    return false;
}

bool ExitBackup::Run(TDM &dm, QString *file, QString *refused)
{
    const QString target = FileName(Folder(dm.GetTextParam(QStringLiteral("BKPATH"))), Clock::today());
    // Set before the copy is tried, so the caller can name the file after a failure too.
    if (file) *file = target;
    if (dm.Connected()) return CopyDatabase(dm.db(), target, refused);

    // Not logged in yet: a connection of its own for the copy.
    const QString name = QStringLiteral("exit-backup");
    bool done = false;
    {
        // The inner block ends the life of `db` before Db::Close: Qt wants no handle left in use
        // when a connection is removed.
        QString why;
        const QSqlDatabase db = Db::Open(ShopFolder::databaseFile(), name, &why);
        if (db.isValid())
            done = CopyDatabase(db, target, refused);
        else
            ErrorLog::write(QStringLiteral("backup: ") + why);
    }
    Db::Close(name);
    return done;
}
