#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The benchmark runner: named entries, each timed through the program's code
// and beside it the same statements run directly through SQLite's C API on a
// connection of its own (same functions, same pragmas, prepared, every row
// stepped). The statements of the direct side are recorded from a warm-up run
// of the program's side (Db::SetRecorder), so both sides run the same SQL.
namespace BenchRunner {

struct Entry
{
    QString name;
    // The work through the program's code; returns the rows it read or wrote.
    std::function<int(const QSqlDatabase &db)> run;
    // Puts the shop back after a run that wrote (e.g. deletes the bill it
    // saved), on the program's connection; not timed. Empty for reads.
    std::function<void(const QSqlDatabase &db)> undo;
};

struct Result
{
    QString name;
    double appMedian = 0, appWorst = 0, directMedian = 0, directWorst = 0;
    double appP95 = 0, directP95 = 0;
    int rows = 0;
};

// The entries present: the cashier's bill list (today's bills, a month's
// query), a bill loaded and written, lines priced, card lookups, the member
// list and its per-keystroke search, the long grid opened and exported,
// numbered reports, the per-employee performance reports.
std::vector<Entry> Entries(const QSqlDatabase &db);
// The report entries, appended by Entries (BenchReports.cpp).
void AddReportEntries(std::vector<Entry> &entries, const QSqlDatabase &db);

// The name of the settlement entry: a thousand mixed bills settled one by
// one on a copy of the shop, each timed, beside the same statements run
// directly on a second copy.
inline const QString SettlementsEntry = QStringLiteral("a thousand mixed settlements, each (CashierDesk)");

// Runs every entry whose name contains `filter` (all for an empty one):
// one warm run, then `repetitions` timed runs of each side; the settlement
// entry settles its bills (`settlements`, a thousand) once. Returns false
// with the reason in *error when the shop cannot be opened.
bool Run(const QString &shopFolder, int repetitions, const QString &filter, std::vector<Result> *results,
         QString *error, int settlements = 1000);

// The table (name, app ms, direct ms, ratio, rows, worst times) with the aims
// below it, and the CSV of the same figures.
QString Table(const std::vector<Result> &results);
QString Csv(const std::vector<Result> &results);

} // namespace BenchRunner
