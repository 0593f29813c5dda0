#include "core/Restore.h"

#include "core/Clock.h"
#include "core/DamageWatch.h"
#include "core/Database.h"
#include "core/DatabaseFile.h"
#include "core/DbPassword.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Maintenance.h"
#include "core/Schema.h"
#include "core/SettingsKeys.h"
#include "core/ShopFolder.h"
#include "core/Unit_DM.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// A connection of its own for one look at a copy, closed when it goes.
class CopyConnection
{
public:
    explicit CopyConnection(const QString &file)
        : m_name(QStringLiteral("backup-copy-%1").arg(++serial())), m_db(Db::OpenCopy(file, m_name, &m_error))
    {
    }
    ~CopyConnection()
    {
        m_db = QSqlDatabase();
        Db::Close(m_name);
    }
    const QSqlDatabase &db() const { return m_db; }
    QString error() const { return m_error; }

private:
    static int &serial()
    {
        static int n = 0;
        return n;
    }
    QString m_name;
    QString m_error;
    QSqlDatabase m_db;
};

// "ok" from PRAGMA integrity_check (or quick_check), else the reason.
QString integrity(const QSqlDatabase &db, const char *pragma = "integrity_check")
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA ") + QLatin1String(pragma)) || !q.next()) {
        if (q.lastError().text().contains(QLatin1String("malformed")))
            return QStringLiteral("数据库文件已损坏。");
        return QStringLiteral("不是有效的数据库文件。");
    }
    const QString result = q.value(0).toString();
    return result == QLatin1String("ok") ? QString() : QStringLiteral("数据库文件已损坏（") + result + QStringLiteral("）。");
}
// While it lives, the connection `db` alone has its database: SQLite's
// exclusive locking mode, whose lock on the file no other connection (of
// another program, or another of this one) can share, and which SQLite gets
// only while no other connection has the database open. Asked of SQLite's
// own locks through the program's own connection, so no descriptor of the
// file is opened or closed here (which would drop the connection's locks).
class AloneOnDatabase
{
public:
    explicit AloneOnDatabase(TDM &dm) : m_dm(dm)
    {
        try {
            Db::Exec(m_dm.db(), QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            // The lock is taken by the first write transaction and kept.
            Db::Exec(m_dm.db(), QStringLiteral("BEGIN IMMEDIATE"));
            Db::Exec(m_dm.db(), QStringLiteral("COMMIT"));
            m_held = true;
        } catch (const DbError &e) {
            m_busy = e.busy();
            m_error = e.message();
            release();
        }
    }
    ~AloneOnDatabase() { release(); }
    AloneOnDatabase(const AloneOnDatabase &) = delete;
    AloneOnDatabase &operator=(const AloneOnDatabase &) = delete;
    bool held() const { return m_held; }
    // Another connection has the database open.
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }

private:
    void release()
    {
        // The lock goes at the end of the next write transaction once the
        // mode is normal again.
        // A connection closed meanwhile (a restore that could not be
        // undone) holds nothing.
        if (!m_dm.Connected()) return;
        QSqlQuery q(m_dm.db());
        if (Db::InTransaction(m_dm.db())) q.exec(QStringLiteral("ROLLBACK"));
        if (!q.exec(QStringLiteral("PRAGMA locking_mode = NORMAL")) || !q.exec(QStringLiteral("BEGIN IMMEDIATE"))
            || !q.exec(QStringLiteral("COMMIT")))
            ErrorLog::write(QStringLiteral("restore: the database's lock is not given back: ") + q.lastError().text());
        m_held = false;
    }
    TDM &m_dm;
    bool m_held = false;
    bool m_busy = false;
    QString m_error;
};
} // namespace

QString Backup::CheckFile(const QString &file, bool asShop)
{
    const QFileInfo info(file);
    if (!info.isFile()) return QStringLiteral("文件不存在。");
    // A copy of a database in use comes with its -wal: the file alone is
    // not the whole database.
    const QFileInfo wal(file + QStringLiteral("-wal"));
    if (wal.exists() && wal.size() > 0)
        return QStringLiteral("文件旁有未写入数据库的日志文件(-wal)，不是完整的备份。");
    const CopyConnection copy(file);
    if (!copy.db().isValid()) return QStringLiteral("无法打开文件：") + copy.error();
    if (QString bad = integrity(copy.db()); !bad.isEmpty()) return bad;
    if (!asShop) return {};
    // An older version is brought up once restored.
    if (QString version = Schema::CheckOpenable(copy.db()); !version.isEmpty()) return version;
    if (QString foreign = Schema::CheckShopTables(copy.db()); !foreign.isEmpty()) return foreign;
    if (!DbPasswordMatches(copy.db())) return QStringLiteral("不是本店的数据库（数据库密码不符）。");
    return {};
}

QString Restore::Run(TDM &dm, const QString &file, Outcome *outcome)
{
    if (!dm.Connected()) return QStringLiteral("数据库未连接。");
    const QFileInfo info(file);
    if (info.canonicalFilePath() == QFileInfo(ShopFolder::databaseFile()).canonicalFilePath())
        return QStringLiteral("不能用正在使用的数据库文件恢复。");
    if (const QString bad = Backup::CheckFile(file, true); !bad.isEmpty()) return bad;

    // Another program working on the database (another counter, a tool)
    // keeps it: nothing is written, no backup before either, and it is
    // never replaced under that program. Held until the restore is done.
    // The program's own daily check reads on a connection of its own: it
    // is stopped first (the day stays unchecked), not taken for another
    // program.
    DamageWatch::Stop();
    const AloneOnDatabase alone(dm);
    if (!alone.held()) {
        ErrorLog::write(QStringLiteral("restore: the database cannot be had alone (") + alone.error()
                        + QStringLiteral("); nothing changed"));
        return alone.busy() ? RunInUseText : alone.error();
    }

    // The database as it is now goes to the backup folder first.
    Outcome done;
    const QString folder = Backup::Folder(dm);
    // The shop's own DataBK is made when missing; a folder set in BKPATH
    // never is (an absent USB stick's path would fill the local disk).
    if (QDir(folder) == QDir(SettingsKeys::DefaultBackupFolder())) QDir().mkpath(folder);
    const QString preName = QStringLiteral("恢复前备份") + Backup::Stamp(Clock::now()) + QStringLiteral(".SDB");
    // Never in the place of an earlier copy (two restores within a second).
    done.preBackup = Backup::FreeTarget(folder, preName);
    QString why;
    if (const QString damage = Backup::Damage(dm.db()); !damage.isEmpty()) {
        // A damaged database cannot be checked, nor copied through SQLite:
        // its file is kept aside as it is, under a name of its own, while no
        // other program writes to it.
        ErrorLog::write(QStringLiteral("restore: the database is damaged (") + damage
                        + QStringLiteral("); its file is kept aside before the restore"));
        done.damagedBefore = true;
        bool kept = false;
        try {
            Transaction hold(dm.db());
            kept = Backup::KeepAside(ShopFolder::databaseFile(), folder, preName, &done.preBackup, &why);
        } catch (const DbError &e) {
            why = e.message();
        }
        if (!kept) {
            ErrorLog::write(QStringLiteral("restore: keeping the damaged database aside failed: ") + why);
            return QStringLiteral("恢复前保存损坏的数据库文件失败（") + done.preBackup + QStringLiteral("），未恢复。");
        }
        ErrorLog::write(QStringLiteral("restore: the damaged database is kept as ") + done.preBackup);
    } else if (!Backup::CopyDatabase(dm.db(), done.preBackup, &why)) {
        ErrorLog::write(QStringLiteral("restore: the backup before it failed: ") + why);
        return QStringLiteral("恢复前备份当前数据失败（") + done.preBackup + QStringLiteral("），未恢复。");
    }

    {
        const CopyConnection copy(file);
        if (!copy.db().isValid()) return QStringLiteral("无法打开文件：") + copy.error();
        if (!Db::CopyInto(copy.db(), dm.db(), &why)) {
            ErrorLog::write(QStringLiteral("restore from ") + file + QStringLiteral(": ") + why);
            return DbError::IsBusyText(why) ? ErrorPolicy::BusyText : why;
        }
    }
    ErrorLog::write(QStringLiteral("restore: the database was replaced by ") + file +
                    QStringLiteral("; the data before it is in ") + done.preBackup);

    if (const QString bad = integrity(dm.db(), "quick_check"); !bad.isEmpty()) return bad;
    // A backup of an older version is migrated in one transaction; when that
    // fails, the data before the restore is copied back.
    if (!Schema::Migrate(dm.db(), &why)) {
        ErrorLog::write(QStringLiteral("restore: the migration of ") + file + QStringLiteral(" failed: ") + why);
        QString back;
        bool backDone = false;
        {
            // The copy before may be a damaged file kept aside with its -wal.
            const Db::AsOpened before(done.preBackup, QStringLiteral("restore-before"));
            if (!before.db().isValid()) back = before.error();
            else backDone = Db::CopyInto(before.db(), dm.db(), &back);
        }
        if (!backDone) {
            // The database holds the backup in its older version, which the
            // program does not work on: the connection is closed.
            ErrorLog::write(QStringLiteral("restore: copying the data before it back failed: ") + back
                            + QStringLiteral("; the database is left at the backup's version, disconnected"));
            dm.Disconnect();
            return CopyBackFailedText(why, back, done.preBackup);
        }
        return QStringLiteral("备份文件的数据库升级失败（") + why + QStringLiteral("），已恢复为恢复前的数据。");
    }
    if (const QString version = Schema::CheckVersion(dm.db()); !version.isEmpty()) return version;
    Count(dm.db(), done);
    dm.LoadShopInfo();
    dm.LoadSysParams();
    DamageWatch::Forget();
    dm.WriteLog(QStringLiteral("数据恢复：") + info.fileName());
    if (outcome) *outcome = done;
    return {};
}

QString Restore::CopyBackFailedText(const QString &migration, const QString &copyBack, const QString &kept)
{
    return QStringLiteral("备份文件的数据库升级失败（") + migration + QStringLiteral("），恢复前的数据也未能复制回来（")
         + copyBack + QStringLiteral("）。恢复前的数据保存在 ") + QDir::toNativeSeparators(kept)
         + QStringLiteral("。数据库现在是无法升级的旧版本备份，程序不能在上面继续工作，将退出；请把恢复前的数据交给技术人员恢复。");
}

void Restore::Count(const QSqlDatabase &db, Outcome &outcome)
{
    outcome.members = Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM BASE_KH")).toInt();
    outcome.bills = Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM XS_DAN")).toInt();
    outcome.lastBillDay = Db::Scalar(db, QStringLiteral("SELECT MAX(RU_DATE) FROM XS_DAN")).toString().left(10);
}

namespace {
// "会员 2 个，收银单 3 张，最后一张收银单在 yyyy-MM-dd".
QString restoredFigures(const Restore::Outcome &outcome)
{
    QString text = QStringLiteral("会员 %1 个，收银单 %2 张").arg(outcome.members).arg(outcome.bills);
    if (!outcome.lastBillDay.isEmpty()) text += QStringLiteral("，最后一张收银单在 ") + outcome.lastBillDay;
    return text;
}
} // namespace

QString Restore::KeepDamagedAside(const QString &file, const QString &step, const QString &notDone, QString *kept)
{
    // Another counter program working on the database keeps it: it is
    // neither copied aside as plain bytes nor changed under that program.
    if (Db::InUse(file)) {
        ErrorLog::write(step + QStringLiteral("another program has the database open; nothing changed"));
        return InUseText;
    }
    if (const QString unwritable = WriteRefusal(file); !unwritable.isEmpty()) {
        ErrorLog::write(step + unwritable + QStringLiteral(" nothing changed"));
        return unwritable;
    }
    const QFileInfo info(file);
    const QString keptName = info.completeBaseName() + QStringLiteral("-损坏") + Backup::Stamp(Clock::now())
                           + (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    QString why;
    if (!Backup::KeepAside(file, info.absolutePath(), keptName, kept, &why)) {
        ErrorLog::write(step + QStringLiteral("keeping the damaged database aside failed: ") + why);
        return QStringLiteral("无法保存损坏的数据库文件（") + why + QStringLiteral("），") + notDone + QStringLiteral("。");
    }
    ErrorLog::write(step + QStringLiteral("the damaged database is kept as ") + *kept);
    return {};
}

QString Restore::AtLogin(const QString &file, const QString &backup, QString *kept)
{
    ErrorLog::write(QStringLiteral("login restore: replacing the damaged ") + file + QStringLiteral(" by ") + backup);
    if (const QString bad = Backup::CheckFile(backup, true); !bad.isEmpty()) {
        ErrorLog::write(QStringLiteral("login restore: the backup does not check: ") + bad);
        return bad;
    }
    ErrorLog::write(QStringLiteral("login restore: the backup checks"));
    if (const QString refused = KeepDamagedAside(file, QStringLiteral("login restore: "), QStringLiteral("未恢复"), kept);
        !refused.isEmpty())
        return refused;
    // The backup is copied in through SQLite's backup API, in one write
    // transaction of the database: a program killed meanwhile leaves it as
    // it was, and another program on it waits or is refused.
    const QString name = QStringLiteral("login-restore");
    QString why;
    bool copied = false;
    // SQLite cannot write into the damaged file: it cannot read it (a broken
    // header or -wal, a file cut short, another kind of file), or the page
    // size its header claims is not the backup's, which a database in WAL
    // mode refuses. The file is kept aside already: any failure of the copy
    // but another program holding the database has the file replaced whole
    // (which itself refuses while a program has it open).
    const auto unwritable = [](const QString &error) {
        return !error.contains(QLatin1String("locked")) && !error.contains(QLatin1String("busy"));
    };
    bool replace = false;
    {
        const QSqlDatabase target = Db::OpenToReplace(file, name, &why);
        const CopyConnection source(backup);
        if (!target.isValid()) {
            replace = unwritable(why);
        } else if (!source.db().isValid()) {
            why = source.error();
        } else {
            copied = Db::CopyInto(source.db(), target, &why);
            replace = !copied && unwritable(why);
        }
    }
    Db::Close(name);
    if (replace) {
        // The file is replaced as a whole.
        ErrorLog::write(QStringLiteral("login restore: SQLite cannot write the damaged file (") + why
                        + QStringLiteral("); it is replaced by a copy of the backup"));
        copied = Backup::ReplaceFile(file, backup, &why);
    }
    if (!copied) {
        ErrorLog::write(QStringLiteral("login restore: copying the backup in failed: ") + why);
        return (DbError::IsBusyText(why) ? ErrorPolicy::BusyText : why)
             + QStringLiteral("（损坏的数据库文件已保存为 ") + QDir::toNativeSeparators(*kept) + QStringLiteral("）");
    }
    ErrorLog::write(QStringLiteral("login restore: the backup is copied in"));
    DamageWatch::Forget();
    return {};
}

QString Restore::WriteRefusal(const QString &file)
{
    // The damaged file is kept aside in its folder and replaced there.
    const QString part = ShopFolder::NotWritablePart(file);
    return part.isEmpty() ? QString() : ShopFolder::NotWritableText(part) + QStringLiteral("，不能恢复数据。");
}

QString Restore::AtLoginDoneText(const QString &backup, const QString &kept, const Outcome &outcome)
{
    return QStringLiteral("数据已从最新的完好备份 %1 恢复：").arg(QDir::toNativeSeparators(backup))
         + restoredFigures(outcome) + QStringLiteral("。损坏的数据库文件已原样保存为 ")
         + QDir::toNativeSeparators(kept) + QStringLiteral("。");
}

QString Restore::DoneText(const QString &file, const Outcome &outcome)
{
    QString text = QStringLiteral("数据恢复完成：已用备份文件 %1 恢复数据，").arg(QFileInfo(file).fileName())
                 + restoredFigures(outcome);
    if (outcome.damagedBefore)
        return text + QStringLiteral("。恢复前已损坏的数据库文件已原样保存到 ") + outcome.preBackup
             + QStringLiteral("（未经检查，不能用于恢复）。");
    return text + QStringLiteral("。恢复前的数据已备份到 ") + outcome.preBackup + QStringLiteral("。");
}

QString Upload::Folder(TDM &dm)
{
    return dm.GetTextParam(FolderKey).trimmed();
}

bool Upload::Run(TDM &dm, QString *file, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error) *error = why;
        return false;
    };
    const QString folder = Folder(dm);
    if (folder.isEmpty()) return fail(NoFolderText);
    if (!QFileInfo(folder).isDir()) return fail(QStringLiteral("上传文件夹不存在：") + folder);
    const QString target = Backup::TargetIn(folder, Backup::FileName(Clock::now()));
    if (file) *file = target;
    QString why;
    if (!Backup::CopyDatabase(dm.db(), target, &why)) {
        ErrorLog::write(QStringLiteral("upload to ") + target + QStringLiteral(": ") + why);
        const QString said = Backup::FailureText(dm.db(), target, why);
        return fail(QStringLiteral("无法写入备份文件 ") + target + (said.isEmpty() ? QString() : QLatin1Char('\n') + said));
    }
    return true;
}
