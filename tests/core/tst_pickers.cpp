// The shared pickers (staff, service items, products) and the short-code
// pop-up: what each list offers, and what the dialogs hand back.
#include "core/ListModel.h"
#include "core/Pickers.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_LX_LR.h"
#include "core/forms/Unit_SYG.h"
#include "core/forms/Unit_SelCP.h"
#include "core/forms/Unit_SelFW.h"
#include "support/TestShop.h"

#include <QComboBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

using By = Pickers::ItemFilter::By;

namespace {
// Departments 1000 前台, 1001 技术部; positions 1000 发型师 (200), 1001 助理
// (202), 1002 收银 (203), 1003 店长 (204), and a hidden "-" row of 203.
// Employees: 001 stylist; 002 cashier; 003 cashier who left; 004 assistant
// whose second position is cashier; 005 manager whose third is cashier.
void addStaff(TestShop &shop)
{
    // DLB tells departments (12) from positions (5). The codes 1000 and 1001 occur in both groups,
    // so a lookup by BM alone would mix up their names.
    shop.exec(QStringLiteral("INSERT INTO BASE_DICT (DLB, BM, NAME, DPLB) VALUES "
                             "(12, '1000', '前台', NULL), (12, '1001', '技术部', NULL), "
                             "(5, '1000', '发型师', 200), (5, '1001', '助理', 202), (5, '1002', '收银', 203), "
                             "(5, '1003', '店长', 204), (5, '1004', '-', 203)"));
    // YBM is the department, YZW to YZW3 are the three positions, and YST is 1001 in service or
    // 1002 left. Position 1002 is held by 002 and 003 as first, 004 as second and 005 as third,
    // which lets the tests tell a first-position filter from one over all three.
    shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YBM, YZW, YZW2, YZW3, YST) VALUES "
                             "('001', '张三', '1000', '1000', NULL, NULL, '1001'), "
                             "('002', '李四', '1001', '1002', NULL, NULL, '1001'), "
                             "('003', '王五', '1001', '1002', NULL, NULL, '1002'), "
                             "('004', '赵六', '1000', '1001', '1002', NULL, '1001'), "
                             "('005', '钱七', '1000', '1003', NULL, '1002', '1001')"));
}

// Service categories L100, L101; product categories P1, P2. 101 and 204 are
// disabled; 103 has no short code; 202 and 203 are consumables.
void addItems(TestShop &shop)
{
    // FTYPE 1 marks a service category and 2 a product category.
    shop.exec(QStringLiteral("INSERT INTO BASE_LB (BM, NAME, FTYPE) VALUES ('L100', '洗护', 1), ('L101', '染烫', 1), "
                             "('P1', '洗护用品', 2), ('P2', '染料', 2)"));
    // FZT is 1 for in use and -1 for disabled. Items 100 and 103 share the price 20 but not the
    // category, and the short code XFTC contains XF, so a filter can hit several rows or be
    // narrowed to one.
    shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME, FPY, FLB, FZT, FJG, FDZ, FJF) VALUES "
                             "('100', '洗发', 'XF', 'L100', 1, 20, 1, 1), "
                             "('101', '洗头按摩', 'XTAM', 'L100', -1, 30, 1, 1), "
                             "('102', '烫发', 'TF', 'L101', 1, 200, 1, -1), "
                             "('103', '剪发', NULL, 'L101', 1, 20.00, 1, 1), "
                             "('105', '洗发套餐', 'XFTC', 'L101', 1, 1234.5, -1, 1)"));
    // BXH is 1 for consumables and 0 for goods on sale. Three products cost 50, and only BXH and
    // FZT separate them; 201 and 206 share a name, so only the code tells them apart.
    shop.exec(QStringLiteral("INSERT INTO BASE_CP (BM, NAME, FPY, FLB, BXH, FZT, FJG, FKC) VALUES "
                             "('200', '洗发水', 'XFS', 'P1', 0, 1, 50, 10), "
                             "('201', '护发素', 'HFS', 'P1', 0, 1, 60, 5), "
                             "('202', '洗发水(院用)', 'XFSY', 'P1', 1, 1, 50, 3), "
                             "('203', '染膏', 'RG', 'P2', 1, 1, 80, 2), "
                             "('204', '停用洗发水', 'XFT', 'P1', 0, -1, 50, 0), "
                             "('206', '护发素', 'HFS2', 'P2', 0, 1, 65, 1)"));
}

// Gives the listed codes in row order, so a comparison checks the sorting as well as the content.
// All rows are fetched first, so that rowCount covers the whole result; an empty list gives an
// empty string.
QString codes(ListModel &model)
{
    model.fetchAll();
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.value(r, QStringLiteral("BM")).toString();
    return out.join(QLatin1Char(','));
}

// Adds the rows to whatever is selected already and leaves the current row where it was. Tests
// rely on that to set the current row and the selection apart from each other.
void selectRows(ItemPicker &picker, const QList<int> &rows)
{
    QItemSelectionModel *s = picker.grid()->view()->selectionModel();
    for (int r : rows)
        s->select(picker.model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A negative child chooses the root, which stands for all categories; 0 and up count the
// categories below it, so 1 is L101 with the rows of addItems.
void chooseNode(QTreeWidget *tree, int child)
{
    QTreeWidgetItem *root = tree->topLevelItem(0);
    tree->setCurrentItem(child < 0 ? root : root->child(child));
}
} // namespace

// Goes from the inside out: first the Pickers loaders on a bare ListModel, then the dialogs, then
// the pop-up. Nearly all expected codes come from the rows in addStaff and addItems, so a change
// there shifts results in many tests. The dialogs are not handed the shop, so each test declares
// its TestShop before them; it then exists when they are built and outlives them.
class TestPickers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- staff ------------------------------------------------------------------------

    void staffLists_data()
    {
        QTest::addColumn<QString>("filter"); // "department" or "position"
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("expected");
        // Code "0" means no restriction, yet 003 is missing because he has left.
        QTest::newRow("every department") << "department" << "0" << "0" << "001,002,004,005";
        QTest::newRow("one department") << "department" << "1001" << "0" << "002";
        QTest::newRow("every position") << "position" << "0" << "0" << "001,002,004,005";
        // A chosen position is compared with the first position only: 004 and 005 hold 1002 as
        // second and third and stay out.
        QTest::newRow("first position only") << "position" << "1002" << "0" << "002";
        // With no position chosen, the category is looked for in all three positions. Category 203
        // leads to position 1002, which 002, 004 and 005 hold while in service.
        QTest::newRow("category: any position, in service") << "position" << "0" << "203" << "002,004,005";
        QTest::newRow("category 200") << "position" << "0" << "200" << "001";
        QTest::newRow("category without positions") << "position" << "0" << "201" << "";
    }
    void staffLists()
    {
        QFETCH(QString, filter);
        QFETCH(QString, code);
        QFETCH(QString, category);
        QFETCH(QString, expected);
        TestShop shop;
        addStaff(shop);
        ListModel model(shop.db(), QStringLiteral("BASE_YG"));
        Pickers::StaffPicks picks;
        Pickers::SetupStaffList(model, picks);
        // The category column counts only for the position filter; the department rows carry "0"
        // there just to fill it.
        if (filter == QLatin1String("department")) Pickers::LoadStaffByDepartment(model, code);
        else Pickers::LoadStaffByPosition(model, code, category);
        QCOMPARE(codes(model), expected);
    }

    void staffPickerFilters()
    {
        TestShop shop;
        addStaff(shop);
        TForm_SYG form;
        // The filter settings must be in place before prepare(), which sets up the rows, the boxes
        // and the first list from them.
        form.ShowPositionFilter = 1;
        form.PositionCategory = QStringLiteral("203");
        form.prepare();
        QVERIFY(!form.positionRow()->isHidden());
        QVERIFY(form.departmentRow()->isHidden());
        // "全部" and the category's positions, without the hidden row.
        QCOMPARE(form.positionBox()->count(), 2);
        QCOMPARE(form.positionBox()->itemText(0), QStringLiteral("全部"));
        QCOMPARE(form.positionBox()->itemText(1), QStringLiteral("收银"));
        // The box starts at "全部", so the category alone decides and second and third positions
        // count.
        QCOMPARE(codes(*form.model()), QStringLiteral("002,004,005"));
        // Names shown for codes.
        QCOMPARE(form.model()->displayText(0, 4), QStringLiteral("收银"));
        QCOMPARE(form.model()->footerText(0), QStringLiteral("总数："));
        QCOMPARE(form.model()->footerText(1), QStringLiteral("3"));
        // Picking 收银 switches to the first-position rule, which drops 004 and 005.
        form.positionBox()->setCurrentIndex(1);
        QCOMPARE(codes(*form.model()), QStringLiteral("002"));

        // With nothing set, the form filters by department.
        TForm_SYG byDepartment;
        byDepartment.prepare();
        QVERIFY(byDepartment.positionRow()->isHidden());
        QCOMPARE(byDepartment.departmentBox()->itemData(0).toString(), QStringLiteral("0"));
        // Entry 0 is the one for all, 1 is department 1000 and 2 is 1001. Of the two employees in
        // 1001, 003 has left.
        byDepartment.departmentBox()->setCurrentIndex(2);
        QCOMPARE(codes(*byDepartment.model()), QStringLiteral("002"));
    }

    void staffPickerResults_data()
    {
        QTest::addColumn<bool>("withStaff");
        QTest::addColumn<int>("multi");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("empty"); // "空选" instead of "选定"
        QTest::addColumn<QStringList>("expected");
        // Row numbers count the listed staff 001, 002, 004, 005, so row 2 is 004.
        QTest::newRow("single: current row") << true << 0 << QList<int>{2} << false << QStringList{"004"};
        // Single choice on an empty list hands back one empty code, whereas multiple choice in the
        // same case hands back no code at all. Callers have to tell the two apart.
        QTest::newRow("single, empty list") << false << 0 << QList<int>{} << false << QStringList{""};
        // Rows 3 and 0 are selected in that order, but the result follows the list.
        QTest::newRow("multi: list order") << true << 1 << QList<int>{3, 0} << false << QStringList{"001", "005"};
        QTest::newRow("multi, empty list") << false << 1 << QList<int>{} << false << QStringList{};
        // The selected row 1 is ignored: the empty choice is one empty code, not an empty list.
        QTest::newRow("empty choice") << true << 1 << QList<int>{1} << true << QStringList{""};
    }
    void staffPickerResults()
    {
        QFETCH(bool, withStaff);
        QFETCH(int, multi);
        QFETCH(QList<int>, selected);
        QFETCH(bool, empty);
        QFETCH(QStringList, expected);
        TestShop shop;
        if (withStaff) addStaff(shop);
        TForm_SYG form;
        form.MultiSelect = multi;
        form.prepare();
        QTableView *view = form.grid()->view();
        QCOMPARE(view->selectionMode(),
                 multi == 1 ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        // Drops any selection left by prepare(), so that the result depends only on the rows of
        // the test.
        view->clearSelection();
        for (int r : selected) {
            // Multiple choice is read from the selection, single choice from the current row, so
            // each mode is set up through the one it uses.
            if (multi == 1)
                view->selectionModel()->select(form.model()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
            else
                form.grid()->setCurrentRow(r, 0);
        }
        if (empty) form.chooseEmpty();
        else form.choose();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SelectedCodes, expected);
        // The results as the entry dispatcher reads them.
        QCOMPARE(form.property("SelectedCodes").toStringList(), expected);
    }

    // ---- service items and products ------------------------------------------------------

    void serviceFilters_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("expected");
        // The enum travels through the data table as int and is turned back with By(by) in the
        // test.
        const int cat = int(By::Category), search = int(By::Search), price = int(By::Price);
        QTest::newRow("every in-use item") << "" << cat << "" << true << "100,102,103,105";
        QTest::newRow("one category") << "L101" << cat << "" << true << "102,103,105";
        // Services match anywhere in the short code; xf is found in XF and XFTC.
        QTest::newRow("short code contains, case ignored") << "" << search << "xf" << true << "100,105";
        QTest::newRow("short code contains a letter") << "" << search << "f" << true << "100,102,105";
        // An empty search is not the same as no filter: 103 has no short code and drops out.
        QTest::newRow("empty search: rows with a short code") << "" << search << "" << true << "100,102,105";
        // The typed text is also compared with the item code, but only as a whole.
        QTest::newRow("code equal") << "" << search << "102" << true << "102";
        QTest::newRow("code of a disabled item") << "" << search << "101" << true << "";
        QTest::newRow("code outside the category") << "L101" << search << "100" << true << "";
        // Taken as a wildcard, the sign would list each row that has a short code.
        QTest::newRow("wildcard typed is literal") << "" << search << "%" << true << "";
        // 100 is stored as 20 and 103 as 20.00; both equal the typed price.
        QTest::newRow("price to the cent") << "" << price << "20" << true << "100,103";
        QTest::newRow("price within the category") << "L101" << price << "20.00" << true << "103";
        QTest::newRow("empty price: the category again") << "L101" << price << "" << true << "102,103,105";
        // Text that is no number is refused with false, and the list loaded before stays as it
        // was.
        QTest::newRow("price no number: list kept") << "" << price << "2x" << false << "102";
    }
    void serviceFilters()
    {
        QFETCH(QString, category);
        QFETCH(int, by);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, expected);
        TestShop shop;
        addItems(shop);
        ListModel model(shop.db(), QStringLiteral("BASE_FW"));
        Pickers::SetupServiceList(model, std::make_shared<PickList>(), std::make_shared<PickList>());
        // What was listed before: the one item "102".
        QVERIFY(Pickers::LoadServices(model, {QString(), By::Search, QStringLiteral("102")}));
        QCOMPARE(Pickers::LoadServices(model, {category, By(by), text}), accepted);
        QCOMPARE(codes(model), expected);
    }

    void productFilters_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const int cat = int(By::Category), search = int(By::Search), price = int(By::Price);
        // Modes 0 and 100 draw on the goods for sale and 900 on the consumables; 0 and 100 differ
        // in how many may be picked, not in what is listed.
        QTest::newRow("several for sale") << 0 << "" << cat << "" << "200,201,206";
        QTest::newRow("one for sale") << 100 << "" << cat << "" << "200,201,206";
        QTest::newRow("consumables") << 900 << "" << cat << "" << "202,203";
        QTest::newRow("consumables of a category") << 900 << "P2" << cat << "" << "203";
        // Products match from the start of the short code: among the consumables xf fits XFSY but
        // not RG.
        QTest::newRow("short code begins with") << 900 << "" << search << "xf" << "202";
        // fs stands inside XFS and HFS but starts neither. The service search, which matches
        // anywhere, would have found them.
        QTest::newRow("short code inside does not match") << 0 << "" << search << "fs" << "";
        QTest::newRow("consumable price") << 900 << "" << price << "50" << "202";
        // 202 also costs 50 but is a consumable, and 204 is disabled, so 200 alone remains.
        QTest::newRow("for-sale price") << 0 << "" << price << "50" << "200";
        // r fits RG, but that item belongs to P2.
        QTest::newRow("consumable search in category") << 900 << "P1" << search << "r" << "";
    }
    void productFilters()
    {
        QFETCH(int, mode);
        QFETCH(QString, category);
        QFETCH(int, by);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TestShop shop;
        addItems(shop);
        ListModel model(shop.db(), QStringLiteral("BASE_CP"));
        Pickers::SetupProductList(model, std::make_shared<PickList>(), std::make_shared<PickList>());
        QVERIFY(Pickers::LoadProducts(model, Pickers::StoreOfMode(mode), {category, By(by), text}));
        QCOMPARE(codes(model), expected);
    }

    void memberCounts()
    {
        TestShop shop;
        addItems(shop);
        // K100 has one used-up count (105, JC 0) and one for the disabled item 101; only the
        // second must be missing from the list.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, JG, JC) VALUES ('K100', '100', 15, 3), "
                                 "('K100', '105', 1180, 0), ('K100', '101', 25, 4), ('K101', '103', 10, 1)"));
        ListModel model(shop.db(), QStringLiteral("BASE_FW"));
        Pickers::SetupServiceList(model, std::make_shared<PickList>(), std::make_shared<PickList>());
        // In-use items only, used-up counts too, priced by the count row.
        Pickers::LoadMemberCounts(model, QStringLiteral("k100"));
        QCOMPARE(codes(model), QStringLiteral("100,105"));
        // 15 is the price in the member's count row; the item itself costs 20. Likewise 105 shows
        // 1,180.00 and not 1,234.50.
        QCOMPARE(model.displayText(0, 5), QStringLiteral("￥15.00"));
        QCOMPARE(model.displayText(1, 5), QStringLiteral("￥1,180.00"));
        // A member without counts empties the list instead of leaving the rows of the last one.
        Pickers::LoadMemberCounts(model, QStringLiteral("K102"));
        QCOMPARE(codes(model), QString());
    }

    void servicePicker()
    {
        TestShop shop;
        addItems(shop);
        TForm_SELFW form;
        form.prepare();
        QCOMPARE(form.tree()->topLevelItem(0)->text(0), QStringLiteral("全部类别"));
        QCOMPARE(form.tree()->topLevelItem(0)->childCount(), 2);
        QCOMPARE(codes(*form.model()), QStringLiteral("100,102,103,105"));
        // OK depends on the selection, not on the current row, so it starts disabled though four
        // items are listed.
        QVERIFY(!form.okButton()->isEnabled());

        selectRows(form, {3, 1});
        QVERIFY(form.okButton()->isEnabled());
        // Choosing a category drops the selection.
        chooseNode(form.tree(), 1);
        QCOMPARE(codes(*form.model()), QStringLiteral("102,103,105"));
        QVERIFY(!form.okButton()->isEnabled());

        // Enter in the search box within the category: of two rows listed the
        // current (first) one is picked.
        QTest::keyClicks(form.searchBox(), QStringLiteral("f"));
        QCOMPARE(codes(*form.model()), QStringLiteral("102,105"));
        QTest::keyClick(form.searchBox(), Qt::Key_Return);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SelectedCodes, QStringList{QStringLiteral("102")});
    }

    // Enter in the search box of either picker, typed as the cashier types:
    // one row listed is picked, of several the current one, none does nothing.
    void searchEnter_data()
    {
        QTest::addColumn<int>("mode"); // -1: the service picker; else the product picker's PickMode
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QStringList>("picked"); // empty: the picker stays open
        QTest::addColumn<QString>("name");
        // tc occurs only in XFTC, in the middle of the code.
        QTest::newRow("services, one row") << -1 << "tc" << "105" << QStringList{"105"} << "";
        QTest::newRow("services, several rows") << -1 << "xf" << "100,105" << QStringList{"100"} << "";
        QTest::newRow("services, none") << -1 << "zz" << "" << QStringList{} << "";
        // SelectedName is filled only when one product is to be picked, so it stays empty in mode
        // 0.
        QTest::newRow("products, several rows") << 0 << "hfs" << "201,206" << QStringList{"201"} << "";
        // 201 and 206 have the same name; the code shows that the first row was taken.
        QTest::newRow("one product, several rows") << 100 << "hfs" << "201,206" << QStringList{"201"} << "护发素";
        QTest::newRow("one consumable, one row") << 900 << "rg" << "203" << QStringList{"203"} << "染膏";
    }
    void searchEnter()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(QString, listed);
        QFETCH(QStringList, picked);
        QFETCH(QString, name);
        TestShop shop;
        addItems(shop);
        std::unique_ptr<ItemPicker> picker;
        if (mode < 0) {
            picker = std::make_unique<TForm_SELFW>();
        } else {
            auto products = std::make_unique<TForm_SELCP>();
            // The mode must be set before the picker is shown, because it decides which store is
            // listed.
            products->PickMode = mode;
            picker = std::move(products);
        }
        // The picker is shown without a call to prepare(), so showing it has to fill the list by
        // itself.
        picker->show();
        QVERIFY(QTest::qWaitForWindowActive(picker.get()));
        picker->searchBox()->setFocus();
        QTest::keyClicks(picker->searchBox(), typed);
        QCOMPARE(codes(*picker->model()), listed);
        QTest::keyClick(picker->searchBox(), Qt::Key_Return);
        // An open dialog that nobody has answered also reports Rejected, so the visibility check
        // below is what shows that it stayed open.
        QCOMPARE(picker->result(), int(picked.isEmpty() ? QDialog::Rejected : QDialog::Accepted));
        QCOMPARE(picker->isVisible(), picked.isEmpty());
        if (mode < 0) {
            // The cast is valid because the same test on mode chose the type above.
            QCOMPARE(static_cast<TForm_SELFW *>(picker.get())->SelectedCodes, picked);
        } else {
            auto *products = static_cast<TForm_SELCP *>(picker.get());
            QCOMPARE(products->SelectedCodes, picked);
            QCOMPARE(products->SelectedName, name);
        }
    }

    void servicePickerChoices_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected"); // empty: stays open
        // Rows 0 to 3 are 100, 102, 103 and 105.
        QTest::newRow("ok: every selected row in list order")
            << QList<int>{3, 0} << 3 << "ok" << QStringList{"100", "105"};
        // Row 0 is selected as well, but a double click takes only the row it hit.
        QTest::newRow("double click: the current row only") << QList<int>{3, 0} << 3 << "double" << QStringList{"105"};
        // Row 2 is current but not selected, so nothing is picked and the dialog stays open.
        QTest::newRow("double click without a selection") << QList<int>{} << 2 << "double" << QStringList{};
        // Row 0 is selected and row 2 is current; Enter joins the two.
        QTest::newRow("enter in the grid adds the current row")
            << QList<int>{0} << 2 << "enter" << QStringList{"100", "103"};
    }
    void servicePickerChoices()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, current);
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        TestShop shop;
        addItems(shop);
        TForm_SELFW form;
        form.prepare();
        QItemSelectionModel *s = form.grid()->view()->selectionModel();
        // NoUpdate moves the current row without selecting it, which the row without a selection
        // depends on.
        s->setCurrentIndex(form.model()->index(current, 0), QItemSelectionModel::NoUpdate);
        selectRows(form, selected);
        if (action == QLatin1String("ok")) form.confirm();
        else if (action == QLatin1String("double")) form.doubleClicked();
        else form.gridEnter();
        QCOMPARE(form.result(), int(expected.isEmpty() ? QDialog::Rejected : QDialog::Accepted));
        QCOMPARE(form.SelectedCodes, expected);
    }

    void servicePickerForMember()
    {
        TestShop shop;
        addItems(shop);
        shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, JG, JC) VALUES ('K101', '103', 10, 1)"));
        // Only K101 has a count here, so this form shows what a member without counts gets.
        TForm_SELFW none;
        none.MemberCode = QStringLiteral("K100");
        none.prepare();
        // isHidden() tells only whether a widget itself is hidden, so the parent is asked too.
        // isVisible() would prove nothing, since the dialog is not shown.
        QVERIFY(none.tree()->isHidden() || none.tree()->parentWidget()->isHidden());
        QVERIFY(none.searchRow()->isHidden());
        QCOMPARE(none.model()->rowCount(), 0);
        QVERIFY(!none.okButton()->isEnabled());

        TForm_SELFW member;
        member.MemberCode = QStringLiteral("K101");
        member.prepare();
        QCOMPARE(codes(*member.model()), QStringLiteral("103"));
        selectRows(member, {0});
        QVERIFY(member.okButton()->isEnabled());
        member.confirm();
        QCOMPARE(member.SelectedCodes, QStringList{QStringLiteral("103")});
    }

    void productPicker_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expectedCodes");
        QTest::addColumn<QString>("expectedName");
        // The list is 200, 201, 206. The last row is current and the first is added to the
        // selection, so both come back: unlike in the service picker, a double click here returns
        // the whole selection.
        QTest::newRow("several") << 0 << QStringList{"200", "206"} << "";
        QTest::newRow("one for sale") << 100 << QStringList{"206"} << "护发素";
        // The consumables are 202 and 203, so the last row is 203.
        QTest::newRow("one consumable") << 900 << QStringList{"203"} << "染膏";
    }
    void productPicker()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, expectedCodes);
        QFETCH(QString, expectedName);
        TestShop shop;
        addItems(shop);
        TForm_SELCP form;
        form.PickMode = mode;
        form.prepare();
        const bool single = mode != 0;
        // The hint belongs to multiple choice and is hidden when one product is to be picked.
        QCOMPARE(form.hint()->isHidden(), single);
        QCOMPARE(form.grid()->view()->selectionMode(),
                 single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
        // The last row is current; in mode 0 the first row is selected too.
        const int last = form.model()->rowCount() - 1;
        form.grid()->setCurrentRow(last, 0);
        if (!single) selectRows(form, {0});
        form.doubleClicked();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SelectedCodes, expectedCodes);
        QCOMPARE(form.SelectedName, expectedName);
    }

    // ---- short-code pop-up --------------------------------------------------------------------

    void lookupNames_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // 103 is missing for want of a short code and 101 because it is disabled. The order
        // follows the sound of the names, not the item codes.
        QTest::newRow("services with a short code, pinyin order")
            << 1 << "" << QStringList{"烫发", "洗发", "洗发套餐"};
        // Here services match from the start of the short code, unlike in the service picker: x
        // drops TF.
        QTest::newRow("services beginning with x") << 1 << "x" << QStringList{"洗发", "洗发套餐"};
        QTest::newRow("nothing matches") << 1 << "q" << QStringList{};
        // 201 and 206 have the same name, and both are kept.
        QTest::newRow("products for sale, same names twice") << 2 << "" << QStringList{"护发素", "护发素", "洗发水"};
        // xfs also starts XFSY, the code of 202, which is left out as a consumable.
        QTest::newRow("no consumables") << 2 << "xfs" << QStringList{"洗发水"};
        // A mode other than 1 or 2 gives an empty list, not an error.
        QTest::newRow("other mode") << 3 << "" << QStringList{};
    }
    void lookupNames()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        TestShop shop;
        addItems(shop);
        QCOMPARE(Pickers::LookupNames(shop.db(), mode, text), expected);
    }

    void lookupPopup()
    {
        TestShop shop;
        addItems(shop);
        QWidget owner;
        auto *edit = new QLineEdit(&owner);
        owner.show();
        TForm_LXLR popup;
        // Without a target box the mode is stored, but the pop-up does not open.
        popup.ShowLookup(100, 200, nullptr, 2);
        QCOMPARE(popup.LookupMode, 2);
        QVERIFY(!popup.isVisible());

        popup.ShowLookup(100, 200, edit, 1);
        QVERIFY(popup.isVisible());
        // The pop-up opens 4 pixels to the right of and 24 below the point given: 100 + 4 and 200
        // + 24.
        QCOMPARE(popup.pos(), QPoint(104, 224));
        QCOMPARE(popup.list()->count(), 3);
        QCOMPARE(popup.list()->currentRow(), 0);
        // Up and Down stay within the list.
        QTest::keyClick(popup.searchBox(), Qt::Key_Up);
        QCOMPARE(popup.list()->currentRow(), 0);
        // Four steps down in a list of three rows end at the last index, 2, without wrapping
        // round.
        for (int i = 0; i < 4; ++i) QTest::keyClick(popup.searchBox(), Qt::Key_Down);
        QCOMPARE(popup.list()->currentRow(), 2);

        // No match: Enter does nothing and the pop-up stays.
        QTest::keyClicks(popup.searchBox(), QStringLiteral("q"));
        QCOMPARE(popup.list()->count(), 0);
        QTest::keyClick(popup.searchBox(), Qt::Key_Return);
        QVERIFY(popup.isVisible());
        QCOMPARE(edit->text(), QString());

        // Clearing the box brings the names back. Then x leaves 洗发 and 洗发套餐, and one step down
        // reaches the second.
        popup.searchBox()->clear();
        QTest::keyClicks(popup.searchBox(), QStringLiteral("x"));
        QTest::keyClick(popup.searchBox(), Qt::Key_Down);
        QTest::keyClick(popup.searchBox(), Qt::Key_Return);
        QVERIFY(!popup.isVisible());
        QCOMPARE(edit->text(), QStringLiteral("洗发套餐"));

        // A target destroyed since is forgotten, not written.
        popup.ShowLookup(0, 0, edit, 1);
        // Deleting the box also takes it out of its owner's children, so it is not deleted twice.
        delete edit;
        QVERIFY(!popup.choose());
    }

    // Dropped under a box of a modal window, the pop-up still takes the keys
    // the window system delivers.
    void lookupOverModalWindow()
    {
        TestShop shop;
        addItems(shop);
        QDialog dialog;
        // Modality is set before the dialog is shown, as Qt does not apply a change to a window
        // already visible. An application-modal window blocks input to unrelated windows, which is
        // the case tried here.
        dialog.setWindowModality(Qt::ApplicationModal);
        auto *edit = new QLineEdit(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TForm_LXLR popup;
        popup.DropUnder(edit, 2);
        QVERIFY(popup.isVisible());
        // The key goes to the window, not straight to the search box, so the test also covers
        // modal blocking and which widget has the focus.
        QTest::keyClick(popup.windowHandle(), Qt::Key_H);
        QCOMPARE(popup.searchBox()->text(), QStringLiteral("h"));
        // h fits HFS and HFS2; Enter takes the first, and both are called 护发素.
        QTest::keyClick(popup.windowHandle(), Qt::Key_Return);
        QCOMPARE(edit->text(), QStringLiteral("护发素"));
    }
};

SALON_TEST_MAIN(TestPickers)
#include "tst_pickers.moc"
