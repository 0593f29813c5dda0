#pragma once
#include "core/GridData.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class ListModel;
class ListRow;

// What the service-item list (BASE_FW) and the product list (BASE_CP) share:
// the boxes of their edit dialogs, codes, uniqueness and delete tests, the
// list statements and the "显示已停用项目" setting.
namespace CatalogueItems {
enum class Kind { Service, Product };

// A refusal of the edit dialog: the message and the field whose box takes the
// focus. Empty when the dialog may close.
struct Refusal
{
    QString message;
    QString field;
    bool accepted() const { return message.isEmpty(); }
};

// The boxes of an edit dialog as typed. Flags are 1 (checked) or -1; 0 is a
// flag never set, which stays unset while its box is left unchecked.
struct ItemForm
{
    QVariant id; // the row's ID; null for a new item
    QString BM, NAME, FPY, FTM, FLB, FSM;
    QString FJG;
    int FZT = 1, FDZ = 1, FJF = 1;
    // products only
    QString FDW;
    int FBZQ = 0; // shelf life in months; 0 when not set
    int BXH = 0;  // 0 for sale, 1 consumable
    QString JFJS, FKCSX, FKCXX;
};

// The boxes filled from a list row.
ItemForm FromRow(const ListRow &row);
// Writes checked boxes into a row of the list. Empty optional texts become
// NULL, so a row whose boxes were not changed stays unchanged.
void Store(const ItemForm &form, Kind kind, ListModel &model, int row);

// The code proposed for a new item: one more than the highest ID of the
// table, "100" when the table is empty; a code already held steps up to the
// first free one. Raises DbError.
QString NextCode(const QSqlDatabase &db, Kind kind);
// Whether another row of the table (any row when `id` is null) holds the
// value in the field (BM, NAME or FTM); compared without case. Raises DbError.
bool Taken(const QSqlDatabase &db, Kind kind, const char *field, const QString &value, const QVariant &id);
// Whether a sales line names the item: a service line ("1001") for service
// items, a product line ("1002") for products. Raises DbError.
bool UsedOnSales(const QSqlDatabase &db, Kind kind, const QString &code);

// Number boxes: an empty box becomes "0" when `emptyIsZero`; a text that is
// not a number (or not a whole number when `whole`) is refused with the
// focus on the field.
Refusal CheckNumber(QString &text, const QString &field, bool emptyIsZero, bool whole);
// A price box: as CheckNumber (empty is 0), and a price below 0 is refused
// with "录入的数据错误，请重新录入。".
Refusal CheckPrice(QString &text, const QString &field);

// What a list shows.
struct ListFilter
{
    QString category;         // a category code; empty for every category
    std::optional<int> store; // products: BXH 0 or 1; none for both stores
    bool showDisabled = false;
};
// (Re)loads a list: rows of the filter ordered by code.
void Load(ListModel &model, Kind kind, const ListFilter &filter);

// Prepares a list model for either window: every field of the table, rows
// written as soon as the dialog accepts them, disabled rows in red, the
// delete test, `initNew` from the kind's defaults plus the next code.
void SetupCommon(ListModel &model, Kind kind);

// The stored "显示已停用项目": FW_SHOWS or CP_SHOWS, default "0".
bool ShowDisabled(Kind kind);
void SetShowDisabled(Kind kind, bool show);

// The category codes and names of the kind (service or product categories).
QList<PickList::Item> CategoryItems(const QSqlDatabase &db, Kind kind);
// Units (dictionary kind 3) by code, without hidden ("-") rows.
QList<PickList::Item> UnitItems(const QSqlDatabase &db);

// The texts of a list's export: title, shop, "统计日期：" + today + " 打印日期："
// + today, and "制表人：" + user.
GridTexts ExportTexts(const QString &caption, const QString &shopName, const QString &user, const QDate &today);
} // namespace CatalogueItems
