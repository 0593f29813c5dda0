// Printing and exporting a grid: the page layout rendered to PDF, and the
// .xlsx file read back by an independent reader.
#include "core/GridPrint.h"
#include "core/XlsxExport.h"
#include "support/TestSupport.h"

#include <QPdfWriter>
#include <QProcess>

namespace {
GridSnapshot sampleGrid(int rows)
{
    GridSnapshot g;
    g.titles = {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("提成|员工1"),
                QStringLiteral("提成|员工2"), QStringLiteral("ID")};
    g.hidden = {false, false, false, false, true};
    g.numeric = {false, false, true, true, false};
    g.widths = {60, 120, 80, 80, 40};
    for (int i = 0; i < rows; ++i)
        g.rows << QStringList{QStringLiteral("%1").arg(i + 12, 4, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(i),
                              QStringLiteral("1.50"), QStringLiteral("2.00"), QString::number(i + 1)};
    g.footers << QStringList{QStringLiteral("合计"), QString::number(rows), QStringLiteral("%1").arg(rows * 1.5, 0, 'f', 2),
                             QString(), QString()};
    return g;
}

QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(20000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

class TestGridOutput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void printLayoutToPdf()
    {
        TempShop shop;
        const QString file = shop.file(QStringLiteral("grid.pdf"));
        GridPrintLayout layout(sampleGrid(120),
                               {QStringLiteral("会员列表"), QStringLiteral("店名：丽人美发"),
                                QStringLiteral("打印日期：2024-03-01"), QStringLiteral("操作人员：admin 打印日期：2024-03-01"),
                                QString()},
                               {QMarginsF(10, 10, 10, 10)});
        QPdfWriter pdf(file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        const int pages = layout.paginate(&pdf);
        QVERIFY(pages >= 2);
        QVERIFY(layout.print(&pdf));
        const QString text = pdfText(file);
        QVERIFY2(text.contains(QStringLiteral("会员列表")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("店名：丽人美发")));
        QVERIFY(text.contains(QStringLiteral("操作人员：admin 打印日期：2024-03-01")));
        QVERIFY(text.contains(QStringLiteral("会员119")));
        QVERIFY(text.contains(QStringLiteral("180.00"))); // footer sum on the last page
        QCOMPARE(text.count(QStringLiteral("会员列表")), pages); // the title heads every page
        QCOMPARE(text.count(QStringLiteral("店名：丽人美发")), 1); // header lines only once
    }

    void marginsFromIni_data()
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<double>("expected");
        QTest::newRow("missing") << QString() << 0.0;
        QTest::newRow("decimal") << "10.5" << 10.5;
        QTest::newRow("not a number") << "abc" << 0.0;
    }
    void marginsFromIni()
    {
        QFETCH(QString, top);
        QFETCH(double, expected);
        TempShop shop;
        if (!top.isNull()) GridPrintLayout::SaveMarginsToIni(top, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"));
        const QMarginsF m = GridPrintLayout::MarginsFromIni();
        QCOMPARE(m.top(), expected);
        if (!top.isNull()) QCOMPARE(m.right(), 3.0);
    }

    void exportReadBack()
    {
        TempShop shop;
        const QString file = shop.file(QStringLiteral("会员列表_240301.xlsx"));
        QString error;
        QVERIFY(XlsxExport::Write(file, sampleGrid(3),
                                  {QStringLiteral("会员列表"), QStringLiteral("店名：丽人美发"), QStringLiteral("打印日期：2024-03-01"),
                                   QStringLiteral("制表人：admin 打印日期：2024-03-01")},
                                  &error));
        // Read back with openpyxl: every cell as "row,col=value" plus the merged ranges.
        const char *script = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print('sheet=' + ws.title)
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            print('%d,%d=%s|%s' % (c.row, c.column, c.value, c.number_format))
print('merged=' + ' '.join(sorted(str(r) for r in ws.merged_cells.ranges)))
)";
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(p.exitCode() == 0, qPrintable(QString::fromUtf8(p.readAllStandardError())));
        const QStringList lines = out.split(QLatin1Char('\n'));
        auto has = [&](const char *line) { return lines.contains(QString::fromUtf8(line)); };
        QVERIFY(has("sheet=会员列表"));
        QVERIFY(has("1,1=会员列表|General"));
        QVERIFY(has("2,1=店名：丽人美发|General"));
        QVERIFY(has("3,1=打印日期：2024-03-01|General"));
        QVERIFY(has("4,3=提成|General"));   // upper title over two columns
        QVERIFY(has("4,1=编码|@"));         // single-level titles in the first title row
        QVERIFY(has("5,3=员工1|@"));
        QVERIFY(has("5,4=员工2|@"));
        QVERIFY(has("6,1=0012|@"));         // data from row 6, text keeps its zeros
        QVERIFY(has("6,2=会员0|@"));
        QVERIFY(has("8,5=3|@"));            // the hidden ID column is exported too
        QVERIFY(has("9,1=合计|@"));         // footer row after the data
        QVERIFY(has("10,1=制表人：admin 打印日期：2024-03-01|General"));
        QVERIFY2(out.contains(QStringLiteral("C4:D4")), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("A1:E1")));
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("plain") << "会员列表" << "会员列表";
        QTest::newRow("forbidden characters") << "收入/支出[明细]:?*" << "收入_支出_明细____";
        QTest::newRow("too long") << QString(40, QLatin1Char('x')) << QString(31, QLatin1Char('x'));
        QTest::newRow("empty") << "" << "Sheet1";
    }
    void sheetNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, sheet);
        QCOMPARE(XlsxExport::SafeSheetName(title), sheet);
    }

    void unwritableFileGivesReason()
    {
        QString error;
        QVERIFY(!XlsxExport::Write(QStringLiteral("/nonexistent-folder/x.xlsx"), sampleGrid(1), {}, &error));
        QVERIFY(error.startsWith(QStringLiteral("文件无法写入：")));
    }
};

SALON_TEST_MAIN(TestGridOutput)
#include "tst_grid_output.moc"
