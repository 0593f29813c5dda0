// Products: defaults of each store, the dialog's checks, the store and
// category lists, the delete test, and the window and dialog that bind them.
#include "catalogue/CatalogueItems.h"
#include "catalogue/Products.h"
#include "catalogue/forms/CategoryPane.h"
#include "catalogue/forms/Unit_CP.h"
#include "catalogue/forms/Unit_CPSET.h"
#include "core/ListModel.h"
#include "core/forms/ListGrid.h"
#include "support/TestShop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

using CatalogueItems::ItemForm;
using CatalogueItems::Kind;

namespace {
// A product list without its window: the constructor sets up the model and loads it, so rows
// inserted into the shop afterwards are not in the list. Build it after the test data when a test
// relies on row numbers, as deleteTest does with row 0.
struct ProductList
{
    ListModel model;
    explicit ProductList(const QSqlDatabase &db) : model(db, QStringLiteral("BASE_CP"))
    {
        // Both pick lists stay empty. That is enough here because these tests read the stored
        // codes, not the names that would be displayed for them.
        Products::SetupList(model, std::make_shared<PickList>(), std::make_shared<PickList>());
        CatalogueItems::Load(model, Kind::Product, {});
    }
    // Adds a product with the boxes of a new row and the name; true when written.
    bool add(int store, const QString &name, const QString &barCode = QString())
    {
        // The store has to be set before append(), because the form is copied from the appended
        // row and so carries that row's defaults. With store 1 the written record has BXH 1.
        Products::SetNewStore(model, store);
        const int r = model.append();
        ItemForm form = CatalogueItems::FromRow(model.row(r));
        form.NAME = name;
        form.FTM = barCode;
        // A refusal returns with the appended row still pending in the model, so the caller must
        // cancel() before using the list again. Check also fills empty numbers in the form, so
        // Store has to come after it.
        if (!Products::Check(model.database(), form).accepted()) return false;
        CatalogueItems::Store(form, Kind::Product, model, r);
        return model.post();
    }
};

// Returns the BM values in list order, so comparing the result checks the order as well as the
// selection. fetchAll() comes first because rowCount() covers just the rows read so far.
QStringList codes(ListModel &model)
{
    model.fetchAll();
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.value(r, QStringLiteral("BM")).toString();
    return out;
}

// Categories L100 and L101; sale products "100" (L100) and "101" (L100,
// disabled), consumables "102" (L100) and "103" (L101).
void addProducts(TestShop &shop)
{
    // The tests rely on small differences between these rows. FZT -1 marks "101" as disabled, FDZ
    // -1 on "102" must survive an edit in which its box is hidden, and the missing bar codes are
    // stored both as NULL and, on "103", as empty text.
    shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L100', '洗发水', 2), ('L101', '染膏', 2)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_CP (BM, NAME, FLB, BXH, FZT, FDZ, FJF, FTM) VALUES "
                             "('100', '去屑洗发水', 'L100', 0, 1, 1, 1, '690100'), "
                             "('101', '旧洗发水', 'L100', 0, -1, 1, 1, NULL), "
                             "('102', '院装洗发水', 'L100', 1, 1, -1, 1, NULL), "
                             "('103', '染膏', 'L101', 1, 1, 1, 1, '')"));
}

// Chooses a category by its position under the root, counted from 0, so with addProducts 0 is L100
// and 1 is L101. A negative number chooses the root. Choosing the node that is already current
// emits no signal from the tree, so the list would not follow.
void selectNode(CategoryPane *pane, int child)
{
    QTreeWidgetItem *root = pane->tree()->topLevelItem(0);
    pane->tree()->setCurrentItem(child < 0 ? root : root->child(child));
}
} // namespace

// Qt Test runs a slot once for each row that its _data partner adds. Each test builds its own
// TestShop, so records do not carry over, but TForm_CP::RunDialog is static and does: a test that
// sets it has to reset it.
class TestProducts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newConsumableDefaults()
    {
        TestShop shop;
        ScriptedMsg msg;
        ProductList list(shop.db());
        QVERIFY(list.add(1, QStringLiteral("院装护发素")));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CP")).toInt(), 1);
        // Empty text: the field stays NULL (no category, shelf life, points base or bar code).
        const QList<std::pair<const char *, QString>> expected = {
            {"BM", "100"},   {"NAME", "院装护发素"}, {"BXH", "1"},   {"FJG", "0"},
            {"FCB", "0"},    {"FCBFS", "1001"},      {"TC", "0"},      {"TCFS", "1001"}, {"FKCSX", "0"},
            {"FKCXX", "0"},  {"FKC", "0"},           {"HKC", "0"},     {"FCGJG", "0"},   {"FCBJG", "0"},
            {"FJZK", "1"},   {"FZT", "1"},           {"FDZ", "1"},     {"FJF", "1"},     {"FLB", ""},
            {"FBZQ", ""},    {"JFJS", ""},           {"FTM", ""},      {"FCXDX", ""}};
        QSqlQuery q = Db::Exec(shop.db(), QStringLiteral("SELECT * FROM BASE_CP"));
        QVERIFY(q.next());
        for (const auto &[field, value] : expected) {
            const QVariant stored = q.value(QLatin1String(field));
            // An empty expected text demands NULL, so a stored empty string fails. Any other value
            // must be non-null and equal as text; the null test is separate because a NULL also
            // reads as empty text.
            QVERIFY2(value.isEmpty() ? stored.isNull() : (!stored.isNull() && stored.toString() == value),
                     qPrintable(QStringLiteral("%1 = '%2'").arg(QLatin1String(field), stored.toString())));
        }
        QVERIFY(msg.shown.isEmpty());
    }

    void emptyBarCodesAndEqualNamesAreWritten()
    {
        TestShop shop;
        ScriptedMsg msg;
        ProductList list(shop.db());
        QVERIFY(list.add(0, QStringLiteral("洗发水")));
        QVERIFY(list.add(0, QStringLiteral("洗发水")));
        QVERIFY(list.add(0, QStringLiteral("护发素"), QStringLiteral("690200")));
        // The name is new, so the bar code is the one possible reason for the refusal. The leading
        // space must not make " 690200" count as different from the stored "690200".
        QVERIFY(!list.add(0, QStringLiteral("护发素2"), QStringLiteral(" 690200")));
        // The refused add() left its appended row pending; cancel() drops it. The table then holds
        // three rows, two of them with the same name.
        list.model.cancel();
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CP")).toInt(), 3);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CP WHERE NAME = '洗发水'")).toInt(), 2);
    }

    // An empty message together with an empty field means the form is accepted. Each refused row
    // breaks a single rule, so the expected message cannot come from another check.
    void checks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("barCode");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<bool>("editing"); // the form is product "100" itself
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::newRow("empty code") << "" << "洗发水" << "" << "" << false << "产品编码不能为空" << "BM";
        QTest::newRow("empty name") << "200" << " " << "" << "" << false << "产品名称不能为空" << "NAME";
        QTest::newRow("limit not whole") << "200" << "洗发水" << "" << "1.5" << false << "'1.5' 不是有效的数字。"
                                         << "FKCSX";
        QTest::newRow("code taken") << "100" << "洗发水" << "" << "" << false << "编码重复,请重新录入编码。" << "BM";
        QTest::newRow("bar code taken") << "200" << "洗发水" << "690100" << "" << false << "条码重复,请重新录入条码。"
                                        << "FTM";
        // The name belongs to "103", whose bar code is empty text. The form has the same name and
        // no bar code either, and must still pass: names may repeat, and an empty bar code never
        // counts as a duplicate.
        QTest::newRow("empty bar code, name taken, no category") << "200" << "染膏" << "" << "" << false << "" << "";
        QTest::newRow("own code and bar code") << "100" << "去屑洗发水" << "690100" << "50" << true << "" << "";
    }
    void price_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::newRow("below 0") << "-1" << "录入的数据错误，请重新录入。";
        // Guards against a check on whole numbers, since -0.01 cut to an integer would be 0 and
        // pass.
        QTest::newRow("a cent below 0") << "-0.01" << "录入的数据错误，请重新录入。";
        QTest::newRow("0") << "0" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("no number") << "a" << "'a' 不是有效的数字。";
    }
    void price()
    {
        QFETCH(QString, price);
        QFETCH(QString, message);
        // The product table is left empty, so code and name cannot collide and the price alone
        // decides the result.
        TestShop shop;
        ItemForm form;
        form.BM = QStringLiteral("200");
        form.NAME = QStringLiteral("护发素");
        form.FJG = price;
        const CatalogueItems::Refusal refusal = Products::Check(shop.db(), form);
        QCOMPARE(refusal.message, message);
        QCOMPARE(refusal.field, message.isEmpty() ? QString() : QStringLiteral("FJG"));
    }

    void checks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, barCode);
        QFETCH(QString, upper);
        QFETCH(bool, editing);
        QFETCH(QString, message);
        QFETCH(QString, field);
        TestShop shop;
        addProducts(shop);
        ItemForm form;
        // The record's ID lets the duplicate checks leave out the product itself. Without it, the
        // form with code "100" and bar code "690100" would be refused because of its own row. A
        // new product keeps the ID unset.
        if (editing) form.id = shop.scalar(QStringLiteral("SELECT ID FROM BASE_CP WHERE BM = '100'"));
        form.BM = code;
        form.NAME = name;
        form.FTM = barCode;
        form.FKCSX = upper;
        // Check changes the form it is given as well as judging it, which is why the fields are
        // compared again below once the form is accepted.
        const CatalogueItems::Refusal refusal = Products::Check(shop.db(), form);
        QCOMPARE(refusal.message, message);
        QCOMPARE(refusal.field, field);
        if (refusal.accepted()) {
            // Empty price and limits become 0; an empty points base stays empty.
            QCOMPARE(form.FJG, QStringLiteral("0"));
            // A limit that was typed keeps its text: "50" stays "50", while an empty one becomes
            // "0".
            QCOMPARE(form.FKCSX, upper.isEmpty() ? QStringLiteral("0") : upper);
            QCOMPARE(form.FKCXX, QStringLiteral("0"));
            QCOMPARE(form.JFJS, QString());
        }
    }

    void lists_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("store"); // -1: both
        QTest::addColumn<bool>("showDisabled");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("opening: both stores") << "" << -1 << false << QStringList{"100", "102", "103"};
        QTest::newRow("sale store") << "" << 0 << false << QStringList{"100"};
        QTest::newRow("consumables") << "" << 1 << false << QStringList{"102", "103"};
        QTest::newRow("consumables of a category") << "L100" << 1 << false << QStringList{"102"};
        QTest::newRow("sale category with disabled") << "L100" << 0 << true << QStringList{"100", "101"};
    }
    void lists()
    {
        QFETCH(QString, category);
        QFETCH(int, store);
        QFETCH(bool, showDisabled);
        QFETCH(QStringList, expected);
        TestShop shop;
        addProducts(shop);
        ProductList list(shop.db());
        // This replaces the rows loaded by the constructor. A store of -1 in the test data becomes
        // nullopt, meaning no store filter, whereas 0 and 1 select the sale products and the
        // consumables.
        CatalogueItems::Load(list.model, Kind::Product,
                             {category, store < 0 ? std::nullopt : std::optional<int>(store), showDisabled});
        QCOMPARE(codes(list.model), expected);
    }

    void deleteTest_data()
    {
        QTest::addColumn<QString>("lineKind"); // CP_LB of the sales line naming "100"; empty for none
        QTest::addColumn<bool>("deleted");
        QTest::newRow("on a product line") << "1002" << false;
        // Sales lines hold services and products in the same table, told apart by CP_LB. A line of
        // kind 1001 with code "100" refers to a service, so it must not block the product with
        // that code.
        QTest::newRow("on a service line only") << "1001" << true;
        QTest::newRow("in a stock document only") << "" << true;
    }
    void deleteTest()
    {
        QFETCH(QString, lineKind);
        QFETCH(bool, deleted);
        TestShop shop;
        ScriptedMsg msg;
        addProducts(shop);
        // Present in all three cases to show that a stock document alone does not keep a product
        // from being deleted.
        shop.exec(QStringLiteral("INSERT INTO JXC_CPS (CP_DNO, BM, CP_COU) VALUES ('RK1', '100', 5)"));
        if (!lineKind.isEmpty())
            shop.exec(QStringLiteral("INSERT INTO XS_CPS (DNO, CP_LB, BM) VALUES ('XS1', ?, '100')"), {lineKind});
        ProductList list(shop.db());
        QCOMPARE(list.model.removeAsk(0), deleted);
        // When the delete goes through, the question is the last message shown. When the product
        // is in use, the refusal is the last one.
        QCOMPARE(msg.last(), deleted ? QStringLiteral("您是否要删除此记录?") : QStringLiteral("产品已经使用不能删除。"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_CP WHERE BM = '100'")).toInt(), deleted ? 0 : 1);
    }

    // ---- the window and the dialog --------------------------------------------------

    void storesAndCategories()
    {
        TestShop shop;
        addProducts(shop);
        // Opened after the records exist, since the window loads its list on opening. The sale
        // button is already checked, yet the opening list covers both stores; the store filter
        // first applies when a button is switched.
        TForm_CP window;
        QVERIFY(window.saleStore()->isChecked());
        QCOMPARE(codes(*window.model()), (QStringList{"100", "102", "103"}));
        window.consumableStore()->setChecked(true); // root chosen: the whole store
        QCOMPARE(codes(*window.model()), (QStringList{"102", "103"}));
        selectNode(window.pane(), 0);
        QCOMPARE(codes(*window.model()), QStringList{"102"});
        window.saleStore()->setChecked(true); // the same category in the other store
        QCOMPARE(codes(*window.model()), QStringList{"100"});
        // Ticking the box drops the store and category filters: L100 in the sale store was chosen,
        // and still all four products are listed. The choice is also kept as the system parameter
        // CP_SHOWS.
        window.showDisabledBox()->setChecked(true); // then every category of both stores
        QCOMPARE(codes(*window.model()), (QStringList{"100", "101", "102", "103"}));
        QCOMPARE(DM->GetSysParam(QStringLiteral("CP_SHOWS"), QStringLiteral("0")), QStringLiteral("1"));
        // The sale button is still checked, so the store filter returns together with the
        // category. L101 holds just the consumable "103", so the list is empty until the store is
        // switched.
        selectNode(window.pane(), 1);
        QCOMPARE(codes(*window.model()), QStringList{});
        window.consumableStore()->setChecked(true);
        QCOMPARE(codes(*window.model()), QStringList{"103"});
        QCOMPARE(window.model()->footerText(1), QStringLiteral("1"));
    }

    void newProductTakesTheStoreAndCategory()
    {
        TestShop shop;
        ScriptedMsg msg;
        addProducts(shop);
        TForm_CP window;
        window.consumableStore()->setChecked(true);
        selectNode(window.pane(), 1); // 染膏
        // Starts as true so that the test fails if the dialog is never run; the dialog has to set
        // it to false.
        bool discountShown = true;
        // Stands in for running the dialog modally, which would wait for a user. The return value
        // is the dialog's result, from which addItem() learns whether to write the product.
        TForm_CP::RunDialog = [&](ItemDialog &dialog) {
            dialog.show();
            discountShown = dialog.check(QStringLiteral("FDZ"))->isVisibleTo(&dialog);
            dialog.edit(QStringLiteral("NAME"))->setText(QStringLiteral("焗油膏"));
            dialog.edit(QStringLiteral("FKCXX"))->setText(QStringLiteral("5"));
            dialog.confirm();
            return dialog.result();
        };
        window.addItem();
        // The function holds references to locals of this test, so it must not stay in the static
        // member after the test ends.
        TForm_CP::RunDialog = {};
        QVERIFY(!discountShown);
        // The text joins 1 (store), L101, JYG (initials of the new name), 5 (typed lower limit), 0
        // (untouched upper limit) and 1 (discount flag, though its box was hidden). In SQL,
        // joining a NULL gives NULL, so a missing field fails too.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT BXH || FLB || FPY || FKCXX || FKCSX || FDZ FROM BASE_CP WHERE NAME = '焗油膏'"))
                     .toString(),
                 QStringLiteral("1L101JYG501"));
        QVERIFY(msg.shown.isEmpty());
    }

    void consumableKeepsHiddenFlags()
    {
        TestShop shop;
        ScriptedMsg msg;
        addProducts(shop);
        TForm_CP window;
        window.consumableStore()->setChecked(true);
        window.grid()->setCurrentRow(0); // "102": no discount, points
        TForm_CP::RunDialog = [](ItemDialog &dialog) {
            dialog.show();
            // QVERIFY and QCOMPARE leave their function with a plain return, which does not
            // compile in a lambda returning int. The inner lambda returns nothing, so a failure
            // ends just these steps and the outer one still returns a result.
            [&] {
                QVERIFY(dialog.edit(QStringLiteral("BM"))->isReadOnly());
                QVERIFY(!dialog.check(QStringLiteral("FDZ"))->isVisibleTo(&dialog));
                QVERIFY(!dialog.check(QStringLiteral("FJF"))->isVisibleTo(&dialog));
                dialog.edit(QStringLiteral("FTM"))->setText(QStringLiteral("690100")); // held by "100"
                dialog.confirm();
                // The refused confirm() keeps the dialog open and moves the focus to the field
                // named in the refusal, so the bar code can be corrected and confirmed again.
                QCOMPARE(dialog.focusWidget(), dialog.box(QStringLiteral("FTM")));
                dialog.edit(QStringLiteral("FTM"))->setText(QStringLiteral("690102"));
            }();
            dialog.confirm();
            return dialog.result();
        };
        window.editItem();
        TForm_CP::RunDialog = {};
        QCOMPARE(msg.texts(), QStringList{"条码重复,请重新录入条码。"});
        // Reads as 690102, -1, 1 and 1: the corrected bar code, then FDZ and FJF unchanged
        // although their boxes were hidden, then the store. A hidden box must not overwrite the
        // stored flag with a default.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT FTM || FDZ || FJF || BXH FROM BASE_CP WHERE BM = '102'")).toString(),
                 QStringLiteral("690102-111"));
    }
};

SALON_TEST_MAIN(TestProducts)
#include "tst_products.moc"
