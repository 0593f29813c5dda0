// The program block: the start-up gate, the single-instance guard, the
// long-lived objects in their order, and the registration of every window
// entry.
#include "app/Registry.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/ShopFolder.h"
#include "core/Startup.h"
#include "core/Unit_DM.h"
#include "core/XlsxExport.h"
#include "core/forms/MessageBoxMsg.h"
#include "core/forms/Unit_Error.h"
#include "core/forms/Unit_LX_LR.h"
#include "core/forms/Unit_Main.h"
#include "core/forms/Unit_Wait.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// An error that no handler caught ends here; the guard logs it and shows it
// only while a login window is open.
class GuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        bool handled = false;
        Guarded([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

void installTranslations(QApplication &app)
{
    auto *qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qt);
}

} // namespace

int main(int argc, char *argv[])
{
    Startup::KeepFreedMemory();
    GuardedApplication app(argc, argv);
    installTranslations(app);
    MessageBoxMsg messageBoxes;
    Msg::install(&messageBoxes);
    ErrorPolicy::setPresenter(&TForm_Error::Present);

    const QString shop = ShopFolder::path();
    const QString lowSpace = Startup::CheckDiskSpace(Startup::GetDiskFree(shop));
    if (!lowSpace.isEmpty()) {
        ShowInfo(lowSpace);
        return 1;
    }

    Startup::SingleInstance instance(shop);
    if (!instance.acquire()) {
        // Another copy runs: it has the window. A folder that cannot be
        // written is said (error.log cannot be written there either).
        const QString failure = instance.failure();
        if (failure.isEmpty()) return 0;
        ShowWarning(failure);
        return 1;
    }
    // What an export that did not end left in its working folders goes now.
    XlsxExport::SweepUnfinished();

    QApplication::setApplicationDisplayName(QString());
    RegisterAllEntries();

    // The long-lived objects, in this order: the main window's creation reads
    // the data module.
    TDM dataModule;
    DM = &dataModule;
    Form_Main = new TForm_Main;
    Form_Wait = new TForm_Wait;
    Form_LXLR = new TForm_LXLR;
    Form_Main->LoginOnShow = true;
    Form_Main->showMaximized();
    const int code = QApplication::exec();
    delete Form_LXLR;
    delete Form_Wait;
    delete Form_Main;
    DM = nullptr;
    Msg::install(nullptr);
    return code;
}
