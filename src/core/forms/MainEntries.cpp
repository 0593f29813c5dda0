/*
 * Runs menu items by testing the user's right, then checking that the entry is registered, then
 * opening it with its inputs. Running by caption looks up the item and joins the same path, while
 * OpenOwn skips the right test. The rights and the deposit card number are shared by the whole
 * program.
 */
#include "core/forms/MainEntries.h"

#include "core/MainCommands.h"
#include "core/Msg.h"
#include "core/forms/Entries.h"

QString MainEntries::DepositCardNo;

namespace {
const QString DepositItem = QStringLiteral("会员存款续次");
} // namespace

MenuRights &MainEntries::Rights()
{
    static MenuRights rights;
    return rights;
}

QString MainEntries::NotProvidedText(const QString &caption)
{
    return QStringLiteral("“") + caption.trimmed() + QStringLiteral("”功能尚未提供。");
}

bool MainEntries::HasRight(const QString &itemCaption)
{
    return Rights().MayRun(itemCaption);
}

bool MainEntries::Run(const MenuTree::Item &item, QWidget *parent)
{
    // The entry, inputs and busy flag come from the target, but the right is tested on the item
    // that was passed in.
    const MenuTree::Item &target = MenuTree::Target(item);
    const bool deposit = target.right() == DepositItem;
    // The card number serves this one run of the deposit entry, however it ends.
    const struct ClearDeposit
    {
        bool active;
        ~ClearDeposit()
        {
            // Runs on each return below, so a refused right also clears the number.
            if (active) DepositCardNo.clear();
        }
    } clearDeposit{deposit};

    if (!Rights().MayRun(item)) {
        ShowInfo(NoRightText);
        return false;
    }
    if (!Entries::has(target.entry)) {
        ShowInfo(NotProvidedText(target.caption));
        return false;
    }
    // A copy, so the card number added for this run never stays in the menu's own inputs.
    QVariantMap inputs = target.inputs;
    if (deposit) inputs.insert(QStringLiteral("InitCardNo"), DepositCardNo);
    return Entries::open(target.entry, inputs, {}, parent, target.busy).has_value();
}

bool MainEntries::Run(const QString &itemCaption, QWidget *parent)
{
    const MenuTree::Item *item = MenuTree::FindItem(itemCaption);
    // An unknown caption gets the same message as a missing right.
    if (!item) {
        ShowInfo(NoRightText);
        return false;
    }
    return Run(*item, parent);
}

bool MainEntries::OpenOwn(const QString &entry, const QString &caption, const QVariantMap &inputs, QWidget *parent)
{
    if (!Entries::has(entry)) {
        ShowInfo(NotProvidedText(caption));
        return false;
    }
    return Entries::open(entry, inputs, {}, parent).has_value();
}

void MainEntries::RegisterCommands()
{
    Entries::addCommand({MenuTree::OpenCashBoxCommand, QString(), false, {}},
                        [](QWidget *) { MainCommands::OpenCashBoxOnRequest(); });
}
