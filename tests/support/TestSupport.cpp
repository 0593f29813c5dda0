#include "support/TestSupport.h"

#include <QFile>
#include <zlib.h>

#include "core/Clock.h"
#include "core/ShopFolder.h"

#include <QDir>
#include <cstdlib>

TempShop::TempShop()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("Data"));
    ShopFolder::setPath(m_dir.path());
}

TempShop::~TempShop()
{
    ShopFolder::setPath(QString());
}

FixedClock::FixedClock(const QDateTime &when)
{
    Clock::setFixed(when);
}

FixedClock::FixedClock(const QString &when)
{
    Clock::setFixed(QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

FixedClock::~FixedClock()
{
    Clock::setFixed(QDateTime());
}

ScriptedMsg::ScriptedMsg()
{
    Msg::install(this);
}

ScriptedMsg::~ScriptedMsg()
{
    Msg::install(nullptr);
}

void ScriptedMsg::record(const Shown &message)
{
    shown.append(message);
    if (whileShown) whileShown(message);
}

void ScriptedMsg::info(const QString &text)
{
    record({QStringLiteral("info"), text});
}

void ScriptedMsg::warning(const QString &text)
{
    record({QStringLiteral("warning"), text});
}

bool ScriptedMsg::ask(const QString &text)
{
    record({QStringLiteral("ask"), text});
    return m_answers.isEmpty() ? defaultAnswer : m_answers.takeFirst();
}

bool ScriptedMsg::askDiscard(const QString &text)
{
    record({QStringLiteral("askDiscard"), text});
    return m_answers.isEmpty() ? defaultAnswer : m_answers.takeFirst();
}

QString ScriptedMsg::onlyDiscardQuestion() const
{
    if (shown.size() == 1 && shown[0].kind == QLatin1String("askDiscard")) return shown[0].text;
    QStringList out;
    for (const Shown &s : shown) out << s.kind + QLatin1Char(':') + s.text;
    return QStringLiteral("[") + out.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QStringList ScriptedMsg::texts() const
{
    QStringList out;
    for (const Shown &s : shown) out << s.text;
    return out;
}

void TestSupport::prepareEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each test program gets its own runtime folder, so nothing it starts
    // (speech, portals) meets another's state.
    QByteArray tmpl = QDir::tempPath().toLocal8Bit() + "/salon-test-XXXXXX";
    if (char *dir = mkdtemp(tmpl.data())) qputenv("XDG_RUNTIME_DIR", dir);
}

bool TestSupport::GunzipFixture(const QString &name, const QString &target)
{
    gzFile in = gzopen(QFile::encodeName(OutsideFile(name)).constData(), "rb");
    if (!in) return false;
    QFile out(target);
    bool ok = out.open(QIODevice::WriteOnly);
    char buffer[65536];
    int n = 0;
    while (ok && (n = gzread(in, buffer, sizeof buffer)) > 0) ok = out.write(buffer, n) == n;
    gzclose(in);
    return ok && n == 0;
}
