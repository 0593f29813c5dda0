#include "core/ErrorLog.h"

#include "core/Clock.h"
#include "core/Errors.h"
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
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    QTextStream out(&f);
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

void ErrorPolicy::report(const QString &message)
{
    ErrorLog::write(message);
    if (loginOpen && presenter) presenter(message);
}

bool Guarded(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const DbError &e) {
        ErrorPolicy::report(e.message() + QStringLiteral(" [") + e.statement() + QLatin1Char(']'));
    } catch (const AppError &e) {
        ErrorPolicy::report(e.message());
    } catch (const std::exception &e) {
        ErrorPolicy::report(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ErrorPolicy::report(QStringLiteral("未知错误"));
    }
    return false;
}
