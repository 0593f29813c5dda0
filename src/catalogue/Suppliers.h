#pragma once
#include "catalogue/CatalogueItems.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class ListModel;
class ListRow;

// Suppliers (BASE_CJ): the list of "供应商管理" and the checks of its dialog.
// Stock-in lines name a supplier by its code, which the user never types.
namespace Suppliers {
// The boxes of the supplier dialog in the order Enter walks through them.
struct Box
{
    QString field;
    QString label;
    bool required = false;
};
const QList<Box> &DialogBoxes();

// The code of a new supplier: one more than the highest ID as a plain number,
// "100" when the table is empty; a code already held steps up to the first
// free one. Raises DbError.
QString NextCode(const QSqlDatabase &db);
// Whether another supplier (any one when `id` is null) holds the code;
// compared without case. Raises DbError.
bool CodeTaken(const QSqlDatabase &db, const QString &code, const QVariant &id);

// The dialog's "确定" checks in order: name given, phone given, the code not
// held by another supplier. Raises DbError.
CatalogueItems::Refusal Check(const QSqlDatabase &db, const QVariant &id, const QString &code, const QString &name,
                              const QString &phone);

// Prepares the list: every column but the code, read-only; edits pending
// until save(); a new row takes the next code and the clock's now as its
// creation date; before a row is written its code and name must be given and
// the code free.
void SetupList(ListModel &model);
// Every supplier, in the table's order.
void Load(ListModel &model);
} // namespace Suppliers
