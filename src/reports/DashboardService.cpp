/*
 * Gathers a shop's takings, guest numbers, card business and spending for one day and its month,
 * and writes them as finished text into a fixed grid. For each money source Compute makes a Pass,
 * registers the figures it wants and then runs it. The index a figure returned is the place of its
 * day value in the resulting list, with the month value right after it, so figures have to be
 * registered before the run. Debts and member totals come from two separate queries without a
 * date. The figure cells are filled after the last query has been read.
 */
#include "reports/DashboardService.h"

#include "catalogue/IncomeExpense.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Rounding.h"
#include "reports/MoneySources.h"

#include <QSqlQuery>
#include <QVariantList>

namespace Dashboard {

namespace {
using namespace Reports::Money;

// The position in each array is the table row, so the two lists, IsHeading and the row numbers in
// Compute must change together. Row 0 holds the column titles.
const char *const LeftLabels[RowCount] = {
    "营业项目", "业绩情况", "服务项目业绩", "外卖产品业绩", "服务+外卖业绩", "开卡业绩", "存款业绩",
    "客流情况", "女会员人数", "男会员人数", "会员合计", "男散客人数", "女散客人数", "散客合计",
    "开卡人数", "存款人数", "点客人数", "会员情况", "会员欠款人数", "会员欠款合计"};
const char *const RightLabels[RowCount] = {
    "营业项目", "顾客消费情况", "会员储值消费", "会员计次消费", "散客消费", "消费方式", "现金消费",
    "银行卡消费", "代金券消费", "免单消费", "会员划卡消费", "会员现金消费", "会员银行卡消费", "收支情况",
    "现金收入", "银行卡收入", "还款收入", "其他收入", "现金支出", ""};

const QString Yuan = QStringLiteral(" 元");

// One pass over a source for the day and its month: the source's rows of
// the month, each marked d when it lies in the day, then the aggregates over
// them. Every figure comes twice, day first: SUM(CASE WHEN d THEN e END) and
// SUM(e). Returns the values in that order.
class Pass
{
public:
    Pass(const QDate &day) : m_day(DateUtil::DayRange(day)), m_month(DateUtil::MonthRange(day.year(), day.month()))
    {
        m_in.conditions.from = m_in.conditions.to = day;
    }

    // A figure over the marked rows X; `aggregate` is "SUM" or "COUNT", `expr`
    // an expression over X's columns (a CASE for a narrower figure).
    int figure(const QString &expr, const QString &aggregate = QStringLiteral("SUM"))
    {
        // The CASE has no ELSE, so a row outside the day yields NULL, which both SUM and COUNT
        // skip.
        m_aggregates << QStringLiteral("%1(CASE WHEN d THEN %2 END)").arg(aggregate, expr)
                     << QStringLiteral("%1(%2)").arg(aggregate, expr);
        // Each call appends two aggregates, so the first figure gets index 0, the second 2, the
        // third 4; the month value is always at index + 1.
        return int(m_aggregates.size()) - 2;
    }

    // `columns` must give the source's columns the short names that the registered expressions
    // use, since those are evaluated outside, over X.
    QVariantList run(const QSqlDatabase &db, const Source &source, const QString &columns)
    {
        Reports::StatementBuilder b(m_in);
        b.sql(QStringLiteral("SELECT ") + m_aggregates.join(QStringLiteral(", ")) + QStringLiteral(" FROM (SELECT (") +
              source.date + QStringLiteral(" >= "))
            .value(m_day.first)
            .sql(QStringLiteral(" AND ") + source.date + QStringLiteral(" < "))
            .value(m_day.second)
            .sql(QStringLiteral(") AS d, ") + columns);
        // The two day bounds are bound before the month bounds, in the order their places appear
        // in the text. The rows are limited by the month only; the day merely marks some of them.
        From(b, source, m_month.first, m_month.second).sql(QStringLiteral(") X"));
        const Reports::Statement st = b.done();
        QSqlQuery q = Db::Exec(db, st.sql, st.values);
        QVariantList values;
        // Aggregates without GROUP BY give one row even over no rows, with SUM null and COUNT 0.
        // The padding with nulls keeps every registered index within the list.
        if (q.next())
            for (int i = 0; i < m_aggregates.size(); ++i) values << q.value(i);
        while (values.size() < m_aggregates.size()) values << QVariant();
        return values;
    }

private:
    // Half-open ranges: run tests >= first and < second, so second is the first moment after the
    // range.
    std::pair<QString, QString> m_day, m_month;
    Reports::BuildInput m_in;
    QStringList m_aggregates;
};

QString Rounded(const QString &expr)
{
    // Used inside a figure this rounds each row before the sum: two rows of 1.004 give 2.00, where
    // rounding nothing would give 2.008.
    return QStringLiteral("ROUND(%1, 2)").arg(expr);
}

// A figure as the database gives it; nothing is "0".
QString Plain(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("0") : Rounding::ShownText(v);
}

// A sum of several parts: an empty part counts 0; the sum is empty only when
// every part is.
QVariant SumOfParts(const QVariantList &parts, bool round)
{
    bool any = false;
    double sum = 0;
    for (const QVariant &p : parts) {
        if (p.isNull()) continue;
        any = true;
        sum += p.toDouble();
    }
    // A null result lets the caller tell "nothing there" from a sum of 0: {null, 5.5} gives 5.5,
    // {null, null} gives null.
    if (!any) return {};
    return round ? Rounding::JetRound(sum, 2) : sum;
}

QString MemberCountsText(const QVariant &counts, const QVariant &worth)
{
    // With both values null the text is "0 次,合 0元".
    return Plain(counts) + QStringLiteral(" 次,合 ") + Plain(worth) + QStringLiteral("元");
}
} // namespace

bool IsHeading(int row, int column)
{
    // These are the rows of the section titles in the label arrays. Compute writes no figures
    // beside them, so their other cells stay empty.
    if (column == 0) return row == 1 || row == 7 || row == 17;
    if (column == 3) return row == 1 || row == 5 || row == 13;
    return false;
}

Cells EmptyTable()
{
    Cells cells;
    for (int r = 0; r < RowCount; ++r) {
        cells[r][0] = QString::fromUtf8(LeftLabels[r]);
        cells[r][3] = QString::fromUtf8(RightLabels[r]);
    }
    for (int c : {1, 4}) cells[0][c] = QStringLiteral("当日统计");
    for (int c : {2, 5}) cells[0][c] = QStringLiteral("当月统计");
    return cells;
}

Figures Compute(const QSqlDatabase &db, const QDate &day)
{
    // The cells start as EmptyTable(), so labels and titles are already in place and only figure
    // cells are written below.
    Figures f;
    auto &cells = f.cells;
    // Both columns of a figure: left (day 1, month 2) or right (4, 5).
    auto put = [&cells](int row, int firstColumn, const QVariantList &v, int index, const QString &suffix = {}) {
        cells[row][firstColumn] = Plain(v[index]) + suffix;
        cells[row][firstColumn + 1] = Plain(v[index + 1]) + suffix;
    };

    // Sales lines, dated by the line.
    Pass lines(day);
    // A line of another kind gives NULL and adds nothing, so one read of the lines serves both
    // kinds.
    const int service = lines.figure(Rounded(QStringLiteral("CASE WHEN lb = '1001' THEN hj END")));
    const int product = lines.figure(Rounded(QStringLiteral("CASE WHEN lb = '1002' THEN hj END")));
    // The service lines flagged jc = 1, once as a quantity and once as money; both go into the one
    // cell of row 3 on the right.
    const int countUses = lines.figure(QStringLiteral("CASE WHEN lb = '1001' AND jc = 1 THEN cou END"));
    const int countValue = lines.figure(Rounded(QStringLiteral("CASE WHEN lb = '1001' AND jc = 1 THEN hj END")));
    const QVariantList l = lines.run(db, SaleLines(true),
                                     QStringLiteral("L.CP_LB AS lb, L.CP_HJ AS hj, L.CP_COU AS cou, L.JCXF AS jc"));

    // Settled bills, dated by the bill.
    Pass bills(day);
    const QString member = QStringLiteral("kh = '1001'"), walkIn = QStringLiteral("kh = '1002'");
    auto when = [](const QString &condition, const QString &expr) {
        return QStringLiteral("CASE WHEN %1 THEN %2 END").arg(condition, expr);
    };
    const int womenMembers = bills.figure(when(member, QStringLiteral("wk")));
    const int menMembers = bills.figure(when(member, QStringLiteral("mk")));
    // Added per bill, so a null in either number drops that bill here: wk 2 with mk null adds 2 to
    // the women but nothing to this total. The walk-in total works the same way.
    const int members = bills.figure(when(member, QStringLiteral("wk + mk")));
    const int menWalkIn = bills.figure(when(walkIn, QStringLiteral("mk")));
    const int womenWalkIn = bills.figure(when(walkIn, QStringLiteral("wk")));
    const int walkIns = bills.figure(when(walkIn, QStringLiteral("mk + wk")));
    // Counts bills, not lines or guests: EXISTS is 1 once, however many lines of the bill have one
    // of the three flags set.
    const int requested = bills.figure(QStringLiteral("CASE WHEN kd THEN 1 END"), QStringLiteral("COUNT"));
    const int memberDue = bills.figure(Rounded(when(member, QStringLiteral("ys"))));
    const int walkInDue = bills.figure(Rounded(when(walkIn, QStringLiteral("ys"))));
    // Received money and change stay unrounded, because their difference is rounded once, when the
    // cells are filled.
    const int received = bills.figure(QStringLiteral("xj"));
    const int change = bills.figure(QStringLiteral("zl"));
    const int bank = bills.figure(Rounded(QStringLiteral("xy")));
    const int voucher = bills.figure(Rounded(QStringLiteral("dj")));
    const int freeBills = bills.figure(Rounded(QStringLiteral("md")));
    const int card = bills.figure(Rounded(QStringLiteral("hy")));
    const int memberCash = bills.figure(Rounded(when(member, QStringLiteral("xj"))));
    const int memberBank = bills.figure(Rounded(when(member, QStringLiteral("xy"))));
    // The same column as `bank` without rounding per bill: `bank` is shown on its own, this one is
    // added to the card money first and the total rounded.
    const int bankUnrounded = bills.figure(QStringLiteral("xy"));
    const QVariantList b = bills.run(
        db, Bills(),
        QStringLiteral("D.KH_TYPE AS kh, D.C_WK AS wk, D.C_MK AS mk, D.M_YS AS ys, D.M_XJ AS xj, D.M_ZL AS zl, "
                       "D.M_XY AS xy, D.M_DJ AS dj, D.M_MD AS md, D.M_HY AS hy, "
                       "EXISTS (SELECT 1 FROM XS_CPS K WHERE K.DNO = D.DNO AND "
                       "(K.TC_KD1 = 1 OR K.TC_KD2 = 1 OR K.TC_KD3 = 1)) AS kd"));

    // Card journal: issues, deposits and cancellations.
    Pass journal(day);
    const QString issue = QStringLiteral("kst = %1").arg(CardIssue), deposit = QStringLiteral("kst = %1").arg(CardDeposit);
    // IFNULL keeps rows paid in one way only: sck 100 with sxy null counts 100, where a bare sum
    // would be null and drop the row.
    const QString paid = QStringLiteral("IFNULL(sck, 0) + IFNULL(sxy, 0)");
    const int issued = journal.figure(Rounded(when(issue, paid)));
    const int deposited = journal.figure(Rounded(when(deposit, paid)));
    const int issues = journal.figure(when(issue, QStringLiteral("1")), QStringLiteral("COUNT"));
    const int deposits = journal.figure(when(deposit, QStringLiteral("1")), QStringLiteral("COUNT"));
    // Issues and deposits together, with cash and bank apart, for the income rows 14 and 15 on the
    // right.
    const QString issueOrDeposit = QStringLiteral("kst IN (%1, %2)").arg(CardIssue).arg(CardDeposit);
    const int cardCash = journal.figure(when(issueOrDeposit, QStringLiteral("sck")));
    const int cardBank = journal.figure(when(issueOrDeposit, QStringLiteral("sxy")));
    // The kye of cancelled cards counts as money spent, in row 18 on the right.
    const int refunded = journal.figure(when(QStringLiteral("kst = %1").arg(CardCancellation), QStringLiteral("kye")));
    const QVariantList c = journal.run(db, CardJournal({CardIssue, CardDeposit, CardCancellation}),
                                       QStringLiteral("C.KST AS kst, C.SCK AS sck, C.SXY AS sxy, C.KYE AS kye"));

    Pass repayments(day);
    // No IFNULL here, unlike the card payments: a repayment with either part null adds nothing.
    const int repaid = repayments.figure(Rounded(QStringLiteral("hkm + xyhkm")));
    const QVariantList h = repayments.run(db, Repayments(), QStringLiteral("H.HKM AS hkm, H.XYHKM AS xyhkm"));

    Pass income(day);
    const int otherIncome = income.figure(Rounded(QStringLiteral("m")));
    const QVariantList i = income.run(db, OtherMoney(IncomeExpense::Income), QStringLiteral("S.SZ_MONEY AS m"));
    Pass expense(day);
    // Left unrounded, like the points cash, stock-in and refunds, since the four are summed into
    // one spending figure.
    const int otherExpense = expense.figure(QStringLiteral("m"));
    const QVariantList e = expense.run(db, OtherMoney(IncomeExpense::Expense), QStringLiteral("S.SZ_MONEY AS m"));
    Pass points(day);
    const int pointsCash = points.figure(QStringLiteral("fx"));
    const QVariantList p = points.run(db, Points(), QStringLiteral("J.FX AS fx"));
    Pass stock(day);
    const int stockIn = stock.figure(QStringLiteral("hj"));
    const QVariantList s = stock.run(db, StockInLines(), QStringLiteral("L.CP_HJ AS hj"));

    // Debts, all time: the open-debt indexes hold only the rows with a debt
    // (the + keeps the index of every bill by state out of the plan).
    QSqlQuery debts = Db::Exec(
        db, QStringLiteral("SELECT (SELECT COUNT(*) FROM XS_DAN WHERE +DSTATUS = ? AND M_KQ > 0), "
                           "(SELECT COUNT(*) FROM KHCARD_LOG WHERE KQKM > 0), "
                           "(SELECT SUM(M_KQ) FROM XS_DAN WHERE +DSTATUS = ? AND M_KQ > 0), "
                           "(SELECT SUM(KQKM) FROM KHCARD_LOG WHERE KQKM > 0)"),
        {Reports::Settled, Reports::Settled});
    // A SELECT of scalar subqueries without FROM gives exactly one row. Values 0 and 1 are counts;
    // 2 and 3 are sums, null when there is no debt.
    debts.next();
    // Members, all time.
    QSqlQuery totals = Db::Exec(
        db, QStringLiteral("SELECT (SELECT COUNT(*) FROM BASE_KH WHERE KZ = 0 AND KST IN (1, 2)), "
                           "(SELECT ROUND(SUM(IFNULL(KYE, 0)), 2) FROM BASE_KH), "
                           "(SELECT SUM(YC) FROM BASE_KH_JC), "
                           "(SELECT SUM(IFNULL(YC, 0) * IFNULL(JG, 0)) FROM BASE_KH_JC)"));
    // The state conditions apply to the member count only; balance and remaining counts run over
    // all rows of their tables.
    totals.next();

    // Everything read: fill the table.
    put(2, 1, l, service, Yuan);
    put(3, 1, l, product, Yuan);
    for (int k = 0; k < 2; ++k)
        cells[4][1 + k] =
            Rounding::PlainText(l[service + k].toDouble() + l[product + k].toDouble()) + Yuan;
    put(5, 1, c, issued, Yuan);
    put(6, 1, c, deposited, Yuan);
    put(8, 1, b, womenMembers);
    put(9, 1, b, menMembers);
    put(10, 1, b, members);
    put(11, 1, b, menWalkIn);
    put(12, 1, b, womenWalkIn);
    put(13, 1, b, walkIns);
    put(14, 1, c, issues);
    put(15, 1, c, deposits);
    put(16, 1, b, requested);
    // Counts debts rather than people: a member with two open bills and one journal debt adds 3.
    const QVariant debtors = debts.value(0).toLongLong() + debts.value(1).toLongLong();
    const QVariant owed = SumOfParts({debts.value(2), debts.value(3)}, true);
    // The debts have no date, so the day and month columns show the same values.
    for (int k = 1; k <= 2; ++k) {
        cells[18][k] = Plain(debtors);
        cells[19][k] = Plain(owed) + Yuan;
    }

    put(2, 4, b, memberDue, Yuan);
    for (int k = 0; k < 2; ++k) {
        const QVariant value = l[countValue + k];
        // Without such lines the count shows as "0" but the money stays blank: "0 次(元)".
        cells[3][4 + k] = Plain(l[countUses + k]) + QStringLiteral(" 次(") +
                          (value.isNull() ? QString() : Plain(value)) + QStringLiteral("元)");
    }
    put(4, 4, b, walkInDue, Yuan);
    for (int k = 0; k < 2; ++k) {
        // Null only when both parts are; received 100 with change null gives 100.
        const QVariant cash = b[received + k].isNull() && b[change + k].isNull()
                                  ? QVariant()
                                  : QVariant(Rounding::JetRound(b[received + k].toDouble() - b[change + k].toDouble(), 2));
        cells[6][4 + k] = Plain(cash) + Yuan;
        // Bills less change plus the cash of card issues and deposits; an
        // empty part counts 0.
        QVariant billCash;
        // Taken again from the unrounded parts so that the total is rounded once: 10.004 and card
        // cash 5.004 make 15.008, so 15.01, while starting from the rounded 10.00 would end at
        // 15.00.
        if (!cash.isNull()) billCash = b[received + k].toDouble() - b[change + k].toDouble();
        cells[14][4 + k] = Plain(SumOfParts({billCash, c[cardCash + k]}, true)) + Yuan;
        cells[15][4 + k] = Plain(SumOfParts({b[bankUnrounded + k], c[cardBank + k]}, true)) + Yuan;
        // Other expense, stock-in, card refunds and points cash; a missing part counts 0, and "0"
        // is shown when all four are missing.
        const QVariant spent = SumOfParts({e[otherExpense + k], s[stockIn + k], c[refunded + k], p[pointsCash + k]}, false);
        cells[18][4 + k] = (spent.isNull() ? QStringLiteral("0") : Rounding::Text2(spent.toDouble())) + Yuan;
    }
    put(7, 4, b, bank, Yuan);
    put(8, 4, b, voucher, Yuan);
    put(9, 4, b, freeBills, Yuan);
    put(10, 4, b, card, Yuan);
    put(11, 4, b, memberCash, Yuan);
    put(12, 4, b, memberBank, Yuan);
    put(16, 4, h, repaid, Yuan);
    put(17, 4, i, otherIncome, Yuan);

    // These three texts stand outside the grid and do not depend on `day`.
    f.members = Plain(totals.value(0));
    f.balance = Plain(totals.value(1)) + Yuan;
    f.counts = MemberCountsText(totals.value(2), totals.value(3));
    return f;
}

} // namespace Dashboard
