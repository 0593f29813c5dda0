// The member card reports: balances and counts now (11, 202), the card
// operations of a period from the card journal (12 ... 62, 100) and the card
// issues by card type (113).
#include "reports/ReportCatalogue.h"

namespace Reports {

namespace {
// A member's remaining counts now (null without count items), by member code.
QString CountsOf(const QString &code)
{
    return QStringLiteral("(SELECT SUM(J.YC) FROM BASE_KH_JC J WHERE J.BM = %1)").arg(code);
}

// A card type's name, an empty text when the code names none.
QString TypeName(const QString &column)
{
    return QStringLiteral("IFNULL((SELECT T.NAME FROM BASE_CARD T WHERE T.BM = %1), '')").arg(column);
}

const QString Balance = QStringLiteral("ROUND(L.KYE, 2)");

// ---- 11, 202: balances and counts now --------------------------------------------------------

// 11 会员余额余次表: every member with a known card type in the order of the
// card number index, then the total row (SQLite steps the members of a UNION
// ALL one after the other, the first keeping its ORDER BY).
Statement BalanceList(const BuildInput &in)
{
    StatementBuilder b(in);
    const QString from = QStringLiteral(" FROM BASE_KH K JOIN BASE_CARD C ON C.BM = K.HYCARD");
    b.sql(QStringLiteral("SELECT * FROM (SELECT K.CARDNO AS 会员卡号码, C.NAME AS 卡名称, K.NAME AS 会员姓名, "
                         "K.TEL AS 会员联系电话, K.IDCARD AS 身份证号码, ROUND(K.KYE, 2) AS 会员卡余额, ") +
          CountsOf(QStringLiteral("K.BM")) + QStringLiteral(" AS 会员卡余次") + from +
          QStringLiteral(" ORDER BY K.CARDNO) UNION ALL SELECT '合计', '', '', '', '', SUM(ROUND(K.KYE, 2)), SUM(") +
          CountsOf(QStringLiteral("K.BM")) + QStringLiteral(")") + from);
    return b.done();
}

// 202 会员汇总表: members, balances and counts by card-type name; the total
// row counts every member, also those whose card type is unknown. The counts
// are summed a member at a time from one reading of the count items, and
// their total from the count items that belong to a member.
Statement MemberSummary(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT 卡名称, 人数, 会员卡余额, 会员卡余次 FROM (SELECT 0 AS 排序, C.NAME AS 卡名称, COUNT(*) AS 人数, "
                         "SUM(ROUND(K.KYE, 2)) AS 会员卡余额, SUM(J.YC) AS 会员卡余次 FROM BASE_KH K "
                         "JOIN BASE_CARD C ON C.BM = K.HYCARD "
                         "LEFT JOIN (SELECT BM, SUM(YC) AS YC FROM BASE_KH_JC GROUP BY BM) J ON J.BM = K.BM GROUP BY C.NAME"
                         " UNION ALL SELECT 1, '合计', COUNT(*), SUM(ROUND(K.KYE, 2)), "
                         "(SELECT SUM(J.YC) FROM BASE_KH_JC J JOIN BASE_KH M ON M.BM = J.BM) FROM BASE_KH K)"
                         " ORDER BY 排序, 卡名称"));
    return b.done();
}

// ---- the journal reports -------------------------------------------------------------------

struct Column
{
    QString title;
    QString detail; // the expression of a detail row
    QString total;  // the expression of the total row; empty: NULL
    QString join;   // a LEFT JOIN the detail reads from (a name by its code), empty for none
};

// A report over the card journal KHCARD_LOG L: the rows of some operations
// (KST) of the chosen days, narrowed by a further condition and, when the
// card box holds one, by the card number.
struct JournalReport
{
    QList<int> operations;
    QString filter;        // a further condition on the rows, empty for none
    QString joins;         // joined tables (the card type C, the member K)
    QList<Column> columns;
    bool totalRow = false; // "合计" in the first column, then the totals
    bool exactCard = false; // only the card in the box; nothing without one
    QString part;          // the ordering key before the time, empty for none
};

// The journal rows of the report; `names` adds the joins of the detail
// columns.
StatementBuilder &JournalRows(StatementBuilder &b, const JournalReport &r, bool names)
{
    b.sql(QStringLiteral(" FROM KHCARD_LOG L") + r.joins);
    if (names)
        for (const Column &c : r.columns)
            if (!c.join.isEmpty()) b.sql(c.join);
    b.sql(QStringLiteral(" WHERE L.KST IN ("));
    for (int i = 0; i < r.operations.size(); ++i) {
        if (i) b.sql(QStringLiteral(", "));
        b.value(r.operations[i]);
    }
    b.sql(QStringLiteral(") AND "));
    if (!r.filter.isEmpty()) b.sql(r.filter + QStringLiteral(" AND "));
    b.dayRange(QStringLiteral("L.MDATE"));
    const QString &card = b.input().cardNo;
    if (!card.isEmpty()) b.sql(QStringLiteral(" AND L.CARDNO = ")).value(card);
    else if (r.exactCard) b.sql(QStringLiteral(" AND 0 = 1"));
    return b;
}

// The detail rows in time order (the order of the journal's index on
// operation and time, so that no sort is needed), and with a total row the
// totals after them: SQLite steps the members of a UNION ALL one after the
// other, and the details keep the order of their own ORDER BY.
Builder Journal(const JournalReport &r)
{
    return [r](const BuildInput &in) {
        StatementBuilder b(in);
        // Report 100 without a card lists nothing, not even its total row.
        const bool total = r.totalRow && !(r.exactCard && in.cardNo.isEmpty());
        if (total) b.sql(QStringLiteral("SELECT * FROM ("));
        b.sql(QStringLiteral("SELECT "));
        for (int i = 0; i < r.columns.size(); ++i)
            b.sql((i ? QStringLiteral(", ") : QString()) + r.columns[i].detail + QStringLiteral(" AS ") +
                  r.columns[i].title);
        JournalRows(b, r, true);
        b.sql(QStringLiteral(" ORDER BY ") + (r.part.isEmpty() ? QString() : r.part + QStringLiteral(", ")) +
              QStringLiteral("L.MDATE, L.ID"));
        if (total) {
            b.sql(QStringLiteral(") UNION ALL SELECT '合计'"));
            for (int i = 1; i < r.columns.size(); ++i)
                b.sql(QStringLiteral(", ") + (r.columns[i].total.isEmpty() ? QStringLiteral("NULL") : r.columns[i].total));
            JournalRows(b, r, false);
        }
        return b.done();
    };
}

// The columns several journal reports share.
Column Col(const QString &title, const QString &detail, const QString &total = QString())
{
    return {title, detail, total, QString()};
}
// A column read from a joined table (a name by its code).
Column Joined(const QString &title, const QString &detail, const QString &join)
{
    return {title, detail, QString(), join};
}
Column Code()
{
    return Col(QStringLiteral("会员编码"), QStringLiteral("L.BM"));
}
Column CardNo(const QString &title = QStringLiteral("会员卡号码"))
{
    return Col(title, QStringLiteral("L.CARDNO"));
}
Column Time(const QString &title)
{
    return Col(title, QStringLiteral("L.MDATE"));
}
Column Name()
{
    return Col(QStringLiteral("会员姓名"), QStringLiteral("L.KHNAME"));
}
Column Operator()
{
    return Col(QStringLiteral("操作员"), QStringLiteral("L.OPT_MAN"));
}
Column CardBalance()
{
    return Col(QStringLiteral("卡余额"), Balance);
}
Column Counts(const QString &title = QStringLiteral("卡余次"))
{
    return Col(title, CountsOf(QStringLiteral("L.BM")));
}
// The amount rounded to the cent, and its total.
Column Money(const QString &title, const QString &expr, bool total)
{
    return Col(title, expr, total ? QStringLiteral("ROUND(SUM(%1), 2)").arg(expr) : QString());
}
// The selling employees' names, an empty text for an empty or unknown code.
QList<Column> Sellers()
{
    QList<Column> list;
    const char *codes[] = {"L.SALE_MAN", "L.SALE_MAN2", "L.SALE_MAN3", "L.SALE_MAN4"};
    for (int i = 0; i < 4; ++i)
        list << Joined(QStringLiteral("销售员%1").arg(i + 1), QStringLiteral("IFNULL(S%1.NAME, '')").arg(i + 1),
                       QStringLiteral(" LEFT JOIN BASE_YG S%1 ON S%1.BM = %2").arg(i + 1).arg(QLatin1String(codes[i])));
    return list;
}

const QString WithType = QStringLiteral(" JOIN BASE_CARD C ON C.BM = L.HYCARD");

// 12 会员卡存款明细表: deposits of money, with the total row.
JournalReport MoneyDeposits()
{
    JournalReport r;
    r.operations = {4};
    r.filter = QStringLiteral("IFNULL(L.KYC, 0) = 0");
    r.totalRow = true;
    r.columns = {Code(),
                 CardNo(),
                 Time(QStringLiteral("会员卡存款时间")),
                 Name(),
                 Operator(),
                 Col(QStringLiteral("存前余额"), QStringLiteral("L.KYE")),
                 Money(QStringLiteral("实收现金"), QStringLiteral("L.SCK"), true),
                 Money(QStringLiteral("银行卡付款"), QStringLiteral("L.SXY"), true),
                 Money(QStringLiteral("会员卡存入金额"), QStringLiteral("L.KCK"), true),
                 Col(QStringLiteral("存后卡余额"), QStringLiteral("ROUND(L.KYE + L.KCK, 2)")),
                 Money(QStringLiteral("赠送"), QStringLiteral("ROUND(L.KCK - L.SCK - L.SXY, 2)"), true),
                 Col(QStringLiteral("卡积分"), QStringLiteral("L.KJF"))};
    r.columns << Sellers() << Col(QStringLiteral("备注"), QStringLiteral("L.SM"));
    return r;
}

// 62 会员卡存次明细表: the count rows of deposits.
JournalReport CountDeposits()
{
    JournalReport r;
    r.operations = {4};
    r.filter = QStringLiteral("L.KYC > 0");
    r.columns = {Code(),
                 CardNo(),
                 Time(QStringLiteral("会员卡存款时间")),
                 Name(),
                 Operator(),
                 Joined(QStringLiteral("存次项目"), QStringLiteral("F.NAME"),
                        QStringLiteral(" LEFT JOIN BASE_FW F ON F.BM = L.CCXM")),
                 Col(QStringLiteral("存次"), QStringLiteral("L.KYC")),
                 Col(QStringLiteral("备注"), QStringLiteral("L.SM"))};
    return r;
}

// 13 会员办卡明细表: the card issues; an affiliated card's code is marked "[付]".
JournalReport Issues()
{
    JournalReport r;
    r.operations = {1};
    r.joins = WithType;
    r.columns = {Col(QStringLiteral("会员编码"), QStringLiteral("CASE WHEN L.KKC = 1 THEN '[付]' || L.BM ELSE L.BM END")),
                 CardNo(),
                 Time(QStringLiteral("会员卡办卡时间")),
                 Name(),
                 Operator(),
                 Col(QStringLiteral("卡名称"), QStringLiteral("C.NAME")),
                 Col(QStringLiteral("卡面值"), QStringLiteral("C.MZ")),
                 Col(QStringLiteral("实收现金"), QStringLiteral("L.SCK")),
                 Col(QStringLiteral("银行卡付款"), QStringLiteral("L.SXY")),
                 CardBalance(),
                 Col(QStringLiteral("存次"), QStringLiteral("IFNULL(L.KYC, 0)")),
                 // As the opening writes the new balance in KYE, this is
                 // negative for a count card (its KYE is 0).
                 Col(QStringLiteral("赠送"), QStringLiteral("ROUND(L.KYE - L.SCK - L.SXY, 2)")),
                 Col(QStringLiteral("卡积分"), QStringLiteral("L.KJF"))};
    r.columns << Sellers() << Col(QStringLiteral("备注"), QStringLiteral("L.SM"));
    return r;
}

JournalReport Simple(QList<int> operations, QList<Column> columns, const QString &joins = QString())
{
    JournalReport r;
    r.operations = std::move(operations);
    r.columns = std::move(columns);
    r.joins = joins;
    return r;
}

// 100: one card's issue rows, then its deposit rows, then the total row.
JournalReport OneCard()
{
    JournalReport r;
    r.operations = {1, 4};
    r.exactCard = true;
    r.totalRow = true;
    r.part = QStringLiteral("(CASE WHEN L.KST = 1 THEN 0 ELSE 1 END)"); // issues, then deposits
    r.joins = QStringLiteral(" JOIN BASE_KH K ON K.BM = L.BM") + WithType;
    // The total row: the three sums, empty texts elsewhere.
    const QString empty = QStringLiteral("''");
    r.columns = {CardNo(),
                 Col(QStringLiteral("会员卡存款时间"), QStringLiteral("L.MDATE"), empty),
                 Col(QStringLiteral("会员姓名"), QStringLiteral("K.NAME"), empty),
                 Col(QStringLiteral("操作员"), QStringLiteral("L.OPT_MAN"), empty),
                 Col(QStringLiteral("卡类型"), QStringLiteral("C.NAME"), empty),
                 Col(QStringLiteral("卡面值"), QStringLiteral("C.MZ"), empty),
                 Money(QStringLiteral("会员卡存入金额"), QStringLiteral("L.KCK"), true),
                 Money(QStringLiteral("实收现金"), QStringLiteral("L.SCK"), true),
                 Money(QStringLiteral("银行卡付"), QStringLiteral("L.SXY"), true),
                 // An issue row's KYE already is the balance after it.
                 Col(QStringLiteral("存后卡余额"),
                     QStringLiteral("(CASE WHEN L.KST = 1 THEN ROUND(L.KYE, 2) ELSE ROUND(L.KYE + L.KCK, 2) END)"),
                     empty),
                 Col(QStringLiteral("存后卡余次"), CountsOf(QStringLiteral("L.BM")), empty)};
    for (Column c : Sellers()) {
        c.total = empty;
        r.columns << c;
    }
    return r;
}

// ---- 113: card issues by card type --------------------------------------------------------

// One pass over the issues, grouped by card type and by whether the card is
// an affiliated one (KKC 1): those are counted only, under "[附]" and their
// type's name, after the others.
Statement IssueSummary(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT 卡名称, 办卡数量, 实收现金, 银行卡付款, 赠送 FROM (SELECT L.KKC AS 排序, "
                         "(CASE WHEN L.KKC = 1 THEN '[附]' || C.NAME ELSE C.NAME END) AS 卡名称, COUNT(*) AS 办卡数量, "
                         "(CASE WHEN L.KKC = 1 THEN 0 ELSE ROUND(SUM(IFNULL(L.SCK, 0)), 2) END) AS 实收现金, "
                         "(CASE WHEN L.KKC = 1 THEN 0 ELSE ROUND(SUM(IFNULL(L.SXY, 0)), 2) END) AS 银行卡付款, "
                         "(CASE WHEN L.KKC = 1 THEN 0 ELSE ROUND(SUM(L.KCK - L.SCK - L.SXY), 2) END) AS 赠送"
                         " FROM KHCARD_LOG L") +
          WithType + QStringLiteral(" WHERE L.KST = 1 AND L.KKC IN (0, 1) AND "))
        .dayRange(QStringLiteral("L.MDATE"))
        .sql(QStringLiteral(" GROUP BY L.KKC, C.NAME) ORDER BY 排序, 卡名称"));
    return b.done();
}
} // namespace

void AddCardReports(QList<ReportDef> &catalogue)
{
    auto set = [&catalogue](int no, Builder build) {
        for (ReportDef &d : catalogue)
            if (d.no == no) d.build = std::move(build);
    };
    set(11, BalanceList);
    set(202, MemberSummary);
    set(12, Journal(MoneyDeposits()));
    set(62, Journal(CountDeposits()));
    set(13, Journal(Issues()));
    set(14, Journal(Simple({2}, {CardNo(), Col(QStringLiteral("新卡号"), QStringLiteral("L.DF_CARDNO")),
                                 Time(QStringLiteral("会员卡补卡时间")), Name(), Operator(), CardBalance()})));
    set(15, Journal(Simple({3}, {Code(), CardNo(), Time(QStringLiteral("会员卡销卡时间")), Name(), Operator(),
                                 Col(QStringLiteral("卡类型"), TypeName(QStringLiteral("L.HYCARD"))), CardBalance()})));
    set(16, Journal(Simple({8, 9}, {Time(QStringLiteral("会员卡转账时间")), Name(), CardNo(QStringLiteral("会员卡号")),
                                    Operator(), CardBalance(),
                                    Col(QStringLiteral("转帐类型"),
                                        QStringLiteral("(CASE WHEN L.KST = 8 THEN '转入' ELSE '转出' END)")),
                                    Col(QStringLiteral("转帐金额"), QStringLiteral("L.KCK")),
                                    Col(QStringLiteral("对方卡号"), QStringLiteral("L.DF_CARDNO"))})));
    set(17, Journal(Simple({6}, {CardNo(), Time(QStringLiteral("会员卡挂失时间")), Name(), Operator(), CardBalance(),
                                 Counts()})));
    set(32, Journal(Simple({7}, {CardNo(), Time(QStringLiteral("会员卡激活时间")), Name(), Operator(), CardBalance()})));
    set(47, Journal(Simple({10},
                           {CardNo(), Time(QStringLiteral("会员卡销卡时间")), Name(), Operator(),
                            Col(QStringLiteral("变更前卡类型"), QStringLiteral("C.NAME")),
                            Col(QStringLiteral("变更后卡类型"), TypeName(QStringLiteral("L.CHYCARD"))),
                            Col(QStringLiteral("卡面值"), QStringLiteral("C.MZ")), CardBalance(), Counts()},
                           WithType)));
    set(54, Journal(Simple({11}, {CardNo(), Time(QStringLiteral("会员卡续期开始时间")),
                                  Col(QStringLiteral("续期月"), QStringLiteral("L.TC4")), Name(), Operator(),
                                  CardBalance(), Counts()})));
    set(100, Journal(OneCard()));
    set(113, IssueSummary);
}

} // namespace Reports
