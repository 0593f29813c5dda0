// The benchmark entries of the reports: every report of the catalogue as the
// report window runs it (its statement prepared from the panel's conditions,
// then the window's own path: the rows read into its grid, the footers
// summed, the columns sized to their widest text in the grid's font), over
// the shop's last day of trade, the month it ends and the year it ends; the
// reports without conditions once. Each is checked against its floor. And
// the manager's dashboard of the busiest day.
#include "BenchRunner.h"
#include "HandFloors.h"

#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Errors.h"
#include "core/Unit_DM.h"
#include "reports/DashboardService.h"
#include "reports/ReportModel.h"
#include "reports/ReportService.h"
#include "reports/forms/Unit_PrintReport.h"

#include <memory>

namespace BenchRunner {

namespace {
struct Period
{
    const char *name;
    QDate from, to;
};

// The report window of the entry that runs now, made (never shown) at the
// entry's first run and dropped when another entry makes its own, so that
// one window at a time holds its rows.
struct WindowSlot
{
    std::unique_ptr<TForm_Report> window;
    const void *owner = nullptr;
    TForm_Report &windowFor(const void *entry, int no)
    {
        if (owner != entry || !window) {
            window.reset();
            window = std::make_unique<TForm_Report>();
            window->ReportNo = no;
            owner = entry;
        }
        return *window;
    }
};

// The rows and column totals of the model's rows.
BenchFloor::Totals TotalsOf(const ReportModel &model)
{
    BenchFloor::Totals t;
    const QStringList &fields = model.fieldNames();
    for (int r = 0; r < model.rowCountLoaded(); ++r) {
        for (int c = 0; c < fields.size(); ++c) {
            double x = 0;
            if (BenchFloor::CellNumber(model.row(r).get(fields[c]), &x)) t.add(c, x);
        }
        ++t.rows;
    }
    return t;
}

// The conditions of a report's panel over a period, with the choices a user
// makes to see everything: every employee, position and cashier; the
// busiest card and its most taken item where the panel asks for them.
Reports::Conditions ConditionsFor(const Reports::ReportDef &def, const Period &p, const QString &card,
                                  const QString &item)
{
    Reports::Conditions c;
    c.from = p.from;
    c.to = p.to;
    c.fromMonth = p.from;
    c.toMonth = p.to;
    c.month = p.to;
    c.allEmployees = c.allPositions = c.allCashiers = true;
    if (def.panel == Reports::Panel::G5 && def.g5 != Reports::G5Mode::Employee) c.item = item;
    if ((def.panel == Reports::Panel::G5 && def.g5 == Reports::G5Mode::CardAndItem) || def.no == 52) c.cardNo = card;
    return c;
}
} // namespace

void AddReportEntries(std::vector<Entry> &entries, const QSqlDatabase &db)
{
    const QDate last = QDate::fromString(
        Db::Scalar(db, QStringLiteral("SELECT MAX(RU_DATE) FROM XS_DAN WHERE DSTATUS = '1002'")).toString().left(10),
        QStringLiteral("yyyy-MM-dd"));
    if (!last.isValid()) return;
    const QString card = Db::Scalar(db, QStringLiteral("SELECT CARDNO FROM XS_DAN WHERE CARDNO <> '' GROUP BY CARDNO "
                                                       "ORDER BY COUNT(*) DESC LIMIT 1"))
                             .toString();
    const QString item = Db::Scalar(db, QStringLiteral("SELECT BM FROM XS_CPS WHERE CP_LB = '1001' AND BM <> '' "
                                                       "GROUP BY BM ORDER BY COUNT(*) DESC LIMIT 1"))
                             .toString();
    const QList<Period> periods = {
        {"day", last, last},
        {"month", QDate(last.year(), last.month(), 1), last},
        {"year", last.addYears(-1).addDays(1), last},
    };
    auto slot = std::make_shared<WindowSlot>();
    for (const Reports::ReportDef &def : Reports::Catalogue()) {
        if (!def.build) continue;
        const bool once = def.panel == Reports::Panel::None || def.panel == Reports::Panel::G3;
        const bool months = def.panel == Reports::Panel::G2 || def.panel == Reports::Panel::G4 ||
                            def.panel == Reports::Panel::G10;
        for (const Period &p : periods) {
            if (once && p.from != p.to) continue;
            if (months && p.from == p.to) continue; // a month is the shortest period these panels take
            const QString name = QStringLiteral("report %1 %2 %3")
                                     .arg(def.no)
                                     .arg(once ? QStringLiteral("(no period)") : QString::fromLatin1(p.name))
                                     .arg(def.title.left(12));
            const Reports::Conditions conditions = ConditionsFor(def, p, card, item);
            const Reports::Prepared prepared = Reports::Prepare(*DM, def.no, conditions);
            if (!prepared.ok) {
                entries.push_back({name, {}, {}, {}, QStringLiteral("refused: ") + prepared.message});
                continue;
            }
            // The window's path: the statement run into its grid, every row
            // read, the footers summed, the columns sized.
            const Reports::Statement st = prepared.statement;
            const int no = def.no;
            auto token = std::make_shared<char>();
            std::vector<HandStatement> hand;
            if (const HandFloors::Floor floor = HandFloors::All().value(def.no))
                hand = floor(HandFloors::ArgsFor(conditions, DateUtil::NowText()));
            entries.push_back({name,
                               [slot, token, no, st](const QSqlDatabase &) {
                                   TForm_Report &w = slot->windowFor(token.get(), no);
                                   w.showRows(st);
                                   w.model()->fetchAll();
                                   return w.model()->rowCountLoaded();
                               },
                               {},
                               [slot] { return TotalsOf(*slot->window->model()); },
                               {},
                               std::move(hand)});
        }
    }

    // The largest lists of the catalogue: over a year and over the shop's
    // five years, each run into a report window of its own that is dropped
    // afterwards (its memory is the entry's), by the window's path, beside
    // the floor of its own statement.
    const QList<Period> longPeriods = {
        {"year", last.addYears(-1).addDays(1), last},
        {"five years", last.addYears(-5).addDays(1), last},
    };
    for (const int no : {33, 53, 41}) {
        const Reports::ReportDef &def = Reports::Find(no);
        if (!def.build) continue;
        for (const Period &p : longPeriods) {
            const QString name = QStringLiteral("list: report %1 %2 %3").arg(no).arg(QString::fromLatin1(p.name), def.title.left(12));
            const Reports::Prepared prepared = Reports::Prepare(*DM, no, ConditionsFor(def, p, card, item));
            if (!prepared.ok) {
                entries.push_back({name, {}, {}, {}, QStringLiteral("refused: ") + prepared.message});
                continue;
            }
            const Reports::Statement st = prepared.statement;
            auto totals = std::make_shared<BenchFloor::Totals>();
            auto counted = std::make_shared<bool>(false);
            entries.push_back({name,
                               [slot, no, st, totals, counted](const QSqlDatabase &) {
                                   slot->window.reset();
                                   TForm_Report w;
                                   w.ReportNo = no;
                                   w.showRows(st);
                                   ReportModel &model = *w.model();
                                   model.fetchAll();
                                   if (!*counted) *totals = TotalsOf(model), *counted = true;
                                   return model.rowCountLoaded();
                               },
                               {},
                               [totals] { return *totals; }});
        }
    }

    // The manager's dashboard of the day with the most settled bills.
    QSqlQuery busiest = Db::Exec(db, QStringLiteral("SELECT substr(RU_DATE, 1, 10), COUNT(*) FROM XS_DAN "
                                                    "WHERE DSTATUS = '1002' GROUP BY 1 ORDER BY 2 DESC LIMIT 1"));
    const QDate day = busiest.next() ? QDate::fromString(busiest.value(0).toString(), Qt::ISODate) : QDate();
    if (!day.isValid()) return;
    entries.push_back({QStringLiteral("manager's dashboard of the busiest day (开始统计)"),
                       [day](const QSqlDatabase &db) {
                           Dashboard::Compute(db, day);
                           return Dashboard::RowCount;
                       },
                       {},
                       {},
                       {}});
}

} // namespace BenchRunner
