#include "core/Login.h"

#include "core/DamageWatch.h"
#include "core/Database.h"
#include "core/DatabaseFile.h"
#include "core/DbPassword.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/IndexMend.h"
#include "core/Maintenance.h"
#include "core/MenuRights.h"
#include "core/Restore.h"
#include "core/Schema.h"
#include "core/SettingsKeys.h"
#include "core/Msg.h"
#include "core/Passwords.h"
#include "core/ShopFolder.h"
#include "core/Unit_DM.h"
#include "core/Users.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString SysSection = QStringLiteral("SYS");
const QString UserNameKey = QStringLiteral("UserName");

// Where backups of the shop are: its DataBK, the backup folder and the
// upload folder of its settings (when they can still be read).
QStringList BackupFolders(const QStringList &set)
{
    QStringList folders{SettingsKeys::DefaultBackupFolder()};
    for (const QString &folder : set) folders.append(folder.trimmed());
    folders.removeAll(QString());
    folders.removeDuplicates();
    return folders;
}

// The same read from a database that is not connected.
QStringList BackupFolders(const QSqlDatabase &db)
{
    QStringList set;
    try {
        QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT SVAL FROM BASE_SET WHERE ITEMS IN (?, ?)"),
                               {QStringLiteral("BKPATH"), Upload::FolderKey});
        while (q.next()) set.append(q.value(0).toString());
    } catch (const AppError &e) {
        ErrorLog::write(QStringLiteral("login: the backup folders cannot be read: ") + e.message());
    }
    return BackupFolders(set);
}

// The shop as this machine last saw it open: Set.ini [DB] ShopId, ShopName
// and ShopFacts, written at every connection; what a damaged file no longer
// shows of its shop is taken from there.
const QString ShopIdKey = QStringLiteral("ShopId");
const QString ShopNameKey = QStringLiteral("ShopName");
const QString ShopFactsKey = QStringLiteral("ShopFacts");

void rememberShop(const QSqlDatabase &db)
{
    const Backup::ShopIdentity shop = Backup::IdentityOf(db);
    if (!shop.uid.isEmpty()) {
        WriteIni(DbPassword::IniSection, ShopIdKey, shop.uid);
        // Written also when there are none: the facts of a shop that was
        // here before are not this one's.
        WriteIni(DbPassword::IniSection, ShopFactsKey, shop.facts);
    }
    if (!shop.name.isEmpty()) WriteIni(DbPassword::IniSection, ShopNameKey, shop.name);
}

// This shop: what its database file still shows, the rest as remembered.
Backup::ShopIdentity knownShop(Backup::ShopIdentity shown)
{
    const QString rememberedUid = ReadIni(DbPassword::IniSection, ShopIdKey).trimmed();
    if (shown.uid.isEmpty()) shown.uid = rememberedUid;
    if (shown.name.isEmpty()) shown.name = ReadIni(DbPassword::IniSection, ShopNameKey).trimmed();
    // The facts remembered are those of the shop remembered.
    if (shown.facts.isEmpty() && shown.uid == rememberedUid)
        shown.facts = ReadIni(DbPassword::IniSection, ShopFactsKey).trimmed();
    return shown;
}

void sweepUnfinished(const QStringList &folders)
{
    for (const QString &removed : Backup::SweepUnfinished(folders))
        ErrorLog::write(QStringLiteral("connect: removed what an ended run left unfinished: ") + removed);
}

const QString DamagedConnection = QStringLiteral("login-damaged");
const QString BackupUsersConnection = QStringLiteral("login-backup-users");

} // namespace

QString Login::FailureCause(const QString &file)
{
    const QString name = QStringLiteral("connect-cause");
    QString cause;
    {
        // Read as SQLite opens it for work (with what its -wal holds after a
        // crash), read-only: nothing of it is changed.
        const Db::AsOpened opened(file, name);
        const QSqlDatabase &db = opened.db();
        QSqlQuery q(db);
        const bool read = db.isValid() && q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && q.next();
        if (!opened.notLooked().isEmpty()) {
            // The look itself could not be made: that says nothing of the file.
            cause = opened.notLooked();
            ErrorLog::write(QStringLiteral("connect: the database cannot be looked at: ") + opened.error());
        } else if (!read || q.value(0).toInt() == 0) {
            // The file at the shop's database path that SQLite cannot read
            // as a database (a broken header or -wal, a file cut short or
            // emptied, another kind of file in its place), or that holds
            // nothing at all, is the shop's database damaged. A file this
            // program may not read is no such file.
            QFile readable(file);
            cause = readable.open(QIODevice::ReadOnly) ? Backup::DamagedText : QString();
            if (!read) ErrorLog::write(QStringLiteral("connect: the database cannot be read: ")
                                       + (db.isValid() ? q.lastError().text() : opened.error()));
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

QString Login::HeldCause(const QString &file, const QString &why)
{
    // A program in SQLite's exclusive locking mode keeps every other out
    // for as long as it runs.
    if (Db::HeldAlone(file)) return HeldText;
    if (DbError::IsBusyText(why)) return DbError::BusyText;
    return {};
}

QString Login::UnwritableCause(const QString &file)
{
    const QString part = ShopFolder::NotWritablePart(file);
    return part.isEmpty() ? QString()
                          : QStringLiteral("数据库连接失败：") + ShopFolder::NotWritableText(part) + QStringLiteral("。");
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
        const QString file = ShopFolder::databaseFile();
        // What a run of the program killed while it copied left in its own
        // working folders: beside the database and in the shop's DataBK
        // (the folders of the settings once the database is open), also
        // when the database is missing.
        sweepUnfinished({QFileInfo(file).absolutePath(), SettingsKeys::DefaultBackupFolder()});
        QString why;
        // A database left unclosed is looked at on a private copy first:
        // opening it for work would fold its -wal into the file, damaged or
        // foreign as it may be.
        QString cause = Db::LeftUnclosed(file) ? FailureCause(file) : QString();
        if (!cause.isEmpty()) why = QStringLiteral("left unclosed with its -wal; not opened");
        // Damage that a full check found (a backup's, or the daily one) and
        // the quick check cannot see: the database is not opened for work.
        if (const QString found = DamageWatch::FoundIn(file); cause.isEmpty() && !found.isEmpty() && QFileInfo(file).isFile()) {
            cause = Backup::DamagedText;
            why = QStringLiteral("the full check found it damaged: ") + found;
        }
        if (!cause.isEmpty() || !dm.Connect(&why, admit)) {
            if (!QFileInfo(file).isFile()) return failed({});
            // The real cause, in the status line and in error.log.
            if (cause.isEmpty()) cause = HeldCause(file, why);
            if (cause.isEmpty()) cause = FailureCause(file);
            // Tables newer (or older) than the version field says: the field
            // is damaged, and the shop's backups are the way back.
            if (cause.isEmpty() && Schema::IsTablesMismatch(why)) cause = Backup::DamagedText;
            if (cause.isEmpty()) cause = UnwritableCause(file);
            ErrorLog::write(QStringLiteral("connect: ") + (cause.isEmpty() ? why : cause + QStringLiteral(" (") + why + QLatin1Char(')')));
            if (cause == Backup::DamagedText) {
                Backup::ShopIdentity shown;
                {
                    const Db::AsOpened view(file, DamagedConnection);
                    if (view.db().isValid()) shown = Backup::IdentityOf(view.db());
                }
                ShowWarning(Backup::DamagedMessageNaming(
                    Backup::NewestGood({SettingsKeys::DefaultBackupFolder()}, knownShop(shown))));
            }
            // An older database whose upgrade failed is as it was: say why.
            else if (Schema::IsUpgradeFailure(why))
                ShowWarning(why);
            // A look that could not be made: what to do, in full.
            else if (cause.contains(Db::NotLookedWords))
                ShowWarning(cause);
            return failed(cause);
        }
        sweepUnfinished(BackupFolders(dm.db()));
        rememberShop(dm.db());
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
    return UserNames(dm.db());
}

QStringList Login::UserNames(const QSqlDatabase &db)
{
    QStringList names;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT NAME FROM BASE_USER WHERE NAME <> '' ORDER BY ID"));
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
    const int counted = m_count;
    m_unchecked.clear();
    if (CheckLogin(name, password) == 1) {
        setStatus(QString());
        return Result::LoggedIn;
    }
    // The damage was said (a wrong password on it is a failed login).
    if (m_damaged && m_count == counted) return Result::Damaged;
    if (!m_unchecked.isEmpty() && m_count == counted) {
        setStatus(m_unchecked);
        return Result::NotChecked;
    }
    if (m_count >= MaxAttempts) return Result::Ended;
    setStatus(FailedText);
    return Result::Failed;
}

int LoginAttempts::CheckLogin(const QString &name, const QString &password)
{
    if (m_damaged) return CheckDamagedLogin(name, password);
    m_loggedIn = false;
    setStatus(CheckingText);
    try {
        // The users' table is checked before the password is looked up in
        // it: a damaged table or index of names can hide the user, and a
        // right password must not fail as a wrong one. An error of the
        // database while looking the user up is damage as well.
        QString damage = Backup::UserTableDamage(m_dm.db());
        std::optional<int> found;
        bool plain = false;
        if (damage.isEmpty()) {
            try {
                found = Users::MatchSecret(m_dm.db(), Users::UserRef::ByName(name), Users::Secret::Password, password,
                                           &plain);
            } catch (const DbError &e) {
                if (!e.damaged()) throw;
                damage = e.message();
            }
        }
        // A damaged database is found before the shop works on it, and
        // nothing is written to it (a password stored before digests is
        // replaced by its digest only after the check).
        if (found && damage.isEmpty()) damage = Backup::Damage(m_dm.db());
        if (!damage.isEmpty()) {
            ErrorLog::write(QStringLiteral("login: the database is damaged: ") + damage);
            Db::KeepWalOnClose(m_dm.db());
            m_dm.Disconnect();
            m_damaged = true;
            return CheckDamagedLogin(name, password);
        }
        if (found) {
            const int id = *found;
            // A password stored before digests gets its digest now.
            if (plain) Users::CheckPassword(m_dm.db(), Users::UserRef::ById(id), password);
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
    } catch (const Passwords::NoMemory &e) {
        ErrorLog::write(QStringLiteral("login: the password cannot be checked: not enough memory"));
        m_unchecked = e.message();
        return 0;
    } catch (const AppError &e) {
        ErrorLog::write(QStringLiteral("login: ") + e.message());
        if (const auto *db = dynamic_cast<const DbError *>(&e); db && db->busy()) m_unchecked = DbError::BusyText;
        return 0;
    }
    ++m_count;
    return m_loggedIn ? 1 : 0;
}

bool LoginAttempts::readDamagedUsers(const std::function<void(const QSqlDatabase &db)> &read, QString *backup)
{
    if (backup) backup->clear();
    {
        // Read as it lies, nothing written to it.
        const Db::AsOpened view(ShopFolder::databaseFile(), DamagedConnection);
        if (view.db().isValid()) {
            if (!m_foldersRead) {
                m_folders = BackupFolders(view.db());
                m_shop = knownShop(Backup::IdentityOf(view.db()));
            }
            m_foldersRead = true;
            try {
                const QString damage = Backup::UserTableDamage(view.db());
                if (damage.isEmpty()) {
                    read(view.db());
                    return true;
                }
                ErrorLog::write(QStringLiteral("login: the users' table of the damaged database is damaged: ") + damage);
            } catch (const AppError &e) {
                ErrorLog::write(QStringLiteral("login: the users of the damaged database cannot be read: ") + e.message());
            }
        } else {
            ErrorLog::write(QStringLiteral("login: the damaged database cannot be read: ") + view.error());
        }
    }
    // The damage keeps the users from being read: the users' table of the
    // newest good backup stands in for it.
    const QString newest = newestGood().file;
    if (newest.isEmpty()) return false;
    bool done = false;
    {
        QString error;
        const QSqlDatabase db = Db::OpenCopy(newest, BackupUsersConnection, &error);
        try {
            if (!db.isValid()) throw AppError(error);
            read(db);
            done = true;
        } catch (const AppError &e) {
            ErrorLog::write(QStringLiteral("login: the users of the backup cannot be read: ") + e.message());
        }
    }
    Db::Close(BackupUsersConnection);
    if (done && backup) *backup = newest;
    return done;
}

Backup::GoodBackup LoginAttempts::newestGood()
{
    if (!m_foldersRead) {
        m_folders = BackupFolders(QStringList());
        m_shop = knownShop({});
    }
    m_foldersRead = true;
    if (!m_newestFound) m_newest = Backup::NewestGood(m_folders, m_shop);
    m_newestFound = true;
    return m_newest;
}

QStringList LoginAttempts::DamagedUserNames()
{
    QStringList names;
    readDamagedUsers([&](const QSqlDatabase &db) { names = Login::UserNames(db); });
    return names;
}

int LoginAttempts::CheckDamagedLogin(const QString &name, const QString &password)
{
    m_loggedIn = false;
    setStatus(CheckingText);
    std::optional<int> found;
    bool named = false; // a user of that name is in the table read
    QString qx, backup;
    const bool read = readDamagedUsers(
        [&](const QSqlDatabase &db) {
            named = Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM BASE_USER WHERE NAME = ? COLLATE NOCASE"), {name})
                        .toInt()
                  > 0;
            const std::optional<int> id =
                Users::MatchSecret(db, Users::UserRef::ByName(name), Users::Secret::Password, password);
            qx = id ? Db::Scalar(db, QStringLiteral("SELECT QX FROM BASE_USER WHERE ID = ?"), {*id}).toString()
                    : QString();
            found = id;
        },
        &backup);
    if (!read) {
        // No password can be checked: the damage is said, nothing changes.
        setStatus(Backup::DamagedText);
        ShowWarning(Backup::DamagedMessageNaming(newestGood()));
        return 0;
    }
    if (!backup.isEmpty())
        ErrorLog::write(QStringLiteral("login: the password of ") + name
                        + QStringLiteral(" was checked against the users of the backup ") + backup);
    if (!found && !backup.isEmpty() && !named) {
        // A user added after the backup: the password cannot be checked,
        // which is no failed login.
        ErrorLog::write(QStringLiteral("login: ") + name + QStringLiteral(" is not in the backup ") + backup);
        setStatus(Backup::DamagedText);
        ShowWarning(Backup::DamagedMessageNaming(newestGood()) + QLatin1Char('\n') + NotInBackupText.arg(name));
        return 0;
    }
    if (!found) {
        ++m_count;
        return 0;
    }
    return offerRestore(name, password, *found, qx, backup.isEmpty());
}

bool LoginAttempts::reopen(const QString &failedPrefix, const QString &kept)
{
    m_damaged = false;
    m_newestFound = false;
    QString status;
    if (Login::ConnectDatabase(m_dm, &status) == Login::Connection::Open) return true;
    ErrorLog::write(QStringLiteral("login: the database put in place does not open: ") + status);
    m_damaged = status == Backup::DamagedText;
    setStatus(status);
    ShowWarning(failedPrefix + status + QStringLiteral("（损坏的数据库文件已保存为 ") + QDir::toNativeSeparators(kept)
                + QStringLiteral("）"));
    return false;
}

int LoginAttempts::offerRestore(const QString &name, const QString &password, int id, const QString &qx,
                                bool ownUsers)
{
    MenuRights rights;
    rights.RightList = MenuRights::SplitRightList(qx);
    rights.LoginID = id;
    rights.TradeVariant = m_dm.TradeVariant;
    const bool mayRestore = rights.MayRun(Restore::RightCaption);
    setStatus(Backup::DamagedText);
    // Damage in the indexes alone is mended in place first: nothing of the
    // day's work is lost. Only when that fails is a backup restored. The
    // indexes are built from the rows: only where the users' rows were read
    // sound from the file itself (the password checked there) does the
    // mended database admit the user who asked for it.
    const QString file = ShopFolder::databaseFile();
    const QString unwritable = Restore::WriteRefusal(file);
    if (mayRestore && ownUsers && unwritable.isEmpty() && IndexMend::OnlyIndexesDamaged(file)) {
        ErrorLog::write(QStringLiteral("login: the damage is in indexes only; the mend in place is offered to ") + name);
        if (AskYes(IndexMend::Question)) {
            // This program's own daily check would keep the database in use.
            DamageWatch::Stop();
            QString kept;
            const QString failed = IndexMend::Run(file, &kept);
            if (failed.isEmpty()) {
                if (!reopen(IndexMend::FailedPrefix, kept)) return 0;
                ErrorLog::write(QStringLiteral("login: the shop opens on the mended database; the login goes on"));
                ShowInfo(IndexMend::DoneText(kept));
                return CheckLogin(name, password);
            }
            ShowWarning(IndexMend::FailedText(failed));
        } else {
            ErrorLog::write(QStringLiteral("login: the mend in place was declined"));
        }
    }
    const Backup::GoodBackup good = newestGood();
    const QString newest = good.file;
    const QString said = Backup::DamagedMessageNaming(good);
    // A file the program may not write can be neither mended nor restored:
    // said, not offered.
    if (mayRestore && !newest.isEmpty() && !unwritable.isEmpty()) {
        ErrorLog::write(QStringLiteral("login: no restore offered to ") + name + QStringLiteral(": ") + unwritable);
        ShowWarning(said + QLatin1Char('\n') + unwritable);
        return 0;
    }
    if (!mayRestore || newest.isEmpty()) {
        ErrorLog::write(QStringLiteral("login: no restore offered to ") + name
                        + (mayRestore ? QStringLiteral(": no good backup") : QStringLiteral(": no restore right")));
        ShowWarning(said);
        return 0;
    }
    ErrorLog::write(QStringLiteral("login: the restore from ") + newest + QStringLiteral(" is offered to ") + name);
    if (!AskYes(said + QLatin1Char('\n') + Restore::LoginQuestion)) {
        ErrorLog::write(QStringLiteral("login: the restore was declined; nothing changed"));
        return 0;
    }
    // This program's own daily check would keep the database in use.
    DamageWatch::Stop();
    QString kept;
    if (const QString failed = Restore::AtLogin(file, newest, &kept); !failed.isEmpty()) {
        ShowWarning(Restore::FailedPrefix + failed);
        return 0;
    }
    // The restored database is opened as any other: an older backup is
    // brought up through the migrations, with its checked backup first.
    if (!reopen(Restore::FailedPrefix, kept)) return 0;
    // A backup from before the identity was brought up with a new one: it
    // takes this shop's again, so that the shop's later backups stay its own.
    if (good.shop.uid.isEmpty() && !m_shop.uid.isEmpty()) {
        try {
            Db::Exec(m_dm.db(), QStringLiteral("UPDATE SHOP_ID SET UID = ? WHERE ID = 1"), {m_shop.uid});
            rememberShop(m_dm.db());
        } catch (const AppError &e) {
            ErrorLog::write(QStringLiteral("login restore: the shop's identity was not kept: ") + e.message());
        }
    }
    Restore::Outcome outcome;
    try {
        Restore::Count(m_dm.db(), outcome);
    } catch (const AppError &e) {
        ErrorLog::write(QStringLiteral("login restore: ") + e.message());
    }
    ErrorLog::write(QStringLiteral("login restore: the shop opens on the restored database; the login goes on"));
    ShowInfo(Restore::AtLoginDoneText(newest, kept, outcome));
    return CheckLogin(name, password);
}
