// The sales reports: what the front desk sold, from the settled bills.
#include "reports/ReportCatalogue.h"

namespace Reports {

namespace {
// The day of a bill as text, used both as the shown value and as the grouping key; year first, so
// sorting the text sorts by date. It names the alias D, so XS_DAN must be joined under that
// letter.
const QString Day = QStringLiteral("FORMAT(D.RU_DATE,'yyyy-mm-dd')");

// The settled bills of the period, for a WHERE clause on XS_DAN D.
StatementBuilder &SettledIn(StatementBuilder &b)
{
    // Each call binds three values, the status and the two day bounds, so a statement with a
    // detail part and a total part calls it once for each and binds six. The text starts without
    // AND: what stands before it must end in WHERE or AND.
    return b.sql(QStringLiteral("D.DSTATUS = ")).value(Settled).sql(QStringLiteral(" AND ")).dayRange(
        QStringLiteral("D.RU_DATE"));
}

// 1 营业日消费明细报表(按单据): one row per settled bill of the period by bill
// number, then the total row.
Statement BillList(const BuildInput &in)
{
    StatementBuilder b(in);
    // The columns of the outer SELECT. 排序 is left out, so it orders the rows without being shown.
    const QString columns = QStringLiteral(
        "消费单据号码, 操作员名称, 客户名称, 客户类型, 会员卡类型, 卡名称, 消费服务, 购买产品, 消费合计, 计次合计, "
        "优惠, 应收, 现金收入, 银行卡收入, 会员卡消费, 代金券, 积分抵现, 欠款, 免单, 备注, 手工单, 合单");
    b.sql(QStringLiteral("SELECT 0 AS 排序, D.DNO AS 消费单据号码, D.RU_MAN AS 操作员名称, D.KH_NAME AS 客户名称, ") +
          CustomerTypeSql(QStringLiteral("D.KH_TYPE")) + QStringLiteral(" AS 客户类型, ") +
          CardKindSql(QStringLiteral("D.JS_TYPE")) + QStringLiteral(" AS 会员卡类型, ") +
          NameOf(QStringLiteral("BASE_CARD"), QStringLiteral("D.HYCARD")) +
          QStringLiteral(" AS 卡名称, D.M_FWS AS 消费服务, D.M_CPS AS 购买产品, ") + MoneyText(QStringLiteral("D.M_HJ")) +
          QStringLiteral(" AS 消费合计, D.M_JC AS 计次合计, D.M_YH AS 优惠, D.M_YS AS 应收, D.M_XJ - D.M_ZL AS 现金收入, "
                         "D.M_XY AS 银行卡收入, D.M_HY AS 会员卡消费, D.M_DJ AS 代金券, D.M_DX AS 积分抵现, D.M_KQ AS 欠款, "
                         "D.M_MD AS 免单, D.RU_MEMO AS 备注, D.M_SDNO AS 手工单, D.HSDNO AS 合单 "
                         "FROM XS_DAN D WHERE "));
    // UNION ALL matches columns by position, so this part must give 23 values in the order of the
    // first part. The number of bills lands under 操作员名称 and the other text columns stay blank. An
    // aggregate without GROUP BY returns one row even when no bill matches, so the total row
    // appears for an empty period too.
    SettledIn(b).sql(QStringLiteral(
        " UNION ALL SELECT 1, '合计', COUNT(*), '', '', '', '', ROUND(SUM(D.M_FWS), 2), ROUND(SUM(D.M_CPS), 2), "
        "ROUND(SUM(D.M_HJ), 2), SUM(D.M_JC), ROUND(SUM(D.M_YH), 2), ROUND(SUM(D.M_YS), 2), "
        "ROUND(SUM(D.M_XJ - D.M_ZL), 2), ROUND(SUM(D.M_XY), 2), ROUND(SUM(D.M_HY), 2), ROUND(SUM(D.M_DJ), 2), "
        "SUM(D.M_DX), SUM(D.M_KQ), SUM(D.M_MD), NULL, NULL, NULL FROM XS_DAN D WHERE "));
    SettledIn(b);
    Statement st = b.done();
    // The wrapping adds no "?", so the values bound so far still line up.
    st.sql = Ordered(columns, st.sql, QStringLiteral("消费单据号码"));
    return st;
}

// 2 and 3: the bills with something to pay (M_YS above 0) by day or month.
Statement DaySummary(const BuildInput &in)
{
    StatementBuilder b(in);
    // Title and expression of each sum, kept together because the loop below writes both parts
    // from this list: a new entry reaches the detail rows, the total row and the outer column list
    // at once, in the same place. 消费合计 adds M_FWS and M_CPS here, while MonthSummary() sums M_HJ,
    // so a change to one does not carry over to the other.
    const QList<std::pair<QString, QString>> sums{
        {QStringLiteral("顾客人数"), QStringLiteral("SUM(D.C_WK + D.C_MK)")},
        {QStringLiteral("消费服务"), MoneyText(QStringLiteral("SUM(D.M_FWS)"))},
        {QStringLiteral("购买产品"), MoneyText(QStringLiteral("SUM(D.M_CPS)"))},
        {QStringLiteral("消费合计"), MoneyText(QStringLiteral("SUM(D.M_FWS + D.M_CPS)"))},
        {QStringLiteral("优惠"), MoneyText(QStringLiteral("SUM(D.M_YH)"))},
        {QStringLiteral("应收"), MoneyText(QStringLiteral("SUM(D.M_YS)"))},
        {QStringLiteral("现金"), MoneyText(QStringLiteral("SUM(D.M_XJ) - SUM(D.M_ZL)"))},
        {QStringLiteral("会员卡"), MoneyText(QStringLiteral("SUM(D.M_HY)"))},
        {QStringLiteral("银行卡"), MoneyText(QStringLiteral("SUM(D.M_XY)"))},
        {QStringLiteral("代金券"), MoneyText(QStringLiteral("SUM(D.M_DJ)"))},
        {QStringLiteral("免单"), MoneyText(QStringLiteral("SUM(D.M_MD)"))},
    };
    QString detail, total, titles = QStringLiteral("客户消费日期");
    for (const auto &[title, expr] : sums) {
        detail += QStringLiteral(", ") + expr + QStringLiteral(" AS ") + title;
        total += QStringLiteral(", ") + expr;
        titles += QStringLiteral(", ") + title;
    }
    b.sql(QStringLiteral("SELECT 0 AS 排序, ") + Day + QStringLiteral(" AS 客户消费日期") + detail +
          QStringLiteral(" FROM XS_DAN D WHERE D.M_YS > 0 AND "));
    // The total is computed again from the bills and not from the day rows, so its part must
    // repeat the same conditions, M_YS above 0 included, to cover the same bills.
    SettledIn(b).sql(QStringLiteral(" GROUP BY ") + Day + QStringLiteral(" UNION ALL SELECT 1, '合计'") + total +
                     QStringLiteral(" FROM XS_DAN D WHERE D.M_YS > 0 AND "));
    SettledIn(b);
    Statement st = b.done();
    st.sql = Ordered(titles, st.sql, QStringLiteral("客户消费日期"));
    return st;
}

Statement MonthSummary(const BuildInput &in)
{
    StatementBuilder b(in);
    const QString month = QStringLiteral("FORMAT(D.RU_DATE,'yyyy-mm')");
    // Called once for the detail part and once for the total part, binding three values each time.
    // The return type has to be written out: a deduced one would drop the reference, and the text
    // chained after where() would go into a copy of the builder and be lost.
    auto where = [&b]() -> StatementBuilder & {
        return b.sql(QStringLiteral(" FROM XS_DAN D WHERE D.M_YS > 0 AND D.DSTATUS = "))
            .value(Settled)
            .sql(QStringLiteral(" AND "))
            .monthRange(QStringLiteral("D.RU_DATE"));
    };
    b.sql(QStringLiteral("SELECT 0 AS 排序, ") + month +
          QStringLiteral(" AS 客户消费月份, SUM(D.C_WK + D.C_MK) AS 顾客人数, ") +
          MoneyText(QStringLiteral("SUM(D.M_FWS)")) + QStringLiteral(" AS 消费服务, ") +
          MoneyText(QStringLiteral("SUM(D.M_CPS)")) + QStringLiteral(" AS 购买产品, ") +
          MoneyText(QStringLiteral("SUM(D.M_HJ)")) + QStringLiteral(" AS 消费合计, ") +
          MoneyText(QStringLiteral("SUM(D.M_YH)")) + QStringLiteral(" AS 优惠, ROUND(SUM(D.M_YS), 2) AS 应收, ") +
          MoneyText(QStringLiteral("SUM(D.M_XJ) - SUM(D.M_ZL)")) + QStringLiteral(" AS 现金, ") +
          MoneyText(QStringLiteral("SUM(D.M_HY)")) +
          QStringLiteral(" AS 会员卡, SUM(D.M_XY) AS 银行卡, SUM(D.M_DJ) AS 代金券, SUM(D.M_MD) AS 免单"));
    where().sql(QStringLiteral(" GROUP BY ") + month + QStringLiteral(" UNION ALL SELECT 1, '合计'"));
    // These eleven expressions must stay in the order of the detail columns after the month, since
    // the union pairs them by position. Unlike DaySummary(), the two parts are written separately
    // here, so a new column has to be added to both and to the list given to Ordered().
    for (const char *e : {"SUM(D.C_WK + D.C_MK)", "SUM(D.M_FWS)", "SUM(D.M_CPS)", "SUM(D.M_HJ)", "SUM(D.M_YH)",
                          "SUM(D.M_YS)", "SUM(D.M_XJ) - SUM(D.M_ZL)", "SUM(D.M_HY)", "SUM(D.M_XY)", "SUM(D.M_DJ)",
                          "SUM(D.M_MD)"})
        b.sql(QStringLiteral(", ") + MoneyText(QString::fromLatin1(e)));
    where();
    Statement st = b.done();
    st.sql = Ordered(QStringLiteral("客户消费月份, 顾客人数, 消费服务, 购买产品, 消费合计, 优惠, 应收, 现金, 会员卡, "
                                    "银行卡, 代金券, 免单"),
                     st.sql, QStringLiteral("客户消费月份"));
    return st;
}

// The lines of the settled bills of the period of one kind ("1001" services,
// "1002" products) joined to their item (I) and, with a category, to it (C).
struct LineSource
{
    QString kind;     // CP_LB
    QString table;    // BASE_FW or BASE_CP
    int categoryType; // BASE_LB.FTYPE, 0: no category
};

// Appends everything from FROM to the end of the WHERE clause; the caller adds its SELECT before
// and its GROUP BY after. `extraWhere` must be empty or end in "AND ", because the conditions of
// SettledIn() follow it directly. The inner joins leave out a line whose item, or category if one
// is asked for, does not exist.
StatementBuilder &LinesFrom(StatementBuilder &b, const LineSource &src, const QString &extraWhere = QString())
{
    b.sql(QStringLiteral(" FROM XS_CPS L JOIN XS_DAN D ON D.DNO = L.DNO JOIN ") + src.table +
          QStringLiteral(" I ON I.BM = L.BM"));
    // The join stands before WHERE in the text, so the category type is bound ahead of the line
    // kind.
    if (src.categoryType)
        b.sql(QStringLiteral(" JOIN BASE_LB C ON C.BM = I.FLB AND C.FTYPE = ")).value(src.categoryType);
    b.sql(QStringLiteral(" WHERE L.CP_LB = ")).value(src.kind).sql(QStringLiteral(" AND ") + extraWhere);
    return SettledIn(b);
}

// "S AS (...)": the lines of one kind of the settled bills of the period
// summed by item code (q quantity, cash walk-in money, card member money),
// so the items and their names are read once per item, not once per line.
// Follows "WITH ".
StatementBuilder &LinesByItem(StatementBuilder &b, const LineSource &src, const QString &extraWhere = QString())
{
    // One unit sold to a walk-in customer for 30 and one each to two members for 50 and 20 give q
    // 3, cash 30 and card 70. A line with any other customer type counts in q but in neither sum
    // of money.
    b.sql(QStringLiteral("S AS (SELECT L.BM, SUM(L.CP_COU) AS q, "
                         "SUM(CASE WHEN D.KH_TYPE = '1002' THEN L.CP_HJ ELSE 0 END) AS cash, "
                         "SUM(CASE WHEN D.KH_TYPE = '1001' THEN L.CP_HJ ELSE 0 END) AS card "
                         "FROM XS_CPS L JOIN XS_DAN D ON D.DNO = L.DNO WHERE L.CP_LB = "))
        .value(src.kind)
        .sql(QStringLiteral(" AND ") + extraWhere);
    return SettledIn(b).sql(QStringLiteral(" GROUP BY L.BM)"));
}

// ", N AS MATERIALIZED (...)": the sums of S by the item's name, or by its
// category's; lines whose item (or category) is missing count nowhere.
StatementBuilder &ByName(StatementBuilder &b, const LineSource &src)
{
    // This name is both the shown column and the grouping key, so two items of the same name end
    // up in one row.
    const QString name = src.categoryType ? QStringLiteral("C.NAME") : QStringLiteral("I.NAME");
    // ItemSummary() and CountSummary() read N twice, for the rows and for the total; MATERIALIZED
    // has it computed once for both. It reads S, so LinesByItem() must have been called on the
    // same builder just before.
    b.sql(QStringLiteral(", N AS MATERIALIZED (SELECT ") + name +
          QStringLiteral(" AS name, SUM(S.q) AS q, SUM(S.cash) AS cash, SUM(S.card) AS card FROM S JOIN ") +
          src.table + QStringLiteral(" I ON I.BM = S.BM"));
    if (src.categoryType)
        b.sql(QStringLiteral(" JOIN BASE_LB C ON C.BM = I.FLB AND C.FTYPE = ")).value(src.categoryType);
    // Closes the last entry of the WITH list without a comma, so the main SELECT has to follow
    // directly.
    return b.sql(QStringLiteral(" GROUP BY ") + name + QStringLiteral(") "));
}

// 4, 5, 20114, 20115: quantity and money by name, walk-in lines as cash and
// member lines as card; the total row adds up the names.
Builder ItemSummary(const LineSource &src, const QString &nameTitle, const QString &cashTitle,
                    const QString &cardTitle)
{
    // Everything is captured by copy, because the builder is kept in the catalogue and runs long
    // after the titles passed to this function are gone.
    return [=](const BuildInput &in) {
        StatementBuilder b(in);
        b.sql(QStringLiteral("WITH "));
        LinesByItem(b, src);
        ByName(b, src);
        Statement st = b.done();
        // Appended after done(), which works because every "?" stands in the WITH part and the
        // text added here has none. The total sums the raw numbers of N and formats the result
        // once, so it does not add up formatted texts. Items that ByName() left out are missing
        // from the rows and the total alike.
        st.sql += Ordered(nameTitle + QStringLiteral(", 数量, ") + cashTitle + QStringLiteral(", ") + cardTitle,
                          QStringLiteral("SELECT 0 AS 排序, name AS ") + nameTitle + QStringLiteral(", q AS 数量, ") +
                              MoneyText(QStringLiteral("cash")) + QStringLiteral(" AS ") + cashTitle +
                              QStringLiteral(", ") + MoneyText(QStringLiteral("card")) + QStringLiteral(" AS ") +
                              cardTitle + QStringLiteral(" FROM N UNION ALL SELECT 1, '合计', SUM(q), ") +
                              MoneyText(QStringLiteral("SUM(cash)")) + QStringLiteral(", ") +
                              MoneyText(QStringLiteral("SUM(card)")) + QStringLiteral(" FROM N"),
                          nameTitle);
        return st;
    };
}

// 41, 400, 441: one row per line, then the total row. The lines are read
// once, into R, for both; the customer's name is looked up once per bill,
// the item's and the employees' once per line.
Builder LineList(const LineSource &src, bool countPaidOnly, bool countColumn, bool sumOfRounded)
{
    return [=](const BuildInput &in) {
        StatementBuilder b(in);
        const QString itemTitle = src.kind == QLatin1String("1001") ? QStringLiteral("服务名称")
                                                                    : QStringLiteral("产品名称");
        // Ends in AND, or is empty, because SettledIn() continues the same WHERE clause.
        const QString where = countPaidOnly ? QStringLiteral("L.JCXF = 1 AND ") : QString();
        // 行号 carries the line's ID through R so that the lines of one bill keep a fixed order; it
        // is used for sorting and never shown.
        b.sql(QStringLiteral("WITH R AS MATERIALIZED (SELECT L.ID AS 行号, ") + Day +
              QStringLiteral(" AS 客户销售日期, D.DNO AS 客户收银单号, IFNULL(K.NAME, '') AS 客户姓名, "
                             "D.CARDNO AS 会员卡号, ") +
              CardKindSql(QStringLiteral("D.JS_TYPE")) + QStringLiteral(" AS 会员卡类型, I.NAME AS ") + itemTitle +
              QStringLiteral(", L.CP_JG AS 单价, L.CP_COU AS 数量, L.CP_YH AS 折扣, L.CP_HJ AS 合计, "));
        // The optional column has to be switched in three places together: here in R, in the list
        // of shown columns and as a NULL in the total row. With one of them missing, the two
        // halves of the union would differ in their number of columns.
        if (countColumn) b.sql(QStringLiteral("CASE WHEN L.JCXF = 1 THEN '是' ELSE '否' END AS 计次, "));
        // arg() replaces every %1 of the text, so slot 2 reads TC_MAN2, takes the name from Y2 and
        // names the column 参与员工2. An empty slot shows as blank text, not as null.
        for (int slot = 1; slot <= 3; ++slot)
            b.sql(QStringLiteral("CASE WHEN L.TC_MAN%1 IS NULL THEN '' ELSE Y%1.NAME END AS 参与员工%1, ").arg(slot));
        // Customer and employees are joined with LEFT JOIN, so a line without them stays in the
        // list; the item uses an inner join, so a line whose item is not in the table drops out.
        b.sql(QStringLiteral("D.RU_MAN AS 登记操作员名称 FROM XS_DAN D LEFT JOIN BASE_KH K ON K.BM = D.KH_ID "
                             "JOIN XS_CPS L ON L.DNO = D.DNO JOIN ") +
              src.table +
              QStringLiteral(" I ON I.BM = L.BM LEFT JOIN BASE_YG Y1 ON Y1.BM = L.TC_MAN1 "
                             "LEFT JOIN BASE_YG Y2 ON Y2.BM = L.TC_MAN2 LEFT JOIN BASE_YG Y3 ON Y3.BM = L.TC_MAN3 "
                             "WHERE L.CP_LB = "))
            .value(src.kind)
            .sql(QStringLiteral(" AND ") + where);
        SettledIn(b).sql(QStringLiteral(") "));
        Statement st = b.done();
        QString columns = QStringLiteral("客户销售日期, 客户收银单号, 客户姓名, 会员卡号, 会员卡类型, ") + itemTitle +
                          QStringLiteral(", 单价, 数量, 折扣, 合计, ");
        if (countColumn) columns += QStringLiteral("计次, ");
        columns += QStringLiteral("参与员工1, 参与员工2, 参与员工3, 登记操作员名称");
        // The position of each NULL counts: the first stands for 行号, the label falls under 客户销售日期,
        // and the six after it run up to 单价, so that SUM(数量) meets its own column.
        const QString total =
            QStringLiteral("SELECT 1, NULL, '合计', NULL, NULL, NULL, NULL, NULL, NULL, SUM(数量), NULL, ") +
            (sumOfRounded ? QStringLiteral("SUM(ROUND(合计, 2))") : QStringLiteral("ROUND(SUM(合计), 2)")) +
            (countColumn ? QStringLiteral(", NULL") : QString()) + QStringLiteral(", NULL, NULL, NULL, NULL FROM R");
        st.sql += Ordered(columns,
                          QStringLiteral("SELECT 0 AS 排序, 行号, ") + columns +
                              QStringLiteral(" FROM R UNION ALL ") + total,
                          QStringLiteral("客户收银单号, 行号"));
        return st;
    };
}

// The sources hold no period or other condition, so one can serve several reports: this one feeds
// 4, 8, 41, 400 and 401.
const LineSource Services{QStringLiteral("1001"), QStringLiteral("BASE_FW"), 0};
const LineSource ServiceCategories{QStringLiteral("1001"), QStringLiteral("BASE_FW"), 1};
const LineSource Products{QStringLiteral("1002"), QStringLiteral("BASE_CP"), 0};
// The category join compares code and FTYPE, so a category code used by both kinds matches just
// the product one here, and the service one with type 1.
const LineSource ProductCategories{QStringLiteral("1002"), QStringLiteral("BASE_CP"), 2};

// 401: the count-paid service lines by service; the total row adds up the
// services.
Statement CountSummary(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("WITH "));
    // The extra condition goes into S, before anything is summed, so lines not paid by count never
    // reach N. The sums of money are computed along with the quantity but not read.
    LinesByItem(b, Services, QStringLiteral("L.JCXF = 1 AND "));
    ByName(b, Services);
    Statement st = b.done();
    st.sql += Ordered(QStringLiteral("服务项目名称, 数量"),
                      QStringLiteral("SELECT 0 AS 排序, name AS 服务项目名称, q AS 数量 FROM N "
                                     "UNION ALL SELECT 1, '合计', SUM(q) FROM N"),
                      QStringLiteral("服务项目名称"));
    return st;
}

// 7: members by what they spent, highest first.
Statement MemberRanking(const BuildInput &in)
{
    StatementBuilder b(in);
    // Customers are joined by the card number on the bill and not by their code, as LineList()
    // does it. The join is an inner one, so a bill whose card number belongs to no customer is not
    // ranked.
    b.sql(QStringLiteral("SELECT K.NAME AS 会员姓名, D.CARDNO AS 会员卡号码, SUM(D.M_FWS) AS 消费服务, "
                         "SUM(D.M_CPS) AS 购买产品, ") +
          MoneyText(QStringLiteral("SUM(D.M_HJ)")) +
          QStringLiteral(" AS 消费合计, SUM(D.M_XJ - D.M_ZL) AS 现金, SUM(D.M_HY) AS 会员卡, SUM(D.M_XY) AS 银行卡, "
                         "SUM(D.M_DJ) AS 代金券 FROM XS_DAN D JOIN BASE_KH K ON K.CARDNO = D.CARDNO "
                         "WHERE D.KH_TYPE = '1001' AND "));
    // Sorts by the sum itself and not by the formatted column, because as text "90.00" would come
    // before "100.00" in a falling order. There is no total row, so the statement needs no 排序 and
    // no Ordered().
    SettledIn(b).sql(QStringLiteral(" GROUP BY D.CARDNO, K.NAME ORDER BY SUM(D.M_HJ) DESC"));
    return b.done();
}

// 8, 9: items by money, highest first.
Builder ItemRanking(const LineSource &src, const QString &nameTitle, const QString &moneyTitle)
{
    return [=](const BuildInput &in) {
        StatementBuilder b(in);
        b.sql(QStringLiteral("SELECT I.NAME AS ") + nameTitle + QStringLiteral(", SUM(L.CP_COU) AS 数量, ") +
              MoneyText(QStringLiteral("SUM(L.CP_HJ)")) + QStringLiteral(" AS ") + moneyTitle);
        // Grouping by name gives items of the same name one shared place in the ranking. The order
        // again uses the raw sum, not its text.
        LinesFrom(b, src).sql(QStringLiteral(" GROUP BY I.NAME ORDER BY SUM(L.CP_HJ) DESC"));
        return b.done();
    };
}

// 37: guests and money by day, then the guest rows of the period. The bills
// are read once, into G: summed by day, customer type and new or old guest,
// with the men and women of the bills that have any; every row adds up G.
Statement CustomerFlow(const BuildInput &in)
{
    StatementBuilder b(in);
    // The CASE for men and women has no ELSE, so bills without any give null and the sum stays
    // null, not 0, when no bill has one. The key of day, type and qk is fine enough for every row
    // below to be summed from G without reading the bills again.
    b.sql(QStringLiteral("WITH G AS MATERIALIZED (SELECT ") + Day +
          QStringLiteral(" AS day, D.KH_TYPE AS type, D.KH_QK AS qk, SUM(D.C_WK + D.C_MK) AS guests, "
                         "SUM(CASE WHEN D.C_MK > 0 THEN D.C_MK END) AS men, "
                         "SUM(CASE WHEN D.C_WK > 0 THEN D.C_WK END) AS women, SUM(D.M_FWS) AS fws, "
                         "SUM(D.M_CPS) AS cps, SUM(D.M_YH) AS yh, SUM(D.M_YS) AS ys FROM XS_DAN D WHERE "));
    // The numbers are positions in the SELECT list: day, type and qk must stay its first three
    // columns.
    SettledIn(b).sql(QStringLiteral(" GROUP BY 1, 2, 3) "));
    // Four values for the columns after 顾客人数. `none` fills the same four places with nulls, so
    // both must change together when a column is added.
    const QString money = MoneyText(QStringLiteral("SUM(fws)")) + QStringLiteral(", ") +
                          MoneyText(QStringLiteral("SUM(cps)")) + QStringLiteral(", ") +
                          MoneyText(QStringLiteral("SUM(yh)")) + QStringLiteral(", ROUND(SUM(ys), 2)");
    const QString none = QStringLiteral("NULL, NULL, NULL, NULL");
    QString parts = QStringLiteral("SELECT 0 AS 排序, day AS 客户消费日期, SUM(guests) AS 顾客人数, ") +
                    MoneyText(QStringLiteral("SUM(fws)")) + QStringLiteral(" AS 消费服务, ") +
                    MoneyText(QStringLiteral("SUM(cps)")) + QStringLiteral(" AS 购买产品, ") +
                    MoneyText(QStringLiteral("SUM(yh)")) + QStringLiteral(" AS 优惠, ") +
                    MoneyText(QStringLiteral("SUM(ys)")) + QStringLiteral(" AS 消费合计 FROM G GROUP BY day");
    struct Part
    {
        const char *label, *guests, *where;
        bool money;
    };
    // The rows in the order they are shown, each with its label, the column of G it counts, its
    // filter and whether it carries money. The rows for men and women leave the money empty, since
    // G holds it per day, type and qk and cannot split it. The groups overlap: 新客 and 老客 divide
    // the guests once more by qk.
    static const Part rows[] = {
        {"合计", "guests", "", true},
        {"会员男", "men", " WHERE type = '1001'", false},
        {"会员女", "women", " WHERE type = '1001'", false},
        {"会员合计", "guests", " WHERE type = '1001'", true},
        {"散客男", "men", " WHERE type = '1002'", false},
        {"散客女", "women", " WHERE type = '1002'", false},
        {"散客合计", "guests", " WHERE type = '1002'", true},
        {"新客", "guests", " WHERE qk = 0", true},
        {"老客", "guests", " WHERE qk = 1", true},
    };
    // Each row gets a 排序 of its own, 1 for 合计 up to 9 for 老客, after the day rows with 0. With one
    // shared key the second ordering column would sort them by their label.
    int key = 1;
    for (const Part &p : rows)
        parts += QStringLiteral(" UNION ALL SELECT %1, '").arg(key++) + QString::fromUtf8(p.label) +
                 QStringLiteral("', SUM(%1), ").arg(QString::fromLatin1(p.guests)) + (p.money ? money : none) +
                 QStringLiteral(" FROM G") + QString::fromLatin1(p.where);
    Statement st = b.done();
    st.sql += Ordered(QStringLiteral("客户消费日期, 顾客人数, 消费服务, 购买产品, 优惠, 消费合计"), parts,
                      QStringLiteral("客户消费日期"));
    return st;
}

// 45, 46: consumables of the settled bills by product, unit and employee.
Builder Consumables(bool byEmployee)
{
    return [=](const BuildInput &in) {
        StatementBuilder b(in);
        b.sql(QStringLiteral("SELECT "));
        if (byEmployee) b.sql(QStringLiteral("IFNULL((SELECT NAME FROM BASE_YG WHERE BM = X.LY_BM), '') AS 员工姓名, "));
        // The names come from subqueries with IFNULL, so a product or unit code without an entry
        // keeps its row and shows a blank name, where an inner join would lose the quantity.
        b.sql(QStringLiteral("IFNULL((SELECT NAME FROM BASE_CP WHERE BM = X.CP_BM), '') AS 使用产品名称, "
                             "SUM(IFNULL(X.CP_COU, 0)) AS 材料用量, "
                             "IFNULL((SELECT NAME FROM BASE_DICT WHERE DLB = 3 AND BM = X.CP_DW), '') AS 单位"));
        // A missing quantity counts as 0 in the cost, as it does in 材料用量.
        if (byEmployee) b.sql(QStringLiteral(", SUM(X.CP_JG * IFNULL(X.CP_COU, 0)) AS 材料成本"));
        b.sql(QStringLiteral(" FROM XS_XHS X JOIN XS_DAN D ON D.DNO = X.DNO WHERE "));
        // LY_BM belongs to the key in both reports, so a product used by two employees fills two
        // rows in 45 as well, where the employee is not shown.
        SettledIn(b).sql(QStringLiteral(" GROUP BY X.CP_BM, X.CP_DW, X.LY_BM"));
        if (byEmployee) b.sql(QStringLiteral(" ORDER BY X.LY_BM"));
        return b.done();
    };
}

void Set(QList<ReportDef> &catalogue, int no, Builder build)
{
    // A number the catalogue does not hold changes nothing. The builder is moved into its entry,
    // so a number may stand in the catalogue only once: a second entry would receive an emptied
    // function.
    for (ReportDef &d : catalogue)
        if (d.no == no) d.build = std::move(build);
}
} // namespace

void AddSalesReports(QList<ReportDef> &catalogue)
{
    // The entries must already be in the catalogue, since Set() fills in builders and adds no
    // reports. Plain functions are stored as they are; ItemSummary(), LineList(), ItemRanking()
    // and Consumables() are called here and return the builder that runs later.
    Set(catalogue, 1, BillList);
    Set(catalogue, 2, DaySummary);
    Set(catalogue, 3, MonthSummary);
    Set(catalogue, 4, ItemSummary(Services, QStringLiteral("服务项目名称"), QStringLiteral("现金业绩"),
                                  QStringLiteral("划卡业绩")));
    Set(catalogue, 20114, ItemSummary(ServiceCategories, QStringLiteral("服务类别名称"), QStringLiteral("现金合计"),
                                      QStringLiteral("划卡合计")));
    Set(catalogue, 5, ItemSummary(Products, QStringLiteral("产品名称"), QStringLiteral("现金合计"),
                                  QStringLiteral("划卡合计")));
    Set(catalogue, 20115, ItemSummary(ProductCategories, QStringLiteral("产品类别名称"), QStringLiteral("现金合计"),
                                      QStringLiteral("划卡合计")));
    // The flags are countPaidOnly, countColumn and sumOfRounded. Report 41 lists all service lines
    // and marks the count-paid ones in 计次; 400 lists just those, so it needs no such column, and
    // rounds each line before adding; 441 lists products with neither.
    Set(catalogue, 41, LineList(Services, false, true, false));
    Set(catalogue, 400, LineList(Services, true, false, true));
    Set(catalogue, 441, LineList(Products, false, false, false));
    Set(catalogue, 401, CountSummary);
    Set(catalogue, 7, MemberRanking);
    Set(catalogue, 8, ItemRanking(Services, QStringLiteral("服务项目名称"), QStringLiteral("金额")));
    Set(catalogue, 9, ItemRanking(Products, QStringLiteral("销售产品名称"), QStringLiteral("金额合计")));
    Set(catalogue, 37, CustomerFlow);
    Set(catalogue, 45, Consumables(false));
    Set(catalogue, 46, Consumables(true));
}

} // namespace Reports
