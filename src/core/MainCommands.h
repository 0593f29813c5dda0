#pragma once
#include <QString>
#include <QStringList>

// The main window's commands that open no window of the program.
namespace MainCommands {

// "弹出钱箱": kicks the cash drawer when the setting QXSET is "1". True when
// the drawer was kicked.
bool OpenCashBoxOnRequest();

// The calculator programs looked for on the search path, in order.
const QStringList &CalculatorPrograms();
// The first calculator program found; empty when there is none.
QString FindCalculator();
// Starts the calculator. A message when there is none or it cannot start.
bool StartCalculator();

// The help page shipped beside the program.
QString HelpFile();
// Opens the help page in the desktop's browser. A message when the page is
// missing or nothing can show it.
bool OpenHelp();

inline const QString NoCalculatorText = QStringLiteral("本机没有找到计算器程序。");
inline const QString NoHelpFileText = QStringLiteral("没有找到使用帮助文件。");
inline const QString NoBrowserText = QStringLiteral("本机没有可以打开使用帮助的浏览器。");

} // namespace MainCommands
