/*
 * Holds the table of reports and the tools their statements are written with. On first use the
 * catalogue is built from a static table of numbers, titles and panels, then flags are set by
 * report number, and last the list is passed to the functions of the report groups.
 * StatementBuilder collects SQL text and bound values side by side, taking its periods from the
 * conditions in BuildInput. The helpers at the end return SQL fragments as plain text.
 */
#include "reports/ReportCatalogue.h"

#include "core/DateUtil.h"

namespace Reports {

namespace {
// The fixed width with leading zeros makes these texts sort in date order, so the range conditions
// can compare them as text.
QString Stamp(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QDate FirstOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

QList<ReportDef> BuildCatalogue()
{
    using P = Panel;
    // A plain row type keeps the table static and constant; the loop below turns it into ReportDef
    // entries.
    struct Row
    {
        int no;
        const char *title;
        Panel panel;
    };
    // The titles are the captions of the menu items that open the reports (20
    // and 100 have no menu item).
    static const Row rows[] = {
        {1, "营业日消费明细报表(按单据)", P::G1},
        {2, "营业日消费汇总报表(不含计次)", P::G1},
        {3, "营业月消费汇总报表(不含计次)", P::G2},
        {4, "营业服务项目汇总报表", P::G1},
        {5, "营业销售产品汇总报表", P::G1},
        {6, "营业收入对帐报表", P::G1},
        {7, "会员消费排行", P::G1},
        {8, "项目消费排行", P::G1},
        {9, "产品销售排行", P::G1},
        {10, "会员积分排行", P::None},
        {11, "会员余额余次表", P::None},
        {12, "会员卡存款明细表", P::G6},
        {13, "会员办卡明细表", P::G6},
        {14, "会员补卡明细表", P::G6},
        {15, "会员销卡明细表", P::G6},
        {16, "会员卡转账明细表", P::G6},
        {17, "会员卡挂失明细表", P::G6},
        {18, "员工工资提成汇总报表", P::G2},
        {19, "产品入库明细表", P::G1},
        {20, "", P::G4},
        {21, "产品入库汇总报表(按产品)", P::G1},
        {22, "产品出库明细报表", P::G1},
        {23, "产品出库汇总报表(按产品)", P::G1},
        {24, "滞销品分析表", P::G3},
        {25, "产品保质到期统计表", P::None},
        {26, "日常收入明细报表", P::G1},
        {27, "日常收入汇总报表", P::G1},
        {28, "日常支出明细报表", P::G1},
        {29, "日常支出汇总报表", P::G1},
        {30, "产品入库汇总报表(按入库方式)", P::G1},
        {31, "产品出库汇总报表(按出库方式)", P::G1},
        {32, "会员卡激活明细表", P::G6},
        {33, "员工服务业绩明细表", P::G5},
        {34, "员工外卖业绩明细表", P::G5},
        {35, "员工售卡业绩明细表", P::G5},
        {36, "员工存款业绩明细表", P::G5},
        {37, "营业客流量分析报表", P::G1},
        {38, "进出店明细表", P::G1},
        {39, "个人考勤汇总表", P::G10},
        {40, "会员还款明细表", P::G1},
        {41, "营业日消费明细报表(按服务)", P::G1},
        {42, "哪些会员要流失了(查询会员多长时间没有来消费)", P::G1},
        {43, "积分兑换商品明细表", P::G1},
        {44, "积分兑换商品汇总表", P::G1},
        {45, "营业材料用量汇总统计", P::G1},
        {46, "员工材料用量统计", P::G1},
        {47, "会员卡变更明细表", P::G6},
        {48, "个人考勤明细表", P::G5},
        {49, "利润分析报表", P::G2},
        {50, "客流业绩分析报表", P::G2},
        {51, "员工提成分析表", P::G7},
        {52, "会员消费明细查询", P::G6},
        {53, "员工提成明细表", P::G5},
        {54, "会员卡续期明细表", P::G6},
        {62, "会员卡存次明细表", P::G6},
        {96, "员工还款业绩明细表", P::G5},
        {100, "", P::G6},
        {113, "会员办卡汇总表", P::G1},
        {133, "员工服务业绩汇总表", P::G5},
        {134, "员工服务业绩单项统计表", P::G5},
        {148, "个人请假明细表", P::G5},
        {200, "兑换现金明细表", P::G1},
        {201, "兑换现金汇总报表", P::G1},
        {202, "会员汇总表", P::None},
        {203, "员工创客业绩统计", P::G1},
        {300, "会员卡余额不足提醒", P::None},
        {301, "会员卡余次不足提醒", P::None},
        {302, "会员卡即将到期提醒", P::None},
        {309, "会员介绍人报表", P::None},
        {400, "营业日计次消费明细报表", P::G1},
        {401, "营业日计次消费汇总报表", P::G1},
        {441, "营业日消费明细报表(按产品)", P::G1},
        {500, "员工服务评价统计", P::G1},
        {900, "会员消费单项统计", P::G5},
        {9000, "会员积分提醒", P::None},
        {9900, "收银员结账报表", P::G1},
        {20114, "营业服务类别汇总报表", P::G1},
        {20115, "营业产品类别汇总报表", P::G1},
    };
    QList<ReportDef> list;
    for (const Row &r : rows) {
        ReportDef d;
        d.no = r.no;
        d.title = QString::fromUtf8(r.title);
        d.panel = r.panel;
        list.append(d);
    }
    // Returns a reference into the list, so a change made through it stays. The number must be in
    // the table above: for any other the code runs into Q_UNREACHABLE, which is undefined
    // behaviour.
    auto def = [&list](int no) -> ReportDef & {
        for (ReportDef &d : list)
            if (d.no == no) return d;
        Q_UNREACHABLE();
    };
    // These settings come after the loop because def() finds only entries already in the list. A
    // report removed from the table must be removed here too.
    for (int no : {19, 21, 22, 23, 30, 31}) def(no).warehouse = true;
    for (int no : {7, 8, 9, 20, 100}) def(no).ranking = true;
    for (int no : {12, 13}) def(no).cardTicket = true;
    def(134).g5 = G5Mode::CategoryOrItem;
    def(900).g5 = G5Mode::CardAndItem;
    def(42).startDaysBack = 60;
    def(6).columnWidths = {{1, 100}};

    // The list is handed over as an argument because Catalogue() is still initialising its static
    // at this point; calling Catalogue() or Find() from these functions would re-enter that
    // initialisation.
    AddSalesReports(list);
    AddCardReports(list);
    AddMemberReports(list);
    AddStaffReports(list);
    AddMoneyReports(list);
    AddStockReports(list);
    AddAttendanceReports(list);
    return list;
}
} // namespace

// ---- periods --------------------------------------------------------------------------------

QString BuildInput::dayStart() const
{
    return Stamp(conditions.from);
}

QString BuildInput::dayEnd() const
{
    // The upper bound of dayRange(), which compares it with "<", so the bound itself is excluded.
    return DateUtil::DayEnd(conditions.to);
}

QString BuildInput::monthStart() const
{
    // Any day in the month will do: 17 March 2024 gives "2024-03-01 00:00:00".
    return Stamp(FirstOfMonth(conditions.fromMonth));
}

QString BuildInput::monthEnd() const
{
    // The end belongs to toMonth while monthStart() uses fromMonth, so the range can span several
    // months.
    return DateUtil::MonthRange(conditions.toMonth.year(), conditions.toMonth.month()).second;
}

QString BuildInput::oneMonthStart() const
{
    // The two oneMonth methods take both bounds from the single `month` condition, separate from
    // fromMonth and toMonth.
    return Stamp(FirstOfMonth(conditions.month));
}

QString BuildInput::oneMonthEnd() const
{
    return DateUtil::MonthRange(conditions.month.year(), conditions.month.month()).second;
}

// ---- StatementBuilder ------------------------------------------------------------------------

StatementBuilder &StatementBuilder::sql(const QString &text)
{
    // Text goes in exactly as given, so callers supply the spaces around keywords and use value()
    // for data.
    m_st.sql += text;
    return *this;
}

StatementBuilder &StatementBuilder::value(const QVariant &v)
{
    // Placeholders are matched by position, so each "?" and its value are added together. Writing
    // a "?" through sql() would shift every value after it.
    m_st.sql += QLatin1Char('?');
    m_st.values << v;
    return *this;
}

StatementBuilder &StatementBuilder::dayRange(const QString &column)
{
    // Starts with the column and no " AND ", so the caller writes the WHERE or AND before it.
    return sql(column + QStringLiteral(" >= ")).value(m_in.dayStart()).sql(QStringLiteral(" AND ") + column +
                                                                              QStringLiteral(" < ")).value(m_in.dayEnd());
}

StatementBuilder &StatementBuilder::monthRange(const QString &column)
{
    return sql(column + QStringLiteral(" >= ")).value(m_in.monthStart()).sql(QStringLiteral(" AND ") + column +
                                                                                QStringLiteral(" < ")).value(m_in.monthEnd());
}

StatementBuilder &StatementBuilder::inMonth(const QString &column)
{
    return sql(column + QStringLiteral(" >= "))
        .value(m_in.oneMonthStart())
        .sql(QStringLiteral(" AND ") + column + QStringLiteral(" < "))
        .value(m_in.oneMonthEnd());
}

StatementBuilder &StatementBuilder::ofEmployee(const QString &column)
{
    const Conditions &c = m_in.conditions;
    // Adds nothing when all employees are wanted or none is named. Otherwise the text starts with
    // " AND ", so it must follow a condition already in the WHERE clause.
    if (c.allEmployees || c.employee.isEmpty()) return *this;
    return sql(QStringLiteral(" AND ") + column + QStringLiteral(" = ")).value(c.employee);
}

// ---- the catalogue ------------------------------------------------------------------------------

const QList<ReportDef> &Catalogue()
{
    // Built once, on the first call, and constant from then on, so references to its entries stay
    // valid while the program runs.
    static const QList<ReportDef> list = BuildCatalogue();
    return list;
}

// Takes the catalogue as a parameter so that it can work on the list while it is being built. A
// number that isn't listed changes nothing. The loop goes on after a match, when `build` has
// already been moved from, so report numbers must be unique.
void SetBuilder(QList<ReportDef> &catalogue, int no, Builder build)
{
    for (ReportDef &d : catalogue)
        if (d.no == no) d.build = std::move(build);
}

const ReportDef &Find(int no)
{
    for (const ReportDef &d : Catalogue())
        if (d.no == no) return d;
    // An unknown number gets a shared default entry, so the returned reference is valid in every
    // case; callers tell it apart by its contents.
    static ReportDef unknown;
    return unknown;
}

// ---- statement conventions ---------------------------------------------------------------------

QString CardKindSql(const QString &column)
{
    // The codes are numbers here but quoted texts in CustomerTypeSql(), so each fits a column of
    // its own type. A null or unlisted code gives an empty text.
    return QStringLiteral("(CASE %1 WHEN 1001 THEN '储值卡' WHEN 1002 THEN '计次卡' WHEN 1003 THEN '折扣卡' "
                          "WHEN 1004 THEN '积分卡' ELSE '' END)")
        .arg(column);
}

QString CustomerTypeSql(const QString &column)
{
    return QStringLiteral("(CASE %1 WHEN '1001' THEN '会员' WHEN '1002' THEN '散客' ELSE '' END)").arg(column);
}

QString MoneyText(const QString &expr)
{
    return QStringLiteral("FORMAT(%1,'#0.00')").arg(expr);
}

QString NameOf(const QString &table, const QString &column)
{
    // A subquery run for the current row, giving null when no BM matches. Qualify `column` with
    // its alias if `table` has a column of the same name, or the inner one is compared with
    // itself.
    return QStringLiteral("(SELECT NAME FROM %1 WHERE BM = %2)").arg(table, column);
}

QString Ordered(const QString &columns, const QString &parts, const QString &order)
{
    // `parts` must yield a column 排序, which sorts first and so can keep, say, a total row (1)
    // below the detail rows (0). `order` only decides among rows with equal 排序. The column shows
    // in the result only if `columns` names it.
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM (") + parts +
                  QStringLiteral(") ORDER BY 排序");
    if (!order.isEmpty()) sql += QStringLiteral(", ") + order;
    return sql;
}

} // namespace Reports
