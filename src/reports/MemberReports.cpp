// The reports about members as customers: one member's purchases (52, 900),
// the lists behind the reminders (300, 301, 302, 9000), the points ranking
// (10), the referrers (309), members who stopped coming (42), repayments (40)
// and the points exchanges (43, 44, 200, 201).
#include "core/CardExpiry.h"
#include "core/Reminders.h"
#include "reports/ReportCatalogue.h"

namespace Reports {

namespace {
const QString Zero = QStringLiteral("0");

// A reminder threshold of the settings, as a number (default "0"); a value
// that is not a number stops the run with its reason.
double Threshold(const BuildInput &in, const QString &key)
{
    return Reminders::Threshold(key, in.setting ? in.setting(key, Zero) : Zero);
}

// An employee's name: an empty text for an empty or unknown code.
QString EmployeeName(const QString &column)
{
    return QStringLiteral("IFNULL((SELECT Y.NAME FROM BASE_YG Y WHERE Y.BM = %1), '')").arg(column);
}

// ---- 52, 900: one member's purchases ----------------------------------------------------------

// The settled bills of the period (XS_DAN D).
StatementBuilder &SettledIn(StatementBuilder &b)
{
    return b.sql(QStringLiteral("D.DSTATUS = ")).value(Settled).sql(QStringLiteral(" AND ")).dayRange(
        QStringLiteral("D.RU_DATE"));
}

// 52 会员消费明细查询: the lines of the card and of its affiliated cards, the
// total row "消费合计", then seven rows about the card itself.
Statement MemberPurchases(const BuildInput &in)
{
    StatementBuilder b(in);
    const QString &card = in.cardNo;
    auto lines = [&b, &card]() -> StatementBuilder & {
        b.sql(QStringLiteral(" FROM XS_CPS L JOIN XS_DAN D ON D.DNO = L.DNO WHERE D.CARDNO IN "
                             "(SELECT K.CARDNO FROM BASE_KH K WHERE K.CARDNO = "))
            .value(card)
            .sql(QStringLiteral(" OR K.ZCARDNO = "))
            .value(card)
            .sql(QStringLiteral(") AND "));
        return SettledIn(b);
    };
    const QString staff = QStringLiteral("(SELECT Y.NAME FROM BASE_YG Y WHERE Y.BM = L.TC_MAN%1)");
    b.sql(QStringLiteral("SELECT 0 AS 排序, D.RU_DATE AS 时间键, L.ID AS 行号, FORMAT(D.RU_DATE,'yyyy-mm-dd') AS 客户销售日期, "
                         "D.DNO AS 客户消费单号, (CASE WHEN L.CP_LB = '1001' THEN (SELECT F.NAME FROM BASE_FW F WHERE "
                         "F.BM = L.BM) ELSE (SELECT P.NAME FROM BASE_CP P WHERE P.BM = L.BM) END) AS 项目名称, "
                         "L.CP_JG AS 单价, L.CP_COU AS 数量, FORMAT(L.CP_YH,'##0.00 ') AS 折扣, "
                         "ROUND(L.CP_HJ, 2) AS 消费合计, D.M_JC AS 计次, ") +
          staff.arg(1) + QStringLiteral(" AS 参与员工1, ") + staff.arg(2) + QStringLiteral(" AS 参与员工2, ") + staff.arg(3) +
          QStringLiteral(" AS 参与员工3, D.RU_MAN AS 操作员, D.RU_MEMO AS 备注"));
    lines().sql(QStringLiteral(" UNION ALL SELECT 1, NULL, NULL, '消费合计', NULL, NULL, NULL, SUM(L.CP_COU), NULL, "
                               "ROUND(SUM(L.CP_HJ), 2), SUM(D.M_JC), NULL, NULL, NULL, NULL, NULL"));
    lines();
    // The rows about the card: a label and its value, nulls elsewhere.
    const QString rest = QStringLiteral(", NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    struct Info
    {
        const char *label, *value;
    };
    static const Info info[] = {
        {"客户姓名：", "K.NAME"},
        {"客户性别：", "(SELECT T.NAME FROM BASE_DICT T WHERE T.DLB = 1 AND T.BM = K.SEX)"},
        {"客户电话：", "K.TEL"},
        {"客户卡号：", "K.CARDNO"},
        {"客户主卡类型：", "(SELECT C.NAME FROM BASE_CARD C WHERE C.BM = K.HYCARD)"},
    };
    int key = 2;
    for (const Info &row : info) {
        b.sql(QStringLiteral(" UNION ALL SELECT %1, NULL, NULL, '").arg(key++) + QString::fromUtf8(row.label) +
              QStringLiteral("', ") + QString::fromLatin1(row.value) + rest +
              QStringLiteral(" FROM BASE_KH K WHERE K.CARDNO = "))
            .value(card);
    }
    // The open debt of the card's bills and of its journal rows; an empty part
    // counts as 0, the whole is null only when both are empty.
    b.sql(QStringLiteral(" UNION ALL SELECT %1, NULL, NULL, '客户主卡欠款：', (CASE WHEN Q.B IS NULL AND Q.J IS NULL THEN NULL "
                         "ELSE ROUND(IFNULL(Q.B, 0) + IFNULL(Q.J, 0), 2) END)")
              .arg(key++) +
          rest +
          QStringLiteral(" FROM (SELECT (SELECT SUM(X.M_KQ) FROM XS_DAN X WHERE X.CARDNO = "))
        .value(card)
        .sql(QStringLiteral(" AND X.DSTATUS = "))
        .value(Settled)
        .sql(QStringLiteral(" AND X.M_KQ > 0) AS B, (SELECT SUM(J.KQKM) FROM KHCARD_LOG J WHERE J.CARDNO = "))
        .value(card)
        .sql(QStringLiteral(" AND J.KQKM > 0) AS J) Q"));
    b.sql(QStringLiteral(" UNION ALL SELECT %1, NULL, NULL, '客户主卡余额：', K.KYE").arg(key) + rest +
          QStringLiteral(" FROM BASE_KH K WHERE K.CARDNO = "))
        .value(card);
    Statement st = b.done();
    st.sql = Ordered(QStringLiteral("客户销售日期, 客户消费单号, 项目名称, 单价, 数量, 折扣, 消费合计, 计次, 参与员工1, 参与员工2, "
                                    "参与员工3, 操作员, 备注"),
                     st.sql, QStringLiteral("时间键, 客户消费单号, 行号"));
    return st;
}

// 900 会员消费单项统计: one service item's lines on the card, then the total row.
Statement ItemOfMember(const BuildInput &in)
{
    StatementBuilder b(in);
    auto lines = [&b, &in]() -> StatementBuilder & {
        b.sql(QStringLiteral(" FROM XS_CPS L JOIN XS_DAN D ON D.DNO = L.DNO WHERE L.CP_LB = '1001' AND L.BM = "))
            .value(in.conditions.item)
            .sql(QStringLiteral(" AND D.CARDNO = "))
            .value(in.cardNo)
            .sql(QStringLiteral(" AND "));
        return SettledIn(b);
    };
    b.sql(QStringLiteral("SELECT 0 AS 排序, L.ID AS 行号, D.DNO AS 收银单号码____, (SELECT F.NAME FROM BASE_FW F WHERE "
                         "F.BM = L.BM) AS ___服务项目名称__, L.CP_JG AS 单价, L.CP_COU AS 数量, L.CP_YH AS 折扣, "
                         "L.CP_HJ AS 合计, L.JCXF AS 计次"));
    lines().sql(QStringLiteral(" UNION ALL SELECT 1, NULL, '合计', NULL, NULL, SUM(L.CP_COU), NULL, ROUND(SUM(L.CP_HJ), 2), "
                               "SUM(L.JCXF)"));
    lines();
    Statement st = b.done();
    st.sql = Ordered(QStringLiteral("收银单号码____, ___服务项目名称__, 单价, 数量, 折扣, 合计, 计次"), st.sql,
                     QStringLiteral("收银单号码____, 行号"));
    return st;
}

// ---- the member lists run at once ----------------------------------------------------------

const QString MemberColumns = QStringLiteral("K.CARDNO AS 会员卡号码, C.NAME AS 卡名称, K.NAME AS 会员姓名, "
                                             "K.TEL AS 会员联系电话, K.IDCARD AS 身份证号码");

// 10 会员积分排行: every member, most points first.
Statement PointsRanking(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT K.CARDNO AS 会员卡号码, K.NAME AS 会员姓名, K.TEL AS 会员联系电话, K.IDCARD AS 身份证号码, "
                         "K.KJF AS 会员积分 FROM BASE_KH K ORDER BY K.KJF DESC, K.CARDNO"));
    return b.done();
}

// 300 会员卡余额不足提醒 and 9000 会员积分提醒: stored-value cards whose
// balance is below TX_KYE, or whose points reach TX_KJF.
Builder StoredValueList(bool points)
{
    return [points](const BuildInput &in) {
        StatementBuilder b(in);
        b.sql(QStringLiteral("SELECT ") + MemberColumns + QStringLiteral(", ROUND(K.KYE, 2) AS 会员卡余额"));
        if (points) b.sql(QStringLiteral(", K.KJF AS 卡积分"));
        b.sql(QStringLiteral(" FROM BASE_KH K JOIN BASE_CARD C ON C.BM = K.HYCARD WHERE C.LB = '1001' AND "));
        if (points) b.sql(QStringLiteral("K.KJF >= ")).value(Threshold(in, QStringLiteral("TX_KJF")));
        else b.sql(QStringLiteral("K.KYE < ")).value(Threshold(in, QStringLiteral("TX_KYE")));
        b.sql(QStringLiteral(" ORDER BY K.CARDNO"));
        return b.done();
    };
}

// 301 会员卡余次不足提醒: the count items below TX_KYC, one row each.
Statement LowCounts(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT K.CARDNO AS 会员卡号码, (SELECT C.NAME FROM BASE_CARD C WHERE C.BM = K.HYCARD) AS 卡名称, "
                         "K.NAME AS 会员姓名, K.TEL AS 会员联系电话, K.IDCARD AS 身份证号码, "
                         "(SELECT F.NAME FROM BASE_FW F WHERE F.BM = J.JCXM) AS 计次项目, J.YC AS 余次 "
                         "FROM BASE_KH_JC J JOIN BASE_KH K ON K.BM = J.BM WHERE J.YC < "))
        .value(Threshold(in, QStringLiteral("TX_KYC")))
        .sql(QStringLiteral(" ORDER BY K.CARDNO, J.ID"));
    return b.done();
}

// 302 会员卡即将到期提醒: stored-value and count cards with a validity whose
// days left are below TX_KDQ, those already expired included.
Statement Expiring(const BuildInput &in)
{
    StatementBuilder b(in);
    const QString vm = QStringLiteral("C.VM"), issued = QStringLiteral("K.KKDATE");
    b.sql(QStringLiteral("SELECT ") + MemberColumns + QStringLiteral(", K.KKDATE AS 开卡日期, ") +
          CardExpiry::LastDaySql(vm, issued) + QStringLiteral(" AS 会员卡到期, ") + CardExpiry::DaysLeftSql(vm, issued) +
          QStringLiteral(" AS 剩余天数, ROUND(K.KYE, 2) AS 会员卡余额 FROM BASE_KH K JOIN BASE_CARD C ON C.BM = K.HYCARD "
                         "WHERE ") +
          CardExpiry::ExpiringSql(vm, QStringLiteral("C.LB"), issued))
        .value(Threshold(in, QStringLiteral("TX_KDQ")))
        .sql(QStringLiteral(" ORDER BY 剩余天数, K.CARDNO"));
    return b.done();
}

// 309 会员介绍人报表: the members others name as their referrer.
Statement Referrers(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT K.CARDNO AS 会员卡号码, K.NAME AS 会员姓名, K.TEL AS 会员联系电话, N.N AS 介绍人数 "
                         "FROM (SELECT JS_MBM, COUNT(*) AS N FROM BASE_KH WHERE JS_MBM <> '' GROUP BY JS_MBM) N "
                         "JOIN BASE_KH K ON K.BM = N.JS_MBM ORDER BY N.N DESC, K.CARDNO"));
    return b.done();
}

// ---- members who stopped coming, repayments -------------------------------------------------

// 42 哪些会员要流失了: active cards without a settled member bill under their
// own code in the period. The codes that bought are read once from the
// period's bills (one range of the bills' status index), not looked up member
// by member; a member without a code has no bill.
Statement Lapsing(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT K.BM AS 会员编码, K.NAME AS 会员姓名, K.CARDNO AS 会员卡号, ROUND(K.KYE, 2) AS 卡余额, "
                         "K.KJF AS 卡积分, K.LDATE AS 最后消费日期, K.XFSUM AS 消费总金额, K.TEL AS 电话 FROM BASE_KH K "
                         "WHERE K.KST = 1 AND (K.BM IS NULL OR K.BM NOT IN (SELECT D.KH_ID FROM XS_DAN D WHERE "));
    SettledIn(b).sql(QStringLiteral(" AND D.KH_TYPE = '1001' AND D.KH_ID IS NOT NULL)) ORDER BY K.LDATE, K.BM"));
    return b.done();
}

// 40 会员还款明细表: the valid repayments of the period.
Statement Repayments(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT FORMAT(H.MDATE,'yyyy-mm-dd') AS 会员还款日期, H.KH_BM AS 会员编码, H.KH_NAME AS 会员姓名, "
                         "H.CARDNO AS 会员卡号, H.OPT_MAN AS 操作员姓名, (CASE WHEN H.QK_TYPE = '1001' THEN '会员消费' "
                         "ELSE '会员存款' END) AS 欠款类型, H.KQM AS 欠款, H.HKM AS 现金还款, H.XYHKM AS 银行卡还款"));
    for (int i = 1; i <= 4; ++i)
        b.sql(QStringLiteral(", ") + EmployeeName(QStringLiteral("H.SALE_MAN%1").arg(i)) +
              QStringLiteral(" AS 销售员%1, H.TC%1 AS 提成比率%1").arg(i));
    b.sql(QStringLiteral(" FROM KHHK_LOG H WHERE H.STATUS = 0 AND "))
        .dayRange(QStringLiteral("H.MDATE"))
        .sql(QStringLiteral(" ORDER BY H.MDATE, H.ID"));
    return b.done();
}

// ---- points exchanges ---------------------------------------------------------------------------

// The points journal rows of the period: gift exchanges (a gift name) or
// cash exchanges (none).
StatementBuilder &Exchanges(StatementBuilder &b, bool gifts)
{
    b.sql(QStringLiteral(" FROM JF_LOG P WHERE P.LPNAME IS ") + (gifts ? QStringLiteral("NOT NULL") : QStringLiteral("NULL")) +
          QStringLiteral(" AND "));
    return b.dayRange(QStringLiteral("P.MDATE"));
}

// 43 积分兑换商品明细表 and 200 兑换现金明细表: the exchanges in time order
// (the order of the journal's time index), then the total row: SQLite steps
// the members of a UNION ALL one after the other, the first keeping its
// ORDER BY.
Builder ExchangeList(bool gifts)
{
    return [gifts](const BuildInput &in) {
        StatementBuilder b(in);
        b.sql(QStringLiteral("SELECT * FROM (SELECT P.KH_ID AS 会员编码, P.KH_NAME AS 会员姓名, P.KH_CARDNO AS 会员卡号, "
                             "P.KH_JF AS 会员兑前积分, ") +
              (gifts ? QStringLiteral("P.LPNAME AS 兑换礼品名称, P.LPCOU AS 兑换数量, P.DJF AS 兑换积分")
                     : QStringLiteral("P.DJF AS 兑换积分, P.FX AS 兑换现金")) +
              QStringLiteral(", P.OPT_MAN AS 兑换操作员"));
        Exchanges(b, gifts).sql(QStringLiteral(" ORDER BY P.MDATE, P.ID) UNION ALL SELECT '合计', '', '', '', ") +
                                (gifts ? QStringLiteral("'', SUM(P.LPCOU), SUM(P.DJF)")
                                       : QStringLiteral("SUM(P.DJF), ROUND(SUM(P.FX), 2)")) +
                                QStringLiteral(", ''"));
        Exchanges(b, gifts);
        return b.done();
    };
}

// 44 积分兑换商品汇总表 by gift, 201 兑换现金汇总报表 by day.
Builder ExchangeSummary(bool gifts)
{
    return [gifts](const BuildInput &in) {
        StatementBuilder b(in);
        const QString key = gifts ? QStringLiteral("P.LPNAME") : QStringLiteral("FORMAT(P.MDATE,'yyyy-mm-dd')");
        const QString keyTitle = gifts ? QStringLiteral("兑换礼品名称") : QStringLiteral("积分兑换日期");
        const QString sums = gifts ? QStringLiteral("SUM(P.LPCOU), SUM(P.DJF)") : QStringLiteral("SUM(P.DJF), ROUND(SUM(P.FX), 2)");
        const QString titles = gifts ? QStringLiteral("兑换数量, 兑换积分") : QStringLiteral("兑换积分, 兑换现金");
        b.sql(QStringLiteral("SELECT 0 AS 排序, ") + key + QStringLiteral(" AS ") + keyTitle + QStringLiteral(", ") +
              (gifts ? QStringLiteral("SUM(P.LPCOU) AS 兑换数量, SUM(P.DJF) AS 兑换积分")
                     : QStringLiteral("SUM(P.DJF) AS 兑换积分, ROUND(SUM(P.FX), 2) AS 兑换现金")));
        Exchanges(b, gifts).sql(QStringLiteral(" GROUP BY ") + key + QStringLiteral(" UNION ALL SELECT 1, '合计', ") + sums);
        Exchanges(b, gifts);
        Statement st = b.done();
        st.sql = Ordered(keyTitle + QStringLiteral(", ") + titles, st.sql, keyTitle);
        return st;
    };
}
} // namespace

void AddMemberReports(QList<ReportDef> &catalogue)
{
    auto set = [&catalogue](int no, Builder build) {
        for (ReportDef &d : catalogue)
            if (d.no == no) d.build = std::move(build);
    };
    set(52, MemberPurchases);
    set(900, ItemOfMember);
    set(10, PointsRanking);
    set(300, StoredValueList(false));
    set(9000, StoredValueList(true));
    set(301, LowCounts);
    set(302, Expiring);
    set(309, Referrers);
    set(42, Lapsing);
    set(40, Repayments);
    set(43, ExchangeList(true));
    set(200, ExchangeList(false));
    set(44, ExchangeSummary(true));
    set(201, ExchangeSummary(false));
}

} // namespace Reports
