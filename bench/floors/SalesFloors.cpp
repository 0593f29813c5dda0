// The floors of the sales reports (bill lists, day and month summaries, item
// and category summaries, line lists, rankings, the customer flow and the
// consumables) and of the money reports (takings, the cashier's takings,
// profit and performance by month), written by hand with SQLite's built-ins.
// They read the tables directly: the settled bills of the period by their
// state and date, their lines by the bill number, each source of money once.
#include "HandFloors.h"

namespace HandFloors {

namespace {

// The settled bills of the period [?1, ?2), as a WHERE condition on XS_DAN D.
const QString SettledBills = QStringLiteral("D.DSTATUS = '1002' AND D.RU_DATE >= ?1 AND D.RU_DATE < ?2");

// A number as text with two decimals.
QString Money(const QString &expr)
{
    // The expression is spliced into the SQL as it stands, so it must be a column or an aggregate
    // written in the code. SQLite's printf treats NULL as 0, so the sum of an empty set comes out
    // as '0.00', where round(SUM(...), 2) would stay NULL. The result is text, so sorting must use
    // the raw number.
    return QStringLiteral("printf('%.2f', ") + expr + QLatin1Char(')');
}

// Needs the bills table under the alias D wherever it is spliced in. A NULL or a code outside 1001
// to 1004 gives an empty string, not NULL.
const QString CardKind = QStringLiteral("CASE D.JS_TYPE WHEN 1001 THEN '储值卡' WHEN 1002 THEN '计次卡' "
                                        "WHEN 1003 THEN '折扣卡' WHEN 1004 THEN '积分卡' ELSE '' END");

// The values of ?1 and ?2, in that order. The placeholders are numbered, so a statement that
// repeats SettledBills or a date range several times still takes just these two values. The end is
// exclusive: dayEnd has to lie after the last moment wanted.
QVariantList Days(const Args &a)
{
    return {a.dayStart, a.dayEnd};
}

// ---- 1: the bills, then their totals -------------------------------------------------------

std::vector<BenchRunner::HandStatement> Bills(const Args &a)
{
    // B is used twice, for the bill rows and for their totals, and MATERIALIZED keeps XS_DAN from
    // being read again. UNION ALL matches columns by position, so a column added to the first
    // SELECT needs its place in the total row too; the number of bills sits in the man column. The
    // key k (0 for bills, 1 for the total) holds the total last whatever the bill numbers are. The
    // totals come from B before BASE_CARD is joined, and the LEFT JOIN keeps bills without a
    // matching card. With no bills the total row still appears, with count 0.
    return One(QStringLiteral(
                   "WITH B AS MATERIALIZED (SELECT D.DNO, D.RU_MAN, D.KH_NAME, D.KH_TYPE, D.HYCARD, ") +
                   CardKind +
                   QStringLiteral(
                       " AS kind, D.M_FWS, D.M_CPS, D.M_HJ, D.M_JC, D.M_YH, D.M_YS, D.M_XJ - D.M_ZL AS cash, D.M_XY, "
                       "D.M_HY, D.M_DJ, D.M_DX, D.M_KQ, D.M_MD, D.RU_MEMO, D.M_SDNO, D.HSDNO FROM XS_DAN D WHERE ") +
                   SettledBills +
                   QStringLiteral(
                       ") SELECT no, man, name, type, kind, card, fws, cps, hj, jc, yh, ys, cash, xy, hy, dj, dx, kq, "
                       "md, memo, sdno, hsdno FROM ("
                       "SELECT 0 AS k, B.DNO AS no, B.RU_MAN AS man, B.KH_NAME AS name, "
                       "CASE B.KH_TYPE WHEN '1001' THEN '会员' WHEN '1002' THEN '散客' ELSE '' END AS type, "
                       "B.kind, C.NAME AS card, B.M_FWS AS fws, B.M_CPS AS cps, ") +
                   Money(QStringLiteral("B.M_HJ")) +
                   QStringLiteral(
                       " AS hj, B.M_JC AS jc, B.M_YH AS yh, B.M_YS AS ys, B.cash, B.M_XY AS xy, B.M_HY AS hy, "
                       "B.M_DJ AS dj, B.M_DX AS dx, B.M_KQ AS kq, B.M_MD AS md, B.RU_MEMO AS memo, "
                       "B.M_SDNO AS sdno, B.HSDNO AS hsdno FROM B LEFT JOIN BASE_CARD C ON C.BM = B.HYCARD "
                       "UNION ALL SELECT 1, '合计', COUNT(*), '', '', '', '', round(SUM(M_FWS), 2), "
                       "round(SUM(M_CPS), 2), round(SUM(M_HJ), 2), SUM(M_JC), round(SUM(M_YH), 2), "
                       "round(SUM(M_YS), 2), round(SUM(cash), 2), round(SUM(M_XY), 2), round(SUM(M_HY), 2), "
                       "round(SUM(M_DJ), 2), SUM(M_DX), SUM(M_KQ), SUM(M_MD), NULL, NULL, NULL FROM B) "
                       "ORDER BY k, no"),
               Days(a));
}

// ---- 2, 3: the paying bills by day or by month ---------------------------------------------

// The sums of the bills with something to pay, grouped by the first `width`
// characters of the date, then the total row over the groups. `monthly`
// gives the month report's columns (some plain, the total all as text).
QString PayingBillsBy(int width, bool monthly)
{
    // The width picks the period: '2024-03-05 14:20:00' gives '2024-03-05' with 10 and '2024-03'
    // with 7. The arg call acts on the first literal alone, before SettledBills is appended, so
    // the ?1 and ?2 there are untouched. GROUP BY 1 means the shortened date. G is materialized
    // because both the periods and the total read it.
    const QString group = QStringLiteral(
        "WITH G AS MATERIALIZED (SELECT substr(D.RU_DATE, 1, %1) AS period, SUM(D.C_WK + D.C_MK) AS guests, "
        "SUM(D.M_FWS) AS fws, SUM(D.M_CPS) AS cps, SUM(D.M_FWS + D.M_CPS) AS sales, SUM(D.M_HJ) AS hj, "
        "SUM(D.M_YH) AS yh, SUM(D.M_YS) AS ys, SUM(D.M_XJ) AS xj, SUM(D.M_ZL) AS zl, SUM(D.M_HY) AS hy, "
        "SUM(D.M_XY) AS xy, SUM(D.M_DJ) AS dj, SUM(D.M_MD) AS md FROM XS_DAN D WHERE D.M_YS > 0 AND ")
                              .arg(width) +
                          SettledBills + QStringLiteral(" GROUP BY 1) ");
    // The total is added while the figures are still numbers, and the outer SELECT then formats
    // periods and total alike. Because of SELECT *, the sums must follow the column order of G
    // exactly, including hj, which this report carries but does not show. The key k keeps the
    // total below the days.
    if (!monthly)
        return group + QStringLiteral("SELECT period, guests, ") + Money(QStringLiteral("fws")) + ", " +
               Money(QStringLiteral("cps")) + ", " + Money(QStringLiteral("sales")) + ", " + Money(QStringLiteral("yh")) +
               ", " + Money(QStringLiteral("ys")) + ", " + Money(QStringLiteral("xj - zl")) + ", " +
               Money(QStringLiteral("hy")) + ", " + Money(QStringLiteral("xy")) + ", " + Money(QStringLiteral("dj")) +
               ", " + Money(QStringLiteral("md")) +
               QStringLiteral(" FROM (SELECT 0 AS k, * FROM G UNION ALL SELECT 1, '合计', SUM(guests), SUM(fws), "
                              "SUM(cps), SUM(sales), SUM(hj), SUM(yh), SUM(ys), SUM(xj), SUM(zl), SUM(hy), SUM(xy), "
                              "SUM(dj), SUM(md) FROM G) ORDER BY k, period");
    // The month rows and the total differ in format, so the total is written out as a SELECT of
    // its own instead of sharing an outer one. With 12 guests in one month, the month row shows
    // the plain 12 and the total shows '12.00'. Both SELECTs must keep the same eleven columns in
    // the same order.
    return group + QStringLiteral("SELECT period, guests, ") + Money(QStringLiteral("fws")) + ", " +
           Money(QStringLiteral("cps")) + ", " + Money(QStringLiteral("hj")) + ", " + Money(QStringLiteral("yh")) +
           QStringLiteral(", round(ys, 2), ") + Money(QStringLiteral("xj - zl")) + ", " + Money(QStringLiteral("hy")) +
           QStringLiteral(", xy, dj, md FROM G UNION ALL SELECT '合计', ") + Money(QStringLiteral("SUM(guests)")) +
           ", " + Money(QStringLiteral("SUM(fws)")) + ", " + Money(QStringLiteral("SUM(cps)")) + ", " +
           Money(QStringLiteral("SUM(hj)")) + ", " + Money(QStringLiteral("SUM(yh)")) + ", " +
           Money(QStringLiteral("SUM(ys)")) + ", " + Money(QStringLiteral("SUM(xj) - SUM(zl)")) + ", " +
           Money(QStringLiteral("SUM(hy)")) + ", " + Money(QStringLiteral("SUM(xy)")) + ", " +
           Money(QStringLiteral("SUM(dj)")) + ", " + Money(QStringLiteral("SUM(md)")) + QStringLiteral(" FROM G");
}

// ---- lines of the settled bills --------------------------------------------------------------

// The lines of kind `kind` of the settled bills of the period summed by
// item code: quantity q, walk-in money cash, member money card, all money hj.
QString LinesByItem(const QString &kind, const QString &extra = QString())
{
    // Summing by item code first means that the callers join names to a few sums instead of to
    // each line. Customer types other than '1001' and '1002' count in q and hj but in neither cash
    // nor card. A walk-in line of 30 and a member line of 50 give cash 30, card 50 and hj 80. The
    // kind goes into the SQL between quotes, so it must be a constant from the code, and extra has
    // to begin with AND.
    return QStringLiteral("SELECT L.BM, SUM(L.CP_COU) AS q, SUM(CASE WHEN D.KH_TYPE = '1002' THEN L.CP_HJ ELSE 0 END) "
                          "AS cash, SUM(CASE WHEN D.KH_TYPE = '1001' THEN L.CP_HJ ELSE 0 END) AS card, "
                          "SUM(L.CP_HJ) AS hj FROM XS_DAN D JOIN XS_CPS L ON L.DNO = D.DNO WHERE ") +
           SettledBills + QStringLiteral(" AND L.CP_LB = '") + kind + QStringLiteral("'") + extra +
           QStringLiteral(" GROUP BY L.BM");
}

// 4, 5, 20114, 20115: by the item's name, or its category's (categoryType
// not 0), then the total row.
std::vector<BenchRunner::HandStatement> ItemSummary(const Args &a, const QString &kind, const QString &items,
                                                    int categoryType)
{
    // Summed a second time by name, because several codes can share a name or a category. The
    // inner joins drop codes that are missing from the item table, and in the category form also
    // items whose FLB has no BASE_LB row of that FTYPE. %1 is the item table and %2 the category
    // type; the plain form has no %2.
    const QString named =
        categoryType ? QStringLiteral("SELECT C.NAME AS name, SUM(q) AS q, SUM(cash) AS cash, SUM(card) AS card "
                                      "FROM S JOIN %1 I ON I.BM = S.BM JOIN BASE_LB C ON C.BM = I.FLB AND C.FTYPE = %2 "
                                      "GROUP BY C.NAME")
                           .arg(items)
                           .arg(categoryType)
                     : QStringLiteral("SELECT I.NAME AS name, SUM(q) AS q, SUM(cash) AS cash, SUM(card) AS card "
                                      "FROM S JOIN %1 I ON I.BM = S.BM GROUP BY I.NAME")
                           .arg(items);
    // The total is taken from N, not from S, so it adds up exactly the rows shown, without the
    // codes that the joins dropped. Money is applied outside the union, so cash and card are
    // summed as numbers and formatted once; q stays a plain number.
    return One(QStringLiteral("WITH S AS (") + LinesByItem(kind) + QStringLiteral("), N AS MATERIALIZED (") + named +
                   QStringLiteral(") SELECT name, q, ") + Money(QStringLiteral("cash")) + ", " +
                   Money(QStringLiteral("card")) +
                   QStringLiteral(" FROM (SELECT 0 AS k, * FROM N UNION ALL SELECT 1, '合计', SUM(q), SUM(cash), "
                                  "SUM(card) FROM N) ORDER BY k, name"),
               Days(a));
}

// 8, 9: by the item's name, highest money first.
std::vector<BenchRunner::HandStatement> ItemRanking(const Args &a, const QString &kind, const QString &items)
{
    // Sorted by the numeric sum, not by the formatted column: as text in descending order, '90.00'
    // would come before '100.00'. There is no total row, so no sort key k is needed.
    return One(QStringLiteral("WITH S AS (") + LinesByItem(kind) + QStringLiteral(") SELECT I.NAME, SUM(S.q), ") +
                   Money(QStringLiteral("SUM(S.hj)")) + QStringLiteral(" FROM S JOIN ") + items +
                   QStringLiteral(" I ON I.BM = S.BM GROUP BY I.NAME ORDER BY SUM(S.hj) DESC"),
               Days(a));
}

// 401: the count-paid service lines by the service's name, then the total.
std::vector<BenchRunner::HandStatement> CountSummary(const Args &a)
{
    // Shares LinesByItem with the other item reports and narrows it through extra to the lines
    // with JCXF = 1. The money sums of S go unused here; N takes just the quantity.
    return One(QStringLiteral("WITH S AS (") + LinesByItem(QStringLiteral("1001"), QStringLiteral(" AND L.JCXF = 1")) +
                   QStringLiteral("), N AS MATERIALIZED (SELECT I.NAME AS name, SUM(S.q) AS q FROM S JOIN BASE_FW I "
                                  "ON I.BM = S.BM GROUP BY I.NAME) SELECT name, q FROM (SELECT 0 AS k, * FROM N "
                                  "UNION ALL SELECT 1, '合计', SUM(q) FROM N) ORDER BY k, name"),
               Days(a));
}

// 41, 400, 441: every line with its bill, customer (looked up per bill),
// item and employees, by bill and line, then the total row.
std::vector<BenchRunner::HandStatement> LineList(const Args &a, const QString &kind, const QString &items,
                                                 bool countPaidOnly, bool countColumn, bool sumOfRounded)
{
    // The arg call replaces all three %1 at once, so slot 2 reads L.TC_MAN2, takes the name from
    // the alias Y2 and calls the column e2. The aliases Y1 to Y3 must therefore exist in the joins
    // below. An empty slot gives '', while a code with no employee row gives NULL.
    auto staff = [](int slot) -> QString {
        return QStringLiteral("CASE WHEN L.TC_MAN%1 IS NULL THEN '' ELSE Y%1.NAME END AS e%1").arg(slot);
    };
    // The customer and the three employees are LEFT JOINs, so a line stays in the list when any of
    // them is missing. The item is an inner join, so a line whose code is not in the item table is
    // left out, and out of the total as well.
    const QString lines =
        QStringLiteral("SELECT L.ID AS id, substr(D.RU_DATE, 1, 10) AS day, D.DNO AS no, ifnull(K.NAME, '') AS name, "
                       "D.CARDNO AS cardno, ") +
        CardKind +
        QStringLiteral(" AS kind, I.NAME AS item, L.CP_JG AS price, L.CP_COU AS q, L.CP_YH AS off, L.CP_HJ AS hj, ") +
        (countColumn ? QStringLiteral("CASE WHEN L.JCXF = 1 THEN '是' ELSE '否' END AS counted, ") : QString()) +
        staff(1) + ", " + staff(2) + ", " + staff(3) +
        QStringLiteral(", D.RU_MAN AS man FROM XS_DAN D LEFT JOIN BASE_KH K ON K.BM = D.KH_ID "
                       "JOIN XS_CPS L ON L.DNO = D.DNO JOIN ") + items +
        QStringLiteral(" I ON I.BM = L.BM LEFT JOIN BASE_YG Y1 ON Y1.BM = L.TC_MAN1 LEFT JOIN BASE_YG Y2 ON Y2.BM = L.TC_MAN2 "
                       "LEFT JOIN BASE_YG Y3 ON Y3.BM = L.TC_MAN3 WHERE ") +
        SettledBills + QStringLiteral(" AND L.CP_LB = '") + kind + QStringLiteral("'") +
        (countPaidOnly ? QStringLiteral(" AND L.JCXF = 1") : QString());
    // One list of names serves both the inner and the outer SELECT, which keeps them in step. The
    // total row below has to supply the same columns by position, so a change here means changing
    // its NULLs too.
    const QString columns = QStringLiteral("day, no, name, cardno, kind, item, price, q, off, hj, ") +
                            (countColumn ? QStringLiteral("counted, ") : QString()) +
                            QStringLiteral("e1, e2, e3, man");
    // The two ways of totalling can differ. Three lines of 1.004 give 3.00 when each is rounded
    // first, but 3.01 when the sum 3.012 is rounded. The six NULLs after the label stand for the
    // columns from no to price, and the last four for e1, e2, e3 and man.
    const QString total = QStringLiteral("SELECT 1, NULL, '合计', NULL, NULL, NULL, NULL, NULL, NULL, SUM(q), "
                                         "NULL, ") +
                          (sumOfRounded ? QStringLiteral("SUM(round(hj, 2))") : QStringLiteral("round(SUM(hj), 2)")) +
                          (countColumn ? QStringLiteral(", NULL") : QString()) +
                          QStringLiteral(", NULL, NULL, NULL, NULL FROM R");
    // R holds the joined lines so that the joins run once for both the list and its total. The id
    // travels through the inner SELECT solely to order the lines within a bill and is not
    // returned. The total has no bill number, so k is what puts it last.
    return One(QStringLiteral("WITH R AS MATERIALIZED (") + lines + QStringLiteral(") SELECT ") + columns +
                   QStringLiteral(" FROM (SELECT 0 AS k, id, ") + columns + QStringLiteral(" FROM R UNION ALL ") +
                   total + QStringLiteral(") ORDER BY k, no, id"),
               Days(a));
}

// ---- 7: members by what they spent -----------------------------------------------------------

std::vector<BenchRunner::HandStatement> MemberRanking(const Args &a)
{
    // The bills are summed by card number before BASE_KH is joined, so the join cannot multiply
    // the amounts within a sum. A card number without a customer row drops out. The order uses the
    // numeric B.hj, since the column shown is text.
    return One(QStringLiteral("SELECT K.NAME, B.CARDNO, B.fws, B.cps, ") + Money(QStringLiteral("B.hj")) +
                   QStringLiteral(", B.cash, B.hy, B.xy, B.dj FROM (SELECT D.CARDNO, SUM(D.M_FWS) AS fws, "
                                  "SUM(D.M_CPS) AS cps, SUM(D.M_HJ) AS hj, SUM(D.M_XJ - D.M_ZL) AS cash, "
                                  "SUM(D.M_HY) AS hy, SUM(D.M_XY) AS xy, SUM(D.M_DJ) AS dj FROM XS_DAN D "
                                  "WHERE D.KH_TYPE = '1001' AND ") +
                   SettledBills +
                   QStringLiteral(" GROUP BY D.CARDNO) B JOIN BASE_KH K ON K.CARDNO = B.CARDNO ORDER BY B.hj DESC"),
               Days(a));
}

// ---- 37: guests and money by day, then by kind of guest ---------------------------------------

std::vector<BenchRunner::HandStatement> CustomerFlow(const Args &a)
{
    // One pass over the bills: by day, customer type and new or old guest.
    const QString groups = QStringLiteral(
        "WITH G AS MATERIALIZED (SELECT substr(D.RU_DATE, 1, 10) AS day, D.KH_TYPE AS type, D.KH_QK AS qk, "
        "SUM(D.C_WK + D.C_MK) AS guests, SUM(CASE WHEN D.C_MK > 0 THEN D.C_MK END) AS men, "
        "SUM(CASE WHEN D.C_WK > 0 THEN D.C_WK END) AS women, SUM(D.M_FWS) AS fws, SUM(D.M_CPS) AS cps, "
        "SUM(D.M_YH) AS yh, SUM(D.M_YS) AS ys FROM XS_DAN D WHERE ") + SettledBills +
                           QStringLiteral(" GROUP BY 1, 2, 3) ");
    // G is already summed by day, type and qk, so these sums add up its groups. The aliases matter
    // in the first SELECT of the union, which names the columns for the outer one. The column ys
    // is left out because the day rows give it as text and the summary rows as a rounded number.
    const QString money = Money(QStringLiteral("SUM(fws)")) + QStringLiteral(" AS fws, ") +
                          Money(QStringLiteral("SUM(cps)")) + QStringLiteral(" AS cps, ") +
                          Money(QStringLiteral("SUM(yh)")) + QStringLiteral(" AS yh");
    // Builds one summary row. The key fixes its place below the days, guests names the column of G
    // to add up, and an empty where means no condition. Without money the four NULLs keep the
    // column count equal, as the union demands; G holds no money split between men and women.
    auto row = [&](int key, const char *label, const char *guests, const char *where, bool withMoney) -> QString {
        return QStringLiteral(" UNION ALL SELECT %1, '").arg(key) + QString::fromUtf8(label) +
               QStringLiteral("', SUM(%1), ").arg(QString::fromLatin1(guests)) +
               (withMoney ? money + QStringLiteral(", round(SUM(ys), 2)") : QStringLiteral("NULL, NULL, NULL, NULL")) +
               QStringLiteral(" FROM G") + (*where ? QStringLiteral(" WHERE ") + QString::fromLatin1(where) : QString());
    };
    // The summary rows overlap on purpose, so they must not be added together. A member's bill
    // with qk 0, C_MK 1 and C_WK 2 adds 3 to its day and to rows 1, 4 and 8, 1 to row 2 and 2 to
    // row 3. A customer type or qk that no condition names counts in the day rows and in row 1
    // alone.
    return One(groups + QStringLiteral("SELECT day, guests, fws, cps, yh, ys FROM (SELECT 0 AS k, day, SUM(guests) "
                                       "AS guests, ") +
                   money + QStringLiteral(", ") + Money(QStringLiteral("SUM(ys)")) +
                   QStringLiteral(" AS ys FROM G GROUP BY day") + row(1, "合计", "guests", "", true) +
                   row(2, "会员男", "men", "type = '1001'", false) + row(3, "会员女", "women", "type = '1001'", false) +
                   row(4, "会员合计", "guests", "type = '1001'", true) +
                   row(5, "散客男", "men", "type = '1002'", false) + row(6, "散客女", "women", "type = '1002'", false) +
                   row(7, "散客合计", "guests", "type = '1002'", true) + row(8, "新客", "guests", "qk = 0", true) +
                   row(9, "老客", "guests", "qk = 1", true) + QStringLiteral(") ORDER BY k, day"),
               Days(a));
}

// ---- 45, 46: consumables by product, unit and employee ---------------------------------------

std::vector<BenchRunner::HandStatement> Consumables(const Args &a, bool byEmployee)
{
    // Both reports use this same grouping, so a product used by two employees gives two rows even
    // where the employee is not shown. A NULL quantity counts as 0, which keeps q from being NULL;
    // a line with a NULL price is skipped in the cost.
    const QString sums = QStringLiteral(
        "SELECT X.CP_BM, X.CP_DW, X.LY_BM, SUM(ifnull(X.CP_COU, 0)) AS q, SUM(X.CP_JG * ifnull(X.CP_COU, 0)) AS cost "
        "FROM XS_DAN D JOIN XS_XHS X ON X.DNO = D.DNO WHERE ") + SettledBills +
                         QStringLiteral(" GROUP BY X.CP_BM, X.CP_DW, X.LY_BM");
    // Names are looked up after the grouping, with LEFT JOINs, so consumables whose product, unit
    // or employee is unknown remain, with an empty name. The test U.DLB = 3 belongs in the ON
    // clause: in a WHERE it would remove the rows that have no unit.
    return One(QStringLiteral("SELECT ") +
                   (byEmployee ? QStringLiteral("ifnull(Y.NAME, ''), ") : QString()) +
                   QStringLiteral("ifnull(P.NAME, ''), G.q, ifnull(U.NAME, '')") +
                   (byEmployee ? QStringLiteral(", G.cost") : QString()) + QStringLiteral(" FROM (") + sums +
                   QStringLiteral(") G LEFT JOIN BASE_CP P ON P.BM = G.CP_BM "
                                  "LEFT JOIN BASE_DICT U ON U.DLB = 3 AND U.BM = G.CP_DW") +
                   (byEmployee ? QStringLiteral(" LEFT JOIN BASE_YG Y ON Y.BM = G.LY_BM ORDER BY G.LY_BM") : QString()),
               Days(a));
}

// ---- 6, 9900: the takings of the period --------------------------------------------------------

// "WITH T AS MATERIALIZED (...)": every amount of the takings in one row,
// each source read once; with ?3 the login whose rows alone count.
QString Takings(bool oneCashier)
{
    // Gives an extra condition on the column that holds the login, which differs from table to
    // table. For the whole shop it is empty, so the statement never mentions ?3 and takes just two
    // values. It is appended directly after a WHERE condition, so that clause must still be open
    // at that point.
    auto by = [oneCashier](const char *column) -> QString {
        return oneCashier ? QStringLiteral(" AND %1 = ?3").arg(QString::fromLatin1(column)) : QString();
    };
    // Each of the sources is an aggregate without GROUP BY and so gives exactly one row, which is
    // why they can be crossed with commas in T; a GROUP BY in one of them would multiply the rest.
    // total() returns 0.0 for no rows where SUM gives NULL, and a single NULL would wipe out
    // cashAndBank. N joins the lines apart from B, because a bill of 100 with three lines would
    // otherwise count as 300. SELECT * requires the amounts to have names that are unique across
    // the sources.
    return QStringLiteral(
               "WITH B AS (SELECT total(D.M_XJ) - total(D.M_ZL) AS cash, total(D.M_XY) AS bank, total(D.M_HY) AS card, "
               "total(D.M_DJ) AS voucher, total(D.M_MD) AS free FROM XS_DAN D WHERE ") +
           SettledBills + by("D.RU_MAN") +
           QStringLiteral("), N AS (SELECT total(L.CP_HJ) AS counted FROM XS_DAN D JOIN XS_CPS L ON L.DNO = D.DNO "
                          "WHERE ") +
           SettledBills + by("D.RU_MAN") +
           QStringLiteral(" AND L.JCXF = 1), H AS (SELECT total(HKM) AS repaidCash, total(XYHKM) AS repaidBank "
                          "FROM KHHK_LOG WHERE STATUS = 0 AND MDATE >= ?1 AND MDATE < ?2") +
           by("OPT_MAN") +
           QStringLiteral("), C AS (SELECT total(CASE WHEN KST = 1 THEN SCK END) AS issueCash, "
                          "total(CASE WHEN KST = 1 THEN SXY END) AS issueBank, "
                          "total(CASE WHEN KST = 4 THEN SCK END) AS depositCash, "
                          "total(CASE WHEN KST = 4 THEN SXY END) AS depositBank, "
                          "total(CASE WHEN KST IN (1, 4) THEN KCK END) AS stored, "
                          "total(CASE WHEN KST = 3 THEN KYE END) AS refunded "
                          "FROM KHCARD_LOG WHERE KST IN (1, 3, 4) AND MDATE >= ?1 AND MDATE < ?2") +
           by("OPT_MAN") +
           QStringLiteral("), S AS (SELECT total(CASE WHEN LB = '1001' THEN SZ_MONEY END) AS otherIncome, "
                          "total(CASE WHEN LB = '1002' THEN SZ_MONEY END) AS otherExpense FROM SZ_DAN "
                          "WHERE MDATE >= ?1 AND MDATE < ?2") +
           by("OPT_MAN") +
           QStringLiteral("), P AS (SELECT total(FX) AS points FROM JF_LOG WHERE MDATE >= ?1 AND MDATE < ?2") +
           by("OPT_MAN") +
           QStringLiteral("), K AS (SELECT total(L.CP_HJ) AS stockIn FROM JXC_DAN H JOIN JXC_CPS L ON L.CP_DNO = "
                          "H.RU_DNO WHERE H.DLB = 1 AND H.DSTATUS = '1002' AND H.RU_DATE >= ?1 AND H.RU_DATE < ?2") +
           by("H.RU_OPT") +
           QStringLiteral("), T AS MATERIALIZED (SELECT *, cash + bank + repaidCash + repaidBank + issueCash + issueBank + "
                          "depositCash + depositBank AS cashAndBank FROM B, N, H, C, S, P, K) ");
}

// The rows label, amount of T in the order given.
QString TakingsRows(const QList<std::pair<const char *, QString>> &rows)
{
    // Each label becomes a SELECT of its own on T, which is why T is materialized: the fifteen
    // rows of ShopTakings read one stored row. The labels go between quotes unescaped, so they
    // must not contain a quote, and the list must not be empty, as a WITH clause needs a SELECT
    // after it.
    QStringList parts;
    for (const auto &[label, amount] : rows)
        parts << QStringLiteral("SELECT '") + QString::fromUtf8(label) + QStringLiteral("', ") + amount +
                     QStringLiteral(" FROM T");
    return parts.join(QStringLiteral(" UNION ALL "));
}

std::vector<BenchRunner::HandStatement> ShopTakings(const Args &a)
{
    auto text = [](const char *column) -> QString { return Money(QString::fromLatin1(column)); };
    // The first eight rows are the parts of cashAndBank. Stored, card, counted, free, otherIncome
    // and voucher are listed but not added into it. Most amounts are text with two decimals; the
    // ones using round stay numbers, so 150 shows as '150.00' in the former and as 150.0 in the
    // latter.
    return One(Takings(false) + TakingsRows({
                                    {"消费现金收入", text("cash")},
                                    {"消费银行卡收入", text("bank")},
                                    {"现金还款收入", text("repaidCash")},
                                    {"银行卡还款收入", text("repaidBank")},
                                    {"开卡现金收入", text("issueCash")},
                                    {"开卡银行卡收入", text("issueBank")},
                                    {"存款现金收入", text("depositCash")},
                                    {"存款银行卡收入", text("depositBank")},
                                    {"卡内存入", text("stored")},
                                    {"现金银行卡合计", QStringLiteral("round(cashAndBank, 2)")},
                                    {"划卡储值收入", text("card")},
                                    {"划卡计次收入", text("counted")},
                                    {"免单", text("free")},
                                    {"其它收入", QStringLiteral("round(otherIncome, 2)")},
                                    {"代金券收入", QStringLiteral("round(voucher, 2)")},
                                }),
               Days(a));
}

std::vector<BenchRunner::HandStatement> CashierTakings(const Args &a)
{
    // allCashiers wins over a cashier that is also set. An empty login counts as all cashiers too,
    // so no statement is run that looks for rows with an empty login.
    const QString cashier = a.conditions.allCashiers ? QString() : a.conditions.cashier;
    const bool one = !cashier.isEmpty();
    auto r = [](const char *expr) -> QString { return QStringLiteral("round(%1, 2)").arg(QString::fromLatin1(expr)); };
    // The expressions use the column names of T, so renaming an amount in Takings means renaming
    // it here. Expense and cashOut carry the same sum. With cashAndBank 1000, otherIncome 50,
    // otherExpense 200, stockIn 300, points 0 and refunded 100, income is 1050, expense is 600 and
    // profit is 450.
    const std::pair<const char *, QString> cash{"消费现金-收入", r("cash")}, bank{"消费银行卡-收入", r("bank")},
        repaidCash{"欠款现金还款-收入", r("repaidCash")}, repaidBank{"欠款银行卡还款-收入", r("repaidBank")},
        issueCash{"开卡现金-收入", r("issueCash")}, issueBank{"开卡银行卡-收入", r("issueBank")},
        depositCash{"存款现金-收入", r("depositCash")}, depositBank{"存款银行卡-收入", r("depositBank")},
        stored{"卡内存入", r("stored")}, card{"划卡储值收入", r("card")}, counted{"划卡计次收入", r("counted")},
        free{"免单", r("free")}, otherIncome{"其它日常收入", r("otherIncome")}, voucher{"代金券收入", r("voucher")},
        income{"现金银行卡合计-收入", r("cashAndBank + otherIncome")},
        expense{"其它日常支出", r("otherExpense + stockIn + points + refunded")},
        cashOut{"现金合计-支出", r("otherExpense + stockIn + points + refunded")},
        profit{"毛利", r("cashAndBank + otherIncome - (otherExpense + stockIn + points + refunded)")};
    QString sql = Takings(one);
    if (one) {
        // One cashier's report has its own row order: stored comes before depositBank, and free
        // before card and counted. The closing row returns the login itself and needs no FROM.
        sql += TakingsRows({cash, bank, repaidCash, repaidBank, issueCash, issueBank, depositCash, stored, depositBank,
                            free, card, counted, otherIncome, voucher, income, expense, cashOut, profit}) +
               QStringLiteral(" UNION ALL SELECT '收银员', ?3");
        // The login is the third value because both the conditions from Takings(true) and the
        // closing row refer to it as ?3.
        return One(sql, {a.dayStart, a.dayEnd, cashier});
    }
    // The order for all cashiers, without the closing login row and therefore without ?3.
    sql += TakingsRows({cash, bank, repaidCash, repaidBank, issueCash, issueBank, depositCash, depositBank, stored, card,
                        counted, free, otherIncome, voucher, income, expense, cashOut, profit});
    return One(sql, Days(a));
}

// ---- 49, 50: by month -------------------------------------------------------------------------

// "M(mon)": the months "yyyy-mm" from ?3 to ?4.
const QString MonthList = QStringLiteral(
    "M(mon) AS (SELECT ?3 WHERE ?3 <= ?4 UNION ALL SELECT strftime('%Y-%m', mon || '-01', '+1 month') FROM M "
    "WHERE mon < ?4)");

QVariantList MonthValues(const Args &a)
{
    // ?1 and ?2 limit the rows read from the tables, ?3 and ?4 the months listed by M, so both
    // pairs must describe the same span. Zero-padded "yyyy-MM" makes text comparison follow the
    // calendar. From 2023-11 to 2024-01 the recursion yields 2023-11, 2023-12 and 2024-01 and then
    // stops, because mon < ?4 no longer holds. A first month after the last one yields no months.
    return {a.monthStart, a.monthEnd, a.conditions.fromMonth.toString(QStringLiteral("yyyy-MM")),
            a.conditions.toMonth.toString(QStringLiteral("yyyy-MM"))};
}

// 49: income and expense of every source summed by month.
std::vector<BenchRunner::HandStatement> Profit(const Args &a)
{
    // Each source adds rows to U with its income in r or its expense in c, and SUM ignores the
    // NULL on the other side: (500, NULL) and (NULL, 200) for one month give 500, 200 and 300. The
    // sources are those behind income, expense and profit in CashierTakings, so a change to one of
    // them has to be made in both places if the figures are to agree. The LEFT JOIN from M shows
    // months without any entry as 0. G is materialized for the months and the total row.
    return One(
        QStringLiteral("WITH RECURSIVE ") + MonthList +
            QStringLiteral(
                ", U(mon, r, c) AS ("
                "SELECT substr(RU_DATE, 1, 7), SUM(M_XY + M_XJ - M_ZL), NULL FROM XS_DAN "
                "WHERE DSTATUS = '1002' AND RU_DATE >= ?1 AND RU_DATE < ?2 GROUP BY 1 "
                "UNION ALL SELECT substr(MDATE, 1, 7), SUM(HKM + XYHKM), NULL FROM KHHK_LOG "
                "WHERE STATUS = 0 AND MDATE >= ?1 AND MDATE < ?2 GROUP BY 1 "
                "UNION ALL SELECT substr(MDATE, 1, 7), SUM(CASE WHEN KST IN (1, 4) THEN SCK + SXY END), "
                "SUM(CASE WHEN KST = 3 THEN KYE END) FROM KHCARD_LOG WHERE KST IN (1, 3, 4) AND MDATE >= ?1 "
                "AND MDATE < ?2 GROUP BY 1 "
                "UNION ALL SELECT substr(MDATE, 1, 7), SUM(CASE WHEN LB = '1001' THEN SZ_MONEY END), "
                "SUM(CASE WHEN LB = '1002' THEN SZ_MONEY END) FROM SZ_DAN WHERE MDATE >= ?1 AND MDATE < ?2 GROUP BY 1 "
                "UNION ALL SELECT substr(H.RU_DATE, 1, 7), NULL, SUM(L.CP_HJ) FROM JXC_DAN H JOIN JXC_CPS L "
                "ON L.CP_DNO = H.RU_DNO WHERE H.DLB = 1 AND H.DSTATUS = '1002' AND H.RU_DATE >= ?1 "
                "AND H.RU_DATE < ?2 GROUP BY 1 "
                "UNION ALL SELECT substr(MDATE, 1, 7), NULL, SUM(FX) FROM JF_LOG WHERE MDATE >= ?1 AND MDATE < ?2 "
                "GROUP BY 1), "
                "G AS MATERIALIZED (SELECT M.mon, SUM(U.r) AS r, SUM(U.c) AS c FROM M JOIN U ON U.mon = M.mon "
                "GROUP BY M.mon) "
                "SELECT M.mon, round(ifnull(G.r, 0), 2), round(ifnull(G.c, 0), 2), "
                "round(ifnull(G.r, 0) - ifnull(G.c, 0), 2) FROM M LEFT JOIN G ON G.mon = M.mon "
                "UNION ALL SELECT '合计', ifnull(SUM(r), 0), ifnull(SUM(c), 0), ifnull(SUM(r), 0) - ifnull(SUM(c), 0) "
                "FROM G"),
        MonthValues(a));
}

// 50: guests, service and product lines, issues and deposits by month.
std::vector<BenchRunner::HandStatement> Performance(const Args &a)
{
    // Guests are summed from the bills alone, apart from the lines, since a bill with 2 guests and
    // 3 lines would otherwise count 6 guests. The last column is service money per guest: 600 over
    // 40 guests gives 15. It is 0 for a month without guests, where SQLite's division by zero
    // would give NULL. The ifnull in the last SELECT is needed as well as those in G, because a
    // month with no entries has no row in G at all.
    return One(
        QStringLiteral("WITH RECURSIVE ") + MonthList +
            QStringLiteral(
                ", U(mon, guests, service, product, issue, deposit) AS ("
                "SELECT substr(RU_DATE, 1, 7), SUM(C_WK + C_MK), NULL, NULL, NULL, NULL FROM XS_DAN "
                "WHERE DSTATUS = '1002' AND RU_DATE >= ?1 AND RU_DATE < ?2 GROUP BY 1 "
                "UNION ALL SELECT substr(D.RU_DATE, 1, 7), NULL, SUM(CASE WHEN L.CP_LB = '1001' THEN L.CP_HJ END), "
                "SUM(CASE WHEN L.CP_LB = '1002' THEN L.CP_HJ END), NULL, NULL FROM XS_DAN D JOIN XS_CPS L "
                "ON L.DNO = D.DNO WHERE D.DSTATUS = '1002' AND D.RU_DATE >= ?1 AND D.RU_DATE < ?2 GROUP BY 1 "
                "UNION ALL SELECT substr(MDATE, 1, 7), NULL, NULL, NULL, SUM(CASE WHEN KST = 1 THEN SCK + SXY END), "
                "SUM(CASE WHEN KST = 4 THEN SCK + SXY END) FROM KHCARD_LOG WHERE KST IN (1, 4) AND MDATE >= ?1 "
                "AND MDATE < ?2 GROUP BY 1), "
                "G AS (SELECT mon, ifnull(SUM(guests), 0) AS guests, ifnull(SUM(service), 0) AS service, "
                "ifnull(SUM(product), 0) AS product, ifnull(SUM(issue), 0) AS issue, "
                "ifnull(SUM(deposit), 0) AS deposit FROM U GROUP BY mon) "
                "SELECT M.mon, ifnull(G.guests, 0), round(ifnull(G.service, 0), 2), round(ifnull(G.product, 0), 2), "
                "round(ifnull(G.issue, 0), 2), round(ifnull(G.deposit, 0), 2), "
                "CASE WHEN ifnull(G.guests, 0) = 0 THEN 0 ELSE round(G.service / G.guests, 2) END "
                "FROM M LEFT JOIN G ON G.mon = M.mon ORDER BY M.mon"),
        MonthValues(a));
}

} // namespace

// Registers one function per report number. Inserting a number that is already in the hash
// replaces its function, so the numbers must not clash with floors added elsewhere.
void AddSales(QHash<int, Floor> &floors)
{
    // The lambdas below capture these by value. They are called after this function has returned,
    // so a capture by reference would dangle.
    const QString services = QStringLiteral("1001"), products = QStringLiteral("1002");
    floors.insert(1, Bills);
    floors.insert(2, [](const Args &a) { return One(PayingBillsBy(10, false), Days(a)); });
    // Binds the month bounds instead of Days, so that the months at both ends are summed over the
    // span given by monthStart and monthEnd.
    floors.insert(3, [](const Args &a) { return One(PayingBillsBy(7, true), {a.monthStart, a.monthEnd}); });
    floors.insert(4, [=](const Args &a) { return ItemSummary(a, services, QStringLiteral("BASE_FW"), 0); });
    // The same lines as report 4, but grouped by category; services use FTYPE 1 and products, in
    // 20115, FTYPE 2.
    floors.insert(20114, [=](const Args &a) { return ItemSummary(a, services, QStringLiteral("BASE_FW"), 1); });
    floors.insert(5, [=](const Args &a) { return ItemSummary(a, products, QStringLiteral("BASE_CP"), 0); });
    floors.insert(20115, [=](const Args &a) { return ItemSummary(a, products, QStringLiteral("BASE_CP"), 2); });
    // The three flags are countPaidOnly, countColumn and sumOfRounded. Report 41 lists all service
    // lines and marks the count-paid ones in a column.
    floors.insert(41, [=](const Args &a) { return LineList(a, services, QStringLiteral("BASE_FW"), false, true, false); });
    // Lists the count-paid lines alone, so the marking column is dropped, and totals the rounded
    // amounts, unlike 41 and 441.
    floors.insert(400, [=](const Args &a) { return LineList(a, services, QStringLiteral("BASE_FW"), true, false, true); });
    floors.insert(441, [=](const Args &a) { return LineList(a, products, QStringLiteral("BASE_CP"), false, false, false); });
    floors.insert(401, CountSummary);
    floors.insert(7, MemberRanking);
    floors.insert(8, [=](const Args &a) { return ItemRanking(a, services, QStringLiteral("BASE_FW")); });
    floors.insert(9, [=](const Args &a) { return ItemRanking(a, products, QStringLiteral("BASE_CP")); });
    floors.insert(37, CustomerFlow);
    floors.insert(45, [](const Args &a) { return Consumables(a, false); });
    // Adds the employee's name and the cost to the columns of report 45 and sorts by employee
    // code.
    floors.insert(46, [](const Args &a) { return Consumables(a, true); });
    floors.insert(6, ShopTakings);
    floors.insert(9900, CashierTakings);
    floors.insert(49, Profit);
    floors.insert(50, Performance);
}

} // namespace HandFloors
