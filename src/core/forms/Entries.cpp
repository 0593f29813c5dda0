#include "core/forms/Entries.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/forms/Unit_Wait.h"

#include <QDialog>
#include <QHash>
#include <memory>

namespace {
QHash<QString, EntryDef> &registry()
{
    static QHash<QString, EntryDef> entries;
    return entries;
}

std::function<bool(const QString &)> rightCheck;
} // namespace

void Entries::add(const EntryDef &entry)
{
    registry().insert(entry.id, entry);
}

bool Entries::has(const QString &id)
{
    return registry().contains(id);
}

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
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it)
        dialog->setProperty(it.key().toUtf8().constData(), it.value());
    return dialog;
}

std::optional<QVariantMap> Entries::open(const QString &id, const QVariantMap &inputs,
                                         const QStringList &resultNames, QWidget *parent)
{
    const EntryDef *entry = find(id);
    if (!entry) return std::nullopt;
    if (!hasRight(entry->right)) {
        ShowInfo(QStringLiteral("您无此权限。"));
        return std::nullopt;
    }

    std::unique_ptr<QDialog> dialog;
    {
        std::optional<Busy> busy;
        if (entry->busy) busy.emplace();
        if (!Guarded([&] { dialog.reset(create(id, inputs, parent)); }) || !dialog) return std::nullopt;
    }
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;

    QVariantMap results;
    for (const QString &name : resultNames)
        results.insert(name, dialog->property(name.toUtf8().constData()));
    return results;
}
