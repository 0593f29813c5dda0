#pragma once
#include "catalogue/CatalogueItems.h"

#include <QSqlDatabase>
#include <memory>

class ListModel;
class ListRow;
class PickList;

// Products (BASE_CP), for sale (BXH 0, "销售品库") or consumed by services
// (BXH 1, "消耗品库"): the list of "产品信息设置" and the checks of its dialog.
namespace Products {
// A new product of the store (0 or 1): price, commission cost and product
// commission 0 as fixed amounts ("1001"), limits, stock and prices 0, no
// promotion (factor 1), in use, with discount and points, the next code.
void InitNew(ListRow &row, const QSqlDatabase &db, int store);

// Prepares the list: columns, footers, red disabled rows, the delete test
// against product lines, new rows from InitNew in the store SetNewStore names
// (sale products until then). Load it with CatalogueItems::Load.
void SetupList(ListModel &model, std::shared_ptr<PickList> categories, std::shared_ptr<PickList> units);
void SetNewStore(ListModel &model, int store);

// The dialog's "确定" checks in order: code and name given, an empty price or
// limit set to 0 (numbers that are not refused), the code not held by another
// product, a bar code given not held by another product. The category may be
// empty and names may repeat.
CatalogueItems::Refusal Check(const QSqlDatabase &db, CatalogueItems::ItemForm &form);
} // namespace Products
