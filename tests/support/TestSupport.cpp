/*
 * Puts a temporary shop folder, a fixed time and scripted message boxes in place of the real ones
 * for a test, and prepares its environment and packed fixtures. The guard objects set a global in
 * the constructor and reset it in the destructor, not to the value before, so two of one kind
 * should not overlap.
 */
#include "support/TestSupport.h"

#include <QFile>
#include <zlib.h>

#include "core/Clock.h"
#include "core/ShopFolder.h"

#include <QDir>
#include <QFileInfo>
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

// The text must match the format exactly, seconds included; otherwise fromString yields an invalid
// time.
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

// The message is stored before the callback runs, so whileShown already finds it in the list.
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

// Answers are used oldest first, then defaultAnswer repeats. They are read after record, so
// whileShown can still change the default.
bool ScriptedMsg::ask(const QString &text)
{
    record({QStringLiteral("ask"), text});
    return m_answers.isEmpty() ? defaultAnswer : m_answers.takeFirst();
}

// Draws on the same queue as ask, so answers must be scripted in the order of both kinds together.
bool ScriptedMsg::askDiscard(const QString &text)
{
    record({QStringLiteral("askDiscard"), text});
    return m_answers.isEmpty() ? defaultAnswer : m_answers.takeFirst();
}

// Any other outcome comes back as a list such as "[info:a, ask:b]", or "[]" for none, so a failed
// comparison shows what appeared.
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

// Has to run before the application object is created, since Qt picks its platform then. A
// platform already set is kept.
void TestSupport::prepareEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each test program gets its own runtime folder, so nothing it starts
    // (speech, portals) meets another's state.
    QByteArray tmpl = QDir::tempPath().toLocal8Bit() + "/salon-test-XXXXXX";
    // mkdtemp writes the final name into the buffer, which must be writable, and makes a folder
    // for this user only.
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
    // gzread gives 0 at the end and a negative number on an error, so n tells a complete read from
    // a broken one.
    return ok && n == 0;
}

// Files land directly in the folder under their base names: "a/b.txt" becomes "b.txt", and a later
// entry of the same name replaces it. After a failure the list is empty, though files already
// written stay.
QStringList TestSupport::UntarFixture(const QString &name, const QString &folder)
{
    gzFile in = gzopen(QFile::encodeName(OutsideFile(name)).constData(), "rb");
    if (!in) return {};
    QStringList written;
    bool ok = true;
    // Blocks of 512 bytes: a header (name at 0, size in octal at 124, type
    // at 156), then the file's bytes padded to a whole block; two empty
    // blocks end the archive.
    char header[512];
    while (ok && gzread(in, header, sizeof header) == int(sizeof header) && header[0] != '\0') {
        const QString path = QString::fromUtf8(header, int(qstrnlen(header, 100)));
        // The size is octal text ended by a NUL or space: "00000001750" is 1000 bytes, padded to
        // 1024.
        const qint64 size = QByteArray(header + 124, 12).replace('\0', ' ').trimmed().toLongLong(&ok, 8);
        const qint64 padded = (size + 511) / 512 * 512;
        QByteArray bytes(padded, Qt::Uninitialized);
        ok = ok && (padded == 0 || gzread(in, bytes.data(), unsigned(padded)) == int(padded));
        // The entry's bytes have been read by now, so skipping it leaves the stream at the next
        // header.
        if (!ok || (header[156] != '0' && header[156] != '\0')) continue; // a folder
        QFile out(QDir(folder).filePath(QFileInfo(path).fileName()));
        ok = out.open(QIODevice::WriteOnly) && out.write(bytes.constData(), size) == size;
        written.append(out.fileName());
    }
    gzclose(in);
    return ok ? written : QStringList();
}
