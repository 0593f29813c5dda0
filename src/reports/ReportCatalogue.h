#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

// The report catalogue: every numbered report of the report window with its
// title, its condition panel, how its grid looks and the builder of its one
// statement. The statements of the report families are added to the
// catalogue by their own files (SalesReports.cpp, ...); a number whose
// builder is missing says so when it is run.
namespace Reports {

// The condition panels of the report window.
enum class Panel {
    G1,  // first and last day (+ warehouse, + cashier for 9900)
    G2,  // first and last month
    G3,  // days without a sale
    G4,  // one month, wage bills needed
    G5,  // first and last day with employee, category or item, card number
    G6,  // first and last day, card number
    G7,  // first and last day, position
    G10, // one month
    None // runs at once with today's dates, through the G1 run
};

// What panel G5 asks for.
enum class G5Mode {
    Employee,       // the employee box with "全部"
    CategoryOrItem, // "类别" / "项目" and the item box
    CardAndItem,    // the card box and the item box
};

// The conditions of a run, as the panel holds them.
struct Conditions
{
    QDate from, to;            // days (G1, G5, G6, G7; today for the reports without panel)
    QDate fromMonth, toMonth;  // G2 (any day of the month)
    QDate month;               // G4, G10
    int idleDays = 5;          // G3
    QString warehouse = QStringLiteral("1001");
    QString employee;          // G5 employee code
    bool allEmployees = false; // G5 "全部"
    bool byCategory = false;   // G5 "类别" (else "项目")
    QString item;              // G5 item or category code
    QString cardNo;            // G5, G6 as typed (blanks and quotes already dropped)
    QString position;          // G7 position code
    bool allPositions = false; // G7 "全部"
    QString cashier;           // 9900, the administrator's choice (a login name)
    bool allCashiers = false;  // 9900 "全部"
};

// One statement with its values in the order of its "?" marks.
struct Statement
{
    QString sql;
    QVariantList values;
    // Titles set after the run, by the name the statement gives a column (18:
    // the wage items); an empty title drops the column.
    QMap<QString, QString> titles;
};

// What a statement builder is given: the conditions, the card number to use
// (after the IC mapping), the login and the settings a report reads.
struct BuildInput
{
    Conditions conditions;
    QString cardNo;
    QString user;   // the login name
    int userId = 0; // 1 for the administrator
    QDateTime now;
    std::function<QString(const QString &key, const QString &defaultValue)> setting;
    QSqlDatabase db; // for builders that read names or columns (wage items, a view's columns)

    // Stored-text bounds of the periods: a day range is [first day 00:00:00,
    // day after the last 00:00:00), a month range [first of the first month,
    // first of the month after the last).
    QString dayStart() const;
    QString dayEnd() const;
    QString monthStart() const;
    QString monthEnd() const;
    QString oneMonthStart() const; // `month`
    QString oneMonthEnd() const;
};

// Builds a statement left to right, so the values line up with their "?".
class StatementBuilder
{
public:
    explicit StatementBuilder(const BuildInput &input) : m_in(input) {}
    StatementBuilder &sql(const QString &text);
    StatementBuilder &value(const QVariant &v); // "?"
    // "column >= ? AND column < ?" over the chosen days, both included.
    StatementBuilder &dayRange(const QString &column);
    // The same over the chosen months (G2).
    StatementBuilder &monthRange(const QString &column);
    // The same over the one month of G4 or G10.
    StatementBuilder &inMonth(const QString &column);
    // " AND column = ?" with the employee chosen on panel G5; nothing when
    // "全部" is ticked or no employee is chosen.
    StatementBuilder &ofEmployee(const QString &column);
    const BuildInput &input() const { return m_in; }
    Statement done() const { return m_st; }

private:
    const BuildInput &m_in;
    Statement m_st;
};

// A builder may raise AppError for a condition it cannot use; the run then
// fails with "查询失败：" and the reason.
using Builder = std::function<Statement(const BuildInput &)>;

struct ReportDef
{
    int no = 0;
    QString title;
    Panel panel = Panel::G1;
    G5Mode g5 = G5Mode::Employee;
    bool warehouse = false;  // G1 with the warehouse box (preset "1001")
    bool ranking = false;    // record numbers, no sort marks
    bool cardTicket = false; // "打印小票"
    int startDaysBack = 0;   // the first day starts this many days before today
    QList<std::pair<int, int>> columnWidths; // least widths after the run: {column, width}
    QStringList footerSums;  // the grid's footer row: "合计" under the first column, these columns summed
    Builder build;           // empty: the statement has not been provided yet
};

// Every report of the catalogue, in number order.
const QList<ReportDef> &Catalogue();
// The report of a number; a number outside the catalogue gets a report of
// panel G1 without a statement.
const ReportDef &Find(int no);

// The statement builders of each family, called once to fill the catalogue.
// Gives a report of the catalogue its statement builder.
void SetBuilder(QList<ReportDef> &catalogue, int no, Builder build);
void AddSalesReports(QList<ReportDef> &catalogue);
void AddCardReports(QList<ReportDef> &catalogue);
void AddMemberReports(QList<ReportDef> &catalogue);
void AddStaffReports(QList<ReportDef> &catalogue);
void AddMoneyReports(QList<ReportDef> &catalogue);
void AddStockReports(QList<ReportDef> &catalogue);
void AddAttendanceReports(QList<ReportDef> &catalogue);

// ---- statement conventions ------------------------------------------------------------------

// Settled sales bills.
inline const QString Settled = QStringLiteral("1002");
// The card kind of JS_TYPE as a CASE expression: 储值卡, 计次卡, 折扣卡, 积分卡, else ''.
QString CardKindSql(const QString &column);
// The customer type of KH_TYPE: 会员 for "1001", 散客 for "1002", else ''.
QString CustomerTypeSql(const QString &column);
// Text money: FORMAT(expr,'#0.00'); a null stays null.
QString MoneyText(const QString &expr);
// A name from a code table, null when the code has none: (SELECT NAME FROM table WHERE BM = column).
QString NameOf(const QString &table, const QString &column);
// Wraps a statement of several parts, each with its ordering key in the
// column 排序 (details 0, the total row 1), so the total row comes last:
// SELECT columns FROM (parts) ORDER BY 排序, then `order`.
QString Ordered(const QString &columns, const QString &parts, const QString &order = QString());

} // namespace Reports
