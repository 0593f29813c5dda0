/*
 * Computes twelve monthly figures for one year from the money sources. Compute() picks the list of
 * parts for the mode, and Monthly() turns that list into a single union query grouped by month and
 * fills an array that starts at zero. Profit is worked out here from two such results, not in SQL.
 */
#include "reports/OwnerChart.h"

#include "catalogue/IncomeExpense.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Rounding.h"
#include "reports/MoneySources.h"

#include <QDate>
#include <QSqlQuery>

namespace OwnerChart {

namespace {
using namespace Reports::Money;

// The amount is an SQL expression over the aliases of its own source.
struct Part
{
    Source source;
    QString amount;
};

// Sums `parts` by month over the year: one statement that unions the parts,
// each row giving its month and amount.
Months Monthly(const QSqlDatabase &db, int year, const QList<Part> &parts, bool count = false)
{
    // The end is 1 January of the next year and is excluded, so all of 31 December counts whatever
    // its time of day.
    const QString first = DateUtil::ToDb(QDate(year, 1, 1)), end = DateUtil::ToDb(QDate(year + 1, 1, 1));
    Reports::BuildInput in;
    Reports::StatementBuilder b(in);
    b.sql(count ? QStringLiteral("SELECT m, COUNT(*) FROM (") : QStringLiteral("SELECT m, SUM(v) FROM ("));
    // The parts list must not be empty, as the outer SELECT needs something to read from. Each
    // part adds two bound values, in the order of its placeholders.
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0) b.sql(QStringLiteral(" UNION ALL "));
        // Characters 6 and 7 of the date text are the month: "2024-03-15" gives "03", cast to 3.
        b.sql(QStringLiteral("SELECT CAST(SUBSTR(%1, 6, 2) AS INTEGER) AS m, %2 AS v")
                  .arg(parts[i].source.date, parts[i].amount));
        From(b, parts[i].source, first, end);
    }
    b.sql(QStringLiteral(") GROUP BY m"));
    const Reports::Statement st = b.done();
    QSqlQuery q = Db::Exec(db, st.sql, st.values);
    Months months{};
    while (q.next()) {
        const int m = q.value(0).toInt();
        // The range check keeps a malformed date text from writing outside the array.
        if (m >= 1 && m <= 12) months[m - 1] = Rounding::JetRound(q.value(1).toDouble(), 2);
    }
    return months;
}

QList<Part> IncomeParts()
{
    // Money paid onto a card counts here, when the card is issued or topped up; adding BillCard to
    // the bills below would count it again when it is spent.
    const QString paid = Amount::CardCash + QStringLiteral(" + ") + Amount::CardBank;
    return {{OtherMoney(IncomeExpense::Income), Amount::Other},
            {Bills(), Amount::BillBank + QStringLiteral(" + ") + Amount::BillCash},
            {CardJournal({CardIssue, CardDeposit}), paid},
            {Repayments(), Amount::RepaidCash + QStringLiteral(" + ") + Amount::RepaidBank}};
}

QList<Part> ExpenseParts()
{
    return {{OtherMoney(IncomeExpense::Expense), Amount::Other},
            {CardJournal({CardCancellation}), Amount::CardRefunded},
            {Points(), Amount::PointsCash},
            {StockInLines(), Amount::LineAmount}};
}
} // namespace

Months Compute(const QSqlDatabase &db, int year, int mode)
{
    switch (mode) {
    case Income:
        return Monthly(db, year, IncomeParts());
    case Expense:
        return Monthly(db, year, ExpenseParts());
    case Profit: {
        const Months income = Monthly(db, year, IncomeParts());
        const Months expense = Monthly(db, year, ExpenseParts());
        Months profit{};
        // Both sides are already rounded, but subtracting doubles can leave a remainder (0.3 - 0.1
        // gives 0.19999999999999998), so the difference is rounded again.
        for (int m = 0; m < 12; ++m) profit[m] = Rounding::JetRound(income[m] - expense[m], 2);
        return profit;
    }
    case SettledBills:
        // COUNT(*) ignores the amount, so the constant 1 merely fills the column.
        return Monthly(db, year, {{Bills(), QStringLiteral("1")}}, true);
    default:
        // An unknown mode gives twelve zeros without a query.
        return Months{};
    }
}

} // namespace OwnerChart
