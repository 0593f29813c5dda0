// One stored amount, one text: the money cell of a ticket, a grid's money
// cell and its footer sum, the spreadsheet export and the printed page show
// the same cents for amounts that lie half-way between two cents as the shop
// reads them (2.675, stored as 2.67499999...).
#include "core/GridPrint.h"
#include "core/ListModel.h"
#include "core/Rounding.h"
#include "core/TicketRender.h"
#include "core/XlsxExport.h"
#include "support/PdfText.h"
#include "support/TestShop.h"

#include <QImage>
#include <QPdfWriter>
#include <QProcess>

namespace {
// The cells of the first data row of an exported sheet (row 6: title, two
// subtitles, one title row) as "value|number format", read by openpyxl.
QStringList exportedRow(const QString &file)
{
    const char *script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for c in ws[5]:
    print('%s|%s' % (c.value, c.number_format))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

class TestMoneyTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void oneTextEverywhere_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("2.675") << 2.675 << "2.68";
        QTest::newRow("0.125") << 0.125 << "0.13";
        QTest::newRow("1.005") << 1.005 << "1.01";
        QTest::newRow("-2.675") << -2.675 << "-2.68";
        QTest::newRow("16.675") << 16.675 << "16.68";
    }
    void oneTextEverywhere()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        TestShop shop;

        // The one routine and its shorthand.
        QCOMPARE(Rounding::ShownText(amount, Rounding::MoneyFormat), text);
        QCOMPARE(Rounding::Text2(amount), text);

        // A ticket's money cell, and the ticket as laid out.
        QCOMPARE(Ticket::CellText(amount, true), text);
        Ticket::Document doc;
        const Ticket::ParseResult parsed = Ticket::Parse(QStringLiteral(
            "SALON-TICKET 1\npage 1\ntable frxDB_FWCPS\n  column FW | 项目\n  column CP_HJ right money | 金额\nend\n"));
        QVERIFY2(parsed.ok(), qPrintable(parsed.errors.join(QLatin1Char(' '))));
        doc.tmpl = parsed.tmpl;
        doc.data.dataSets[QStringLiteral("frxDB_FWCPS")].fields = {QStringLiteral("FW"), QStringLiteral("CP_HJ")};
        doc.data.dataSets[QStringLiteral("frxDB_FWCPS")].rows << QVariantList{QStringLiteral("精剪"), amount};
        QImage device(1, 1, QImage::Format_RGB32);
        QVERIFY2(Ticket::Layout(doc, &device).texts(0).contains(text),
                 qPrintable(Ticket::Layout(doc, &device).texts(0).join(QLatin1Char(' '))));

        // A grid: a money column, one in "#,##0.00", each with its footer sum.
        shop.exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT, AMT REAL)"));
        shop.exec(QStringLiteral("INSERT INTO T (ID, NAME, AMT) VALUES (1, '精剪', ?)"), {amount});
        ListModel model(shop.db(), QStringLiteral("T"));
        ListColumn grouped = ListColumn::Money(QStringLiteral("AMT"), QStringLiteral("金额2"));
        grouped.numberFormat = QStringLiteral("#,##0.00");
        model.setColumns({ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("项目")).foot(QStringLiteral("合计")),
                          ListColumn::Money(QStringLiteral("AMT"), QStringLiteral("金额")).sum(), grouped.sum()});
        model.setQuery(QStringLiteral("SELECT * FROM T"));
        for (int c : {1, 2}) {
            QCOMPARE(model.displayText(0, c), text);
            QCOMPARE(model.footerText(c), text);
        }
        const GridSnapshot grid = model.snapshot();
        QCOMPARE(grid.rows.value(0).value(1), text);
        QCOMPARE(grid.footers.value(0).value(1), text);

        // The export: the cell holds the text as shown, kept as text.
        const QString sheet = shop.file(QStringLiteral("money.xlsx"));
        QString error;
        QVERIFY2(XlsxExport::Write(sheet, grid, {QStringLiteral("金额"), QString(), QString(), QString()}, &error), qPrintable(error));
        const QStringList cells = exportedRow(sheet);
        QCOMPARE(cells.value(1), text + QStringLiteral("|@"));
        QCOMPARE(cells.value(2), text + QStringLiteral("|@"));

        // The printed page.
        const QString pdfFile = shop.file(QStringLiteral("money.pdf"));
        {
            GridPrintLayout::Options options;
            options.marginsMm = QMarginsF(10, 10, 10, 10);
            GridPrintLayout layout(grid, {QStringLiteral("金额"), QString(), QString(), QString(), QString()}, options);
            QPdfWriter pdf(pdfFile);
            pdf.setPageSize(QPageSize(QPageSize::A4));
            QVERIFY(layout.paginate(&pdf) == 1);
            QVERIFY(layout.print(&pdf));
        }
        const QString printed = PdfText::Read(pdfFile);
        QVERIFY2(printed.count(text) == 4, qPrintable(printed)); // two cells, two footers
    }
};

SALON_TEST_MAIN(TestMoneyTexts)
#include "tst_money_texts.moc"
