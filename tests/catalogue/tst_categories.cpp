// Category codes, the category pane and the name dialog.
#include "catalogue/Categories.h"
#include "catalogue/forms/CategoryPane.h"
#include "catalogue/forms/Unit_Base_FWLB.h"
#include "support/TestShop.h"

#include <QLineEdit>
#include <QTreeWidget>

// Checks category codes against the database first, then the pane that edits categories, then the
// dialog that asks for a name. Tests that touch the table build their own TestShop, so codes and
// row counts start from an empty BASE_LB. The pane tests put a lambda into the static
// CategoryPane::AskName in place of the prompt, and clear it at the end so that it does not answer
// for a later test.
class TestCategories : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstCodesOfEachKind()
    {
        TestShop shop;
        QCOMPARE(Categories::Add(shop.db(), Categories::Service, QStringLiteral("洗护")), QStringLiteral("L100"));
        // The product category gets the same L100 as the service category above: codes are unique
        // within a kind, not across the table.
        QCOMPARE(Categories::Add(shop.db(), Categories::Product, QStringLiteral("洗发水")), QStringLiteral("L100"));
        QCOMPARE(Categories::Add(shop.db(), Categories::StaffGroup, QStringLiteral("一组")), QStringLiteral("FZ100"));
        // Later codes follow the highest ID of the kind.
        const int productId = shop.scalar(QStringLiteral("SELECT ID FROM BASE_LB WHERE FTYPE = 2")).toInt();
        const int groupId = shop.scalar(QStringLiteral("SELECT ID FROM BASE_LB WHERE FTYPE = 4")).toInt();
        QCOMPARE(Categories::Add(shop.db(), Categories::Product, QStringLiteral("护发素")),
                 QStringLiteral("L%1").arg(productId + 1));
        // The prefix changes after the first staff group: FZ100 at first, then FZL and a number.
        // With a highest group ID of 3 the next code is FZL4.
        QCOMPARE(Categories::Add(shop.db(), Categories::StaffGroup, QStringLiteral("二组")),
                 QStringLiteral("FZL%1").arg(groupId + 1));
    }

    void codeAlreadyHeldStepsUp()
    {
        TestShop shop;
        // An old database: the kind's highest ID is 99 and "L100" is taken.
        shop.exec(QStringLiteral("INSERT INTO BASE_LB (ID, BM, NAME, FTYPE) VALUES (98, 'L100', '老类别', 1), "
                                 "(99, 'L101', '另一个', 1)"));
        // The first candidate is 99 + 1, so L100. That and L101 are held, and the number steps up
        // to L102.
        QCOMPARE(Categories::NextCode(shop.db(), Categories::Service), QStringLiteral("L102"));
        // Products have no row yet, so they start at L100 although a service category holds that
        // code.
        QCOMPARE(Categories::NextCode(shop.db(), Categories::Product), QStringLiteral("L100"));
    }

    void renameKeepsCodeAndDeleteLeavesItems()
    {
        TestShop shop;
        ScriptedMsg msg;
        const QString code = Categories::Add(shop.db(), Categories::Service, QStringLiteral("洗护"));
        // An item filed under the category, to show below that deleting the category leaves its
        // FLB as it was.
        shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FLB) VALUES ('100', '洗发', ?)"), {code});
        CategoryPane pane(Categories::Service, QStringLiteral("服务项目类别："));
        pane.LoadCategoryTree();
        // Renaming and deleting act on the chosen node, so the category must be selected first.
        pane.selectCode(code);
        // The hook hands back the new name through its reference; returning true stands for a
        // confirmed prompt.
        CategoryPane::AskName = [](QWidget *, QString &name) {
            name = QStringLiteral("美发护理");
            return true;
        };
        pane.renameCategory();
        QCOMPARE(Categories::Load(shop.db(), Categories::Service).value(0).name, QStringLiteral("美发护理"));
        // The code is what items refer to, so a rename must not alter it. The selection also
        // survives, and the deletion below relies on that.
        QCOMPARE(pane.selectedCode(), code);

        pane.deleteCategory();
        QCOMPARE(msg.last(), QStringLiteral("您是否要删除此记录?"));
        QVERIFY(Categories::Load(shop.db(), Categories::Service).isEmpty());
        QCOMPARE(shop.scalar(QStringLiteral("SELECT FLB FROM BASE_FW WHERE BM = '100'")).toString(), code);
        CategoryPane::AskName = {};
    }

    void cancelledPromptWritesNothing()
    {
        TestShop shop;
        CategoryPane pane(Categories::Product, QStringLiteral("产品类别："));
        pane.LoadCategoryTree();
        // Returning false stands for a cancelled prompt.
        CategoryPane::AskName = [](QWidget *, QString &) { return false; };
        pane.addCategory();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_LB")).toInt(), 0);
        CategoryPane::AskName = [](QWidget *, QString &name) {
            name = QStringLiteral("洗发水");
            return true;
        };
        pane.addCategory();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_LB")).toInt(), 1);
        QCOMPARE(pane.selectedName(), QStringLiteral("洗发水")); // the new node is chosen
        // The first top-level node is the entry for all categories, not the category just added.
        QCOMPARE(pane.tree()->topLevelItem(0)->text(0), QStringLiteral("全部类别"));
        CategoryPane::AskName = {};
    }

    void dialogRefusesEmptyName()
    {
        ScriptedMsg msg;
        TForm_FWLB dialog;
        // A name of blanks only counts as empty.
        dialog.setCategoryName(QStringLiteral("  "));
        dialog.confirm();
        QCOMPARE(msg.last(), QStringLiteral("类别名称不能为空"));
        // Rejected is also the result of a dialog nobody has closed, so this shows that the
        // refused confirm did not accept it.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        dialog.nameBox()->setText(QStringLiteral("染烫"));
        dialog.confirm();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.property("CategoryName").toString(), QStringLiteral("染烫"));
    }
};

SALON_TEST_MAIN(TestCategories)
#include "tst_categories.moc"
