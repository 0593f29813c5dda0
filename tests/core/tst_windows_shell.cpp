// The busy window, the main-window shell and the entry dispatcher.
#include "core/forms/Entries.h"
#include "core/forms/Unit_Main.h"
#include "core/forms/Unit_Wait.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QLabel>
#include <QStatusBar>

namespace {
// A window with one input and one result, as entries declare them.
class EchoDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString ReportTitle MEMBER ReportTitle)
    Q_PROPERTY(QString SelectedCodes MEMBER SelectedCodes)
public:
    using QDialog::QDialog;
    // Both members are reachable as Qt properties. Their names are the keys given to Entries::open
    // below, so renaming one means changing the other.
    QString ReportTitle;
    QString SelectedCodes;
};
} // namespace

class TestWindowsShell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void busyWindow()
    {
        TForm_Wait wait;
        // Busy takes no argument and reaches the window through this global pointer, so it has to
        // be set first. It is cleared at the end because the window dies with the slot.
        Form_Wait = &wait;
        {
            // The inner block is the test: the window shows while this object lives and hides when
            // it is destroyed.
            Busy busy;
            QVERIFY(wait.isVisible());
            QCOMPARE(wait.size(), QSize(265, 46));
            QVERIFY(wait.windowFlags() & Qt::WindowStaysOnTopHint);
        }
        QVERIFY(!wait.isVisible());
        Form_Wait = nullptr;
    }

    void mainWindowShowsDate()
    {
        // Set before the window is created, so that the label shows the fixed day. 1 March 2024
        // was a Friday, hence "星期五".
        FixedClock clock(QStringLiteral("2024-03-01 09:30:00"));
        TForm_Main main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(TForm_Main::DateCaption(QDate(2024, 3, 1)), QStringLiteral("2024年03月01日 星期五"));
        const auto labels = main.statusBar()->findChildren<QLabel *>();
        // Any label will do, so the status bar may hold others in any order.
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *l) {
            return l->text() == QStringLiteral("2024年03月01日 星期五");
        }));
    }

    void entrySetsInputsAndReadsResults()
    {
        Entries::add({QStringLiteral("echo"), QString(), false, [](QWidget *parent) {
                          auto *d = new EchoDialog(parent);
                          // Accept at once with a result derived from the input.
                          QMetaObject::invokeMethod(
                              d,
                              [d] {
                                  // Queued, so it runs only from the event loop, after the factory
                                  // has returned and ReportTitle has been set. A direct call would
                                  // read an empty title and give just "-ok".
                                  d->SelectedCodes = d->ReportTitle + QStringLiteral("-ok");
                                  d->accept();
                              },
                              Qt::QueuedConnection);
                          return d;
                      }});
        const auto results = Entries::open(QStringLiteral("echo"), {{QStringLiteral("ReportTitle"), QStringLiteral("日报")}},
                                           {QStringLiteral("SelectedCodes")});
        QVERIFY(results.has_value());
        QCOMPARE(results->value(QStringLiteral("SelectedCodes")).toString(), QStringLiteral("日报-ok"));
    }

    void entryWithoutRightIsRefused()
    {
        ScriptedMsg msg;
        bool created = false;
        Entries::add({QStringLiteral("guarded"), QStringLiteral("系统管理"), false, [&](QWidget *parent) {
                          created = true;
                          return new QDialog(parent);
                      }});
        // The check refuses this one right and lets the others pass.
        Entries::setRightCheck([](const QString &right) { return right != QStringLiteral("系统管理"); });
        QVERIFY(!Entries::open(QStringLiteral("guarded")).has_value());
        // The right is asked before the factory runs, so a refused window is not even built.
        QVERIFY(!created);
        QCOMPARE(msg.last(), QStringLiteral("您无此权限。"));
        // The check outlives the slot, so it is reset for whatever runs next.
        Entries::setRightCheck({});
    }
};

SALON_TEST_MAIN(TestWindowsShell)
#include "tst_windows_shell.moc"
