// The floors of the card and member reports, written by hand: the journal
// of card operations KHCARD_LOG read by operation and day, the members and
// their count items, the bills of one card, the points journal JF_LOG and
// the repayments KHHK_LOG. A list with a total row is its rows in order,
// then the totals read over the same rows: SQLite steps the members of a
// UNION ALL one after the other, the first keeping its ORDER BY.
#include "HandFloors.h"

namespace HandFloors {

namespace {
// The period's bounds as ?1 and ?2.
QVariantList Days(const Args &a)
{
    return {a.dayStart, a.dayEnd};
}

// A reminder threshold of the settings table, 0 when it is missing or empty.
QString Setting(const char *key)
{
    return QStringLiteral("IFNULL((SELECT CAST(SVAL AS REAL) FROM BASE_SET WHERE ITEMS = '%1'), 0)")
        .arg(QLatin1String(key));
}

// The names of the four selling employees of journal row L, '' for none.
const QString SellerJoins = QStringLiteral(" LEFT JOIN BASE_YG Y1 ON Y1.BM = L.SALE_MAN"
                                           " LEFT JOIN BASE_YG Y2 ON Y2.BM = L.SALE_MAN2"
                                           " LEFT JOIN BASE_YG Y3 ON Y3.BM = L.SALE_MAN3"
                                           " LEFT JOIN BASE_YG Y4 ON Y4.BM = L.SALE_MAN4");
const QString SellerNames = QStringLiteral("IFNULL(Y1.NAME, '') AS S1, IFNULL(Y2.NAME, '') AS S2, "
                                           "IFNULL(Y3.NAME, '') AS S3, IFNULL(Y4.NAME, '') AS S4");

// The member's count items left now.
const QString CountsLeft = QStringLiteral("(SELECT SUM(J.YC) FROM BASE_KH_JC J WHERE J.BM = L.BM)");

// The journal rows L of the operations `which` (a condition on L) in the
// period (?1, ?2), narrowed to the card ?3 when one is given.
QString OperationRows(const QString &which, const Args &a)
{
    QString w = QStringLiteral(" WHERE ") + which + QStringLiteral(" AND L.MDATE >= ?1 AND L.MDATE < ?2");
    if (!a.card.isEmpty()) w += QStringLiteral(" AND L.CARDNO = ?3");
    return w;
}

QVariantList JournalValues(const Args &a)
{
    QVariantList v = Days(a);
    if (!a.card.isEmpty()) v << a.card;
    return v;
}

// A journal list without a total row: `columns` of the rows `which`, in
// time order.
Floor JournalList(const QString &which, const QString &columns, const QString &joins = QString())
{
    return [which, columns, joins](const Args &a) {
        return One(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM KHCARD_LOG L") + joins +
                       OperationRows(which, a) + QStringLiteral(" ORDER BY L.MDATE, L.ID"),
                   JournalValues(a));
    };
}

// ---- the members now --------------------------------------------------------------------------

// 11: every member of a known card type with balance and counts, by card
// number, then the totals.
std::vector<BenchRunner::HandStatement> Balances(const Args &)
{
    return One(QStringLiteral(
                   "SELECT * FROM (SELECT K.CARDNO, C.NAME, K.NAME, K.TEL, K.IDCARD, ROUND(K.KYE, 2), J.YC"
                   " FROM BASE_KH K JOIN BASE_CARD C ON C.BM = K.HYCARD"
                   " LEFT JOIN (SELECT BM, SUM(YC) AS YC FROM BASE_KH_JC GROUP BY BM) J ON J.BM = K.BM"
                   " ORDER BY K.CARDNO)"
                   " UNION ALL SELECT '合计', '', '', '', '', SUM(ROUND(K.KYE, 2)),"
                   " (SELECT SUM(J.YC) FROM BASE_KH_JC J JOIN BASE_KH M ON M.BM = J.BM JOIN BASE_CARD T ON T.BM = M.HYCARD)"
                   " FROM BASE_KH K JOIN BASE_CARD C ON C.BM = K.HYCARD"),
               {});
}

// 202: members, balances and counts by card type; the total over every member.
std::vector<BenchRunner::HandStatement> ByCardType(const Args &)
{
    return One(QStringLiteral(
                   "WITH J AS (SELECT BM, SUM(YC) AS YC FROM BASE_KH_JC GROUP BY BM),"
                   " M AS (SELECT K.HYCARD AS HYCARD, COUNT(*) AS N, SUM(ROUND(K.KYE, 2)) AS KYE, SUM(J.YC) AS YC"
                   " FROM BASE_KH K LEFT JOIN J ON J.BM = K.BM GROUP BY K.HYCARD)"
                   " SELECT NAME, N, KYE, YC FROM ("
                   "SELECT 0 AS P, C.NAME AS NAME, M.N AS N, M.KYE AS KYE, M.YC AS YC"
                   " FROM M JOIN BASE_CARD C ON C.BM = M.HYCARD"
                   " UNION ALL SELECT 1, '合计', SUM(N), SUM(KYE), SUM(YC) FROM M)"
                   " ORDER BY P, NAME"),
               {});
}

// 10: points, most first.
std::vector<BenchRunner::HandStatement> Points(const Args &)
{
    return One(QStringLiteral("SELECT CARDNO, NAME, TEL, IDCARD, KJF FROM BASE_KH ORDER BY KJF DESC, CARDNO"), {});
}

// 300 and 9000: stored-value cards below the balance threshold, or at or
// above the points threshold.
Floor StoredValue(bool points)
{
    return [points](const Args &) {
        return One(QStringLiteral("SELECT K.CARDNO, C.NAME, K.NAME, K.TEL, K.IDCARD, ROUND(K.KYE, 2)") +
                       (points ? QStringLiteral(", K.KJF") : QString()) +
                       QStringLiteral(" FROM BASE_KH K JOIN BASE_CARD C ON C.BM = K.HYCARD WHERE C.LB = '1001' AND ") +
                       (points ? QStringLiteral("K.KJF >= ") + Setting("TX_KJF")
                               : QStringLiteral("K.KYE < ") + Setting("TX_KYE")) +
                       QStringLiteral(" ORDER BY K.CARDNO"),
                   {});
    };
}

// 301: count items below the threshold.
std::vector<BenchRunner::HandStatement> LowCounts(const Args &)
{
    return One(QStringLiteral("SELECT K.CARDNO, C.NAME, K.NAME, K.TEL, K.IDCARD, F.NAME, J.YC"
                              " FROM BASE_KH_JC J JOIN BASE_KH K ON K.BM = J.BM"
                              " LEFT JOIN BASE_CARD C ON C.BM = K.HYCARD LEFT JOIN BASE_FW F ON F.BM = J.JCXM"
                              " WHERE J.YC < ") +
                   Setting("TX_KYC") + QStringLiteral(" ORDER BY K.CARDNO, J.ID"),
               {});
}

// 302: stored-value and count cards with a validity whose days left (from
// today ?1 to the last valid day) are below the threshold. The last valid
// day is the issue day VM months on, kept within the month it falls in: when
// the day of the month changed, the date ran over the month's end (31
// January plus one month gives 2 or 3 March) and the last day of the month
// before is meant. Each step is materialised so that its date is worked out
// once a card.
std::vector<BenchRunner::HandStatement> Expiring(const Args &a)
{
    return One(QStringLiteral(
                   "WITH A AS MATERIALIZED (SELECT K.CARDNO AS CARDNO, C.NAME AS TYPE, K.NAME AS NAME, K.TEL AS TEL,"
                   " K.IDCARD AS IDCARD, K.KKDATE AS KKDATE, ROUND(K.KYE, 2) AS KYE,"
                   " date(K.KKDATE, '+' || C.VM || ' months') AS X"
                   " FROM BASE_KH K JOIN BASE_CARD C ON C.BM = K.HYCARD WHERE C.VM > 0 AND C.LB IN ('1001', '1002')),"
                   " B AS MATERIALIZED (SELECT *, CASE WHEN substr(X, 9, 2) = substr(KKDATE, 9, 2) THEN X"
                   " ELSE date(X, 'start of month', '-1 day') END AS LAST FROM A)"
                   " SELECT CARDNO, TYPE, NAME, TEL, IDCARD, KKDATE, LAST, DAYS, KYE"
                   " FROM (SELECT *, CAST(julianday(LAST) - julianday(?1) AS INTEGER) AS DAYS FROM B)"
                   " WHERE DAYS < ") +
                   Setting("TX_KDQ") + QStringLiteral(" ORDER BY DAYS, CARDNO"),
               {a.now.left(10)});
}

// 309: the members named as referrer, with how many name them: the
// referrals counted by code, then their members.
std::vector<BenchRunner::HandStatement> Referrers(const Args &)
{
    return One(QStringLiteral("SELECT K.CARDNO, K.NAME, K.TEL, R.N"
                              " FROM (SELECT JS_MBM, COUNT(*) AS N FROM BASE_KH WHERE JS_MBM <> '' GROUP BY JS_MBM) R"
                              " JOIN BASE_KH K ON K.BM = R.JS_MBM ORDER BY R.N DESC, K.CARDNO"),
               {});
}

// 42: active cards without a settled member bill of their own in the period.
std::vector<BenchRunner::HandStatement> Lapsing(const Args &a)
{
    return One(QStringLiteral("SELECT K.BM, K.NAME, K.CARDNO, ROUND(K.KYE, 2), K.KJF, K.LDATE, K.XFSUM, K.TEL"
                              " FROM BASE_KH K WHERE K.KST = 1 AND K.BM NOT IN (SELECT D.KH_ID FROM XS_DAN D"
                              " WHERE D.DSTATUS = '1002' AND D.RU_DATE >= ?1 AND D.RU_DATE < ?2"
                              " AND D.KH_TYPE = '1001' AND D.KH_ID IS NOT NULL)"
                              " ORDER BY K.LDATE, K.BM"),
               Days(a));
}

// ---- the card journal -------------------------------------------------------------------------

// 12: money deposits, then their totals.
std::vector<BenchRunner::HandStatement> MoneyDeposits(const Args &a)
{
    const QString rows = OperationRows(QStringLiteral("L.KST = 4 AND IFNULL(L.KYC, 0) = 0"), a);
    return One(QStringLiteral("SELECT * FROM (SELECT L.BM, L.CARDNO, L.MDATE, L.KHNAME, L.OPT_MAN, L.KYE, L.SCK, L.SXY,"
                              " L.KCK, ROUND(L.KYE + L.KCK, 2), ROUND(L.KCK - L.SCK - L.SXY, 2), L.KJF, ") +
                   SellerNames + QStringLiteral(", L.SM FROM KHCARD_LOG L") + SellerJoins + rows +
                   QStringLiteral(" ORDER BY L.MDATE, L.ID) UNION ALL SELECT '合计', NULL, NULL, NULL, NULL, NULL,"
                                  " ROUND(SUM(L.SCK), 2), ROUND(SUM(L.SXY), 2), ROUND(SUM(L.KCK), 2), NULL,"
                                  " ROUND(SUM(ROUND(L.KCK - L.SCK - L.SXY, 2)), 2), NULL, NULL, NULL, NULL, NULL, NULL"
                                  " FROM KHCARD_LOG L") +
                   rows,
               JournalValues(a));
}

// 13: card issues with their card type; an affiliated card's code marked.
std::vector<BenchRunner::HandStatement> Issues(const Args &a)
{
    return One(QStringLiteral("SELECT CASE WHEN L.KKC = 1 THEN '[付]' || L.BM ELSE L.BM END, L.CARDNO, L.MDATE, L.KHNAME,"
                              " L.OPT_MAN, C.NAME, C.MZ, L.SCK, L.SXY, ROUND(L.KYE, 2), IFNULL(L.KYC, 0),"
                              " ROUND(L.KYE - L.SCK - L.SXY, 2), L.KJF, ") +
                   SellerNames + QStringLiteral(", L.SM FROM KHCARD_LOG L JOIN BASE_CARD C ON C.BM = L.HYCARD") +
                   SellerJoins + OperationRows(QStringLiteral("L.KST = 1"), a) + QStringLiteral(" ORDER BY L.MDATE, L.ID"),
               JournalValues(a));
}

// 100: one card's issues, then its deposits, then the three sums; nothing
// without a card.
std::vector<BenchRunner::HandStatement> OneCard(const Args &a)
{
    if (a.card.isEmpty()) return One(QStringLiteral("SELECT NULL WHERE 0"), {});
    const QString rows = QStringLiteral(" FROM KHCARD_LOG L JOIN BASE_KH K ON K.BM = L.BM JOIN BASE_CARD C ON C.BM = L.HYCARD");
    const QString which = OperationRows(QStringLiteral("L.KST IN (1, 4)"), a);
    return One(QStringLiteral("SELECT * FROM (SELECT L.CARDNO, L.MDATE, K.NAME, L.OPT_MAN, C.NAME, C.MZ, L.KCK, L.SCK,"
                              " L.SXY, ROUND(CASE WHEN L.KST = 1 THEN L.KYE ELSE L.KYE + L.KCK END, 2), ") +
                   CountsLeft + QStringLiteral(", ") + SellerNames + rows + SellerJoins + which +
                   QStringLiteral(" ORDER BY L.KST <> 1, L.MDATE, L.ID) UNION ALL SELECT '合计', '', '', '', '', '',"
                                  " ROUND(SUM(L.KCK), 2), ROUND(SUM(L.SCK), 2), ROUND(SUM(L.SXY), 2), '', '', '', '', '', ''") +
                   rows + which,
               JournalValues(a));
}

// 113: issues by card type, the affiliated cards apart and counted only.
std::vector<BenchRunner::HandStatement> IssuesByType(const Args &a)
{
    return One(QStringLiteral("SELECT NAME, N, CASH, BANK, GIFT FROM ("
                              "SELECT L.KKC AS P, CASE WHEN L.KKC = 1 THEN '[附]' || C.NAME ELSE C.NAME END AS NAME,"
                              " COUNT(*) AS N,"
                              " CASE WHEN L.KKC = 1 THEN 0 ELSE ROUND(TOTAL(L.SCK), 2) END AS CASH,"
                              " CASE WHEN L.KKC = 1 THEN 0 ELSE ROUND(TOTAL(L.SXY), 2) END AS BANK,"
                              " CASE WHEN L.KKC = 1 THEN 0 ELSE ROUND(SUM(L.KCK - L.SCK - L.SXY), 2) END AS GIFT"
                              " FROM KHCARD_LOG L JOIN BASE_CARD C ON C.BM = L.HYCARD"
                              " WHERE L.KST = 1 AND L.MDATE >= ?1 AND L.MDATE < ?2 AND L.KKC IN (0, 1)"
                              " GROUP BY L.KKC, C.NAME) ORDER BY P, NAME"),
               Days(a));
}

// ---- one member's purchases -------------------------------------------------------------------

// 52: the lines of the card and its affiliated cards (?3), their totals,
// then the card's owner, debt and balance one row each.
std::vector<BenchRunner::HandStatement> Purchases(const Args &a)
{
    const QString nulls11 = QStringLiteral(", NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    const QString from = QStringLiteral(" FROM XS_DAN D JOIN XS_CPS L ON L.DNO = D.DNO");
    const QString which = QStringLiteral(" WHERE D.CARDNO IN (SELECT CARDNO FROM BASE_KH WHERE CARDNO = ?3 OR ZCARDNO = ?3)"
                                         " AND D.DSTATUS = '1002' AND D.RU_DATE >= ?1 AND D.RU_DATE < ?2");
    auto about = [&nulls11](const char *label, const QString &value) -> QString {
        return QStringLiteral(" UNION ALL SELECT '") + QString::fromUtf8(label) + QStringLiteral("', ") + value +
               nulls11 + QStringLiteral(" FROM BASE_KH K WHERE K.CARDNO = ?3");
    };
    QString sql = QStringLiteral(
                      "SELECT * FROM (SELECT substr(D.RU_DATE, 1, 10), D.DNO,"
                      " CASE WHEN L.CP_LB = '1001' THEN F.NAME ELSE P.NAME END, L.CP_JG, L.CP_COU,"
                      " CASE WHEN L.CP_YH IS NULL THEN NULL ELSE printf('%.2f ', L.CP_YH) END, ROUND(L.CP_HJ, 2), D.M_JC,"
                      " Y1.NAME, Y2.NAME, Y3.NAME, D.RU_MAN, D.RU_MEMO") +
                  from +
                  QStringLiteral(" LEFT JOIN BASE_FW F ON F.BM = L.BM LEFT JOIN BASE_CP P ON P.BM = L.BM"
                                 " LEFT JOIN BASE_YG Y1 ON Y1.BM = L.TC_MAN1 LEFT JOIN BASE_YG Y2 ON Y2.BM = L.TC_MAN2"
                                 " LEFT JOIN BASE_YG Y3 ON Y3.BM = L.TC_MAN3") +
                  which +
                  QStringLiteral(" ORDER BY D.RU_DATE, D.DNO, L.ID)"
                                 " UNION ALL SELECT '消费合计', NULL, NULL, NULL, SUM(L.CP_COU), NULL, ROUND(SUM(L.CP_HJ), 2),"
                                 " SUM(D.M_JC), NULL, NULL, NULL, NULL, NULL") +
                  from + which;
    sql += about("客户姓名：", QStringLiteral("K.NAME"));
    sql += about("客户性别：", QStringLiteral("(SELECT NAME FROM BASE_DICT WHERE DLB = 1 AND BM = K.SEX)"));
    sql += about("客户电话：", QStringLiteral("K.TEL"));
    sql += about("客户卡号：", QStringLiteral("K.CARDNO"));
    sql += about("客户主卡类型：", QStringLiteral("(SELECT NAME FROM BASE_CARD WHERE BM = K.HYCARD)"));
    sql += QStringLiteral(" UNION ALL SELECT '客户主卡欠款：',"
                          " CASE WHEN B IS NULL AND J IS NULL THEN NULL ELSE ROUND(IFNULL(B, 0) + IFNULL(J, 0), 2) END") +
           nulls11 +
           QStringLiteral(" FROM (SELECT (SELECT SUM(M_KQ) FROM XS_DAN WHERE CARDNO = ?3 AND DSTATUS = '1002' AND M_KQ > 0) AS B,"
                          " (SELECT SUM(KQKM) FROM KHCARD_LOG WHERE CARDNO = ?3 AND KQKM > 0) AS J)");
    sql += about("客户主卡余额：", QStringLiteral("K.KYE"));
    return One(sql, {a.dayStart, a.dayEnd, a.card});
}

// 900: one service item's lines on the card, then their totals.
std::vector<BenchRunner::HandStatement> ItemOfCard(const Args &a)
{
    const QString lines = QStringLiteral(" FROM XS_DAN D JOIN XS_CPS L ON L.DNO = D.DNO"
                                         " WHERE D.CARDNO = ?3 AND D.DSTATUS = '1002' AND D.RU_DATE >= ?1"
                                         " AND D.RU_DATE < ?2 AND L.CP_LB = '1001' AND L.BM = ?4");
    return One(QStringLiteral("SELECT * FROM (SELECT D.DNO, (SELECT NAME FROM BASE_FW WHERE BM = L.BM), L.CP_JG, L.CP_COU,"
                              " L.CP_YH, L.CP_HJ, L.JCXF") +
                   lines +
                   QStringLiteral(" ORDER BY D.DNO, L.ID) UNION ALL SELECT '合计', NULL, NULL, SUM(L.CP_COU), NULL,"
                                  " ROUND(SUM(L.CP_HJ), 2), SUM(L.JCXF)") +
                   lines,
               {a.dayStart, a.dayEnd, a.card, a.item});
}

// ---- repayments, points exchanges -------------------------------------------------------------

// 40: the valid repayments of the period.
std::vector<BenchRunner::HandStatement> Repayments(const Args &a)
{
    return One(QStringLiteral("SELECT substr(H.MDATE, 1, 10), H.KH_BM, H.KH_NAME, H.CARDNO, H.OPT_MAN,"
                              " CASE WHEN H.QK_TYPE = '1001' THEN '会员消费' ELSE '会员存款' END, H.KQM, H.HKM, H.XYHKM,"
                              " IFNULL(Y1.NAME, ''), H.TC1, IFNULL(Y2.NAME, ''), H.TC2, IFNULL(Y3.NAME, ''), H.TC3,"
                              " IFNULL(Y4.NAME, ''), H.TC4"
                              " FROM KHHK_LOG H LEFT JOIN BASE_YG Y1 ON Y1.BM = H.SALE_MAN1"
                              " LEFT JOIN BASE_YG Y2 ON Y2.BM = H.SALE_MAN2 LEFT JOIN BASE_YG Y3 ON Y3.BM = H.SALE_MAN3"
                              " LEFT JOIN BASE_YG Y4 ON Y4.BM = H.SALE_MAN4"
                              " WHERE H.MDATE >= ?1 AND H.MDATE < ?2 AND H.STATUS = 0 ORDER BY H.MDATE, H.ID"),
               Days(a));
}

// 43 (gifts) and 200 (cash): the exchanges of the period, then the totals.
Floor Exchanges(bool gifts)
{
    return [gifts](const Args &a) {
        const QString rows = QStringLiteral(" FROM JF_LOG WHERE MDATE >= ?1 AND MDATE < ?2 AND LPNAME IS ") +
                             (gifts ? QStringLiteral("NOT NULL") : QStringLiteral("NULL"));
        if (gifts)
            return One(QStringLiteral("SELECT * FROM (SELECT KH_ID, KH_NAME, KH_CARDNO, KH_JF, LPNAME, LPCOU, DJF, OPT_MAN") +
                           rows +
                           QStringLiteral(" ORDER BY MDATE, ID) UNION ALL SELECT '合计', '', '', '', '', SUM(LPCOU), SUM(DJF), ''") +
                           rows,
                       Days(a));
        return One(QStringLiteral("SELECT * FROM (SELECT KH_ID, KH_NAME, KH_CARDNO, KH_JF, DJF, FX, OPT_MAN") + rows +
                       QStringLiteral(" ORDER BY MDATE, ID) UNION ALL SELECT '合计', '', '', '', SUM(DJF), ROUND(SUM(FX), 2), ''") +
                       rows,
                   Days(a));
    };
}

// 44 by gift, 201 by day: the sums of the exchanges, then the totals.
Floor ExchangeSums(bool gifts)
{
    return [gifts](const Args &a) {
        const QString key = gifts ? QStringLiteral("LPNAME") : QStringLiteral("substr(MDATE, 1, 10)");
        const QString sums = gifts ? QStringLiteral("SUM(LPCOU) AS A, SUM(DJF) AS B") : QStringLiteral("SUM(DJF) AS A, SUM(FX) AS B");
        return One(QStringLiteral("WITH G AS (SELECT ") + key + QStringLiteral(" AS K, ") + sums +
                       QStringLiteral(" FROM JF_LOG WHERE MDATE >= ?1 AND MDATE < ?2 AND LPNAME IS ") +
                       (gifts ? QStringLiteral("NOT NULL") : QStringLiteral("NULL")) +
                       QStringLiteral(" GROUP BY 1) SELECT K, A, B FROM (SELECT 0 AS P, K, A, ") +
                       (gifts ? QStringLiteral("B") : QStringLiteral("ROUND(B, 2)")) +
                       QStringLiteral(" AS B FROM G UNION ALL SELECT 1, '合计', SUM(A), ") +
                       (gifts ? QStringLiteral("SUM(B)") : QStringLiteral("ROUND(SUM(B), 2)")) +
                       QStringLiteral(" FROM G) ORDER BY P, K"),
                   Days(a));
    };
}
} // namespace

void AddMembers(QHash<int, Floor> &floors)
{
    floors.insert(10, Points);
    floors.insert(11, Balances);
    floors.insert(202, ByCardType);
    floors.insert(300, StoredValue(false));
    floors.insert(9000, StoredValue(true));
    floors.insert(301, LowCounts);
    floors.insert(302, Expiring);
    floors.insert(309, Referrers);
    floors.insert(42, Lapsing);

    floors.insert(12, MoneyDeposits);
    floors.insert(62, JournalList(QStringLiteral("L.KST = 4 AND L.KYC > 0"),
                                  QStringLiteral("L.BM, L.CARDNO, L.MDATE, L.KHNAME, L.OPT_MAN, F.NAME, L.KYC, L.SM"),
                                  QStringLiteral(" LEFT JOIN BASE_FW F ON F.BM = L.CCXM")));
    floors.insert(13, Issues);
    floors.insert(14, JournalList(QStringLiteral("L.KST = 2"),
                                  QStringLiteral("L.CARDNO, L.DF_CARDNO, L.MDATE, L.KHNAME, L.OPT_MAN, ROUND(L.KYE, 2)")));
    floors.insert(15, JournalList(QStringLiteral("L.KST = 3"),
                                  QStringLiteral("L.BM, L.CARDNO, L.MDATE, L.KHNAME, L.OPT_MAN, IFNULL(C.NAME, ''),"
                                                 " ROUND(L.KYE, 2)"),
                                  QStringLiteral(" LEFT JOIN BASE_CARD C ON C.BM = L.HYCARD")));
    floors.insert(16, JournalList(QStringLiteral("L.KST IN (8, 9)"),
                                  QStringLiteral("L.MDATE, L.KHNAME, L.CARDNO, L.OPT_MAN, ROUND(L.KYE, 2),"
                                                 " CASE WHEN L.KST = 8 THEN '转入' ELSE '转出' END, L.KCK, L.DF_CARDNO")));
    floors.insert(17, JournalList(QStringLiteral("L.KST = 6"), QStringLiteral("L.CARDNO, L.MDATE, L.KHNAME, L.OPT_MAN, ROUND(L.KYE, 2), ") +
                                                             CountsLeft));
    floors.insert(32, JournalList(QStringLiteral("L.KST = 7"),
                                  QStringLiteral("L.CARDNO, L.MDATE, L.KHNAME, L.OPT_MAN, ROUND(L.KYE, 2)")));
    floors.insert(47, JournalList(QStringLiteral("L.KST = 10"),
                                  QStringLiteral("L.CARDNO, L.MDATE, L.KHNAME, L.OPT_MAN, C.NAME, IFNULL(N.NAME, ''), C.MZ,"
                                                 " ROUND(L.KYE, 2), ") +
                                      CountsLeft,
                                  QStringLiteral(" JOIN BASE_CARD C ON C.BM = L.HYCARD LEFT JOIN BASE_CARD N ON N.BM = L.CHYCARD")));
    floors.insert(54, JournalList(QStringLiteral("L.KST = 11"), QStringLiteral("L.CARDNO, L.MDATE, L.TC4, L.KHNAME, L.OPT_MAN,"
                                                                          " ROUND(L.KYE, 2), ") +
                                                              CountsLeft));
    floors.insert(100, OneCard);
    floors.insert(113, IssuesByType);

    floors.insert(52, Purchases);
    floors.insert(900, ItemOfCard);

    floors.insert(40, Repayments);
    floors.insert(43, Exchanges(true));
    floors.insert(200, Exchanges(false));
    floors.insert(44, ExchangeSums(true));
    floors.insert(201, ExchangeSums(false));
}

} // namespace HandFloors
