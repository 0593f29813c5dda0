#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The rights tree of the user editor, built from the main-menu table: one
// node per top-level menu and under it one node per item (caption without
// its blanks), separators left out. A user's right list (BASE_USER.QX) is
// the captions of the checked items and of every menu with a checked item.
namespace RightsTree {

struct Item
{
    QString caption; // trimmed
    bool checked = false;
};

struct Menu
{
    QString caption;
    QList<Item> items;

    enum class State { Unchecked, Partly, Checked };
    // Checked when every item is, partly when some are.
    State state() const;
};

using Tree = QList<Menu>;

// The items the trade variant leaves out of the tree. These differ from the
// items the variant hides in the menu.
const QStringList &LeftOut(const QString &tradeVariant);

// The tree for the trade variant, every item unchecked.
Tree Build(const QString &tradeVariant);
// The tree with the items of the right list checked (captions compared
// ignoring case, as the menu does); every item checked for the
// administrator.
Tree Build(const QString &tradeVariant, const QStringList &rightList, bool administrator);

// The right list of a tree: for each menu with at least one checked item its
// caption followed by the captions of its checked items, in tree order.
QStringList RightList(const Tree &tree);
// The same as stored in QX: one caption per line (CR LF between lines).
QString RightsText(const Tree &tree);

} // namespace RightsTree
