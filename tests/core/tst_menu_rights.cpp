// Rights over the main menu: right lists, the administrator, trade variants.
#include "core/MenuRights.h"
#include "core/ShopFolder.h"
#include "core/TradeVariant.h"
#include "support/TestSupport.h"

namespace {
// Checks which menus, items, page controls and tool buttons MenuRights shows for a given login,
// right list and trade variant. The lookup helpers find entries of the MenuTree by caption and
// abort the run if one is missing, while visibleItems() turns a set of rights into lines that can
// be compared. Most tests fill a MenuRights by hand and need no shop. Login 1 passes without a
// right list, yet the trade variant still hides items from it. The last test reads the variant
// from the settings of a temporary shop.
const MenuTree::Menu &menu(const QString &caption)
{
    for (const MenuTree::Menu &m : MenuTree::Menus())
        if (m.caption == caption) return m;
    qFatal("no menu %s", qPrintable(caption));
}

// Aborts when the caption is missing, because a reference has no null to return; qFatal() does not
// come back, so no return follows it.
const MenuTree::ToolButton &tool(const QString &caption)
{
    for (const MenuTree::ToolButton &t : MenuTree::ToolBar())
        if (t.caption == caption) return t;
    qFatal("no tool button %s", qPrintable(caption));
}

// The visible top-level menus and items as "menu/item" lines, separators left out.
QStringList visibleItems(const MenuRights &rights)
{
    // Menus and items are asked separately, so an item can be listed although its menu is not.
    // Lines carry the item's right() and not its caption, so a trailing blank in a caption does
    // not reach them.
    QStringList shown;
    for (const MenuTree::Menu &m : MenuTree::Menus()) {
        if (rights.MenuVisible(m)) shown.append(m.caption);
        for (const MenuTree::Item &item : m.items)
            if (!item.isSeparator() && rights.ItemVisible(item)) shown.append(m.caption + u'/' + item.right());
    }
    return shown;
}
} // namespace

// Each test makes its own MenuRights, so no rights carry over from one to the next.
class TestMenuRights : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void partialRightList_data()
    {
        QTest::addColumn<QString>("qx");
        QTest::addColumn<QStringList>("visible");
        // Right lists may break lines with \r\n or with \n alone; the other rows use \n.
        QTest::newRow("one menu, one item") << "收银管理\r\n前台收银"
                                           << QStringList{"收银管理", "收银管理/前台收银"};
        QTest::newRow("an item without its menu") << "会员办卡" << QStringList{"会员管理/会员办卡"};
        QTest::newRow("letter case ignored") << "系统设置\nic卡制卡" << QStringList{"系统设置", "系统设置/IC卡制卡"};
        QTest::newRow("item caption with a trailing blank") << "收银管理\n营业收入对帐报表"
                                                            << QStringList{"收银管理", "收银管理/营业收入对帐报表"};
        // A blank in the right list is not trimmed, so these lines match nothing, while the row
        // above shows that a blank in the menu's own caption does no harm.
        QTest::newRow("right line with a trailing blank") << "收银管理 \n前台收银 " << QStringList{};
        // Rights go by name, not by place in the menu: one line opens every item that has that
        // name.
        QTest::newRow("one item, two menus") << "员工业绩排行榜"
                                             << QStringList{"员工业绩报表/员工业绩排行榜", "老板决策/员工业绩排行榜"};
        // All three lines are granted, but the variant takes the body file item away, so a right
        // cannot bring back what the variant hides.
        QTest::newRow("hidden by the default trade variant") << "会员服务\n美体档案管理\n顾客预约管理"
                                                             << QStringList{"会员服务", "会员服务/顾客预约管理"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void partialRightList()
    {
        QFETCH(QString, qx);
        QFETCH(QStringList, visible);
        MenuRights rights;
        // An ordinary login; with 1 the right list would not matter.
        rights.LoginID = 2;
        rights.TradeVariant = TradeVariant::Hair;
        rights.RightList = MenuRights::SplitRightList(qx);
        QCOMPARE(visibleItems(rights), visible);
    }

    void separatorsFollowTheRightList()
    {
        // Position 7 is tied to the order of this menu, and the check below stops the test if an
        // item has moved there.
        const MenuTree::Item &separator = menu(QStringLiteral("收银管理")).items.at(7);
        QVERIFY(separator.isSeparator());
        MenuRights rights;
        rights.LoginID = 2;
        rights.RightList = {QStringLiteral("收银管理"), QStringLiteral("前台收银")};
        // Granting the menu and one of its items does not bring the separator along; login 1 sees
        // it with the same list.
        QVERIFY(!rights.ItemVisible(separator));
        rights.LoginID = 1;
        QVERIFY(rights.ItemVisible(separator));
    }

    void administratorUnderEachVariant_data()
    {
        QTest::addColumn<QString>("ipr");
        QTest::addColumn<QStringList>("hidden");
        // Hidden together by four of the variants below; each row adds its own further items.
        const QStringList healthSkinBedBody{"会员服务/会员健康档案管理", "会员服务/皮肤检测档案管理",
                                            "收银管理/房间床位手牌开单", "会员服务/美体档案管理"};
        QTest::newRow("6137205.4") << "6137205.4"
                                   << (healthSkinBedBody + QStringList{"基本资料/房间床位手牌设置", "会员管理/会员卡附属卡"});
        QTest::newRow("718034.6") << "718034.6" << QStringList{"会员服务/烫发资料管理", "会员服务/染发资料管理"};
        QTest::newRow("QW715034.2") << "QW715034.2"
                                    << (healthSkinBedBody + QStringList{"会员服务/烫发资料管理", "会员服务/染发资料管理",
                                                                        "会员管理/会员卡附属卡"});
        QTest::newRow("PV6310427.1") << "PV6310427.1"
                                     << (healthSkinBedBody + QStringList{"基本资料/房间床位手牌设置", "会员服务/烫发资料管理",
                                                                         "会员服务/染发资料管理"});
        QTest::newRow("PV6520739.3") << "PV6520739.3"
                                     << (healthSkinBedBody + QStringList{"会员服务/烫发资料管理", "会员服务/染发资料管理"});
        // Normalise() turns this value into an empty variant, and an empty variant hides nothing.
        QTest::newRow("KQD718WMZR reads as empty") << "KQD718WMZR" << QStringList{};
        // A code that is not known hides nothing either.
        QTest::newRow("unknown code") << "12345" << QStringList{};
    }
    void administratorUnderEachVariant()
    {
        QFETCH(QString, ipr);
        QFETCH(QStringList, hidden);
        MenuRights rights;
        rights.LoginID = 1; // an empty right list: the administrator sees all the same
        rights.TradeVariant = TradeVariant::Normalise(ipr);
        // Differs from rights in the variant alone, so every line missing from the other list was
        // hidden by the variant and not by a lack of rights.
        MenuRights everything = rights;
        everything.TradeVariant.clear();
        QStringList missing;
        for (const QString &line : visibleItems(everything))
            if (!visibleItems(rights).contains(line)) missing.append(line);
        // The expected lists are grouped by subject and not in menu order, so both sides are
        // sorted before they are compared.
        std::sort(missing.begin(), missing.end());
        std::sort(hidden.begin(), hidden.end());
        QCOMPARE(missing, hidden);
        // Covers the separators too, which visibleItems() leaves out.
        for (const MenuTree::Menu &m : MenuTree::Menus()) {
            QVERIFY(everything.MenuVisible(m));
            for (const MenuTree::Item &item : m.items) QVERIFY(everything.ItemVisible(item));
        }
    }

    void pageButtonsGoWithTheirItems_data()
    {
        QTest::addColumn<QString>("ipr");
        QTest::addColumn<QStringList>("hidden");
        // Expected captions must stand in the order of the pages and their controls, as this list
        // is compared unsorted.
        QTest::newRow("6137205.4") << "6137205.4" << QStringList{"床位手牌", "健康档案", "皮肤检测", "美体记录"};
        QTest::newRow("718034.6") << "718034.6" << QStringList{"烫发资料", "染发资料"};
        QTest::newRow("QW715034.2") << "QW715034.2"
                                    << QStringList{"床位手牌", "烫发资料", "染发资料", "健康档案", "皮肤检测", "美体记录"};
        QTest::newRow("PV6520739.3") << "PV6520739.3"
                                     << QStringList{"床位手牌", "烫发资料", "染发资料", "健康档案", "皮肤检测", "美体记录"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void pageButtonsGoWithTheirItems()
    {
        QFETCH(QString, ipr);
        QFETCH(QStringList, hidden);
        MenuRights rights;
        // Assigned as written, without Normalise().
        rights.TradeVariant = ipr; // no right at all: page controls stay regardless
        QStringList gone;
        for (const MenuTree::Page &page : MenuTree::Pages())
            for (const MenuTree::PageControl &control : page.controls)
                if (!rights.PageControlVisible(control)) gone.append(control.caption);
        QCOMPARE(gone, hidden);
    }

    void toolButtons_data()
    {
        QTest::addColumn<int>("loginId");
        QTest::addColumn<QString>("qx");
        QTest::addColumn<bool>("cashier");
        QTest::addColumn<bool>("members");
        // The cashier button follows the right to an item, whereas the members button in the next
        // row follows the right to a whole menu.
        QTest::newRow("cashier right only") << 2 << "收银管理\n前台收银" << true << false;
        QTest::newRow("member menu") << 2 << "会员管理" << false << true;
        QTest::newRow("administrator") << 1 << "" << true << true;
        QTest::newRow("nothing") << 2 << "" << false << false;
    }
    void toolButtons()
    {
        QFETCH(int, loginId);
        QFETCH(QString, qx);
        MenuRights rights;
        rights.LoginID = loginId;
        rights.RightList = MenuRights::SplitRightList(qx);
        // QTEST compares with the data column named by its second argument.
        QTEST(rights.ToolButtonVisible(tool(QStringLiteral("前台收银"))), "cashier");
        QTEST(rights.ToolButtonVisible(tool(QStringLiteral("会员管理"))), "members");
        // Holds for every row, even the one with no right at all: this button needs none.
        QVERIFY(rights.ToolButtonVisible(tool(QStringLiteral("交接换班"))));
    }

    // An item that runs another's entry takes that item's right.
    void sameEntryTakesTheOtherItemsRight()
    {
        const MenuTree::Item *bestSellers = MenuTree::FindItem(QStringLiteral("畅销产品报表"));
        QVERIFY(bestSellers);
        // The target supplies both the right to check and the inputs to run with, here report
        // number 9.
        QCOMPARE(MenuTree::Target(*bestSellers).right(), QStringLiteral("产品销售排行"));
        QCOMPARE(MenuTree::Target(*bestSellers).inputs.value("ReportNo").toInt(), 9);
        MenuRights rights;
        rights.LoginID = 2;
        rights.RightList = {QStringLiteral("畅销产品报表")};
        // Seeing the item goes by its own name, running it by the target's. With only its own
        // right it is shown but may not run; with only the target's right it may run.
        QVERIFY(rights.ItemVisible(*bestSellers));
        QVERIFY(!rights.MayRun(*bestSellers));
        rights.RightList = {QStringLiteral("产品销售排行")};
        QVERIFY(rights.MayRun(*bestSellers));
    }

    void variantFromIni_data()
    {
        QTest::addColumn<QString>("written"); // "-" writes nothing
        QTest::addColumn<QString>("variant");
        // Without the key, FromIni() falls back to this variant; a key holding the placeholder
        // gives an empty one instead.
        QTest::newRow("missing key") << "-" << "6137205.4";
        QTest::newRow("placeholder") << "KQD718WMZR" << "";
        QTest::newRow("nails") << "QW715034.2" << "QW715034.2";
        // A code that is not known is handed on unchanged and not replaced by the default.
        QTest::newRow("other") << "X1" << "X1";
    }
    void variantFromIni()
    {
        QFETCH(QString, written);
        // Has to exist before WriteIni(), so that the key is written to the temporary shop's
        // settings.
        TempShop shop;
        if (written != QLatin1String("-")) WriteIni(QStringLiteral("SYSTEM"), QStringLiteral("IPR"), written);
        QTEST(TradeVariant::FromIni(), "variant");
    }
};

SALON_TEST_MAIN(TestMenuRights)
#include "tst_menu_rights.moc"
