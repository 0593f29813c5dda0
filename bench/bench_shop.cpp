// bench_shop <shop folder> [--last-day YYYY-MM-DD] [--seed N] [--scale X]
// Makes the benchmark shop: a new shop folder holding five years of a busy
// salon ending on the last day (default yesterday, so that no bill of the
// last day is stamped later than now). Refuses an existing database.
#include "BenchShop.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("the new shop folder"));
    p.addOption({QStringLiteral("last-day"), QStringLiteral("last day of the five years (default: yesterday)"),
                 QStringLiteral("date")});
    p.addOption({QStringLiteral("seed"), QStringLiteral("seed of the data"), QStringLiteral("n"), QStringLiteral("1")});
    p.addOption({QStringLiteral("scale"), QStringLiteral("1 = 20,000 members, ~300,000 bills"), QStringLiteral("x"),
                 QStringLiteral("1")});
    p.addOption({QStringLiteral("check"), QStringLiteral("check the shop's invariants afterwards")});
    p.process(app);
    if (p.positionalArguments().size() != 1) p.showHelp(2);
    BenchShop::Options o;
    o.folder = p.positionalArguments().constFirst();
    o.lastDay = p.isSet(QStringLiteral("last-day"))
                    ? QDate::fromString(p.value(QStringLiteral("last-day")), QStringLiteral("yyyy-MM-dd"))
                    : QDate::currentDate().addDays(-1);
    o.seed = p.value(QStringLiteral("seed")).toULongLong();
    o.scale = p.value(QStringLiteral("scale")).toDouble();
    if (!o.lastDay.isValid() || o.scale <= 0) p.showHelp(2);
    QElapsedTimer t;
    t.start();
    QString error;
    BenchShop::Counts c;
    if (!BenchShop::Generate(o, &error, &c)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("benchmark shop made in %lld s: %lld members, %lld bills, %lld lines, %lld journal rows, "
                "%lld stock documents; login %s / %s\n",
                t.elapsed() / 1000, c.members, c.bills, c.lines, c.journal, c.documents,
                qPrintable(BenchShop::AdminName), qPrintable(BenchShop::AdminPassword));
    if (p.isSet(QStringLiteral("check"))) {
        const QStringList faults = BenchShop::Check(o.folder + QStringLiteral("/Data/Veve.db"));
        for (const QString &f : faults) std::printf("%s\n", qPrintable(f));
        if (!faults.isEmpty()) return 1;
        std::printf("checks passed\n");
    }
    return 0;
}
