// A report's rows in the report window's model, read as Qt's SQLite driver
// reads its statement: every report of the catalogue on the small day of
// trade, each cell typed and valued as the driver gives it, the text the
// grid shows for it, the footer, the rows handed out for printing and export,
// and the figures of a printed page.
#include "core/Database.h"
#include "core/GridPrint.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "reports/ReportModel.h"
#include "reports/ReportService.h"
#include "support/PdfText.h"
#include "support/ReportFixture.h"
#include "support/TestShop.h"

#include <QPdfWriter>
#include <QSqlQuery>

namespace {
struct Shop
{
    TestShop shop;
    FixedClock clock{QStringLiteral("2024-03-15 20:00:00")};
    ScriptedMsg msg;
    Shop()
    {
        ReportFixture::Load(shop);
        shop.dm.CurUser = QStringLiteral("admin");
        shop.dm.CurUserID = 1;
    }
};

// The rows of a statement as the driver gives them.
QList<QVariantList> DriverRows(const QSqlDatabase &db, const Reports::Statement &st)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(st.sql)) return {};
    for (const QVariant &v : st.values) q.addBindValue(Db::BoundValue(v));
    QList<QVariantList> rows;
    if (!q.exec()) return rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i) row << q.value(i);
        rows << row;
    }
    return rows;
}

// A day's conditions with everyone chosen, the fixture's card and item.
Reports::Conditions DayConditions(const Reports::ReportDef &def)
{
    Reports::Conditions c;
    c.from = c.to = c.fromMonth = c.toMonth = c.month = ReportFixture::Day;
    c.allEmployees = c.allPositions = c.allCashiers = true;
    if (def.panel == Reports::Panel::G5 && def.g5 != Reports::G5Mode::Employee) c.item = QStringLiteral("F01");
    c.cardNo = QStringLiteral("8001");
    return c;
}
} // namespace

class TestReportRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowsAsTheDriverReadsThem_data()
    {
        QTest::addColumn<int>("no");
        for (const Reports::ReportDef &def : Reports::Catalogue())
            if (def.build) QTest::newRow(qPrintable(QStringLiteral("report %1").arg(def.no))) << def.no;
    }
    void rowsAsTheDriverReadsThem()
    {
        QFETCH(int, no);
        Shop s;
        const Reports::ReportDef &def = Reports::Find(no);
        const Reports::Prepared p = Reports::Prepare(s.shop.dm, no, DayConditions(def));
        if (!p.ok) QSKIP(qPrintable(p.message));
        const QList<QVariantList> want = DriverRows(s.shop.db(), p.statement);
        ReportModel model(s.shop.db());
        model.load(p.statement, 50, def.footerSums);
        model.fetchAll();
        QCOMPARE(model.rowCountLoaded(), want.size());
        const QStringList fields = model.fieldNames();
        for (int r = 0; r < want.size(); ++r) {
            for (int f = 0; f < fields.size(); ++f) {
                const QVariant got = model.value(r, fields[f]);
                const QVariant &v = want[r][f];
                const QString where = QStringLiteral("row %1 %2").arg(r).arg(fields[f]);
                QVERIFY2(got.metaType() == v.metaType() && got.isNull() == v.isNull() && got == v, qPrintable(where));
            }
        }
        // What the grid shows, sums and hands out for printing and export.
        const GridSnapshot shot = model.snapshot();
        QCOMPARE(shot.rows.size(), want.size());
        for (int c = 0; c < model.columnCount(); ++c) {
            const int f = int(fields.indexOf(model.columns()[c].field));
            double sum = 0;
            for (int r = 0; r < want.size(); ++r) {
                const QVariant &v = want[r][f];
                const QString text = v.isNull() ? QString() : v.toString();
                QCOMPARE(model.displayText(r, c), text);
                QCOMPARE(shot.rows[r][c], text);
                sum += v.toDouble();
            }
            if (model.columns()[c].footer == ListColumn::Footer::Sum) {
                QCOMPARE(model.footerText(c), Rounding::Text2(sum));
                QCOMPARE(shot.footers.value(0).value(c), Rounding::Text2(sum));
            }
        }
    }

    // The printed page holds every figure of the rows as the driver read them.
    void printedFigures_data()
    {
        QTest::addColumn<int>("no");
        QTest::newRow("report 1: bills of the day") << 1;
        QTest::newRow("report 33: services per employee") << 33;
    }
    void printedFigures()
    {
        QFETCH(int, no);
        Shop s;
        const Reports::ReportDef &def = Reports::Find(no);
        const Reports::Prepared p = Reports::Prepare(s.shop.dm, no, DayConditions(def));
        QVERIFY2(p.ok, qPrintable(p.message));
        ReportModel model(s.shop.db());
        model.load(p.statement, 50, def.footerSums);
        const QList<QVariantList> want = DriverRows(s.shop.db(), p.statement);
        QVERIFY(!want.isEmpty());
        GridSnapshot expected = model.snapshot();
        for (int r = 0; r < want.size(); ++r)
            for (int c = 0; c < model.columnCount(); ++c) {
                const QVariant &v = want[r][int(model.fieldNames().indexOf(model.columns()[c].field))];
                expected.rows[r][c] = v.isNull() ? QString() : v.toString();
            }
        QCOMPARE(model.snapshot().rows, expected.rows);
        const QString file = s.shop.file(QStringLiteral("rows.pdf"));
        {
            QPdfWriter pdf(file);
            GridPrintLayout layout(model.snapshot(), {def.title, {}, {}, {}, {}}, {});
            layout.paginate(&pdf);
            QVERIFY(layout.print(&pdf));
        }
        const QString text = PdfText::Read(file);
        QVERIFY(!text.isEmpty());
        QVERIFY2(PdfText::FirstCutFigure(expected, text).isEmpty(), qPrintable(PdfText::FirstCutFigure(expected, text)));
    }
};

SALON_TEST_MAIN(TestReportRows)
#include "tst_report_rows.moc"
