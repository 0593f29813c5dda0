#pragma once
#include <QSqlDatabase>
#include <array>

// The owner's chart ("老板决策"): one figure per month of a year.
namespace OwnerChart {

enum Mode { Income = 1, Expense = 2, Profit = 3, SettledBills = 4 };

using Months = std::array<double, 12>; // January first

// The twelve monthly values of `year` for `mode`: each month the sum of its
// rows rounded to two decimals (profit: the month's income less its
// expense), 0 for a month without rows; a row whose amount has an empty part
// adds nothing. Income: other income, the settled bills' bank card and cash
// less change, card issues and deposits paid in cash and by card, and valid
// repayments. Expense: other expense, card refunds, points paid as cash and
// audited stock-in. Computed completely before it returns. Raises DbError.
Months Compute(const QSqlDatabase &db, int year, int mode);

} // namespace OwnerChart
