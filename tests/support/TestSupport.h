#pragma once
// Fixture pieces shared by the tests.
#include "core/Msg.h"

#include <QApplication>
#include <QDateTime>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// A temporary shop folder, made the shop folder for the life of the object.
class TempShop
{
public:
    TempShop();
    ~TempShop();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

// Fixes the program's clock for the life of the object.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime &when);
    explicit FixedClock(const QString &when); // "yyyy-MM-dd HH:mm:ss"
    ~FixedClock();
};

// Records every message the code shows; questions are answered from a script
// (OK when the script is empty, unless defaultAnswer says otherwise).
class ScriptedMsg final : public Msg
{
public:
    struct Shown
    {
        QString kind; // "info", "warning", "ask", "askDiscard"
        QString text;
    };

    ScriptedMsg();
    ~ScriptedMsg() override;

    void info(const QString &text) override;
    void warning(const QString &text) override;
    bool ask(const QString &text) override;
    // Recorded as kind "askDiscard": the question whose default is Cancel.
    bool askDiscard(const QString &text) override;

    void answer(bool yes) { m_answers.append(yes); }
    bool defaultAnswer = true;
    // Runs as each message is shown, before it is answered: what a user at
    // another counter does while the message waits.
    std::function<void(const Shown &message)> whileShown;

    QList<Shown> shown;
    QStringList texts() const;
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }
    // The text of the one message shown when it is a question whose default
    // button is Cancel (askDiscard); else what was shown, to fail a compare.
    QString onlyDiscardQuestion() const;
    void clear() { shown.clear(); }

private:
    void record(const Shown &message);
    QList<bool> m_answers;
};

namespace TestSupport {
// A private runtime folder and the offscreen platform for every test program.
void prepareEnvironment();
// A file of tests/support/fixtures/outside-files: a damaged or hostile file from outside.
inline QString OutsideFile(const QString &name)
{
    return QString::fromUtf8(SALON_TEST_FIXTURES "/outside-files/") + name;
}
// Writes the gzip-compressed outside file `name` unpacked to `target`.
bool GunzipFixture(const QString &name, const QString &target);
// Writes the files of the outside file `name` (a tar archive, gzip-compressed)
// into `folder`, each under its own name (the archive's folders left out):
// the paths written, in the archive's order; empty when it cannot.
QStringList UntarFixture(const QString &name, const QString &folder);
} // namespace TestSupport

// The main function of every test program: windows can be created (offscreen).
#define SALON_TEST_MAIN(TestObject)                                                                          \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        TestSupport::prepareEnvironment();                                                                   \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
