// Every registered window opens on a new shop, paints and closes without an
// error: a window that crashes or throws while it is made or first shown
// fails here by name.
#include "app/Registry.h"
#include "core/ErrorLog.h"
#include "core/forms/Entries.h"
#include "support/TestShop.h"

#include <QDialog>
#include <QTimer>

class TestAllWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { RegisterAllEntries(); }

    void opensAndCloses_data()
    {
        QTest::addColumn<QString>("id");
        for (const QString &id : Entries::ids())
            if (!Entries::isCommand(id)) QTest::newRow(qPrintable(id)) << id;
    }
    void opensAndCloses()
    {
        QFETCH(QString, id);
        TestShop shop;
        shop.dm.CurUser = QStringLiteral("admin");
        shop.dm.CurUserID = 1;
        shop.dm.ShopName = QStringLiteral("示范美发店");
        ScriptedMsg msg;
        msg.defaultAnswer = false; // decline every question a window may ask on opening

        // A window may open a modal dialog of its own while it shows: close it.
        QPointer<QDialog> window;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog != window) dialog->reject();
        });
        closer.start(50);

        const bool ok = Guarded([&] {
            window = Entries::create(id);
            QVERIFY(window);
            window->show();
            QTest::qWait(30);
            window->grab();
        });
        const bool opened = window;
        delete window.data();
        QVERIFY2(ok && opened, qPrintable(id + QStringLiteral(" did not open")));
    }
};

SALON_TEST_MAIN(TestAllWindows)
#include "tst_all_windows.moc"
