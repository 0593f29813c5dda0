#pragma once
#include "core/GridData.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class ListModel;

// Positions: the rows of dictionary kind 5, each in one of six position
// categories (DPLB 200..205; 203 marks cashier positions). Commission rates
// are set per position; the staff picker and the cashier's staff slots can be
// limited to a category.
namespace Positions {
constexpr int Kind = 5;

struct Category
{
    int code;
    QString title;
};

// The title of a category; that of 200 follows the trade variant.
QString CategoryTitle(int code, const QString &tradeVariant);
// The six categories 200..205 in order.
QList<Category> Categories(const QString &tradeVariant);
std::shared_ptr<PickList> CategoryList(const QString &tradeVariant);

// The code of a new position: one more than the highest position code,
// stored or still pending in the list, "1000" for the first. Raises DbError.
QString NextCode(const ListModel &model);

// Prepares the list of "员工职务设置": code (read-only), name, category;
// edits pending until save(); a new row takes the next code and the category
// `currentCategory` gives; before a row is written its code and name must be
// given and neither held by another position of its category (stored rows
// and the list's pending values both count).
void SetupList(ListModel &model, const QString &tradeVariant, std::function<int()> currentCategory);
// Loads the positions of a category without the hidden rows named "-";
// category 0 loads every position row. Drops pending edits. Raises DbError.
void Load(ListModel &model, int category);
// Narrows the list to one position. Raises DbError.
void LoadOne(ListModel &model, const QVariant &id);
} // namespace Positions
