#include "core/Login.h"

#include "core/Database.h"
#include "core/DbPassword.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Maintenance.h"
#include "core/MenuRights.h"
#include "core/Restore.h"
#include "core/Schema.h"
#include "core/SettingsKeys.h"
#include "core/Msg.h"
#include "core/ShopFolder.h"
#include "core/Unit_DM.h"
#include "core/Users.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString SysSection = QStringLiteral("SYS");
const QString UserNameKey = QStringLiteral("UserName");

// Where backups of the shop are: its DataBK, the backup folder and the
// upload folder of its settings (when they can still be read).
QStringList BackupFolders(TDM &dm)
{
    QStringList folders{SettingsKeys::DefaultBackupFolder(), dm.GetTextParam(QStringLiteral("BKPATH")).trimmed(),
                        Upload::Folder(dm)};
    folders.removeAll(QString());
    folders.removeDuplicates();
    return folders;
}
} // namespace

QString Login::FailureCause(const QString &file)
{
    const QString name = QStringLiteral("connect-cause");
    QString cause;
    {
        // Read only, as a plain file: nothing of it is changed.
        QString why;
        const QSqlDatabase db = Db::OpenCopy(file, name, &why);
        QSqlQuery q(db);
        if (!db.isValid() || !q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))) {
            const QString error = db.isValid() ? q.lastError().text() : why;
            cause = error.contains(QLatin1String("malformed")) ? Backup::DamagedText : NotAShopText;
        } else if (!Backup::Damage(db).isEmpty()) {
            cause = Backup::DamagedText;
        } else {
            const int version = Schema::DatabaseVersion(db);
            if (version > Schema::Version())
                cause = NewerVersionText;
            else if (version < 1 || !Schema::CheckShopTables(db).isEmpty())
                cause = NotAShopText;
            else if (!DbPasswordMatches(db))
                cause = WrongDbPasswordText;
        }
    }
    Db::Close(name);
    return cause;
}

Login::Connection Login::ConnectDatabase(TDM &dm, QString *status)
{
    if (status) *status = ConnectionStatus(Connection::Error);
    const auto failed = [&](const QString &cause) {
        if (status) *status = cause.isEmpty() ? ConnectionStatus(Connection::Failed) : cause;
        return Connection::Failed;
    };
    try {
        dm.Disconnect();
        // One database file shared over a network folder gets corrupted:
        // every counter program runs on the machine that holds it.
        if (const QString network = Db::NetworkFileSystem(ShopFolder::databaseFile()); !network.isEmpty()) {
            ErrorLog::write(QStringLiteral("connect: the database is on a network file system: ") + network);
            ShowWarning(Db::NetworkFileSystemText(network));
            return failed({});
        }
        // The password is checked before the file is changed in any way, so
        // a foreign database is left exactly as it was.
        const auto admit = [](const QSqlDatabase &db) {
            return DbPasswordMatches(db) ? QString()
                                         : QStringLiteral("the configured database password does not match");
        };
        QString why;
        if (!dm.Connect(&why, admit)) {
            const QString file = ShopFolder::databaseFile();
            if (!QFileInfo(file).isFile()) return failed({});
            // The real cause, in the status line and in error.log.
            const QString cause = FailureCause(file);
            ErrorLog::write(QStringLiteral("connect: ") + (cause.isEmpty() ? why : cause + QStringLiteral(" (") + why + QLatin1Char(')')));
            if (cause == Backup::DamagedText)
                ShowWarning(Backup::DamagedMessage({SettingsKeys::DefaultBackupFolder()}));
            // An older database whose upgrade failed is as it was: say why.
            else if (Schema::IsUpgradeFailure(why))
                ShowWarning(why);
            return failed(cause);
        }
        if (status) status->clear();
        return Connection::Open;
    } catch (const AppError &e) {
        ErrorLog::write(QStringLiteral("connect: ") + e.message());
    } catch (const std::exception &e) {
        ErrorLog::write(QStringLiteral("connect: ") + QString::fromLocal8Bit(e.what()));
    }
    dm.Disconnect();
    return Connection::Error;
}

QString Login::ConnectionStatus(Connection connection)
{
    switch (connection) {
    case Connection::Open: return {};
    case Connection::Failed: return QStringLiteral("数据库连接失败。");
    case Connection::Error: return QStringLiteral("数据库连接异常。");
    }
    return {};
}

QStringList Login::UserNames(TDM &dm)
{
    QStringList names;
    QSqlQuery q = Db::Exec(dm.db(), QStringLiteral("SELECT NAME FROM BASE_USER WHERE NAME <> '' ORDER BY ID"));
    while (q.next()) names.append(q.value(0).toString());
    return names;
}

QString Login::LastUserName()
{
    return ReadIni(SysSection, UserNameKey);
}

LoginAttempts::LoginAttempts(TDM &dm) : m_dm(dm) {}

void LoginAttempts::setStatus(const QString &text)
{
    m_status = text;
    if (onStatus) onStatus(text);
}

void LoginAttempts::Reset()
{
    m_count = 0;
}

LoginAttempts::Result LoginAttempts::Press(const QString &name, const QString &password)
{
    if (name.isEmpty() || password.isEmpty()) {
        ShowInfo(EmptyText);
        return Result::EmptyInput;
    }
    if (CheckLogin(name, password) == 1) {
        setStatus(QString());
        return Result::LoggedIn;
    }
    if (m_damaged) return Result::Damaged;
    if (m_count >= MaxAttempts) return Result::Ended;
    setStatus(FailedText);
    return Result::Failed;
}

int LoginAttempts::CheckLogin(const QString &name, const QString &password)
{
    m_loggedIn = false;
    setStatus(CheckingText);
    try {
        if (const std::optional<int> found = Users::CheckPassword(m_dm.db(), Users::UserRef::ByName(name), password)) {
            const int id = *found;
            // A damaged database is found before the shop works on it.
            if (const QString damage = Backup::Damage(m_dm.db()); !damage.isEmpty()) {
                ErrorLog::write(QStringLiteral("login: the database is damaged: ") + damage);
                const QStringList folders = BackupFolders(m_dm);
                m_dm.Disconnect();
                m_damaged = true;
                setStatus(Backup::DamagedText);
                ShowWarning(Backup::DamagedMessage(folders));
                return 0;
            }
            SqlQuery q(m_dm.db(), QStringLiteral("SELECT QX, SQX1, SQX2, SQX3, SQX4, SQX5, SQX6, SQX7, SQX8, NAME "
                                                 "FROM BASE_USER WHERE ID = ?"));
            q.add(id).exec();
            if (!q.next()) throw AppError(QStringLiteral("the user row is gone"));
            Login::User user{id, MenuRights::SplitRightList(q.value(0).toString())};
            QStringList sqx;
            for (int i = 0; i < 8; ++i) sqx.append(q.value(1 + i).toString());
            // Names compare without case: stamps carry the name as stored,
            // not as typed ("CASHIER" logs in as "cashier").
            const QString stored = q.value(9).toString();
            q.query().finish();

            // Everything that can fail is read before the user's state changes.
            m_dm.LoadShopInfo();
            m_dm.CurUserID = id;
            m_dm.CurUser = stored;
            m_dm.UserSQX = sqx;
            WriteIni(SysSection, UserNameKey, stored);
            m_dm.LoadSysParams();
            m_user = user;
            m_loggedIn = true;
        }
    } catch (const AppError &e) {
        ErrorLog::write(QStringLiteral("login: ") + e.message());
        return 0;
    }
    ++m_count;
    return m_loggedIn ? 1 : 0;
}
