#pragma once
#include "core/MenuRights.h"
#include "core/MenuTree.h"

#include <QString>
#include <QVariantMap>

class QWidget;

// The entries of the main menu. Every menu item, tool button and page control
// that runs an item runs it through here: the right test of the item ("您无此
// 权限。" when it is not visible to the user), the busy window where the item
// asks for it, and the window of the registry with the item's inputs. Other
// subsystems run the card entries of the menu the same way, by caption.
namespace MainEntries {

// The logged-in user's rights, set at each login.
MenuRights &Rights();

// The card number "会员存款续次" hands to the deposit window as InitCardNo.
// The cashier sets it just before it runs that entry; the entry clears it
// when it returns, so a later deposit does not load the same card.
extern QString DepositCardNo;

// Runs the entry of a menu item. False when nothing ran: a missing right, a
// window not yet provided, a window that was cancelled.
bool Run(const MenuTree::Item &item, QWidget *parent = nullptr);
// The same for the item with that caption (blanks around it ignored).
bool Run(const QString &itemCaption, QWidget *parent = nullptr);

// Opens an entry of the main window's own controls, without a right test.
bool OpenOwn(const QString &entry, const QString &caption, const QVariantMap &inputs = {},
             QWidget *parent = nullptr);

// The right test of the registry (Entries::setRightCheck): the menu item with
// that caption is visible to the user.
bool HasRight(const QString &itemCaption);

// Registers the commands of the menu that core carries out itself.
void RegisterCommands();

inline const QString NoRightText = QStringLiteral("您无此权限。");
// The message of an entry whose window is not part of this installation yet.
QString NotProvidedText(const QString &caption);

} // namespace MainEntries
