// salon-report <shop folder> <report number> [conditions]: runs one report of
// the report window on a shop's database and prints its column titles and
// rows as tab-separated UTF-8 lines. Not part of the program's menus; the
// benchmarks use it. "now" is fixed with --now so a run can be repeated.
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/ShopFolder.h"
#include "core/Unit_DM.h"
#include "reports/ReportService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {
QString CellText(const QVariant &v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    QString s = v.toString();
    s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.replace(QLatin1Char('\r'), QLatin1Char(' '));
}

void PrintLine(const QStringList &cells)
{
    const QByteArray line = cells.join(QLatin1Char('\t')).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

QDate Day(const QString &text)
{
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs one report on a shop folder."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("shop"), QStringLiteral("the shop folder"));
    parser.addPositionalArgument(QStringLiteral("number"), QStringLiteral("the report number"));
    const QList<QCommandLineOption> options{
        {QStringLiteral("now"), QStringLiteral("the time of the run (yyyy-MM-dd HH:mm:ss)"), QStringLiteral("time")},
        {QStringLiteral("from"), QStringLiteral("first day or month (yyyy-MM-dd)"), QStringLiteral("day")},
        {QStringLiteral("to"), QStringLiteral("last day or month (yyyy-MM-dd)"), QStringLiteral("day")},
        {QStringLiteral("month"), QStringLiteral("the month of panels G4 and G10 (yyyy-MM-dd)"), QStringLiteral("day")},
        {QStringLiteral("days"), QStringLiteral("days without a sale (report 24)"), QStringLiteral("n")},
        {QStringLiteral("warehouse"), QStringLiteral("warehouse code"), QStringLiteral("code")},
        {QStringLiteral("employee"), QStringLiteral("employee code"), QStringLiteral("code")},
        {QStringLiteral("item"), QStringLiteral("service item or category code"), QStringLiteral("code")},
        {QStringLiteral("category"), QStringLiteral("the item is a service category")},
        {QStringLiteral("card"), QStringLiteral("card number"), QStringLiteral("number")},
        {QStringLiteral("position"), QStringLiteral("position code"), QStringLiteral("code")},
        {QStringLiteral("cashier"), QStringLiteral("cashier login name (9900)"), QStringLiteral("name")},
        {QStringLiteral("all"), QStringLiteral("tick every \"全部\" box")},
        {QStringLiteral("user"), QStringLiteral("the login name the run is made as"), QStringLiteral("name")},
        {QStringLiteral("user-id"), QStringLiteral("its user ID (1: the administrator)"), QStringLiteral("id")},
        {QStringLiteral("time"), QStringLiteral("print the time taken to standard error")},
    };
    parser.addOptions(options);
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2) parser.showHelp(2);

    ShopFolder::setPath(args[0]);
    if (parser.isSet(QStringLiteral("now")))
        Clock::setFixed(QDateTime::fromString(parser.value(QStringLiteral("now")), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    TDM dm;
    DM = &dm;
    QString error;
    if (!dm.Connect(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    dm.CurUser = parser.value(QStringLiteral("user"));
    if (dm.CurUser.isEmpty()) dm.CurUser = QStringLiteral("admin");
    dm.CurUserID = parser.isSet(QStringLiteral("user-id")) ? parser.value(QStringLiteral("user-id")).toInt() : 1;

    const int no = args[1].toInt();
    Reports::Conditions c = Reports::InitialConditions(Reports::Find(no));
    auto set = [&parser](const char *name, auto apply) {
        if (parser.isSet(QString::fromLatin1(name))) apply(parser.value(QString::fromLatin1(name)));
    };
    set("from", [&](const QString &v) { c.from = c.fromMonth = Day(v); });
    set("to", [&](const QString &v) { c.to = c.toMonth = Day(v); });
    set("month", [&](const QString &v) { c.month = Day(v); });
    set("days", [&](const QString &v) { c.idleDays = v.toInt(); });
    set("warehouse", [&](const QString &v) { c.warehouse = v; });
    set("employee", [&](const QString &v) { c.employee = v; });
    set("item", [&](const QString &v) { c.item = v; });
    set("card", [&](const QString &v) { c.cardNo = v; });
    set("position", [&](const QString &v) { c.position = v; });
    set("cashier", [&](const QString &v) { c.cashier = v; });
    c.byCategory = parser.isSet(QStringLiteral("category"));
    c.allEmployees = c.allPositions = c.allCashiers = parser.isSet(QStringLiteral("all"));

    QElapsedTimer timer;
    timer.start();
    try {
        const Reports::Table table = Reports::RunReport(dm, no, c);
        const qint64 ms = timer.elapsed();
        PrintLine(table.titles);
        for (const QVariantList &row : table.rows) {
            QStringList cells;
            for (const QVariant &v : row) cells << CellText(v);
            PrintLine(cells);
        }
        if (parser.isSet(QStringLiteral("time")))
            std::fprintf(stderr, "report %d: %lld rows in %lld ms\n", no, qlonglong(table.rows.size()), ms);
    } catch (const AppError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
