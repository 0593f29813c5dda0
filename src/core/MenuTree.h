#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The main menu as one table of data: every top-level menu and its items in
// menu order, with what each item opens and the inputs set before the window
// is shown, the page buttons and links that run the same entry, and the
// controls of the navigation pages and the tool bar. The menus, the pages,
// the trade variants, the right check and the rights editor all read it.
namespace MenuTree {

// Entry ids that are not windows of the registry but commands.
inline const QString ReportWindow = QStringLiteral("TForm_Report");
inline const QString OpenCashBoxCommand = QStringLiteral("OpenCashBox");

struct Item
{
    QString caption;       // as the menu shows it (some carry a trailing blank); "-" for a separator
    QString shortcut;      // "F9", "F12" or empty
    QStringList pageLinks; // page buttons and links that run the same entry (the first of a window's is a picture button)
    QString entry;         // the registry's entry id: a window class name or a command
    QVariantMap inputs;    // set on the window before it is shown
    bool busy = false;     // the busy window shows while the window is made
    QString sameAs;        // caption of the item whose right, caption and entry this one runs
    QString icon;          // icon-theme name of its picture button and menu item

    bool isSeparator() const { return caption == QLatin1String("-"); }
    // The caption as a right: without leading and trailing blanks.
    QString right() const { return caption.trimmed(); }
    bool isReport() const { return entry == ReportWindow; }
};

struct Menu
{
    QString caption;
    QList<Item> items;
};

// The thirteen top-level menus in menu order.
const QList<Menu> &Menus();

// The item whose trimmed caption is `caption` (the first in menu order; a
// separator is never found). Null when there is none.
const Item *FindItem(const QString &caption);
// The item an entry runs: the item itself, or the one it stands for.
const Item &Target(const Item &item);

// A picture button or text link of a navigation page.
struct PageControl
{
    QString caption;
    QString item;  // the menu item whose entry (and right) it runs; empty for a control of its own
    QString entry; // a control of its own: the entry it opens without a right test
    bool picture = false;
    QString icon;
};

struct Page
{
    QString caption;
    QList<PageControl> controls; // picture buttons and links in page order
};

// The twelve navigation pages in order.
const QList<Page> &Pages();

struct ToolButton
{
    QString caption;
    QString item;  // the menu item whose entry it runs; empty for a control of its own
    QString entry; // a control of its own
    bool needsRight = false; // shown only with the right of its caption
    QString icon;
};

// The tool bar, left to right.
const QList<ToolButton> &ToolBar();

// Entries of the main window itself (tool bar and page controls of their own).
inline const QString ShiftChangeCommand = QStringLiteral("ShiftChange");
inline const QString HelpCommand = QStringLiteral("Help");
inline const QString ExitCommand = QStringLiteral("Exit");
inline const QString CalculatorCommand = QStringLiteral("Calculator");

} // namespace MenuTree
