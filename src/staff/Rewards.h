#pragma once
#include "core/GridData.h"
#include "core/ListModel.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <memory>

// Rewards and penalties of employees (YG_JF), the shop rules they can be
// copied from (BASE_DG) and the eight named wage items (BASE_GZXM).
namespace Rewards {
inline const QString Reward = QStringLiteral("1001");
inline const QString Penalty = QStringLiteral("1002");

// "1001" 奖励, "1002" 罚款.
std::shared_ptr<PickList> TypeList();

// ---- reward and penalty entries ----------------------------------------------------------
// What an employee drop-down shows for an item: code "-" name.
QString EmployeeBoxText(const PickList::Item &item);

// Prepares the list of "奖罚明细表": employee (by name), kind, amount, date,
// operator, explanation; each entry is written when it is posted (after its
// dialog); a new entry carries the login name as its operator.
void SetupEntryList(ListModel &model, std::shared_ptr<PickList> employees);
// The entries dated from `from` to `to`, both days included, of one employee
// when `employee` is not empty. Raises DbError.
void LoadEntries(ListModel &model, const QDate &from, const QDate &to, const QString &employee);
// "统计日期：" + from + " 到 " + to, each "YYYY年MM月DD日".
QString PeriodLine(const QDate &from, const QDate &to);

// The boxes of the entry dialog as typed.
struct EntryForm
{
    QString employee;
    QString type;
    QString amount;
};
// "确定" of the entry dialog, in order: employee, kind, amount given. The
// message refusing it; empty when the dialog may close.
QString CheckEntry(const EntryForm &form);
// The amount box after it is left: empty becomes "0".
QString LeftAmountText(const QString &text);
// The date the dialog's date box starts at: the entry's own date when it
// has one, else today.
QDate EntryDate(const QVariant &stored, const QDate &today);
// The amount an entry stores for a typed amount box (0 when not a number).
double AmountValue(const QString &text);

// A shop rule offered by the entry dialog.
struct Rule
{
    QString text;
    double money = 0;
};
// The rules of one kind, in table order. Raises DbError.
QList<Rule> RulesOfType(const QSqlDatabase &db, const QString &type);

// ---- shop rules -------------------------------------------------------------------------------
// The colour of penalty rows.
QColor PenaltyColour();

// The list of "店规设定": kind, amount, rule text; edits pending until save();
// a new rule has the amount 0; an amount typed that is not a number, or left
// empty, shows "录入的数据错误，请重新录入。" and becomes 0; penalty rows are
// drawn on the penalty colour.
class RuleModel : public ListModel
{
    Q_OBJECT
public:
    static constexpr int AmountColumn = 1;
    RuleModel(const QSqlDatabase &db, QObject *parent = nullptr);
    // Every rule in table order. Raises DbError.
    void load();
    // What the amount cell does with a typed text.
    void setAmountText(int r, const QString &text);

    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
};

// ---- wage items ---------------------------------------------------------------------------------
// The list of "工资项目设定": number (read-only), name, note; rows are
// changed but never added or deleted; edits pending until save().
void SetupWageItems(ListModel &model);
// The eight items in key order. Raises DbError.
void LoadWageItems(ListModel &model);
// The titles of the wage-bill columns TEMP1..TEMP8: the n-th item's name
// titles TEMPn; an empty name (or a missing item) leaves its title empty,
// which drops the column. Always eight entries. Raises DbError.
QStringList WageItemTitles(const QSqlDatabase &db);
} // namespace Rewards
