#pragma once
#include "BenchFloor.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The benchmark runner: named entries, each timed through the program's code
// (wall clock and the thread's CPU time, so that a busy machine shows as the
// gap between the two) and beside it its floor: the statements the entry ran
// (recorded from a warm-up run, Db::SetRecorder) rewritten with SQLite's
// built-in functions (BenchFloor), prepared once and every row stepped in C
// on a connection that has none of the program's functions. For the lists
// that run no program function the floor is the same statement stepped in C.
// A report's floor is checked in the run: same rows, same column totals.
namespace BenchRunner {

// A statement of a floor written by hand: SQLite's built-ins only, run as
// it stands (no rewriting), its values bound to ?1, ?2, ... in order.
struct HandStatement
{
    QString sql;
    QVariantList values;
};

struct Entry
{
    Entry(QString name, std::function<int(const QSqlDatabase &db)> run,
          std::function<void(const QSqlDatabase &db)> undo = {}, std::function<BenchFloor::Totals()> totals = {},
          QString skipped = {}, std::vector<HandStatement> handFloor = {})
        : name(std::move(name)), run(std::move(run)), undo(std::move(undo)), totals(std::move(totals)),
          skipped(std::move(skipped)), handFloor(std::move(handFloor))
    {
    }
    QString name;
    // The work through the program's code; returns the rows it read or wrote.
    std::function<int(const QSqlDatabase &db)> run;
    // Puts the shop back after a run that wrote (e.g. deletes the bill it
    // saved), on the program's connection; not timed. Empty for reads.
    std::function<void(const QSqlDatabase &db)> undo;
    // The rows and column totals of the last run (reports), checked against
    // the floor's last statement; empty when there is nothing to check.
    std::function<BenchFloor::Totals()> totals;
    // Why the entry did not run (a report that refused its conditions).
    QString skipped;
    // The floor written by hand for the same rows; when empty, the floor is
    // the entry's own statements with the program's functions rewritten into
    // built-ins (BenchFloor::ToBuiltins).
    std::vector<HandStatement> handFloor;
    // Run before the entry's first run and after its last, untimed and
    // outside its memory figures: what the entry works on (a report window
    // holding its rows) and its dropping.
    std::function<void()> prepare, release;
    // A floor written by hand in C that is no list of statements (a
    // workbook written straight from the statement); returns its rows,
    // which the run checks against the entry's. Takes the place of handFloor.
    std::function<int()> floorRun;
};


struct Result
{
    QString name;
    // Medians of wall and thread CPU milliseconds, 95th percentile and worst
    // wall milliseconds, of the program's side and of the floor.
    double appMedian = 0, appCpu = 0, appP95 = 0, appWorst = 0;
    double floorMedian = 0, floorCpu = 0, floorP95 = 0, floorWorst = 0;
    int rows = 0;
    // Resident memory of the first run, in MB: the process's peak during it
    // (VmHWM, reset before the run where the system lets it), and that peak
    // less the resident size before it: what the entry itself took.
    double peakMb = 0, growthMb = 0;
    // "hand" when the floor was written by hand, "rule" when it is the
    // entry's statements rewritten, "-" without a floor.
    QString floorKind = QStringLiteral("-");
    // "ok" when the floor gave the same rows and totals, "-" when there was
    // nothing to check, else what differed (or why the entry did not run).
    QString check = QStringLiteral("-");
};

// The entries present: the cashier's bill list (today's bills, a month's
// query), a bill loaded and written, lines priced, card lookups, the member
// list and its per-keystroke search, the long grid opened and exported,
// numbered reports, the per-employee performance reports.
std::vector<Entry> Entries(const QSqlDatabase &db);
// The report entries, appended by Entries (BenchReports.cpp).
void AddReportEntries(std::vector<Entry> &entries, const QSqlDatabase &db);

// The name of the settlement entry: a thousand mixed bills settled one by
// one on a copy of the shop, each timed, beside its floor on a second copy:
// the same rows written with the settings known (the recorded writes and
// reads of the settlement, less its reads of the settings and what it reads
// after it has committed).
inline const QString SettlementsEntry = QStringLiteral("a thousand mixed settlements, each (CashierDesk)");

// The name the entry of a year's commissions recomputed is run by (a
// filter it contains runs it): the rules changed, the year's commissions
// recomputed in short writes of whole bills on a copy of the shop, with the
// longest write, beside the same run in one transaction and the floor
// written by hand.
inline const QString RecalculationEntry = QStringLiteral("front-desk commissions of a year recomputed");

// Runs every entry whose name contains `filter` (all for an empty one):
// one warm run, then `repetitions` timed runs of each side; the settlement
// entry settles its bills (`settlements`, a thousand) once. Returns false
// with the reason in *error when the shop cannot be opened.
// `progress`, when given, is handed each result as it is made.
bool Run(const QString &shopFolder, int repetitions, const QString &filter, std::vector<Result> *results,
         QString *error, int settlements = 1000, const std::function<void(const Result &)> &progress = {});
// One line of the table.
QString TableLine(const Result &result);

// The table (name, wall and CPU ms of both sides, the ratio of CPU times,
// rows, the check) with the aims below it, and the CSV of the same figures.
QString Table(const std::vector<Result> &results);
QString Csv(const std::vector<Result> &results);

} // namespace BenchRunner
