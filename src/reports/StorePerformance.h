#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <utility>

// The store performance report ("营业业绩报表(店面)"): one row of shop figures
// for a range of days, both included. Sales count settled bills only; guests,
// service turnover and the requested split are dated by the bill, product
// turnover and the service categories by the line, card, repayment, points
// and other income and expense rows by MDATE, stock-in by its document.
namespace StorePerformance {

struct ServiceCategory
{
    QString code;
    QString name;
};

// The service categories in the order they were made (BASE_LB ID).
QList<ServiceCategory> ServiceCategories(const QSqlDatabase &db);

struct CategoryFigures
{
    double turnover = 0; // "业绩"
    qint64 lines = 0;    // "客数"
    double average = 0;  // "客单价": unrounded, 0 without lines
};

struct Figures
{
    double guests = 0;          // T1 "总客数"
    double cardIssues = 0;      // T3 "开卡业绩"
    double products = 0;        // T4 "外卖业绩"
    double deposits = 0;        // T5 "存款业绩"
    double expense = 0;         // T6 "总支出"
    double cashIncome = 0;      // T7 "现金收入"
    double services = 0;        // T8 服务业绩 "业绩"
    double serviceGuests = 0;   // T9 服务业绩 "客数"
    double serviceAverage = 0;  // T10 服务业绩 "客单价"
    double requested = 0;       // T11 指定客 "业绩"
    qint64 requestedLines = 0;  // T12 指定客 "客数"
    double requestedAverage = 0; // T13
    double unrequested = 0;     // T14 非指定客 "业绩"
    qint64 unrequestedLines = 0; // T15
    double unrequestedAverage = 0; // T16
    QList<CategoryFigures> categories; // one per category given, in its order
};

// Every figure from `from` to `to` (both days included) for `categories`.
// The three averages are rounded to two decimals, 0 for a zero divisor.
// Raises DbError.
Figures Compute(const QSqlDatabase &db, const QDate &from, const QDate &to,
                const QList<ServiceCategory> &categories);

// The row's fields by name (T1, T3 ... T16, then S1, S2, ... three per
// category), in that order.
QList<std::pair<QString, QVariant>> Fields(const Figures &figures);

} // namespace StorePerformance
