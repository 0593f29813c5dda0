#pragma once
#include "core/GridData.h"
#include "core/TicketPrint.h"
#include "reports/ReportCatalogue.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class TDM;
class ListModel;

// A run of the report window without the window: the period line, the
// panel's checks, the statement of the number with every value bound, and
// the settings of its grid.
namespace Reports {

inline const QString ChooseEmployeeText = QStringLiteral("请选择员工。");
inline const QString ChooseItemText = QStringLiteral("请选择项目。");
inline const QString EnterCardText = QStringLiteral("请录入会员卡号。");
inline const QString EnterCardText52 = QStringLiteral("请录入会员卡号");
inline const QString ChoosePositionText = QStringLiteral("请选择职务");
inline const QString NoWageBillText = QStringLiteral("请先进行工资核算再做此统计。");
inline const QString NotProvidedText = QStringLiteral("此报表暂未提供。");
inline const QString QueryFailedText = QStringLiteral("查询失败：");

// The box a failed check puts the cursor in.
enum class Focus { None, Cashier, Employee, Card, Item, Position };

struct Prepared
{
    bool ok = false;
    QString message;            // a failed check, or the statement not provided
    Focus focus = Focus::None;
    bool hideGrid = false;      // report 20 without wage bills
    QString subTitle;           // the period line
    Statement statement;
    const ReportDef *def = nullptr;
};

// Days as "yyyy-MM-dd", months as "yyyy-MM".
QString DayText(const QDate &day);
QString MonthText(const QDate &month);

// The period line of a panel, printed as the first header line.
QString PeriodLine(Panel panel, const Conditions &conditions);

// Whether the report's own panel shows a box.
bool ShowsEmployeeBox(const ReportDef &def);
bool ShowsCardBox(const ReportDef &def);
bool ShowsItemBox(const ReportDef &def);
// Whether the cashier list of 9900 is offered: to the administrator only.
bool ShowsCashierList(const ReportDef &def, int userId);
// Whether a run shows the busy window (once its checks have passed).
bool ShowsBusy(const ReportDef &def);

// The conditions a panel starts with, by the clock.
Conditions InitialConditions(const ReportDef &def);

// The card number a run uses: the typed text, or, when the setting IC_ICTYPE
// is "1", the card number of the member whose IC number or card number it is
// (the typed text when no member has it, so an unknown number lists nothing).
QString CardNoForRun(TDM &dm, const QString &typed);

// Whether the days or months the panel uses are valid dates.
bool DatesValid(Panel panel, const Conditions &conditions);

// The period line, the checks (first the panel's dates, refused with
// DateUtil::InvalidDateText, then in the order of the panel; nothing runs
// after a failure) and the statement. Raises DbError (the wage-bill check
// reads).
Prepared Prepare(TDM &dm, int no, const Conditions &conditions);

// A column's width: 7 pixels per byte of its title in GBK, at least the
// minimum (50 when 0 is given).
int ColumnWidth(const QString &title, int minimum = 0);

// The title a column of the statement is shown under: its name, or the
// title the statement sets for it; empty when the column is dropped.
QString ColumnTitle(const Statement &statement, const QString &field);

// A report's rows as typed values, with the column titles.
struct Table
{
    QStringList titles;
    QList<QVariantList> rows;
};
// Runs a statement into a table. Raises DbError.
Table RunTable(const QSqlDatabase &db, const Statement &statement);
// Prepares and runs a report for tools and tests: a failed check or a
// missing statement raises AppError with its message. Raises DbError.
Table RunReport(TDM &dm, int no, const Conditions &conditions);

// The next row after `after` (wrapping round) whose shown text contains
// `text`, case ignored; -1 when none does. Fetches every row.
int FindRow(ListModel &model, const QString &text, int after);

// ---- the lists of the panels -----------------------------------------------------------------

// Every service item, or every service category (BASE_LB kind 1), by code.
// Raises DbError.
QList<PickList::Item> ItemChoices(const QSqlDatabase &db, bool categories);
// The system users other than the administrator, by name; the code is the
// login name the takings are booked under. Raises DbError.
QList<PickList::Item> CashierChoices(const QSqlDatabase &db);

// ---- print and export ---------------------------------------------------------------------------

// The print: the period line, "打印日期：" + today, "操作人员：" + user and,
// when the employee box shows, " 员工:" + its text.
GridTexts PrintTexts(const QString &title, const QString &subTitle, const QString &user,
                     const QString &employeeText, bool employeeBoxShown);
// The export: "店名：" + shop, the period line, "操作人员：" + user.
GridTexts ExportTexts(const QString &title, const QString &subTitle, const QString &user, const QString &shopName);

// The card ticket of a row of report 12 (deposit) or 13 (card issue): the
// journal row it shows (by operation, member code, card number and time) on
// the card opening and deposit ticket for the paper of the setting Print.
// Nothing for the total row or a row no longer in the journal. Raises DbError.
std::optional<TicketJob> CardTicket(TDM &dm, int no, const QVariantMap &row);

} // namespace Reports
