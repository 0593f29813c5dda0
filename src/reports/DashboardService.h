#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <array>

// The manager's dashboard ("店长看板"): the shop's key figures for one day and
// for the month containing it, side by side in a 20 × 6 table (label, day,
// month, label, day, month), and three member totals.
namespace Dashboard {

inline constexpr int RowCount = 20;
inline constexpr int ColumnCount = 6;
using Cells = std::array<std::array<QString, ColumnCount>, RowCount>;

// The section headings, drawn left-aligned in the label columns.
bool IsHeading(int row, int column);

// The table with its titles and labels and no figures.
Cells EmptyTable();

struct Figures
{
    Cells cells = EmptyTable();
    QString members; // "本店会员总数："
    QString balance; // "本店会员总余额："
    QString counts;  // "本店会员总余次："
};

// Every figure for `day`, computed completely before it returns: one pass
// over each source for the day and its month, on the date indexes. Settled
// bills and audited stock-in only; sales lines dated by the line, guests and
// money by the bill, card, repayment, points and other income and expense
// rows by MDATE, stock-in by its document. Raises DbError.
Figures Compute(const QSqlDatabase &db, const QDate &day);

} // namespace Dashboard
