#pragma once
#include "core/GridData.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <utility>

class ListModel;
class TDM;

// Correcting the card journal (KHCARD_LOG): the rows of one operation kind
// over a period, the payment split, debt, manual number, selling employees
// and shares, date and remark edited in the grid and written together, and
// single rows deleted. Each stored or deleted row leaves its line in the
// operation log. The member's balance, points and counts are never touched.
namespace CardHistory {

inline const QString ChooseKindText = QStringLiteral("请选择类别。");
inline const QString BadNumberText = QStringLiteral("录入的数据错误，请重新录入。");

// The operation kinds the kind box offers, in its order: code and caption.
const QList<std::pair<int, QString>> &Kinds();

struct Filter
{
    int kind = 0; // KHCARD_LOG.KST; 0: none chosen
    QDate from, to;
    QString manualNo; // exact, when given
    QString cardNo;   // exact, when given
    QString name;     // contained in KHNAME, when given
};

// Prepares the journal grid: the read-only columns and the editable ones,
// the sales employees shown through `staff`. The selling employees are
// read-only cells for the grid (the window chooses them with the picker).
void SetupList(ListModel &model, std::shared_ptr<PickList> staff);

// The fields of the columns whose typed text must be a number.
bool IsNumberField(const QString &field);
// Whether a field holds money (two decimals).
bool IsMoneyField(const QString &field);
// Whether a field holds a selling employee (SALE_MAN..SALE_MAN4).
bool IsStaffField(const QString &field);

// "查询": without a kind, shows ChooseKindText and loads nothing (the list is
// emptied). Otherwise the rows of the kind whose day lies between the dates,
// both included, narrowed by the texts given, oldest first. Raises DbError.
bool Load(ListModel &model, const Filter &filter);

// A typed number cell: the value to store. Text that is empty, longer than
// nine characters or not a number shows BadNumberText and gives 0. Money is
// kept to the cent, shares are whole percentages (33.3 gives 33).
QVariant NumberEntry(const QString &field, const QString &text);

// "保存": writes the changed rows, their log lines and, for an opening row
// whose date moved, the card's validity start, in one transaction; then
// reloads the list. Returns the number of rows written. Raises DbError, in
// which case nothing was written and the edits stay pending.
int Save(ListModel &model, TDM &dm);

// The log line of deleting a row of a kind; empty for kinds deleted without
// a line.
QString DeleteLogText(int kind, const QString &cardNo, const QString &when);

// "删除": deletes the row (and writes its log line) in one transaction, then
// reloads the list. Raises DbError.
void Delete(ListModel &model, int row, TDM &dm);

} // namespace CardHistory
