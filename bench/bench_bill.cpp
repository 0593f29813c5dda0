// Loading and writing a ten-line sales bill (six service lines with staff,
// four product lines) on a shop's database.
// Run: build/bin/bench_bill [shop folder or database file] [rounds]
// With a shop, its database is first copied (VACUUM INTO) and the copy is
// used, so the shop is left as it was; without one an empty shop is made.
#include "cashier/SalesBill.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Schema.h"
#include "core/ShopFolder.h"
#include "core/Unit_DM.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
// Gives the first column of the rows `sql` finds, topped up to ten entries with made-up codes, so
// callers can index 0 to 9 even on an empty table. With three rows found and the fallback "F", the
// list ends in F4 to F10.
QStringList codes(const QSqlDatabase &db, const QString &sql, const QString &fallback)
{
    QStringList out;
    QSqlQuery q = Db::Exec(db, sql);
    while (q.next()) out << q.value(0).toString();
    for (int i = out.size(); i < 10; ++i) out << fallback + QString::number(i + 1);
    return out;
}

// Collects one sample per timed step in nanoseconds and works out the figures only when printed.
struct Times
{
    QList<qint64> ns;
    void add(const QElapsedTimer &t) { ns << t.nsecsElapsed(); }
    void print(const char *what)
    {
        // A step that never ran prints nothing; the median and mean below need at least one
        // sample.
        if (ns.isEmpty()) return;
        // Sorting puts the median in the middle and the maximum last. With 200 samples the median
        // is ns[100], the upper of the two middle ones.
        std::sort(ns.begin(), ns.end());
        qint64 sum = 0;
        for (qint64 n : ns) sum += n;
        std::printf("%-44s n=%4lld  median %8.3f ms  mean %8.3f ms  max %8.3f ms\n", what, qint64(ns.size()),
                    ns[ns.size() / 2] / 1e6, sum / 1e6 / ns.size(), ns.last() / 1e6);
    }
};
} // namespace

// Prepares a database in a temporary folder, then in each round writes a new bill, loads it back,
// changes it and writes it again. Loading bills the shop already had comes last, and the timings
// are printed only if all of it succeeds.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Text that is no number converts to 0 and is raised to 1, so at least one round runs.
    const int rounds = args.size() > 1 ? qMax(1, args[1].toInt()) : 200;

    QTemporaryDir dir;
    // SQLite creates the database file but not its folder, so Data has to exist before either
    // branch below.
    QDir(dir.path()).mkpath(QStringLiteral("Data"));
    ShopFolder::setPath(dir.path());
    const QString work = ShopFolder::databaseFile();
    QString error;
    // An empty first argument also means an empty shop, which lets the rounds be given without a
    // shop.
    if (args.isEmpty() || args[0].isEmpty()) {
        if (!Schema::CreateDatabase(work, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("empty shop\n");
    } else {
        QString source = args[0];
        if (QFileInfo(source).isDir()) source = QDir(source).filePath(QStringLiteral("Data/Veve.db"));
        QSqlDatabase src = Db::Open(source, QStringLiteral("source"), &error);
        if (!src.isValid()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(source), qPrintable(error));
            return 1;
        }
        QElapsedTimer t;
        t.start();
        // VACUUM INTO needs a target that doesn't exist yet or is empty; the new temporary folder
        // provides that.
        Db::Exec(src, QStringLiteral("VACUUM INTO ?"), {work});
        // Qt expects no handle to a connection to be left when it is removed, so this one is let
        // go before the close.
        src = QSqlDatabase();
        Db::Close(QStringLiteral("source"));
        std::printf("copied %s (%.1f MB) in %lld ms\n", qPrintable(source), QFileInfo(work).size() / 1e6, t.elapsed());
    }

    TDM dm;
    // The global points at this local object, so it is cleared again before main returns normally.
    DM = &dm;
    if (!dm.Connect(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QSqlDatabase db = dm.db();
    std::printf("bills in the shop: %lld\n", Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM XS_DAN")).toLongLong());

    const QStringList services = codes(db, QStringLiteral("SELECT BM FROM BASE_FW ORDER BY ID LIMIT 10"), QStringLiteral("F"));
    const QStringList products =
        codes(db, QStringLiteral("SELECT BM FROM BASE_CP WHERE BXH = 0 ORDER BY ID LIMIT 10"), QStringLiteral("P"));
    const QStringList staff = codes(db, QStringLiteral("SELECT BM FROM BASE_YG ORDER BY ID LIMIT 10"), QStringLiteral("E"));

    Times writeNew, load, writeChanged, loadStored;
    try {
        for (int r = 0; r < rounds; ++r) {
            // Taking the number and filling in the bill happen before the timer starts, so only
            // Write itself is measured.
            SalesBill bill = SalesBill::Create(dm.GetNewDanNo(4));
            BillRow &h = bill.head();
            h.set("KH_TYPE", SalesBill::CustomerWalkIn);
            h.set("KH_NAME", QStringLiteral("散客"));
            h.set("RU_MAN", QStringLiteral("bench"));
            for (int i = 0; i < 10; ++i) {
                const SalesBill::LineKind kind = i < 6 ? SalesBill::Service : SalesBill::Product;
                BillRow &line = bill.addLine(kind);
                line.set("BM", kind == SalesBill::Service ? services[i] : products[i]);
                // The values vary by line: CP_JG runs from 38 to 141.5 and CP_COU alternates
                // between 1 and 2.
                line.set("CP_JG", 38.0 + i * 11.5);
                line.set("CP_COU", 1 + i % 2);
                line.set("CP_YH", 0.9);
                line.set("JCXF", 0);
                line.set("TC_MAN1", staff[i % staff.size()]);
                line.set("TC_KD1", 0);
                line.set("TC1", 5.5);
                line.set("YJ1", 100);
                // Lines are numbered within their kind, so size() - 1 is the line just added: the
                // first product is 0 though i is 6.
                bill.UpdateLineTotal(kind, bill.lines(kind).size() - 1, QStringLiteral("0"));
            }
            bill.UpdateTotals();

            QElapsedTimer t;
            t.start();
            bill.Write(db);
            writeNew.add(t);

            t.restart();
            std::optional<SalesBill> loaded = SalesBill::Load(db, bill.billNo());
            load.add(t);
            // The edits below use the loaded bill without further checks, so a missing bill or a
            // wrong number of service lines ends the run here.
            if (!loaded || loaded->lines(SalesBill::Service).size() != 6) {
                std::fprintf(stderr, "bill %s did not load back\n", qPrintable(bill.billNo()));
                return 1;
            }

            // Changes a service line, drops a product line and alters the head, so the second
            // Write meets a stored bill that differs in all three. The edits are left out of the
            // timing.
            loaded->line(SalesBill::Service, 0).set("TC_MAN2", staff[1]);
            loaded->removeLine(SalesBill::Product, 0);
            loaded->head().set("M_YH", 5);
            loaded->UpdateTotals();
            t.restart();
            loaded->Write(db);
            writeChanged.add(t);
        }

        // Bills the shop already had, newest first.
        QStringList stored;
        // Leaves out the bills this run wrote, marked by RU_MAN. In SQL a NULL compared with <> is
        // not true, so bills without a RU_MAN need their own test.
        QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT DNO FROM XS_DAN WHERE RU_MAN <> 'bench' OR RU_MAN IS NULL "
                                                  "ORDER BY ID DESC LIMIT ?"),
                               {rounds});
        while (q.next()) stored << q.value(0).toString();
        // The numbers were all read beforehand, so the samples hold only the loads. In an empty
        // shop the list is empty and this step prints no figures.
        for (const QString &no : stored) {
            QElapsedTimer t;
            t.start();
            SalesBill::Load(db, no);
            loadStored.add(t);
        }
    } catch (const AppError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }

    writeNew.print("write a new ten-line bill");
    load.print("load it by its number");
    writeChanged.print("write it changed (a line less, a staff)");
    loadStored.print("load one of the shop's newest bills");
    DM = nullptr;
    return 0;
}
