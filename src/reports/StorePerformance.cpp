/*
 * Computes one row of shop figures for a range of days, with a sum, count and average for each
 * service category. Compute first puts the range into the text form the queries use, then runs one
 * aggregate query per money source through Run. The conditions sit inside the aggregates, so
 * several figures come from one pass. Values come back by position, so a query's column list and
 * the indexes read after it must change together. ServiceCategories supplies the list whose order
 * Compute keeps, and Fields turns the finished Figures into named columns.
 */
#include "reports/StorePerformance.h"

#include "catalogue/Categories.h"
#include "catalogue/IncomeExpense.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Rounding.h"
#include "reports/MoneySources.h"

#include <QHash>
#include <QSqlQuery>

namespace StorePerformance {

namespace {
using namespace Reports::Money;

// A line whose CP_LB is null or another code matches neither condition and enters none of the sums
// built on them.
const QString ServiceLine = QStringLiteral("L.CP_LB = '1001'");
const QString ProductLine = QStringLiteral("L.CP_LB = '1002'");
// A slot without a flag is not a requested one.
const QString RequestedLine =
    QStringLiteral("(IFNULL(L.TC_KD1, 0) = 1 OR IFNULL(L.TC_KD2, 0) = 1 OR IFNULL(L.TC_KD3, 0) = 1)");

// Runs "SELECT columns FROM source WHERE ... [tail]" over the range and
// returns the first row's values, 0 for an empty one.
QList<double> Run(const QSqlDatabase &db, const Source &source, const QStringList &columns,
                  const std::pair<QString, QString> &range)
{
    // The input stays at its defaults because the period is handed to From directly.
    Reports::BuildInput in;
    Reports::StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")));
    From(b, source, range.first, range.second);
    const Reports::Statement st = b.done();
    QSqlQuery q = Db::Exec(db, st.sql, st.values);
    QList<double> values;
    const bool row = q.next();
    for (int i = 0; i < columns.size(); ++i) values << (row ? q.value(i).toDouble() : 0.0);
    return values;
}

// Without an ELSE the expression is null for rows that fail the condition, and SUM passes over
// them.
QString When(const QString &condition, const QString &expr)
{
    return QStringLiteral("CASE WHEN %1 THEN %2 END").arg(condition, expr);
}

QString Count(const QString &condition)
{
    return QStringLiteral("COUNT(CASE WHEN %1 THEN 1 END)").arg(condition);
}

// Testing the divisor first makes an empty period give 0; otherwise 100 over 3 gives 33.33.
double Average(double sum, double divisor)
{
    return divisor == 0 ? 0.0 : Rounding::JetRound(sum / divisor, 2);
}
} // namespace

// This order decides the S numbers in Fields once the list has gone through Compute.
QList<ServiceCategory> ServiceCategories(const QSqlDatabase &db)
{
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, NAME FROM BASE_LB WHERE FTYPE = ? ORDER BY ID"),
                           {int(Categories::Service)});
    QList<ServiceCategory> out;
    while (q.next()) out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

Figures Compute(const QSqlDatabase &db, const QDate &from, const QDate &to, const QList<ServiceCategory> &categories)
{
    const std::pair<QString, QString> range{DateUtil::ToDb(from), DateUtil::DayEnd(to)};
    Figures f;

    const QList<double> bills =
        Run(db, Bills(),
            {Sum(QStringLiteral("D.C_MK + D.C_WK")), Sum(When(QStringLiteral("D.M_FWS > 0"), QStringLiteral("D.C_WK + D.C_MK"))),
             Sum(QStringLiteral("D.M_XJ")), Sum(QStringLiteral("D.M_ZL"))},
            range);
    f.guests = bills[0];
    f.serviceGuests = bills[1];
    // Rounding clears the binary residue of the subtraction: 0.3 - 0.1 would otherwise leave
    // 0.19999999999999998.
    const double billCash = Rounding::JetRound(bills[2] - bills[3], 2);

    // A line with a null amount adds 0 to the sums but is still counted, since Count tests only
    // its condition.
    const QString amount = QStringLiteral("IFNULL(") + Amount::LineAmount + QStringLiteral(", 0)");
    const QList<double> lines =
        Run(db, SaleLines(),
            {Sum(When(ServiceLine, amount)), Sum(When(ServiceLine + QStringLiteral(" AND ") + RequestedLine, amount)),
             Count(ServiceLine + QStringLiteral(" AND ") + RequestedLine),
             Sum(When(ServiceLine + QStringLiteral(" AND NOT ") + RequestedLine, amount)),
             Count(ServiceLine + QStringLiteral(" AND NOT ") + RequestedLine)},
            range);
    f.services = lines[0];
    f.requested = lines[1];
    // Run returns every column as a double, so counts are converted back to whole numbers.
    f.requestedLines = qint64(lines[2]);
    f.unrequested = lines[3];
    f.unrequestedLines = qint64(lines[4]);
    // The service average divides by guests taken from the bills, while the next two divide by
    // counts of lines.
    f.serviceAverage = Average(f.services, f.serviceGuests);
    f.requestedAverage = Average(f.requested, double(f.requestedLines));
    f.unrequestedAverage = Average(f.unrequested, double(f.unrequestedLines));

    // Passing true dates the lines by themselves instead of by their bill, so this sum cannot
    // share the pass above.
    f.products = Run(db, SaleLines(true), {Sum(When(ProductLine, amount))}, range)[0];

    const QString paid = Amount::CardCash + QStringLiteral(" + ") + Amount::CardBank;
    const QList<double> journal =
        Run(db, CardJournal({CardIssue, CardDeposit, CardCancellation}),
            {SumWhen(QStringLiteral("C.KST"), CardIssue, paid), SumWhen(QStringLiteral("C.KST"), CardDeposit, paid),
             SumWhen(QStringLiteral("C.KST"), CardCancellation, Amount::CardRefunded)},
            range);
    f.cardIssues = journal[0];
    f.deposits = journal[1];

    const double repaid = Run(db, Repayments(), {Sum(Amount::RepaidCash)}, range)[0];
    const double otherIncome = Run(db, OtherMoney(IncomeExpense::Income), {Sum(Amount::Other)}, range)[0];
    const double otherExpense = Run(db, OtherMoney(IncomeExpense::Expense), {Sum(Amount::Other)}, range)[0];
    const double pointsCash = Run(db, Points(), {Sum(Amount::PointsCash)}, range)[0];
    const double stockIn = Run(db, StockInLines(), {Sum(Amount::LineAmount)}, range)[0];

    // Refunds of cancelled cards, journal[2], count as expense and are not taken off cashIncome.
    f.expense = otherExpense + pointsCash + journal[2] + stockIn;
    f.cashIncome = f.cardIssues + f.deposits + repaid + otherIncome + billCash;

    // The categories, by the line's date; a line whose item is gone has none.
    Source categorised = SaleLines(true);
    // The join relies on one BASE_FW row per BM; a second row with the same code would count a
    // line twice.
    categorised.from += QStringLiteral(" JOIN BASE_FW F ON F.BM = L.BM");
    // Run reads only the first row, so this grouped query is built and read here.
    Reports::BuildInput in;
    Reports::StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT F.FLB, ") + Sum(amount) + QStringLiteral(", COUNT(*)"));
    From(b, categorised, range.first, range.second).sql(QStringLiteral(" AND ") + ServiceLine +
                                                        QStringLiteral(" GROUP BY F.FLB"));
    const Reports::Statement st = b.done();
    QSqlQuery q = Db::Exec(db, st.sql, st.values);
    QHash<QString, std::pair<double, qint64>> byCode;
    while (q.next()) byCode.insert(q.value(0).toString(), {q.value(1).toDouble(), q.value(2).toLongLong()});
    // Walking the given categories, not the result rows, keeps their order and drops groups whose
    // code is not in the list.
    for (const ServiceCategory &c : categories) {
        CategoryFigures cf;
        const auto it = byCode.constFind(c.code);
        if (it != byCode.constEnd()) {
            cf.turnover = it->first;
            cf.lines = it->second;
            if (cf.lines != 0) cf.average = cf.turnover / double(cf.lines);
        }
        // A category without lines is added with zeros too, so later categories keep their
        // position.
        f.categories.append(cf);
    }
    return f;
}

QList<std::pair<QString, QVariant>> Fields(const Figures &f)
{
    QList<std::pair<QString, QVariant>> out{
        {QStringLiteral("T1"), f.guests},
        {QStringLiteral("T3"), f.cardIssues},
        {QStringLiteral("T4"), f.products},
        {QStringLiteral("T5"), f.deposits},
        {QStringLiteral("T6"), f.expense},
        {QStringLiteral("T7"), f.cashIncome},
        {QStringLiteral("T8"), f.services},
        {QStringLiteral("T9"), f.serviceGuests},
        {QStringLiteral("T10"), f.serviceAverage},
        {QStringLiteral("T11"), f.requested},
        {QStringLiteral("T12"), f.requestedLines},
        {QStringLiteral("T13"), f.requestedAverage},
        {QStringLiteral("T14"), f.unrequested},
        {QStringLiteral("T15"), f.unrequestedLines},
        {QStringLiteral("T16"), f.unrequestedAverage},
    };
    // The number runs on across categories: the first takes S1 to S3, the second S4 to S6, each as
    // turnover, lines, average.
    int n = 1;
    for (const CategoryFigures &c : f.categories) {
        out.append({QStringLiteral("S%1").arg(n++), c.turnover});
        out.append({QStringLiteral("S%1").arg(n++), c.lines});
        out.append({QStringLiteral("S%1").arg(n++), c.average});
    }
    return out;
}

} // namespace StorePerformance
