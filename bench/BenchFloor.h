#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

// The floor of the benchmark: what SQLite alone does for the same rows. A
// program statement is rewritten with SQLite's built-in functions in place
// of the program's Jet functions, for the stored forms the shop holds
// (dates as "yyyy-MM-dd HH:mm:ss" text, amounts as numbers):
//   FORMAT(d,'yyyy-mm-dd' | 'yyyy-mm' | 'yyyy' | 'mm-dd' | 'yyyy年mm月')  -> substr
//   FORMAT(x,'#0.00' | '##0.00 ')                                         -> printf('%.2f')
//   ROUND -> round, MID -> substr, LEN -> length, NOW() -> the clock's text,
//   DATEDIFF('d' | 'm' | 'h' | 'n' | 's', a, b) -> julianday, months, strftime('%s'),
//   CARDEND(vm, d) -> date() with the month's end clamped;
// "COLLATE PINYIN" is dropped (the order, not the rows, depends on it).
// The floor runs on a connection that has none of the program's functions,
// so a call left untranslated fails there instead of timing the program's
// function. The "?" marks are numbered first (?1, ?2, ...), so the values
// bind as before however the rewrite moves or repeats an argument.
struct sqlite3_stmt;

namespace BenchFloor {
// Binds a value to a statement's parameter as SQLite's own types hold it.
void Bind(sqlite3_stmt *statement, int index, const QVariant &value);

QString ToBuiltins(const QString &sql, const QString &nowText);

// Rows and column totals of a result, for checking a floor against the
// program: every cell that reads as a number (a number, or a text that is
// one whole number like "12.50") adds to its column's total.
struct Totals
{
    int rows = 0;
    std::vector<double> sums;
    void add(int column, double value);
};
// Whether two results have the same rows and totals: the same row count and
// column count, and every column total within half a cent per row (a
// money text rounds each cell to the cent, and the two sides may round a
// cell's exact half differently). The reason when not.
bool SameTotals(const Totals &app, const Totals &floor, QString *why);
// A cell's number: numbers, and texts that read wholly as a number.
bool CellNumber(const QVariant &cell, double *out);
} // namespace BenchFloor
