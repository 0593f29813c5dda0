#pragma once
#include "core/MenuTree.h"

#include <QString>
#include <QStringList>

// The logged-in user's rights over the main menu. A right is the caption of a
// top-level or second-level menu item; the user's right list is the lines of
// BASE_USER.QX. The administrator (ID 1) sees every item. The trade variant
// then hides its items, whoever is logged in.
class MenuRights
{
public:
    QStringList RightList; // as stored, one line each
    int LoginID = 0;
    QString TradeVariant;

    // The lines of a stored QX (CR LF, LF or CR between them).
    static QStringList SplitRightList(const QString &qx);

    // A top-level menu: its caption, as it is, in the right list.
    bool MenuVisible(const MenuTree::Menu &menu) const;
    // A second-level item (separators too): its caption without leading and
    // trailing blanks in the right list, and not hidden by the trade variant.
    bool ItemVisible(const MenuTree::Item &item) const;
    // Whether the entry of the item may run: the item it runs is visible.
    bool MayRun(const MenuTree::Item &item) const;
    // The same for an item named by its caption; false for an unknown caption.
    bool MayRun(const QString &itemCaption) const;
    // Tool buttons that need a right show only with it; the others always.
    bool ToolButtonVisible(const MenuTree::ToolButton &button) const;
    // Page controls stay whatever the rights; the trade variant hides the
    // buttons of the items it hides.
    bool PageControlVisible(const MenuTree::PageControl &control) const;

private:
    bool inRightList(const QString &caption) const;
};
