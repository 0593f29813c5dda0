#pragma once
#include <QDate>
#include <QString>
#include <QVariantList>
#include <memory>

class ListModel;
class PickList;

// "顾客消费查询": the sales bills of a period found by one criterion, and the
// service and product lines of one bill. Reads only.
namespace BillQuery {

// The choices of "查询项目：" of the customer bill query, in the order they
// are offered (the first CriterionCount), then those of the cashier's bill
// list: a card number alone (affiliated cards not included), the member code
// KH_ID containing the value, an employee on any line (TC_MAN1..TC_MAN4),
// and the dates alone.
enum class Criterion { CardNo, Name, Phone, WalkIn, ManualNo, BillNo, OneCardNo, MemberCode, StaffCode, DatesOnly };
QString CriterionCaption(Criterion c);
inline constexpr int CriterionCount = 6;

// The value box keeps neither spaces nor single quotes.
QString CleanValue(const QString &typed);

struct Statement
{
    QString sql;
    QVariantList values;
    QString message; // set when the search must not run ("查询条件为空")
};

// The bills of the days `from` to `to` (both included) meeting the
// criterion, settled or not, ordered by bill number. For CardNo the value is
// a card number; an empty one names no card and finds nothing.
Statement BillStatement(Criterion c, const QString &value, const QDate &from, const QDate &to);

// "查询": the value box's text cleaned, refused when empty (but for
// walk-ins), a card's IC number translated, then the bill statement.
Statement SearchStatement(Criterion c, const QString &typed, const QDate &from, const QDate &to);

// The card number to search by for a typed value: with the IC reader
// setting IC_ICTYPE "1" the typed text is an IC number, translated through the
// members' cards; otherwise the typed value itself.
QString CardNoFor(const QString &typed);

// Columns of the bill list (read-only, with the footer).
void SetupBillList(ListModel &model);
// Runs the statement into the list. Raises DbError.
void LoadBills(ListModel &model, const Statement &statement);

// Line kinds of XS_CPS.
inline const QString ServiceLines = QStringLiteral("1001");
inline const QString ProductLines = QStringLiteral("1002");
// Columns of a line list; `itemTitle` heads the item's name.
void SetupLineList(ListModel &model, const QString &itemTitle);
// The lines of one kind of a bill, the item, unit and employees by name.
// Raises DbError.
void LoadLines(ListModel &model, const QString &billNo, const QString &kind);

} // namespace BillQuery
