/*
 * Keeps two tables under the same ids, the entry definitions and the commands to run, and opens
 * entries from them. open() looks the id up, checks the right, then either runs the command or
 * makes the dialog through create(), runs it modally and reads its properties back. create() alone
 * neither checks a right nor shows a busy window, so callers that use it directly must do so
 * themselves.
 */
#include "core/forms/Entries.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/forms/Unit_Wait.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <memory>

namespace {
QHash<QString, EntryDef> &registry()
{
    // A static inside the function is built on first use, so entries can be added during static
    // initialisation.
    static QHash<QString, EntryDef> entries;
    return entries;
}

QHash<QString, std::function<void(QWidget *)>> &commands()
{
    static QHash<QString, std::function<void(QWidget *)>> runs;
    return runs;
}

std::function<bool(const QString &)> rightCheck;

// A window laid out for a larger screen opens within the one it is shown on
// (a counter PC has 1024 x 768), leaving room for its frame and title bar:
// every window made here, for a run or for a caller, fits its screen.
void fitScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // An available area of 1024 x 768 gives 1016 x 736: a window of 1200 x 700 becomes 1016 x 700.
    // The minimum size hint wins over the screen.
    const QSize room = screen->availableGeometry().size() - QSize(8, 32);
    if (window->width() <= room.width() && window->height() <= room.height()) return;
    window->resize(window->size().boundedTo(room).expandedTo(window->minimumSizeHint()));
}
} // namespace

void Entries::add(const EntryDef &entry)
{
    registry().insert(entry.id, entry);
    // open() looks at the commands first, so a command left under this id would run instead of the
    // new window.
    commands().remove(entry.id);
}

void Entries::addCommand(const EntryDef &entry, std::function<void(QWidget *)> run)
{
    registry().insert(entry.id, entry);
    commands().insert(entry.id, std::move(run));
}

QStringList Entries::ids()
{
    QStringList all = registry().keys();
    all.sort();
    return all;
}

bool Entries::isCommand(const QString &id)
{
    return commands().contains(id);
}

bool Entries::has(const QString &id)
{
    return registry().contains(id);
}

// The pointer leads into the registry itself; do not keep it across a later add() or addCommand().
const EntryDef *Entries::find(const QString &id)
{
    const auto it = registry().constFind(id);
    return it == registry().constEnd() ? nullptr : &*it;
}

void Entries::setRightCheck(std::function<bool(const QString &)> check)
{
    rightCheck = std::move(check);
}

bool Entries::hasRight(const QString &right)
{
    return right.isEmpty() || !rightCheck || rightCheck(right);
}

QDialog *Entries::create(const QString &id, const QVariantMap &inputs, QWidget *parent)
{
    const EntryDef *entry = find(id);
    if (!entry || !entry->create) return nullptr;
    QDialog *dialog = entry->create(parent);
    if (!dialog) return nullptr;
    // The names must match the dialog's properties; setProperty() quietly makes a dynamic property
    // of an unknown one.
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it)
        dialog->setProperty(it.key().toUtf8().constData(), it.value());
    fitScreen(dialog);
    return dialog;
}

std::optional<QVariantMap> Entries::open(const QString &id, const QVariantMap &inputs,
                                         const QStringList &resultNames, QWidget *parent, bool busy)
{
    const EntryDef *entry = find(id);
    if (!entry) return std::nullopt;
    if (!hasRight(entry->right)) {
        ShowInfo(QStringLiteral("您无此权限。"));
        return std::nullopt;
    }

    if (const auto command = commands().constFind(id); command != commands().constEnd()) {
        // A copy, so that the command may itself register entries while it runs.
        const auto run = *command;
        if (!Guarded([&] { run(parent); })) return std::nullopt;
        return QVariantMap{};
    }

    std::unique_ptr<QDialog> dialog;
    {
        // The busy object lives in this block alone, so it is gone before exec() starts the
        // dialog.
        std::optional<Busy> shown;
        if (entry->busy || busy) shown.emplace();
        if (!Guarded([&] { dialog.reset(create(id, inputs, parent)); }) || !dialog) return std::nullopt;
    }
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;

    // Read before the dialog is destroyed on return; an unknown name yields an invalid QVariant.
    QVariantMap results;
    for (const QString &name : resultNames)
        results.insert(name, dialog->property(name.toUtf8().constData()));
    return results;
}
