#pragma once
#include "core/Maintenance.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class TDM;

// Opening the shop database and admitting a system user.
namespace Login {

enum class Connection { Open, Failed, Error };

// Closes the data module's connection and opens the shop database again. The
// database must exist (none is made), lie on a local disk (a database in a
// network folder is refused with a message) and hold the digest of the
// installation's database password (Set.ini [DB] Password); otherwise the
// connection stays closed and the file unchanged. No file of the database is
// deleted.
// The status line's text goes to *status: empty when open, else the cause
// (HeldCause, FailureCause, UnwritableCause, in this order),
// "数据库连接失败。" when none is found, or "数据库连接异常。". The cause is
// also written to error.log.
Connection ConnectDatabase(TDM &dm, QString *status = nullptr);

// The status line after connecting: empty, "数据库连接失败。" or "数据库连接异常。".
QString ConnectionStatus(Connection connection);

// Why the connection was refused (with `why`) when a lock on the database
// is the cause: HeldText while another program holds it alone (SQLite's
// exclusive locking mode), DbError::BusyText for a refusal "database is
// locked" otherwise; "" for any other refusal.
QString HeldCause(const QString &file, const QString &why);
// "数据库连接失败：文件夹 … 无法写入…" when the database's folder or the file
// cannot be written (a read-only disk, no rights), else "".
QString UnwritableCause(const QString &file);

// Why the database file that could not be connected is refused, read from it
// without changing it: damaged (DamagedText; the newest good backup is then
// said in a message), not a shop database, of a newer version, or not made
// with the configured database password. Empty when none of these is found.
QString FailureCause(const QString &file);
inline const QString NotAShopText = QStringLiteral("数据库连接失败：不是本店的数据库文件。");
inline const QString NewerVersionText = QStringLiteral("数据库连接失败：数据库的版本比本程序新，请升级本程序。");
inline const QString WrongDbPasswordText = QStringLiteral("数据库连接失败：数据库密码不符。");
// Another program holds the database for itself alone (SQLite's exclusive
// locking mode): no other program can open it while it runs.
inline const QString HeldText = QStringLiteral("数据库连接失败：数据库正被另一个程序独占使用，请先关闭那个程序。");

// The login names of the user box, in ID order (users without a name left out).
// Raises DbError.
QStringList UserNames(TDM &dm);
QStringList UserNames(const QSqlDatabase &db);

// Set.ini [SYS] UserName: the name of the last successful login.
QString LastUserName();

// The user admitted by a login: what the main window keeps.
struct User
{
    int id = 0;
    QStringList rightList; // the lines of QX
};

} // namespace Login

// The attempts of one showing of the login window.
class LoginAttempts
{
public:
    enum class Result {
        EmptyInput, // "用户名和密码不能为空。" shown; not counted
        LoggedIn,
        Failed,     // "登录失败。" in the status line
        Ended,      // the third completed failure: the program ends
        Damaged,    // the database is damaged: said, closed, nothing written
        NotChecked, // the password could not be checked (not enough memory, a
                    // busy database): the cause in the status line; not counted
    };

    explicit LoginAttempts(TDM &dm);

    // Called with every new text of the status line.
    std::function<void(const QString &)> onStatus;

    // Count := 0 (each showing of the window).
    void Reset();
    // The login button with the typed name and password.
    Result Press(const QString &name, const QString &password);

    // The login check with its effects: on success the data module holds the
    // user's state, the shop information and the kept settings, Set.ini
    // remembers the name, and User() the rights. Every completed check counts;
    // a database error, or a password that cannot be checked for want of
    // memory, returns 0 and does not count.
    //
    // The users' table (BASE_USER and its indexes) is checked before the
    // password is looked up in it, and before the user is admitted SQLite's
    // quick check reads the whole database (too slow to make every start
    // wait for it at the connection: about two seconds on the benchmark
    // shop). A damaged database, or an error of the database while looking
    // the user up, has its connection closed before anything is written to
    // it (its -wal is not folded in; a password stored before digests is
    // replaced by its digest only after the check), Damaged() is true, and
    // the login goes on as CheckDamagedLogin.
    int CheckLogin(const QString &name, const QString &password);
    bool Damaged() const { return m_damaged; }

    // The connection found the shop's database damaged (the login window's
    // status is Backup::DamagedText): the login reads the users from the
    // file without writing to it, and a login offers the restore.
    void SetDamaged() { m_damaged = true; }

    // The login on a damaged database: the password is checked in the file
    // without writing to it; when the damage keeps its users from being read
    // (the file cannot be read, or its users' table is damaged), against the
    // users' table of the newest good backup. A wrong pair counts as a
    // failed login; a name that backup does not hold is said
    // (NotInBackupText) and not counted. For the
    // administrator or a user holding the restore right (Restore::RightCaption),
    // damage in the indexes alone is first offered to be mended in place
    // when the password was checked in the file's own (sound) users' table
    // (IndexMend::Question; on yes and success the shop told so, the login
    // goes on on the mended database). Then,
    // while a good backup exists, the damage is said with the newest good
    // backup and Restore::LoginQuestion asked; on yes the backup is restored
    // (Restore::AtLogin), the database connected again (an older backup
    // brought up by the migrations), the shop told what was restored and
    // where the damaged file is, and the login goes on on it. Otherwise the
    // damage is said (Backup::DamagedMessage) and nothing changes. Each step
    // goes to error.log. Returns as CheckLogin.
    int CheckDamagedLogin(const QString &name, const QString &password);
    // The login names of the user box on a damaged database, from the table
    // that CheckDamagedLogin reads; empty when none can be read.
    QStringList DamagedUserNames();

    int Count() const { return m_count; }
    bool LoggedIn() const { return m_loggedIn; }
    const Login::User &User() const { return m_user; }
    QString Status() const { return m_status; }

    static constexpr int MaxAttempts = 3;
    static inline const QString EmptyText = QStringLiteral("用户名和密码不能为空。");
    static inline const QString FailedText = QStringLiteral("登录失败。");
    static inline const QString CheckingText = QStringLiteral("正在登录，请稍等...");
    // The users were read from the backup, which lacks the user.
    static inline const QString NotInBackupText =
        QStringLiteral("用户“%1”不在这个备份中，无法核对密码；请用管理员或有“数据恢复”权限的用户登录恢复数据。");

private:
    void setStatus(const QString &text);
    // The offer of a restore to the user `id` (rights `qx`) who typed a
    // right password on the damaged database.
    // For a user who may restore, damage in indexes alone is first offered
    // to be mended in place (IndexMend) when the password was checked in
    // the file's own users' table (`ownUsers`: it is sound), and the
    // restore only when the mend is declined or fails.
    int offerRestore(const QString &name, const QString &password, int id, const QString &qx, bool ownUsers);
    // Connects the database put in place of the damaged one (kept as
    // `kept`); when it does not open, the cause is said after `failedPrefix`.
    bool reopen(const QString &failedPrefix, const QString &kept);
    // Runs `read` on the users' table a login on the damaged database reads:
    // the file's own while it is sound, else the newest good backup's (named
    // in *backup). False when neither can be read.
    bool readDamagedUsers(const std::function<void(const QSqlDatabase &db)> &read, QString *backup = nullptr);
    // The newest good backup of this shop in its backup folders (found once).
    Backup::GoodBackup newestGood();

    TDM &m_dm;
    int m_count = 0;
    bool m_loggedIn = false;
    bool m_damaged = false;
    QString m_unchecked; // why the last check could not be made
    Login::User m_user;
    QString m_status;
    QStringList m_folders; // where the backups of the damaged database are
    bool m_foldersRead = false;
    Backup::ShopIdentity m_shop; // this shop, as far as it is known
    Backup::GoodBackup m_newest;
    bool m_newestFound = false;
};
