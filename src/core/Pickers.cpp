/*
 * Turns the choices made in the staff and item pickers into SQL with bound values, and hands the
 * outcome to a ListModel or returns it as code and name pairs. The Setup functions define columns
 * keyed by database field, and the Load functions run statements that deliver those fields, so the
 * two have to change together. Loading services and loading products share AddItemFilter, which
 * extends a statement that already has its WHERE clause. For staff, the text "0" as department,
 * position or category means no restriction. No state is kept here between calls.
 */
#include "core/Pickers.h"

#include "core/Database.h"
#include "core/JetFunctions.h"
#include "core/ListModel.h"
#include "core/TextUtil.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace {
// The employee state "in service".
const QString InService = QStringLiteral("1001");

// A position category as the number DPLB holds; texts that are no number
// stay text and match nothing.
QVariant CategoryValue(const QString &category)
{
    bool ok = false;
    const int n = category.trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant(category);
}

// Reads by column position: the statement must select the code first and the name second.
QList<PickList::Item> ReadItems(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QList<PickList::Item> items;
    QSqlQuery q = Db::Exec(db, sql, values);
    while (q.next()) items.append({q.value(0).toString(), q.value(1).toString()});
    return items;
}

// Gives the shown text of a price, so 1234.5 becomes "￥1,234.50". A null price yields an empty
// value and so no "￥0.00", which would read as a real price of zero.
QVariant MoneyText(const ListRow &row)
{
    const QVariant v = row.get(QStringLiteral("FJG"));
    if (v.isNull()) return {};
    return QString(QStringLiteral("￥") + Jet::Format(v, QStringLiteral("#,##0.00")).toString());
}

// The column keeps the key FJG, so a statement behind it must deliver a field of that name;
// LoadMemberCounts renames its price for this reason.
ListColumn PriceColumn(const QString &title)
{
    ListColumn c = ListColumn::Text(QStringLiteral("FJG"), title, 85).ro();
    c.compute = MoneyText;
    c.decimals = 2; // right-aligned; the computed text is shown as it is
    return c;
}

// Adds the filter's condition to a statement over one catalogue table; false
// when the price text is no number.
bool AddItemFilter(const Pickers::ItemFilter &filter, bool searchContains, QString &sql, QVariantList &values)
{
    using By = Pickers::ItemFilter::By;
    // The category applies whatever `by` says, so a search or a price narrows within it. With
    // By::Category this is the only condition added.
    if (!filter.category.isEmpty()) {
        // Each fragment starts with AND and so relies on a WHERE clause in the caller's statement.
        // Values are appended in the order of their question marks; moving one without the other
        // would bind a value to the wrong condition.
        sql += QStringLiteral(" AND FLB = ?");
        values << filter.category;
    }
    if (filter.by == By::Search) {
        // Rows without a short code never match, also for an empty text.
        if (searchContains) {
            // The code test stands outside the short-code test, so an item with an empty FPY is
            // still found by its exact code. The first value is the plain text for BM, the second
            // the LIKE pattern for FPY.
            sql += QStringLiteral(" AND (BM = ? COLLATE NOCASE OR (FPY <> '' AND FPY LIKE ? ESCAPE '\\'))");
            values << filter.text << LikeContains(filter.text);
        } else {
            // Here the code is not compared at all; only a short code that starts with the text
            // matches.
            sql += QStringLiteral(" AND FPY <> '' AND FPY LIKE ? ESCAPE '\\'");
            values << LikeStartsWith(filter.text);
        }
    } else if (filter.by == By::Price && !filter.text.trimmed().isEmpty()) {
        bool ok = false;
        const double price = filter.text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(price)) return false;
        // Prices are floating point, so equality is tested within half a cent: typing 12.5 finds a
        // stored 12.50 but neither 12.49 nor 12.51, which are 0.01 away.
        sql += QStringLiteral(" AND ABS(FJG - ?) < 0.005");
        values << price;
    }
    return true;
}
} // namespace

// ---- staff ----------------------------------------------------------------------------

QList<PickList::Item> Pickers::DictItems(const QSqlDatabase &db, int dlb)
{
    // The comparison with '-' also leaves out rows whose NAME is null, as SQL treats that result
    // as not true.
    return ReadItems(db, QStringLiteral("SELECT BM, NAME FROM BASE_DICT WHERE DLB = ? AND NAME <> '-' ORDER BY BM"),
                     {dlb});
}

QList<PickList::Item> Pickers::PositionItems(const QSqlDatabase &db, const QString &category)
{
    // Only the exact text "0" lifts the restriction. An empty category goes on to the statement
    // below as text.
    if (category == QLatin1String("0")) return DictItems(db, 5);
    return ReadItems(
        db, QStringLiteral("SELECT BM, NAME FROM BASE_DICT WHERE DLB = 5 AND DPLB = ? AND NAME <> '-' ORDER BY BM"),
        {CategoryValue(category)});
}

void Pickers::ReloadStaffPicks(const QSqlDatabase &db, StaffPicks &picks)
{
    // The lists are refilled in place and the pointers stay the same, so those handed to
    // SetupStaffList remain valid. Each query runs before its own list is touched: if the second
    // one raises, the departments are new and the other two lists keep their old entries.
    picks.departments->setItems(DictItems(db, 12));
    picks.positions->setItems(DictItems(db, 5));
    picks.education->setItems(DictItems(db, 2));
}

void Pickers::SetupStaffList(ListModel &model, const StaffPicks &picks)
{
    // Sex, employment type and state have fixed codes and don't come from the dictionary, so
    // ReloadStaffPicks leaves them alone. The state code 1001 must stay equal to InService, which
    // the loaders filter by.
    const auto sex = PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("男")},
                                      {QStringLiteral("1002"), QStringLiteral("女")}});
    const auto employment = PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("正式员工")},
                                             {QStringLiteral("1002"), QStringLiteral("合同员工")},
                                             {QStringLiteral("1003"), QStringLiteral("临时工")}});
    const auto state = PickList::Fixed({{QStringLiteral("1001"), QStringLiteral("在职")},
                                        {QStringLiteral("1002"), QStringLiteral("离职")}});
    // The keys are fields of BASE_YG, which the loaders fetch with SELECT *.
    model.setColumns({
        ListColumn::Text(QStringLiteral("BM"), QStringLiteral("工号"), 60).ro().foot(QStringLiteral("总数：")),
        ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("姓名"), 70).ro().count(),
        ListColumn::Text(QStringLiteral("KQK"), QStringLiteral("考勤卡号"), 80).ro(),
        ListColumn::Pick(QStringLiteral("YBM"), QStringLiteral("部门"), picks.departments, 80).ro(),
        ListColumn::Pick(QStringLiteral("YZW"), QStringLiteral("职务"), picks.positions, 80).ro(),
        ListColumn::Pick(QStringLiteral("YSEX"), QStringLiteral("性别"), sex, 40).ro(),
        ListColumn::Date(QStringLiteral("YDATE"), QStringLiteral("出生日期"), 80).ro(),
        ListColumn::Text(QStringLiteral("YIDCARD"), QStringLiteral("身份证号"), 130).ro(),
        ListColumn::Text(QStringLiteral("YTEL"), QStringLiteral("联系电话"), 90).ro(),
        ListColumn::Text(QStringLiteral("YQQ"), QStringLiteral("QQ"), 80).ro(),
        ListColumn::Text(QStringLiteral("YMAIL"), QStringLiteral("邮箱"), 110).ro(),
        ListColumn::Text(QStringLiteral("YADD"), QStringLiteral("家庭地址"), 130).ro(),
        ListColumn::Date(QStringLiteral("YRDATE"), QStringLiteral("入职日期"), 80).ro(),
        ListColumn::Date(QStringLiteral("YLDATE"), QStringLiteral("离职日期"), 80).ro(),
        ListColumn::Pick(QStringLiteral("YXL"), QStringLiteral("学历"), picks.education, 60).ro(),
        ListColumn::Pick(QStringLiteral("YPYTYPE"), QStringLiteral("聘用类型"), employment, 70).ro(),
        ListColumn::Date(QStringLiteral("YHDQDATE"), QStringLiteral("合同到期"), 80).ro(),
        ListColumn::Money(QStringLiteral("YJBGZ"), QStringLiteral("基本工资"), 70).ro(),
        ListColumn::Pick(QStringLiteral("YST"), QStringLiteral("职位状态"), state, 60).ro(),
    });
}

void Pickers::LoadStaffByDepartment(ListModel &model, const QString &department)
{
    // Without this branch "0" would be bound as a department and compared with YBM.
    if (department == QLatin1String("0")) {
        model.setQuery(QStringLiteral("SELECT * FROM BASE_YG WHERE YST = ? ORDER BY BM"), {InService});
        return;
    }
    model.setQuery(QStringLiteral("SELECT * FROM BASE_YG WHERE YST = ? AND YBM = ? ORDER BY BM"),
                   {InService, department});
}

QList<PickList::Item> Pickers::EmployeeItems(const QSqlDatabase &db, bool inServiceOnly, const QString &separator)
{
    QSqlQuery q = inServiceOnly ? Db::Exec(db, QStringLiteral("SELECT BM, NAME FROM BASE_YG WHERE YST = ? ORDER BY BM"), {InService})
                                : Db::Exec(db, QStringLiteral("SELECT BM, NAME FROM BASE_YG ORDER BY BM"));
    QList<PickList::Item> items;
    while (q.next()) {
        const QString code = q.value(0).toString();
        const QString name = q.value(1).toString();
        // The separator changes only the shown text; the item's code stays the bare BM.
        items.append({code, separator.isEmpty() ? name : code + separator + name});
    }
    return items;
}

// Works from the narrowest choice to the widest. A given position wins and `category` is then
// ignored; it is looked up in YZW alone, while a category is looked up in all three position
// fields.
void Pickers::LoadStaffByPosition(ListModel &model, const QString &position, const QString &category)
{
    if (position != QLatin1String("0")) {
        model.setQuery(QStringLiteral("SELECT * FROM BASE_YG WHERE YST = ? AND YZW = ? ORDER BY BM"),
                       {InService, position});
        return;
    }
    if (category == QLatin1String("0")) {
        model.setQuery(QStringLiteral("SELECT * FROM BASE_YG WHERE YST = ? ORDER BY BM"), {InService});
        return;
    }
    // Any of the three positions places an employee in a category, as the
    // cashier's staff boxes and the commission rules read it.
    const QString inCategory = QStringLiteral("(SELECT BM FROM BASE_DICT WHERE DLB = 5 AND DPLB = ?)");
    const QVariant c = CategoryValue(category);
    // The outer parentheses hold the three OR branches together. AND binds tighter than OR, so
    // without them an employee who has left would be listed through a second or third position.
    // The category is bound three times, once for each subselect, after the state.
    model.setQuery(QStringLiteral("SELECT * FROM BASE_YG WHERE YST = ? AND (YZW IN ") + inCategory +
                       QStringLiteral(" OR YZW2 IN ") + inCategory + QStringLiteral(" OR YZW3 IN ") + inCategory +
                       QStringLiteral(") ORDER BY BM"),
                   {InService, c, c, c});
}

// ---- service items and products ----------------------------------------------------------

int Pickers::StoreOfMode(int pickMode)
{
    // Any mode but 900 falls to store 0, unknown ones included. Mode 100 therefore picks a single
    // product from store 0, and 900 a single one from store 1.
    return pickMode == 900 ? 1 : 0;
}

bool Pickers::SinglePickMode(int pickMode)
{
    return pickMode == 100 || pickMode == 900;
}

QList<PickList::Item> Pickers::CategoryItems(const QSqlDatabase &db, int ftype)
{
    return ReadItems(db, QStringLiteral("SELECT BM, NAME FROM BASE_LB WHERE FTYPE = ? ORDER BY BM"), {ftype});
}

void Pickers::SetupServiceList(ListModel &model, std::shared_ptr<PickList> categories, std::shared_ptr<PickList> units)
{
    // The pick lists arrive by value and are used once each, so they can be moved into their
    // columns.
    model.setColumns({ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码"), 60).ro(),
                      ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称"), 150).ro(),
                      ListColumn::Text(QStringLiteral("FPY"), QStringLiteral("拼音简码"), 70).ro(),
                      ListColumn::Pick(QStringLiteral("FLB"), QStringLiteral("类别"), std::move(categories), 90).ro(),
                      ListColumn::Pick(QStringLiteral("FDW"), QStringLiteral("单位"), std::move(units), 50).ro().hide(),
                      PriceColumn(QStringLiteral("价格")),
                      ListColumn::Check(QStringLiteral("FDZ"), QStringLiteral("参与打折")).ro(),
                      ListColumn::Check(QStringLiteral("FJF"), QStringLiteral("参与积分")).ro()});
}

void Pickers::SetupProductList(ListModel &model, std::shared_ptr<PickList> categories, std::shared_ptr<PickList> units)
{
    model.setColumns({ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码"), 60).ro(),
                      ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称"), 150).ro(),
                      ListColumn::Text(QStringLiteral("FPY"), QStringLiteral("拼音简码"), 70).ro(),
                      ListColumn::Pick(QStringLiteral("FLB"), QStringLiteral("类别"), std::move(categories), 90).ro(),
                      ListColumn::Pick(QStringLiteral("FDW"), QStringLiteral("单位"), std::move(units), 50).ro(),
                      PriceColumn(QStringLiteral("售价")),
                      [] {
                          // Built in a lambda called on the spot, because `decimals` is a plain
                          // field and has to be set after the column exists.
                          ListColumn c = ListColumn::Text(QStringLiteral("FKC"), QStringLiteral("库存"), 50).ro();
                          c.decimals = 0;
                          return c;
                      }(),
                      ListColumn::Check(QStringLiteral("FDZ"), QStringLiteral("参与打折")).ro(),
                      ListColumn::Check(QStringLiteral("FJF"), QStringLiteral("参与积分")).ro()});
}

bool Pickers::LoadServices(ListModel &model, const ItemFilter &filter)
{
    QString sql = QStringLiteral("SELECT * FROM BASE_FW WHERE FZT = 1");
    QVariantList values;
    // Returning before setQuery is what leaves the current rows in place when the price can't be
    // read. The `true` selects the wider search, by exact code or by part of the short code.
    if (!AddItemFilter(filter, true, sql, values)) return false;
    model.setQuery(sql + QStringLiteral(" ORDER BY BM"), values);
    return true;
}

void Pickers::LoadMemberCounts(ListModel &model, const QString &memberCode)
{
    // Both tables have BM and ID fields, so the fields are named one by one: J.BM is the member,
    // J.JCXM the item. JG is renamed to FJG for the price column. Two count rows for one item give
    // two lines with the same BM, kept in a steady order by J.ID.
    model.setQuery(QStringLiteral("SELECT F.ID, F.BM, F.NAME, F.FPY, F.FLB, F.FDW, J.JG AS FJG, F.FDZ, F.FJF "
                                  "FROM BASE_FW F JOIN BASE_KH_JC J ON J.JCXM = F.BM "
                                  "WHERE F.FZT = 1 AND J.BM = ? ORDER BY F.BM, J.ID"),
                   {memberCode});
}

bool Pickers::LoadProducts(ListModel &model, int store, const ItemFilter &filter)
{
    QString sql = QStringLiteral("SELECT * FROM BASE_CP WHERE FZT = 1 AND BXH = ?");
    // The braces make a list with the one value `store`; parentheses would make a list of that
    // many empty values. It comes first because the BXH placeholder precedes those of the filter.
    QVariantList values{store};
    if (!AddItemFilter(filter, false, sql, values)) return false;
    model.setQuery(sql + QStringLiteral(" ORDER BY BM"), values);
    return true;
}

QStringList Pickers::CodesOfRows(const ListModel &model, QList<int> rows)
{
    // unique removes only neighbouring duplicates, so the sort must come first: rows 4, 1, 4
    // become 1, 4. Rows are made unique, not codes, so two rows with the same BM give that code
    // twice.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList codes;
    // Row numbers outside the loaded rows are skipped, so the result can be shorter than the
    // selection.
    for (int r : rows)
        if (r >= 0 && r < model.rowCountLoaded()) codes << model.value(r, QStringLiteral("BM")).toString();
    return codes;
}

// ---- short-code pop-up -----------------------------------------------------------------------

QStringList Pickers::LookupNames(const QSqlDatabase &db, int mode, const QString &text)
{
    // PINYIN is not one of SQLite's built-in collations; it has to be registered on the connection
    // `db`, or both statements fail. Each statement has exactly one placeholder, which the shared
    // call below fills.
    QString sql;
    if (mode == 1)
        sql = QStringLiteral("SELECT NAME FROM BASE_FW WHERE FZT = 1 AND FPY <> '' AND FPY LIKE ? ESCAPE '\\' "
                             "ORDER BY NAME COLLATE PINYIN");
    else if (mode == 2)
        sql = QStringLiteral("SELECT NAME FROM BASE_CP WHERE BXH = 0 AND FZT = 1 AND FPY <> '' AND FPY LIKE ? "
                             "ESCAPE '\\' ORDER BY NAME COLLATE PINYIN");
    else
        return {};
    QStringList names;
    QSqlQuery q = Db::Exec(db, sql, {LikeStartsWith(text)});
    while (q.next()) names << q.value(0).toString();
    return names;
}
