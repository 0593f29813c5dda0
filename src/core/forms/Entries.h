#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

// The registry of every window that can be opened by name: menu items,
// toolbar buttons, navigation pages, reminder labels and other subsystems'
// windows. src/app registers all entries; nothing else includes another
// subsystem's windows.
//
// Opening an entry does the right check, shows the busy window where the
// entry asks for it, creates the window, sets its inputs (as properties named
// like the window's public fields), runs it modally, reads the results when
// it was accepted and destroys it.
struct EntryDef
{
    QString id;
    QString right; // caption of the menu item whose right opens it; empty: none needed
    bool busy = false;
    std::function<QDialog *(QWidget *parent)> create;
};

namespace Entries {
void add(const EntryDef &entry);
// Registers a window class under its own name.
template <class Window>
void addWindow(const QString &id, const QString &right = QString(), bool busy = false)
{
    add({id, right, busy, [](QWidget *parent) -> QDialog * { return new Window(parent); }});
}
// A command entry opens no window: open() runs it after the right check.
void addCommand(const EntryDef &entry, std::function<void(QWidget *parent)> run);
bool has(const QString &id);
// Every registered id, sorted; commands included.
QStringList ids();
bool isCommand(const QString &id);
const EntryDef *find(const QString &id);

// The right check of the main window; the default lets everything through.
void setRightCheck(std::function<bool(const QString &right)> check);
bool hasRight(const QString &right);

// Opens the entry modally. Returns the named results when the window was
// accepted, nothing when it was cancelled, refused for a missing right
// ("您无此权限。") or not registered. A command entry runs and returns no
// results. `busy` shows the busy window while the window is made, also for an
// entry that does not ask for it.
std::optional<QVariantMap> open(const QString &id, const QVariantMap &inputs = {},
                                const QStringList &resultNames = {}, QWidget *parent = nullptr,
                                bool busy = false);

// Creates the window with its inputs set, without running it (tests, and
// callers that show a window non-modally). The caller owns the window.
QDialog *create(const QString &id, const QVariantMap &inputs = {}, QWidget *parent = nullptr);
} // namespace Entries
