/*
 * Keeps the income and expense items of BASE_SZ and the records of SZ_DAN that refer to them by
 * code. SetupItemList gives an item list its columns, code proposal and row check; RecordModel is
 * a list of records that offers the items as picks. Edits in a record cell enter through setData,
 * which sends the item to chooseItem and the amount to setAmountText, while other columns go to
 * ListModel. loadItems fills the picks, and query loads a period.
 */
#include "catalogue/IncomeExpense.h"

#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Errors.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/TextUtil.h"
#include "core/Unit_DM.h"

#include <cmath>

std::shared_ptr<PickList> IncomeExpense::KindPick()
{
    return PickList::Fixed({{Income, QStringLiteral("收入")}, {Expense, QStringLiteral("支出")}});
}

// ---- items -----------------------------------------------------------------------------

QString IncomeExpense::NextItemCode(const QSqlDatabase &db, const ListModel *pending)
{
    // Codes are compared as numbers, so "10000" follows "9999".
    const QVariant stored = Db::Scalar(db, QStringLiteral("SELECT MAX(CAST(BM AS INTEGER)) FROM BASE_SZ"));
    std::optional<qint64> highest;
    if (!stored.isNull()) highest = stored.toLongLong();
    // Rows of a batch list may not be in the table yet, so their codes count too: with 1004 stored
    // and 1006 listed the result is "1007", and two new rows do not get the same code.
    if (pending) {
        const std::optional<qint64> listed = pending->maxNumber(QStringLiteral("BM"));
        if (listed && (!highest || *listed > *highest)) highest = listed;
    }
    return highest ? QString::number(*highest + 1) : QStringLiteral("1000");
}

void IncomeExpense::SetupItemList(ListModel &model)
{
    model.setWriteMode(ListModel::WriteMode::Batch);
    model.setColumns({
        ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码"), 80).ro(),
        ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("项目名称"), 200),
        ListColumn::Pick(QStringLiteral("LB"), QStringLiteral("收支类别"), KindPick(), 90),
        ListColumn::Text(QStringLiteral("SM"), QStringLiteral("备注"), 260),
    });
    model.initNew = [&model](ListRow &row) { row.set(QStringLiteral("BM"), NextItemCode(model.database(), &model)); };
    model.check = [&model](const ListRow &row, int r) -> QString {
        const QString code = row.get(QStringLiteral("BM")).toString().trimmed();
        if (code.isEmpty()) return QStringLiteral("编码为空,请录入编码。");
        if (row.get(QStringLiteral("NAME")).toString().trimmed().isEmpty()) return QStringLiteral("收支项目为空。");
        if (row.get(QStringLiteral("LB")).toString().trimmed().isEmpty()) return QStringLiteral("收支类别为空。");
        const QVariant id = row.get(QStringLiteral("ID"));
        // Two places can hold the code: another row of this list, where r is passed so the row
        // does not clash with itself, or a stored row, where the ID leaves out the row's own
        // record. A new row has no ID, and the null makes the condition cover the whole table.
        if (model.valueTaken(QStringLiteral("BM"), code, r) ||
            Db::Scalar(model.database(),
                       QStringLiteral("SELECT 1 FROM BASE_SZ WHERE BM = ? COLLATE NOCASE AND (? IS NULL OR ID <> ?) LIMIT 1"),
                       {code, id, id})
                .isValid())
            return QStringLiteral("编码重复,请重新录入编码。");
        return {};
    };
}

void IncomeExpense::LoadItems(ListModel &model)
{
    model.setQuery(QStringLiteral("SELECT * FROM BASE_SZ"));
}

QList<PickList::Item> IncomeExpense::ItemPicks(const QSqlDatabase &db)
{
    QList<PickList::Item> items;
    // Sorted by number first, so "999" comes before "1000"; BM as text settles codes of equal
    // number.
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, NAME FROM BASE_SZ ORDER BY CAST(BM AS INTEGER), BM"));
    while (q.next()) items.append({q.value(0).toString(), q.value(1).toString()});
    return items;
}

// ---- records ---------------------------------------------------------------------------

std::optional<double> IncomeExpense::AmountOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !IsNumText(t)) return std::nullopt;
    // "12abc" passes the first test but is no amount.
    const double value = NumTextValue(t, qQNaN());
    // Zero is an amount; a negative number is not.
    if (std::isnan(value) || value < 0) return std::nullopt;
    return value;
}

IncomeExpense::RecordModel::RecordModel(const QSqlDatabase &db, QObject *parent)
    : ListModel(db, QStringLiteral("SZ_DAN"), parent), m_items(std::make_shared<PickList>())
{
    setWriteMode(WriteMode::Batch);
    // data and setData pick out cells by ItemColumn, AmountColumn and DateColumn, so those
    // constants have to match the order given here. The item column shares m_items, which is empty
    // until loadItems runs.
    setColumns({
        ListColumn::Pick(QStringLiteral("BM"), QStringLiteral("项目名称"), m_items, 160).foot(QStringLiteral("合计")),
        ListColumn::Pick(QStringLiteral("LB"), QStringLiteral("收支类别"), KindPick(), 80).ro(),
        ListColumn::Money(QStringLiteral("SZ_MONEY"), QStringLiteral("金额(元)"), 100).sum(),
        ListColumn::Text(QStringLiteral("OPT_MAN"), QStringLiteral("登记人"), 80).ro(),
        ListColumn::Date(QStringLiteral("MDATE"), QStringLiteral("登记日期"), 100),
        ListColumn::Text(QStringLiteral("SM"), QStringLiteral("备注"), 260),
    });
    initNew = [](ListRow &row) {
        // DM may be null, in which case the record gets an empty user name.
        row.set(QStringLiteral("OPT_MAN"), DM ? DM->CurUser : QString());
        row.set(QStringLiteral("MDATE"), DateUtil::NowText());
        row.set(QStringLiteral("SZ_MONEY"), 0.0);
    };
    check = [](const ListRow &row, int) -> QString {
        if (row.get(QStringLiteral("BM")).toString().trimmed().isEmpty()) return QStringLiteral("项目为空,请录入项目。");
        return {};
    };
}

void IncomeExpense::RecordModel::loadItems()
{
    // Replaces the contents of the shared list, not the list object, so the column sees the new
    // items without being set up again.
    m_items->setItems(ItemPicks(database()));
}

void IncomeExpense::RecordModel::query(const QDate &from, const QDate &to)
{
    // The start is included and the end is not; ID keeps records with the same MDATE in a fixed
    // order.
    setQuery(QStringLiteral("SELECT * FROM SZ_DAN WHERE MDATE >= ? AND MDATE < ? ORDER BY MDATE, ID"),
             {DateUtil::ToDb(from), DateUtil::DayEnd(to)});
}

void IncomeExpense::RecordModel::chooseItem(int r, const QVariant &code)
{
    if (r < 0 || r >= rowCount()) return;
    setValue(r, QStringLiteral("BM"), code);
    if (editingRow() != r) return; // another row in edit was refused
    // The record keeps the kind its item had when chosen.
    QVariant kind;
    // The item is already set by now. If the lookup fails, or the code is not in BASE_SZ, LB
    // becomes NULL and the kind of the previous item does not stay behind.
    try {
        kind = Db::Scalar(database(), QStringLiteral("SELECT LB FROM BASE_SZ WHERE BM = ?"), {code});
    } catch (const DbError &) {
        kind = QVariant();
    }
    setValue(r, QStringLiteral("LB"), kind.isValid() ? kind : QVariant());
}

void IncomeExpense::RecordModel::setAmountText(int r, const QString &text)
{
    if (r < 0 || r >= rowCount()) return;
    // A text that AmountOf refuses brings up the message and stores 0 in place of the old amount.
    const std::optional<double> amount = AmountOf(text);
    if (!amount) ShowInfo(QStringLiteral("录入的数据错误，请重新录入。"));
    // Stored to the cent, as the money it is: 12.345 is 12.35.
    setValue(r, QStringLiteral("SZ_MONEY"), Rounding::Text2(amount.value_or(0.0)).toDouble());
}

QVariant IncomeExpense::RecordModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && index.column() == AmountColumn && index.row() < rowCount()) {
        const QVariant v = value(index.row(), QStringLiteral("SZ_MONEY"));
        // Typed as text, so the cell's own check sees what was typed.
        if (role == Qt::EditRole) return Rounding::NumberEditText(v);
        // The sign is put on for display only, so it does not get into the edit text; an empty
        // cell stays without it.
        if (role == Qt::DisplayRole) {
            const QString text = displayText(index.row(), index.column());
            return text.isEmpty() ? text : QStringLiteral("￥") + text;
        }
    }
    return ListModel::data(index, role);
}

bool IncomeExpense::RecordModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Other roles and read-only cells go to the base class, so the handlers below see editable
    // cells only.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return ListModel::setData(index, value, role);
    const int r = index.row();
    switch (index.column()) {
    case ItemColumn:
        chooseItem(r, value);
        break;
    case AmountColumn:
        setAmountText(r, value.toString());
        break;
    case DateColumn:
        // A record is found by its day: an emptied cell is refused like a
        // text that is no date, and keeps its day.
        if (value.toString().trimmed().isEmpty()) {
            ShowInfo(DateUtil::BadDateText);
            return false;
        }
        return ListModel::setData(index, value, role);
    default:
        return ListModel::setData(index, value, role);
    }
    return true;
}
