#pragma once
#include "reports/ReportCatalogue.h"

#include <QList>
#include <QString>

// Where the shop's money comes from and goes to, defined once: for each
// source the rows it keeps, the column that dates a row, the column naming
// the login that booked it, and the amounts it gives. The takings, profit,
// income and expense reports and the manager's dashboard compose their
// figures from these pieces and write none of them again.
namespace Reports::Money {

// KHCARD_LOG.KST of the journal rows that move money.
inline constexpr int CardIssue = 1;
inline constexpr int CardCancellation = 3;
inline constexpr int CardDeposit = 4;

struct Source
{
    QString from;           // the tables with their aliases and joins
    QString filter;         // keeps the source's rows (codes only, no values)
    QString date;           // the column that dates a row
    QString operatorColumn; // the login name that booked it
};

// Settled sales bills (XS_DAN D), by RU_DATE, cashier RU_MAN.
Source Bills();
// The lines (XS_CPS L) of settled bills (D), dated by their bill, or by the
// line's own RU_DATE with `byLineDate`.
Source SaleLines(bool byLineDate = false);
// The count-paid lines (JCXF 1) of settled bills, dated by their bill.
Source CountPaidLines();
// Valid repayments (KHHK_LOG H, STATUS 0), by MDATE, OPT_MAN.
Source Repayments();
// Card journal rows (KHCARD_LOG C) of the kinds given, by MDATE, OPT_MAN.
Source CardJournal(const QList<int> &kinds);
// Other income ("1001") or expense ("1002") records (SZ_DAN S), by MDATE, OPT_MAN.
Source OtherMoney(const QString &kind);
// Every points journal row (JF_LOG J), by MDATE, OPT_MAN.
Source Points();
// The lines (JXC_CPS L) of audited stock documents (JXC_DAN H) of one kind
// (DLB: StockDocuments::StockIn, StockOut), dated by the document, operator
// RU_OPT.
Source AuditedStockLines(int documentKind);
// The lines of audited stock-in documents.
Source StockInLines();
// The lines of stock-out documents of any kind, audited or not.
Source StockOutLines();
// The lines of stock-out documents of one kind (RU_DTYPE), audited or not.
Source StockOutLines(int kind);
// The condition on StockOutLines() for one kind.
QString StockOutKind(int kind);

// The amounts, as expressions over the aliases above.
namespace Amount {
inline const QString BillCash = QStringLiteral("(D.M_XJ - D.M_ZL)"); // cash received less change
inline const QString BillBank = QStringLiteral("D.M_XY");
inline const QString BillCard = QStringLiteral("D.M_HY");            // stored-value card
inline const QString BillVoucher = QStringLiteral("D.M_DJ");
inline const QString BillFree = QStringLiteral("D.M_MD");
inline const QString LineAmount = QStringLiteral("L.CP_HJ");
inline const QString RepaidCash = QStringLiteral("H.HKM");
inline const QString RepaidBank = QStringLiteral("H.XYHKM");
inline const QString CardCash = QStringLiteral("C.SCK");
inline const QString CardBank = QStringLiteral("C.SXY");
inline const QString CardStored = QStringLiteral("C.KCK");   // put on the card
inline const QString CardRefunded = QStringLiteral("C.KYE"); // balance paid back at cancellation
inline const QString Other = QStringLiteral("S.SZ_MONEY");
inline const QString PointsCash = QStringLiteral("J.FX");
} // namespace Amount

// The source's rows from `first` (included) to `end` (excluded), both stored
// date texts, and booked by `cashier` when one is given:
// " FROM ... WHERE filter AND date >= ? AND date < ? [AND operator = ?]".
StatementBuilder &From(StatementBuilder &b, const Source &source, const QString &first, const QString &end,
                       const QString &cashier = QString());

// IFNULL(SUM(expr), 0): a sum over no rows, or over null amounts only, is 0.
QString Sum(const QString &expr);
// The sum of `expr` over the rows whose `column` equals `code`.
QString SumWhen(const QString &column, int code, const QString &expr);

} // namespace Reports::Money
