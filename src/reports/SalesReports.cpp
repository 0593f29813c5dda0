// The sales reports: what the front desk sold, from the settled bills.
#include "reports/ReportCatalogue.h"

namespace Reports {

namespace {
// 1 营业日消费明细报表(按单据): one row per settled bill of the period by bill
// number, then the total row.
Statement BillList(const BuildInput &in)
{
    StatementBuilder b(in);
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
                         "FROM XS_DAN D WHERE D.DSTATUS = "))
        .value(Settled)
        .sql(QStringLiteral(" AND "))
        .dayRange(QStringLiteral("D.RU_DATE"))
        .sql(QStringLiteral(
            " UNION ALL SELECT 1, '合计', COUNT(*), '', '', '', '', ROUND(SUM(M_FWS), 2), ROUND(SUM(M_CPS), 2), "
            "ROUND(SUM(M_HJ), 2), SUM(M_JC), ROUND(SUM(M_YH), 2), ROUND(SUM(M_YS), 2), ROUND(SUM(M_XJ - M_ZL), 2), "
            "ROUND(SUM(M_XY), 2), ROUND(SUM(M_HY), 2), ROUND(SUM(M_DJ), 2), SUM(M_DX), SUM(M_KQ), SUM(M_MD), "
            "NULL, NULL, NULL FROM XS_DAN WHERE DSTATUS = "))
        .value(Settled)
        .sql(QStringLiteral(" AND "))
        .dayRange(QStringLiteral("RU_DATE"));
    Statement st = b.done();
    st.sql = Ordered(columns, st.sql, QStringLiteral("消费单据号码"));
    return st;
}

void Set(QList<ReportDef> &catalogue, int no, Builder build)
{
    for (ReportDef &d : catalogue)
        if (d.no == no) d.build = std::move(build);
}
} // namespace

void AddSalesReports(QList<ReportDef> &catalogue)
{
    Set(catalogue, 1, BillList);
}

} // namespace Reports
