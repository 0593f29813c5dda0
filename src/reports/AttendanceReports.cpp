// The attendance reports: every punch of a period, one employee's days with
// worked, out-of-store and overtime hours, his leave, and the monthly summary
// per employee.
#include "reports/ReportCatalogue.h"

#include "staff/ClockIn.h"

namespace Reports {

namespace {
// The leave kinds share the codes 9005..9009 with the punches' reasons (9005
// is also the reason "其他"); the punch reports leave them all out.
const QString NotLeave = QStringLiteral("(R.BC IS NULL OR R.BC NOT BETWEEN 9005 AND 9009)");
constexpr int Overtime = 9011;

// The name of an attendance code: the YG_KQ_SET row whose BS, as a whole
// number, is the code; null when there is none.
QString CodeName(const QString &column)
{
    return QStringLiteral("(SELECT NAME FROM YG_KQ_SET WHERE CAST(BS AS INTEGER) = %1 LIMIT 1)").arg(column);
}

// A punch's minutes into hours, to one decimal: DateDiff in minutes ÷ 60.
QString Hours(const QString &from, const QString &to)
{
    return QStringLiteral("ROUND(DateDiff('n', %1, %2) / 60.0, 1)").arg(from, to);
}

// 38 进出店明细表: every punch of the period with its labels.
Statement Punches(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT R.YBM AS 员工编码, Y.NAME AS 姓名, ") + CodeName(QStringLiteral("R.BC")) +
          QStringLiteral(" AS 班次, R.WDATE AS 员工进出店打卡时间, CASE R.CDZT WHEN %1 THEN '正常' WHEN %2 THEN '迟到' "
                         "WHEN %3 THEN '早退' END AS 考勤结果, CASE WHEN R.SXB = %4 THEN '入店' ELSE '出店' END AS 进出类型, "
                         "R.FTM AS 时差, R.FKM AS 奖罚金额元, CASE WHEN R.QKTYPE = %5 THEN '打卡' ELSE '手工签卡' END AS 考勤类型 "
                         "FROM YG_KQ_REPORT R JOIN BASE_YG Y ON Y.BM = R.YBM WHERE ")
              .arg(ClockIn::OnTime)
              .arg(ClockIn::Late)
              .arg(ClockIn::Early)
              .arg(ClockIn::In)
              .arg(ClockIn::CardPunch));
    b.dayRange(QStringLiteral("R.WDATE")).sql(QStringLiteral(" AND ") + NotLeave + QStringLiteral(" ORDER BY R.WDATE, R.ID"));
    return b.done();
}

// 48 个人考勤明细表: each in-punch of the period with the first out-punch of
// the same employee, code and day: shift, out-of-store and overtime rows by
// day (an absence goes out before it comes back, so its hours are
// negative), then "合计-实际工时". The day is the first ten characters of the
// stored time, as FORMAT 'yyyy-mm-dd' gives it, at a fraction of the cost.
Statement DailyHours(const BuildInput &in)
{
    StatementBuilder b(in);
    auto pairs = [&b]() -> StatementBuilder & {
        b.sql(QStringLiteral(
                  " FROM YG_KQ_REPORT R JOIN YG_KQ_SET S ON CAST(S.BS AS INTEGER) = R.BC "
                  "JOIN BASE_YG Y ON Y.BM = R.YBM "
                  "LEFT JOIN YG_KQ_REPORT O ON O.ID = (SELECT P.ID FROM YG_KQ_REPORT P WHERE P.YBM = R.YBM "
                  "AND P.BC = R.BC AND P.SXB = %1 AND P.WDATE >= substr(R.WDATE, 1, 10) "
                  "AND P.WDATE < substr(R.WDATE, 1, 10) || ' 24:00:00' ORDER BY P.WDATE, P.ID LIMIT 1) "
                  "WHERE R.SXB = %2 AND (R.BC < 9000 OR (R.BC > 9000 AND R.BC NOT BETWEEN 9005 AND 9009)) AND ")
                  .arg(ClockIn::Out)
                  .arg(ClockIn::In));
        b.dayRange(QStringLiteral("R.WDATE"));
        return b.ofEmployee(QStringLiteral("R.YBM"));
    };
    const QString hours = Hours(QStringLiteral("R.WDATE"), QStringLiteral("O.WDATE"));
    b.sql(QStringLiteral("SELECT 0 AS 排序, CASE WHEN R.BC < 9000 THEN 1 WHEN R.BC = %1 THEN 3 ELSE 2 END AS 组, "
                         "R.WDATE AS 时间, substr(R.WDATE, 1, 10) AS 员工考勤日期, Y.NAME AS 员工, S.NAME AS 班别, "
                         "R.WDATE AS 员工入店打卡登记时间, O.WDATE AS 员工出店打卡登记时间, R.FKM + O.FKM AS 奖罚, ")
              .arg(Overtime) +
          hours + QStringLiteral(" AS 工作或外出小时"));
    pairs().sql(QStringLiteral(" UNION ALL SELECT 1, NULL, NULL, '合计-实际工时', NULL, NULL, NULL, NULL, SUM(R.FKM + O.FKM), "
                               "SUM(") +
                hours + QStringLiteral(")"));
    pairs();
    Statement st = b.done();
    st.sql = QStringLiteral("SELECT 员工考勤日期, 员工, 班别, 员工入店打卡登记时间, 员工出店打卡登记时间, 奖罚, 工作或外出小时 "
                            "FROM (") +
             st.sql + QStringLiteral(") ORDER BY 排序, 员工考勤日期, 组, 时间");
    return st;
}

// 148 个人请假明细表: the leave records starting or ending in the period.
Statement Leave(const BuildInput &in)
{
    StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT Y.NAME AS 员工, ") + CodeName(QStringLiteral("J.BC")) +
          QStringLiteral(" AS 假别, J.STDATE AS 假期开始时间, J.EDDATE AS 假期结束时间, "
                         "ROUND(DateDiff('d', J.STDATE, J.EDDATE), 1) AS 天数, J.FKM AS 奖罚金额 "
                         "FROM YG_KQ_REPORT_JQ J JOIN BASE_YG Y ON Y.BM = J.YBM WHERE (("));
    b.dayRange(QStringLiteral("J.STDATE")).sql(QStringLiteral(") OR ("));
    b.dayRange(QStringLiteral("J.EDDATE")).sql(QStringLiteral("))"));
    b.ofEmployee(QStringLiteral("J.YBM")).sql(QStringLiteral(" ORDER BY J.STDATE, J.ID"));
    return b.done();
}

// 39 个人考勤汇总表: per employee of the month the late and early punches,
// the scheduled days without a punch, the days of leave starting in the
// month and the amounts of those punches and leave. The month's punches are
// read once, counted and summed per employee. A schedule row counts its
// scheduled days across its day cells (neither empty nor "1001", rest); an
// employee whose rows of the month schedule no day gives no row. The rows of
// the month are those whose MON starts with "yyyy-MM": from that text up to
// the same text with its last digit's successor, which MON's index finds.
Statement MonthSummary(const BuildInput &in)
{
    QStringList days;
    for (int d = 1; d <= in.conditions.month.daysInMonth(); ++d)
        days << QStringLiteral("CASE WHEN P.\"%1\" NOT IN ('', '1001') THEN 1 ELSE 0 END").arg(d);
    const QString month = in.conditions.month.toString(QStringLiteral("yyyy-MM"));
    QString monthEnd = month;
    if (!monthEnd.isEmpty()) monthEnd.back() = QChar(monthEnd.back().unicode() + 1);
    StatementBuilder b(in);
    b.sql(QStringLiteral("SELECT Y.BM AS 员工编码, Y.NAME AS 姓名, SUM(X.LATE) AS 迟到次数, SUM(X.EARLY) AS 早退次数, "
                         "SUM(X.PLANNED) - SUM(X.PUNCHED) AS 旷工天数, SUM(X.LEAVE) AS 请假天数, SUM(X.AMOUNT) AS 奖罚合计 "
                         "FROM (SELECT R.YBM AS E, SUM(CASE WHEN R.CDZT = %1 THEN 1 ELSE 0 END) AS LATE, "
                         "SUM(CASE WHEN R.CDZT = %2 THEN 1 ELSE 0 END) AS EARLY, 0 AS PLANNED, "
                         "COUNT(DISTINCT substr(R.WDATE, 1, 10)) AS PUNCHED, 0 AS LEAVE, "
                         "SUM(CASE WHEN R.CDZT IN (%1, %2) THEN IFNULL(R.FKM, 0) ELSE 0 END) AS AMOUNT "
                         "FROM YG_KQ_REPORT R WHERE ")
              .arg(ClockIn::Late)
              .arg(ClockIn::Early) +
          NotLeave + QStringLiteral(" AND "));
    b.inMonth(QStringLiteral("R.WDATE"));
    b.sql(QStringLiteral(" GROUP BY R.YBM UNION ALL SELECT P.YBM, 0, 0, ") +
          (days.isEmpty() ? QStringLiteral("0") : QStringLiteral("SUM(") + days.join(QStringLiteral(" + ")) + QLatin1Char(')')) +
          QStringLiteral(" AS DAYS, 0, 0, 0 FROM YG_KQ_PB P WHERE P.MON >= "))
        .value(month)
        .sql(QStringLiteral(" AND P.MON < "))
        .value(monthEnd)
        .sql(QStringLiteral(" GROUP BY P.YBM HAVING DAYS > 0 UNION ALL SELECT J.YBM, 0, 0, 0, 0, "
                            "DateDiff('d', J.STDATE, J.EDDATE), IFNULL(J.FKM, 0) FROM YG_KQ_REPORT_JQ J "
                            "WHERE J.BC BETWEEN 9005 AND 9009 AND "));
    b.inMonth(QStringLiteral("J.STDATE"));
    b.sql(QStringLiteral(") X JOIN BASE_YG Y ON Y.BM = X.E GROUP BY Y.BM, Y.NAME ORDER BY Y.BM"));
    return b.done();
}

} // namespace

void AddAttendanceReports(QList<ReportDef> &catalogue)
{
    SetBuilder(catalogue, 38, Punches);
    SetBuilder(catalogue, 48, DailyHours);
    SetBuilder(catalogue, 148, Leave);
    SetBuilder(catalogue, 39, MonthSummary);
}

} // namespace Reports
