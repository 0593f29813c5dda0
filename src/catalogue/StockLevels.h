#pragma once
#include "core/GridData.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ListModel;
class ListRow;

// Stock on hand (BASE_CP.FKC): the stock query "库存查询", the stock alerts
// "库存提醒" and the command "库存清零".
namespace StockLevels {

// ---- stock query ---------------------------------------------------------------------

// What the stock query lists. The list is loaded either whole (every product
// of both stores, disabled ones included) or by the filter box; the tree and
// the store buttons then narrow the loaded list.
struct QueryFilter
{
    // The filter box's text once it has been changed: products in use whose
    // short code begins with it or whose bar code equals it.
    std::optional<QString> text;
    // The category chosen when the filter box last changed; empty: any.
    QString textCategory;
    // The store (BXH 0 or 1) chosen by a node or store button; none until
    // one of them has been clicked.
    std::optional<int> store;
    // The category of the chosen node; empty for the root.
    QString category;
};

// The statement of the list, ordered by code.
std::pair<QString, QVariantList> QueryStatement(const QueryFilter &filter);

// Columns: code ("合计"), name, category and unit by name, stock (summed)
// and the sale price as "￥#,##0.00"; read-only.
void SetupQueryList(ListModel &model, std::shared_ptr<PickList> categories, std::shared_ptr<PickList> units);

// (Re)loads the list. False when the statement failed: the list keeps what
// it showed.
bool LoadQuery(ListModel &model, const QueryFilter &filter);

// ---- stock alerts ----------------------------------------------------------------------

// Whether a product's stock lies above its upper or below its lower limit. A
// missing figure compares as nothing, the way the database compares it.
bool OutsideLimits(const QVariant &stock, const QVariant &upper, const QVariant &lower);

// The products of a store (BXH 0 or 1), disabled ones included, ordered by
// code; only those outside their limits when `alertsOnly`.
std::pair<QString, QVariantList> AlertStatement(int store, bool alertsOnly);

// Columns: code ("合计"), name, category, unit, stock (summed), upper and
// lower limit and the consumable flag; rows outside their limits in red.
void SetupAlertList(ListModel &model, std::shared_ptr<PickList> categories, std::shared_ptr<PickList> units);
void LoadAlerts(ListModel &model, int store, bool alertsOnly);

// ---- prints and exports ------------------------------------------------------------

// The texts of both lists' prints and exports: the title, "店名：" + shop,
// "统计日期：" + today + " 打印日期：" + today and "制表人：" + user.
GridTexts OutputTexts(const QString &title, const QString &shopName, const QString &user, const QDate &today);

// ---- stock to zero -------------------------------------------------------------------

inline const QString ZeroQuestion = QStringLiteral("库存清零后将无法恢复. 您是否确定 ? ");
inline const QString DoneText = QStringLiteral("操作完毕。");

// Sets the stock figures FKC and HKC of every product to 0 in one statement.
// Raises DbError.
void ZeroAllStock(const QSqlDatabase &db);

// "库存清零" once its right has been tested: asks `authorise` (the
// administrator's password), then the question, then zeroes every product's
// stock and says "操作完毕。". No stock document and no log line is written.
// True when the stock was zeroed.
bool StockToZero(const QSqlDatabase &db, const std::function<bool()> &authorise);

} // namespace StockLevels
