#include "core/ExitBackup.h"

#include "core/Clock.h"
#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/SettingsKeys.h"
#include "core/ShopFolder.h"
#include "core/Unit_DM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

QString ExitBackup::Folder(const QString &bkpath)
{
    QString folder = bkpath.trimmed();
    if (folder.isEmpty()) folder = SettingsKeys::DefaultBackupFolder();
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
    return folder;
}

QString ExitBackup::FileName(const QString &folder, const QDate &day)
{
    return folder + QStringLiteral("重要数据备份") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".SDB");
}

bool ExitBackup::CopyDatabase(const QSqlDatabase &db, const QString &file)
{
    const QFileInfo target(file);
    if (!QDir().mkpath(target.absolutePath())) {
        ErrorLog::write(QStringLiteral("backup: cannot make the folder ") + target.absolutePath());
        return false;
    }
    // The copy is written beside the target and renamed over it only when it
    // is whole, so a failed backup leaves the earlier copy of the day intact.
    const QString part = target.absoluteFilePath() + QStringLiteral(".part");
    QFile::remove(part);
    try {
        Db::Exec(db, QStringLiteral("VACUUM INTO ?"), {part});
    } catch (const AppError &e) {
        QFile::remove(part);
        ErrorLog::write(QStringLiteral("backup to ") + file + QStringLiteral(": ") + e.message());
        return false;
    }
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(part.toStdU16String()),
                            std::filesystem::path(target.absoluteFilePath().toStdU16String()), error);
    if (error) {
        QFile::remove(part);
        ErrorLog::write(QStringLiteral("backup to ") + file + QStringLiteral(": ") +
                        QString::fromStdString(error.message()));
        return false;
    }
    return true;
}

bool ExitBackup::Run(TDM &dm, QString *file)
{
    const QString target = FileName(Folder(dm.GetTextParam(QStringLiteral("BKPATH"))), Clock::today());
    if (file) *file = target;
    if (dm.Connected()) return CopyDatabase(dm.db(), target);

    // Not logged in yet: a connection of its own for the copy.
    const QString name = QStringLiteral("exit-backup");
    bool done = false;
    {
        QString why;
        const QSqlDatabase db = Db::Open(ShopFolder::databaseFile(), name, &why);
        if (db.isValid())
            done = CopyDatabase(db, target);
        else
            ErrorLog::write(QStringLiteral("backup: ") + why);
    }
    Db::Close(name);
    return done;
}
