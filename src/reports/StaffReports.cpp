// The staff reports: wage bills by month and per employee, what each
// employee sold and earned from the five commission views, the commission
// analysis by position, performance by customer source and service ratings.
#include "reports/ReportCatalogue.h"

#include "staff/Rewards.h"

#include <QSqlRecord>

namespace Reports {

namespace {
const QString ServiceKind = QStringLiteral("1001");
const QString WalkIn = QStringLiteral("1002");

QString Round2(const QString &expr)
{
    return QStringLiteral("ROUND(%1, 2)").arg(expr);
}

// Columns of a detail row and its total row: ", expr AS title" for the
// details, ", expr" for the total row, and the titles.
struct Columns
{
    QString named, plain, titles;
};
Columns Sums(const QList<std::pair<QString, QString>> &columns)
{
    Columns c;
    for (const auto &[title, expr] : columns) {
        c.named += QStringLiteral(", ") + expr + QStringLiteral(" AS ") + title;
        c.plain += QStringLiteral(", ") + expr;
        c.titles += QStringLiteral(", ") + title;
    }
    return c;
}

bool OneEmployee(const BuildInput &in)
{
    return !in.conditions.allEmployees && !in.conditions.employee.isEmpty();
}

// A view's columns in their order, each quoted for a statement.
QString ViewColumns(const QSqlDatabase &db, const QString &view, const QString &alias = QString())
{
    const QSqlRecord rec = db.record(view);
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + QLatin1Char('"') + rec.fieldName(i) +
                     QLatin1Char('"');
    return names.join(QStringLiteral(", "));
}

// ---- wage bills --------------------------------------------------------------------------------

// 18 员工工资提成汇总报表: the wage bills of the months summed by month. The
// wage items come out as TEMP1..TEMP8 and take their titles from the items'
// names; an item without a name drops its column.
Statement WageByMonth(const BuildInput &in)
{
    StatementBuilder b(in);
    const QString month = QStringLiteral("FORMAT(MDATE,'yyyy年mm月')");
    b.sql(QStringLiteral("SELECT ") + month + QStringLiteral(" AS 月份, SUM(JB) AS 基本工资"));
    const QList<std::pair<const char *, const char *>> rounded{
        {"JJ", "奖金"},        {"FK", "罚款"},         {"XMTC", "项目提成"},    {"CPTC", "产品提成"},
        {"SKTC", "售卡提成"},  {"CKTC", "充值提成"},   {"HKTC", "还款提成"},    {"XMLJTC", "项目累进提成"},
        {"CPLJTC", "产品累进提成"}, {"SKLJTC", "卡累进提成"}, {"YJTC", "营业额提成"}};
    for (const auto &[column, title] : rounded)
        b.sql(QStringLiteral(", ") + Round2(QStringLiteral("SUM(") + QLatin1String(column) + QLatin1Char(')')) +
              QStringLiteral(" AS ") + QString::fromUtf8(title));
    for (int n = 1; n <= 8; ++n) b.sql(QStringLiteral(", SUM(TEMP%1) AS TEMP%1").arg(n));
    b.sql(QStringLiteral(", ") + Round2(QStringLiteral("SUM(HJ)")) + QStringLiteral(" AS 合计 FROM BASE_GZ WHERE "))
        .monthRange(QStringLiteral("MDATE"))
        .sql(QStringLiteral(" GROUP BY ") + month + QStringLiteral(" ORDER BY ") + month);
    Statement st = b.done();
    const QStringList items = Rewards::WageItemTitles(in.db);
    for (int n = 1; n <= 8; ++n) st.titles.insert(QStringLiteral("TEMP%1").arg(n), items.value(n - 1));
    return st;
}

// 20: one month's wage bills per employee by commission, highest first, then
// the total row.
Statement WageRanking(const BuildInput &in)
{
    const QList<std::pair<QString, QString>> sums{
        {QStringLiteral("服务业绩"), QStringLiteral("G.XSFW")},
        {QStringLiteral("外卖业绩"), QStringLiteral("G.XSCP")},
        {QStringLiteral("开卡业绩"), QStringLiteral("G.XSKK")},
        {QStringLiteral("存款业绩"), QStringLiteral("G.XSCK")},
        {QStringLiteral("业绩总额"),
         QStringLiteral("IFNULL(G.XSFW, 0) + IFNULL(G.XSCP, 0) + IFNULL(G.XSKK, 0) + IFNULL(G.XSCK, 0)")},
        {QStringLiteral("项目提成"), QStringLiteral("G.XMTC")},
        {QStringLiteral("产品提成"), QStringLiteral("G.CPTC")},
        {QStringLiteral("售卡提成"), QStringLiteral("G.SKTC")},
        {QStringLiteral("充值提成"), QStringLiteral("G.CKTC")},
        {QStringLiteral("提成合计"),
         QStringLiteral("IFNULL(G.XMTC, 0) + IFNULL(G.CPTC, 0) + IFNULL(G.SKTC, 0) + IFNULL(G.CKTC, 0)")},
    };
    QList<std::pair<QString, QString>> rounded;
    for (const auto &[title, expr] : sums) rounded.append({title, Round2(QStringLiteral("SUM(") + expr + QLatin1Char(')'))});
    const Columns c = Sums(rounded);
    StatementBuilder b(in);
    auto from = [&b]() -> StatementBuilder & {
        return b.sql(QStringLiteral(" FROM BASE_GZ G JOIN BASE_YG Y ON Y.BM = G.BM WHERE "))
            .inMonth(QStringLiteral("G.MDATE"));
    };
    b.sql(QStringLiteral("SELECT 0 AS 排序, G.BM AS 员工编码, Y.NAME AS 姓名") + c.named);
    from().sql(QStringLiteral(" GROUP BY G.BM, Y.NAME UNION ALL SELECT 1, '合计', NULL") + c.plain);
    from();
    Statement st = b.done();
    st.sql = Ordered(QStringLiteral("员工编码, 姓名") + c.titles, st.sql, QStringLiteral("提成合计 DESC, 员工编码"));
    return st;
}

// ---- service performance -------------------------------------------------------------------------

// The service commission lines of the period joined to their item, for the
// employee of the panel when `filtered`.
StatementBuilder &ServiceLines(StatementBuilder &b, bool filtered)
{
    b.sql(QStringLiteral(" FROM YTCFW_V V JOIN BASE_FW F ON F.BM = V.BM WHERE ")).dayRange(QStringLiteral("V.RU_DATE"));
    return filtered ? b.ofEmployee(QStringLiteral("V.YG")) : b;
}

const QString CashYJ = QStringLiteral("CASE WHEN V.KH_TYPE = '1002' THEN V.YJ ELSE 0 END");
const QString CardYJ = QStringLiteral("CASE WHEN V.KH_TYPE = '1002' THEN 0 ELSE V.YJ END");

// 33 员工服务业绩明细表: one row per service commission line, then the total row.
// The total row has no date, and the order puts rows without a date last:
// ordered on the compound itself, the detail rows come from the bills'
// date index in date order and only the lines of one moment are sorted.
Statement ServiceDetail(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT V.M_SDNO AS 手工单号, ") + NameOf(QStringLiteral("BASE_YG"), QStringLiteral("V.YG")) +
          QStringLiteral(" AS 员工姓名, V.YG AS 员工编码, V.DNO AS 消费单据号码, F.NAME AS 服务项目, ") +
          Round2(QStringLiteral("V.CP_JG")) + QStringLiteral(" AS 单价, V.CP_COU AS 数量, ") +
          MoneyText(QStringLiteral("V.CP_YH")) + QStringLiteral(" AS 折扣, ") + Round2(QStringLiteral("V.CP_HJ")) +
          QStringLiteral(" AS 销售合计, ") + Round2(CashYJ) + QStringLiteral(" AS 现金业绩, ") + Round2(CardYJ) +
          QStringLiteral(" AS 划卡业绩, V.TC_KD1 AS 点客, ") + Round2(QStringLiteral("V.TC")) +
          QStringLiteral(" AS 提成, V.RU_DATE AS 销售日期"));
    ServiceLines(b, true).sql(QStringLiteral(" UNION ALL SELECT '合计', NULL, NULL, NULL, NULL, NULL, NULL, NULL, ") +
                              Round2(QStringLiteral("SUM(V.CP_HJ)")) + QStringLiteral(", ") +
                              Round2(QStringLiteral("SUM(") + CashYJ + QLatin1Char(')')) + QStringLiteral(", ") +
                              Round2(QStringLiteral("SUM(") + CardYJ + QLatin1Char(')')) +
                              QStringLiteral(", SUM(IFNULL(V.CP_COU * V.TC_KD1, 0)), ") +
                              Round2(QStringLiteral("SUM(V.TC)")) + QStringLiteral(", NULL"));
    ServiceLines(b, true).sql(QStringLiteral(" ORDER BY 销售日期 NULLS LAST, 消费单据号码, 员工编码"));
    return b.done();
}

// 133 员工服务业绩汇总表: the service lines summed by item, then the total row,
// summed from the items' sums (the lines are read once).
Statement ServiceByItem(const BuildInput &in)
{
    const QList<std::pair<QString, QString>> sums{{QStringLiteral("数量"), QStringLiteral("V.CP_COU")},
                                                  {QStringLiteral("销售合计"), QStringLiteral("V.CP_HJ")},
                                                  {QStringLiteral("现金业绩"), CashYJ},
                                                  {QStringLiteral("划卡业绩"), CardYJ},
                                                  {QStringLiteral("提成"), QStringLiteral("V.TC")}};
    StatementBuilder b(in);
    // The lines are summed by item code, and the items' names joined to the
    // few sums (an item code names one item).
    b.sql(QStringLiteral("WITH G AS MATERIALIZED (SELECT F.NAME AS 服务项目"));
    for (int i = 0; i < sums.size(); ++i) b.sql(QStringLiteral(", X.S%1").arg(i));
    b.sql(QStringLiteral(" FROM (SELECT V.BM AS BM"));
    for (int i = 0; i < sums.size(); ++i) b.sql(QStringLiteral(", SUM(%1) AS S%2").arg(sums[i].second).arg(i));
    b.sql(QStringLiteral(" FROM YTCFW_V V WHERE ")).dayRange(QStringLiteral("V.RU_DATE")).ofEmployee(QStringLiteral("V.YG"));
    b.sql(QStringLiteral(" GROUP BY V.BM) X JOIN BASE_FW F ON F.BM = X.BM) SELECT 服务项目"));
    QString details, total, titles;
    for (int i = 0; i < sums.size(); ++i) {
        // 数量 is a plain sum, the money is rounded to the cent.
        const QString one = QStringLiteral("G.S%1").arg(i), all = QStringLiteral("SUM(G.S%1)").arg(i);
        details += QStringLiteral(", ") + (i == 0 ? one : Round2(one)) + QStringLiteral(" AS ") + sums[i].first;
        total += QStringLiteral(", ") + (i == 0 ? all : Round2(all));
        titles += QStringLiteral(", ") + sums[i].first;
    }
    b.sql(titles + QStringLiteral(" FROM (SELECT 0 AS 排序, G.服务项目") + details +
          QStringLiteral(" FROM G UNION ALL SELECT 1, '合计'") + total +
          QStringLiteral(" FROM G) ORDER BY 排序, 服务项目"));
    return b.done();
}

// 134 员工服务业绩单项统计表: the lines of one item or of every item of one
// category, by employee.
Statement ServiceOfItem(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT ") + NameOf(QStringLiteral("BASE_YG"), QStringLiteral("V.YG")) +
          QStringLiteral(" AS 员工姓名, SUM(V.CP_COU) AS 数量, ") + Round2(QStringLiteral("SUM(V.YJ)")) +
          QStringLiteral(" AS 销售合计, ") + Round2(QStringLiteral("SUM(V.TC)")) + QStringLiteral(" AS 提成"));
    // Over a few months the bills of the days are fewer than the lines of the
    // item over all years: the unary + keeps the item's index out of the plan,
    // so the date range leads. Over longer periods the item's lines lead.
    const bool shortPeriod = in.conditions.from.daysTo(in.conditions.to) <= 92;
    const QString plus = shortPeriod ? QStringLiteral("+") : QString();
    ServiceLines(b, false)
        .sql(in.conditions.byCategory ? QStringLiteral(" AND ") + plus + QStringLiteral("F.FLB = ")
                                      : QStringLiteral(" AND ") + plus + QStringLiteral("V.BM = "))
        .value(in.conditions.item)
        .sql(QStringLiteral(" GROUP BY V.YG ORDER BY V.YG"));
    return b.done();
}

// ---- products, cards, deposits, repayments ----------------------------------------------------------

// Where a card, deposit or product view's rows of the period and employee.
StatementBuilder &ViewRows(StatementBuilder &b, const QString &view)
{
    b.sql(QStringLiteral(" FROM ") + view + QStringLiteral(" V WHERE ")).dayRange(QStringLiteral("V.销售日期"));
    return b.ofEmployee(QStringLiteral("V.员工编码"));
}

// 34 员工外卖业绩明细表: every column of the product lines, then the total row
// with the sums of 现金业绩, 划卡业绩 and 提成 in their columns.
Statement ProductDetail(const BuildInput &in)
{
    StatementBuilder b(in);
    const QSqlRecord rec = in.db.record(QStringLiteral("YTCCP_VS"));
    b.sql(QStringLiteral("SELECT 0 AS 排序, ") + ViewColumns(in.db, QStringLiteral("YTCCP_VS"), QStringLiteral("V")));
    ViewRows(b, QStringLiteral("YTCCP_VS")).sql(QStringLiteral(" UNION ALL SELECT 1, '合计'"));
    for (int i = 1; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        const bool summed = QStringList{QStringLiteral("现金业绩"), QStringLiteral("划卡业绩"), QStringLiteral("提成")}
                                .contains(name);
        b.sql(summed ? QStringLiteral(", SUM(V.\"%1\")").arg(name) : QStringLiteral(", NULL"));
    }
    ViewRows(b, QStringLiteral("YTCCP_VS"));
    Statement st = b.done();
    st.sql = Ordered(ViewColumns(in.db, QStringLiteral("YTCCP_VS")), st.sql, QStringLiteral("销售日期, 单据号码"));
    return st;
}

// 35 员工售卡业绩明细表 and 36 员工存款业绩明细表: the card-opening or deposit
// lines, then the total row "合计：".
Builder CardDetail(const QString &view, const QString &amount)
{
    return [=](const BuildInput &in) {
        StatementBuilder b(in);
        b.sql(QStringLiteral("SELECT 0 AS 排序, V.员工姓名, V.员工编码, V.手工单号, V.卡号, V.卡面值, V.") + amount +
              QStringLiteral(", V.分享比率, V.业绩, V.提成, V.操作员, V.销售日期 AS 卡销售日期"));
        ViewRows(b, view).sql(QStringLiteral(" UNION ALL SELECT 1, '合计：', '', '', '', '', SUM(V.") + amount +
                              QStringLiteral("), '', SUM(IFNULL(V.业绩, 0)), SUM(IFNULL(V.提成, 0)), '', ''"));
        ViewRows(b, view);
        Statement st = b.done();
        st.sql = Ordered(QStringLiteral("员工姓名, 员工编码, 手工单号, 卡号, 卡面值, ") + amount +
                             QStringLiteral(", 分享比率, 业绩, 提成, 操作员, 卡销售日期"),
                         st.sql, QStringLiteral("卡销售日期, 员工编码"));
        return st;
    };
}

// 96 员工还款业绩明细表: every column of the repayment lines.
Statement RepaymentDetail(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT ") + ViewColumns(in.db, QStringLiteral("YTHK_VS"), QStringLiteral("V")));
    ViewRows(b, QStringLiteral("YTHK_VS")).sql(QStringLiteral(" ORDER BY V.销售日期"));
    return b.done();
}

// ---- commission lines of every kind --------------------------------------------------------------

// 53 员工提成明细表: the five kinds of commission lines of the period, the
// total row and, for one employee, the row "员工" with the name. The kinds
// are ordered on the compound itself by time, kind, then the total and name
// rows (whose time is empty): each kind's lines come from its date index in
// date order and are merged, so no sort of every line of the period is made.
Statement CommissionDetail(const BuildInput &in)
{
    const bool one = OneEmployee(in);
    // A kind: its number, view, the view's date column, and the expressions
    // of the manual number, bill, item, price, quantity, discount, money
    // and commission.
    struct Kind
    {
        int k;
        QString view, time, sdno, dno, item, price, qty, disc, yj, tc;
    };
    const QList<Kind> kinds{
        {1, QStringLiteral("YTCFW_V"), QStringLiteral("V.RU_DATE"), QStringLiteral("V.M_SDNO"), QStringLiteral("V.DNO"),
         QStringLiteral("F.NAME"), QStringLiteral("V.CP_JG"), QStringLiteral("V.CP_COU"), QStringLiteral("V.CP_YH"),
         QStringLiteral("IFNULL(V.YJ, 0)"), QStringLiteral("IFNULL(V.TC, 0)")},
        {2, QStringLiteral("YTCCP_VS"), QStringLiteral("V.销售日期"), QStringLiteral("V.手工单号"), QStringLiteral("V.单据号码"),
         QStringLiteral("V.产品名称"), QStringLiteral("V.产品售价"), QStringLiteral("V.销售数量"), QStringLiteral("V.折扣"),
         QStringLiteral("IFNULL(V.现金业绩, 0) + IFNULL(V.划卡业绩, 0)"), QStringLiteral("IFNULL(V.提成, 0)")},
        {3, QStringLiteral("YTCKK_VS"), QStringLiteral("V.销售日期"), QStringLiteral("V.手工单号"), QStringLiteral("NULL"),
         QStringLiteral("'开卡'"), QStringLiteral("V.开卡存款"), QStringLiteral("1"), QStringLiteral("1"),
         QStringLiteral("IFNULL(V.业绩, 0)"), QStringLiteral("IFNULL(V.提成, 0)")},
        {4, QStringLiteral("YTCCK_VS"), QStringLiteral("V.销售日期"), QStringLiteral("V.手工单号"), QStringLiteral("NULL"),
         QStringLiteral("'存款'"), QStringLiteral("V.存款"), QStringLiteral("1"), QStringLiteral("1"),
         QStringLiteral("IFNULL(V.业绩, 0)"), QStringLiteral("IFNULL(V.提成, 0)")},
        {5, QStringLiteral("YTHK_VS"), QStringLiteral("V.销售日期"), QStringLiteral("NULL"), QStringLiteral("NULL"),
         QStringLiteral("'还款'"), QStringLiteral("IFNULL(V.现金还款, 0) + IFNULL(V.银行卡还款, 0)"), QStringLiteral("1"),
         QStringLiteral("1"), QStringLiteral("IFNULL(V.业绩, 0)"), QStringLiteral("IFNULL(V.提成, 0)")},
    };
    StatementBuilder b(in);
    // The rows of a kind in the period, for the employee of the panel.
    auto rows = [&b](const Kind &kind) {
        if (kind.k == 1) ServiceLines(b, true);
        else ViewRows(b, kind.view);
    };
    // One employee: the service rows show their discount and money as text.
    auto shown = [one](const Kind &kind, const QString &expr) -> QString {
        const QString value = QStringLiteral("IFNULL(%1, 0)").arg(expr);
        return one && kind.k == 1 ? MoneyText(value) : Round2(value);
    };
    b.sql(QStringLiteral("SELECT 销售日期, 手工单号, 消费单据号码, 销售项目, 单价, 数量, 折扣, 业绩, 提成 FROM ("));
    for (const Kind &kind : kinds) {
        if (kind.k > 1) b.sql(QStringLiteral(" UNION ALL "));
        b.sql(QStringLiteral("SELECT 0 AS 排序, %1 AS 时间, %2 AS 种类, substr(%1, 1, 10) AS 销售日期, %3 AS 手工单号, "
                             "%4 AS 消费单据号码, %5 AS 销售项目, IFNULL(%6, 0) AS 单价, IFNULL(%7, 0) AS 数量, ")
                  .arg(kind.time)
                  .arg(kind.k)
                  .arg(kind.sdno, kind.dno, kind.item, kind.price, kind.qty) +
              shown(kind, kind.disc) + QStringLiteral(" AS 折扣, ") + shown(kind, kind.yj) + QStringLiteral(" AS 业绩, ") +
              shown(kind, kind.tc) + QStringLiteral(" AS 提成"));
        rows(kind);
    }
    // The total row: each kind summed on its own, then the kinds' sums.
    b.sql(QStringLiteral(" UNION ALL SELECT 1, NULL, NULL, '合计', NULL, NULL, NULL, NULL, SUM(L.QTY), NULL, "
                         "ROUND(SUM(L.YJ), 2), ROUND(SUM(L.TC), 2) FROM ("));
    for (const Kind &kind : kinds) {
        if (kind.k > 1) b.sql(QStringLiteral(" UNION ALL "));
        b.sql(QStringLiteral("SELECT SUM(IFNULL(%1, 0)) AS QTY, SUM(%2) AS YJ, SUM(%3) AS TC").arg(kind.qty, kind.yj, kind.tc));
        rows(kind);
    }
    b.sql(QStringLiteral(") L"));
    if (one)
        b.sql(QStringLiteral(" UNION ALL SELECT 2, NULL, NULL, '员工', (SELECT NAME FROM BASE_YG WHERE BM = "))
            .value(in.conditions.employee)
            .sql(QStringLiteral("), NULL, NULL, NULL, NULL, NULL, NULL, NULL"));
    b.sql(QStringLiteral(" ORDER BY 时间 NULLS LAST, 种类, 排序)"));
    return b.done();
}

// 51 员工提成分析表: per employee (of the chosen first position) the parts of
// the five kinds of lines of the period. The service and product lines, the
// many, are summed per employee first, so the final grouping sorts a few
// rows per employee instead of every line.
Statement CommissionAnalysis(const BuildInput &in)
{
    StatementBuilder b(in);
    // E, card, cash, service YJ, service TC, requested YJ, requested TC,
    // unrequested lines, requested lines, product YJ, product TC, card-issue
    // YJ, TC, deposit YJ, TC, repayment YJ, TC.
    b.sql(QStringLiteral(
        "SELECT Y.NAME AS 员工姓名, ROUND(SUM(X.CARD), 2) AS 划卡业绩, ROUND(SUM(X.CASH), 2) AS 现金业绩, "
        "ROUND(SUM(X.FWYJ), 2) AS 服务业绩, ROUND(SUM(X.FWTC), 2) AS 服务提成, ROUND(SUM(X.DKYJ), 2) AS 点客业绩, "
        "ROUND(SUM(X.DKTC), 2) AS 点客提成, SUM(X.FWN) + SUM(X.DKN) AS 总客数, SUM(X.FWN) AS 非点客数, "
        "SUM(X.DKN) AS 点客数, ROUND(SUM(X.CPYJ), 2) AS 外卖业绩, ROUND(SUM(X.CPTC), 2) AS 外卖提成, "
        "ROUND(SUM(X.KKYJ), 2) AS 开卡业绩, ROUND(SUM(X.KKTC), 2) AS 开卡提成, SUM(X.CKYJ) AS 存款业绩, "
        "ROUND(SUM(X.CKTC), 2) AS 存款提成, SUM(X.HKYJ) AS 还款业绩, ROUND(SUM(X.HKTC), 2) AS 还款提成, "
        "CASE WHEN SUM(X.FWN) > 0 THEN ROUND(SUM(X.FWYJ) / SUM(X.FWN), 2) ELSE 0 END AS 客单价 FROM ("
        "SELECT V.YG AS E, SUM(CASE WHEN V.KH_TYPE = '1001' THEN V.YJ ELSE 0 END) AS CARD, "
        "SUM(CASE WHEN V.KH_TYPE = '1002' THEN V.YJ ELSE 0 END) AS CASH, "
        "SUM(CASE WHEN V.TC_KD1 <> 1 THEN V.YJ ELSE 0 END) AS FWYJ, "
        "SUM(CASE WHEN V.TC_KD1 <> 1 THEN V.TC ELSE 0 END) AS FWTC, "
        "SUM(CASE WHEN V.TC_KD1 = 1 THEN V.YJ ELSE 0 END) AS DKYJ, SUM(CASE WHEN V.TC_KD1 = 1 THEN V.TC ELSE 0 END) AS DKTC, "
        "SUM(CASE WHEN V.TC_KD1 <> 1 THEN 1 ELSE 0 END) AS FWN, SUM(CASE WHEN V.TC_KD1 = 1 THEN 1 ELSE 0 END) AS DKN, "
        "0 AS CPYJ, 0 AS CPTC, 0 AS KKYJ, 0 AS KKTC, 0 AS CKYJ, 0 AS CKTC, 0 AS HKYJ, 0 AS HKTC "
        "FROM YTCFW_V V WHERE "));
    b.dayRange(QStringLiteral("V.RU_DATE")).sql(QStringLiteral(" GROUP BY V.YG"));
    b.sql(QStringLiteral(" UNION ALL SELECT V.员工编码, SUM(V.划卡业绩), SUM(V.现金业绩), 0, 0, 0, 0, 0, 0, "
                         "SUM(IFNULL(V.划卡业绩, 0) + IFNULL(V.现金业绩, 0)), SUM(V.提成), 0, 0, 0, 0, 0, 0 "
                         "FROM YTCCP_VS V WHERE "))
        .dayRange(QStringLiteral("V.销售日期"))
        .sql(QStringLiteral(" GROUP BY V.员工编码"));
    b.sql(QStringLiteral(" UNION ALL SELECT V.员工编码, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, V.业绩, V.提成, 0, 0, 0, 0 "
                         "FROM YTCKK_VS V WHERE "))
        .dayRange(QStringLiteral("V.销售日期"));
    b.sql(QStringLiteral(" UNION ALL SELECT V.员工编码, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, V.业绩, V.提成, 0, 0 "
                         "FROM YTCCK_VS V WHERE "))
        .dayRange(QStringLiteral("V.销售日期"));
    b.sql(QStringLiteral(" UNION ALL SELECT V.员工编码, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, V.业绩, V.提成 "
                         "FROM YTHK_VS V WHERE "))
        .dayRange(QStringLiteral("V.销售日期"));
    b.sql(QStringLiteral(") X JOIN BASE_YG Y ON Y.BM = X.E"));
    if (!in.conditions.allPositions) b.sql(QStringLiteral(" WHERE Y.YZW = ")).value(in.conditions.position);
    b.sql(QStringLiteral(" GROUP BY Y.BM, Y.NAME ORDER BY Y.BM"));
    return b.done();
}

// ---- customer source and ratings -------------------------------------------------------------------

// The filled staff slots (1 to 4) of the lines of the settled bills of the
// period, summed per employee code: D the bill, C the line, S.N the slot, E
// its employee code. The slot list is cross-joined after the line, so each
// bill and line is found once; empty slots are dropped before the sums (an
// employee's code is never empty), and the employees' names are joined to
// the few sums afterwards.
const QString SlotEmployee = QStringLiteral(
    "CASE S.N WHEN 1 THEN C.TC_MAN1 WHEN 2 THEN C.TC_MAN2 WHEN 3 THEN C.TC_MAN3 ELSE C.TC_MAN4 END");

StatementBuilder &StaffSlots(StatementBuilder &b, const QString &sums, const QString &where)
{
    b.sql(QStringLiteral(" FROM (SELECT ") + SlotEmployee + QStringLiteral(" AS E") + sums +
          QStringLiteral(" FROM XS_DAN D JOIN XS_CPS C ON C.DNO = D.DNO "
                         "CROSS JOIN (SELECT 1 AS N UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) S "
                         "WHERE D.DSTATUS = "))
        .value(Settled)
        .sql(QStringLiteral(" AND "))
        .dayRange(QStringLiteral("D.RU_DATE"))
        .sql(QStringLiteral(" AND ") + where + QStringLiteral(" AND ") + SlotEmployee +
             QStringLiteral(" <> '' GROUP BY E) X JOIN BASE_YG Y ON Y.BM = X.E ORDER BY Y.BM"));
    return b;
}

// 203 员工创客业绩统计: per employee the performance by the bill's customer
// source: a service line's whole total for each of its three employees, a
// product line's total by each of its four employees' shares.
Statement SourcePerformance(const BuildInput &in)
{
    StatementBuilder b(in);
    const QString amount = QStringLiteral(
        "CASE WHEN C.CP_LB = '1001' THEN C.CP_HJ ELSE C.CP_HJ * CASE S.N WHEN 1 THEN C.TC1 WHEN 2 THEN C.TC2 "
        "WHEN 3 THEN C.TC3 ELSE C.TC4 END / 100 END");
    b.sql(QStringLiteral("SELECT Y.BM AS 员工编码, Y.NAME AS 员工姓名"));
    const char *titles[] = {"正常业绩", "内创业绩", "外创业绩"};
    QString sums;
    for (int source = 0; source < 3; ++source) {
        b.sql(QStringLiteral(", ROUND(X.S%1, 2) AS ").arg(source) + QString::fromUtf8(titles[source]));
        sums += QStringLiteral(", SUM(CASE WHEN D.KLY = %1 THEN ").arg(source) + amount +
                QStringLiteral(" ELSE 0 END) AS S%1").arg(source);
    }
    StaffSlots(b, sums, QStringLiteral("(C.CP_LB = '1002' OR (C.CP_LB = '1001' AND S.N <= 3))"));
    return b.done();
}

// 500 员工服务评价统计: per employee the ratings of the slots 1 to 3 he filled.
Statement Ratings(const BuildInput &in)
{
    StatementBuilder b(in);
    const QString rating = QStringLiteral("CASE S.N WHEN 1 THEN C.PJ1 WHEN 2 THEN C.PJ2 ELSE C.PJ3 END");
    b.sql(QStringLiteral("SELECT Y.BM AS 员工编码, Y.NAME AS 员工姓名"));
    const std::pair<const char *, const char *> headings[] = {
        {"1001", "非常满意"}, {"1002", "满意"}, {"1003", "不满意"}, {"1004", "很差"}};
    QString sums;
    int n = 0;
    for (const auto &[code, title] : headings) {
        b.sql(QStringLiteral(", X.R%1 AS ").arg(n) + QString::fromUtf8(title));
        sums += QStringLiteral(", SUM(CASE WHEN ") + rating + QStringLiteral(" = '") + QLatin1String(code) +
                QStringLiteral("' THEN 1 ELSE 0 END) AS R%1").arg(n);
        ++n;
    }
    StaffSlots(b, sums, QStringLiteral("S.N <= 3"));
    return b.done();
}

} // namespace

void AddStaffReports(QList<ReportDef> &catalogue)
{
    SetBuilder(catalogue, 18, WageByMonth);
    SetBuilder(catalogue, 20, WageRanking);
    SetBuilder(catalogue, 33, ServiceDetail);
    SetBuilder(catalogue, 133, ServiceByItem);
    SetBuilder(catalogue, 134, ServiceOfItem);
    SetBuilder(catalogue, 34, ProductDetail);
    SetBuilder(catalogue, 35, CardDetail(QStringLiteral("YTCKK_VS"), QStringLiteral("开卡存款")));
    SetBuilder(catalogue, 36, CardDetail(QStringLiteral("YTCCK_VS"), QStringLiteral("存款")));
    SetBuilder(catalogue, 96, RepaymentDetail);
    SetBuilder(catalogue, 53, CommissionDetail);
    SetBuilder(catalogue, 51, CommissionAnalysis);
    SetBuilder(catalogue, 203, SourcePerformance);
    SetBuilder(catalogue, 500, Ratings);
    for (ReportDef &d : catalogue)
        if (d.no == 51)
            d.footerSums = {QStringLiteral("划卡业绩"), QStringLiteral("现金业绩"), QStringLiteral("服务业绩"),
                            QStringLiteral("服务提成"), QStringLiteral("点客提成"), QStringLiteral("外卖提成"),
                            QStringLiteral("开卡提成"), QStringLiteral("存款提成"), QStringLiteral("还款提成")};
}

} // namespace Reports
