#pragma once
#include "BenchRunner.h"

#include "reports/ReportCatalogue.h"

#include <QHash>
#include <functional>

// The floors of the reports written by hand: for a report of the catalogue,
// the statements that give the rows the report window shows (its total rows
// included, the columns in the report's order) with SQLite's built-in
// functions alone, written the plain way one would write them for these
// rows, not copied from the report's own statement. The runner checks each
// against the report (same rows, same column totals) in the run.
namespace HandFloors {

// What a floor binds: the stored-text bounds of the report's periods, as
// the report itself uses them, and its other conditions.
struct Args
{
    QString dayStart, dayEnd;           // [first day 00:00:00, DayEnd of the last day)
    QString monthStart, monthEnd;       // the months of panel G2
    QString oneMonthStart, oneMonthEnd; // the month of panels G4 and G10
    QString card;                       // the card chosen (G5, G6, report 52)
    QString item;                       // the item or category chosen (G5)
    QString now;                        // the clock, "yyyy-MM-dd HH:mm:ss"
    Reports::Conditions conditions;     // the rest: idle days, warehouse, employee, position...
};

using Floor = std::function<std::vector<BenchRunner::HandStatement>(const Args &)>;

// The floors by report number; a report missing here is measured against
// its own statement rewritten with built-ins.
const QHash<int, Floor> &All();
Args ArgsFor(const Reports::Conditions &conditions, const QString &now);

// The groups, one file each under floors/.
void AddSales(QHash<int, Floor> &floors);   // sales and money reports
void AddMembers(QHash<int, Floor> &floors); // card and member reports
void AddStaff(QHash<int, Floor> &floors);   // staff, stock and attendance reports

// A floor of one statement: `sql` with the values in the order of its ?1, ?2, ...
inline std::vector<BenchRunner::HandStatement> One(const QString &sql, const QVariantList &values)
{
    return {BenchRunner::HandStatement{sql, values}};
}

} // namespace HandFloors
