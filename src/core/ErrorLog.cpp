/*
 * Runs work under a catch-all and turns whatever escapes into a log line and a message for the
 * user. Guarded sorts the exception by type and hands report() a full text for the log and, where
 * they differ, a shorter reason. report() writes the log first, then chooses between the presenter
 * and the warning box. Its flags have no lock, so these calls belong on one thread.
 */
#include "core/ErrorLog.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Msg.h"
#include "core/ShopFolder.h"

#include <QFile>
#include <QTextStream>

QString ErrorLog::filePath()
{
    return ShopFolder::file(QStringLiteral("error.log"));
}

void ErrorLog::write(const QString &text)
{
    QFile f(filePath());
    // A log that cannot be opened is skipped silently, so report() still goes on to show the
    // error.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    QTextStream out(&f);
    // Line breaks, as in a long SQL statement, become spaces to keep one line per entry.
    out << Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << ' '
        << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
}

namespace {
ErrorPolicy::Presenter presenter;
bool loginOpen = false;
} // namespace

void ErrorPolicy::setPresenter(Presenter p)
{
    presenter = std::move(p);
}

void ErrorPolicy::setLoginWindowOpen(bool open)
{
    loginOpen = open;
}

bool ErrorPolicy::loginWindowOpen()
{
    return loginOpen;
}

QString ErrorPolicy::reasonText(const QString &message)
{
    struct Known
    {
        const char *cause; // as SQLite words it
        const char *text;
    };
    if (DbError::IsBusyText(message)) return BusyText;
    static const Known known[] = {
        {"database or disk is full", "磁盘空间不足，数据未能保存。"},
        {"disk I/O error", "磁盘读写错误，数据未能保存。"},
        {"attempt to write a readonly database", "数据库文件只读，数据未能保存。"},
        {"database disk image is malformed", "数据库文件已损坏，请恢复备份。"},
        {"file is not a database", "数据库文件已损坏，请恢复备份。"},
        {"unable to open database file", "无法打开数据库文件。"},
        {"UNIQUE constraint failed", "数据重复，未能保存。"},
        {"NOT NULL constraint failed", "必填数据为空，未能保存。"},
        {"FOREIGN KEY constraint failed", "数据被其他记录引用，未能保存。"},
    };
    // The cause may sit anywhere in the message, and the first entry found wins: "UNIQUE
    // constraint failed: T.BM" gives the duplicate-data text.
    for (const Known &k : known)
        if (message.contains(QLatin1String(k.cause), Qt::CaseInsensitive)) return QString::fromUtf8(k.text);
    return message;
}

void ErrorPolicy::report(const QString &message, const QString &reason)
{
    ErrorLog::write(message);
    if (loginOpen) {
        // The presenter gets the full message, not the reason; with none set, the error is only
        // logged.
        if (presenter) presenter(message);
        return;
    }
    // One message at a time: an error raised while the box is up (a repaint,
    // a timer) is only logged.
    static bool showing = false;
    if (showing) return;
    showing = true;
    // Clears the flag even if the box throws; otherwise no later error would be shown.
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{showing};
    const QString why = reasonText(reason.isEmpty() ? message : reason);
    ShowWarning(why == BusyText ? why : FailedPrefix + why);
}

bool Guarded(const std::function<void()> &work)
{
    // The first fitting handler wins, so bad_alloc must stand before std::exception, its base
    // class.
    try {
        work();
        return true;
    } catch (const DbError &e) {
        ErrorPolicy::report(e.message() + QStringLiteral(" [") + e.statement() + QLatin1Char(']'),
                            e.busy() ? DbError::BusyText : e.message());
    } catch (const AppError &e) {
        ErrorPolicy::report(e.message());
    } catch (const std::bad_alloc &) {
        ErrorPolicy::report(QStringLiteral("out of memory"), QStringLiteral("内存不足。"));
    } catch (const std::exception &e) {
        ErrorPolicy::report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ErrorPolicy::report(QStringLiteral("未知错误"));
    }
    return false;
}
