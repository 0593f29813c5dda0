/*
 * Runs the cash drawer, calculator and help page commands, each reporting success as a bool. The
 * calculator and help commands also show a message for each failure they detect, so a caller need
 * not add its own.
 */
#include "core/MainCommands.h"

#include "core/Devices.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

bool MainCommands::OpenCashBoxOnRequest()
{
    // DM is tested first because the setting is read through it; without DM the drawer stays shut.
    if (!DM || DM->GetSysParam(QStringLiteral("QXSET"), QStringLiteral("0")) != QLatin1String("1")) return false;
    return OpenCashBox();
}

const QStringList &MainCommands::CalculatorPrograms()
{
    static const QStringList programs{QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                      QStringLiteral("mate-calc"),        QStringLiteral("galculator"),
                                      QStringLiteral("qalculate-gtk"),    QStringLiteral("speedcrunch"),
                                      QStringLiteral("xcalc")};
    return programs;
}

QString MainCommands::FindCalculator()
{
    for (const QString &program : CalculatorPrograms()) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty()) return path;
    }
    return {};
}

bool MainCommands::StartCalculator()
{
    const QString program = FindCalculator();
    // The program runs detached, so it outlives this one, and true means only that it started.
    if (program.isEmpty() || !QProcess::startDetached(program, {})) {
        ShowInfo(NoCalculatorText);
        return false;
    }
    return true;
}

QString MainCommands::HelpFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help.html"));
}

bool MainCommands::OpenHelp()
{
    const QString file = HelpFile();
    // Tested before opening, so that a missing page and a missing browser get different messages.
    if (!QFileInfo::exists(file)) {
        ShowInfo(NoHelpFileText);
        return false;
    }
    // fromLocalFile keeps a character such as # in the path from being read as the start of a URL
    // fragment.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
        ShowInfo(NoBrowserText);
        return false;
    }
    return true;
}
