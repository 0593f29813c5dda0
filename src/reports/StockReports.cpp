// The stock, shelf-life, slow-moving, daily income and daily expense
// reports: stock-in and stock-out lists and summaries of a warehouse (19,
// 21, 22, 23, 30, 31), products past their shelf life (25), products not
// sold for a number of days (24), and the day-to-day income and expense
// lists and summaries (26 to 29), composed from the money sources.
#include "catalogue/IncomeExpense.h"
#include "catalogue/StockDocuments.h"
#include "core/DateUtil.h"
#include "reports/MoneySources.h"

namespace Reports {

namespace {
using namespace Money;

// The stock-out kinds that bring money in (dictionary kind 15).
constexpr int SupplierReturn = 1003; // 供应商退货
constexpr int OwnUseSale = 1005;     // 自用产品销售

// A dictionary name of a code: an empty text for an empty or unknown code.
QString DictName(int kind, const QString &column)
{
    return QStringLiteral("IFNULL((SELECT NAME FROM BASE_DICT WHERE DLB = %1 AND BM = %2), '')").arg(kind).arg(column);
}

// The name of a code, null when the code is empty.
QString NameOrNull(const QString &lookup, const QString &column)
{
    return QStringLiteral("CASE WHEN IFNULL(%1, '') = '' THEN NULL ELSE %2 END").arg(column, lookup);
}

// The day of a stored date, "yyyy-MM-dd".
QString DayOf(const QString &column)
{
    return QStringLiteral("substr(%1, 1, 10)").arg(column);
}

// ---- stock-in and stock-out of a warehouse -----------------------------------------------------

// The lines of the audited documents of one kind in the chosen warehouse
// whose day lies in the period, with their product (P) when asked.
StatementBuilder &StockFrom(StatementBuilder &b, int documentKind, bool withProduct)
{
    Source s = AuditedStockLines(documentKind);
    if (withProduct) s.from += QStringLiteral(" JOIN BASE_CP P ON P.BM = L.BM");
    From(b, s, b.input().dayStart(), b.input().dayEnd());
    return b.sql(QStringLiteral(" AND H.RU_CK = ")).value(b.input().conditions.warehouse);
}

// The titles that tell stock-in from stock-out.
struct StockTitles
{
    int documentKind;
    const char *kind, *clerk, *product, *quantity, *price;
};
const StockTitles In{StockDocuments::StockIn, "入库方式", "入库员", "入库产品名称", "入库数量", "入库价格"};
const StockTitles Out{StockDocuments::StockOut, "出库方式", "出库员", "出库产品名称", "出库数量", "出库价格"};

QString KindName(const StockTitles &t)
{
    return DictName(StockDocuments::TypeDictionary(StockDocuments::Kind(t.documentKind)), QStringLiteral("H.RU_DTYPE"));
}

// 19, 22: each line of the period.
Builder StockList(const StockTitles &t)
{
    return [t](const BuildInput &in) {
        StatementBuilder b(in);
        const bool stockIn = t.documentKind == StockDocuments::StockIn;
        b.sql(QStringLiteral("SELECT H.RU_DATE AS 日期, ") + KindName(t) + QStringLiteral(" AS ") +
              QString::fromUtf8(t.kind) + QStringLiteral(", H.RU_OPT AS ") + QString::fromUtf8(t.clerk) +
              QStringLiteral(", L.BM AS 产品编码, P.NAME AS ") + QString::fromUtf8(t.product) + QStringLiteral(", ") +
              DictName(3, QStringLiteral("L.CP_DW")) + QStringLiteral(" AS 单位, L.CP_COU AS ") +
              QString::fromUtf8(t.quantity) + QStringLiteral(", L.CP_JG AS ") + QString::fromUtf8(t.price) +
              (stockIn ? QStringLiteral(", ROUND(L.CP_HJ, 2) AS 金额合计, ") + DictName(7, QStringLiteral("H.RU_CK")) +
                             QStringLiteral(" AS 仓库")
                       : QStringLiteral(", L.CP_HJ AS 金额合计")));
        StockFrom(b, t.documentKind, true).sql(QStringLiteral(" ORDER BY H.RU_DATE, L.ID"));
        return b.done();
    };
}

// 21, 23: one row per product.
Builder StockByProduct(const StockTitles &t)
{
    return [t](const BuildInput &in) {
        StatementBuilder b(in);
        b.sql(QStringLiteral("SELECT L.BM AS 产品编码, P.NAME AS ") + QString::fromUtf8(t.product) +
              QStringLiteral(", SUM(L.CP_COU) AS ") + QString::fromUtf8(t.quantity) +
              QStringLiteral(", SUM(L.CP_HJ) AS 金额合计"));
        StockFrom(b, t.documentKind, true).sql(QStringLiteral(" GROUP BY L.BM, P.NAME ORDER BY L.BM"));
        return b.done();
    };
}

// 30, 31: one row per stock-in or stock-out kind.
Builder StockByKind(const StockTitles &t)
{
    return [t](const BuildInput &in) {
        StatementBuilder b(in);
        b.sql(QStringLiteral("SELECT ") + KindName(t) + QStringLiteral(" AS ") + QString::fromUtf8(t.kind) +
              QStringLiteral(", SUM(L.CP_COU) AS ") + QString::fromUtf8(t.quantity) +
              QStringLiteral(", SUM(L.CP_HJ) AS 金额合计"));
        StockFrom(b, t.documentKind, false).sql(QStringLiteral(" GROUP BY H.RU_DTYPE ORDER BY H.RU_DTYPE"));
        return b.done();
    };
}

// ---- shelf life and slow-moving products ----------------------------------------------------------

// 25: every stock line, of any document kind and state, made more whole
// months (Jet's month boundaries) before now than its product keeps.
Statement ShelfLife(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT L.CP_DNO AS 批次, L.BM AS 编码, P.NAME AS 产品名称, L.SC_DATE AS 生产日期, "
                         "P.FKC AS 库存, ") +
          DictName(3, QStringLiteral("L.CP_DW")) +
          QStringLiteral(" AS 单位 FROM JXC_CPS L JOIN BASE_CP P ON P.BM = L.BM "
                         "WHERE IFNULL(L.SC_DATE, '') <> '' AND P.FBZQ IS NOT NULL AND DATEDIFF('m', L.SC_DATE, "))
        .value(DateUtil::ToDb(in.now))
        .sql(QStringLiteral(") > P.FBZQ ORDER BY L.CP_DNO, L.ID"));
    return b.done();
}

// 24: the products last sold more than N days (Jet's day boundaries) before
// now; a product never sold is not listed.
Statement SlowMoving(const BuildInput &in)
{
    StatementBuilder b(in);
    const QString now = DateUtil::ToDb(in.now);
    b.sql(QStringLiteral("SELECT P.BM AS 产品编码, P.NAME AS 滞销产品名称, P.SDATE AS 上次销售时间, "
                         "DATEDIFF('d', P.SDATE, "))
        .value(now)
        .sql(QStringLiteral(") AS 滞销天数, P.FKC AS 库存, ") + DictName(3, QStringLiteral("P.FDW")) +
             QStringLiteral(" AS 单位 FROM BASE_CP P WHERE IFNULL(P.SDATE, '') <> '' AND DATEDIFF('d', P.SDATE, "))
        .value(now)
        .sql(QStringLiteral(") > "))
        .value(in.conditions.idleDays)
        .sql(QStringLiteral(" ORDER BY P.BM"));
    return b.done();
}

// ---- daily income and expense ---------------------------------------------------------------------

// One part of the income or expense rows: a source's rows of the period as
// (part, day, item, amount, operator).
struct Part
{
    Source source;
    QString item, amount, more; // `more`: a further condition on the source's rows
    bool items = false;         // the item varies from row to row (else one label)
};

// "WITH R(part, at, day, item, amount, opt) AS (...)": the parts in order,
// each row with its stored date for the order within its part.
StatementBuilder &PartRows(StatementBuilder &b, const QList<Part> &parts)
{
    b.sql(QStringLiteral("WITH R(part, at, day, item, amount, opt) AS ("));
    int key = 1;
    for (const Part &p : parts) {
        if (key > 1) b.sql(QStringLiteral(" UNION ALL "));
        b.sql(QStringLiteral("SELECT %1, ").arg(key++) + p.source.date + QStringLiteral(", ") + DayOf(p.source.date) +
              QStringLiteral(", ") + p.item +
              QStringLiteral(", ") + p.amount + QStringLiteral(", ") + p.source.operatorColumn);
        From(b, p.source, b.input().dayStart(), b.input().dayEnd());
        if (!p.more.isEmpty()) b.sql(QStringLiteral(" AND ") + p.more);
    }
    return b.sql(QStringLiteral(") "));
}

QString Label(const char *text)
{
    return QLatin1Char('\'') + QString::fromUtf8(text) + QLatin1Char('\'');
}

QList<Part> IncomeParts()
{
    const QString item =
        NameOrNull(QStringLiteral("(SELECT NAME FROM BASE_SZ WHERE BM = S.BM)"), QStringLiteral("S.BM"));
    const QString cardPaid = Amount::CardCash + QStringLiteral(" + ") + Amount::CardBank;
    return {
        {OtherMoney(IncomeExpense::Income), item, QStringLiteral("IFNULL(S.SZ_MONEY, 0)"), {}, true},
        {Bills(), Label("现金收入"), Amount::BillCash, Amount::BillCash + QStringLiteral(" > 0")},
        {Bills(), Label("银行卡收入"), Amount::BillBank, Amount::BillBank + QStringLiteral(" > 0")},
        {CardJournal({CardIssue}), Label("开卡收入"), cardPaid, {}},
        {Repayments(), Label("还款收入"), Amount::RepaidCash + QStringLiteral(" + ") + Amount::RepaidBank, {}},
        {CardJournal({CardDeposit}), Label("会员卡存款"), cardPaid, {}},
        {StockOutLines(), Label("供应商退货"), Amount::LineAmount, StockOutKind(SupplierReturn)},
        {StockOutLines(), Label("自用产品销售"), Amount::LineAmount, StockOutKind(OwnUseSale)},
    };
}

QList<Part> ExpenseParts()
{
    const QString item =
        NameOrNull(QStringLiteral("(SELECT NAME FROM BASE_SZ WHERE BM = S.BM)"), QStringLiteral("S.BM"));
    const QString kind = NameOrNull(
        QStringLiteral("(SELECT NAME FROM BASE_DICT WHERE DLB = %1 AND BM = H.RU_DTYPE)")
            .arg(StockDocuments::TypeDictionary(StockDocuments::StockIn)),
        QStringLiteral("H.RU_DTYPE"));
    return {
        {OtherMoney(IncomeExpense::Expense), item, QStringLiteral("IFNULL(S.SZ_MONEY, 0)"), {}, true},
        {StockInLines(), kind, Amount::LineAmount, {}, true},
        {Points(), Label("积分返现"), Amount::PointsCash, {}},
        {CardJournal({CardCancellation}), Label("销卡退款"), Amount::CardRefunded, {}},
    };
}

// 26, 28: every row of the parts in order, then the total row.
Builder DailyList(const QList<Part> &parts, const QString &dayTitle, const QString &itemTitle)
{
    return [=](const BuildInput &in) {
        StatementBuilder b(in);
        PartRows(b, parts).sql(QStringLiteral("SELECT ") + dayTitle + QStringLiteral(", ") + itemTitle +
                               QStringLiteral(", 金额, 操作员 FROM (SELECT part AS 排序, day AS ") + dayTitle +
                               QStringLiteral(", item AS ") + itemTitle +
                               QStringLiteral(", amount AS 金额, opt AS 操作员, at FROM R "
                                              "UNION ALL SELECT 99, '合计', '', SUM(amount), '', NULL FROM R) "
                                              "ORDER BY 排序, at"));
        return b.done();
    };
}

bool SameSource(const Part &a, const Part &b)
{
    return a.source.from == b.source.from && a.source.filter == b.source.filter && a.source.date == b.source.date;
}

// A part's sum and count of rows as columns of one pass over its source
// shared with other parts: its further condition moves into them.
QString SideBySide(const Part &p, int n)
{
    if (p.more.isEmpty()) return QStringLiteral("SUM(%1) AS A%2, COUNT(*) AS N%2").arg(p.amount).arg(n);
    return QStringLiteral("SUM(CASE WHEN %1 THEN %2 END) AS A%3, SUM(CASE WHEN %1 THEN 1 ELSE 0 END) AS N%3")
        .arg(p.more, p.amount)
        .arg(n);
}

// 27, 29: one row per item with its sum, then the total row. Each source is
// read once: neighbouring parts of one source with one label each (the
// bills' cash and bank card, the two stock-out kinds) are summed side by
// side in one pass (B1, ...) over the rows of any of them; a part whose item
// varies is summed per item. Those few rows S(part, item, amount, lines)
// give the items, an item of two parts summed from both, and the total. A
// part without rows has a row of no lines: it names no item, and the total
// of a period without rows stays null.
Builder DailySummary(const QList<Part> &parts, const QString &itemTitle)
{
    return [=](const BuildInput &in) {
        // The runs of neighbouring parts read in one pass.
        QList<QList<int>> runs;
        for (int i = 0; i < parts.size(); ++i) {
            const Part *first = runs.isEmpty() ? nullptr : &parts[runs.last().first()];
            if (first && !first->items && !parts[i].items && SameSource(*first, parts[i]))
                runs.last() << i;
            else
                runs << QList<int>{i};
        }
        StatementBuilder b(in);
        b.sql(QStringLiteral("WITH "));
        for (int r = 0; r < runs.size(); ++r) {
            if (runs[r].size() < 2) continue;
            b.sql(QStringLiteral("B%1 AS MATERIALIZED (SELECT ").arg(r));
            QStringList conditions;
            for (int i : runs[r]) {
                b.sql((i == runs[r].first() ? QString() : QStringLiteral(", ")) + SideBySide(parts[i], i));
                conditions << parts[i].more;
            }
            From(b, parts[runs[r].first()].source, in.dayStart(), in.dayEnd());
            if (!conditions.contains(QString()))
                b.sql(QStringLiteral(" AND (") + conditions.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
            b.sql(QStringLiteral("), "));
        }
        b.sql(QStringLiteral("S(part, item, amount, lines) AS MATERIALIZED ("));
        for (int r = 0; r < runs.size(); ++r) {
            for (int i : runs[r]) {
                const Part &p = parts[i];
                if (i > 0) b.sql(QStringLiteral(" UNION ALL "));
                b.sql(QStringLiteral("SELECT %1, ").arg(i + 1) + p.item);
                if (runs[r].size() > 1) {
                    b.sql(QStringLiteral(", A%1, N%1 FROM B%2").arg(i).arg(r));
                    continue;
                }
                b.sql(QStringLiteral(", SUM(") + p.amount + QStringLiteral("), COUNT(*)"));
                From(b, p.source, in.dayStart(), in.dayEnd());
                if (!p.more.isEmpty()) b.sql(QStringLiteral(" AND ") + p.more);
                if (p.items) b.sql(QStringLiteral(" GROUP BY ") + p.item);
            }
        }
        b.sql(QStringLiteral(") SELECT ") + itemTitle + QStringLiteral(", 合计金额 FROM (SELECT MIN(part) AS 排序, item AS ") +
              itemTitle +
              QStringLiteral(", SUM(amount) AS 合计金额 FROM S WHERE lines > 0 GROUP BY item "
                             "UNION ALL SELECT 99, '合计', SUM(amount) FROM S) ORDER BY 排序, ") +
              itemTitle);
        return b.done();
    };
}

void Set(QList<ReportDef> &catalogue, int no, Builder build)
{
    for (ReportDef &d : catalogue)
        if (d.no == no) d.build = std::move(build);
}
} // namespace

void AddStockReports(QList<ReportDef> &catalogue)
{
    Set(catalogue, 19, StockList(In));
    Set(catalogue, 21, StockByProduct(In));
    Set(catalogue, 22, StockList(Out));
    Set(catalogue, 23, StockByProduct(Out));
    Set(catalogue, 30, StockByKind(In));
    Set(catalogue, 31, StockByKind(Out));
    Set(catalogue, 25, ShelfLife);
    Set(catalogue, 24, SlowMoving);
    Set(catalogue, 26, DailyList(IncomeParts(), QStringLiteral("收入统计日期"), QStringLiteral("日常收入项目")));
    Set(catalogue, 27, DailySummary(IncomeParts(), QStringLiteral("日常收入项目")));
    Set(catalogue, 28, DailyList(ExpenseParts(), QStringLiteral("支出统计日期"), QStringLiteral("日常支出项目")));
    Set(catalogue, 29, DailySummary(ExpenseParts(), QStringLiteral("日常支出项目")));
}

} // namespace Reports
