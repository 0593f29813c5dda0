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
#include "core/ShopFolder.h"
#include "core/Startup.h"
#include "core/Unit_DM.h"
#include "core/XlsxExport.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_PrintPreview.h"
#include "reports/DashboardService.h"
#include "reports/ReportModel.h"
#include "reports/ReportService.h"
#include "reports/forms/Unit_PrintReport.h"

#include <QTemporaryDir>
#include <memory>
#include <sqlite3.h>
#include <xlsxwriter.h>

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
// The floor of an export: the report's hand-written statement stepped on a
// connection of SQLite's own, each cell's text written as it comes with the
// library's constant-memory mode (a new sheet where one is full), the
// workbook closed. Returns the rows written, -1 when it fails.
int XlsxFloor(const QString &dbFile, const std::vector<HandStatement> &statements, const QString &out)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(dbFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return -1;
    }
    for (const QString &pragma : Db::ConnectionPragmas()) sqlite3_exec(db, pragma.toUtf8().constData(), nullptr, nullptr, nullptr);
    QByteArray folder = QFile::encodeName(QFileInfo(out).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(out).constData(), &options);
    lxw_format *cell = workbook_add_format(wb);
    format_set_num_format(cell, "@");
    format_set_border(cell, LXW_BORDER_THIN);
    int rows = 0;
    for (size_t i = 0; i < statements.size(); ++i) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, statements[i].sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            rows = -1;
            break;
        }
        for (int v = 0; v < statements[i].values.size(); ++v) BenchFloor::Bind(st, v + 1, statements[i].values[v]);
        const bool last = i + 1 == statements.size();
        const int columns = sqlite3_column_count(st);
        lxw_worksheet *ws = nullptr;
        lxw_row_t row = LXW_ROW_MAX;
        int sheet = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (!last) continue;
            if (row >= LXW_ROW_MAX) {
                ws = workbook_add_worksheet(wb, QStringLiteral("Sheet%1").arg(++sheet).toUtf8().constData());
                row = 5;
            }
            for (int c = 0; c < columns; ++c) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                worksheet_write_string(ws, row, lxw_col_t(c), text ? text : "", cell);
            }
            ++row;
            ++rows;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    if (workbook_close(wb) != LXW_NO_ERROR) return -1;
    return rows;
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

    // The export of the largest lists from their report window (the rows
    // loaded before, outside the entry's time and memory): every row read
    // from the window's list and written to a workbook, beside a floor that
    // writes the same rows' cells from the report's statement written by
    // hand. And the print preview of report 33 over the last month and the
    // year: laid out, its first page painted.
    struct Output
    {
        const char *kind;
        int no;
        Period period;
    };
    const QList<Output> outputs = {
        {"export", 33, longPeriods[0]}, {"export", 53, longPeriods[0]}, {"export", 41, longPeriods[0]},
        {"export", 33, longPeriods[1]}, {"preview", 33, periods[1]},    {"preview", 33, longPeriods[0]},
    };
    const QString shopFile = ShopFolder::databaseFile();
    for (const Output &o : outputs) {
        const Reports::ReportDef &def = Reports::Find(o.no);
        if (!def.build) continue;
        const QString name = QStringLiteral("%1: report %2 %3 %4")
                                 .arg(QLatin1String(o.kind))
                                 .arg(o.no)
                                 .arg(QString::fromLatin1(o.period.name), def.title.left(12));
        const Reports::Conditions conditions = ConditionsFor(def, o.period, card, item);
        const Reports::Prepared prepared = Reports::Prepare(*DM, o.no, conditions);
        const HandFloors::Floor floor = HandFloors::All().value(o.no);
        if (!prepared.ok || !floor) {
            entries.push_back({name, {}, {}, {}, prepared.ok ? QStringLiteral("no floor") : QStringLiteral("refused: ") + prepared.message});
            continue;
        }
        const Reports::Statement st = prepared.statement;
        const int no = o.no;
        const std::vector<HandStatement> hand = floor(HandFloors::ArgsFor(conditions, DateUtil::NowText()));
        auto folder = std::make_shared<QTemporaryDir>(QDir(ShopFolder::path()).absoluteFilePath(QStringLiteral("../bench-export-XXXXXX")));
        Entry entry(name, {});
        entry.prepare = [slot, no, st] {
            slot->window.reset();
            slot->window = std::make_unique<TForm_Report>();
            slot->window->ReportNo = no;
            slot->owner = nullptr;
            slot->window->showRows(st);
        };
        entry.release = [slot] {
            slot->window.reset();
            Startup::ReleaseFreedMemory();
        };
        if (QLatin1String(o.kind) == QLatin1String("export")) {
            const GridTexts texts = Reports::ExportTexts(def.title, QStringLiteral("统计日期"), QStringLiteral("admin"),
                                                         DM->ShopName);
            entry.run = [slot, folder, texts](const QSqlDatabase &) {
                QString error;
                const GridSnapshot rows = slot->window->grid()->rowsView();
                if (!XlsxExport::Write(folder->filePath(QStringLiteral("export.xlsx")), rows,
                                       {texts.title, texts.head1, texts.head2, texts.foot1}, &error))
                    throw AppError(error);
                Startup::ReleaseFreedMemory();
                return int(rows.rowCount());
            };
            entry.floorRun = [shopFile, hand, folder] {
                return XlsxFloor(shopFile, hand, folder->filePath(QStringLiteral("floor.xlsx")));
            };
        } else {
            entry.run = [slot](const QSqlDatabase &) {
                TForm_PrintPreview preview;
                preview.ReportTitle = slot->window->windowTitle();
                preview.setPrintGrid(slot->window->grid());
                preview.resize(1024, 768);
                preview.rebuild();
                preview.grab(); // the first page painted, as shown
                if (preview.pagesPainted() != 1) throw AppError(QStringLiteral("the first page was not painted"));
                return int(slot->window->model()->rowCountLoaded());
            };
            entry.handFloor = hand;
        }
        entries.push_back(std::move(entry));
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
