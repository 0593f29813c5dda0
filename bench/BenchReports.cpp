// The benchmark entries of the reports: the takings of the busiest day (also
// run at every shift change), the profit of a year, the daily income list
// and the products past their shelf life over every stock line, through the
// report catalogue's statements on the program's connection; and the
// manager's dashboard of the busiest day.
#include "BenchRunner.h"

#include "core/Database.h"
#include "reports/DashboardService.h"
#include "reports/ReportService.h"

namespace BenchRunner {

namespace {
Reports::BuildInput Input(const QDate &from, const QDate &to, const QString &user, int userId)
{
    Reports::BuildInput in;
    in.conditions.from = in.conditions.fromMonth = from;
    in.conditions.to = in.conditions.toMonth = to;
    in.conditions.allCashiers = true;
    in.user = user;
    in.userId = userId;
    in.now = QDateTime(to, QTime(20, 0));
    in.setting = [](const QString &, const QString &defaultValue) { return defaultValue; };
    return in;
}

Entry ReportEntry(const QString &name, int no, const Reports::BuildInput &in)
{
    return {name,
            [no, in](const QSqlDatabase &db) {
                return int(Reports::RunTable(db, Reports::Find(no).build(in)).rows.size());
            },
            {}};
}
} // namespace

void AddReportEntries(std::vector<Entry> &entries, const QSqlDatabase &db)
{
    // The day with the most settled bills, and the cashier who took most of them.
    QSqlQuery busiest = Db::Exec(db, QStringLiteral("SELECT substr(RU_DATE, 1, 10), COUNT(*) FROM XS_DAN "
                                                    "WHERE DSTATUS = '1002' GROUP BY 1 ORDER BY 2 DESC LIMIT 1"));
    const QDate day = busiest.next() ? QDate::fromString(busiest.value(0).toString(), Qt::ISODate) : QDate();
    if (!day.isValid()) return;
    const QString cashier =
        Db::Scalar(db, QStringLiteral("SELECT RU_MAN FROM XS_DAN WHERE RU_DATE >= ? AND RU_DATE < ? "
                                      "GROUP BY RU_MAN ORDER BY COUNT(*) DESC LIMIT 1"),
                   {day.toString(Qt::ISODate), day.addDays(1).toString(Qt::ISODate)})
            .toString();
    const QString admin = QStringLiteral("admin");
    entries.push_back(ReportEntry(QStringLiteral("takings of the busiest day (report 6)"), 6, Input(day, day, admin, 1)));
    entries.push_back(ReportEntry(QStringLiteral("cashier takings, everyone (report 9900)"), 9900,
                                  Input(day, day, admin, 1)));
    entries.push_back(ReportEntry(QStringLiteral("cashier takings, one cashier (report 9900)"), 9900,
                                  Input(day, day, cashier, 2)));
    entries.push_back(ReportEntry(QStringLiteral("profit of a year by month (report 49)"), 49,
                                  Input(day.addMonths(-11), day, admin, 1)));
    entries.push_back(ReportEntry(QStringLiteral("guests and performance of a year (report 50)"), 50,
                                  Input(day.addMonths(-11), day, admin, 1)));
    entries.push_back(ReportEntry(QStringLiteral("daily income list of the busiest day (report 26)"), 26,
                                  Input(day, day, admin, 1)));
    entries.push_back(ReportEntry(QStringLiteral("products past their shelf life (report 25)"), 25,
                                  Input(day, day, admin, 1)));
    entries.push_back({QStringLiteral("manager's dashboard of the busiest day (开始统计)"),
                       [day](const QSqlDatabase &db) {
                           Dashboard::Compute(db, day);
                           return Dashboard::RowCount;
                       },
                       {}});
}

} // namespace BenchRunner
