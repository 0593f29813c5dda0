// Printing and exporting a grid: the page layout rendered to PDF, and the
// .xlsx file read back by an independent reader.
#include "core/GridPrint.h"
#include "core/ListModel.h"
#include "core/WorkFolder.h"
#include "core/XlsxExport.h"
#include "members/MemberImportSheet.h"
#include "support/PdfText.h"
#include "support/TestShop.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <cmath>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Every worksheet of a workbook read back by the import's reader: its name
// and, by row, the texts of the first `columns` cells.
struct Workbook
{
    QStringList names;
    QList<QList<QStringList>> sheets;
};

std::optional<Workbook> ReadWorkbook(const QString &file, int columns, QString *error)
{
    Workbook book;
    for (int index = 0; index == 0 || index < book.names.size(); ++index) {
        const auto sheet = MemberImportSheet::ReadSheet(file, index, index == 0 ? &book.names : nullptr, error);
        if (!sheet) return std::nullopt;
        QList<QStringList> rows;
        for (int r = 1; r <= sheet->lastUsedRow(); ++r) {
            QStringList texts;
            for (int c = 1; c <= columns; ++c) texts << sheet->cell(r, c).text;
            rows << texts;
        }
        book.sheets << rows;
    }
    return book;
}

// Every sheet of a workbook as openpyxl reads it: its name, its rows (the
// cells' values as texts, "" for none) and its merged ranges.
QJsonArray OpenpyxlSheets(const QString &file, QString *error)
{
    const char *script = R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    rows = [['' if c.value is None else str(c.value) for c in row] for row in ws.iter_rows()]
    out.append({'name': ws.title, 'rows': rows, 'merged': sorted(str(r) for r in ws.merged_cells.ranges)})
print(json.dumps(out))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

QStringList Texts(const QJsonValue &row)
{
    QStringList texts;
    for (const QJsonValue &v : row.toArray()) texts << v.toString();
    return texts;
}

// A grid far wider than a page: an order number, a long remark, then
// amounts, counts and dates under short titles, and a total row.
GridSnapshot wideGrid()
{
    GridSnapshot g;
    g.titles = {QStringLiteral("单号"), QStringLiteral("备注")};
    for (int c = 0; c < 6; ++c) g.titles << QStringLiteral("金额%1").arg(c + 1);
    g.titles << QStringLiteral("日期");
    for (int c = 0; c < g.titles.size(); ++c) {
        g.hidden << false;
        g.numeric << (c >= 2 && c < 8);
        g.widths << (c == 1 ? 400 : 50); // as the screen left them: the remark dragged wide
    }
    for (int r = 0; r < 12; ++r) {
        QStringList row = {QStringLiteral("XS2024031500%1").arg(r + 10),
                           QStringLiteral("顾客要求下次预约同一位发型师并提前准备好染膏第%1号").arg(r)};
        for (int c = 0; c < 6; ++c) row << QString::number(1265.5 * (c + 1) + r * 7.25, 'f', 2);
        row << QStringLiteral("2024-03-15 10:%1:00").arg(r + 10);
        g.rows << row;
    }
    QStringList total = {QStringLiteral("合计"), QString()};
    for (int c = 0; c < 6; ++c) total << QStringLiteral("-%1").arg(390 + c);
    total << QString();
    g.footers << total;
    return g;
}

// The lowest pixel row with ink between x `left` and `right`; -1 for none.
int lowestInk(const QImage &page, int left, int right)
{
    for (int y = page.height() - 1; y >= 0; --y)
        for (int x = left; x < right; ++x)
            if (PdfText::IsInk(page.pixel(x, y))) return y;
    return -1;
}

// The stretches of ink along pixel row y between `left` and `right`.
int inkRuns(const QImage &page, int y, int left, int right)
{
    int runs = 0;
    bool inside = false;
    for (int x = left; x < right; ++x) {
        const bool ink = PdfText::IsInk(page.pixel(x, y));
        if (ink && !inside) ++runs;
        inside = ink;
    }
    return runs;
}

int inkCount(const QImage &page, int y, int left, int right)
{
    int count = 0;
    for (int x = left; x < right; ++x) count += PdfText::IsInk(page.pixel(x, y));
    return count;
}

// Prints the layout to an A4 PDF with 10 mm margins; the number of pages.
int printA4(const QString &file, const GridSnapshot &grid, const GridPrintLayout::Options &options,
            const GridTexts &texts = {QStringLiteral("会员列表"), QStringLiteral("店名：丽人美发"), QString(), QString(),
                                      QString()})
{
    GridPrintLayout layout(grid, texts, options);
    QPdfWriter pdf(file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF());
    const int pages = layout.paginate(&pdf);
    return layout.print(&pdf) ? pages : -1;
}

// A small disk: a tmpfs of `kb` KiB mounted on a fresh folder for the life
// of the object (only where this user may mount one).
class SmallDisk
{
public:
    explicit SmallDisk(int kb)
    {
        m_path = m_dir.filePath(QStringLiteral("disk"));
        QDir().mkpath(m_path);
        const QByteArray options = "size=" + QByteArray::number(kb) + "k";
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted) ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
};

QByteArray bytesOfFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every name under a folder, its hidden ones and those in its subfolders too.
QStringList everythingUnder(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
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
        const QString text = PdfText::Read(file);
        QVERIFY2(text.contains(QStringLiteral("会员列表")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("店名：丽人美发")));
        QVERIFY(text.contains(QStringLiteral("操作人员：admin 打印日期：2024-03-01")));
        QVERIFY(text.contains(QStringLiteral("会员119")));
        QVERIFY(text.contains(QStringLiteral("180.00"))); // footer sum on the last page
        QCOMPARE(text.count(QStringLiteral("会员列表")), pages); // the title heads every page
        QCOMPARE(text.count(QStringLiteral("店名：丽人美发")), 1); // header lines only once
    }

    // A grid wider than the page, laid out by each page setup: the figures
    // are whole; fitted, the table is as wide as the page at most; without
    // fitting, the columns that do not fit continue on following pages.
    void wideGridOnEachSetup_data()
    {
        QTest::addColumn<bool>("fit");
        QTest::addColumn<bool>("scaleWhole");
        QTest::addColumn<bool>("optimal");
        QTest::newRow("scale the whole table") << true << true << true;
        QTest::newRow("change column widths") << true << false << true;
        QTest::newRow("not fitted") << false << true << true;
        QTest::newRow("scale, screen widths") << true << true << false;
        QTest::newRow("change widths, screen widths") << true << false << false;
        QTest::newRow("not fitted, screen widths") << false << true << false;
    }
    void wideGridOnEachSetup()
    {
        QFETCH(bool, fit);
        QFETCH(bool, scaleWhole);
        QFETCH(bool, optimal);
        TempShop shop;
        const QString file = shop.file(QStringLiteral("wide.pdf"));
        const GridSnapshot grid = wideGrid();
        GridPrintLayout::Options options{QMarginsF(10, 10, 10, 10)};
        options.fitToWidth = fit;
        options.scaleWhole = scaleWhole;
        options.optimalWidths = optimal;
        GridPrintLayout layout(grid, {QStringLiteral("宽表"), QStringLiteral("店名：丽人美发"), QString(), QString(), QString()},
                               options);
        QPdfWriter pdf(file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        const int pages = layout.paginate(&pdf);
        QVERIFY(layout.print(&pdf));
        const QString text = PdfText::Read(file);
        QVERIFY2(PdfText::FirstCutFigure(grid, text).isEmpty(), qPrintable(PdfText::FirstCutFigure(grid, text)));
        for (const QString &title : grid.titles) QVERIFY2(text.contains(title), qPrintable(title));

        const double available = pdf.width() - 20 / 25.4 * pdf.logicalDpiX();
        double total = 0;
        for (double w : layout.widths()) total += w;
        if (fit) {
            QCOMPARE(layout.bands().size(), 1);
            QCOMPARE(pages, 1);
            QVERIFY2(std::abs(total - available) < 1, qPrintable(QString::number(total))); // spans the page
            // Scaling shrinks the font with the widths; narrowed columns keep
            // the font while the figures fit and shorten the remark visibly.
            QCOMPARE(layout.scale() < 1, scaleWhole);
            QCOMPARE(text.contains(QStringLiteral("…")), !scaleWhole);
        } else {
            QCOMPARE(layout.scale(), 1.0);
            QVERIFY(layout.bands().size() > 1);
            QCOMPARE(pages, int(layout.bands().size()));
            QList<int> printed;
            for (const QList<int> &band : layout.bands()) printed << band;
            QCOMPARE(printed.size(), grid.columnCount());
            QCOMPARE(text.count(QStringLiteral("宽表")), pages); // the title heads every page
            QCOMPARE(text.count(QStringLiteral("店名：丽人美发")), 1);
        }
    }

    // Columns narrowed until their figures alone are wider than the page:
    // the table is scaled down rather than a figure cut.
    void narrowedColumnsScaleWhenFiguresDoNotFit()
    {
        TempShop shop;
        GridSnapshot grid = wideGrid();
        for (int c = 0; c < 12; ++c) {
            grid.titles << QStringLiteral("另%1").arg(c);
            grid.hidden << false;
            grid.numeric << true;
            grid.widths << 50;
            for (QStringList &row : grid.rows) row << QStringLiteral("987654.32");
            grid.footers[0] << QStringLiteral("1234567.89");
        }
        GridPrintLayout::Options options{QMarginsF(0, 0, 0, 0)};
        options.scaleWhole = false;
        GridPrintLayout layout(grid, {QStringLiteral("宽表"), QString(), QString(), QString(), QString()}, options);
        const QString file = shop.file(QStringLiteral("narrow.pdf"));
        QPdfWriter pdf(file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QCOMPARE(layout.paginate(&pdf), 1);
        QVERIFY(layout.print(&pdf));
        QVERIFY(layout.scale() < 1);
        const QString text = PdfText::Read(file);
        QVERIFY2(PdfText::FirstCutFigure(grid, text).isEmpty(), qPrintable(text.left(2000)));
    }

    // "延长表格线": on the last page the column rules run on below the last
    // row down to the foot of the page (the footer row standing at the
    // foot); without it the table ends with the rule under its last row and
    // the page below stays blank.
    void stretchRulesToTheFoot_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("stretch");
        QTest::newRow("one page, stretched") << 3 << true;
        QTest::newRow("one page, not stretched") << 3 << false;
        QTest::newRow("last of two pages, stretched") << 60 << true;
        QTest::newRow("last of two pages, not stretched") << 60 << false;
    }
    void stretchRulesToTheFoot()
    {
        QFETCH(int, rows);
        QFETCH(bool, stretch);
        TempShop shop;
        const QString file = shop.file(QStringLiteral("stretch.pdf"));
        GridPrintLayout::Options options{QMarginsF(10, 10, 10, 10)};
        options.stretchRows = stretch;
        const int pages = printA4(file, sampleGrid(rows), options);
        QCOMPARE(pages, rows > 40 ? 2 : 1);
        const QImage page = PdfText::Page(file, pages);
        QVERIFY(!page.isNull());
        QCOMPARE(page.size(), QSize(595, 842)); // A4 at 72 dpi
        const int margin = 29, left = margin - 2, right = page.width() - margin + 2;
        const int foot = page.height() - margin; // the foot of the printable area
        const int lowest = lowestInk(page, left, right);
        const int deep = page.height() * 8 / 10; // far below the last row of either grid
        if (stretch) {
            // The four printed columns keep their five rules down there, and
            // the table (its footer row last) reaches to the foot less the
            // room of the two footer lines.
            int ruled = 0; // pixel rows crossed by the rules alone, between the empty rows' lines
            for (int y = deep; y < deep + 20; ++y) ruled += inkRuns(page, y, left, right) == 5;
            QVERIFY2(ruled > 5, qPrintable(QString::number(ruled)));
            QVERIFY2(lowest > foot - 60 && lowest <= foot + 1, qPrintable(QString::number(lowest)));
        } else {
            for (int y = deep; y < deep + 20; ++y) QCOMPARE(inkRuns(page, y, left, right), 0);
            QVERIFY2(lowest < page.height() / 2, qPrintable(QString::number(lowest)));
            // The lowest ink is the rule under the last row, across the table.
            QVERIFY(inkCount(page, lowest, left, right) > (right - left) * 9 / 10);
        }
    }

    // "彩色打印": with it the rows keep the grid's text and background
    // colours; without it the page is black on white.
    void colourPrinting_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::newRow("in colour") << true;
        QTest::newRow("black on white") << false;
    }
    void colourPrinting()
    {
        QFETCH(bool, colour);
        TempShop shop;
        GridSnapshot grid = sampleGrid(4);
        grid.colours.insert(1, {CellColours{QColor(Qt::red), QColor()}});
        QList<CellColours> cells(grid.columnCount());
        cells[1].background = QColor(120, 200, 255);
        grid.colours.insert(2, cells);
        const QString file = shop.file(QStringLiteral("colour.pdf"));
        GridPrintLayout::Options options{QMarginsF(10, 10, 10, 10)};
        options.colour = colour;
        QCOMPARE(printA4(file, grid, options), 1);
        const QImage page = PdfText::Page(file, 1, 100);
        QVERIFY(!page.isNull());
        int red = 0, blue = 0, other = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QRgb px = page.pixel(x, y);
                if (!PdfText::IsColoured(px)) continue;
                if (PdfText::IsReddish(px)) ++red;
                else if (qRed(px) < 150 && qGreen(px) > 170 && qBlue(px) > 230) ++blue;
                else ++other;
            }
        }
        if (colour) {
            QVERIFY2(red > 20, qPrintable(QString::number(red)));   // the red row's texts
            QVERIFY2(blue > 500, qPrintable(QString::number(blue))); // the coloured cell
        } else {
            QCOMPARE(red + blue + other, 0);
        }
    }

    void figures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("figure");
        QTest::newRow("amount") << "1265.00" << true;
        QTest::newRow("negative") << "-32.5" << true;
        QTest::newRow("thousands") << "1,265.00" << true;
        QTest::newRow("percent") << "85%" << true;
        QTest::newRow("date and time") << "2024-03-15 10:00:00" << true;
        QTest::newRow("bill number") << "XS20240315000012" << true;
        QTest::newRow("card") << "8001" << true;
        QTest::newRow("chinese with a digit") << "十次卡2" << false;
        QTest::newRow("no digit") << "admin" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("words") << "call 1 at 3 pm" << false;
    }
    void figures()
    {
        QFETCH(QString, text);
        QFETCH(bool, figure);
        QCOMPARE(GridPrintLayout::IsFigure(text), figure);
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
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("plain") << "会员列表" << 1 << "会员列表";
        QTest::newRow("forbidden characters") << "收入/支出[明细]:?*" << 1 << "收入_支出_明细____";
        QTest::newRow("too long") << QString(40, QLatin1Char('x')) << 1 << QString(31, QLatin1Char('x'));
        QTest::newRow("empty") << "" << 1 << "Sheet1";
        QTest::newRow("second sheet") << "员工服务业绩明细表" << 2 << "员工服务业绩明细表 (2)";
        QTest::newRow("second sheet of a long title") << QString(40, QLatin1Char('x')) << 2
                                                       << QString(27, QLatin1Char('x')) + " (2)";
        QTest::newRow("second sheet without a title") << "" << 2 << "Sheet1 (2)";
        QTest::newRow("apostrophes inside spaces") << " 'abc' " << 1 << "abc";
        QTest::newRow("apostrophe at the cut") << QString(30, QLatin1Char('x')) + "'yz" << 1
                                               << QString(30, QLatin1Char('x'));
        QTest::newRow("character cut in half") << QString(30, QLatin1Char('x')) + "😀" << 1
                                               << QString(30, QLatin1Char('x'));
    }
    void sheetNames()
    {
        QFETCH(QString, title);
        QFETCH(int, part);
        QFETCH(QString, sheet);
        QCOMPARE(XlsxExport::SafeSheetName(title, part), sheet);
    }

    // More records than a worksheet holds (its size made small here): they
    // continue on further worksheets, each beginning with the title rows
    // again, and the footer rows and footer line stand together on the last.
    void exportBeyondOneSheet_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("sheetRows");
        QTest::addColumn<QList<int>>("recordsBySheet");
        // Five title rows (title, two subtitles, two levels of column
        // titles), one footer row and the footer line.
        QTest::newRow("one sheet filled exactly") << 3 << 10 << QList<int>{3};
        QTest::newRow("footer block on a sheet of its own") << 5 << 10 << QList<int>{5, 0};
        QTest::newRow("footer block kept whole") << 4 << 10 << QList<int>{4, 0};
        QTest::newRow("three sheets") << 12 << 10 << QList<int>{5, 5, 2};
        QTest::newRow("smallest sheet") << 3 << 7 << QList<int>{2, 1, 0};
        QTest::newRow("the real sheet size") << 3 << XlsxExport::SheetRows << QList<int>{3};
    }
    void exportBeyondOneSheet()
    {
        QFETCH(int, records);
        QFETCH(int, sheetRows);
        QFETCH(QList<int>, recordsBySheet);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("员工服务业绩明细表.xlsx"));
        const GridSnapshot grid = sampleGrid(records);
        const XlsxExport::Texts texts{QStringLiteral("员工服务业绩明细表"), QStringLiteral("店名：丽人美发"),
                                      QStringLiteral("统计日期：2020-01-01 到 2024-12-31"),
                                      QStringLiteral("制表人：admin 打印日期：2025-01-01")};
        QString error;
        QList<int> progressed;
        QVERIFY2(XlsxExport::Write(file, grid, texts, &error, [&](int done, int) { progressed << done; }, sheetRows),
                 qPrintable(error));
        // The records written, then the packing, to twice the records.
        QVERIFY(progressed.contains(records));
        QCOMPARE(progressed.value(progressed.size() - 1), 2 * records);
        QVERIFY(std::is_sorted(progressed.begin(), progressed.end()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("员工服务业绩明细表.xlsx")});

        const auto book = ReadWorkbook(file, 5, &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheets.size(), recordsBySheet.size());
        QList<QStringList> data;
        for (int i = 0; i < book->sheets.size(); ++i) {
            const QList<QStringList> &rows = book->sheets[i];
            const bool last = i == book->sheets.size() - 1;
            QCOMPARE(book->names[i], i == 0 ? texts.title : texts.title + QStringLiteral(" (%1)").arg(i + 1));
            QCOMPARE(rows.size(), 5 + recordsBySheet[i] + (last ? 2 : 0));
            QVERIFY(rows.size() <= sheetRows);
            QCOMPARE(rows[0].value(0), texts.title);
            QCOMPARE(rows[1].value(0), texts.subTitle1);
            QCOMPARE(rows[2].value(0), texts.subTitle2);
            QCOMPARE(rows[3], (QStringList{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("提成"),
                                           QString(), QStringLiteral("ID")}));
            QCOMPARE(rows[4], (QStringList{QString(), QString(), QStringLiteral("员工1"), QStringLiteral("员工2"),
                                           QString()}));
            data << rows.mid(5, recordsBySheet[i]);
            if (last) {
                QCOMPARE(rows[rows.size() - 2], (QStringList{QStringLiteral("合计"), QString::number(records),
                                                             QStringLiteral("%1").arg(records * 1.5, 0, 'f', 2),
                                                             QString(), QString()}));
                QCOMPARE(rows.last(), (QStringList{texts.footer, QString(), QString(), QString(), QString()}));
            }
        }
        QCOMPARE(data, grid.rows);
    }

    // An export read from a list as it is written (the list's store, its
    // texts as the grid shows them), beyond one sheet: every record once,
    // in order, the title rows and their merged cells on every sheet, the
    // footer row and line on the last. Read back by openpyxl.
    void exportStreamsAListBeyondOneSheet()
    {
        TestShop shop;
        shop.exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, BM TEXT, NAME TEXT, AMOUNT REAL, QTY INTEGER)"));
        QList<QStringList> expected;
        for (int i = 0; i < 23; ++i) {
            const QVariant name = i == 4 ? QVariant() : QVariant(QStringLiteral("会员%1 & <b>").arg(i));
            shop.exec(QStringLiteral("INSERT INTO T (BM, NAME, AMOUNT, QTY) VALUES (?, ?, ?, ?)"),
                      {QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), name, 0.1 * i + 1.005, i * 1000});
        }
        ListModel model(shop.db(), QStringLiteral("T"));
        model.setColumns({ListColumn::Text(QStringLiteral("BM"), QStringLiteral("编码")).count(),
                          ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("名称")),
                          ListColumn::Money(QStringLiteral("AMOUNT"), QStringLiteral("金额|合计")).sum(),
                          ListColumn::Text(QStringLiteral("AMOUNT"), QStringLiteral("金额|原值")),
                          ListColumn::Text(QStringLiteral("QTY"), QStringLiteral("数量"))});
        model.setQuery(QStringLiteral("SELECT * FROM T ORDER BY ID"));
        const GridSnapshot copied = model.snapshot();
        const GridSnapshot view = model.rowsView();
        QVERIFY(view.reader);
        QCOMPARE(view.rowCount(), qsizetype(23));

        const QString file = shop.file(QStringLiteral("明细.xlsx"));
        const XlsxExport::Texts texts{QStringLiteral("明细"), QStringLiteral("店名：丽人美发"), QStringLiteral("统计日期：2024"),
                                      QStringLiteral("制表人：admin")};
        QString error;
        QVERIFY2(XlsxExport::Write(file, view, texts, &error, {}, 12), qPrintable(error));
        const QJsonArray sheets = OpenpyxlSheets(file, &error);
        QVERIFY2(!sheets.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 4); // 7 records a sheet (5 title rows), the footer block on a fourth
        QList<QStringList> data;
        for (int i = 0; i < sheets.size(); ++i) {
            const QJsonObject sheet = sheets[i].toObject();
            const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
            const bool last = i == sheets.size() - 1;
            QCOMPARE(sheet[QStringLiteral("name")].toString(), i == 0 ? texts.title : texts.title + QStringLiteral(" (%1)").arg(i + 1));
            QCOMPARE(Texts(rows[0]).value(0), texts.title);
            QCOMPARE(Texts(rows[1]).value(0), texts.subTitle1);
            QCOMPARE(Texts(rows[2]).value(0), texts.subTitle2);
            QCOMPARE(Texts(rows[3]), (QStringList{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("金额"),
                                                  QString(), QStringLiteral("数量")}));
            QCOMPARE(Texts(rows[4]).mid(2, 2), (QStringList{QStringLiteral("合计"), QStringLiteral("原值")}));
            QStringList merged = {QStringLiteral("A1:E1"), QStringLiteral("A2:E2"), QStringLiteral("A3:E3"),
                                  QStringLiteral("C4:D4")};
            const int records = int(rows.size()) - 5 - (last ? 2 : 0);
            for (int r = 5; r < 5 + records; ++r) data << Texts(rows[r]);
            if (last) {
                merged << QStringLiteral("A%1:E%1").arg(rows.size());
                QCOMPARE(Texts(rows[rows.size() - 2]), copied.footers.first());
                QCOMPARE(Texts(rows[rows.size() - 1]).value(0), texts.footer);
            }
            QStringList found;
            for (const QJsonValue &m : sheet[QStringLiteral("merged")].toArray()) found << m.toString();
            merged.sort();
            QCOMPARE(found, merged);
        }
        QCOMPARE(data, copied.rows);
        QCOMPARE(data[4][1], QString()); // a null name is an empty cell
        QCOMPARE(data[3][0], QStringLiteral("0003"));
    }

    // A title whose own end reads like a later sheet's: the second sheet
    // takes a name of its own, and the export goes through.
    void sheetNamesStayUnique()
    {
        QTemporaryDir dir;
        const QString title = QString(27, QChar(0x8868)) + QStringLiteral(" (2)"); // 31 characters
        QString error;
        const QString file = dir.filePath(QStringLiteral("x.xlsx"));
        QVERIFY2(XlsxExport::Write(file, sampleGrid(5), {title, {}, {}, {}}, &error, {}, 10), qPrintable(error));
        const QJsonArray sheets = OpenpyxlSheets(file, &error);
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].toObject()[QStringLiteral("name")].toString(), title);
        QCOMPARE(sheets[1].toObject()[QStringLiteral("name")].toString(), QString(26, QChar(0x8868)) + QStringLiteral(" (2)"));
        QCOMPARE(XlsxExport::SafeSheetName(QStringLiteral("Abc"), 1, {QStringLiteral("ABC")}), QStringLiteral("Ab"));
    }

    // A read-only file is refused with a word and kept; a link is written
    // through to its target (dangling or not) and stays a link.
    void readOnlyFilesAndLinks()
    {
        QTemporaryDir dir;
        auto put = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
        };
        auto bytesOf = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QString error;
        const QString readOnly = dir.filePath(QStringLiteral("ro.xlsx"));
        QVERIFY(put(readOnly, "before"));
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(!XlsxExport::Write(readOnly, sampleGrid(3), {}, &error));
        QCOMPARE(error, XlsxExport::ReadOnlyText(readOnly));
        QCOMPARE(bytesOf(readOnly), QByteArray("before"));

        const QString target = dir.filePath(QStringLiteral("real.xlsx"));
        const QString link = dir.filePath(QStringLiteral("link.xlsx"));
        QVERIFY(put(target, "before"));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link(target, link));
        QVERIFY2(XlsxExport::Write(link, sampleGrid(3), {}, &error), qPrintable(error));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QVERIFY(bytesOf(target).startsWith("PK"));
        QCOMPARE(QFile::permissions(target) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

        const QString dangling = dir.filePath(QStringLiteral("dangling.xlsx"));
        const QString later = dir.filePath(QStringLiteral("later.xlsx"));
        QVERIFY(QFile::link(later, dangling));
        QVERIFY2(XlsxExport::Write(dangling, sampleGrid(3), {}, &error), qPrintable(error));
        QVERIFY(QFileInfo(dangling).isSymLink());
        QVERIFY(bytesOf(later).startsWith("PK"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 5);
    }

    // An export whose memory runs out, at every point from the first
    // allocation on (a child process whose address space is limited a
    // little beyond what it holds): it ends with the memory message and the
    // file as it was, or with the whole workbook; never with a crash.
    void exportOutOfMemory()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer reserves the address space itself");
#endif
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.xlsx"));
        const GridSnapshot grid = sampleGrid(30000);
        const XlsxExport::Texts texts{QStringLiteral("会员列表"), {}, {}, {}};
        int memory = 0, written = 0;
        for (const int mb : {0, 8, 16, 30, 33, 34, 36, 40, 48, 64, 128}) {
            {
                QFile old(file);
                QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate) && old.write("before") == 6);
            }
            int channel[2];
            QVERIFY(pipe(channel) == 0);
            const pid_t child = fork();
            if (child == 0) {
                ::close(channel[0]);
                QFile status(QStringLiteral("/proc/self/status"));
                qint64 kb = 0;
                if (status.open(QIODevice::ReadOnly))
                    for (const QByteArray &line : status.readAll().split('\n'))
                        if (line.startsWith("VmSize:")) kb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
                const rlimit limit{rlim_t((kb + mb * 1024) * 1024), rlim_t((kb + mb * 1024) * 1024)};
                if (kb == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
                QString error;
                const bool ok = XlsxExport::Write(file, grid, texts, &error, [](int, int) {});
                const QByteArray said = error.toUtf8();
                if (::write(channel[1], said.constData(), size_t(said.size())) < 0) _exit(2);
                _exit(ok ? 0 : error == XlsxExport::OutOfMemoryText() ? 3 : 4);
            }
            ::close(channel[1]);
            QByteArray said;
            char buffer[512];
            for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
            ::close(channel[0]);
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            const QString at = QStringLiteral("%1 MB: ").arg(mb);
            QVERIFY2(WIFEXITED(status), qPrintable(at + QStringLiteral("signal %1").arg(WTERMSIG(status))));
            QVERIFY2(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3, qPrintable(at + QString::fromUtf8(said)));
            QFile kept(file);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            if (WEXITSTATUS(status) == 3) {
                ++memory;
                QCOMPARE(kept.readAll(), QByteArray("before"));
            } else {
                ++written;
                QVERIFY(kept.readAll().startsWith("PK"));
            }
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("x.xlsx")});
        }
        QVERIFY(memory > 0);
        QVERIFY(written > 0);
    }

    // A sheet too small for the title rows, a record and the footer block is
    // refused before anything is written.
    void exportRefusedWhenNothingFits()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!XlsxExport::Write(dir.filePath(QStringLiteral("x.xlsx")), sampleGrid(3), {}, &error, {}, 6));
        QCOMPARE(error, QStringLiteral("表头和表尾超出一个工作表的 6 行，无法导出。"));
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // A cell the library refuses (longer than a cell holds) fails the export:
    // the file chosen is left as it was and nothing else stays behind.
    void refusedWriteLeavesTheFileAsItWas()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.xlsx"));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("before") == 6);
        }
        GridSnapshot grid = sampleGrid(3);
        grid.rows[1][1] = QString(40000, QLatin1Char('x'));
        QString error;
        QVERIFY(!XlsxExport::Write(file, grid, {}, &error));
        QVERIFY2(error.startsWith(QStringLiteral("文件无法写入：") + file), qPrintable(error));
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("before"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("x.xlsx")});
    }

    // An export to a disk too small for it, where the sheets' XML does not
    // fit, where it fits but the packing does not (the room checked first,
    // and misjudged so that the packing itself meets the full disk), with
    // and without unnamed files: each says why it failed, the earlier file
    // is byte for byte as it was and nothing else is left on the disk. The
    // same export to a disk with room reads back whole.
    void exportToAFullDisk_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("roomMisjudged");
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<QString>("said");
        for (const bool unnamed : {true, false}) {
            const char *way = unnamed ? " (unnamed file)" : " (named file)";
            QTest::addRow("the sheet's XML does not fit%s", way) << 60000 << false << unnamed << QStringLiteral("临时文件写入失败，磁盘空间可能不足");
            QTest::addRow("the packing does not fit%s", way) << 9000 << false << unnamed << QStringLiteral("磁盘空间不足：");
            for (const int rows : {9000, 12000, 16000})
                QTest::addRow("%d rows packed onto a full disk%s", rows, way) << rows << true << unnamed << QString();
        }
    }
    void exportToAFullDisk()
    {
        QFETCH(int, rows);
        QFETCH(bool, roomMisjudged);
        QFETCH(bool, unnamed);
        QFETCH(QString, said);
        TempShop shop;
        SmallDisk disk(8 * 1024);
        if (!disk.mounted()) QSKIP("this user may not mount a tmpfs");
        const QString file = disk.path() + QStringLiteral("/导出.xlsx");
        QByteArray earlier(64 * 1024, Qt::Uninitialized);
        for (char &b : earlier) b = char(QRandomGenerator::global()->generate());
        writeBytes(file, earlier);
        XlsxExport::UseUnnamedFiles = unnamed;
        if (roomMisjudged) XlsxExport::FreeSpace = [](const QString &) { return qint64(1) << 40; };
        const auto restore = qScopeGuard([] {
            XlsxExport::UseUnnamedFiles = true;
            XlsxExport::FreeSpace = nullptr;
        });
        GridSnapshot grid = sampleGrid(rows);
        for (QStringList &row : grid.rows) row[1] = row[1].repeated(20); // room for the rows, not only for their format
        QString error;
        const bool ok = XlsxExport::Write(file, grid, {QStringLiteral("会员列表"), {}, {}, QStringLiteral("制表人：admin")}, &error,
                                          [](int, int) {});
        QVERIFY2(!ok, qPrintable(QStringLiteral("said success with %1 bytes").arg(QFileInfo(file).size())));
        QVERIFY2(error.startsWith(QStringLiteral("文件无法写入：") + file), qPrintable(error));
        if (!said.isEmpty()) QVERIFY2(error.contains(said), qPrintable(error));
        QVERIFY(bytesOfFile(file) == earlier);
        QCOMPARE(everythingUnder(disk.path()), QStringList{QStringLiteral("导出.xlsx")});
        QVERIFY(!QFileInfo::exists(shop.file(QStringLiteral(".export-folders"))));
    }

    // The same exports where there is room read back whole: the sizes above
    // are ones the disk could not hold, not ones the export cannot write.
    void exportWithRoomReadsBackWhole()
    {
        TempShop shop;
        SmallDisk disk(64 * 1024);
        if (!disk.mounted()) QSKIP("this user may not mount a tmpfs");
        const QString file = disk.path() + QStringLiteral("/导出.xlsx");
        writeBytes(file, "earlier");
        GridSnapshot grid = sampleGrid(16000);
        for (QStringList &row : grid.rows) row[1] = row[1].repeated(20);
        QString error;
        QVERIFY2(XlsxExport::Write(file, grid, {QStringLiteral("会员列表"), {}, {}, QStringLiteral("制表人：admin")}, &error,
                                   [](int, int) {}),
                 qPrintable(error));
        const auto book = ReadWorkbook(file, 2, &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheets.first().size(), 5 + 16000 + 2);
        QCOMPARE(book->sheets.first().last().first(), QStringLiteral("制表人：admin"));
        QCOMPARE(everythingUnder(disk.path()), QStringList{QStringLiteral("导出.xlsx")});
    }

    // An export killed while it packs the workbook (a child process): the
    // file chosen stays as it was, and after the next start nothing else is
    // left beside it but the user's own files, also those named as a part
    // file would be.
    void exportKilledWhilePacking_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("unnamed file") << true;
        QTest::newRow("named file in the working folder") << false;
    }
    void exportKilledWhilePacking()
    {
        QFETCH(bool, unnamed);
        TempShop shop;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("导出.xlsx"));
        writeBytes(file, "earlier export");
        const QStringList users = {QStringLiteral("导出.xlsx.Ab12Cd"), QStringLiteral("导出.xlsx.x1y2z3"),
                                   QStringLiteral(".导出.xlsx.swp")};
        for (const QString &name : users) writeBytes(dir.filePath(name), name.toUtf8());
        const GridSnapshot grid = sampleGrid(120000);
        const int records = int(grid.rows.size());

        int channel[2];
        QVERIFY(::pipe(channel) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            XlsxExport::UseUnnamedFiles = unnamed;
            QString error;
            XlsxExport::Write(file, grid, {QStringLiteral("会员列表"), {}, {}, {}}, &error, [&](int done, int) {
                if (done <= records) return;
                // Packing: say so and wait for the kill.
                if (::write(channel[1], "p", 1) != 1) _exit(2);
                for (;;) ::pause();
            });
            _exit(1); // the packing was never reported
        }
        ::close(channel[1]);
        char got = 0;
        const bool packing = ::read(channel[0], &got, 1) == 1;
        ::close(channel[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(packing, "the child never reached the packing");

        // Before the next start only the working folder holds anything of
        // the export: with an unnamed file, not even the part file.
        QStringList expected = users;
        expected << QStringLiteral("导出.xlsx");
        expected.sort();
        const QStringList left = everythingUnder(dir.path());
        for (const QString &name : left)
            if (!name.startsWith(WorkFolder::Name)) QVERIFY2(expected.contains(name), qPrintable(name));
        const bool partLeft = std::any_of(left.begin(), left.end(), [](const QString &name) {
            return name.startsWith(WorkFolder::Name + QLatin1Char('/')) && name.contains(QStringLiteral("导出.xlsx"));
        });
        QCOMPARE(partLeft, !unnamed);

        // The next start.
        XlsxExport::SweepUnfinished();
        QCOMPARE(everythingUnder(dir.path()), expected);
        QCOMPARE(bytesOfFile(file), QByteArray("earlier export"));
        for (const QString &name : users) QCOMPARE(bytesOfFile(dir.filePath(name)), name.toUtf8());
        QVERIFY(!QFileInfo::exists(shop.file(QStringLiteral(".export-folders"))));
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
