// Service items: codes, defaults, the dialog's checks, the lists, the delete
// test, and the window and dialog that bind them.
#include "catalogue/CatalogueItems.h"
#include "catalogue/ServiceItems.h"
#include "catalogue/forms/CategoryPane.h"
#include "catalogue/forms/Unit_Base_FW.h"
#include "catalogue/forms/Unit_FW.h"
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "support/TestShop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

using CatalogueItems::ItemForm;
using CatalogueItems::Kind;

namespace {
// A service list without its window. Its constructor reads BASE_FW at once, so the test's records
// have to be inserted before it is built, and the shop must be declared first so that it outlives
// the model.
struct ServiceList
{
    ListModel model;
    explicit ServiceList(const QSqlDatabase &db) : model(db, QStringLiteral("BASE_FW"))
    {
        // The pick lists are left empty, so category names cannot be checked through this list.
        // The window test further down does that with a list that has its names.
        ServiceItems::SetupList(model, std::make_shared<PickList>(), std::make_shared<PickList>());
        CatalogueItems::Load(model, Kind::Service, {});
    }
};

// Reads the remaining rows first, then returns the codes in list order, so an expected list such
// as "100", "102" checks both which items are shown and their sequence.
QStringList codes(ListModel &model)
{
    model.fetchAll();
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.value(r, QStringLiteral("BM")).toString();
    return out;
}

// Two categories; "100" and "101" in L100 ("101" disabled), "102" in L101.
void addItems(TestShop &shop)
{
    // "101" is disabled through FZT -1 but still owns its code and name, which the duplicate check
    // relies on. No short code is given, so a test that needs FPY has to set it itself.
    shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L100', '洗护', 1), ('L101', '染烫', 1)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FLB, FZT, FJG) VALUES ('100', '洗发', 'L100', 1, 20), "
                             "('101', '头部按摩', 'L100', -1, 30), ('102', '烫发', 'L101', 1, 200)"));
}

// Counts categories from 0 in tree order: 0 is L100 and 1 is L101 with the records above. A
// negative number selects the root instead of a category.
void selectNode(CategoryPane *pane, int child)
{
    QTreeWidgetItem *root = pane->tree()->topLevelItem(0);
    pane->tree()->setCurrentItem(child < 0 ? root : root->child(child));
}
} // namespace

// Slots ending in _data supply rows for the slot of the same name, which Qt Test runs once for
// each row. The shop is new in each test; TForm_BASE_FW::RunDialog is static, so tests that
// replace it clear it at their end.
class TestServiceItems : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nextCode_data()
    {
        QTest::addColumn<QString>("rows"); // codes inserted in ID order
        QTest::addColumn<QString>("next");
        QTest::newRow("empty table") << "" << "100";
        QTest::newRow("after the first") << "100" << "101"; // a new shop's first item has ID 100
        // The first item has ID 100, so "102" is stored with ID 101. The code that follows from
        // the last ID would be 102, which is already in use, so the next free one, 103, is
        // expected.
        QTest::newRow("proposal already typed") << "100,102" << "103";
    }
    void nextCode()
    {
        QFETCH(QString, rows);
        QFETCH(QString, next);
        TestShop shop;
        int n = 0;
        // Splitting an empty string would otherwise give one empty part and insert an item without
        // a code; skipping empty parts leaves the table empty for the first case. The running
        // number gives each item a different name.
        for (const QString &code : rows.split(QLatin1Char(','), Qt::SkipEmptyParts))
            shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME) VALUES (?, ?)"), {code, QString::number(++n)});
        QCOMPARE(CatalogueItems::NextCode(shop.db(), Kind::Service), next);
    }

    void newItemDefaults()
    {
        TestShop shop;
        ScriptedMsg msg;
        ServiceList list(shop.db());
        const int r = list.model.append();
        // The appended row already carries the proposed code, "100" in an empty table, and a price
        // of 0. The form starts from these, so the user sees them before typing anything.
        ItemForm form = CatalogueItems::FromRow(list.model.row(r));
        QCOMPARE(form.BM, QStringLiteral("100"));
        QCOMPARE(form.FJG, QStringLiteral("0"));
        form.NAME = QStringLiteral("洗发");
        form.FLB = QStringLiteral("L100");
        // Clears the default on purpose: Check has to put "0" back into the form, and Store then
        // writes it. The expected FJG below is 0, not NULL.
        form.FJG.clear();
        QVERIFY(ServiceItems::Check(shop.db(), form).accepted());
        CatalogueItems::Store(form, Kind::Service, list.model, r);
        QVERIFY(list.model.post());
        // Empty text: the field stays NULL (no bar code, unit or promotion target).
        const QList<std::pair<const char *, QString>> expected = {
            {"BM", "100"},    {"NAME", "洗发"}, {"FLB", "L100"}, {"FJG", "0"},  {"FCB", "0"}, {"FCBFS", "1001"},
            {"FJZK", "1"},    {"FZT", "1"},     {"FDZ", "1"},     {"FJF", "1"},  {"FTM", ""},  {"FDW", ""},
            {"FCXDX", ""}};
        QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT * FROM BASE_FW"));
        QVERIFY(q.next());
        // Compares field by field. An empty expected text requires NULL and not an empty string,
        // and the message names the field and the text found, because the loop would otherwise not
        // show which one failed.
        for (const auto &[field, value] : expected) {
            const QVariant stored = q.value(QLatin1String(field));
            QVERIFY2(value.isEmpty() ? stored.isNull() : (!stored.isNull() && stored.toString() == value),
                     qPrintable(QStringLiteral("%1 = '%2'").arg(QLatin1String(field), stored.toString())));
        }
        // A second row would mean that the item had been written twice.
        QVERIFY(!q.next());
        QVERIFY(msg.shown.isEmpty());
    }

    void checks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("editing"); // the form is item "100" itself
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // The code is a single space, so a code of blanks counts as empty.
        QTest::newRow("empty code") << " " << "洗发" << "L100" << "" << false << "项目编码不能为空" << "BM";
        // Name and category are both missing here. The name has to be reported first, which fixes
        // the order of the checks and so the field the user is sent to.
        QTest::newRow("empty name before category") << "200" << "" << "" << "" << false << "项目名称不能为空" << "NAME";
        QTest::newRow("empty category") << "200" << "剪发" << "" << "" << false << "项目类别不能为空" << "FLB";
        // The whole text must be a number; reading just the leading 12 of "12abc" would let it
        // pass.
        QTest::newRow("price no number") << "200" << "剪发" << "L100" << "12abc" << false
                                         << "'12abc' 不是有效的数字。" << "FJG";
        QTest::newRow("price below 0") << "200" << "剪发" << "L100" << "-0.01" << false
                                       << "录入的数据错误，请重新录入。" << "FJG";
        QTest::newRow("price 0") << "200" << "剪发" << "L100" << "0" << false << "" << "";
        QTest::newRow("code taken, any case") << "100" << "剪发" << "L100" << "" << false
                                              << "编码重复,请重新录入编码。" << "BM";
        // "头部按摩" belongs to the disabled item "101". Disabling hides an item from the list but
        // does not free its name, unlike products, whose names may repeat.
        QTest::newRow("name of a disabled item") << "200" << "头部按摩" << "L100" << "" << false
                                                 << "名称重复,请重新录入名称。" << "NAME";
        QTest::newRow("own code and name") << "100" << "洗发" << "L100" << "25" << true << "" << "";
        QTest::newRow("new item") << "200" << "剪发" << "L101" << "" << false << "" << "";
    }
    void checks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, price);
        QFETCH(bool, editing);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestShop shop;
        addItems(shop);
        ItemForm form;
        // With the ID set, the item's own row is left out of the duplicate checks, so "100" can be
        // saved under its own code and name. Other cases leave the ID unset, as for a new item.
        if (editing) form.id = shop.scalar(QStringLiteral("SELECT ID FROM BASE_FW WHERE BM = '100'"));
        form.BM = code;
        form.NAME = name;
        form.FLB = category;
        form.FJG = price;
        const CatalogueItems::Refusal refusal = ServiceItems::Check(shop.db(), form);
        QCOMPARE(refusal.message, message);
        QCOMPARE(refusal.field, field);
        // Looks at the form after the check: an empty price was replaced by "0", while a typed one
        // such as "25" keeps its text.
        if (refusal.accepted()) QCOMPARE(form.FJG, price.isEmpty() ? QStringLiteral("0") : price);
    }

    void lists_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("showDisabled");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all in use") << "" << false << QStringList{"100", "102"};
        QTest::newRow("all") << "" << true << QStringList{"100", "101", "102"};
        QTest::newRow("category in use") << "L100" << false << QStringList{"100"};
        QTest::newRow("category with disabled") << "L100" << true << QStringList{"100", "101"};
    }
    void lists()
    {
        QFETCH(QString, category);
        QFETCH(bool, showDisabled);
        QFETCH(QStringList, expected);
        TestShop shop;
        addItems(shop);
        ServiceList list(shop.db());
        // Services are not divided into stores, so the store filter stays unset and just the
        // category and the disabled flag vary.
        CatalogueItems::Load(list.model, Kind::Service, {category, std::nullopt, showDisabled});
        QCOMPARE(codes(list.model), expected);
        // Disabled rows are drawn in red.
        for (int r = 0; r < list.model.rowCount(); ++r) {
            // Comparing the two truth values checks both directions: a disabled row must be red,
            // and a row in use must not be. A row without a colour of its own gives an invalid
            // QColor, which differs from red.
            const bool disabled = list.model.value(r, QStringLiteral("FZT")).toInt() == -1;
            QCOMPARE(list.model.data(list.model.index(r, 0), Qt::ForegroundRole).value<QColor>() == QColor(Qt::red),
                     disabled);
        }
    }

    void deleteTest_data()
    {
        QTest::addColumn<QString>("lineKind"); // CP_LB of the sales line naming "100"; empty for none
        QTest::addColumn<bool>("deleted");
        QTest::newRow("on a service line") << "1001" << false;
        // The sales line has code "100" but kind 1002, so it names a product. The service with the
        // same code is not in use and can go.
        QTest::newRow("on a product line only") << "1002" << true;
        QTest::newRow("never sold") << "" << true;
    }
    void deleteTest()
    {
        QFETCH(QString, lineKind);
        QFETCH(bool, deleted);
        TestShop shop;
        ScriptedMsg msg;
        addItems(shop);
        if (!lineKind.isEmpty())
            shop.exec(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM) VALUES ('XS1', ?, '100')"), {lineKind});
        ServiceList list(shop.db());
        // Row 0 is "100", the item named by the sales line. The scripted message answers the
        // question with consent, so the result depends on the use of the item alone.
        QCOMPARE(list.model.removeAsk(0), deleted);
        // The question comes first in both outcomes. For an item in use the refusal follows as a
        // further message, so the test for use runs after the user has agreed.
        QCOMPARE(msg.shown.first().text, QStringLiteral("您是否要删除此记录?"));
        QCOMPARE(msg.last(), deleted ? QStringLiteral("您是否要删除此记录?") : QStringLiteral("项目已经使用不能删除。"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_FW WHERE BM = '100'")).toInt(), deleted ? 0 : 1);
    }

    // ---- the window and the dialog --------------------------------------------------

    void showDisabledIsKeptAndCoversAllCategories()
    {
        TestShop shop;
        addItems(shop);
        {
            // The inner block destroys the first window before the second is opened, so the second
            // can know the setting just from what was stored in the shop.
            TForm_BASE_FW window;
            QVERIFY(!window.showDisabledBox()->isChecked());
            QCOMPARE(codes(*window.model()), (QStringList{"100", "102"}));
            selectNode(window.pane(), 1); // 染烫
            QCOMPARE(codes(*window.model()), QStringList{"102"});
            // L101 was chosen, yet all three items appear: ticking the box clears the category
            // filter. Choosing a category afterwards narrows the list again but keeps the disabled
            // items, which the next choice of L100 shows.
            window.showDisabledBox()->setChecked(true);
            QCOMPARE(codes(*window.model()), (QStringList{"100", "101", "102"}));
            QCOMPARE(DM->GetSysParam(QStringLiteral("FW_SHOWS"), QStringLiteral("0")), QStringLiteral("1"));
            selectNode(window.pane(), 0); // 洗护, disabled item included
            QCOMPARE(codes(*window.model()), (QStringList{"100", "101"}));
        }
        TForm_BASE_FW again;
        QVERIFY(again.showDisabledBox()->isChecked());
        QCOMPARE(codes(*again.model()), (QStringList{"100", "101", "102"}));
        QCOMPARE(again.model()->footerText(0), QStringLiteral("数量合计"));
        QCOMPARE(again.model()->footerText(1), QStringLiteral("3"));
        // Row 2 is "102", whose record holds L101. The window fills its pick list, so the cell
        // shows the category name instead of the code.
        QCOMPARE(again.model()->displayText(2, 3), QStringLiteral("染烫")); // category by name
    }

    void deleteActsOnTheHighlightedRow()
    {
        TestShop shop;
        ScriptedMsg msg;
        addItems(shop);
        shop.exec(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM) VALUES ('XS1', '1001', '100')"));
        TForm_BASE_FW window;
        // No row was chosen by hand, so this relies on the first row being current when the window
        // opens.
        window.deleteItem(); // the first row, "100", was sold
        QCOMPARE(msg.last(), QStringLiteral("项目已经使用不能删除。"));
        // The category leaves one row, so row 0 is now "102". Deleting must follow the list as
        // shown; going by the position in the full list would hit "100" again.
        selectNode(window.pane(), 1); // 染烫: "102"
        window.deleteItem();
        QCOMPARE(codes(*window.model()), QStringList{});
        QCOMPARE(shop.scalar(QStringLiteral("SELECT group_concat(BM) FROM BASE_FW")).toString(), QStringLiteral("100,101"));
    }

    void addWritesOnlyWhatTheDialogAccepts()
    {
        TestShop shop;
        ScriptedMsg msg;
        addItems(shop);
        TForm_BASE_FW window;
        selectNode(window.pane(), 1); // 染烫
        QString shownCategory;
        // Runs in place of the modal dialog. The first confirm() is refused because "烫发" is the
        // name of "102"; the dialog stays open, so the second attempt with a free name can
        // succeed.
        TForm_BASE_FW::RunDialog = [&](ItemDialog &dialog) {
            dialog.show();
            shownCategory = dialog.combo(QStringLiteral("FLB"))->currentText();
            dialog.edit(QStringLiteral("NAME"))->setText(QStringLiteral("烫发"));
            dialog.confirm(); // the name is taken
            dialog.edit(QStringLiteral("NAME"))->setText(QStringLiteral("离子烫"));
            dialog.confirm();
            return dialog.result();
        };
        window.addItem();
        // The category chosen in the tree is passed on to the new item, and the dialog shows it by
        // name while L101 is what gets stored.
        QCOMPARE(shownCategory, QStringLiteral("染烫"));
        QCOMPARE(msg.texts(), QStringList{"名称重复,请重新录入名称。"});
        QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT BM, FLB, FPY, FJG FROM BASE_FW WHERE NAME = '离子烫'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("103"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("L101"));
        // The short code comes from the name that was accepted, 离子烫, and not from the refused 烫发.
        QCOMPARE(q.value(2).toString(), QStringLiteral("LZT"));
        QCOMPARE(q.value(3).toDouble(), 0.0);

        // Cancelled, and refused by the database: nothing written, nothing left in the list.
        TForm_BASE_FW::RunDialog = [](ItemDialog &dialog) {
            dialog.show();
            dialog.edit(QStringLiteral("NAME"))->setText(QStringLiteral("剪发"));
            return int(QDialog::Rejected);
        };
        // Taken after the successful add, so the two failed attempts below are measured against a
        // list that already includes the new item.
        const int rows = window.model()->rowCount();
        window.addItem();
        QCOMPARE(window.model()->rowCount(), rows);
        // Makes the insert fail in the database after the dialog has accepted the form, a path the
        // checks cannot reach. The trigger is temporary, so it belongs to this connection and does
        // not outlast the shop.
        shop.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON BASE_FW BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        // The earlier refusal is still recorded; clearing it ensures that the message tested below
        // comes from the failed save.
        msg.clear();
        TForm_BASE_FW::RunDialog = [](ItemDialog &dialog) {
            dialog.show();
            dialog.edit(QStringLiteral("NAME"))->setText(QStringLiteral("剪发"));
            dialog.confirm();
            return dialog.result();
        };
        window.addItem();
        QVERIFY(msg.last().startsWith(QStringLiteral("保存失败：")));
        QCOMPARE(window.model()->rowCount(), rows);
        // No row may be left in editing after the failed save, otherwise the unsaved item would
        // stay pending in the model.
        QCOMPARE(window.model()->editingRow(), -1);
        // Three items from addItems plus 离子烫 make four; neither the cancelled nor the refused item
        // was written.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_FW")).toInt(), 4);
        TForm_BASE_FW::RunDialog = {};
    }

    void editKeepsCodeAndShortCodeUntilNameLeft()
    {
        TestShop shop;
        ScriptedMsg msg;
        addItems(shop);
        // Gives the item a short code to lose, since addItems sets none. It has to be in place
        // before the window reads the list.
        shop.exec(QStringLiteral("UPDATE BASE_FW SET FPY = 'XF' WHERE BM = '100'"));
        TForm_BASE_FW window;
        window.grid()->setCurrentRow(0);
        TForm_BASE_FW::RunDialog = [](ItemDialog &dialog) {
            dialog.show();
            QLineEdit *code = dialog.edit(QStringLiteral("BM"));
            QLineEdit *name = dialog.edit(QStringLiteral("NAME"));
            QLineEdit *pinyin = dialog.edit(QStringLiteral("FPY"));
            // The test macros return without a value, so they need a lambda of their own; the
            // outer one must return the dialog's result.
            [&] {
                QVERIFY(code->isReadOnly());
                name->setText(QStringLiteral("精洗"));
                // Changing the text alone must not touch the short code; it is worked out again
                // when the name field loses the focus.
                QCOMPARE(pinyin->text(), QStringLiteral("XF"));
                QFocusEvent leave(QEvent::FocusOut);
                // Sends the focus loss straight to the field, so the test does not depend on the
                // platform giving the window real focus. sendEvent() returns after the event is
                // handled, so the new short code can be compared at once.
                QCoreApplication::sendEvent(name, &leave);
                QCOMPARE(pinyin->text(), QStringLiteral("JX"));
                dialog.check(QStringLiteral("FZT"))->setChecked(false);
            }();
            dialog.confirm();
            return dialog.result();
        };
        window.editItem();
        TForm_BASE_FW::RunDialog = {};
        // Joined from the new name 精洗, its short code JX and -1, the value stored for the cleared
        // FZT box.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT NAME || FPY || FZT FROM BASE_FW WHERE BM = '100'")).toString(),
                 QStringLiteral("精洗JX-1"));
        // The list was read again: the disabled item has left it.
        QCOMPARE(codes(*window.model()), QStringList{"102"});
    }
};

SALON_TEST_MAIN(TestServiceItems)
#include "tst_service_items.moc"
