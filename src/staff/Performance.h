#pragma once
#include "core/TicketPrint.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// The staff performance figures of the performance reports and the
// performance ticket, over whole days, from the commission views (services
// YTCFW_V, products YTCCP_VS, card openings YTCKK_VS, deposits YTCCK_VS) and
// the service lines of settled bills. Everything is computed in memory: one
// block per service category, however many categories the shop has.
namespace Performance {
inline const QString RangeTooLong = QStringLiteral("查询区间不能大于31天。");
inline const QString NoEmployee = QStringLiteral("请选择员工。");
inline const QString NoPosition = QStringLiteral("请选择员工职务。");
inline const QString NoStaff = QStringLiteral("没有员工数据无法查询。");

// "统计日期：" + start + " - " + end (each "YYYY年MM月DD日"): the period line
// of the reports' print and export.
QString PeriodLine(const QDate &from, const QDate &to);

// The range check of the per-day and per-employee reports: an invalid day
// (DateUtil::InvalidDateText) and an end more than 31 days after the start
// are refused (the message); otherwise empty.
QString CheckRange(const QDate &from, const QDate &to);

// The figures of one employee (or of one day of one employee).
struct Figures
{
    double T2 = 0, T3 = 0;   // service lines of male / female customers, one per slot naming him
    double T5 = 0;           // service performance, each line's YJ rounded to the cent
    double T6 = 0;           // product performance
    double T7 = 0, T8 = 0;   // card-opening and deposit performance
    double T11 = 0, T12 = 0; // designated lines: performance and number
    double T14 = 0, T15 = 0; // undesignated lines: performance and number
    double T1() const { return T2 + T3; }
    double T4() const { return T5 + T6 + T7 + T8; }
    double T10() const; // T5 / T1 to the cent, 0 without customers
    double T13() const; // T11 / T12
    double T16() const; // T14 / T15
};

// One employee's figures over the days from `from` to `to`, both included.
// Raises DbError.
Figures Of(const QSqlDatabase &db, const QString &employee, const QDate &from, const QDate &to);

// One row per day from `from` to `to` (none when `to` is before `from` or
// either day is invalid).
struct DayRow
{
    QDate day;
    Figures figures;
};
QList<DayRow> PerDay(const QSqlDatabase &db, const QString &employee, const QDate &from, const QDate &to);

// The service categories (BASE_LB kind 1) in ID order: code and name.
struct Category
{
    QString code;
    QString name;
};
QList<Category> ServiceCategories(const QSqlDatabase &db);

// Per category of the performance report: the performance and number of the
// employee's services of the category and their quotient (unrounded, 0
// without services).
struct Block
{
    double yj = 0, count = 0;
    double price() const { return count ? yj / count : 0; }
};
QList<Block> CategoryBlocks(const QSqlDatabase &db, const QList<Category> &categories, const QString &employee,
                            const QDate &from, const QDate &to);

// Per category of the customer-count report: designated and undesignated
// performance and number, and the line totals and numbers of the lines of
// male and female customers naming the employee in any slot.
struct CountBlock
{
    double designatedYj = 0, designated = 0, otherYj = 0, other = 0;
    double maleTotal = 0, male = 0, femaleTotal = 0, female = 0;
};
QList<CountBlock> CountBlocks(const QSqlDatabase &db, const QList<Category> &categories, const QString &employee,
                              const QDate &from, const QDate &to);

// The employees a per-employee run covers: those in service, of the first
// position `position` unless it is empty ("全部"). Code and name, by code.
struct Employee
{
    QString code;
    QString name;
};
QList<Employee> EmployeesInService(const QSqlDatabase &db, const QString &position);

// A per-employee run reads each figure once for all employees, then picks
// the rows in the list's order. It asks `goOn` before each statement (index
// 0, part the statement's number) and before each employee's row (its index,
// part the run's number of statements); a false ends the run with no rows.
using GoOn = std::function<bool(int index, int part)>;
inline constexpr int PerEmployeeParts = 6;
inline constexpr int CustomerCountParts = 2;

// One row of the performance report per employee: the figures over the range
// and one block per category.
struct EmployeeRow
{
    Employee employee;
    Figures figures;
    QList<Block> blocks;
};
QList<EmployeeRow> PerEmployee(const QSqlDatabase &db, const QList<Employee> &staff,
                               const QList<Category> &categories, const QDate &from, const QDate &to,
                               const GoOn &goOn = {});

// One row of the customer-count report per employee: one block per category.
struct CountRow
{
    Employee employee;
    QList<CountBlock> blocks;
};
QList<CountRow> CustomerCounts(const QSqlDatabase &db, const QList<Employee> &staff,
                               const QList<Category> &categories, const QDate &from, const QDate &to,
                               const GoOn &goOn = {});

// One row of the group report.
struct GroupRow
{
    QString name;
    double customers = 0;              // 总客数
    double service = 0, product = 0;   // 服务业绩, 外卖业绩
    double opening = 0, deposit = 0;   // 开卡业绩, 存款业绩
    double total() const { return service + product + opening + deposit; }
};
// Every employee group with employees (of any state), one row per group name.
QList<GroupRow> Groups(const QSqlDatabase &db, const QDate &from, const QDate &to);

// The twelve rows of the performance ticket: name and amount.
QList<std::pair<QString, double>> TicketRows(const QSqlDatabase &db, const QString &employee, const QDate &from,
                                             const QDate &to);

// The performance ticket: its template in Rpt, and the job that prints the
// listed rows (data set frxDB_YJ: XMMC the row's name, YJ its value as the
// ticket shows it) with the employee D_YNAME and the period D_PERIOD.
inline const QString TicketTemplate = QStringLiteral("yj.fr3");
TicketJob TicketJobFor(const QString &employeeName, const QDate &from, const QDate &to,
                       const QList<std::pair<QString, double>> &rows);
// A ticket row's value as shown: the counts whole, amounts with two decimals.
QString TicketValueText(const QString &name, double value);
} // namespace Performance
