#include "core/Login.h"

#include "core/Database.h"
#include "core/DbPassword.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/MenuRights.h"
#include "core/Schema.h"
#include "core/Msg.h"
#include "core/ShopFolder.h"
#include "core/Unit_DM.h"
#include "core/Users.h"

namespace {
const QString SysSection = QStringLiteral("SYS");
const QString UserNameKey = QStringLiteral("UserName");
} // namespace

Login::Connection Login::ConnectDatabase(TDM &dm)
{
    try {
        dm.Disconnect();
        // One database file shared over a network folder gets corrupted:
        // every counter program runs on the machine that holds it.
        if (const QString network = Db::NetworkFileSystem(ShopFolder::databaseFile()); !network.isEmpty()) {
            ErrorLog::write(QStringLiteral("connect: the database is on a network file system: ") + network);
            ShowWarning(Db::NetworkFileSystemText(network));
            return Connection::Failed;
        }
        // The password is checked before the file is changed in any way, so
        // a foreign database is left exactly as it was.
        const auto admit = [](const QSqlDatabase &db) {
            return DbPasswordMatches(db) ? QString()
                                         : QStringLiteral("the configured database password does not match");
        };
        QString why;
        if (!dm.Connect(&why, admit)) {
            // An older database whose upgrade failed is as it was: say why.
            if (Schema::IsUpgradeFailure(why)) ShowWarning(why);
            return Connection::Failed;
        }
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
            SqlQuery q(m_dm.db(), QStringLiteral("SELECT QX, SQX1, SQX2, SQX3, SQX4, SQX5, SQX6, SQX7, SQX8 "
                                                 "FROM BASE_USER WHERE ID = ?"));
            q.add(id).exec();
            if (!q.next()) throw AppError(QStringLiteral("the user row is gone"));
            Login::User user{id, MenuRights::SplitRightList(q.value(0).toString())};
            QStringList sqx;
            for (int i = 0; i < 8; ++i) sqx.append(q.value(1 + i).toString());
            q.query().finish();

            // Everything that can fail is read before the user's state changes.
            m_dm.LoadShopInfo();
            m_dm.CurUserID = id;
            m_dm.CurUser = name;
            m_dm.UserSQX = sqx;
            WriteIni(SysSection, UserNameKey, name);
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
