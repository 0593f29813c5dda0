// The takings, reconciliation and profit reports: the shop's takings over a
// period (6), the cashier's takings (9900), profit by month (49) and guests
// and performance by month (50), all composed from the money sources.
#include "catalogue/IncomeExpense.h"
#include "core/Users.h"
#include "reports/MoneySources.h"
#include "reports/ReportService.h"

namespace Reports {

namespace {
using namespace Money;

// One item of a takings report: its label and its amount over the totals T.
struct Item
{
    const char *label;
    QString amount;
};

// "WITH ... T AS (...)": the period's sum of every amount the takings
// reports show, each source read once, in the one row T. Restricted to the
// rows booked by `cashier` when one is given; a sum over no rows is 0.
StatementBuilder &Totals(StatementBuilder &b, const QString &cashier)
{
    const QString first = b.input().dayStart(), end = b.input().dayEnd();
    auto part = [&](const QString &name, const QString &columns, const Source &source, bool more = true) {
        b.sql(name + QStringLiteral(" AS (SELECT ") + columns);
        From(b, source, first, end, cashier).sql(more ? QStringLiteral("), ") : QStringLiteral(") "));
    };
    const QString kst = QStringLiteral("C.KST");
    b.sql(QStringLiteral("WITH "));
    part(QStringLiteral("B"),
         Sum(QStringLiteral("D.M_XJ")) + QStringLiteral(" - ") + Sum(QStringLiteral("D.M_ZL")) +
             QStringLiteral(" AS cash, ") + Sum(Amount::BillBank) + QStringLiteral(" AS bank, ") + Sum(Amount::BillCard) +
             QStringLiteral(" AS card, ") + Sum(Amount::BillVoucher) + QStringLiteral(" AS voucher, ") +
             Sum(Amount::BillFree) + QStringLiteral(" AS free"),
         Bills());
    part(QStringLiteral("N"), Sum(Amount::LineAmount) + QStringLiteral(" AS counted"), CountPaidLines());
    part(QStringLiteral("H"),
         Sum(Amount::RepaidCash) + QStringLiteral(" AS repaidCash, ") + Sum(Amount::RepaidBank) +
             QStringLiteral(" AS repaidBank"),
         Repayments());
    part(QStringLiteral("C"),
         SumWhen(kst, CardIssue, Amount::CardCash) + QStringLiteral(" AS issueCash, ") +
             SumWhen(kst, CardIssue, Amount::CardBank) + QStringLiteral(" AS issueBank, ") +
             SumWhen(kst, CardDeposit, Amount::CardCash) + QStringLiteral(" AS depositCash, ") +
             SumWhen(kst, CardDeposit, Amount::CardBank) + QStringLiteral(" AS depositBank, ") +
             Sum(QStringLiteral("CASE WHEN C.KST IN (%1, %2) THEN %3 END")
                     .arg(CardIssue)
                     .arg(CardDeposit)
                     .arg(Amount::CardStored)) +
             QStringLiteral(" AS stored, ") + SumWhen(kst, CardCancellation, Amount::CardRefunded) +
             QStringLiteral(" AS refunded"),
         CardJournal({CardIssue, CardDeposit, CardCancellation}));
    part(QStringLiteral("I"), Sum(Amount::Other) + QStringLiteral(" AS otherIncome"), OtherMoney(IncomeExpense::Income));
    part(QStringLiteral("E"), Sum(Amount::Other) + QStringLiteral(" AS otherExpense"), OtherMoney(IncomeExpense::Expense));
    part(QStringLiteral("P"), Sum(Amount::PointsCash) + QStringLiteral(" AS points"), Points());
    part(QStringLiteral("S"), Sum(Amount::LineAmount) + QStringLiteral(" AS stockIn"), StockInLines());
    return b.sql(QStringLiteral("T AS MATERIALIZED (SELECT * FROM B, N, H, C, I, E, P, S) "));
}

// The cash and bank-card takings of every kind, as report 6 adds them.
const QString CashAndBank = QStringLiteral(
    "(T.cash + T.bank + T.repaidCash + T.repaidBank + T.issueCash + T.issueBank + T.depositCash + T.depositBank)");
// Income, expense and profit as report 9900 derives them.
const QString Income = QStringLiteral("(") + CashAndBank + QStringLiteral(" + T.otherIncome)");
const QString Expense = QStringLiteral("(T.otherExpense + T.stockIn + T.points + T.refunded)");

// The items in the order given, one row each, in two columns.
StatementBuilder &ItemRows(StatementBuilder &b, const QList<Item> &items, const QString &labelTitle,
                           const QString &amountTitle)
{
    int key = 0;
    for (const Item &item : items) {
        if (key) b.sql(QStringLiteral(" UNION ALL "));
        b.sql(QStringLiteral("SELECT %1 AS 排序, '").arg(key++) + QString::fromUtf8(item.label) +
              QStringLiteral("' AS ") + labelTitle + QStringLiteral(", ") + item.amount + QStringLiteral(" AS ") +
              amountTitle + QStringLiteral(" FROM T"));
    }
    return b;
}

QString Rounded(const QString &expr)
{
    return QStringLiteral("ROUND(%1, 2)").arg(expr);
}

// 6 营业收入对帐报表: fifteen items over the period, as text with two
// decimals except the rounded ones.
Statement Takings(const BuildInput &in)
{
    StatementBuilder b(in);
    auto text = [](const QString &column) { return MoneyText(QStringLiteral("T.") + column); };
    const QList<Item> items{
        {"消费现金收入", text(QStringLiteral("cash"))},
        {"消费银行卡收入", text(QStringLiteral("bank"))},
        {"现金还款收入", text(QStringLiteral("repaidCash"))},
        {"银行卡还款收入", text(QStringLiteral("repaidBank"))},
        {"开卡现金收入", text(QStringLiteral("issueCash"))},
        {"开卡银行卡收入", text(QStringLiteral("issueBank"))},
        {"存款现金收入", text(QStringLiteral("depositCash"))},
        {"存款银行卡收入", text(QStringLiteral("depositBank"))},
        {"卡内存入", text(QStringLiteral("stored"))},
        {"现金银行卡合计", Rounded(CashAndBank)},
        {"划卡储值收入", text(QStringLiteral("card"))},
        {"划卡计次收入", text(QStringLiteral("counted"))},
        {"免单", text(QStringLiteral("free"))},
        {"其它收入", Rounded(QStringLiteral("T.otherIncome"))},
        {"代金券收入", Rounded(QStringLiteral("T.voucher"))},
    };
    Totals(b, QString());
    const QString label = QStringLiteral("营业对帐项目类别"), amount = QStringLiteral("收入元");
    ItemRows(b, items, label, amount);
    Statement st = b.done();
    // The WITH clause stays in front of the wrapping select.
    const int body = st.sql.indexOf(QStringLiteral("SELECT 0 AS 排序"));
    st.sql = st.sql.left(body) + Ordered(label + QStringLiteral(", ") + amount, st.sql.mid(body));
    return st;
}

// Whose takings 9900 shows: everyone's (empty) for the administrator with
// "全部", the cashier he chose otherwise; any other user his own, whatever
// the conditions say.
QString CashierOf(const BuildInput &in)
{
    if (in.userId != Users::AdministratorID) return in.user;
    return in.conditions.allCashiers ? QString() : in.conditions.cashier;
}

// 9900 收银员结账报表: the takings of everyone or of one cashier, with the
// derived totals and, for one cashier, his name last.
Statement CashierTakings(const BuildInput &in)
{
    StatementBuilder b(in);
    const QString cashier = CashierOf(in);
    const bool one = !cashier.isEmpty();
    auto r = [](const QString &column) { return Rounded(QStringLiteral("T.") + column); };
    const Item cash{"消费现金-收入", r(QStringLiteral("cash"))}, bank{"消费银行卡-收入", r(QStringLiteral("bank"))},
        repaidCash{"欠款现金还款-收入", r(QStringLiteral("repaidCash"))},
        repaidBank{"欠款银行卡还款-收入", r(QStringLiteral("repaidBank"))},
        issueCash{"开卡现金-收入", r(QStringLiteral("issueCash"))},
        issueBank{"开卡银行卡-收入", r(QStringLiteral("issueBank"))},
        depositCash{"存款现金-收入", r(QStringLiteral("depositCash"))},
        depositBank{"存款银行卡-收入", r(QStringLiteral("depositBank"))}, stored{"卡内存入", r(QStringLiteral("stored"))},
        card{"划卡储值收入", r(QStringLiteral("card"))}, counted{"划卡计次收入", r(QStringLiteral("counted"))},
        free{"免单", r(QStringLiteral("free"))}, otherIncome{"其它日常收入", r(QStringLiteral("otherIncome"))},
        voucher{"代金券收入", r(QStringLiteral("voucher"))}, income{"现金银行卡合计-收入", Rounded(Income)},
        expense{"其它日常支出", Rounded(Expense)}, cashOut{"现金合计-支出", Rounded(Expense)},
        profit{"毛利", Rounded(Income + QStringLiteral(" - ") + Expense)};
    const QList<Item> items =
        one ? QList<Item>{cash,   bank,    repaidCash,  repaidBank, issueCash, issueBank, depositCash,
                          stored, depositBank, free,   card,       counted,   otherIncome, voucher,
                          income, expense, cashOut,     profit}
            : QList<Item>{cash,    bank,    repaidCash,  repaidBank, issueCash, issueBank, depositCash,
                          depositBank, stored, card,   counted,    free,      otherIncome, voucher,
                          income,  expense, cashOut,     profit};
    Totals(b, cashier);
    const QString label = QStringLiteral("收银员营业对帐项目类别"), amount = QStringLiteral("金额");
    ItemRows(b, items, label, amount);
    if (one)
        b.sql(QStringLiteral(" UNION ALL SELECT %1, '收银员', ").arg(items.size()))
            .value(cashier)
            .sql(QStringLiteral(" FROM TMP"));
    Statement st = b.done();
    const int body = st.sql.indexOf(QStringLiteral("SELECT 0 AS 排序"));
    st.sql = st.sql.left(body) + Ordered(label + QStringLiteral(", ") + amount, st.sql.mid(body));
    return st;
}

// "M(mon) AS (...)": every month "yyyy-mm" of the chosen range, counted up
// by the statement itself from the first to the last (none when the last
// lies before the first), so a range of any length is one short statement.
// Follows "WITH RECURSIVE ".
StatementBuilder &Months(StatementBuilder &b)
{
    const Conditions &c = b.input().conditions;
    const QString first = MonthText(c.fromMonth), last = MonthText(c.toMonth);
    b.sql(QStringLiteral("M(mon) AS (SELECT ")).value(first).sql(QStringLiteral(" WHERE "));
    b.value(first).sql(QStringLiteral(" <= ")).value(last);
    b.sql(QStringLiteral(" UNION ALL SELECT strftime('%Y-%m', mon || '-01', '+1 month') FROM M WHERE mon < "));
    return b.value(last).sql(QStringLiteral(")"));
}

// One source's rows of the month range as "month, columns". Dates are stored
// as "yyyy-MM-dd HH:mm:ss", so the month is the text's first seven characters.
StatementBuilder &MonthRows(StatementBuilder &b, const Source &source, const QString &columns)
{
    b.sql(QStringLiteral("SELECT substr(") + source.date + QStringLiteral(", 1, 7) AS mon, ") + columns);
    return From(b, source, b.input().monthStart(), b.input().monthEnd());
}

// 49 利润分析报表: income R and expense C of every source row by month,
// then the unrounded total. A row whose expression has a null part adds
// nothing.
Statement Profit(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("WITH RECURSIVE "));
    Months(b).sql(QStringLiteral(", U(mon, r, c) AS ("));
    MonthRows(b, Bills(), QStringLiteral("D.M_XY + D.M_XJ - D.M_ZL, NULL")).sql(QStringLiteral(" UNION ALL "));
    MonthRows(b, Repayments(), QStringLiteral("H.HKM + H.XYHKM, NULL")).sql(QStringLiteral(" UNION ALL "));
    MonthRows(b, CardJournal({CardIssue, CardDeposit}), QStringLiteral("C.SCK + C.SXY, NULL"))
        .sql(QStringLiteral(" UNION ALL "));
    MonthRows(b, OtherMoney(IncomeExpense::Income), QStringLiteral("S.SZ_MONEY, NULL")).sql(QStringLiteral(" UNION ALL "));
    MonthRows(b, OtherMoney(IncomeExpense::Expense), QStringLiteral("NULL, S.SZ_MONEY")).sql(QStringLiteral(" UNION ALL "));
    MonthRows(b, StockInLines(), QStringLiteral("NULL, L.CP_HJ")).sql(QStringLiteral(" UNION ALL "));
    MonthRows(b, Points(), QStringLiteral("NULL, J.FX")).sql(QStringLiteral(" UNION ALL "));
    MonthRows(b, CardJournal({CardCancellation}), QStringLiteral("NULL, C.KYE"));
    b.sql(QStringLiteral("), G AS (SELECT mon, SUM(r) AS r, SUM(c) AS c FROM U GROUP BY mon) "
                         "SELECT 统计月份, 店面营业收入, 店面营业支出, 店面营业利润 FROM ("
                         "SELECT 0 AS 排序, M.mon AS 统计月份, ROUND(IFNULL(G.r, 0), 2) AS 店面营业收入, "
                         "ROUND(IFNULL(G.c, 0), 2) AS 店面营业支出, ROUND(IFNULL(G.r, 0) - IFNULL(G.c, 0), 2) AS 店面营业利润 "
                         "FROM M LEFT JOIN G ON G.mon = M.mon "
                         "UNION ALL SELECT 1, '合计', IFNULL(SUM(G.r), 0), IFNULL(SUM(G.c), 0), "
                         "IFNULL(SUM(G.r), 0) - IFNULL(SUM(G.c), 0) FROM M JOIN G ON G.mon = M.mon) "
                         "ORDER BY 排序, 统计月份"));
    return b.done();
}

// 50 客流业绩分析报表: guests, service and product lines, card issues and
// deposits by month, and the service money per guest.
Statement Performance(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("WITH RECURSIVE "));
    Months(b).sql(QStringLiteral(", U(mon, guests, service, product, issue, deposit) AS ("));
    MonthRows(b, Bills(), QStringLiteral("D.C_WK + D.C_MK, NULL, NULL, NULL, NULL")).sql(QStringLiteral(" UNION ALL "));
    MonthRows(b, SaleLines(),
              QStringLiteral("NULL, CASE WHEN L.CP_LB = '1001' THEN L.CP_HJ END, "
                             "CASE WHEN L.CP_LB = '1002' THEN L.CP_HJ END, NULL, NULL"))
        .sql(QStringLiteral(" UNION ALL "));
    MonthRows(b, CardJournal({CardIssue, CardDeposit}),
              QStringLiteral("NULL, NULL, NULL, %1, %2")
                  .arg(QStringLiteral("CASE WHEN C.KST = %1 THEN C.SCK + C.SXY END").arg(CardIssue),
                       QStringLiteral("CASE WHEN C.KST = %1 THEN C.SCK + C.SXY END").arg(CardDeposit)));
    b.sql(QStringLiteral("), G AS (SELECT mon, IFNULL(SUM(guests), 0) AS guests, IFNULL(SUM(service), 0) AS service, "
                         "IFNULL(SUM(product), 0) AS product, IFNULL(SUM(issue), 0) AS issue, "
                         "IFNULL(SUM(deposit), 0) AS deposit FROM U GROUP BY mon) "
                         "SELECT M.mon AS 统计月份, IFNULL(G.guests, 0) AS 总客数量, "
                         "ROUND(IFNULL(G.service, 0), 2) AS 服务业绩, ROUND(IFNULL(G.product, 0), 2) AS 产品业绩, "
                         "ROUND(IFNULL(G.issue, 0), 2) AS 开卡业绩, ROUND(IFNULL(G.deposit, 0), 2) AS 存款业绩, "
                         "CASE WHEN IFNULL(G.guests, 0) = 0 THEN 0 ELSE ROUND(G.service / G.guests, 2) END AS 客单价 "
                         "FROM M LEFT JOIN G ON G.mon = M.mon ORDER BY M.mon"));
    return b.done();
}

void Set(QList<ReportDef> &catalogue, int no, Builder build)
{
    for (ReportDef &d : catalogue)
        if (d.no == no) d.build = std::move(build);
}
} // namespace

void AddMoneyReports(QList<ReportDef> &catalogue)
{
    Set(catalogue, 6, Takings);
    Set(catalogue, 9900, CashierTakings);
    Set(catalogue, 49, Profit);
    Set(catalogue, 50, Performance);
}

} // namespace Reports
