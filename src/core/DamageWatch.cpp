#include "core/DamageWatch.h"

#include "core/DatabaseFile.h"
#include "core/DbPassword.h"
#include "core/ErrorLog.h"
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
#include <memory>
#include <sqlite3.h>

namespace {
const QString FoundKey = QStringLiteral("DamageFound");
const QString CheckedKey = QStringLiteral("FullCheckDay");

// The check that runs, and its connection (interrupted at the program's end).
struct Running
{
    QMutex mutex;
    QThread *thread = nullptr;
    sqlite3 *handle = nullptr;
};
Running &running()
{
    static Running r;
    return r;
}
} // namespace

QString DamageWatch::Found()
{
    return ReadIni(DbPassword::IniSection, FoundKey).trimmed();
}

void DamageWatch::Remember(const QString &damage)
{
    ErrorLog::write(QStringLiteral("the full check found the database damaged: ") + damage);
    WriteIni(DbPassword::IniSection, FoundKey, damage.simplified().isEmpty() ? QStringLiteral("damaged") : damage.simplified());
}

void DamageWatch::Forget()
{
    if (!Found().isEmpty()) WriteIni(DbPassword::IniSection, FoundKey, QString());
}

QString DamageWatch::FullCheck(const QString &file)
{
    // This program has the file open while the check runs: asking whether
    // it is in use must not open and close it meanwhile.
    const Db::RawOpen open(file);
    sqlite3 *h = nullptr;
    const QByteArray path = QFile::encodeName(QFileInfo(file).absoluteFilePath());
    int rc = sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) sqlite3_busy_timeout(h, 5000);
    {
        const QMutexLocker lock(&running().mutex);
        running().handle = h;
    }
    QStringList found;
    QString error;
    sqlite3_stmt *stmt = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(h, "PRAGMA integrity_check(5)", -1, &stmt, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            found.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    }
    if (rc != SQLITE_DONE) error = QString::fromUtf8(h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
    sqlite3_finalize(stmt);
    {
        const QMutexLocker lock(&running().mutex);
        running().handle = nullptr;
    }
    sqlite3_close_v2(h);
    if (!error.isEmpty()) return error;
    if (found == QStringList{QStringLiteral("ok")}) return {};
    return found.isEmpty() ? QStringLiteral("integrity_check gave no answer") : found.join(QStringLiteral("; "));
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
    auto result = std::make_shared<QString>();
    QThread *thread = QThread::create([file, result] { *result = FullCheck(file); });
    {
        const QMutexLocker lock(&running().mutex);
        running().thread = thread;
    }
    // The program's end interrupts a check that still runs and waits for it.
    static const bool atEnd = [] {
        qAddPostRoutine([] {
            {
                const QMutexLocker lock(&running().mutex);
                if (running().handle) sqlite3_interrupt(running().handle);
            }
            Wait();
        });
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
                         if (result->contains(QLatin1String("interrupted"))) return;
                         Record(*result, today);
                         if (target && done) done(*result);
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
