#pragma once
#include "catalogue/CatalogueItems.h"

#include <QSqlDatabase>
#include <memory>

class ListModel;
class ListRow;
class PickList;

// Service items (BASE_FW): the list of "服务项目设置" and the checks of its
// edit dialog.
namespace ServiceItems {
// A new item: price 0, commission cost 0 as a fixed amount ("1001"), no
// promotion (factor 1), in use, with discount and points, and the next code.
void InitNew(ListRow &row, const QSqlDatabase &db);

// Prepares the list: columns, footers, red disabled rows, the delete test
// against service lines, new rows from InitNew. Load it with
// CatalogueItems::Load.
void SetupList(ListModel &model, std::shared_ptr<PickList> categories, std::shared_ptr<PickList> units);

// The dialog's "确定" checks in order: code, name and category given, an
// empty price set to 0 (a price that is no number refused), code and name
// not held by another service item (disabled ones included).
CatalogueItems::Refusal Check(const QSqlDatabase &db, CatalogueItems::ItemForm &form);
} // namespace ServiceItems
