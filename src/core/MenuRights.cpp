/*
 * Decides what a user may see and run by looking captions up in the right list, after which the
 * trade variant can still hide an item. Login ID 1 skips the list but not the trade variant.
 */
#include "core/MenuRights.h"

#include "core/TradeVariant.h"

#include <QRegularExpression>

QStringList MenuRights::SplitRightList(const QString &qx)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = qx.split(lineBreak);
    // Drops the empty piece that split leaves after a closing line break; an empty QX gives an
    // empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool MenuRights::inRightList(const QString &caption) const
{
    return RightList.contains(caption, Qt::CaseInsensitive);
}

bool MenuRights::MenuVisible(const MenuTree::Menu &menu) const
{
    return LoginID == 1 || inRightList(menu.caption);
}

bool MenuRights::ItemVisible(const MenuTree::Item &item) const
{
    if (LoginID != 1 && !inRightList(item.caption.trimmed())) return false;
    return !TradeVariant::HidesItem(TradeVariant, item.caption);
}

bool MenuRights::MayRun(const MenuTree::Item &item) const
{
    return ItemVisible(MenuTree::Target(item));
}

bool MenuRights::MayRun(const QString &itemCaption) const
{
    const MenuTree::Item *item = MenuTree::FindItem(itemCaption);
    // The null pointer of an unknown caption ends the test before it is dereferenced.
    return item && MayRun(*item);
}

bool MenuRights::ToolButtonVisible(const MenuTree::ToolButton &button) const
{
    return !button.needsRight || LoginID == 1 || inRightList(button.caption);
}

bool MenuRights::PageControlVisible(const MenuTree::PageControl &control) const
{
    return control.item.isEmpty() || !TradeVariant::HidesItem(TradeVariant, control.item);
}
