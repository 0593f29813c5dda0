// salon-report <shop folder> <report number> [conditions]: runs one report of
// the report window on a shop's database and prints its column titles and
// rows as tab-separated UTF-8 lines: a NULL cell prints as \N, a backslash in
// a text as \\, so an empty text and NULL differ. Not part of the program's
// menus; the benchmarks use it. "now" is fixed with --now so a run can be
// repeated. The run is made as the login name --user (the administrator when
// none is given), with that user's rights. A date that cannot be read stops
// the run with a message and exit code 2; a refused run exits with 1.
#include "core/Clock.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "core/ShopFolder.h"
#include "core/Unit_DM.h"
#include "reports/ReportService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>

namespace {
QString CellText(const QVariant &v)
{
    if (v.isNull()) return QStringLiteral("\\N");
    if (v.typeId() == QMetaType::Double) return Rounding::ShownText(v);
    QString s = v.toString();
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.replace(QLatin1Char('\r'), QLatin1Char(' '));
}

void PrintLine(const QStringList &cells)
{
    const QByteArray line = cells.join(QLatin1Char('\t')).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

// A day "yyyy-MM-dd"; for a month (`month`) also "yyyy-MM", its first day.
// Invalid when the text is neither.
QDate Day(const QString &text, bool month)
{
    const QString t = text.trimmed();
    const QDate day = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid() || !month) return day;
    return QDate::fromString(t, QStringLiteral("yyyy-MM"));
}

int Fail(const QString &message, int code)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return code;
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
        {QStringLiteral("from"), QStringLiteral("first day (yyyy-MM-dd) or month (yyyy-MM)"), QStringLiteral("day")},
        {QStringLiteral("to"), QStringLiteral("last day (yyyy-MM-dd) or month (yyyy-MM)"), QStringLiteral("day")},
        {QStringLiteral("month"), QStringLiteral("the month of panels G4 and G10 (yyyy-MM)"), QStringLiteral("month")},
        {QStringLiteral("days"), QStringLiteral("days without a sale (report 24)"), QStringLiteral("n")},
        {QStringLiteral("warehouse"), QStringLiteral("warehouse code"), QStringLiteral("code")},
        {QStringLiteral("employee"), QStringLiteral("employee code"), QStringLiteral("code")},
        {QStringLiteral("item"), QStringLiteral("service item or category code"), QStringLiteral("code")},
        {QStringLiteral("category"), QStringLiteral("the item is a service category")},
        {QStringLiteral("card"), QStringLiteral("card number"), QStringLiteral("number")},
        {QStringLiteral("position"), QStringLiteral("position code"), QStringLiteral("code")},
        {QStringLiteral("cashier"), QStringLiteral("cashier login name (9900)"), QStringLiteral("name")},
        {QStringLiteral("all"), QStringLiteral("tick every \"全部\" box")},
        {QStringLiteral("user"), QStringLiteral("the login name the run is made as (default: the administrator)"),
         QStringLiteral("name")},
        {QStringLiteral("time"), QStringLiteral("print the time taken to standard error")},
    };
    parser.addOptions(options);
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2) parser.showHelp(2);

    ShopFolder::setPath(args[0]);
    if (parser.isSet(QStringLiteral("now"))) {
        const QString text = parser.value(QStringLiteral("now"));
        const QDateTime now = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!now.isValid()) return Fail(QStringLiteral("--now 的时间无法识别：") + text + QStringLiteral("（写作 yyyy-MM-dd HH:mm:ss）"), 2);
        Clock::setFixed(now);
    }
    TDM dm;
    DM = &dm;
    QString error;
    if (!dm.Connect(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The user the run is made as: the login name's own ID decides the
    // rights (9900 gives anyone but the administrator his own takings).
    const QString login = parser.value(QStringLiteral("user"));
    QSqlQuery user = login.isEmpty()
                         ? Db::Exec(dm.db(), QStringLiteral("SELECT ID, NAME FROM BASE_USER WHERE ID = 1"))
                         : Db::Exec(dm.db(), QStringLiteral("SELECT ID, NAME FROM BASE_USER WHERE NAME = ?"), {login});
    if (!user.next()) return Fail(QStringLiteral("没有这个登录名称：") + login, 1);
    dm.CurUserID = user.value(0).toInt();
    dm.CurUser = user.value(1).toString();
    user.finish();

    const int no = args[1].toInt();
    const Reports::ReportDef &def = Reports::Find(no);
    Reports::Conditions c = Reports::InitialConditions(def);
    const bool monthRange = def.panel == Reports::Panel::G2;
    QString unreadable;
    auto set = [&parser](const char *name, auto apply) {
        if (parser.isSet(QString::fromLatin1(name))) apply(parser.value(QString::fromLatin1(name)));
    };
    // A date option that cannot be read is named, never run as an invalid day.
    auto day = [&unreadable](const char *option, const QString &text, bool month) {
        const QDate d = Day(text, month);
        if (!d.isValid() && unreadable.isEmpty())
            unreadable = QStringLiteral("--") + QLatin1String(option) + QStringLiteral(" 的日期无法识别：") + text +
                         (month ? QStringLiteral("（写作 yyyy-MM 或 yyyy-MM-dd）") : QStringLiteral("（写作 yyyy-MM-dd）"));
        return d;
    };
    set("from", [&](const QString &v) { c.from = c.fromMonth = day("from", v, monthRange); });
    set("to", [&](const QString &v) { c.to = c.toMonth = day("to", v, monthRange); });
    set("month", [&](const QString &v) { c.month = day("month", v, true); });
    if (!unreadable.isEmpty()) return Fail(unreadable, 2);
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
        return Fail(e.message(), 1);
    }
    return 0;
}
