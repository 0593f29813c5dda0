// The main window's commands and texts that open no window: the cash drawer
// key, the calculator, the help page and the window titles.
#include "core/Cipher.h"
#include "core/Devices.h"
#include "core/MainCommands.h"
#include "core/MainWindowData.h"
#include "core/TradeVariant.h"
#include "support/DeviceDoubles.h"
#include "support/TestShop.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace {
// Receives the URLs the program hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices calls this by its name through the meta-object system, so it has to stay a
    // slot that takes one QUrl.
    void open(const QUrl &url) { urls.append(url); }
};

// Sets PATH for the life of the object.
class SearchPath
{
public:
    // The old value is saved before PATH is overwritten. The path replaces PATH instead of
    // extending it, so programs installed on the test machine stay out of the search.
    explicit SearchPath(const QString &path) : m_old(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    // The environment belongs to the whole process, so without this the later tests would run with
    // the temporary search path.
    ~SearchPath() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};
} // namespace

class TestMainCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cashDrawerKey_data()
    {
        QTest::addColumn<QString>("qxset"); // "-": not stored
        QTest::addColumn<int>("kicks");
        QTest::newRow("drawer on") << "1" << 1;
        QTest::newRow("drawer off") << "0" << 0;
        QTest::newRow("not set") << "-" << 0;
    }
    void cashDrawerKey()
    {
        QFETCH(QString, qxset);
        TestShop shop;
        // With "-" nothing is written, which tests a missing parameter apart from a stored "0".
        // Neither may kick the drawer.
        if (qxset != QLatin1String("-")) shop.dm.SetSysParam(QStringLiteral("QXSET"), qxset);
        RecordingDevices drawer;
        MainCommands::OpenCashBoxOnRequest();
        QTEST(drawer.kicks, "kicks");
    }

    void calculatorOnTheSearchPath()
    {
        QTemporaryDir bin;
        const QString program = bin.filePath(QStringLiteral("galculator"));
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        // A search for programs looks for executable files, so the stub gets the execute bit. It
        // is only looked up here, not run.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Declared after the directory, this is destroyed first, so PATH is restored before the
        // directory is deleted.
        SearchPath path(bin.path());
        QCOMPARE(MainCommands::FindCalculator(), program);
    }

    void noCalculatorSaysSo()
    {
        QTemporaryDir empty;
        // An empty directory as the whole search path means that no calculator can be found,
        // whatever the machine has installed.
        SearchPath path(empty.path());
        ScriptedMsg msg;
        QVERIFY(!MainCommands::StartCalculator());
        QCOMPARE(msg.texts(), QStringList{MainCommands::NoCalculatorText});
    }

    void helpOpensTheShippedPage()
    {
        // Checked on its own so that a missing help page is not mistaken for a failure to open it.
        QVERIFY(QFile::exists(MainCommands::HelpFile()));
        UrlCatcher catcher;
        // File URLs now go to the catcher's slot named "open" instead of starting a browser on the
        // test machine.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        ScriptedMsg msg;
        QVERIFY(MainCommands::OpenHelp());
        // The handler is removed before the comparison, because QCOMPARE leaves the method on a
        // mismatch.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(MainCommands::HelpFile())});
        QVERIFY(msg.shown.isEmpty());
    }

    void windowTitles_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("icCom");
        QTest::addColumn<QString>("idCom");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("pane");
        const QString pane = TradeVariant::BuiltInTitlePane();
        QTest::newRow("built-in, beauty") << "718034.6" << "" << "" << TradeVariant::BuiltInTitle("718034.6") << pane;
        // The pane text is configured here but the caption is not, and the built-in pane is still
        // expected: an empty caption setting switches both texts to the built-in ones. An unknown
        // variant code takes the same title as an empty code.
        QTest::newRow("built-in, unknown code")
            << "X1" << "" << Cipher::encipher("不用") << TradeVariant::BuiltInTitle("") << pane;
        QTest::newRow("configured") << "718034.6" << Cipher::encipher("丽人坊收银系统")
                                    << Cipher::encipher("丽人坊") << "丽人坊收银系统"
                                    << "丽人坊";
        // Once a caption is configured, an empty pane setting stays empty and is not filled with
        // the built-in pane.
        QTest::newRow("configured, no pane") << "" << Cipher::encipher("丽人坊收银系统") << ""
                                             << "丽人坊收银系统" << "";
    }
    void windowTitles()
    {
        QFETCH(QString, variant);
        QFETCH(QString, icCom);
        QFETCH(QString, idCom);
        const MainWindowData::Titles titles = MainWindowData::WindowTitles(variant, icCom, idCom);
        QTEST(titles.caption, "caption");
        QTEST(titles.pane, "pane");
    }
};

SALON_TEST_MAIN(TestMainCommands)
#include "tst_main_commands.moc"
