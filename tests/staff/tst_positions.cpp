// Positions and groups: category titles, position codes and checks, the
// positions window's categories, and the group window's assignment.
#include "catalogue/forms/CategoryPane.h"
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "staff/Positions.h"
#include "staff/forms/Unit_YGFZ.h"
#include "staff/forms/Unit_YG_FZ.h"
#include "staff/forms/Unit_YZW.h"
#include "support/TestShop.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

namespace {
// Positions: "1000" 发型师 (201), "1001" 助理 (202), "1002" 收银 (203), and a
// hidden "1003" "-" (201).
void addPositions(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_DICT (BM, NAME, DLB, DPLB) VALUES ('1000', '发型师', 5, 201), "
                             "('1001', '助理', 5, 202), ('1002', '收银', 5, 203), ('1003', '-', 5, 201)"));
}

// Reads only the rows the model has loaded, in list order, so a comparison checks both the filter
// and the sequence.
QStringList names(const ListModel &model)
{
    QStringList out;
    for (int r = 0; r < model.rowCountLoaded(); ++r) out << model.value(r, QStringLiteral("NAME")).toString();
    return out;
}
} // namespace

// The tests climb from plain functions to windows. categoryTitles() checks the fixed category
// list, checks() and codes() drive a bare ListModel prepared by Positions::SetupList, and the last
// two use the real windows on top. A new row takes its code and category at append(), and its name
// is checked at save(), so a refused row stays pending in the model. The group window's dialogs
// are replaced through static hooks, which cleanup() empties after each test.
class TestPositions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The hooks are static, so a scripted answer left behind would reply to the dialogs of a later
    // test.
    void cleanup()
    {
        TForm_YG_FZ::RunDialog = {};
        CategoryPane::AskName = {};
    }

    // The variant text decides the title of the first category alone. Different variants may share
    // a title, as both adviser rows do, and an empty variant gives the combined one.
    void categoryTitles_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("title");
        QTest::newRow("hair") << "6137205.4" << "美发师类";
        QTest::newRow("beauty") << "718034.6" << "美容师类";
        QTest::newRow("nails") << "QW715034.2" << "美甲师类";
        QTest::newRow("advisers 1") << "PV6310427.1" << "顾问类";
        QTest::newRow("advisers 2") << "PV6520739.3" << "顾问类";
        QTest::newRow("none") << "" << "美容美发师类";
    }
    void categoryTitles()
    {
        QFETCH(QString, variant);
        QFETCH(QString, title);
        const QList<Positions::Category> categories = Positions::Categories(variant);
        QCOMPARE(categories.size(), 6);
        QCOMPARE(categories.first().code, 200);
        QCOMPARE(categories.first().title, title);
        // Checked for each variant, to show that a category further down keeps its title.
        QCOMPARE(categories[3].title, QStringLiteral("财务类"));
    }

    void checks_data()
    {
        // The index follows the order of addPositions(): 0 is 发型师 in 201, 1 is 助理 in 202.
        QTest::addColumn<int>("row");       // the row edited; -1 a new row
        QTest::addColumn<int>("category");  // its category
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("new, name of another category") << -1 << 202 << "发型师" << "";
        QTest::newRow("new, name in the category") << -1 << 201 << "发型师" << "名称重复,请重新录入名称。";
        // Blanks around the name are ignored in the comparison, so " 助理 " clashes with the stored
        // 助理 of category 202.
        QTest::newRow("new, case and blanks") << -1 << 202 << " 助理 " << "名称重复,请重新录入名称。";
        QTest::newRow("existing given a taken name") << 1 << 201 << "发型师" << "名称重复,请重新录入名称。";
        // A row must not be compared with itself, or saving it unchanged would be refused.
        QTest::newRow("existing keeps its name") << 0 << 201 << "发型师" << "";
        // The check uses the row's new category: row 0 leaves 201 for 202, where 1001 already has
        // this name.
        QTest::newRow("existing moved onto a taken name") << 0 << 202 << "助理" << "名称重复,请重新录入名称。";
        QTest::newRow("empty name") << -1 << 201 << "  " << "名称为空,请录入名称。";
    }
    void checks()
    {
        QFETCH(int, row);
        QFETCH(int, category);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestShop shop;
        ScriptedMsg msg;
        addPositions(shop);
        ListModel model(shop.db(), QStringLiteral("BASE_DICT"));
        // The callback supplies the category for appended rows; this test overwrites it below with
        // the one from the data row.
        Positions::SetupList(model, QString(), [] { return 201; });
        Positions::Load(model, 0); // every position; the hidden one too
        QCOMPARE(names(model), (QStringList{"发型师", "助理", "收银", "-"}));
        if (row < 0) row = model.append();
        model.setValue(row, QStringLiteral("DPLB"), category);
        model.setValue(row, QStringLiteral("NAME"), name);
        // save() returns false on a refusal, so its result must agree with whether a message is
        // expected.
        QCOMPARE(model.save(), message.isEmpty());
        QCOMPARE(msg.last(), message);
    }

    void codes()
    {
        TestShop shop;
        ListModel model(shop.db(), QStringLiteral("BASE_DICT"));
        int category = 203;
        // Captured by reference, so changing the variable later changes the category of the next
        // appended row.
        Positions::SetupList(model, QString(), [&] { return category; });
        Positions::Load(model, 203);
        // With no positions in the table numbering starts at 1000.
        QCOMPARE(model.value(model.append(), QStringLiteral("BM")).toString(), QStringLiteral("1000"));
        // Both rows go into one save() below, and an empty name would be refused, so each needs
        // one.
        model.setValue(0, QStringLiteral("NAME"), QStringLiteral("收银"));
        category = 201;
        // A pending row counts, whatever its category.
        const int second = model.append();
        QCOMPARE(model.value(second, QStringLiteral("BM")).toString(), QStringLiteral("1001"));
        QCOMPARE(model.value(second, QStringLiteral("DPLB")).toInt(), 201);
        model.setValue(second, QStringLiteral("NAME"), QStringLiteral("技师"));
        QVERIFY(model.save());
        // The inner SELECT sorts the rows before they are joined. The final 5 is DLB, which the
        // test never sets: it has to come from the list's setup.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(BM || ':' || NAME || ':' || DPLB || ':' || DLB, ' ') FROM "
                                            "(SELECT * FROM BASE_DICT ORDER BY BM)"))
                     .toString(),
                 QStringLiteral("1000:收银:203:5 1001:技师:201:5"));
    }

    void positionsWindow()
    {
        TestShop shop;
        ScriptedMsg msg;
        addPositions(shop);
        TForm_YZW window;
        // The root lists every position, the hidden one included.
        QCOMPARE(window.model()->rowCount(), 4);
        QCOMPARE(window.tree()->topLevelItem(0)->text(0), QStringLiteral("全部类别"));
        QCOMPARE(window.tree()->topLevelItem(0)->childCount(), 6);
        // Added on the root before any category was chosen: category 0.
        int r = (window.addPosition(), window.model()->editingRow());
        QCOMPARE(window.model()->value(r, QStringLiteral("DPLB")).toInt(), 0);
        window.model()->setValue(r, QStringLiteral("NAME"), QStringLiteral("店长"));
        // Choosing a node writes the pending row first.
        QVERIFY(window.chooseNode(201));
        // Code and category joined: 1004 follows the highest existing code 1003, and 0 is the
        // category.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT BM || DPLB FROM BASE_DICT WHERE NAME = '店长'")).toString(),
                 QStringLiteral("10040"));
        // The hidden position is in 201 as well, but under a category node it is left out.
        QCOMPARE(names(*window.model()), QStringList{"发型师"});
        // Back on the root, a new row takes the category chosen last.
        QVERIFY(window.chooseNode(-1));
        // The four from addPositions() and 店长, which the earlier change of node saved.
        QCOMPARE(window.model()->rowCount(), 5);
        r = (window.addPosition(), window.model()->editingRow());
        QCOMPARE(window.model()->value(r, QStringLiteral("DPLB")).toInt(), 201);
        // A refused row keeps the node and stays pending.
        window.model()->setValue(r, QStringLiteral("NAME"), QStringLiteral("发型师"));
        QVERIFY(!window.chooseNode(202));
        QCOMPARE(msg.last(), QStringLiteral("名称重复,请重新录入名称。"));
        QCOMPARE(window.tree()->currentItem(), window.tree()->topLevelItem(0));
        // Drops the refused row. While it is pending, each change of node would try to write it
        // and be refused again.
        window.cancelEdits();
        QVERIFY(window.chooseNode(202));
        QCOMPARE(names(*window.model()), QStringList{"助理"});
    }

    void groupsWindow()
    {
        TestShop shop;
        ScriptedMsg msg;
        shop.exec(QStringLiteral("INSERT INTO BASE_YG (ID, BM, NAME, YST) VALUES (1, 'A01', '张三', '1001'), "
                                 "(2, 'A02', '李四', '1002'), (3, 'A03', '王五', '1001')"));
        TForm_YG_FZ window;
        QCOMPARE(window.model()->rowCount(), 3); // leavers too
        // Stands in for the name prompt; returning true means the user confirmed.
        CategoryPane::AskName = [](QWidget *, QString &name) {
            name = QStringLiteral("一组");
            return true;
        };
        window.groups()->addCategory();
        QCOMPARE(window.groups()->selectedCode(), QStringLiteral("FZ100"));
        // The new group is selected at once and has no members, so the grid is empty.
        QCOMPARE(window.model()->rowCount(), 0);

        // Into the group from the root; a cancelled dialog writes nothing.
        window.groups()->tree()->setCurrentItem(window.groups()->tree()->topLevelItem(0));
        // Row 1 is 李四, ID 2, whom the queries below look up.
        window.grid()->setCurrentRow(1);
        TForm_YG_FZ::RunDialog = [](TForm_YGFZ &dialog) {
            // Picks a group but never calls confirm(), so the choice alone must not be stored.
            dialog.groupBox()->setCurrentIndex(0);
            return int(QDialog::Rejected);
        };
        window.assignGroup();
        QVERIFY(shop.scalar(QStringLiteral("SELECT YFZ FROM BASE_YG WHERE ID = 2")).isNull());
        TForm_YG_FZ::RunDialog = [](TForm_YGFZ &dialog) {
            // On failure QCOMPARE executes a plain return, which does not compile in a lambda that
            // returns an int. The inner lambda returns nothing and so can hold it; a failure is
            // recorded, but the dialog still goes on.
            [&] { QCOMPARE(dialog.nameBox()->text(), QStringLiteral("李四")); }();
            dialog.groupBox()->setCurrentIndex(0);
            dialog.confirm();
            return dialog.result();
        };
        window.assignGroup();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT YFZ FROM BASE_YG WHERE ID = 2")).toString(), QStringLiteral("FZ100"));
        // The list is still on the same employee after the group was written.
        QCOMPARE(window.grid()->currentRow(), 1);

        // The group's only employee: after the dialog every employee shows.
        window.groups()->selectCode(QStringLiteral("FZ100"));
        QCOMPARE(window.model()->rowCount(), 1);
        // The hook set above is still in place and picks the same group again, so the stored code
        // does not change and only the view is tested.
        window.assignGroup();
        QCOMPARE(window.groups()->selectedCode(), QString());
        QCOMPARE(window.model()->rowCount(), 3);

        // Deleting the group leaves its employees' code.
        window.groups()->selectCode(QStringLiteral("FZ100"));
        window.groups()->deleteCategory();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_LB WHERE FTYPE = 4")).toInt(), 0);
        // The employee keeps the code of a group that no longer exists, so code reading YFZ must
        // expect one without a BASE_LB row.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT YFZ FROM BASE_YG WHERE ID = 2")).toString(), QStringLiteral("FZ100"));
        QCOMPARE(window.model()->rowCount(), 3);
    }
};

SALON_TEST_MAIN(TestPositions)
#include "tst_positions.moc"
