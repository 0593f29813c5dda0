#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

class ListModel;

// The coded lists of BASE_DICT: kinds, codes and the list models of the
// dictionary and department windows.
namespace Dictionary {
struct Kind
{
    int dlb;
    QString name;
};

// The kinds the dictionary window offers under a trade variant, in order:
// the six general kinds, the hair lists (hair trade or none), the health and
// skin lists (beauty trade or none).
QList<Kind> KindsFor(const QString &tradeVariant);

// The next code of a kind: the highest code plus one, "1000" for the first.
// Hidden rows ("-") count. Raises DbError.
QString NextCode(const QSqlDatabase &db, int dlb);

// Prepares a list of one kind for the dictionary window: code (read-only)
// and name, rows written as posted, the checks in order (empty code, empty
// name, code taken in the kind, name taken in the kind). Rows named "-" are
// not shown. Call Load after the kind changes.
void SetupKindList(ListModel &model, int dlb);
// Prepares the department list (kind 12): code, name (footer "合计") and
// function, with its own checks (no name check).
void SetupDepartmentList(ListModel &model);
// (Re)loads a list prepared above for a kind.
void Load(ListModel &model, int dlb);
} // namespace Dictionary
