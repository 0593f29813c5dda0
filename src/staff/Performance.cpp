#include "staff/Performance.h"

#include "catalogue/Categories.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Rounding.h"
#include "staff/WageBill.h"

#include <QMap>
#include <QSqlQuery>

namespace Performance {

namespace {
double Ratio(double a, double b)
{
    return b ? Rounding::RoundByDivision(a / b, 2) : 0;
}

// The day of a stored date text, "yyyy-MM-dd"; all days in one ("") when
// not by day.
QString DayKey(bool byDay, const QString &column)
{
    return byDay ? QStringLiteral("substr(%1, 1, 10)").arg(column) : QStringLiteral("''");
}

// Runs `sql` (its first column the day key) and hands each row to `take`.
template <typename Take>
void EachRow(const QSqlDatabase &db, const QString &sql, const QVariantList &values, Take take)
{
    QSqlQuery q = Db::Exec(db, sql, values);
    while (q.next()) take(q.value(0).toString(), q);
}

// The figures of the employee over the period, by day or all in one.
QMap<QString, Figures> Collect(const QSqlDatabase &db, const QString &e, const QDate &from, const QDate &to, bool byDay)
{
    QMap<QString, Figures> out;
    const WageBill::Period p = WageBill::Days(from, to);
    const QVariantList range{e, p.from, p.to};
    const QString fw = DayKey(byDay, QStringLiteral("V.RU_DATE"));
    EachRow(db,
            QStringLiteral("SELECT %1, SUM(ROUND(V.YJ, 2)) FROM YTCFW_V V JOIN BASE_FW F ON F.BM = V.BM "
                           "WHERE V.YG = ? AND V.RU_DATE >= ? AND V.RU_DATE < ? GROUP BY 1")
                .arg(fw),
            range, [&](const QString &day, QSqlQuery &q) { out[day].T5 = q.value(1).toDouble(); });
    EachRow(db,
            QStringLiteral("SELECT %1, SUM(CASE WHEN V.TC_KD1 = 1 THEN V.YJ ELSE 0 END), SUM(V.TC_KD1 = 1), "
                           "SUM(CASE WHEN V.TC_KD1 = 0 THEN V.YJ ELSE 0 END), SUM(V.TC_KD1 = 0) FROM YTCFW_V V "
                           "WHERE V.YG = ? AND V.RU_DATE >= ? AND V.RU_DATE < ? GROUP BY 1")
                .arg(fw),
            range, [&](const QString &day, QSqlQuery &q) {
                Figures &f = out[day];
                f.T11 = q.value(1).toDouble();
                f.T12 = q.value(2).toDouble();
                f.T14 = q.value(3).toDouble();
                f.T15 = q.value(4).toDouble();
            });
    const QString product = byDay ? QStringLiteral("V.合计") : QStringLiteral("IFNULL(V.现金业绩, 0) + IFNULL(V.划卡业绩, 0)");
    EachRow(db,
            QStringLiteral("SELECT %1, SUM(%2) FROM YTCCP_VS V WHERE V.员工编码 = ? AND V.销售日期 >= ? "
                           "AND V.销售日期 < ? GROUP BY 1")
                .arg(DayKey(byDay, QStringLiteral("V.销售日期")), product),
            range, [&](const QString &day, QSqlQuery &q) { out[day].T6 = q.value(1).toDouble(); });
    for (const bool opening : {true, false})
        EachRow(db,
                QStringLiteral("SELECT %1, SUM(V.业绩) FROM %2 V WHERE V.员工编码 = ? AND V.销售日期 >= ? "
                               "AND V.销售日期 < ? GROUP BY 1")
                    .arg(DayKey(byDay, QStringLiteral("V.销售日期")),
                         opening ? QStringLiteral("YTCKK_VS") : QStringLiteral("YTCCK_VS")),
                range, [&](const QString &day, QSqlQuery &q) {
                    (opening ? out[day].T7 : out[day].T8) = q.value(1).toDouble();
                });
    // One count per slot naming the employee.
    const QString slotCount = QStringLiteral("(IFNULL(C.TC_MAN1 = P.E, 0) + IFNULL(C.TC_MAN2 = P.E, 0) + IFNULL(C.TC_MAN3 = P.E, 0))");
    EachRow(db,
            QStringLiteral("SELECT %1, SUM(CASE WHEN D.KH_SEX = '1001' THEN %2 ELSE 0 END), "
                           "SUM(CASE WHEN D.KH_SEX = '1002' THEN %2 ELSE 0 END) FROM (SELECT ? AS E, ? AS F, ? AS T) P "
                           "JOIN XS_DAN D ON D.RU_DATE >= P.F AND D.RU_DATE < P.T JOIN XS_CPS C ON C.DNO = D.DNO "
                           "WHERE D.DSTATUS = '1002' AND C.CP_LB = '1001' AND P.E IN (C.TC_MAN1, C.TC_MAN2, C.TC_MAN3) "
                           "GROUP BY 1")
                .arg(DayKey(byDay, QStringLiteral("D.RU_DATE")), slotCount),
            range, [&](const QString &day, QSqlQuery &q) {
                out[day].T2 = q.value(1).toDouble();
                out[day].T3 = q.value(2).toDouble();
            });
    return out;
}
} // namespace

QString CheckRange(const QDate &from, const QDate &to)
{
    return from.daysTo(to) > 31 ? RangeTooLong : QString();
}

double Figures::T10() const
{
    return Ratio(T5, T1());
}

double Figures::T13() const
{
    return Ratio(T11, T12);
}

double Figures::T16() const
{
    return Ratio(T14, T15);
}

Figures Of(const QSqlDatabase &db, const QString &employee, const QDate &from, const QDate &to)
{
    return Collect(db, employee, from, to, false).value(QString());
}

QList<DayRow> PerDay(const QSqlDatabase &db, const QString &employee, const QDate &from, const QDate &to)
{
    QList<DayRow> rows;
    if (to < from) return rows;
    const QMap<QString, Figures> days = Collect(db, employee, from, to, true);
    for (QDate d = from; d <= to; d = d.addDays(1))
        rows.append({d, days.value(d.toString(QStringLiteral("yyyy-MM-dd")))});
    return rows;
}

QList<Category> ServiceCategories(const QSqlDatabase &db)
{
    QList<Category> list;
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT BM, NAME FROM BASE_LB WHERE FTYPE = ? ORDER BY ID"),
                           {int(Categories::Service)});
    while (q.next()) list.append({q.value(0).toString(), q.value(1).toString()});
    return list;
}

namespace {
int IndexOf(const QList<Category> &categories, const QString &code)
{
    for (int i = 0; i < categories.size(); ++i)
        if (categories[i].code == code) return i;
    return -1;
}
} // namespace

QList<Block> CategoryBlocks(const QSqlDatabase &db, const QList<Category> &categories, const QString &employee,
                            const QDate &from, const QDate &to)
{
    QList<Block> blocks(categories.size());
    const WageBill::Period p = WageBill::Days(from, to);
    QSqlQuery q = Db::Exec(db,
                           QStringLiteral("SELECT F.FLB, SUM(V.YJ), COUNT(*) FROM YTCFW_V V JOIN BASE_FW F ON F.BM = V.BM "
                                          "WHERE V.YG = ? AND V.RU_DATE >= ? AND V.RU_DATE < ? GROUP BY F.FLB"),
                           {employee, p.from, p.to});
    while (q.next()) {
        const int k = IndexOf(categories, q.value(0).toString());
        if (k >= 0) blocks[k] = {q.value(1).toDouble(), q.value(2).toDouble()};
    }
    return blocks;
}

QList<CountBlock> CountBlocks(const QSqlDatabase &db, const QList<Category> &categories, const QString &employee,
                              const QDate &from, const QDate &to)
{
    QList<CountBlock> blocks(categories.size());
    const WageBill::Period p = WageBill::Days(from, to);
    QSqlQuery q = Db::Exec(db,
                           QStringLiteral("SELECT F.FLB, SUM(CASE WHEN V.TC_KD1 = 1 THEN V.YJ ELSE 0 END), "
                                          "SUM(V.TC_KD1 = 1), SUM(CASE WHEN V.TC_KD1 = 0 THEN V.YJ ELSE 0 END), "
                                          "SUM(V.TC_KD1 = 0) FROM YTCFW_V V JOIN BASE_FW F ON F.BM = V.BM "
                                          "WHERE V.YG = ? AND V.RU_DATE >= ? AND V.RU_DATE < ? GROUP BY F.FLB"),
                           {employee, p.from, p.to});
    while (q.next()) {
        const int k = IndexOf(categories, q.value(0).toString());
        if (k < 0) continue;
        blocks[k].designatedYj = q.value(1).toDouble();
        blocks[k].designated = q.value(2).toDouble();
        blocks[k].otherYj = q.value(3).toDouble();
        blocks[k].other = q.value(4).toDouble();
    }
    QSqlQuery s = Db::Exec(
        db,
        QStringLiteral("SELECT F.FLB, SUM(CASE WHEN D.KH_SEX = '1001' THEN C.CP_HJ ELSE 0 END), SUM(D.KH_SEX = '1001'), "
                       "SUM(CASE WHEN D.KH_SEX = '1002' THEN C.CP_HJ ELSE 0 END), SUM(D.KH_SEX = '1002') "
                       "FROM (SELECT ? AS E, ? AS F, ? AS T) P JOIN XS_DAN D ON D.RU_DATE >= P.F AND D.RU_DATE < P.T "
                       "JOIN XS_CPS C ON C.DNO = D.DNO JOIN BASE_FW F ON F.BM = C.BM "
                       "WHERE D.DSTATUS = '1002' AND C.CP_LB = '1001' AND P.E IN (C.TC_MAN1, C.TC_MAN2, C.TC_MAN3) "
                       "GROUP BY F.FLB"),
        {employee, p.from, p.to});
    while (s.next()) {
        const int k = IndexOf(categories, s.value(0).toString());
        if (k < 0) continue;
        blocks[k].maleTotal = s.value(1).toDouble();
        blocks[k].male = s.value(2).toDouble();
        blocks[k].femaleTotal = s.value(3).toDouble();
        blocks[k].female = s.value(4).toDouble();
    }
    return blocks;
}

QList<Employee> EmployeesInService(const QSqlDatabase &db, const QString &position)
{
    QList<Employee> list;
    QSqlQuery q = Db::Exec(db,
                           QStringLiteral("SELECT BM, NAME FROM BASE_YG WHERE YST = '1001' AND (? = '' OR YZW = ?) "
                                          "ORDER BY BM"),
                           {position, position});
    while (q.next()) list.append({q.value(0).toString(), q.value(1).toString()});
    return list;
}

QList<EmployeeRow> PerEmployee(const QSqlDatabase &db, const QList<Employee> &staff,
                               const QList<Category> &categories, const QDate &from, const QDate &to,
                               const GoOn &goOn)
{
    QList<EmployeeRow> rows;
    for (int i = 0; i < staff.size(); ++i) {
        if (goOn && !goOn(i, 0)) return {};
        const Figures figures = Of(db, staff[i].code, from, to);
        if (goOn && !goOn(i, 1)) return {};
        rows.append({staff[i], figures, CategoryBlocks(db, categories, staff[i].code, from, to)});
    }
    return rows;
}

QList<CountRow> CustomerCounts(const QSqlDatabase &db, const QList<Employee> &staff,
                               const QList<Category> &categories, const QDate &from, const QDate &to,
                               const GoOn &goOn)
{
    QList<CountRow> rows;
    for (int i = 0; i < staff.size(); ++i) {
        if (goOn && !goOn(i, 0)) return {};
        rows.append({staff[i], CountBlocks(db, categories, staff[i].code, from, to)});
    }
    return rows;
}

QList<GroupRow> Groups(const QSqlDatabase &db, const QDate &from, const QDate &to)
{
    const WageBill::Period p = WageBill::Days(from, to);
    QList<GroupRow> rows;
    QSqlQuery g = Db::Exec(db,
                           QStringLiteral("SELECT G.NAME FROM BASE_LB G WHERE G.FTYPE = ? AND EXISTS "
                                          "(SELECT 1 FROM BASE_YG Y WHERE Y.YFZ = G.BM) GROUP BY G.NAME ORDER BY MIN(G.ID)"),
                           {int(Categories::StaffGroup)});
    while (g.next()) rows.append({g.value(0).toString()});
    // The employees of the group name P.G.
    const QString members = QStringLiteral(
        "SELECT Y.BM FROM BASE_YG Y JOIN BASE_LB G ON G.BM = Y.YFZ AND G.FTYPE = 4 WHERE G.NAME = P.G");
    const QString period = QStringLiteral("(SELECT ? AS G, ? AS F, ? AS T) P");
    for (GroupRow &r : rows) {
        const QVariantList v{r.name, p.from, p.to};
        r.customers = Db::Scalar(db,
                                 QStringLiteral("SELECT SUM(IFNULL(C.TC_MAN1 IN (%1), 0) + IFNULL(C.TC_MAN2 IN (%1), 0) + "
                                                "IFNULL(C.TC_MAN3 IN (%1), 0)) FROM %2 JOIN XS_DAN D ON D.RU_DATE >= P.F "
                                                "AND D.RU_DATE < P.T JOIN XS_CPS C ON C.DNO = D.DNO "
                                                "WHERE D.DSTATUS = '1002' AND C.CP_LB = '1001'")
                                     .arg(members, period),
                                 v)
                          .toDouble();
        auto sum = [&](const QString &expr, const QString &view, const QString &who, const QString &when) {
            return Db::Scalar(db,
                              QStringLiteral("SELECT SUM(%1) FROM %6 JOIN %2 V ON V.%5 >= P.F AND V.%5 < P.T "
                                             "WHERE V.%3 IN (%4)")
                                  .arg(expr, view, who, members, when, period),
                              v)
                .toDouble();
        };
        r.service = sum(QStringLiteral("ROUND(V.YJ, 2)"), QStringLiteral("YTCFW_V"), QStringLiteral("YG"),
                        QStringLiteral("RU_DATE"));
        r.product = sum(QStringLiteral("IFNULL(V.现金业绩, 0) + IFNULL(V.划卡业绩, 0)"), QStringLiteral("YTCCP_VS"),
                        QStringLiteral("员工编码"), QStringLiteral("销售日期"));
        r.opening = sum(QStringLiteral("V.业绩"), QStringLiteral("YTCKK_VS"), QStringLiteral("员工编码"),
                        QStringLiteral("销售日期"));
        r.deposit = sum(QStringLiteral("V.业绩"), QStringLiteral("YTCCK_VS"), QStringLiteral("员工编码"),
                        QStringLiteral("销售日期"));
    }
    return rows;
}

QList<std::pair<QString, double>> TicketRows(const QSqlDatabase &db, const QString &employee, const QDate &from,
                                             const QDate &to)
{
    const Figures f = Of(db, employee, from, to);
    const WageBill::Period p = WageBill::Days(from, to);
    const QVariantList v{employee, p.from, p.to};
    QSqlQuery s = Db::Exec(db,
                           QStringLiteral("SELECT SUM(CASE WHEN V.KH_TYPE = '1001' THEN ROUND(V.YJ, 2) ELSE 0 END), "
                                          "SUM(CASE WHEN V.KH_TYPE = '1002' THEN ROUND(V.YJ, 2) ELSE 0 END) "
                                          "FROM YTCFW_V V JOIN BASE_FW F ON F.BM = V.BM "
                                          "WHERE V.YG = ? AND V.RU_DATE >= ? AND V.RU_DATE < ?"),
                           v);
    s.next();
    QSqlQuery c = Db::Exec(db,
                           QStringLiteral("SELECT SUM(V.合计), SUM(V.划卡业绩), SUM(V.现金业绩) FROM YTCCP_VS V "
                                          "WHERE V.员工编码 = ? AND V.销售日期 >= ? AND V.销售日期 < ?"),
                           v);
    c.next();
    return {{QStringLiteral("服务业绩"), f.T5},
            {QStringLiteral("外卖业绩"), c.value(0).toDouble()},
            {QStringLiteral("开卡业绩"), f.T7},
            {QStringLiteral("存款业绩"), f.T8},
            {QStringLiteral("服务划卡业绩"), s.value(0).toDouble()},
            {QStringLiteral("服务现金业绩"), s.value(1).toDouble()},
            {QStringLiteral("外卖划卡业绩"), c.value(1).toDouble()},
            {QStringLiteral("外卖现金业绩"), c.value(2).toDouble()},
            {QStringLiteral("指定客业绩"), f.T11},
            {QStringLiteral("指定客客数"), f.T12},
            {QStringLiteral("非指定客业绩"), f.T14},
            {QStringLiteral("非指定客客数"), f.T15}};
}

} // namespace Performance

QString Performance::PeriodLine(const QDate &from, const QDate &to)
{
    return QStringLiteral("统计日期：") + DateUtil::Caption(from) + QStringLiteral(" - ") + DateUtil::Caption(to);
}

QString Performance::TicketValueText(const QString &name, double value)
{
    if (name.endsWith(QStringLiteral("客数"))) return QString::number(qRound64(value));
    return QString::number(value, 'f', 2);
}

TicketJob Performance::TicketJobFor(const QString &employeeName, const QDate &from, const QDate &to,
                                    const QList<std::pair<QString, double>> &rows)
{
    TicketJob job;
    job.templateFile = TicketTemplate;
    job.title = QStringLiteral("员工业绩小票");
    job.variables.insert(QStringLiteral("D_YNAME"), employeeName);
    job.variables.insert(QStringLiteral("D_PERIOD"), from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" - ") +
                                                         to.toString(QStringLiteral("yyyy-MM-dd")));
    Ticket::DataSet set;
    set.fields = {QStringLiteral("XMMC"), QStringLiteral("YJ")};
    for (const auto &[name, value] : rows) set.rows << QVariantList{name, TicketValueText(name, value)};
    job.dataSets.insert(QStringLiteral("frxDB_YJ"), set);
    job.keepPage2 = false;
    return job;
}
