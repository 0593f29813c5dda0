#pragma once
#include "core/GridData.h"
#include "core/ListModel.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

// The shop's other income and expense: the items of BASE_SZ ("店内收支项目设置")
// and the dated records of SZ_DAN ("其他收支管理"). An amount is always
// positive; income ("1001") and expense ("1002") are told apart by LB alone.
namespace IncomeExpense {
inline const QString Income = QStringLiteral("1001");
inline const QString Expense = QStringLiteral("1002");
// "收入" / "支出".
std::shared_ptr<PickList> KindPick();

// ---- items ---------------------------------------------------------------------------
// The code of a new item: one more than the highest code, counting the
// stored items and those of `pending` not yet saved; "1000" for the first.
// Raises DbError.
QString NextItemCode(const QSqlDatabase &db, const ListModel *pending = nullptr);
// Prepares the item list: "编码" (read-only), "项目名称", "收支类别", "备注";
// edits pending until save(); the checks before a row is written.
void SetupItemList(ListModel &model);
void LoadItems(ListModel &model);
// The item codes and names, for the records' pick list. Raises DbError.
QList<PickList::Item> ItemPicks(const QSqlDatabase &db);

// ---- records ---------------------------------------------------------------------------
// A typed amount: a number at least 0 as the amount cell accepts it; none
// for a text it refuses (empty, not a number, negative).
std::optional<double> AmountOf(const QString &text);

// The record list: the item chosen copies the item's kind, the amount cell
// reads typed text (a refused amount shows "录入的数据错误，请重新录入。" and
// becomes 0; an amount is kept to the cent, halves away from zero), the date
// cell is a date cell of the list (a text that is no date, or none, is said
// and the cell keeps its value), edits pending until save().
class RecordModel : public ListModel
{
    Q_OBJECT
public:
    RecordModel(const QSqlDatabase &db, QObject *parent = nullptr);

    // Reloads the item pick list from BASE_SZ.
    void loadItems();
    const std::shared_ptr<PickList> &items() const { return m_items; }
    // The records dated from `from` to `to`, both days included.
    void query(const QDate &from, const QDate &to);

    // What the cells do with a value typed or chosen in row r.
    void chooseItem(int r, const QVariant &code);
    void setAmountText(int r, const QString &text);

    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // Columns of the grid.
    enum Column { ItemColumn, KindColumn, AmountColumn, OperatorColumn, DateColumn, RemarkColumn };

private:
    std::shared_ptr<PickList> m_items;
};

} // namespace IncomeExpense
