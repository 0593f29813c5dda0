/*
 * Builds the SQL pieces that read the shop's money tables. A source function returns tables, a
 * fixed filter, a date column and an operator column, and From() joins these into the tail of a
 * SELECT whose head the caller has already written. Amount expressions refer to the aliases set in
 * a source's tables, so an amount works only with a source that defines its alias.
 */
#include "reports/MoneySources.h"

#include "catalogue/IncomeExpense.h"
#include "catalogue/StockDocuments.h"

namespace Reports::Money {

namespace {
// Adds the quotes without escaping, so it is for fixed codes; the period and the cashier are bound
// through value() in From() instead.
QString Quoted(const QString &code)
{
    return QLatin1Char('\'') + code + QLatin1Char('\'');
}

QString SettledFilter()
{
    return QStringLiteral("D.DSTATUS = ") + Quoted(Settled);
}
} // namespace

Source Bills()
{
    return {QStringLiteral("XS_DAN D"), SettledFilter(), QStringLiteral("D.RU_DATE"), QStringLiteral("D.RU_MAN")};
}

Source SaleLines(bool byLineDate)
{
    return {QStringLiteral("XS_CPS L JOIN XS_DAN D ON D.DNO = L.DNO"), SettledFilter(),
            byLineDate ? QStringLiteral("L.RU_DATE") : QStringLiteral("D.RU_DATE"), QStringLiteral("D.RU_MAN")};
}

Source CountPaidLines()
{
    Source s = SaleLines();
    // Extends the settled filter, and needs the alias L that SaleLines() gives to the bill lines.
    s.filter += QStringLiteral(" AND L.JCXF = 1");
    return s;
}

Source Repayments()
{
    return {QStringLiteral("KHHK_LOG H"), QStringLiteral("H.STATUS = 0"), QStringLiteral("H.MDATE"),
            QStringLiteral("H.OPT_MAN")};
}

Source CardJournal(const QList<int> &kinds)
{
    QStringList codes;
    // The kinds {1, 4} end up as "C.KST IN (1, 4)".
    for (int k : kinds) codes << QString::number(k);
    return {QStringLiteral("KHCARD_LOG C"), QStringLiteral("C.KST IN (") + codes.join(QStringLiteral(", ")) +
                                                QLatin1Char(')'),
            QStringLiteral("C.MDATE"), QStringLiteral("C.OPT_MAN")};
}

Source OtherMoney(const QString &kind)
{
    // Any kind other than Expense falls back to Income, so the caller's own text never reaches the
    // SQL.
    const QString code = kind == IncomeExpense::Expense ? IncomeExpense::Expense : IncomeExpense::Income;
    return {QStringLiteral("SZ_DAN S"), QStringLiteral("S.LB = ") + Quoted(code), QStringLiteral("S.MDATE"),
            QStringLiteral("S.OPT_MAN")};
}

Source Points()
{
    // From() always writes " AND " after the filter, so a source that keeps all its rows still
    // needs a condition that is true.
    return {QStringLiteral("JF_LOG J"), QStringLiteral("1 = 1"), QStringLiteral("J.MDATE"), QStringLiteral("J.OPT_MAN")};
}

Source AuditedStockLines(int documentKind)
{
    return {QStringLiteral("JXC_CPS L JOIN JXC_DAN H ON H.RU_DNO = L.CP_DNO"),
            QStringLiteral("H.DLB = %1 AND H.DSTATUS = ").arg(documentKind) + Quoted(StockDocuments::Audited),
            QStringLiteral("H.RU_DATE"), QStringLiteral("H.RU_OPT")};
}

Source StockInLines()
{
    return AuditedStockLines(StockDocuments::StockIn);
}

Source StockOutLines()
{
    return {QStringLiteral("JXC_CPS L JOIN JXC_DAN H ON H.RU_DNO = L.CP_DNO"),
            QStringLiteral("H.DLB = %1").arg(int(StockDocuments::StockOut)), QStringLiteral("H.RU_DATE"),
            QStringLiteral("H.RU_OPT")};
}

QString StockOutKind(int kind)
{
    // RU_DTYPE is compared as text, hence the quoted number, while DLB is compared as a number.
    return QStringLiteral("H.RU_DTYPE = ") + Quoted(QString::number(kind));
}

Source StockOutLines(int kind)
{
    Source s = StockOutLines();
    s.filter += QStringLiteral(" AND ") + StockOutKind(kind);
    return s;
}

StatementBuilder &From(StatementBuilder &b, const Source &source, const QString &first, const QString &end,
                       const QString &cashier)
{
    // The filter goes in without parentheses, so one with a top-level OR would escape the date
    // range.
    b.sql(QStringLiteral(" FROM ") + source.from + QStringLiteral(" WHERE ") + source.filter + QStringLiteral(" AND ") +
          source.date + QStringLiteral(" >= "))
        .value(first)
        .sql(QStringLiteral(" AND ") + source.date + QStringLiteral(" < "))
        .value(end);
    if (!cashier.isEmpty()) b.sql(QStringLiteral(" AND ") + source.operatorColumn + QStringLiteral(" = ")).value(cashier);
    return b;
}

QString Sum(const QString &expr)
{
    return QStringLiteral("IFNULL(SUM(%1), 0)").arg(expr);
}

QString SumWhen(const QString &column, int code, const QString &expr)
{
    // Rows with another code give null, which SUM skips: ("C.KST", 1, "C.SCK") becomes
    // "IFNULL(SUM(CASE WHEN C.KST = 1 THEN C.SCK END), 0)".
    return Sum(QStringLiteral("CASE WHEN %1 = %2 THEN %3 END").arg(column).arg(code).arg(expr));
}

} // namespace Reports::Money
