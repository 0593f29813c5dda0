#pragma once
#include "core/GridData.h"
#include "core/ListModel.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

// Wage bills: the monthly bill (BASE_GZ), the bill of a date range and the
// performance ranking (both in the scratch table BASE_GZD). One generator
// sums, for every employee in service, the rewards, penalties and attendance
// amounts, the commission lines of the five commission views, and the
// progressive and store-turnover tiers; every sum is rounded to the cent by
// division (Rounding::RoundByDivision).
namespace WageBill {
// The days a bill sums, as stored-text bounds: from inclusive, to exclusive.
struct Period
{
    QString from;
    QString to;
};
// The month of a day.
Period MonthOf(const QDate &day);
// From the first day to the last, both included.
Period Days(const QDate &first, const QDate &last);

// The columns the net pay HJ adds up (empty values count 0); the performance
// columns are never part of it.
const QStringList &PayFields();
// HJ of a row, by the values `value` gives for the pay fields.
double NetPay(const std::function<QVariant(const QString &field)> &value);

// What one employee earns over a period.
struct Figures
{
    double JB = 0, JJ = 0, FK = 0;
    double XMTC = 0, CPTC = 0, SKTC = 0, CKTC = 0, HKTC = 0, YJTC = 0;
    double XMLJTC = 0, CPLJTC = 0, SKLJTC = 0;
    double XSFW = 0, XSCP = 0, XSKK = 0, XSCK = 0, HKYJ = 0;
    // The figure of a column by its name.
    double value(const QString &field) const;
};

// An employee as the bill reads him: code, first position, base wage.
struct Employee
{
    QString code;
    QString position;
    double baseWage = 0;
};
// The employees in service (YST "1001"), by code. Raises DbError.
QList<Employee> InService(const QSqlDatabase &db);

// The sums a period holds, read once for every employee: the rewards,
// penalties and attendance amounts, the five commission views, the service
// and product lines grouped for the tiers, the tiers themselves and the
// shop's takings. figures() then works one employee out without a query.
class Calculator
{
public:
    // Reads everything the period needs. Raises DbError.
    Calculator(const QSqlDatabase &db, const Period &period);
    ~Calculator();
    Calculator(const Calculator &) = delete;
    Calculator &operator=(const Calculator &) = delete;

    Figures figures(const Employee &employee) const;
    // The shop's takings of the period that the turnover tiers measure:
    // cash taken less change on settled bills, plus the money paid at card
    // openings and deposits, to the cent.
    double turnover() const;

    // The unrounded commission and performance sums of the five views, as
    // the ranking lists them: XMTC/XSFW, CPTC/XSCP, SKTC/XSKK, CKTC/XSCK,
    // HKTC/HKYJ (the other figures stay 0).
    Figures viewSums(const QString &employee) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// How far a run is: `done` employees of `count` finished, and `part` of the
// twelve parts of the current one.
using Progress = std::function<void(int done, int count, int part)>;
constexpr int PartsPerEmployee = 12;

// Which table a run writes.
enum class Target {
    Month, // BASE_GZ: the month's row of each employee in service is updated
           // (its wage items kept and counted), a new one appended; rows of
           // employees no longer in service stay as they are
    Range, // BASE_GZD: emptied, then one row per employee in service
};

// The generator both bills share, in one transaction: on an error nothing is
// written and DbError is raised. `stamp` is what MDATE gets (the chosen day of
// the monthly bill; null for the range bill); `user` goes into OPT_MAN.
void GenerateWageBill(const QSqlDatabase &db, Target target, const Period &period, const QVariant &stamp,
                      const QString &user, const Progress &progress = {});

// "生成" of the monthly bill for the month of `chosen`: when the month has
// rows, asks RegenerateQuestion first and returns false on Cancel. Then
// `beforeRun` (the window writes its pending edits there) runs; false from it
// stops as well.
bool GenerateMonth(const QSqlDatabase &db, const QDate &chosen, const QString &user, const Progress &progress = {},
                   const std::function<bool()> &beforeRun = {});
// "YYYY年MM月 工资表已经存在，是否重新生成 ？"
QString RegenerateQuestion(const QDate &month);
// "生成" of the range bill.
void GenerateRange(const QSqlDatabase &db, const QDate &first, const QDate &last, const QString &user,
                   const Progress &progress = {});
// "生成" of the ranking: BASE_GZD emptied, then per employee in service the
// unrounded view sums and in JJ their commission total; in one transaction.
void GenerateRanking(const QSqlDatabase &db, const QDate &first, const QDate &last, const Progress &progress = {});

// ---- the grids -------------------------------------------------------------------------------

// The most a typed wage cell holds, either way.
constexpr double MaxCellAmount = 999999999;

// A wage bill's rows: only the progressive columns and the wage items can
// be edited, and HJ follows every change of a pay field. A typed amount that
// is not a finite number within ±MaxCellAmount is refused; an emptied one
// counts 0; an accepted one is kept to the cent.
class BillModel : public ListModel
{
    Q_OBJECT
public:
    enum class Kind {
        Month,    // 月份 shown, edits written by save()
        Range,    // no 月份; edits shown with their net pay, never written
        PrintOut, // one employee's monthly rows, read-only, the print columns
    };
    // `names` shows employee codes as names; `itemTitles` are the eight wage
    // item titles (an empty one drops its column).
    BillModel(const QSqlDatabase &db, Kind kind, std::shared_ptr<PickList> names, const QStringList &itemTitles,
              QObject *parent = nullptr);
    Kind kind() const { return m_kind; }

    // The rows of BASE_GZ whose MDATE lies in the month of `month`. Raises DbError.
    void loadMonth(const QDate &month);
    // The rows of BASE_GZD. Raises DbError.
    void loadRange();
    // One employee's rows of BASE_GZ in the month. Raises DbError.
    void loadEmployeeMonth(const QDate &month, const QString &employee);

    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    Kind m_kind;
};

// The ranking: code (footer "合计"), name, the five performances and five
// commissions and the commission total, each number summed in the footer;
// read-only; by JJ descending (equal totals by code).
void SetupRanking(ListModel &model, std::shared_ptr<PickList> names);
void LoadRanking(ListModel &model); // raises DbError

// The period lines of prints and exports.
QString MonthLine(const QDate &month);                      // "统计月份：YYYY年MM月"
QString RangeLine(const QDate &first, const QDate &last);   // "统计日期：" + first + " ~ " + last
// The refusal of a range whose start lies after its end; empty when fine.
QString CheckRange(const QDate &first, const QDate &last);
} // namespace WageBill
