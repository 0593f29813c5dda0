#include "core/Maintenance.h"

#include "core/Database.h"
#include "core/DamageWatch.h"
#include "core/DatabaseFile.h"
#include "core/Errors.h"
#include "core/Restore.h"
#include "core/SettingsKeys.h"
#include "core/ShopFolder.h"
#include "core/Unit_DM.h"
#include "core/WorkFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- backup ------------------------------------------------------------------------------

QString Backup::Stamp(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyyMMdd-HH")) + QStringLiteral("24") + when.toString(QStringLiteral("mmss"));
}

QString Backup::FileName(const QDateTime &when)
{
    return QStringLiteral("重要数据备份") + Stamp(when) + QStringLiteral(".SDB");
}

QString Backup::Folder(TDM &dm)
{
    const QString folder = dm.GetTextParam(QStringLiteral("BKPATH")).trimmed();
    return folder.isEmpty() ? SettingsKeys::DefaultBackupFolder() : folder;
}

QString Backup::TargetIn(const QString &folder, const QString &fileName)
{
    if (folder.endsWith(QLatin1Char('/'))) return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

namespace {
bool fail(QString *error, const QString &why)
{
    if (error) *error = why;
    return false;
}

bool syncFile(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite)) return false;
    return ::fsync(f.handle()) == 0;
}

// The names of a folder written to the disk.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::function<bool(qint64 copied)> &copyStep()
{
    static std::function<bool(qint64)> step;
    return step;
}

// The file SQLite opened as the connection's main database.
QString databaseFile(const QSqlDatabase &db)
{
    if (!db.isOpen()) return {};
    QSqlQuery q = Db::Exec(db, QStringLiteral("PRAGMA database_list"));
    while (q.next())
        if (q.value(1).toString() == QLatin1String("main")) return q.value(2).toString();
    return {};
}

// Whether two paths name one existing file: same device and inode, so any
// symbolic or hard link is seen through.
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa{}, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
} // namespace

QString Backup::Refusal(const QSqlDatabase &db, const QString &target)
{
    const QFileInfo info(target);
    if (target.trimmed().isEmpty() || !info.absoluteDir().exists())
        return QStringLiteral("备份文件夹不存在：") + QDir::toNativeSeparators(info.absolutePath());
    if (info.isDir()) return QStringLiteral("备份文件不能是文件夹：") + QDir::toNativeSeparators(info.absoluteFilePath());
    const QString database = databaseFile(db);
    if (!database.isEmpty())
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            if (sameFile(target, database + QLatin1String(suffix)))
                return QStringLiteral("不能备份到正在使用的数据库文件：") + QDir::toNativeSeparators(info.absoluteFilePath());
    return {};
}

QString Backup::FailureText(const QSqlDatabase &db, const QString &target, const QString &error)
{
    if (const QString refused = Refusal(db, target); !refused.isEmpty()) return refused;
    if (error.startsWith(DamagedText)) return DamageWatch::FoundText(error.mid(DamagedText.size()).trimmed());
    return {};
}

bool Backup::CopyDatabase(const QSqlDatabase &db, const QString &target, QString *error)
{
    if (const QString refused = Refusal(db, target); !refused.isEmpty()) return fail(error, refused);
    // An absolute path is never read as a "file:" URI by SQLite.
    const QFileInfo info(target);
    const QString absolute = info.absoluteFilePath();
    const QDir folder = info.absoluteDir();
    const QString database = databaseFile(db);

    // A damaged database is not spread: its copy would pass for a backup.
    // Damage found in the shop's own database is remembered: the next login
    // treats it as damaged.
    const bool shopDatabase = sameFile(database, ShopFolder::databaseFile());
    const auto damaged = [&](const QString &damage) {
        if (shopDatabase) DamageWatch::Remember(damage);
        return fail(error, DamagedText + QLatin1Char(' ') + damage);
    };
    if (const QString damage = Damage(db); !damage.isEmpty()) return damaged(damage);
    // The copy is written in the program's own working folder of the
    // target's folder (its -journal too), on the target's disk: it is
    // complete and checked before it takes the target's place, so a failure
    // never leaves a half-written backup, and what a kill leaves there goes
    // at the next start.
    QString why;
    const QString part = WorkFolder::NewPath(folder.absolutePath(), info.fileName(), &why);
    if (part.isEmpty()) return fail(error, why);
    const auto dropPart = [&] {
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
    };
    try {
        Db::Exec(db, QStringLiteral("VACUUM INTO ?"), {part});
    } catch (const DbError &e) {
        dropPart();
        return fail(error, e.message());
    }
    if (!syncFile(part) || (copyStep() && !copyStep()(QFileInfo(part).size()))) {
        dropPart();
        return fail(error, QStringLiteral("cannot write ") + part);
    }
    // Read back before it counts as a backup. The copy takes the indexes as
    // they are: damage the quick check cannot see (an index that does not
    // match its table) shows here, and the full check of the database
    // itself then says whether it is the database's.
    if (const QString bad = Backup::CheckFile(part, false); !bad.isEmpty()) {
        dropPart();
        const DamageWatch::Verdict full = DamageWatch::FullCheck(database);
        if (full.damaged()) return damaged(full.damage);
        // A full check that could not run says nothing of the database.
        if (!full.ran())
            return fail(error, QStringLiteral("the copy does not check: ") + bad
                                   + QStringLiteral("; the database's full check could not run: ") + full.error);
        return fail(error, QStringLiteral("the copy does not check: ") + bad);
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(absolute).constData()) != 0) {
        dropPart();
        return fail(error, QStringLiteral("cannot replace ") + absolute);
    }
    return true;
}

namespace {

// Puts the file `from` in the place of `to` when no file has that name, in
// one step: it never replaces a file. False when the name is taken.
bool placeNew(const QString &from, const QString &to, QString *error)
{
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace rename: a second name, then
        // the first removed (a hard link never replaces a file either).
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return true;
        }
        if (errno == EPERM || errno == EOPNOTSUPP) {
            // Nor hard links (a FAT memory stick): the name is looked at first.
            if (!QFileInfo::exists(to) && std::rename(source.constData(), target.constData()) == 0) return true;
        }
    }
    return fail(error, QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + to);
}

// Copies `from` beside the file `to`, under a name of its own, written to
// the disk and compared byte for byte: the copy's path, or "" with the
// reason in *error (nothing left behind).
QString verifiedCopy(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(error, in.errorString() + QStringLiteral(": ") + from);
        return {};
    }
    const QFileInfo target(to);
    QString why;
    const QString part = WorkFolder::NewPath(target.absolutePath(), target.fileName(), &why);
    QFile out(part);
    if (part.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(error, part.isEmpty() ? why : out.errorString() + QStringLiteral(": ") + part);
        return {};
    }
    bool ok = true;
    qint64 copied = 0;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
        copied += chunk.size();
        if (ok && copyStep()) ok = copyStep()(copied);
    }
    ok = ok && out.flush() && ::fsync(out.handle()) == 0;
    if (ok) {
        // Read back: the copy holds exactly the bytes of the file.
        QFile a(from), b(out.fileName());
        ok = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.size() == b.size();
        while (ok && !a.atEnd()) ok = a.read(1 << 20) == b.read(1 << 20);
    }
    out.close();
    if (!ok) {
        out.remove();
        fail(error, QStringLiteral("cannot copy ") + from + QStringLiteral(" to ") + to);
        return {};
    }
    return part;
}

// Copies `from` to the new file `to` (never replacing one). The copy takes
// its name only once it is whole on the disk, so a copy cut short (a
// failure, the program killed) is never found under that name.
bool plainCopy(const QString &from, const QString &to, QString *error)
{
    const QString part = verifiedCopy(from, to, error);
    if (part.isEmpty()) return false;
    if (!placeNew(part, to, error)) {
        QFile::remove(part);
        return false;
    }
    syncFolder(QFileInfo(to).absolutePath());
    return true;
}
} // namespace

bool Backup::ReplaceFile(const QString &file, const QString &by, QString *error)
{
    // Held until the new file is in place: no program opens the database
    // meanwhile.
    const Db::ExclusiveUse alone(file);
    if (!alone.held()) return fail(error, QStringLiteral("database is locked"));
    const QString part = verifiedCopy(by, file, error);
    if (part.isEmpty()) return false;
    QFile::setPermissions(part, QFileInfo(file).permissions());
    // The -wal and -shm belong to the file replaced: SQLite would read them
    // into the new one.
    for (const char *journal : {"-shm", "-wal"}) {
        const QString beside = file + QLatin1String(journal);
        if (QFileInfo::exists(beside) && !QFile::remove(beside)) {
            QFile::remove(part);
            return fail(error, QStringLiteral("cannot remove ") + beside);
        }
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        return fail(error, why + QStringLiteral(": ") + file);
    }
    syncFolder(QFileInfo(file).absolutePath());
    return true;
}

QStringList Backup::SweepUnfinished(const QStringList &folders)
{
    QStringList removed;
    for (const QString &folder : folders)
        if (!folder.trimmed().isEmpty()) removed += WorkFolder::Sweep(folder.trimmed());
    return removed;
}

void Backup::SetCopyStep(std::function<bool(qint64 copied)> step)
{
    copyStep() = std::move(step);
}

QString Backup::FreeTarget(const QString &folder, const QString &fileName)
{
    const QFileInfo name(fileName);
    const QString base = name.completeBaseName();
    const QString suffix = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
    for (int n = 1;; ++n) {
        const QString target = TargetIn(folder, n == 1 ? fileName : base + QStringLiteral("-%1").arg(n) + suffix);
        if (!QFileInfo::exists(target) && !QFileInfo::exists(target + QStringLiteral("-wal"))
            && !QFileInfo::exists(target + QStringLiteral("-shm")))
            return target;
    }
}

bool Backup::KeepAside(const QString &file, const QString &folder, const QString &fileName, QString *kept,
                       QString *error)
{
    if (!QFileInfo(file).isFile()) return fail(error, QStringLiteral("文件不存在：") + file);
    if (!QFileInfo(folder).isDir()) return fail(error, QStringLiteral("文件夹不存在：") + folder);
    const QString wal = file + QStringLiteral("-wal");
    const bool withWal = Db::WalHoldsPages(file);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString target = FreeTarget(folder, fileName);
        QString why;
        // The -wal first: a copy found under the name always has its -wal.
        if (withWal && !plainCopy(wal, target + QStringLiteral("-wal"), &why)) {
            if (QFileInfo::exists(target + QStringLiteral("-wal"))) continue; // taken meanwhile
            return fail(error, why);
        }
        if (!plainCopy(file, target, &why)) {
            if (withWal) QFile::remove(target + QStringLiteral("-wal"));
            if (QFileInfo::exists(target)) continue; // taken meanwhile
            return fail(error, why);
        }
        if (kept) *kept = target;
        return true;
    }
    return fail(error, QStringLiteral("no free name for ") + fileName);
}

QString Backup::Damage(const QSqlDatabase &db)
{
    QStringList found;
    try {
        QSqlQuery q = Db::Exec(db, QStringLiteral("PRAGMA quick_check(5)"));
        while (q.next()) found.append(q.value(0).toString());
    } catch (const DbError &e) {
        return e.message();
    }
    // The quick check leaves out whether the indexes match their rows: the
    // users' table, which the login reads, is checked whole.
    if (found == QStringList{QStringLiteral("ok")}) return UserTableDamage(db);
    return found.isEmpty() ? QStringLiteral("quick_check gave no answer") : found.join(QStringLiteral("; "));
}

QString Backup::UserTableDamage(const QSqlDatabase &db)
{
    QStringList found;
    try {
        if (Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'BASE_USER'"))
                .toInt()
            == 0)
            return {};
        QSqlQuery q = Db::Exec(db, QStringLiteral("PRAGMA integrity_check(BASE_USER)"));
        while (q.next()) found.append(q.value(0).toString());
    } catch (const DbError &e) {
        return e.message();
    }
    if (found == QStringList{QStringLiteral("ok")}) return {};
    return found.isEmpty() ? QStringLiteral("integrity_check gave no answer") : found.join(QStringLiteral("; "));
}

Backup::ShopIdentity Backup::IdentityOf(const QSqlDatabase &db)
{
    ShopIdentity shop;
    // Each part alone: a damaged page may hide one and leave the other.
    const auto read = [&](const QString &sql) {
        try {
            return Db::Scalar(db, sql).toString().trimmed();
        } catch (const DbError &) {
            return QString();
        }
    };
    shop.uid = read(QStringLiteral("SELECT UID FROM SHOP_ID WHERE ID = 1"));
    shop.name = read(QStringLiteral("SELECT NAME FROM BASE_REG ORDER BY ID LIMIT 1"));
    // One row read whole: the facts are compared only as a whole.
    const auto facts = [&](const QString &sql) -> QString {
        try {
            QSqlQuery row = Db::Exec(db, sql);
            if (!row.next() || row.value(0).toString().trimmed().isEmpty()) return {};
            QCryptographicHash hash(QCryptographicHash::Sha256);
            for (int i = 0; i < 3; ++i) {
                hash.addData(row.value(i).toString().trimmed().toUtf8());
                hash.addData(QByteArrayView("\x1f", 1));
            }
            return QString::fromLatin1(hash.result().toHex());
        } catch (const DbError &) {
            return {};
        }
    };
    if (!shop.uid.isEmpty())
        shop.facts = facts(QStringLiteral("SELECT KEY_DIGEST, TEL, ADDR FROM SHOP_FACTS WHERE ID = 1"));
    else
        shop.facts = facts(QStringLiteral("SELECT (SELECT DIGEST FROM DB_KEY WHERE ID = 1), DTEL, DADDR "
                                          "FROM BASE_REG ORDER BY ID LIMIT 1"));
    return shop;
}

bool Backup::SameShop(const ShopIdentity &shop, const ShopIdentity &backup)
{
    if (!shop.uid.isEmpty() && !backup.uid.isEmpty()) return shop.uid == backup.uid;
    if (shop.name.isEmpty() || shop.name != backup.name) return false;
    if (!shop.uid.isEmpty()) return !shop.facts.isEmpty() && shop.facts == backup.facts;
    return true;
}

Backup::GoodBackup Backup::NewestGood(const QStringList &folders, const ShopIdentity &shop)
{
    if (!shop.known()) return {{}, {}, {}, true};
    QFileInfoList files;
    for (const QString &folder : folders)
        if (!folder.isEmpty())
            files += QDir(folder).entryInfoList({QStringLiteral("*.SDB"), QStringLiteral("*.sdb")}, QDir::Files);
    std::sort(files.begin(), files.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() > b.lastModified(); });
    for (const QFileInfo &file : files) {
        const QString path = file.absoluteFilePath();
        if (!CheckFile(path, true).isEmpty()) continue;
        GoodBackup found{path, {}, file.lastModified().date()};
        {
            QString error;
            const QSqlDatabase db = Db::OpenCopy(path, QStringLiteral("backup-identity"), &error);
            if (db.isValid()) found.shop = IdentityOf(db);
        }
        Db::Close(QStringLiteral("backup-identity"));
        if (SameShop(shop, found.shop)) return found;
    }
    return {};
}

QString Backup::DamagedMessageNaming(const GoodBackup &newest)
{
    if (newest.shopUnknown)
        return DamagedText + QStringLiteral("\n损坏的数据库中读不到本店的标识和店名，本机也没有记录，无法确认哪个备份文件是本店的。");
    if (newest.file.isEmpty()) return DamagedText + QStringLiteral("\n没有找到本店完好的备份文件。");
    return DamagedText + QStringLiteral("\n最新的完好备份：") + QDir::toNativeSeparators(newest.file)
         + QStringLiteral("\n备份中的店名：")
         + (newest.shop.name.isEmpty() ? QStringLiteral("（未填写）") : newest.shop.name)
         + QStringLiteral("，备份日期：") + newest.day.toString(QStringLiteral("yyyy-MM-dd"));
}

// ---- history clearing ------------------------------------------------------------------------

namespace {
// The day of a date column, as text, between the two bound dates.
QString inPeriod(const char *column)
{
    return QStringLiteral("FORMAT(%1, 'yyyy-mm-dd') BETWEEN ? AND ?").arg(QLatin1String(column));
}

QStringList deleteByDate(const char *table, const char *column)
{
    return {QStringLiteral("DELETE FROM %1 WHERE ").arg(QLatin1String(table)) + inPeriod(column)};
}

// A stock document kind: the lines of the period's heads first, then the heads.
QStringList stockDocuments(int dlb)
{
    const QString heads = QStringLiteral("DLB = %1 AND ").arg(dlb) + inPeriod("RU_DATE");
    return {QStringLiteral("DELETE FROM JXC_CPS WHERE CP_DNO IN (SELECT RU_DNO FROM JXC_DAN WHERE ") + heads +
                QLatin1Char(')'),
            QStringLiteral("DELETE FROM JXC_DAN WHERE ") + heads};
}

// Sales bills matching a condition, with their lines and consumables.
QStringList salesBills(const QString &condition)
{
    const QString bills = QStringLiteral("(SELECT DNO FROM XS_DAN WHERE ") + condition + QLatin1Char(')');
    return {QStringLiteral("DELETE FROM XS_CPS WHERE DNO IN ") + bills,
            QStringLiteral("DELETE FROM XS_XHS WHERE DNO IN ") + bills,
            QStringLiteral("DELETE FROM XS_DAN WHERE ") + condition};
}

struct ClearKind
{
    QString caption;
    QStringList statements; // each binds the first and the last day once
};

const QList<ClearKind> &clearKinds()
{
    static const QList<ClearKind> kinds{
        {QStringLiteral("清除会员卡历史"), deleteByDate("KHCARD_LOG", "MDATE")},
        {QStringLiteral("清除入库历史记录"), stockDocuments(1)},
        {QStringLiteral("清除工资历史记录"), deleteByDate("BASE_GZ", "MDATE")},
        {QStringLiteral("清除出库历史记录"), stockDocuments(2)},
        {QStringLiteral("清除盘库历史记录"), stockDocuments(3)},
        {QStringLiteral("清除收支历史记录"), deleteByDate("SZ_DAN", "MDATE")},
        {QStringLiteral("清除预约历史记录"), deleteByDate("KH_YY", "YYDATE")},
        {QStringLiteral("清除会员收银历史记录"), salesBills(QStringLiteral("KH_TYPE = '1001' AND ") + inPeriod("RU_DATE"))},
        {QStringLiteral("清除散客收银历史记录"), salesBills(QStringLiteral("KH_TYPE = '1002' AND ") + inPeriod("RU_DATE"))},
        {QStringLiteral("清除奖罚历史记录"), deleteByDate("YG_JF", "MDATE")},
        {QStringLiteral("清除顾客回访记录"), deleteByDate("HF_LOG", "MDATE")},
        {QStringLiteral("清除员工考勤记录"), deleteByDate("YG_KQ_REPORT", "WDATE")},
        {QStringLiteral("清除客户还款记录"), deleteByDate("KHHK_LOG", "MDATE")},
        {QStringLiteral("清除积分兑换记录"), deleteByDate("JF_LOG", "MDATE")},
        {QStringLiteral("清除积分奖励记录"), deleteByDate("JL_LOG", "MDATE")},
    };
    return kinds;
}
} // namespace

const QStringList &HistoryClear::Kinds()
{
    static const QStringList captions = [] {
        QStringList c;
        for (const ClearKind &k : clearKinds()) c << k.caption;
        return c;
    }();
    return captions;
}

bool HistoryClear::ClearPeriod(TDM &dm, const QList<int> &kinds, const QDate &from, const QDate &to,
                               const Progress &progress)
{
    QStringList statements;
    for (int i = 0; i < clearKinds().size(); ++i)
        if (kinds.contains(i)) statements += clearKinds()[i].statements;
    if (statements.isEmpty()) return false;

    const QString first = from.toString(QStringLiteral("yyyy-MM-dd"));
    const QString last = to.toString(QStringLiteral("yyyy-MM-dd"));
    Transaction transaction(dm.db());
    for (int i = 0; i < statements.size(); ++i) {
        Db::Exec(dm.db(), statements[i], {first, last});
        if (progress) progress(i + 1, int(statements.size()));
    }
    dm.WriteLog(QStringLiteral("清除历史数据完毕"));
    transaction.commit();
    return true;
}

void HistoryClear::ClearCard(TDM &dm, const QString &cardNo, bool cardLog, bool sales)
{
    Transaction transaction(dm.db());
    if (cardLog) Db::Exec(dm.db(), QStringLiteral("DELETE FROM KHCARD_LOG WHERE CARDNO = ?"), {cardNo});
    if (sales)
        for (const QString &sql : salesBills(QStringLiteral("CARDNO = ?"))) Db::Exec(dm.db(), sql, {cardNo});
    dm.WriteLog(QStringLiteral("清除会员历史数据完毕"));
    transaction.commit();
}

// ---- initialisation ----------------------------------------------------------------------------

namespace {
void empty(QStringList &list, std::initializer_list<const char *> tables)
{
    for (const char *t : tables) list << QStringLiteral("DELETE FROM %1").arg(QLatin1String(t));
}

// The table's next ID becomes `first`. A document table restarted at 0 has
// no counter row at all: its first head is written with ID 0 (TDM::NewDanID).
void restart(QStringList &list, const char *table, int first)
{
    list << QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1'").arg(QLatin1String(table));
    if (first > 0)
        list << QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('%1', %2)")
                    .arg(QLatin1String(table))
                    .arg(first - 1);
}
} // namespace

QStringList DatabaseInit::Statements(bool keepBaseData, bool keepCommissions)
{
    QStringList s;
    if (!keepBaseData) {
        empty(s, {"BASE_CJ", "BASE_FW", "BASE_CP", "BASE_CARD", "BASE_CARD_ZK", "BASE_CARD_JC", "BASE_YG", "BASE_LB"});
        for (const char *t : {"BASE_CJ", "BASE_FW", "BASE_CP", "BASE_YG", "BASE_LB"}) restart(s, t, 100);
        restart(s, "BASE_CARD", 1000);
    }
    if (!keepCommissions) empty(s, {"YG_TC_CARD_SET", "YG_TC_SET", "YG_TC_YJ_SET", "YG_TC_LJ_SET"});
    empty(s, {"BASE_CWSP", "BASE_KH"});
    restart(s, "BASE_KH", 100);
    restart(s, "JXC_DAN", 0);
    restart(s, "XS_DAN", 0);
    empty(s, {"BASE_KH_JC", "BASE_KH_JKDA", "PFJC_DAN", "BASE_GZ", "BASE_LP", "BASE_SMS_SET", "BASE_SMS_W", "BASE_TEL"});
    s << QStringLiteral("DELETE FROM BASE_USER WHERE ID <> 1");
    empty(s, {"HF_LOG", "HF_SET", "JF_LOG", "JXC_CPS", "JXC_DAN", "KH_RF_ZL", "KH_TF_ZL", "KH_YY", "KHCARD_LOG",
              "KHHK_LOG", "SZ_DAN", "XS_CPS", "YG_BWL", "XS_DAN", "XS_XHS", "YG_JF", "YG_KQ_PB", "YG_KQ_REPORT",
              "BASE_DG", "JL_LOG"});
    return s;
}

void DatabaseInit::Run(TDM &dm, bool keepBaseData, bool keepCommissions, const Progress &progress)
{
    const QStringList statements = Statements(keepBaseData, keepCommissions);
    Transaction transaction(dm.db());
    for (int i = 0; i < statements.size(); ++i) {
        Db::Exec(dm.db(), statements[i]);
        if (progress) progress(i + 1, int(statements.size()));
    }
    dm.WriteLog(QStringLiteral("数据库初始化完毕"));
    transaction.commit();
}
