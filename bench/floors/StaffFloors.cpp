// The floors of the staff, stock and attendance reports, written by hand:
// each reads the bills, lines, card journal, repayments, stock documents and
// punches themselves with SQLite's built-ins alone. The commission lines
// are made by joining a line with its staff slots (a list of 1..3 or 1..4)
// after the bill and line are found, so the tables are searched once per
// line. A total row is summed per line in a second, lighter pass (the slots
// added up within the line) or read from the grouped rows, instead of
// keeping every detail row to read it again. A detail list comes out in the
// order its date index gives, sorted only within equal times.
#include "HandFloors.h"

namespace HandFloors {

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A pattern with its "#" replaced by the slot number.
// A "~" is the same but left out for slot 1 (SALE_MAN, SALE_MAN2, ...).
QString Numbered(const QString &pattern, int n)
{
    return QString(pattern)
        .replace(QLatin1Char('#'), QString::number(n))
        .replace(QLatin1Char('~'), n == 1 ? QString() : QString::number(n));
}

// The column of slot N.N of a line: CASE N.N WHEN 1 THEN C.TC_MAN1 ... END
// for the pattern "C.TC_MAN#", over `count` slots.
QString Slot(const char *pattern, int count)
{
    const QString p = QString::fromLatin1(pattern);
    QString s = QStringLiteral("CASE N.N");
    for (int n = 1; n < count; ++n) s += QStringLiteral(" WHEN %1 THEN ").arg(n) + Numbered(p, n);
    return s + QStringLiteral(" ELSE ") + Numbered(p, count) + QStringLiteral(" END");
}

// The slot list joined after a line: N.N from 1 to `count`.
QString Slots(int count)
{
    QString s = QStringLiteral("(SELECT 1 AS N");
    for (int n = 2; n <= count; ++n) s += QStringLiteral(" UNION ALL SELECT %1").arg(n);
    return s + QStringLiteral(") N");
}

// Within one line, the sum over its slots whose employee (pattern `who`)
// passes `test` ("<> ''" every filled slot, "= ?3" one employee's) of the
// slot's `value` (a pattern too, or a constant such as "1"); a slot that
// does not pass, or whose value is null, adds nothing.
QString PerLine(const char *who, const QString &test, const QString &value, int count)
{
    QStringList parts;
    const QString w = QString::fromLatin1(who);
    for (int n = 1; n <= count; ++n)
        parts << QStringLiteral("IIF(%1 %2, IFNULL(%3, 0), 0)").arg(Numbered(w, n), Numbered(test, n), Numbered(value, n));
    return QLatin1Char('(') + parts.join(QStringLiteral(" + ")) + QLatin1Char(')');
}

bool OneEmployee(const Args &a)
{
    return !a.conditions.allEmployees && !a.conditions.employee.isEmpty();
}

// The test of a slot's employee: every filled slot, or the chosen employee's
// (bound as ?3).
QString EmployeeTest(const Args &a)
{
    return OneEmployee(a) ? QStringLiteral("= ?3") : QStringLiteral("<> ''");
}

QVariantList Period(const Args &a)
{
    QVariantList v{a.dayStart, a.dayEnd};
    if (OneEmployee(a)) v << a.conditions.employee;
    return v;
}

// ---- sales lines ---------------------------------------------------------------------------------

// The settled bills of the period and their service lines with the item.
const char *ServiceLines = " FROM XS_DAN D JOIN XS_CPS C ON C.DNO = D.DNO JOIN BASE_FW F ON F.BM = C.BM "
                           "WHERE D.DSTATUS = '1002' AND D.RU_DATE >= ?1 AND D.RU_DATE < ?2 AND C.CP_LB = '1001'";

// The same, one row per slot 1..3 whose employee passes `test`.
QString ServiceSlots(const QString &test)
{
    return QStringLiteral(" FROM XS_DAN D JOIN XS_CPS C ON C.DNO = D.DNO JOIN BASE_FW F ON F.BM = C.BM CROSS JOIN ") +
           Slots(3) +
           QStringLiteral(" WHERE D.DSTATUS = '1002' AND D.RU_DATE >= ?1 AND D.RU_DATE < ?2 AND C.CP_LB = '1001' AND ") +
           Slot("C.TC_MAN#", 3) + QLatin1Char(' ') + test;
}

// The product lines of the settled bills of the period with the product (P)
// and, on a member's bill, the card rate of the product (T): the one of the
// bill's card type, else the one for every card type.
const char *ProductJoins =
    " FROM XS_DAN D JOIN XS_CPS C ON C.DNO = D.DNO LEFT JOIN BASE_CP P ON P.BM = C.BM "
    "LEFT JOIN YG_TC_CARD_SET T ON D.KH_TYPE = '1001' AND T.ID = IFNULL("
    "(SELECT MIN(R.ID) FROM YG_TC_CARD_SET R WHERE R.LB = 2 AND R.BM = C.BM AND R.KTYPE = D.HYCARD), "
    "(SELECT MIN(R.ID) FROM YG_TC_CARD_SET R WHERE R.LB = 2 AND R.BM = C.BM AND R.KTYPE = '0'))";
const char *ProductWhere =
    " WHERE D.DSTATUS = '1002' AND D.RU_DATE >= ?1 AND D.RU_DATE < ?2 AND C.CP_LB = '1002'";

QString ProductLines()
{
    return QString::fromLatin1(ProductJoins) + QString::fromLatin1(ProductWhere);
}

QString ProductSlots(const QString &test)
{
    return QString::fromLatin1(ProductJoins) + QStringLiteral(" CROSS JOIN ") + Slots(3) +
           QString::fromLatin1(ProductWhere) + QStringLiteral(" AND ") + Slot("C.TC_MAN#", 3) + QLatin1Char(' ') + test;
}

// The commission of a product line for the whole line (a slot earns its
// share of it): the card rate where there is one, else the product's own;
// "1001" the rate per unit, "1002" a percentage of the amount, less the
// product's cost when the setting CPKCB is "1" (taken off the price before
// the discount unless TC_CPKCB1 says "0").
const char *ProductCommission =
    "(CASE IIF(T.ID IS NULL, P.TCFS, T.FTCFS) "
    "WHEN '1001' THEN IFNULL(IIF(T.ID IS NULL, P.TC, T.FTC), 0) * C.CP_COU "
    "WHEN '1002' THEN IFNULL(IIF(T.ID IS NULL, P.TC, T.FTC), 0) / 100 * CASE "
    "WHEN (SELECT SVAL FROM BASE_SET WHERE ITEMS = 'CPKCB') IS NOT '1' THEN C.CP_HJ "
    "WHEN IFNULL((SELECT IFNULL(SVAL = '1', 0) FROM BASE_SET WHERE ITEMS = 'TC_CPKCB1'), 1) THEN "
    "(C.CP_JG - IIF(P.FCBFS = '1002', C.CP_JG * IFNULL(P.FCB, 0) / 100, IFNULL(P.FCB, 0))) * C.CP_COU * C.CP_YH "
    "WHEN P.FCBFS = '1002' THEN C.CP_HJ * (1 - IFNULL(P.FCB, 0) / 100) "
    "ELSE C.CP_HJ - IFNULL(P.FCB, 0) * C.CP_COU END "
    "ELSE 0 END)";

// ---- card journal and repayments -------------------------------------------------------------------

// The journal rows of one kind (1 card issue, 4 deposit) of the period
// with their card type (B), one row per sales slot 1..4 passing `test`.
QString JournalSlots(int kind, const QString &test)
{
    return QStringLiteral(" FROM KHCARD_LOG L LEFT JOIN BASE_CARD B ON B.BM = L.HYCARD CROSS JOIN ") + Slots(4) +
           QStringLiteral(" WHERE L.KST = %1 AND L.MDATE >= ?1 AND L.MDATE < ?2 AND ").arg(kind) +
           Slot("L.SALE_MAN~", 4) + QLatin1Char(' ') + test;
}

QString JournalRows(int kind)
{
    return QStringLiteral(" FROM KHCARD_LOG L LEFT JOIN BASE_CARD B ON B.BM = L.HYCARD "
                          "WHERE L.KST = %1 AND L.MDATE >= ?1 AND L.MDATE < ?2")
        .arg(kind);
}

const char *Paid = "(IFNULL(L.SCK, 0) + IFNULL(L.SXY, 0))";

// A journal slot's commission for `share` percent of the money paid: by the
// card type's rule of card issues (KKTC) or of deposits (CKTC).
QString JournalCommission(int kind, const QString &share)
{
    const QString rate = kind == 1 ? QStringLiteral("B.KKTC") : QStringLiteral("B.CKTC");
    const QString mode = kind == 1 ? QStringLiteral("B.KKTCFS") : QStringLiteral("B.CKTCFS");
    return QStringLiteral("(CASE %1 WHEN '1001' THEN IFNULL(%2, 0) * %3 / 100 WHEN '1002' THEN %4 * %3 / 100 * "
                          "IFNULL(%2, 0) / 100 ELSE 0 END)")
        .arg(mode, rate, share, QString::fromLatin1(Paid));
}

// The valid repayments of the period, one row per slot 1..4 passing `test`.
QString RepaymentSlots(const QString &test)
{
    return QStringLiteral(" FROM KHHK_LOG H CROSS JOIN ") + Slots(4) +
           QStringLiteral(" WHERE H.STATUS = 0 AND H.MDATE >= ?1 AND H.MDATE < ?2 AND ") + Slot("H.SALE_MAN#", 4) +
           QLatin1Char(' ') + test;
}

const char *Repaid = "(IFNULL(H.HKM, 0) + IFNULL(H.XYHKM, 0))";

// ---- 33, 133, 134: service lines ----------------------------------------------------------------------

std::vector<BenchRunner::HandStatement> ServiceDetail(const Args &a)
{
    const QString test = EmployeeTest(a);
    const QString e = Slot("C.TC_MAN#", 3);
    const QString yj = QStringLiteral("C.CP_HJ * ") + Slot("C.YJ#", 3) + QStringLiteral(" / 100");
    const QString lineYj = QStringLiteral("C.CP_HJ * ") + PerLine("C.TC_MAN#", test, QStringLiteral("C.YJ#"), 3) +
                           QStringLiteral(" / 100");
    const QString sql =
        U("SELECT * FROM (SELECT D.M_SDNO AS 手工单号, (SELECT NAME FROM BASE_YG WHERE BM = %1) AS 员工姓名, %1 AS 员工编码, "
          "D.DNO AS 消费单据号码, F.NAME AS 服务项目, round(C.CP_JG, 2) AS 单价, C.CP_COU AS 数量, "
          "printf('%.2f', C.CP_YH) AS 折扣, round(C.CP_HJ, 2) AS 销售合计, "
          "round(IIF(D.KH_TYPE = '1002', %2, 0), 2) AS 现金业绩, round(IIF(D.KH_TYPE = '1002', 0, %2), 2) AS 划卡业绩, "
          "IIF(%3 = 1, 1, 0) AS 点客, round(%4, 2) AS 提成, D.RU_DATE AS 销售日期")
            .arg(e, yj, Slot("C.TC_KD#", 3), Slot("C.TC#", 3)) +
        ServiceSlots(test) +
        U(" ORDER BY D.RU_DATE, D.DNO, 员工编码) UNION ALL "
          "SELECT '合计', NULL, NULL, NULL, NULL, NULL, NULL, NULL, round(SUM(C.CP_HJ * %1), 2), "
          "round(SUM(IIF(D.KH_TYPE = '1002', %2, 0)), 2), round(SUM(IIF(D.KH_TYPE = '1002', 0, %2)), 2), "
          "SUM(C.CP_COU * %3), round(SUM(%4), 2), NULL")
            .arg(PerLine("C.TC_MAN#", test, QStringLiteral("1"), 3), lineYj,
                 PerLine("C.TC_MAN#", test + QStringLiteral(" AND C.TC_KD# = 1"), QStringLiteral("1"), 3),
                 PerLine("C.TC_MAN#", test, QStringLiteral("C.TC#"), 3)) +
        QString::fromLatin1(ServiceLines);
    return One(sql, Period(a));
}

std::vector<BenchRunner::HandStatement> ServiceByItem(const Args &a)
{
    const QString test = EmployeeTest(a);
    const QString filled = PerLine("C.TC_MAN#", test, QStringLiteral("1"), 3);
    const QString yj = QStringLiteral("C.CP_HJ * ") + PerLine("C.TC_MAN#", test, QStringLiteral("C.YJ#"), 3) +
                       QStringLiteral(" / 100");
    const QString sql =
        U("WITH G AS MATERIALIZED (SELECT F.NAME AS ITEM, SUM(C.CP_COU * %1) AS QTY, SUM(C.CP_HJ * %1) AS HJ, "
          "SUM(IIF(D.KH_TYPE = '1002', %2, 0)) AS CASH, SUM(IIF(D.KH_TYPE = '1002', 0, %2)) AS CARD, SUM(%3) AS TC")
            .arg(filled, yj, PerLine("C.TC_MAN#", test, QStringLiteral("C.TC#"), 3)) +
        QString::fromLatin1(ServiceLines) + QStringLiteral(" AND ") + filled +
        U(" > 0 GROUP BY C.BM) "
          "SELECT * FROM (SELECT ITEM AS 服务项目, QTY AS 数量, round(HJ, 2) AS 销售合计, round(CASH, 2) AS 现金业绩, "
          "round(CARD, 2) AS 划卡业绩, round(TC, 2) AS 提成 FROM G ORDER BY ITEM) UNION ALL "
          "SELECT '合计', SUM(QTY), round(SUM(HJ), 2), round(SUM(CASH), 2), round(SUM(CARD), 2), round(SUM(TC), 2) FROM G");
    return One(sql, Period(a));
}

std::vector<BenchRunner::HandStatement> ServiceOfItem(const Args &a)
{
    // Over a few months the lines of the period's bills are fewer than the
    // item's lines of all years: the bills lead (the unary + keeps the item's
    // index out); over a longer period the item's lines lead.
    const QString plus = a.conditions.from.daysTo(a.conditions.to) <= 92 ? QStringLiteral("+") : QString();
    const QString sql =
        U("SELECT (SELECT NAME FROM BASE_YG WHERE BM = E) AS 员工姓名, SUM(QTY) AS 数量, round(SUM(YJ), 2) AS 销售合计, "
          "round(SUM(TC), 2) AS 提成 FROM (SELECT %1 AS E, C.CP_COU AS QTY, C.CP_HJ * %2 / 100 AS YJ, %3 AS TC")
            .arg(Slot("C.TC_MAN#", 3), Slot("C.YJ#", 3), Slot("C.TC#", 3)) +
        ServiceSlots(QStringLiteral("<> ''")) + QStringLiteral(" AND ") + plus +
        (a.conditions.byCategory ? QStringLiteral("F.FLB = ?3") : QStringLiteral("C.BM = ?3")) +
        QStringLiteral(") GROUP BY E ORDER BY E");
    return One(sql, {a.dayStart, a.dayEnd, a.item});
}

// ---- 34, 35, 36, 96: product, card, deposit and repayment lines -----------------------------------------

std::vector<BenchRunner::HandStatement> ProductDetail(const Args &a)
{
    const QString test = EmployeeTest(a);
    const QString e = Slot("C.TC_MAN#", 3);
    const QString share = Slot("C.TC#", 3);
    const QString lineShare = PerLine("C.TC_MAN#", test, QStringLiteral("C.TC#"), 3);
    const QString sql =
        U("SELECT * FROM (SELECT %1 AS 员工编码, (SELECT NAME FROM BASE_YG WHERE BM = %1) AS 员工姓名, D.RU_DATE AS 销售日期, "
          "D.DNO AS 单据号码, D.M_SDNO AS 手工单号, D.KH_TYPE AS 客户类型, D.KH_NAME AS 客户名称, D.CARDNO AS 会员卡号, "
          "C.BM AS 产品编码, P.NAME AS 产品名称, C.CP_JG AS 产品售价, C.CP_COU AS 销售数量, C.CP_YH AS 折扣, "
          "C.CP_HJ * %2 / 100 AS 合计, IIF(D.KH_TYPE = '1002', C.CP_HJ * %2 / 100, 0) AS 现金业绩, "
          "IIF(D.KH_TYPE = '1001', C.CP_HJ * %2 / 100, 0) AS 划卡业绩, %3 * %2 / 100 AS 提成, %2 AS 分享比率")
            .arg(e, share, QString::fromLatin1(ProductCommission)) +
        ProductSlots(test) +
        U(" ORDER BY D.RU_DATE, D.DNO) UNION ALL "
          "SELECT '合计', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
          "SUM(IIF(D.KH_TYPE = '1002', C.CP_HJ * %1 / 100, 0)), SUM(IIF(D.KH_TYPE = '1001', C.CP_HJ * %1 / 100, 0)), "
          "SUM(%2 * %1 / 100), NULL")
            .arg(lineShare, QString::fromLatin1(ProductCommission)) +
        ProductLines();
    return One(sql, Period(a));
}

// 35 (kind 1, 开卡存款) and 36 (kind 4, 存款).
Floor CardDetail(int kind, const char *amountTitle)
{
    return [kind, amountTitle](const Args &a) {
        const QString test = EmployeeTest(a);
        const QString e = Slot("L.SALE_MAN~", 4);
        const QString share = Slot("L.TC#", 4);
        const QString lineShare = PerLine("L.SALE_MAN~", test, QStringLiteral("L.TC#"), 4);
        const QString sql =
            U("SELECT * FROM (SELECT (SELECT NAME FROM BASE_YG WHERE BM = %1) AS 员工姓名, %1 AS 员工编码, "
              "L.M_SDNO AS 手工单号, L.CARDNO AS 卡号, B.MZ AS 卡面值, %2 AS %3, %4 AS 分享比率, %2 * %4 / 100 AS 业绩, "
              "%5 AS 提成, L.OPT_MAN AS 操作员, L.MDATE AS 卡销售日期")
                .arg(e, QString::fromLatin1(Paid), U(amountTitle), share, JournalCommission(kind, share)) +
            JournalSlots(kind, test) +
            U(" ORDER BY L.MDATE, 员工编码) UNION ALL "
              "SELECT '合计：', '', '', '', '', SUM(%1 * %2), '', SUM(%1 * %3 / 100), SUM(%4), '', ''")
                .arg(QString::fromLatin1(Paid), PerLine("L.SALE_MAN~", test, QStringLiteral("1"), 4), lineShare,
                     JournalCommission(kind, lineShare)) +
            JournalRows(kind);
        return One(sql, Period(a));
    };
}

std::vector<BenchRunner::HandStatement> RepaymentDetail(const Args &a)
{
    const QString e = Slot("H.SALE_MAN#", 4);
    const QString share = Slot("H.TC#", 4);
    const QString sql =
        U("SELECT %1 AS 员工编码, (SELECT NAME FROM BASE_YG WHERE BM = %1) AS 员工姓名, H.MDATE AS 销售日期, "
          "H.KH_BM AS 会员编码, H.KH_NAME AS 客户名称, H.CARDNO AS 会员卡号, H.QK_TYPE AS 欠款类型, H.DNO AS 单据号码, "
          "H.HKM AS 现金还款, H.XYHKM AS 银行卡还款, %2 AS 业绩, %3 AS 提成比率, %2 * IFNULL(%3, 0) / 100 AS 提成, "
          "H.OPT_MAN AS 操作员")
            .arg(e, QString::fromLatin1(Repaid), share) +
        RepaymentSlots(EmployeeTest(a)) + QStringLiteral(" ORDER BY H.MDATE");
    return One(sql, Period(a));
}

// ---- 53, 51: every kind of commission line ---------------------------------------------------------------

std::vector<BenchRunner::HandStatement> CommissionDetail(const Args &a)
{
    const bool one = OneEmployee(a);
    const QString test = EmployeeTest(a);
    // One employee: his service rows show their discount and money as text.
    auto serviceMoney = [one](const QString &expr) -> QString {
        return one ? QStringLiteral("printf('%.2f', IFNULL(%1, 0))").arg(expr)
                   : QStringLiteral("round(IFNULL(%1, 0), 2)").arg(expr);
    };
    const QString productShare = Slot("C.TC#", 3);
    const QString journalShare = Slot("L.TC#", 4);
    auto journalArm = [&](int kind, const char *item) -> QString {
        return QStringLiteral(" UNION ALL SELECT L.MDATE, substr(L.MDATE, 1, 10), L.M_SDNO, NULL, '%1', %2, 1, 1, "
                              "round(IFNULL(%2 * %3 / 100, 0), 2), round(IFNULL(%4, 0), 2)")
                   .arg(U(item), QString::fromLatin1(Paid), journalShare, JournalCommission(kind, journalShare)) +
               JournalSlots(kind, test);
    };
    // The arms come in the order of their kind and each in the order of its
    // date index, so the merge by time alone keeps the kinds in order
    // within one time (a merge of UNION ALL takes the earlier arm first).
    QString sql =
        U("SELECT 销售日期, 手工单号, 消费单据号码, 销售项目, 单价, 数量, 折扣, 业绩, 提成 FROM ("
          "SELECT D.RU_DATE AS T, substr(D.RU_DATE, 1, 10) AS 销售日期, D.M_SDNO AS 手工单号, D.DNO AS 消费单据号码, "
          "F.NAME AS 销售项目, IFNULL(C.CP_JG, 0) AS 单价, IFNULL(C.CP_COU, 0) AS 数量, %1 AS 折扣, %2 AS 业绩, "
          "%3 AS 提成")
            .arg(serviceMoney(QStringLiteral("C.CP_YH")),
                 serviceMoney(QStringLiteral("C.CP_HJ * ") + Slot("C.YJ#", 3) + QStringLiteral(" / 100")),
                 serviceMoney(Slot("C.TC#", 3))) +
        ServiceSlots(test) +
        QStringLiteral(" UNION ALL SELECT D.RU_DATE, substr(D.RU_DATE, 1, 10), D.M_SDNO, D.DNO, P.NAME, "
                       "IFNULL(C.CP_JG, 0), IFNULL(C.CP_COU, 0), round(IFNULL(C.CP_YH, 0), 2), "
                       "round(IIF(D.KH_TYPE IN ('1001', '1002'), IFNULL(C.CP_HJ * %1 / 100, 0), 0), 2), "
                       "round(IFNULL(%2 * %1 / 100, 0), 2)")
            .arg(productShare, QString::fromLatin1(ProductCommission)) +
        ProductSlots(test) + journalArm(1, "开卡") + journalArm(4, "存款") +
        U(" UNION ALL SELECT H.MDATE, substr(H.MDATE, 1, 10), NULL, NULL, '还款', %1, 1, 1, round(%1, 2), "
          "round(%1 * IFNULL(%2, 0) / 100, 2)")
            .arg(QString::fromLatin1(Repaid), Slot("H.TC#", 4)) +
        RepaymentSlots(test) + QStringLiteral(" ORDER BY T)");
    // The total row: each kind summed per line, its slots added up there.
    const QString lineShare = PerLine("C.TC_MAN#", test, QStringLiteral("C.TC#"), 3);
    const QString journalLineShare = PerLine("L.SALE_MAN~", test, QStringLiteral("L.TC#"), 4);
    auto journalSum = [&](int kind) -> QString {
        return QStringLiteral(" UNION ALL SELECT SUM(%1), SUM(%2 * %3 / 100), SUM(%4)")
                   .arg(PerLine("L.SALE_MAN~", test, QStringLiteral("1"), 4), QString::fromLatin1(Paid),
                        journalLineShare, JournalCommission(kind, journalLineShare)) +
               JournalRows(kind);
    };
    sql += U(" UNION ALL SELECT '合计', NULL, NULL, NULL, NULL, SUM(Q), NULL, round(SUM(Y), 2), round(SUM(TC), 2) FROM ("
             "SELECT SUM(IFNULL(C.CP_COU, 0) * %1) AS Q, SUM(C.CP_HJ * %2 / 100) AS Y, SUM(%3) AS TC")
               .arg(PerLine("C.TC_MAN#", test, QStringLiteral("1"), 3),
                    PerLine("C.TC_MAN#", test, QStringLiteral("C.YJ#"), 3),
                    PerLine("C.TC_MAN#", test, QStringLiteral("C.TC#"), 3)) +
           QString::fromLatin1(ServiceLines) +
           QStringLiteral(" UNION ALL SELECT SUM(IFNULL(C.CP_COU, 0) * %1), "
                          "SUM(IIF(D.KH_TYPE IN ('1001', '1002'), C.CP_HJ * %2 / 100, 0)), SUM(%3 * %2 / 100)")
               .arg(PerLine("C.TC_MAN#", test, QStringLiteral("1"), 3), lineShare,
                    QString::fromLatin1(ProductCommission)) +
           ProductLines() + journalSum(1) + journalSum(4) +
           QStringLiteral(" UNION ALL SELECT SUM(%1), SUM(%2 * %1), SUM(%2 * %3 / 100) FROM KHHK_LOG H "
                          "WHERE H.STATUS = 0 AND H.MDATE >= ?1 AND H.MDATE < ?2)")
               .arg(PerLine("H.SALE_MAN#", test, QStringLiteral("1"), 4), QString::fromLatin1(Repaid),
                    PerLine("H.SALE_MAN#", test, QStringLiteral("H.TC#"), 4));
    if (one)
        sql += U(" UNION ALL SELECT '员工', (SELECT NAME FROM BASE_YG WHERE BM = ?3), NULL, NULL, NULL, NULL, NULL, "
                 "NULL, NULL");
    return One(sql, Period(a));
}

std::vector<BenchRunner::HandStatement> CommissionAnalysis(const Args &a)
{
    const QString all = QStringLiteral("<> ''");
    const QString kd = QStringLiteral("(") + Slot("C.TC_KD#", 3) + QStringLiteral(" IS 1)");
    const QString share = Slot("C.TC#", 3);
    // Per employee and kind of line, then per employee.
    QString sql =
        U("SELECT Y.NAME AS 员工姓名, round(SUM(X.CARD), 2) AS 划卡业绩, round(SUM(X.CASH), 2) AS 现金业绩, "
          "round(SUM(X.FWYJ), 2) AS 服务业绩, round(SUM(X.FWTC), 2) AS 服务提成, round(SUM(X.DKYJ), 2) AS 点客业绩, "
          "round(SUM(X.DKTC), 2) AS 点客提成, SUM(X.FWN) + SUM(X.DKN) AS 总客数, SUM(X.FWN) AS 非点客数, "
          "SUM(X.DKN) AS 点客数, round(SUM(X.CPYJ), 2) AS 外卖业绩, round(SUM(X.CPTC), 2) AS 外卖提成, "
          "round(SUM(X.KKYJ), 2) AS 开卡业绩, round(SUM(X.KKTC), 2) AS 开卡提成, SUM(X.CKYJ) AS 存款业绩, "
          "round(SUM(X.CKTC), 2) AS 存款提成, SUM(X.HKYJ) AS 还款业绩, round(SUM(X.HKTC), 2) AS 还款提成, "
          "CASE WHEN SUM(X.FWN) > 0 THEN round(SUM(X.FWYJ) / SUM(X.FWN), 2) ELSE 0 END AS 客单价 FROM (");
    // Services (without the item: every service line counts).
    sql += QStringLiteral(
               "SELECT E, SUM(IIF(KT = '1001', YJ, 0)) AS CARD, SUM(IIF(KT = '1002', YJ, 0)) AS CASH, "
               "SUM(IIF(DK, 0, YJ)) AS FWYJ, SUM(IIF(DK, 0, TC)) AS FWTC, SUM(IIF(DK, YJ, 0)) AS DKYJ, "
               "SUM(IIF(DK, TC, 0)) AS DKTC, SUM(NOT DK) AS FWN, SUM(DK) AS DKN, 0 AS CPYJ, 0 AS CPTC, 0 AS KKYJ, "
               "0 AS KKTC, 0 AS CKYJ, 0 AS CKTC, 0 AS HKYJ, 0 AS HKTC FROM (SELECT %1 AS E, D.KH_TYPE AS KT, "
               "C.CP_HJ * %2 / 100 AS YJ, %3 AS TC, %4 AS DK FROM XS_DAN D JOIN XS_CPS C ON C.DNO = D.DNO CROSS JOIN ")
               .arg(Slot("C.TC_MAN#", 3), Slot("C.YJ#", 3), Slot("C.TC#", 3), kd) +
           Slots(3) +
           QStringLiteral(" WHERE D.DSTATUS = '1002' AND D.RU_DATE >= ?1 AND D.RU_DATE < ?2 AND C.CP_LB = '1001' "
                          "AND %1 <> '') GROUP BY E")
               .arg(Slot("C.TC_MAN#", 3));
    // Products.
    sql += QStringLiteral(" UNION ALL SELECT E, SUM(CARD), SUM(CASH), 0, 0, 0, 0, 0, 0, SUM(CARD + CASH), SUM(TC), "
                          "0, 0, 0, 0, 0, 0 FROM (SELECT %1 AS E, IIF(D.KH_TYPE = '1001', C.CP_HJ * %2 / 100, 0) AS CARD, "
                          "IIF(D.KH_TYPE = '1002', C.CP_HJ * %2 / 100, 0) AS CASH, %3 * %2 / 100 AS TC")
               .arg(Slot("C.TC_MAN#", 3), share, QString::fromLatin1(ProductCommission)) +
           ProductSlots(all) + QStringLiteral(") GROUP BY E");
    // Card issues and deposits.
    const QString journalShare = Slot("L.TC#", 4);
    for (int kind : {1, 4}) {
        const QString yj = QStringLiteral("SUM(%1 * %2 / 100), SUM(%3)")
                               .arg(QString::fromLatin1(Paid), journalShare, JournalCommission(kind, journalShare));
        sql += QStringLiteral(" UNION ALL SELECT %1 AS E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, %2, %3, 0, 0")
                   .arg(Slot("L.SALE_MAN~", 4), kind == 1 ? yj : QStringLiteral("0, 0"),
                        kind == 4 ? yj : QStringLiteral("0, 0")) +
               JournalSlots(kind, all) + QStringLiteral(" GROUP BY E");
    }
    // Repayments.
    sql += QStringLiteral(" UNION ALL SELECT %1 AS E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, SUM(%2), "
                          "SUM(%2 * IFNULL(%3, 0) / 100)")
               .arg(Slot("H.SALE_MAN#", 4), QString::fromLatin1(Repaid), Slot("H.TC#", 4)) +
           RepaymentSlots(all) + QStringLiteral(" GROUP BY E");
    sql += QStringLiteral(") X JOIN BASE_YG Y ON Y.BM = X.E");
    QVariantList values{a.dayStart, a.dayEnd};
    if (!a.conditions.allPositions) {
        sql += QStringLiteral(" WHERE Y.YZW = ?3");
        values << a.conditions.position;
    }
    sql += QStringLiteral(" GROUP BY Y.BM ORDER BY Y.BM");
    return One(sql, values);
}

// ---- 203, 500: by customer source and ratings --------------------------------------------------------

// The filled slots 1..4 of the lines of the settled bills of the period;
// the employees' totals, then their names.
std::vector<BenchRunner::HandStatement> SourcePerformance(const Args &a)
{
    // A service line credits its three employees with its whole amount, a
    // product line its four employees with their shares.
    const QString amount = QStringLiteral("IIF(C.CP_LB = '1001', C.CP_HJ, C.CP_HJ * %1 / 100)").arg(Slot("C.TC#", 4));
    const QString sql =
        U("SELECT Y.BM AS 员工编码, Y.NAME AS 员工姓名, round(X.A0, 2) AS 正常业绩, round(X.A1, 2) AS 内创业绩, "
          "round(X.A2, 2) AS 外创业绩 FROM (SELECT E, SUM(IIF(KLY = 0, A, 0)) AS A0, SUM(IIF(KLY = 1, A, 0)) AS A1, "
          "SUM(IIF(KLY = 2, A, 0)) AS A2 FROM (SELECT %1 AS E, D.KLY, %2 AS A "
          "FROM XS_DAN D JOIN XS_CPS C ON C.DNO = D.DNO CROSS JOIN %3 "
          "WHERE D.DSTATUS = '1002' AND D.RU_DATE >= ?1 AND D.RU_DATE < ?2 "
          "AND (C.CP_LB = '1002' OR (C.CP_LB = '1001' AND N.N <= 3)) AND %1 <> '') GROUP BY E) X "
          "JOIN BASE_YG Y ON Y.BM = X.E ORDER BY Y.BM")
            .arg(Slot("C.TC_MAN#", 4), amount, Slots(4));
    return One(sql, {a.dayStart, a.dayEnd});
}

std::vector<BenchRunner::HandStatement> Ratings(const Args &a)
{
    const QString sql =
        U("SELECT Y.BM AS 员工编码, Y.NAME AS 员工姓名, X.R1 AS 非常满意, X.R2 AS 满意, X.R3 AS 不满意, X.R4 AS 很差 "
          "FROM (SELECT E, SUM(IIF(R = '1001', 1, 0)) AS R1, SUM(IIF(R = '1002', 1, 0)) AS R2, "
          "SUM(IIF(R = '1003', 1, 0)) AS R3, SUM(IIF(R = '1004', 1, 0)) AS R4 FROM (SELECT %1 AS E, %2 AS R "
          "FROM XS_DAN D JOIN XS_CPS C ON C.DNO = D.DNO CROSS JOIN %3 "
          "WHERE D.DSTATUS = '1002' AND D.RU_DATE >= ?1 AND D.RU_DATE < ?2 AND %1 <> '') GROUP BY E) X "
          "JOIN BASE_YG Y ON Y.BM = X.E ORDER BY Y.BM")
            .arg(Slot("C.TC_MAN#", 3), Slot("C.PJ#", 3), Slots(3));
    return One(sql, {a.dayStart, a.dayEnd});
}

// ---- 18, 20: wage bills ----------------------------------------------------------------------------------

std::vector<BenchRunner::HandStatement> WageByMonth(const Args &a)
{
    QString sql = U("SELECT substr(MDATE, 1, 4) || '年' || substr(MDATE, 6, 2) || '月' AS 月份, SUM(JB) AS 基本工资");
    const std::pair<const char *, const char *> rounded[] = {
        {"JJ", "奖金"},         {"FK", "罚款"},         {"XMTC", "项目提成"},     {"CPTC", "产品提成"},
        {"SKTC", "售卡提成"},   {"CKTC", "充值提成"},   {"HKTC", "还款提成"},     {"XMLJTC", "项目累进提成"},
        {"CPLJTC", "产品累进提成"}, {"SKLJTC", "卡累进提成"}, {"YJTC", "营业额提成"}};
    for (const auto &[column, title] : rounded)
        sql += QStringLiteral(", round(SUM(%1), 2) AS %2").arg(QLatin1String(column), U(title));
    for (int n = 1; n <= 8; ++n) sql += QStringLiteral(", SUM(TEMP%1) AS TEMP%1").arg(n);
    sql += U(", round(SUM(HJ), 2) AS 合计 FROM BASE_GZ WHERE MDATE >= ?1 AND MDATE < ?2 GROUP BY 1 ORDER BY 1");
    return One(sql, {a.monthStart, a.monthEnd});
}

std::vector<BenchRunner::HandStatement> WageRanking(const Args &a)
{
    const std::pair<const char *, const char *> columns[] = {
        {"服务业绩", "XSFW"}, {"外卖业绩", "XSCP"}, {"开卡业绩", "XSKK"}, {"存款业绩", "XSCK"},
        {"业绩总额", "IFNULL(XSFW, 0) + IFNULL(XSCP, 0) + IFNULL(XSKK, 0) + IFNULL(XSCK, 0)"},
        {"项目提成", "XMTC"}, {"产品提成", "CPTC"}, {"售卡提成", "SKTC"}, {"充值提成", "CKTC"},
        {"提成合计", "IFNULL(XMTC, 0) + IFNULL(CPTC, 0) + IFNULL(SKTC, 0) + IFNULL(CKTC, 0)"}};
    // The employees' sums, then the rows rounded and the total row from them.
    QString sums, rows, total;
    int n = 0;
    for (const auto &[title, expr] : columns) {
        ++n;
        sums += QStringLiteral(", SUM(%1) AS S%2").arg(QLatin1String(expr)).arg(n);
        rows += QStringLiteral(", round(S%1, 2) AS %2").arg(n).arg(U(title));
        total += QStringLiteral(", round(SUM(S%1), 2)").arg(n);
    }
    const QString sql = QStringLiteral("WITH G AS MATERIALIZED (SELECT G.BM, Y.NAME") + sums +
                        U(" FROM BASE_GZ G JOIN BASE_YG Y ON Y.BM = G.BM WHERE G.MDATE >= ?1 AND G.MDATE < ?2 "
                          "GROUP BY G.BM) SELECT * FROM (SELECT BM AS 员工编码, NAME AS 姓名") +
                        rows + U(" FROM G ORDER BY S10 DESC, BM) UNION ALL SELECT '合计', NULL") + total +
                        QStringLiteral(" FROM G");
    return One(sql, {a.oneMonthStart, a.oneMonthEnd});
}

// ---- 19, 21, 22, 23, 30, 31: stock-in and stock-out of a warehouse -----------------------------------

// A dictionary name of a code, '' for none.
QString Dict(int kind, const char *column)
{
    return QStringLiteral("IFNULL((SELECT NAME FROM BASE_DICT WHERE DLB = %1 AND BM = %2), '')").arg(kind).arg(QLatin1String(column));
}

// The lines of the audited documents of a kind (1 in, 2 out) of the period
// in the warehouse ?3.
QString StockLines(int kind, bool withProduct)
{
    return QStringLiteral(" FROM JXC_DAN H JOIN JXC_CPS L ON L.CP_DNO = H.RU_DNO") +
           (withProduct ? QStringLiteral(" JOIN BASE_CP P ON P.BM = L.BM") : QString()) +
           QStringLiteral(" WHERE H.DLB = %1 AND H.DSTATUS = '1002' AND H.RU_DATE >= ?1 AND H.RU_DATE < ?2 "
                          "AND H.RU_CK = ?3")
               .arg(kind);
}

QVariantList Warehouse(const Args &a)
{
    return {a.dayStart, a.dayEnd, a.conditions.warehouse};
}

Floor StockList(bool in)
{
    return [in](const Args &a) {
        const QString sql =
            U(in ? "SELECT H.RU_DATE AS 日期, %1 AS 入库方式, H.RU_OPT AS 入库员, L.BM AS 产品编码, P.NAME AS 入库产品名称, "
                   "%2 AS 单位, L.CP_COU AS 入库数量, L.CP_JG AS 入库价格, round(L.CP_HJ, 2) AS 金额合计, %3 AS 仓库"
                 : "SELECT H.RU_DATE AS 日期, %1 AS 出库方式, H.RU_OPT AS 出库员, L.BM AS 产品编码, P.NAME AS 出库产品名称, "
                   "%2 AS 单位, L.CP_COU AS 出库数量, L.CP_JG AS 出库价格, L.CP_HJ AS 金额合计%3")
                .arg(Dict(in ? 13 : 15, "H.RU_DTYPE"), Dict(3, "L.CP_DW"), in ? Dict(7, "H.RU_CK") : QString()) +
            StockLines(in ? 1 : 2, true) + QStringLiteral(" ORDER BY H.RU_DATE, L.ID");
        return One(sql, Warehouse(a));
    };
}

Floor StockByProduct(bool in)
{
    return [in](const Args &a) {
        const QString sql =
            U(in ? "SELECT L.BM AS 产品编码, P.NAME AS 入库产品名称, SUM(L.CP_COU) AS 入库数量, SUM(L.CP_HJ) AS 金额合计"
                 : "SELECT L.BM AS 产品编码, P.NAME AS 出库产品名称, SUM(L.CP_COU) AS 出库数量, SUM(L.CP_HJ) AS 金额合计") +
            StockLines(in ? 1 : 2, true) + QStringLiteral(" GROUP BY L.BM ORDER BY L.BM");
        return One(sql, Warehouse(a));
    };
}

Floor StockByKind(bool in)
{
    return [in](const Args &a) {
        const QString sql =
            U(in ? "SELECT %1 AS 入库方式, SUM(L.CP_COU) AS 入库数量, SUM(L.CP_HJ) AS 金额合计"
                 : "SELECT %1 AS 出库方式, SUM(L.CP_COU) AS 出库数量, SUM(L.CP_HJ) AS 金额合计")
                .arg(Dict(in ? 13 : 15, "H.RU_DTYPE")) +
            StockLines(in ? 1 : 2, false) + QStringLiteral(" GROUP BY H.RU_DTYPE ORDER BY H.RU_DTYPE");
        return One(sql, Warehouse(a));
    };
}

// ---- 25, 24: shelf life and slow-moving products ---------------------------------------------------------

// 25: the stock lines made more months (counted by calendar month) before
// the clock's month than their product keeps.
std::vector<BenchRunner::HandStatement> ShelfLife(const Args &a)
{
    const QDate now = QDate::fromString(a.now.left(10), QStringLiteral("yyyy-MM-dd"));
    const QString sql =
        U("SELECT L.CP_DNO AS 批次, L.BM AS 编码, P.NAME AS 产品名称, L.SC_DATE AS 生产日期, P.FKC AS 库存, %1 AS 单位 "
          "FROM JXC_CPS L JOIN BASE_CP P ON P.BM = L.BM WHERE P.FBZQ IS NOT NULL AND IFNULL(L.SC_DATE, '') <> '' "
          "AND ?1 - (CAST(substr(L.SC_DATE, 1, 4) AS INTEGER) * 12 + CAST(substr(L.SC_DATE, 6, 2) AS INTEGER)) > P.FBZQ "
          "ORDER BY L.CP_DNO, L.ID")
            .arg(Dict(3, "L.CP_DW"));
    return One(sql, {now.year() * 12 + now.month()});
}

// 24: the products last sold more days (counted by calendar day) before the
// clock's day than the idle days asked.
std::vector<BenchRunner::HandStatement> SlowMoving(const Args &a)
{
    const QString sql =
        U("SELECT BM AS 产品编码, NAME AS 滞销产品名称, SDATE AS 上次销售时间, "
          "CAST(julianday(?1) - julianday(substr(SDATE, 1, 10)) AS INTEGER) AS 滞销天数, FKC AS 库存, %1 AS 单位 "
          "FROM BASE_CP WHERE IFNULL(SDATE, '') <> '' AND julianday(?1) - julianday(substr(SDATE, 1, 10)) > ?2 "
          "ORDER BY BM")
            .arg(Dict(3, "FDW"));
    return One(sql, {a.now.left(10), a.conditions.idleDays});
}

// ---- 26 to 29: daily income and expense ----------------------------------------------------------------

// One source of income or expense: its rows of the period as (day, item,
// amount, operator) in the order of their date, and its date column.
struct Part
{
    QString item, amount, from, date, opt;
    bool items = false; // the item varies from row to row
};

QString OtherItem()
{
    return QStringLiteral("CASE WHEN IFNULL(S.BM, '') = '' THEN NULL ELSE (SELECT NAME FROM BASE_SZ WHERE BM = S.BM) END");
}

QList<Part> IncomeParts()
{
    const QString journal = QStringLiteral(" FROM KHCARD_LOG C WHERE C.KST = %1 AND C.MDATE >= ?1 AND C.MDATE < ?2");
    const QString stockOut = QStringLiteral(" FROM JXC_DAN H JOIN JXC_CPS L ON L.CP_DNO = H.RU_DNO WHERE H.DLB = 2 "
                                            "AND H.RU_DTYPE = '%1' AND H.RU_DATE >= ?1 AND H.RU_DATE < ?2");
    const QString bills = QStringLiteral(" FROM XS_DAN D WHERE D.DSTATUS = '1002' AND D.RU_DATE >= ?1 AND D.RU_DATE < ?2");
    return {
        {OtherItem(), QStringLiteral("IFNULL(S.SZ_MONEY, 0)"),
         QStringLiteral(" FROM SZ_DAN S WHERE S.LB = '1001' AND S.MDATE >= ?1 AND S.MDATE < ?2"), QStringLiteral("S.MDATE"),
         QStringLiteral("S.OPT_MAN"), true},
        {U("'现金收入'"), QStringLiteral("D.M_XJ - D.M_ZL"), bills + QStringLiteral(" AND D.M_XJ - D.M_ZL > 0"),
         QStringLiteral("D.RU_DATE"), QStringLiteral("D.RU_MAN")},
        {U("'银行卡收入'"), QStringLiteral("D.M_XY"), bills + QStringLiteral(" AND D.M_XY > 0"), QStringLiteral("D.RU_DATE"),
         QStringLiteral("D.RU_MAN")},
        {U("'开卡收入'"), QStringLiteral("C.SCK + C.SXY"), journal.arg(1), QStringLiteral("C.MDATE"), QStringLiteral("C.OPT_MAN")},
        {U("'还款收入'"), QStringLiteral("H.HKM + H.XYHKM"),
         QStringLiteral(" FROM KHHK_LOG H WHERE H.STATUS = 0 AND H.MDATE >= ?1 AND H.MDATE < ?2"), QStringLiteral("H.MDATE"),
         QStringLiteral("H.OPT_MAN")},
        {U("'会员卡存款'"), QStringLiteral("C.SCK + C.SXY"), journal.arg(4), QStringLiteral("C.MDATE"), QStringLiteral("C.OPT_MAN")},
        {U("'供应商退货'"), QStringLiteral("L.CP_HJ"), stockOut.arg(1003), QStringLiteral("H.RU_DATE"), QStringLiteral("H.RU_OPT")},
        {U("'自用产品销售'"), QStringLiteral("L.CP_HJ"), stockOut.arg(1005), QStringLiteral("H.RU_DATE"), QStringLiteral("H.RU_OPT")},
    };
}

QList<Part> ExpenseParts()
{
    return {
        {OtherItem(), QStringLiteral("IFNULL(S.SZ_MONEY, 0)"),
         QStringLiteral(" FROM SZ_DAN S WHERE S.LB = '1002' AND S.MDATE >= ?1 AND S.MDATE < ?2"), QStringLiteral("S.MDATE"),
         QStringLiteral("S.OPT_MAN"), true},
        {QStringLiteral("CASE WHEN IFNULL(H.RU_DTYPE, '') = '' THEN NULL ELSE "
                        "(SELECT NAME FROM BASE_DICT WHERE DLB = 13 AND BM = H.RU_DTYPE) END"),
         QStringLiteral("L.CP_HJ"),
         QStringLiteral(" FROM JXC_DAN H JOIN JXC_CPS L ON L.CP_DNO = H.RU_DNO WHERE H.DLB = 1 AND H.DSTATUS = '1002' "
                        "AND H.RU_DATE >= ?1 AND H.RU_DATE < ?2"),
         QStringLiteral("H.RU_DATE"), QStringLiteral("H.RU_OPT"), true},
        {U("'积分返现'"), QStringLiteral("J.FX"), QStringLiteral(" FROM JF_LOG J WHERE J.MDATE >= ?1 AND J.MDATE < ?2"),
         QStringLiteral("J.MDATE"), QStringLiteral("J.OPT_MAN")},
        {U("'销卡退款'"), QStringLiteral("C.KYE"),
         QStringLiteral(" FROM KHCARD_LOG C WHERE C.KST = 3 AND C.MDATE >= ?1 AND C.MDATE < ?2"), QStringLiteral("C.MDATE"),
         QStringLiteral("C.OPT_MAN")},
    };
}

// 26, 28: each source's rows in turn, each in the order of its date (its
// date index gives it), then the total row from each source summed.
Floor DailyList(bool income)
{
    return [income](const Args &a) {
        QStringList rows, sums;
        for (const Part &p : income ? IncomeParts() : ExpenseParts()) {
            rows << QStringLiteral("SELECT * FROM (SELECT substr(%1, 1, 10) AS %5, %2 AS %6, %3 AS %7, %4 AS %8")
                            .arg(p.date, p.item, p.amount, p.opt, U(income ? "收入统计日期" : "支出统计日期"),
                                 U(income ? "日常收入项目" : "日常支出项目"), U("金额"), U("操作员")) +
                        p.from + QStringLiteral(" ORDER BY %1)").arg(p.date);
            sums << QStringLiteral("SELECT SUM(%1) AS AMOUNT").arg(p.amount) + p.from;
        }
        const QString sql = rows.join(QStringLiteral(" UNION ALL ")) +
                            U(" UNION ALL SELECT '合计', '', (SELECT SUM(AMOUNT) FROM (") +
                            sums.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(")), ''");
        return One(sql, {a.dayStart, a.dayEnd});
    };
}

// 27, 29: one row per item, summed per source first (most sources have
// one item), then the total row.
Floor DailySummary(bool income)
{
    return [income](const Args &a) {
        QStringList parts;
        int n = 0;
        for (const Part &p : income ? IncomeParts() : ExpenseParts()) {
            ++n;
            parts << QStringLiteral("SELECT %1 AS PART, %2 AS ITEM, SUM(%3) AS AMOUNT, COUNT(*) AS LINES")
                             .arg(n)
                             .arg(p.item, p.amount) +
                         p.from + (p.items ? QStringLiteral(" GROUP BY ITEM") : QString());
        }
        const QString sql =
            U("WITH S AS MATERIALIZED (") + parts.join(QStringLiteral(" UNION ALL ")) +
            U(") SELECT * FROM (SELECT ITEM AS %1, SUM(AMOUNT) AS 合计金额 FROM S WHERE LINES > 0 GROUP BY ITEM "
              "ORDER BY MIN(PART), ITEM) UNION ALL SELECT '合计', SUM(AMOUNT) FROM S")
                .arg(U(income ? "日常收入项目" : "日常支出项目"));
        return One(sql, {a.dayStart, a.dayEnd});
    };
}

void AddStock(QHash<int, Floor> &floors)
{
    floors.insert(19, StockList(true));
    floors.insert(22, StockList(false));
    floors.insert(21, StockByProduct(true));
    floors.insert(23, StockByProduct(false));
    floors.insert(30, StockByKind(true));
    floors.insert(31, StockByKind(false));
    floors.insert(25, ShelfLife);
    floors.insert(24, SlowMoving);
    floors.insert(26, DailyList(true));
    floors.insert(27, DailySummary(true));
    floors.insert(28, DailyList(false));
    floors.insert(29, DailySummary(false));
}

// ---- 38, 48, 148, 39: attendance ---------------------------------------------------------------------

// The name of an attendance code.
QString CodeName(const char *column)
{
    return QStringLiteral("(SELECT NAME FROM YG_KQ_SET WHERE CAST(BS AS INTEGER) = %1 LIMIT 1)").arg(QLatin1String(column));
}

// The punches that are not leave.
const char *NotLeave = "(R.BC IS NULL OR R.BC NOT BETWEEN 9005 AND 9009)";

std::vector<BenchRunner::HandStatement> Punches(const Args &a)
{
    const QString sql =
        U("SELECT R.YBM AS 员工编码, Y.NAME AS 姓名, %1 AS 班次, R.WDATE AS 员工进出店打卡时间, "
          "CASE R.CDZT WHEN 0 THEN '正常' WHEN 1 THEN '迟到' WHEN 2 THEN '早退' END AS 考勤结果, "
          "IIF(R.SXB = 1, '入店', '出店') AS 进出类型, R.FTM AS 时差, R.FKM AS 奖罚金额元, "
          "IIF(R.QKTYPE = 1, '打卡', '手工签卡') AS 考勤类型 FROM YG_KQ_REPORT R JOIN BASE_YG Y ON Y.BM = R.YBM "
          "WHERE R.WDATE >= ?1 AND R.WDATE < ?2 AND %2 ORDER BY R.WDATE, R.ID")
            .arg(CodeName("R.BC"), QLatin1String(NotLeave));
    return One(sql, {a.dayStart, a.dayEnd});
}

// 48: each in-punch with the first out-punch of the employee, code and day.
std::vector<BenchRunner::HandStatement> DailyHours(const Args &a)
{
    QString sql =
        U("WITH P AS MATERIALIZED (SELECT R.BC, R.WDATE AS T, substr(R.WDATE, 1, 10) AS DAY, Y.NAME AS YNAME, "
          "S.NAME AS SNAME, O.WDATE AS OT, R.FKM + O.FKM AS AMOUNT, "
          "round((unixepoch(O.WDATE) / 60 - unixepoch(R.WDATE) / 60) / 60.0, 1) AS HOURS "
          "FROM YG_KQ_REPORT R JOIN BASE_YG Y ON Y.BM = R.YBM JOIN YG_KQ_SET S ON CAST(S.BS AS INTEGER) = R.BC "
          "LEFT JOIN YG_KQ_REPORT O ON O.ID = (SELECT Q.ID FROM YG_KQ_REPORT Q WHERE Q.YBM = R.YBM "
          "AND Q.WDATE >= substr(R.WDATE, 1, 10) AND Q.WDATE < substr(R.WDATE, 1, 10) || ' 24:00:00' "
          "AND Q.BC = R.BC AND Q.SXB = 2 ORDER BY Q.WDATE, Q.ID LIMIT 1) "
          "WHERE R.SXB = 1 AND R.WDATE >= ?1 AND R.WDATE < ?2 "
          "AND (R.BC < 9000 OR (R.BC > 9000 AND R.BC NOT BETWEEN 9005 AND 9009))");
    QVariantList values{a.dayStart, a.dayEnd};
    if (OneEmployee(a)) {
        sql += QStringLiteral(" AND R.YBM = ?3");
        values << a.conditions.employee;
    }
    sql += U(") SELECT * FROM (SELECT DAY AS 员工考勤日期, YNAME AS 员工, SNAME AS 班别, T AS 员工入店打卡登记时间, "
             "OT AS 员工出店打卡登记时间, AMOUNT AS 奖罚, HOURS AS 工作或外出小时 FROM P "
             "ORDER BY DAY, CASE WHEN BC < 9000 THEN 1 WHEN BC = 9011 THEN 3 ELSE 2 END, T) "
             "UNION ALL SELECT '合计-实际工时', NULL, NULL, NULL, NULL, SUM(AMOUNT), SUM(HOURS) FROM P");
    return One(sql, values);
}

std::vector<BenchRunner::HandStatement> Leave(const Args &a)
{
    QString sql =
        U("SELECT Y.NAME AS 员工, %1 AS 假别, J.STDATE AS 假期开始时间, J.EDDATE AS 假期结束时间, "
          "round(julianday(substr(J.EDDATE, 1, 10)) - julianday(substr(J.STDATE, 1, 10)), 1) AS 天数, J.FKM AS 奖罚金额 "
          "FROM YG_KQ_REPORT_JQ J JOIN BASE_YG Y ON Y.BM = J.YBM "
          "WHERE ((J.STDATE >= ?1 AND J.STDATE < ?2) OR (J.EDDATE >= ?1 AND J.EDDATE < ?2))")
            .arg(CodeName("J.BC"));
    QVariantList values{a.dayStart, a.dayEnd};
    if (OneEmployee(a)) {
        sql += QStringLiteral(" AND J.YBM = ?3");
        values << a.conditions.employee;
    }
    sql += QStringLiteral(" ORDER BY J.STDATE, J.ID");
    return One(sql, values);
}

// 39: per employee of the month: the late and early punches with their
// amounts and the days punched, from one pass over the month's punches; the
// scheduled days of the month's schedule rows, counted across the row; the
// leave starting in the month.
std::vector<BenchRunner::HandStatement> MonthSummary(const Args &a)
{
    QStringList days;
    for (int d = 1; d <= a.conditions.month.daysInMonth(); ++d)
        days << QStringLiteral("IIF(P.\"%1\" NOT IN ('', '1001'), 1, 0)").arg(d);
    const QString sql =
        U("SELECT Y.BM AS 员工编码, Y.NAME AS 姓名, SUM(X.LATE) AS 迟到次数, SUM(X.EARLY) AS 早退次数, "
          "SUM(X.PLANNED) - SUM(X.PUNCHED) AS 旷工天数, SUM(X.LEAVE) AS 请假天数, SUM(X.AMOUNT) AS 奖罚合计 FROM ("
          "SELECT R.YBM AS E, SUM(R.CDZT = 1) AS LATE, SUM(R.CDZT = 2) AS EARLY, 0 AS PLANNED, "
          "COUNT(DISTINCT substr(R.WDATE, 1, 10)) AS PUNCHED, 0 AS LEAVE, "
          "TOTAL(IIF(R.CDZT IN (1, 2), IFNULL(R.FKM, 0), 0)) AS AMOUNT FROM YG_KQ_REPORT R "
          "WHERE R.WDATE >= ?1 AND R.WDATE < ?2 AND %1 GROUP BY R.YBM "
          "UNION ALL SELECT P.YBM, 0, 0, SUM(%2), 0, 0, 0 FROM YG_KQ_PB P WHERE substr(P.MON, 1, 7) = ?3 "
          "GROUP BY P.YBM HAVING SUM(%2) > 0 "
          "UNION ALL SELECT J.YBM, 0, 0, 0, 0, "
          "SUM(CAST(julianday(substr(J.EDDATE, 1, 10)) - julianday(substr(J.STDATE, 1, 10)) AS INTEGER)), "
          "SUM(IFNULL(J.FKM, 0)) FROM YG_KQ_REPORT_JQ J WHERE J.BC BETWEEN 9005 AND 9009 "
          "AND J.STDATE >= ?1 AND J.STDATE < ?2 GROUP BY J.YBM"
          ") X JOIN BASE_YG Y ON Y.BM = X.E GROUP BY Y.BM ORDER BY Y.BM")
            .arg(QLatin1String(NotLeave), days.join(QStringLiteral(" + ")));
    return One(sql, {a.oneMonthStart, a.oneMonthEnd, a.conditions.month.toString(QStringLiteral("yyyy-MM"))});
}

void AddAttendance(QHash<int, Floor> &floors)
{
    floors.insert(38, Punches);
    floors.insert(48, DailyHours);
    floors.insert(148, Leave);
    floors.insert(39, MonthSummary);
}

} // namespace

void AddStaff(QHash<int, Floor> &floors)
{
    floors.insert(33, ServiceDetail);
    floors.insert(133, ServiceByItem);
    floors.insert(134, ServiceOfItem);
    floors.insert(34, ProductDetail);
    floors.insert(35, CardDetail(1, "开卡存款"));
    floors.insert(36, CardDetail(4, "存款"));
    floors.insert(96, RepaymentDetail);
    floors.insert(53, CommissionDetail);
    floors.insert(51, CommissionAnalysis);
    floors.insert(203, SourcePerformance);
    floors.insert(500, Ratings);
    floors.insert(18, WageByMonth);
    floors.insert(20, WageRanking);
    AddStock(floors);
    AddAttendance(floors);
}

} // namespace HandFloors
