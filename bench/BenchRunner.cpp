#include "BenchRunner.h"

#include "core/Maintenance.h"

#include "cashier/LinePricing.h"
#include "cashier/BillQuery.h"
#include "cashier/CashierDesk.h"
#include "cashier/CommissionRecalc.h"
#include "cashier/PaymentModel.h"
#include "cashier/SalesBill.h"
#include "core/Clock.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Errors.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/ShopFolder.h"
#include "core/Unit_DM.h"
#include "core/XlsxExport.h"
#include "members/CardDeposit.h"
#include "members/CardPassword.h"
#include "members/MemberSearch.h"
#include "reports/ReportService.h"
#include "staff/Performance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <cmath>
#include <sqlite3.h>
#include <ctime>
#include <cstdio>

namespace {

struct Statement
{
    QString sql;
    QVariantList values;
    // Written by hand with built-ins: prepared as it stands.
    bool verbatim = false;
};

// The floor's connection: SQLite's own API, the program's pragmas, none of
// its functions. The views that call a program function get a temporary
// twin of the same name written with built-ins (a temporary view is found
// before the main one). Statements are rewritten by BenchFloor::ToBuiltins
// with the clock's text for NOW().
class Floor
{
public:
    explicit Floor(const QString &file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return;
        }
        sqlite3_busy_timeout(m_db, 5000);
        for (const QString &pragma : Db::ConnectionPragmas()) exec(pragma);
        sqlite3_stmt *views = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT sql FROM sqlite_master WHERE type = 'view'", -1, &views, nullptr);
        QStringList twins;
        while (views && sqlite3_step(views) == SQLITE_ROW) {
            const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(views, 0)));
            static const QRegularExpression programCall(
                QStringLiteral("\\b(CARDEND|FORMAT|DATEDIFF|DATEADD|NOW|MID|LEN|STR|SWITCH)\\s*\\("),
                QRegularExpression::CaseInsensitiveOption);
            if (!sql.contains(programCall)) continue;
            twins << BenchFloor::ToBuiltins(sql, QString())
                         .replace(QStringLiteral("CREATE VIEW"), QStringLiteral("CREATE TEMP VIEW"), Qt::CaseInsensitive);
        }
        sqlite3_finalize(views);
        for (const QString &twin : twins) exec(twin);
    }
    ~Floor()
    {
        for (sqlite3_stmt *s : m_cache) sqlite3_finalize(s);
        sqlite3_close_v2(m_db);
    }
    Floor(const Floor &) = delete;
    Floor &operator=(const Floor &) = delete;
    QString error() const { return m_error; }
    // The error of the last statements run, cleared.
    QString takeError() { return std::exchange(m_error, QString()); }
    void setNow(const QString &text) { m_now = text; }

    // Runs the statements in order, stepping every row and reading every
    // column; returns the rows read. With `totals`, the rows and column
    // totals of the last statement that returned columns.
    int run(const std::vector<Statement> &statements, BenchFloor::Totals *totals = nullptr)
    {
        int rows = 0;
        for (const Statement &st : statements) {
            sqlite3_stmt *s = prepared(st.sql, st.verbatim);
            if (!s) continue;
            for (int i = 0; i < st.values.size(); ++i) bind(s, i + 1, st.values.at(i));
            const int columns = sqlite3_column_count(s);
            if (totals && columns > 0) *totals = BenchFloor::Totals();
            int rc;
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(s, c)) {
                    case SQLITE_TEXT: {
                        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
                        if (totals) {
                            double x = 0;
                            if (BenchFloor::CellNumber(QString::fromUtf8(text), &x)) totals->add(c, x);
                        }
                        break;
                    }
                    case SQLITE_INTEGER:
                    case SQLITE_FLOAT: {
                        const double x = sqlite3_column_double(s, c);
                        if (totals) totals->add(c, x);
                        break;
                    }
                    default:
                        break;
                    }
                }
                if (totals && columns > 0) ++totals->rows;
                ++rows;
            }
            if (rc != SQLITE_DONE) m_error = QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(": ") + st.sql;
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
        return rows;
    }

private:
    void exec(const QString &sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK && message)
            m_error = QString::fromUtf8(message);
        sqlite3_free(message);
    }
    sqlite3_stmt *prepared(const QString &programSql, bool verbatim)
    {
        const QString key = (verbatim ? QStringLiteral("hand:") : QStringLiteral("rule:")) + programSql;
        auto it = m_cache.find(key);
        if (it != m_cache.end()) return *it;
        const QString sql = verbatim ? programSql : BenchFloor::ToBuiltins(programSql, m_now);
        sqlite3_stmt *s = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
            SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(": ") + sql;
            return nullptr;
        }
        m_cache.insert(key, s);
        return s;
    }
    static void bind(sqlite3_stmt *s, int i, const QVariant &v) { BenchFloor::Bind(s, i, v); }

    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_cache;
    QString m_error;
    QString m_now;
};

// The CPU time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One timed call: wall and CPU milliseconds.
struct Timing
{
    double wall = 0, cpu = 0;
};
template <typename F>
Timing timed(F &&work)
{
    QElapsedTimer t;
    const double cpu = threadCpuMs();
    t.start();
    work();
    return {double(t.nsecsElapsed()) / 1e6, threadCpuMs() - cpu};
}

// The resident size and its peak (VmRSS, VmHWM) in MB.
struct Resident
{
    double now = 0, peak = 0;
};
Resident resident()
{
    Resident r;
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return r;
    for (const QByteArray &line : f.readAll().split('\n')) {
        auto mb = [&line] { return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0; };
        if (line.startsWith("VmRSS:")) r.now = mb();
        if (line.startsWith("VmHWM:")) r.peak = mb();
    }
    return r;
}

// Starts a new peak at the present resident size (Linux: clear_refs 5), so
// that an entry's peak is not hidden by an earlier one's.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// The value below which `share` of the values lie (nearest rank).
double percentile(std::vector<double> v, double share)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(share * double(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The medians, 95th percentiles and worst of the timed runs of each side
// (wall and thread CPU milliseconds).
void setTimes(BenchRunner::Result &r, const std::vector<double> &app, const std::vector<double> &appCpu,
              const std::vector<double> &floorWall, const std::vector<double> &floorCpu)
{
    r.appMedian = median(app);
    r.appCpu = median(appCpu);
    r.floorMedian = median(floorWall);
    r.floorCpu = median(floorCpu);
    r.appP95 = percentile(app, 0.95);
    r.floorP95 = percentile(floorWall, 0.95);
    r.appWorst = percentile(app, 1);
    r.floorWorst = percentile(floorWall, 1);
}

// The busiest card of the shop, and one with an inner number.
QString busiestCard(const QSqlDatabase &db)
{
    return Db::Scalar(db, QStringLiteral("SELECT CARDNO FROM XS_DAN WHERE CARDNO <> '' GROUP BY CARDNO "
                                         "ORDER BY COUNT(*) DESC LIMIT 1"))
        .toString();
}

int openList(const QSqlDatabase &db, const std::pair<QString, QVariantList> &statement)
{
    ListModel model(db, QStringLiteral("BASE_KH"));
    MemberSearch::SetupMemberList(model);
    model.setQuery(statement.first, statement.second);
    model.fetchAll();
    return model.rowCount();
}

// The number of the bill the write entry saves and removes again.
const QString BenchBillNo = QStringLiteral("XS2099123199999999");

// A walk-in bill of six service lines with staff and four product lines, at
// the shop's prices.
SalesBill tenLineBill(const QSqlDatabase &db)
{
    SalesBill bill = SalesBill::Create(BenchBillNo);
    bill.head().set("KH_TYPE", SalesBill::CustomerWalkIn);
    bill.head().set("KH_NAME", QStringLiteral("散客"));
    bill.head().set("RU_MAN", QStringLiteral("admin"));
    QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT * FROM (SELECT 0 AS P, BM, FJG FROM BASE_FW ORDER BY ID LIMIT 6) "
                                              "UNION ALL SELECT * FROM (SELECT 1, BM, FJG FROM BASE_CP WHERE BXH = 0 "
                                              "ORDER BY ID LIMIT 4)"));
    const QString employee = Db::Scalar(db, QStringLiteral("SELECT MIN(BM) FROM BASE_YG")).toString();
    while (q.next()) {
        const auto kind = q.value(0).toInt() ? SalesBill::Product : SalesBill::Service;
        BillRow &line = bill.addLine(kind);
        line.set("BM", q.value(1));
        line.set("CP_JG", q.value(2));
        line.set("CP_COU", 1);
        line.set("CP_YH", 1.0);
        line.set("JCXF", 0);
        line.set("TC_MAN1", employee);
        line.set("TC1", kind == SalesBill::Service ? 5.0 : 100.0);
        bill.UpdateLineTotal(kind, int(bill.lines(kind).size()) - 1, QStringLiteral("0"));
    }
    bill.UpdateTotals();
    return bill;
}

// Twenty lines (fourteen services, six products) priced afresh for a
// walk-in, then re-priced for the member of the busiest card.
int priceTwentyLines(const QSqlDatabase &db, const QStringList &services, const QStringList &products,
                     const QVariantMap &member)
{
    LinePricing pricing(db);
    SalesBill bill = SalesBill::Create(BenchBillNo);
    int lines = 0;
    for (int i = 0; i < 20; ++i) {
        const bool service = i < 14;
        const QStringList &codes = service ? services : products;
        if (codes.isEmpty()) continue;
        const QString code = codes[i % codes.size()];
        const auto kind = service ? SalesBill::Service : SalesBill::Product;
        bill.addLine(kind).set("BM", code);
        const int index = int(bill.lines(kind).size()) - 1;
        if (service)
            pricing.PriceServiceLine(bill, index, code, nullptr);
        else
            pricing.PriceProductLine(bill, index, code, nullptr);
        ++lines;
    }
    pricing.RepriceLinesForMember(bill, LinePricing::Card::FromMember(member));
    bill.UpdateTotals();
    return lines;
}

QStringList codes(const QSqlDatabase &db, const QString &sql)
{
    QStringList out;
    QSqlQuery q = Db::Exec(db, sql);
    while (q.next()) out << q.value(0).toString();
    return out;
}

// The cashier's dialogs: the benchmark picks no held bill and prints nothing.
class NoPrompts final : public CashierPrompts
{
public:
    bool PickHeldBill(QString *, QDate *) override { return false; }
    bool PrintTicket(const TicketJob &) override { return false; }
};

// The cashier's list through the desk, the clock on the shop's last day (the
// day of its newest bill): the bills listed, the last one loaded with its
// member.
int CashierList(const QSqlDatabase &db, const QDate &lastDay, const std::function<void(CashierDesk &)> &query)
{
    Clock::setFixed(QDateTime(lastDay, QTime(18, 0)));
    NoPrompts prompts;
    CashierDesk desk(db, prompts);
    query(desk);
    Clock::setFixed(QDateTime());
    return desk.bills().rowCountLoaded();
}

// The payment as the dialog first splits it, confirmed (the card password
// given); no receipt.
class PayingPrompts final : public CashierPrompts
{
public:
    bool PickHeldBill(QString *, QDate *) override { return false; }
    bool PrintTicket(const TicketJob &) override { return false; }
    bool TakePayment(PaymentModel &payment) override
    {
        PaymentModel::Prompts prompts;
        prompts.cardPassword = [](const QString &, const QString &) { return true; };
        prompts.authoriseFree = [] { return true; };
        return payment.Confirm(prompts);
    }
};

// Questions answered yes, nothing shown.
class YesMsg final : public Msg
{
public:
    void info(const QString &) override {}
    void warning(const QString &) override {}
    bool ask(const QString &) override { return true; }
};

// Copies of the shop's database through VACUUM INTO.
bool CopyDatabase(const QString &file, const QStringList &copies, QString *error)
{
    const QString name = QStringLiteral("bench-copy");
    bool ok = false;
    {
        const QSqlDatabase db = Db::Open(file, name, error);
        if (db.isValid()) {
            try {
                for (const QString &copy : copies) Db::Exec(db, QStringLiteral("VACUUM INTO ?"), {copy});
                ok = true;
            } catch (const DbError &e) {
                if (error) *error = e.message();
            }
        }
    }
    Db::Close(name);
    return ok;
}

// A shop folder "app" in `tmp` (beside the shop) with a copy of the shop's
// database and its Set.ini, and the further copies of the database named.
// False with the reason when they cannot be made.
bool CopyShop(const QTemporaryDir &tmp, const QString &shopFile, const QString &shopFolder, const QStringList &more,
              QString *error)
{
    if (!tmp.isValid() || !QDir().mkpath(tmp.filePath(QStringLiteral("app/Data")))) {
        if (error) *error = QStringLiteral("cannot make the copies beside the shop");
        return false;
    }
    if (!CopyDatabase(shopFile, QStringList{tmp.filePath(QStringLiteral("app/Data/Veve.db"))} + more, error))
        return false;
    QFile::copy(QDir(shopFolder).filePath(QStringLiteral("Set.ini")), tmp.filePath(QStringLiteral("app/Set.ini")));
    return true;
}

// A data module of its own on another shop folder while it lives, logged in
// as admin, its questions answered yes; the previous module, folder,
// messages and statement recorder come back after it.
struct OwnShop
{
    explicit OwnShop(const QString &folder) : previousFolder(ShopFolder::path()), previousDm(DM)
    {
        ShopFolder::setPath(folder);
    }
    ~OwnShop()
    {
        DM = previousDm;
        ShopFolder::setPath(previousFolder);
        Msg::install(nullptr);
        Db::SetRecorder({});
    }
    bool connect(QString *error)
    {
        if (!dm.Connect(error)) return false;
        DM = &dm;
        dm.CurUser = QStringLiteral("admin");
        Msg::install(&msg);
        return true;
    }
    QString previousFolder;
    TDM *previousDm;
    TDM dm;
    YesMsg msg;
};

// The settlement entry: `count` bills made at the desk (not timed) and
// settled one by one on a copy of the shop, each settlement timed; its
// recorded statements then run directly on a second copy, which the same
// writes keep equal to the first. Bills are drawn from a fixed seed: a
// member of a stored-value, discount or points card (half of them) or a
// walk-in, one to three services with an employee, up to two products, now
// and then a consumable. False with the reason when the copies cannot be made.
bool Settlements(const QString &shopFile, const QString &shopFolder, int count, BenchRunner::Result *result,
                 QString *error)
{
    QTemporaryDir tmp(QDir(shopFolder).absoluteFilePath(QStringLiteral("../bench-settle-XXXXXX")));
    const QString directFile = tmp.filePath(QStringLiteral("direct.db"));
    if (!CopyShop(tmp, shopFile, shopFolder, {directFile}, error)) return false;
    bool ok = false;
    {
        OwnShop own(tmp.filePath(QStringLiteral("app")));
        if (!own.connect(error)) return false;
        TDM &dm = own.dm;
        dm.ReceiptPrintMode = QStringLiteral("2");
        Floor floor(directFile);
        if (!floor.error().isEmpty()) {
            if (error) *error = floor.error();
            return false;
        }
        const QSqlDatabase db = dm.db();
        const QStringList cards = codes(db, QStringLiteral("SELECT k.CARDNO FROM BASE_KH k JOIN BASE_CARD c ON c.BM = k.HYCARD "
                                                           "WHERE k.KST = 1 AND k.KZ = 0 AND c.LB IN ('1001', '1003', '1004') "
                                                           "ORDER BY k.ID DESC LIMIT 300"));
        const QStringList services = codes(db, QStringLiteral("SELECT BM FROM BASE_FW WHERE FZT = 1 ORDER BY ID LIMIT 40"));
        const QStringList products =
            codes(db, QStringLiteral("SELECT BM FROM BASE_CP WHERE BXH = 0 AND FZT = 1 ORDER BY ID LIMIT 40"));
        const QStringList consumables =
            codes(db, QStringLiteral("SELECT BM FROM BASE_CP WHERE BXH = 1 AND FZT = 1 ORDER BY ID LIMIT 20"));
        const QStringList staff = codes(db, QStringLiteral("SELECT BM FROM BASE_YG WHERE YST = '1001' ORDER BY ID LIMIT 20"));
        if (services.isEmpty()) {
            if (error) *error = QStringLiteral("the shop has no service in use");
            return false;
        }
        QRandomGenerator random(1);
        PayingPrompts prompts;
        CashierDesk desk(db, prompts);
        std::vector<double> app, appCpu, raw, rawCpu;
        std::vector<Statement> recorded;
        for (int i = 0; i < count; ++i) {
            desk.BtnNewClick();
            if (!desk.bill()) break;
            if (!cards.isEmpty() && random.bounded(2) == 0) {
                desk.setCardEntry(cards[int(random.bounded(cards.size()))]);
                desk.IdentifyMember(); // refused: a walk-in bill
            }
            const int lines = 1 + int(random.bounded(3));
            int first = -1;
            for (int l = 0; l < lines; ++l) {
                const int index = desk.AppendService(services[int(random.bounded(services.size()))]);
                if (first < 0) first = index;
                if (index >= 0 && !staff.isEmpty())
                    desk.SetSlotEmployee(SalesBill::Service, index, 1, staff[int(random.bounded(staff.size()))]);
            }
            if (!products.isEmpty())
                for (int n = int(random.bounded(3)); n > 0; --n)
                    desk.AppendProduct(products[int(random.bounded(products.size()))]);
            if (first >= 0 && !consumables.isEmpty() && random.bounded(4) == 0)
                desk.AppendConsumable(first, consumables[int(random.bounded(consumables.size()))]);

            recorded.clear();
            Db::SetRecorder([&recorded](const QString &sql, const QVariantList &values) {
                recorded.push_back({sql, values});
            });
            bool settled = false;
            const Timing appTime = timed([&] { settled = desk.Btn_JSClick(); });
            Db::SetRecorder({});
            // What a refused or failed settlement left open is closed on the
            // floor's copy too, so that both copies stay the same.
            int open = 0;
            for (const Statement &st : recorded) {
                if (st.sql.startsWith(QLatin1String("BEGIN"))) ++open;
                if (st.sql == QLatin1String("COMMIT")) --open;
            }
            if (open > 0) recorded.push_back({QStringLiteral("ROLLBACK"), {}});
            // The floor: the same rows written, the settings known: no read
            // of the settings, and no read once the work has committed.
            std::vector<Statement> writes;
            bool committed = false;
            for (const Statement &st : recorded) {
                const bool read = st.sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
                if (read && (committed || st.sql.contains(QLatin1String("BASE_SET")))) continue;
                if (st.sql == QLatin1String("COMMIT")) committed = true;
                writes.push_back(st);
            }
            const Timing floorTime = timed([&] { floor.run(writes); });
            if (!settled) continue;
            app.push_back(appTime.wall);
            appCpu.push_back(appTime.cpu);
            raw.push_back(floorTime.wall);
            rawCpu.push_back(floorTime.cpu);
        }
        result->name = BenchRunner::SettlementsEntry;
        result->rows = int(app.size());
        setTimes(*result, app, appCpu, raw, rawCpu);
        ok = floor.error().isEmpty();
        if (!ok && error) *error = floor.error();
    }
    return ok;
}

// Another counter beside `work`: on a connection of its own, it begins a
// write (BEGIN IMMEDIATE, SQLite's wait of 5 s) every 20 ms for as long as
// the work runs, and ends it at once. The longest it waited for the write
// lock, in ms, and how many of its writes gave up.
std::pair<double, int> CounterWaits(const QString &file, const std::function<void()> &work)
{
    std::atomic<bool> running{true};
    double longest = 0;
    int gaveUp = 0;
    std::thread counter([&] {
        sqlite3 *h = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(h);
            return;
        }
        sqlite3_busy_timeout(h, 5000);
        while (running) {
            QElapsedTimer waited;
            waited.start();
            const int rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            longest = std::max(longest, waited.nsecsElapsed() / 1e6);
            if (rc == SQLITE_OK)
                sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            else
                ++gaveUp;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        sqlite3_close_v2(h);
    });
    work();
    running = false;
    counter.join();
    return {longest, gaveUp};
}

// The recalculation of a year's front-desk commissions after the rules
// changed (every rate of the shop's position and card rules raised by one,
// so nearly every line of the year gets new amounts; a run that computes no
// amount fails the entry), on a copy of the shop. Three ways over the same
// rows, each followed by an untimed undo that puts the year's amounts and
// stamps back:
// the program writing whole bills in short transactions (its longest write
// kept), the program's same run inside one transaction for the whole year
// (as it ran before), and the floor written by hand: the year's lines read
// with a statement of built-ins and every row stepped, then the changed
// bills written in transactions of the same bills, with the amounts known
// (one UPDATE a line, one a stamp). Two results: the short writes, and the
// one transaction.
bool Recalculations(const QString &shopFile, const QString &shopFolder, int repetitions,
                    std::vector<BenchRunner::Result> *results, QString *error)
{
    QTemporaryDir tmp(QDir(shopFolder).absoluteFilePath(QStringLiteral("../bench-recalc-XXXXXX")));
    if (!CopyShop(tmp, shopFile, shopFolder, {}, error)) return false;
    const QString appFile = tmp.filePath(QStringLiteral("app/Data/Veve.db"));
    OwnShop own(tmp.filePath(QStringLiteral("app")));
    if (!own.connect(error)) return false;
    TDM &dm = own.dm;
    const QSqlDatabase db = dm.db();
    const QDate to = QDate::fromString(
        Db::Scalar(db, QStringLiteral("SELECT MAX(RU_DATE) FROM XS_DAN WHERE DSTATUS = '1002'")).toString().left(10),
        QStringLiteral("yyyy-MM-dd"));
    const QDate from = to.addYears(-1).addDays(1);
    const QVariantList period = {DateUtil::DayRange(from).first, DateUtil::DayRange(to).second};
    const QString yearLines = QStringLiteral(
        "FROM XS_DAN D JOIN XS_CPS C ON C.DNO = D.DNO WHERE D.DSTATUS = '1002' AND D.RU_DATE >= ? "
        "AND D.RU_DATE < ? AND C.CP_LB = '1001'");
    {
        Transaction t(db);
        Db::Exec(db, QStringLiteral("UPDATE YG_TC_SET SET FTC = FTC + 1, FDK = FDK + 1"));
        Db::Exec(db, QStringLiteral("UPDATE YG_TC_CARD_SET SET FTC = FTC + 1, FDK = FDK + 1"));
        t.commit();
    }
    Db::Exec(db, QStringLiteral("CREATE TEMP TABLE bench_lines AS SELECT C.ID, C.TC1, C.TC2, C.TC3 ") + yearLines,
             period);
    Db::Exec(db, QStringLiteral("CREATE TEMP TABLE bench_bills AS SELECT DISTINCT D.ID, D.VER ") + yearLines, period);
    const auto undo = [&db] {
        Transaction t(db);
        Db::Exec(db, QStringLiteral("UPDATE XS_CPS SET TC1 = k.TC1, TC2 = k.TC2, TC3 = k.TC3 FROM bench_lines k "
                                    "WHERE XS_CPS.ID = k.ID"));
        Db::Exec(db, QStringLiteral("UPDATE XS_DAN SET VER = k.VER FROM bench_bills k WHERE XS_DAN.ID = k.ID"));
        t.commit();
        Db::Exec(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    };

    // One run, untimed: the rows it wrote make the floor. It has to compute
    // amounts by the raised rules, not only write 0 into the empty slots:
    // lines whose second or third amount became another one, not 0.
    int lines = CommissionRecalc::Run(db, from, to);
    const int computed =
        Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM XS_CPS C JOIN bench_lines k ON k.ID = C.ID "
                                      "WHERE (C.TC2 <> 0 AND C.TC2 IS NOT k.TC2) OR (C.TC3 <> 0 AND C.TC3 IS NOT k.TC3)"))
            .toInt();
    if (computed == 0) {
        if (error) *error = QStringLiteral("the recalculation computed no second or third amount (no commission rules?)");
        return false;
    }
    std::vector<Statement> floorWork;
    floorWork.push_back({QStringLiteral("SELECT C.ID, C.DNO, C.BM, C.TC_MAN1, C.TC_MAN2, C.TC_MAN3, C.TC_KD1, "
                                        "C.TC_KD2, C.TC_KD3, C.ZW1, C.ZW2, C.ZW3, C.TC1, C.TC2, C.TC3, C.CP_COU, "
                                        "C.CP_JG, C.CP_YH, C.CP_HJ, D.KH_TYPE, COALESCE((SELECT K.HYCARD FROM "
                                        "BASE_KH K WHERE D.CARDNO <> '' AND K.CARDNO = D.CARDNO ORDER BY K.ID "
                                        "LIMIT 1), ''), D.ID, D.VER ") +
                             yearLines + QStringLiteral(" ORDER BY D.RU_DATE, D.ID, C.ID"),
                         period, true});
    int changedBills = 0;
    {
        // The lines in the run's order, each with whether it changed; the
        // bills grouped into writes as the run groups them.
        const QString begin = QStringLiteral("BEGIN IMMEDIATE"), commit = QStringLiteral("COMMIT");
        const QString line = QStringLiteral("UPDATE XS_CPS SET TC1 = ?, TC2 = ?, TC3 = ? WHERE ID = ?");
        const QString stamp = QStringLiteral("UPDATE XS_DAN SET VER = VER + 1 WHERE ID = ?");
        QSqlQuery q = Db::Exec(db,
                               QStringLiteral("SELECT C.ID, D.ID, C.TC1, C.TC2, C.TC3, C.TC1 IS NOT k.TC1 OR C.TC2 IS "
                                              "NOT k.TC2 OR C.TC3 IS NOT k.TC3 ") +
                                   yearLines.section(QStringLiteral(" WHERE "), 0, 0) +
                                   QStringLiteral(" JOIN bench_lines k ON k.ID = C.ID WHERE ") +
                                   yearLines.section(QStringLiteral(" WHERE "), 1) +
                                   QStringLiteral(" ORDER BY D.RU_DATE, D.ID, C.ID"),
                               period);
        std::vector<Statement> write; // the open write's statements
        QVariant bill;
        bool billChanged = false;
        int taken = 0;
        auto endBill = [&] {
            if (billChanged) {
                write.push_back({stamp, {bill}, true});
                ++changedBills;
            }
            billChanged = false;
        };
        auto endWrite = [&] {
            if (!write.empty()) {
                floorWork.push_back({begin, {}, true});
                floorWork.insert(floorWork.end(), write.begin(), write.end());
                floorWork.push_back({commit, {}, true});
            }
            write.clear();
            taken = 0;
        };
        while (q.next()) {
            if (q.value(1) != bill) {
                if (bill.isValid()) endBill();
                if (taken >= CommissionRecalc::ChunkLines) endWrite();
                bill = q.value(1);
            }
            ++taken;
            if (q.value(5).toInt() != 0) {
                write.push_back({line, {q.value(2), q.value(3), q.value(4), q.value(0)}, true});
                billChanged = true;
            }
        }
        endBill();
        endWrite();
    }
    undo();

    Floor floor(appFile);
    if (!floor.error().isEmpty()) {
        if (error) *error = floor.error();
        return false;
    }
    std::vector<double> billWall, billCpu, oneWall, oneCpu, floorWall, floorCpu;
    double longestMs = 0, writingMs = 0;
    int writes = 0;
    for (int i = 0; i < repetitions; ++i) {
        CommissionRecalc::Stats stats;
        const Timing bills = timed([&] { lines = CommissionRecalc::Run(db, from, to, {}, &stats); });
        billWall.push_back(bills.wall);
        billCpu.push_back(bills.cpu);
        longestMs = std::max(longestMs, stats.longestWriteNs / 1e6);
        writes = stats.writes;
        writingMs = stats.writeNs / 1e6;
        undo();
        const Timing one = timed([&] {
            Transaction all(db);
            CommissionRecalc::Run(db, from, to);
            all.commit();
        });
        oneWall.push_back(one.wall);
        oneCpu.push_back(one.cpu);
        undo();
        const Timing hand = timed([&] { floor.run(floorWork); });
        floorWall.push_back(hand.wall);
        floorCpu.push_back(hand.cpu);
        undo();
        if (const QString failed = floor.takeError(); !failed.isEmpty()) {
            if (error) *error = QStringLiteral("floor failed: ") + failed.left(200);
            return false;
        }
    }
    // Once more each, with another counter writing beside the run.
    const auto [shortWait, shortGaveUp] = CounterWaits(appFile, [&] { CommissionRecalc::Run(db, from, to); });
    undo();
    const auto [oneWait, oneGaveUp] = CounterWaits(appFile, [&] {
        Transaction all(db);
        CommissionRecalc::Run(db, from, to);
        all.commit();
    });
    undo();
    BenchRunner::Result r;
    r.name = QStringLiteral("front-desk commissions of a year recomputed, whole bills in short writes (CommissionRecalc)");
    r.rows = lines;
    setTimes(r, billWall, billCpu, floorWall, floorCpu);
    r.floorKind = QStringLiteral("hand");
    r.check = QStringLiteral("longest write %1 ms of %2 writes (%6 ms in all; %3 bills changed, %7 lines with a new "
                             "nonzero TC2/TC3); a counter beside it waited at most %4 ms, %5 of its writes gave up")
                  .arg(longestMs, 0, 'f', 2)
                  .arg(writes)
                  .arg(changedBills)
                  .arg(shortWait, 0, 'f', 1)
                  .arg(shortGaveUp)
                  .arg(writingMs, 0, 'f', 0)
                  .arg(computed);
    BenchRunner::Result old = r;
    old.name = QStringLiteral("front-desk commissions of a year recomputed in one transaction (as before)");
    setTimes(old, oneWall, oneCpu, floorWall, floorCpu);
    old.check = QStringLiteral("the whole run holds the write lock; a counter beside it waited at most %1 ms, "
                               "%2 of its writes gave up")
                    .arg(oneWait, 0, 'f', 1)
                    .arg(oneGaveUp);
    results->push_back(r);
    results->push_back(old);
    return true;
}
} // namespace

std::vector<BenchRunner::Entry> BenchRunner::Entries(const QSqlDatabase &db)
{
    const QString card = busiestCard(db);
    const QString inner =
        Db::Scalar(db, QStringLiteral("SELECT k.ICNO FROM BASE_KH k JOIN BASE_CARD c ON c.BM = k.HYCARD WHERE "
                                      "k.ICNO <> '' AND k.KST = 1 AND k.KZ = 0 AND c.LB IN ('1001', '1002') "
                                      "ORDER BY k.ID DESC LIMIT 1"))
            .toString();
    const QString tel = Db::Scalar(db, QStringLiteral("SELECT TEL FROM BASE_KH ORDER BY ID LIMIT 1")).toString();
    // The settled bill with the most lines.
    const QString stored = Db::Scalar(db, QStringLiteral("SELECT c.DNO FROM XS_CPS c JOIN XS_DAN d ON d.DNO = c.DNO "
                                                         "WHERE d.DSTATUS = '1002' AND d.ID > (SELECT MAX(ID) - 5000 "
                                                         "FROM XS_DAN) GROUP BY c.DNO ORDER BY COUNT(*) DESC, c.DNO "
                                                         "LIMIT 1"))
                               .toString();
    // The member of the busiest card, the services its members take most and
    // some products for sale.
    QVariantMap member;
    {
        QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT * FROM KKH_V WHERE CARDNO = ? LIMIT 1"), {card});
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i) member.insert(q.record().fieldName(i), q.value(i));
    }
    const QStringList services = codes(db, QStringLiteral("SELECT BM FROM BASE_FW ORDER BY ID LIMIT 14"));
    const QStringList products = codes(db, QStringLiteral("SELECT BM FROM BASE_CP WHERE BXH = 0 ORDER BY ID LIMIT 6"));
    std::vector<Entry> entries;
    entries.push_back({QStringLiteral("twenty lines priced and re-priced for a member (LinePricing)"),
                       [=](const QSqlDatabase &db) { return priceTwentyLines(db, services, products, member); },
                       {}});
    const QDate cashierDay = QDate::fromString(
        Db::Scalar(db, QStringLiteral("SELECT MAX(RU_DATE) FROM XS_DAN")).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    const QString busiestEmployee =
        Db::Scalar(db, QStringLiteral("SELECT TC_MAN1 FROM XS_CPS WHERE TC_MAN1 <> '' GROUP BY TC_MAN1 "
                                      "ORDER BY COUNT(*) DESC LIMIT 1"))
            .toString();
    entries.push_back({QStringLiteral("cashier: today's bills (CashierDesk)"),
                       [cashierDay](const QSqlDatabase &db) {
                           return CashierList(db, cashierDay, [](CashierDesk &desk) { desk.TodaysBills(); });
                       },
                       {}});
    entries.push_back({QStringLiteral("cashier: a month's bills (CashierDesk)"),
                       [cashierDay](const QSqlDatabase &db) {
                           return CashierList(db, cashierDay, [cashierDay](CashierDesk &desk) {
                               desk.BTN_SEL_TDClick(BillQuery::Criterion::DatesOnly, {}, cashierDay.addMonths(-1).addDays(1),
                                                    cashierDay);
                           });
                       },
                       {}});
    entries.push_back({QStringLiteral("cashier: a month's bills of one employee (CashierDesk)"),
                       [cashierDay, busiestEmployee](const QSqlDatabase &db) {
                           return CashierList(db, cashierDay, [cashierDay, busiestEmployee](CashierDesk &desk) {
                               desk.BTN_SEL_TDClick(BillQuery::Criterion::StaffCode, busiestEmployee,
                                                    cashierDay.addMonths(-1).addDays(1), cashierDay);
                           });
                       },
                       {}});
    entries.push_back({QStringLiteral("bill loaded (SalesBill)"),
                       [stored](const QSqlDatabase &db) {
                           const auto bill = SalesBill::Load(db, stored);
                           return bill ? int(bill->lines(SalesBill::Service).size() +
                                             bill->lines(SalesBill::Product).size())
                                       : 0;
                       },
                       {}});
    entries.push_back({QStringLiteral("ten-line bill written (SalesBill)"),
                       [](const QSqlDatabase &db) {
                           SalesBill bill = tenLineBill(db);
                           bill.Write(db);
                           return int(bill.lines(SalesBill::Service).size() + bill.lines(SalesBill::Product).size());
                       },
                       [](const QSqlDatabase &db) {
                           Transaction t(db);
                           for (const char *table : {"XS_CPS", "XS_XHS", "XS_DAN"})
                               Db::Exec(db, QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                                                QStringLiteral(" WHERE DNO = ?"),
                                        {BenchBillNo});
                           t.commit();
                       }});
    // The commissions of the last month recomputed; the outer guard rolls the
    // run back, so the shop stays as it was. The guard's rollback is not a
    // recorded statement: it is recorded here, so that the direct side ends
    // its transaction too.
    entries.push_back({QStringLiteral("front-desk commissions of a month recomputed (CommissionRecalc)"),
                       [cashierDay](const QSqlDatabase &db) {
                           Transaction keep(db);
                           const int lines =
                               CommissionRecalc::Run(db, cashierDay.addMonths(-1).addDays(1), cashierDay);
                           Db::Record(QStringLiteral("ROLLBACK"), {});
                           return lines;
                       },
                       {}});
    entries.push_back({QStringLiteral("card lookup by card number (CardPassword)"),
                       [card](const QSqlDatabase &db) {
                           return CardPassword::FindCard(db, card, CardPassword::Lookup::Active) ? 1 : 0;
                       },
                       {}});
    entries.push_back({QStringLiteral("card lookup by inner number (CardPassword)"),
                       [inner](const QSqlDatabase &db) {
                           return CardPassword::FindCard(db, inner, CardPassword::Lookup::Active) ? 1 : 0;
                       },
                       {}});
    entries.push_back({QStringLiteral("card lookup by card number (CardDeposit)"),
                       [card](const QSqlDatabase &db) { return CardDeposit::FindCard(db, card, QStringLiteral("1")).card ? 1 : 0; },
                       {}});
    entries.push_back({QStringLiteral("card lookup by inner number (CardDeposit)"),
                       [inner](const QSqlDatabase &db) {
                           return CardDeposit::FindCard(db, inner, QStringLiteral("1")).card ? 1 : 0;
                       },
                       {}});
    entries.push_back({QStringLiteral("member list opening (MemberSearch)"),
                       [](const QSqlDatabase &db) { return openList(db, MemberSearch::ListStatement()); },
                       {}});
    // The customer bill query over the shop's five years: every walk-in bill
    // ("散客" needs no value), read into its list with the footers summed.
    entries.push_back({QStringLiteral("list: bill query, walk-ins of five years (BillQuery)"),
                       [cashierDay](const QSqlDatabase &db) {
                           ListModel model(db, QStringLiteral("XS_DAN"));
                           BillQuery::SetupBillList(model);
                           BillQuery::LoadBills(model, BillQuery::BillStatement(BillQuery::Criterion::WalkIn, {},
                                                                                cashierDay.addYears(-5).addDays(1),
                                                                                cashierDay));
                           for (int c = 0; c < model.columnCount(); ++c) model.footerText(c);
                           return model.rowCount();
                       },
                       {}});
    // The phone typed one key at a time; each key runs the list's search.
    entries.push_back({QStringLiteral("member search per keystroke (MemberSearch)"),
                       [tel](const QSqlDatabase &db) {
                           int rows = 0;
                           for (int n = 1; n <= std::min<int>(7, int(tel.size())); ++n)
                               rows = openList(db, *MemberSearch::ListStatement(MemberSearch::ListTel, tel.left(n)));
                           return rows;
                       },
                       {}});
    // The long grid: every member row opened with footers, fetched and exported.
    entries.push_back({QStringLiteral("grid of the members opened and exported"),
                       [](const QSqlDatabase &db) {
                           ListModel model(db, QStringLiteral("BASE_KH"));
                           model.setColumns(
                               {ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码")),
                                ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("姓名")).count(),
                                ListColumn::Text(QStringLiteral("TEL"), QStringLiteral("电话")),
                                ListColumn::Money(QStringLiteral("KYE"), QStringLiteral("余额")).sum(),
                                ListColumn::Date(QStringLiteral("MDATE"), QStringLiteral("日期"))});
                           model.setQuery(QStringLiteral("SELECT ID, BM, NAME, TEL, KYE, MDATE FROM BASE_KH ORDER BY BM"));
                           const GridSnapshot s = model.snapshot();
                           QTemporaryDir dir;
                           QString error;
                           XlsxExport::Write(dir.filePath(QStringLiteral("grid.xlsx")), s,
                                             {QStringLiteral("会员"), {}, {}, {}}, &error);
                           return model.rowCount();
                       },
                       {}});
    const QDate last = QDate::fromString(
        Db::Scalar(db, QStringLiteral("SELECT MAX(RU_DATE) FROM XS_DAN WHERE DSTATUS = '1002'")).toString().left(10),
        QStringLiteral("yyyy-MM-dd"));
    // The per-employee performance and customer-count reports over the last
    // month of trade, as their windows run them: thirty employees in service
    // and ten service categories.
    const QList<Performance::Employee> staff = Performance::EmployeesInService(db, QString()).mid(0, 30);
    const QList<Performance::Category> categories = Performance::ServiceCategories(db).mid(0, 10);
    const QDate monthFrom = last.addMonths(-1).addDays(1);
    entries.push_back({QStringLiteral("performance per employee, a month, %1 employees x %2 categories (Performance)")
                           .arg(staff.size())
                           .arg(categories.size()),
                       [staff, categories, monthFrom, last](const QSqlDatabase &db) {
                           return int(Performance::PerEmployee(db, staff, categories, monthFrom, last).size());
                       },
                       {}});
    entries.push_back({QStringLiteral("customer counts per employee, a month, %1 x %2 (Performance)")
                           .arg(staff.size())
                           .arg(categories.size()),
                       [staff, categories, monthFrom, last](const QSqlDatabase &db) {
                           return int(Performance::CustomerCounts(db, staff, categories, monthFrom, last).size());
                       },
                       {}});
    entries.push_back({QStringLiteral("database quick check at the login (Backup::Damage)"),
                       [](const QSqlDatabase &db) { return Backup::Damage(db).isEmpty() ? 1 : 0; },
                       {}});
    AddReportEntries(entries, db);
    return entries;
}

bool BenchRunner::Run(const QString &shopFolder, int repetitions, const QString &filter, std::vector<Result> *results,
                      QString *error, int settlements, const std::function<void(const Result &)> &progress)
{
    auto done = [&](const Result &r) {
        results->push_back(r);
        if (progress) progress(r);
    };
    // The program's side runs on the data module's connection, as the
    // program does (the bill write takes its numbering from it).
    ShopFolder::setPath(QDir(shopFolder).absolutePath());
    const QString file = ShopFolder::databaseFile();
    bool ok = false;
    {
        TDM dm;
        TDM *before = DM;
        DM = &dm;
        struct Restore
        {
            TDM *previous;
            ~Restore()
            {
                DM = previous;
                Clock::setFixed(QDateTime());
            }
        } restore{before};
        if (!dm.Connect(error)) return false;
        dm.CurUser = QStringLiteral("admin");
        dm.CurUserID = 1;
        const QSqlDatabase db = dm.db();
        // Every entry runs on the evening of the shop's last day of trade.
        const QDate lastDay = QDate::fromString(
            Db::Scalar(db, QStringLiteral("SELECT MAX(RU_DATE) FROM XS_DAN WHERE DSTATUS = '1002'")).toString().left(10),
            QStringLiteral("yyyy-MM-dd"));
        const QDateTime evening = lastDay.isValid() ? QDateTime(lastDay, QTime(20, 0)) : QDateTime();
        Clock::setFixed(evening);
        Floor floor(file);
        if (!floor.error().isEmpty()) {
            if (error) *error = floor.error();
        } else {
            try {
                // The timed runs: the entry, then its floor, `repetitions` times.
                auto measure = [&](Result &r, const Entry &e, const std::function<void()> &floorRun) {
                    std::vector<double> app, appCpu, raw, rawCpu;
                    for (int i = 0; i < repetitions; ++i) {
                        Clock::setFixed(evening);
                        const Timing a = timed([&] { e.run(db); });
                        app.push_back(a.wall);
                        appCpu.push_back(a.cpu);
                        if (e.undo) e.undo(db);
                        const Timing f = timed(floorRun);
                        raw.push_back(f.wall);
                        rawCpu.push_back(f.cpu);
                        if (e.undo) e.undo(db);
                    }
                    setTimes(r, app, appCpu, raw, rawCpu);
                    done(r);
                };
                for (const Entry &e : Entries(db)) {
                    if (!filter.isEmpty() && !e.name.contains(filter, Qt::CaseInsensitive)) continue;
                    Result r;
                    r.name = e.name;
                    if (!e.skipped.isEmpty()) {
                        r.check = e.skipped;
                        done(r);
                        continue;
                    }
                    std::vector<Statement> recorded;
                    Db::SetRecorder([&recorded](const QString &sql, const QVariantList &values) {
                        recorded.push_back({sql, values});
                    });
                    Clock::setFixed(evening);
                    if (e.prepare) e.prepare();
                    struct Release
                    {
                        const Entry &e;
                        ~Release()
                        {
                            if (e.release) e.release();
                        }
                    } release{e};
                    resetPeak();
                    const Resident before = resident();
                    try {
                        r.rows = e.run(db);
                    } catch (...) {
                        Db::SetRecorder({});
                        throw;
                    }
                    Db::SetRecorder({});
                    r.peakMb = resident().peak;
                    r.growthMb = std::max(0.0, r.peakMb - before.now);
                    if (e.undo) e.undo(db);
                    if (qEnvironmentVariableIsSet("BENCH_PRINT_SQL"))
                        for (const Statement &st : recorded) std::fprintf(stderr, "%s\n", qPrintable(st.sql));
                    if (e.floorRun) {
                        // A floor of its own, written by hand.
                        r.floorKind = QStringLiteral("hand");
                        const int floorRows = e.floorRun();
                        r.check = floorRows == r.rows ? QStringLiteral("ok")
                                                      : QStringLiteral("rows %1, floor %2").arg(r.rows).arg(floorRows);
                        measure(r, e, [&] { e.floorRun(); });
                        continue;
                    }
                    // The floor written by hand where there is one, else the
                    // statements recorded, rewritten.
                    if (!e.handFloor.empty()) {
                        recorded.clear();
                        for (const HandStatement &h : e.handFloor) recorded.push_back({h.sql, h.values, true});
                        r.floorKind = QStringLiteral("hand");
                    } else {
                        r.floorKind = QStringLiteral("rule");
                    }
                    // NOW() of the floor reads the clock the entry ran under.
                    floor.setNow(DateUtil::NowText());
                    BenchFloor::Totals floorTotals;
                    floor.run(recorded, &floorTotals); // warm, and the totals to check
                    if (e.undo) e.undo(db);
                    if (const QString failed = floor.takeError(); !failed.isEmpty()) {
                        r.check = QStringLiteral("floor failed: ") + failed.left(200);
                        done(r);
                        continue;
                    }
                    if (e.totals) {
                        QString why;
                        r.check = BenchFloor::SameTotals(e.totals(), floorTotals, &why) ? QStringLiteral("ok") : why;
                    }
                    measure(r, e, [&] { floor.run(recorded); });
                }
                ok = floor.error().isEmpty();
                if (!ok && error) *error = floor.error();
            } catch (const AppError &e) {
                if (error) *error = e.message();
            }
        }
    }
    // The year's recalculation runs on a copy with a data module of its own,
    // once the shop's is closed.
    if (ok && (filter.isEmpty() || RecalculationEntry.contains(filter, Qt::CaseInsensitive))) {
        std::vector<Result> rs;
        try {
            ok = Recalculations(file, QDir(shopFolder).absolutePath(), repetitions, &rs, error);
        } catch (const AppError &e) {
            ok = false;
            if (error) *error = e.message();
        }
        for (const Result &r : rs) done(r);
    }
    // The settlements run on copies with a data module of their own, once
    // the shop's is closed.
    if (ok && (filter.isEmpty() || SettlementsEntry.contains(filter, Qt::CaseInsensitive))) {
        Result r;
        try {
            ok = Settlements(file, QDir(shopFolder).absolutePath(), settlements, &r, error);
        } catch (const AppError &e) {
            ok = false;
            if (error) *error = e.message();
        }
        if (ok) done(r);
    }
    return ok;
}

namespace {
double ratio(double app, double floor)
{
    return floor > 0 ? app / floor : 0.0;
}
} // namespace

QString BenchRunner::TableLine(const Result &r)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12\n")
        .arg(r.name, -64)
        .arg(r.appMedian, 9, 'f', 2)
        .arg(r.appCpu, 9, 'f', 2)
        .arg(r.floorMedian, 9, 'f', 2)
        .arg(r.floorCpu, 9, 'f', 2)
        .arg(ratio(r.appCpu, r.floorCpu), 7, 'f', 2)
        .arg(r.rows, 7)
        .arg(r.appP95, 9, 'f', 2)
        .arg(r.peakMb, 8, 'f', 1)
        .arg(r.growthMb, 8, 'f', 1)
        .arg(r.floorKind, -5)
        .arg(r.check);
}

QString BenchRunner::Table(const std::vector<Result> &results)
{
    QString out = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12\n")
                      .arg(QStringLiteral("entry"), -64)
                      .arg(QStringLiteral("app ms"), 9)
                      .arg(QStringLiteral("app cpu"), 9)
                      .arg(QStringLiteral("floor ms"), 9)
                      .arg(QStringLiteral("floor cpu"), 9)
                      .arg(QStringLiteral("ratio"), 7)
                      .arg(QStringLiteral("rows"), 7)
                      .arg(QStringLiteral("app p95"), 9)
                      .arg(QStringLiteral("peak MB"), 8)
                      .arg(QStringLiteral("+MB"), 8)
                      .arg(QStringLiteral("floor"), -5)
                      .arg(QStringLiteral("check"));
    for (const Result &r : results) out += TableLine(r);
    out += QStringLiteral("\nratio: CPU time of the program over the floor's. A report runs the report window's "
                          "path: its rows read into the grid, the footers summed, the columns sized to their widest "
                          "text. Aims: every report over a month under 300 ms and within 1.5x its floor (one under "
                          "25 ms whatever its ratio), over a year under 1 s (the line reports 33, 53 and 41 under "
                          "3 s), report 33 over five years within 1.5x its statement and 600 MB; the member list "
                          "opening within 1.5x its statement; the dashboard under 300 ms; a settlement within 1.5x "
                          "its floor; the month's commissions recomputed under 1 s; a year's recomputed in short writes "
                          "within 1.5x of the same run in one transaction, no write holding the database over 100 ms; a list grid within 3x stepping "
                          "its statement in C. floor: \"hand\" a statement written by hand with SQLite's built-ins for the same "
                          "rows, \"rule\" the entry's own statements with the program's functions rewritten into "
                          "built-ins. peak MB: the process's resident peak during the entry's first run; +MB: that "
                          "peak less the resident size before the run (what the entry took); run an entry alone "
                          "(--filter) for figures that no earlier entry's memory disturbs. The lists (\"list: \") "
                          "aim at 1.5x the CPU of their own statement and about 300 bytes a row beyond their texts. "
                          "Nothing here asserts a time.\n");
    return out;
}

QString BenchRunner::Csv(const std::vector<Result> &results)
{
    QString out = QStringLiteral("name,app_ms,app_cpu_ms,floor_ms,floor_cpu_ms,ratio,rows,app_p95_ms,app_worst_ms,"
                                 "floor_p95_ms,floor_worst_ms,peak_mb,growth_mb,floor,check\n");
    auto quoted = [](QString text) -> QString {
        return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    for (const Result &r : results)
        out += QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,%13,%14,%15\n")
                   .arg(quoted(r.name))
                   .arg(r.appMedian, 0, 'f', 3)
                   .arg(r.appCpu, 0, 'f', 3)
                   .arg(r.floorMedian, 0, 'f', 3)
                   .arg(r.floorCpu, 0, 'f', 3)
                   .arg(ratio(r.appCpu, r.floorCpu), 0, 'f', 3)
                   .arg(r.rows)
                   .arg(r.appP95, 0, 'f', 3)
                   .arg(r.appWorst, 0, 'f', 3)
                   .arg(r.floorP95, 0, 'f', 3)
                   .arg(r.floorWorst, 0, 'f', 3)
                   .arg(r.peakMb, 0, 'f', 1)
                   .arg(r.growthMb, 0, 'f', 1)
                   .arg(r.floorKind)
                   .arg(quoted(r.check));
    return out;
}
