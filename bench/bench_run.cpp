// bench_run <shop folder> [--repeat N] [--filter TEXT] [--settlements N] [--csv FILE]
// Runs the benchmark entries on a shop made by bench_shop and prints the
// table of wall and CPU times, the program beside its floor.
#include "BenchRunner.h"
#include "core/Startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <cstdio>

int main(int argc, char *argv[])
{
    // The report entries run the report window's path, sizing its columns
    // in its grid's font: a window system is needed, the off-screen one
    // where there is no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's side runs as the program does.
    Startup::KeepFreedMemory();
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("the benchmark shop folder"));
    p.addOption({QStringLiteral("repeat"), QStringLiteral("timed runs per entry"), QStringLiteral("n"),
                 QStringLiteral("5")});
    p.addOption({QStringLiteral("filter"), QStringLiteral("only entries whose name contains this"),
                 QStringLiteral("text")});
    p.addOption({QStringLiteral("settlements"), QStringLiteral("bills the settlement entry settles"),
                 QStringLiteral("n"), QStringLiteral("1000")});
    p.addOption({QStringLiteral("csv"), QStringLiteral("also write the figures as CSV"), QStringLiteral("file")});
    p.process(app);
    if (p.positionalArguments().size() != 1) p.showHelp(2);
    std::vector<BenchRunner::Result> results;
    QString error;
    if (!BenchRunner::Run(p.positionalArguments().constFirst(), std::max(1, p.value(QStringLiteral("repeat")).toInt()),
                          p.value(QStringLiteral("filter")), &results, &error,
                          std::max(1, p.value(QStringLiteral("settlements")).toInt()),
                          [](const BenchRunner::Result &r) {
                              std::fprintf(stderr, "%s", qPrintable(BenchRunner::TableLine(r)));
                          })) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s", qPrintable(BenchRunner::Table(results)));
    if (p.isSet(QStringLiteral("csv"))) {
        QFile f(p.value(QStringLiteral("csv")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
        f.write(BenchRunner::Csv(results).toUtf8());
    }
    return 0;
}
