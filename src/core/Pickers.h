#pragma once
#include "core/GridData.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

class ListModel;

// What the shared pickers list: employees (BASE_YG) for the staff picker,
// in-use service items (BASE_FW) and products (BASE_CP) for the item
// pickers, and the names the cashier's short-code pop-up offers. The
// dialogs only wire these to their boxes; every statement lives here and
// reads nothing but bound values.
namespace Pickers {

// ---- staff --------------------------------------------------------------------------

// Employees by code, each shown by name, or by code, `separator` and name
// when a separator is given ("Y1:小王", "Y1-小王"): every employee (leavers
// too, so old rows keep their names) or only those in service. Raises DbError.
QList<PickList::Item> EmployeeItems(const QSqlDatabase &db, bool inServiceOnly, const QString &separator = QString());

// Code-to-name lists of the staff grid: departments (dictionary kind 12),
// positions (kind 5) and education levels (kind 2).
struct StaffPicks
{
    std::shared_ptr<PickList> departments = std::make_shared<PickList>();
    std::shared_ptr<PickList> positions = std::make_shared<PickList>();
    std::shared_ptr<PickList> education = std::make_shared<PickList>();
};

// The codes and names of one dictionary kind ordered by code, without the
// hidden rows named "-". Raises DbError.
QList<PickList::Item> DictItems(const QSqlDatabase &db, int dlb);
// The positions a position drop-down offers: every position, or those of the
// category when `category` is not "0". Raises DbError.
QList<PickList::Item> PositionItems(const QSqlDatabase &db, const QString &category);
// Refills the three lists from the dictionary. Raises DbError.
void ReloadStaffPicks(const QSqlDatabase &db, StaffPicks &picks);

// Prepares a read-only staff list: code, name, attendance card, department,
// position, sex, birth date, identity card, phone, QQ, e-mail, address, entry
// and leaving dates, education, employment type, contract end, base wage and
// state, with the footer "总数：" and the row count.
void SetupStaffList(ListModel &model, const StaffPicks &picks);

// The employees in service of a department ordered by code; "0" is every
// department. Raises DbError.
void LoadStaffByDepartment(ListModel &model, const QString &department);
// The employees in service ordered by code whose first position is
// `position`; for "0", those with any position (first, second or third) in
// `category`, or every employee in service when `category` is "0" too.
// Raises DbError.
void LoadStaffByPosition(ListModel &model, const QString &position, const QString &category);

// ---- service items and products ------------------------------------------------------

// How an item list is narrowed within the chosen category (empty: every
// category). The last edited box decides: the search box or the price box.
struct ItemFilter
{
    enum class By { Category, Search, Price };
    QString category;
    By by = By::Category;
    QString text;
};

// The picker's product store for a pick mode: 900 consumables (BXH 1),
// otherwise products for sale (BXH 0).
int StoreOfMode(int pickMode);
// Modes 100 and 900 pick one product and return its name too.
bool SinglePickMode(int pickMode);

// The categories of a BASE_LB kind (1 services, 2 products) ordered by code.
// Raises DbError.
QList<PickList::Item> CategoryItems(const QSqlDatabase &db, int ftype);

// Prepares the read-only list of the service picker: code, name, short
// code, category, unit (hidden), price as "￥#,##0.00", "参与打折", "参与积分".
void SetupServiceList(ListModel &model, std::shared_ptr<PickList> categories, std::shared_ptr<PickList> units);
// The same for products, with the stock column and the unit shown.
void SetupProductList(ListModel &model, std::shared_ptr<PickList> categories, std::shared_ptr<PickList> units);

// Loads the in-use service items of the filter ordered by code:
//  - Category: the category, or every item;
//  - Search: code equal to the text (case ignored) or short code containing it;
//  - Price: the price equal to the typed number to the cent; an empty text
//    is the category again.
// Returns false and leaves the list as it was when the price text is not a
// number. Raises DbError.
bool LoadServices(ListModel &model, const ItemFilter &filter);
// The member's count items: the in-use service items that have a BASE_KH_JC
// row of the member, with that row's price in the price column (one row per
// count row, used-up ones included). Raises DbError.
void LoadMemberCounts(ListModel &model, const QString &memberCode);
// Loads the in-use products of one store (BXH) by the filter; Search means
// a short code beginning with the text. Same return as LoadServices.
bool LoadProducts(ListModel &model, int store, const ItemFilter &filter);

// The codes of the given rows of a list in row order (the order callers walk).
QStringList CodesOfRows(const ListModel &model, QList<int> rows);

// ---- short-code pop-up -------------------------------------------------------------------

// The names the pop-up lists for a mode (1 service items, 2 products for
// sale): the in-use rows whose short code begins with the text, in pinyin
// order of the name. Any other mode lists nothing. Raises DbError.
QStringList LookupNames(const QSqlDatabase &db, int mode, const QString &text);

} // namespace Pickers
