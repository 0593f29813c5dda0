#include "core/DamageWatch.h"

#include "core/DatabaseFile.h"
#include "core/DbPassword.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Maintenance.h"
#include "core/ShopFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>
#include <utility>

#include <sys/stat.h>
#include <sqlite3.h>

namespace {
const QString FoundKey = QStringLiteral("DamageFound");
const QString FileKey = QStringLiteral("DamageFile");
const QString CheckedKey = QStringLiteral("FullCheckDay");

// The check that runs, and its connection (stopped before the shop's
// connection closes).
struct Running
{
    QMutex mutex;
    QThread *thread = nullptr;
    sqlite3 *handle = nullptr;
    std::atomic<bool> stopping{false};
    QString failNext; // tests: the next check's error
};
Running &running()
{
    static Running r;
    return r;
}

// SQLite asks this while the check runs: non-zero ends it as interrupted.
// Unlike sqlite3_interrupt alone, it also stops a check that had not yet
// begun its statement when it was asked to stop.
int stopAsked(void *)
{
    return running().stopping.load() ? 1 : 0;
}

// The file as the note of damage names it: its device and inode, and its
// size and times, which any write changes (a copy put over it as well).
// "" when the file cannot be looked at.
QString fileMark(const QString &file)
{
    struct stat st{};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return {};
    return QStringLiteral("%1:%2:%3:%4.%5:%6.%7")
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec))
        .arg(qint64(st.st_ctim.tv_sec))
        .arg(qint64(st.st_ctim.tv_nsec));
}

// The device and inode of a mark: the same file, whatever was written to it.
QString inodeOf(const QString &mark)
{
    return mark.section(QLatin1Char(':'), 0, 1);
}
} // namespace

QString DamageWatch::Found()
{
    return ReadIni(DbPassword::IniSection, FoundKey).trimmed();
}

QString DamageWatch::FoundIn(const QString &file)
{
    const QString found = Found();
    if (found.isEmpty()) return {};
    // A note that names no file (written before notes named theirs) holds
    // for the database as it stands; so does one whose file cannot be
    // looked at now.
    const QString noted = ReadIni(DbPassword::IniSection, FileKey).trimmed();
    const QString now = fileMark(file);
    if (noted.isEmpty() || now.isEmpty() || now == noted) return found;
    ErrorLog::write(QStringLiteral("the damage noted of the database (") + found
                    + QStringLiteral(") was found in another file than the one at ") + file
                    + QStringLiteral(" now; the note is dropped and the full check runs afresh"));
    WriteIni(DbPassword::IniSection, FoundKey, QString());
    WriteIni(DbPassword::IniSection, FileKey, QString());
    WriteIni(DbPassword::IniSection, CheckedKey, QString());
    return {};
}

void DamageWatch::Remember(const QString &damage)
{
    ErrorLog::write(QStringLiteral("the full check found the database damaged: ") + damage);
    WriteIni(DbPassword::IniSection, FoundKey, damage.simplified().isEmpty() ? QStringLiteral("damaged") : damage.simplified());
    WriteIni(DbPassword::IniSection, FileKey, fileMark(ShopFolder::databaseFile()));
}

void DamageWatch::Forget()
{
    if (!Found().isEmpty()) WriteIni(DbPassword::IniSection, FoundKey, QString());
    if (!ReadIni(DbPassword::IniSection, FileKey).isEmpty()) WriteIni(DbPassword::IniSection, FileKey, QString());
}

void DamageWatch::FileClosed(const QString &file)
{
    if (Found().isEmpty()) return;
    const QString noted = ReadIni(DbPassword::IniSection, FileKey).trimmed();
    const QString now = fileMark(file);
    if (noted.isEmpty() || now.isEmpty() || now == noted || inodeOf(now) != inodeOf(noted)) return;
    WriteIni(DbPassword::IniSection, FileKey, now);
}

DamageWatch::Verdict DamageWatch::FullCheck(const QString &file)
{
    Verdict verdict;
    {
        const QMutexLocker lock(&running().mutex);
        if (!running().failNext.isEmpty()) {
            verdict.error = std::exchange(running().failNext, QString());
            return verdict;
        }
    }
    // This program has the file open while the check runs: asking whether
    // it is in use must not open and close it meanwhile.
    const Db::RawOpen open(file);
    sqlite3 *h = nullptr;
    const QByteArray path = QFile::encodeName(QFileInfo(file).absoluteFilePath());
    int rc = sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(h, 5000);
        sqlite3_progress_handler(h, 1000, stopAsked, nullptr);
    }
    {
        const QMutexLocker lock(&running().mutex);
        running().handle = h;
    }
    QStringList found;
    QString error;
    int code = rc;
    sqlite3_stmt *stmt = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(h, "PRAGMA integrity_check(5)", -1, &stmt, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            found.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    }
    if (rc != SQLITE_DONE) {
        code = h ? sqlite3_errcode(h) : rc;
        error = QString::fromUtf8(h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
    }
    sqlite3_finalize(stmt);
    {
        const QMutexLocker lock(&running().mutex);
        running().handle = nullptr;
    }
    sqlite3_close_v2(h);
    if (!error.isEmpty()) {
        // SQLite's own verdict on the file's bytes is damage; anything else
        // (a lock, the disk, memory, an interruption) is a check not made.
        if (DbError::IsDamageCode(code))
            verdict.damage = error;
        else
            verdict.error = error;
        return verdict;
    }
    if (found != QStringList{QStringLiteral("ok")})
        verdict.damage = found.isEmpty() ? QStringLiteral("integrity_check gave no answer") : found.join(QStringLiteral("; "));
    return verdict;
}

bool DamageWatch::Due(const QDate &today)
{
    return ReadIni(DbPassword::IniSection, CheckedKey) != today.toString(Qt::ISODate);
}

bool DamageWatch::StartIfDue(const QString &file, const QDate &today, QObject *context,
                             const std::function<void(const QString &damage)> &done)
{
    if (!Due(today)) return false;
    {
        const QMutexLocker lock(&running().mutex);
        if (running().thread) return false;
    }
    auto result = std::make_shared<Verdict>();
    QThread *thread = QThread::create([file, result] { *result = FullCheck(file); });
    {
        const QMutexLocker lock(&running().mutex);
        running().thread = thread;
    }
    // The program's end stops a check that still runs (the data module's
    // closing of the shop's connection has stopped it already).
    static const bool atEnd = [] {
        qAddPostRoutine(Stop);
        return true;
    }();
    Q_UNUSED(atEnd);
    // Taken on the thread the thread object belongs to (this one).
    QObject::connect(thread, &QThread::finished, thread,
                     [thread, result, today, done, target = QPointer<QObject>(context)] {
                         {
                             const QMutexLocker lock(&running().mutex);
                             if (running().thread == thread) running().thread = nullptr;
                         }
                         thread->deleteLater();
                         // A check that could not run leaves the day unchecked.
                         if (!result->ran()) {
                             ErrorLog::write(QStringLiteral("the daily full check could not run: ") + result->error);
                             return;
                         }
                         Record(result->damage, today);
                         if (target && done) done(result->damage);
                     });
    thread->start(QThread::LowPriority);
    return true;
}

void DamageWatch::Wait()
{
    QThread *thread = nullptr;
    {
        const QMutexLocker lock(&running().mutex);
        thread = running().thread;
    }
    if (thread) thread->wait();
}

void DamageWatch::Stop()
{
    QThread *thread = nullptr;
    {
        const QMutexLocker lock(&running().mutex);
        thread = running().thread;
        if (!thread) return;
        running().stopping = true;
        if (running().handle) sqlite3_interrupt(running().handle);
    }
    thread->wait();
    const QMutexLocker lock(&running().mutex);
    running().stopping = false;
    if (running().thread == thread) running().thread = nullptr;
}

QString DamageWatch::Record(const QString &damage, const QDate &today)
{
    WriteIni(DbPassword::IniSection, CheckedKey, today.toString(Qt::ISODate));
    if (damage.isEmpty()) return {};
    Remember(damage);
    return FoundText(damage);
}

QString DamageWatch::FoundText(const QString &damage)
{
    return Backup::DamagedText + QStringLiteral("（") + damage
         + QStringLiteral("）\n下次登录时将按损坏的数据库处理：管理员登录后可从最新的完好备份恢复。");
}

void DamageWatch::FailNextCheckForTests(const QString &error)
{
    const QMutexLocker lock(&running().mutex);
    running().failNext = error;
}
