/*
 * Converts between the main-menu table and a user's flat list of rights. The short Build lays out
 * the unchecked tree, the longer one ticks it from a list, and RightList flattens it again for
 * RightsText. No state is kept between calls except LeftOut's constant lists.
 */
#include "core/RightsTree.h"

#include "core/MenuTree.h"
#include "core/TradeVariant.h"

#include <algorithm>

RightsTree::Menu::State RightsTree::Menu::state() const
{
    const auto checked = std::count_if(items.begin(), items.end(), [](const Item &i) { return i.checked; });
    // Tested first so that a menu without items counts as Unchecked, although 0 also equals its
    // size.
    if (checked == 0) return State::Unchecked;
    return checked == items.size() ? State::Checked : State::Partly;
}

const QStringList &RightsTree::LeftOut(const QString &tradeVariant)
{
    // Static because callers get a reference; an unknown variant gets the empty list.
    static const QStringList hair{QStringLiteral("房间床位手牌开单"), QStringLiteral("会员卡附属卡"),
                                  QStringLiteral("会员健康档案管理"), QStringLiteral("皮肤检测档案管理"),
                                  QStringLiteral("房间床位手牌设置")};
    static const QStringList beauty{QStringLiteral("烫发资料管理"), QStringLiteral("染发资料管理")};
    static const QStringList none;
    if (tradeVariant == TradeVariant::Hair) return hair;
    if (tradeVariant == TradeVariant::Beauty) return beauty;
    return none;
}

RightsTree::Tree RightsTree::Build(const QString &tradeVariant)
{
    const QStringList &leftOut = LeftOut(tradeVariant);
    Tree tree;
    for (const MenuTree::Menu &menu : MenuTree::Menus()) {
        Menu node{menu.caption, {}};
        for (const MenuTree::Item &item : menu.items) {
            // The match is exact, case included. A menu that loses all its items still gets a
            // node.
            if (item.isSeparator() || leftOut.contains(item.right())) continue;
            node.items.append({item.right(), false});
        }
        tree.append(node);
    }
    return tree;
}

RightsTree::Tree RightsTree::Build(const QString &tradeVariant, const QStringList &rightList, bool administrator)
{
    Tree tree = Build(tradeVariant);
    // Menu captions in rightList are not looked up, since a menu's state follows from its items.
    // Entries without an item in this tree are dropped, so RightList will not return them.
    for (Menu &menu : tree)
        for (Item &item : menu.items) item.checked = administrator || rightList.contains(item.caption, Qt::CaseInsensitive);
    return tree;
}

QStringList RightsTree::RightList(const Tree &tree)
{
    QStringList lines;
    for (const Menu &menu : tree) {
        // Partly passes too: one ticked item of three gives two lines, menu and item.
        if (menu.state() == Menu::State::Unchecked) continue;
        lines.append(menu.caption);
        for (const Item &item : menu.items)
            if (item.checked) lines.append(item.caption);
    }
    return lines;
}

QString RightsTree::RightsText(const Tree &tree)
{
    return RightList(tree).join(QStringLiteral("\r\n"));
}
