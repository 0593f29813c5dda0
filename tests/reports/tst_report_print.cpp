// Printing a report: report 1 of the small shop through the report window's
// grid and the print preview to PDF, on the default page setup and on each
// fitting choice. The PDF's text holds every figure of the grid whole; with
// fitting off, the columns that do not fit continue on following pages.
// Without a printer, "打印" says which file it wrote.
#include "core/GridPrint.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_PrintPreview.h"
#include "reports/ReportModel.h"
#include "reports/forms/Unit_PrintReport.h"
#include "support/PdfText.h"
#include "support/ReportFixture.h"
#include "support/TestShop.h"

#include <QAction>
#include <QFileInfo>
#include <QPrinterInfo>

class TestReportPrint : public QObject
{
    Q_OBJECT

    struct Shop
    {
        TestShop shop;
        FixedClock clock{QStringLiteral("2024-03-15 20:00:00")};
        ScriptedMsg msg;
        TForm_Report window;
        Shop()
        {
            ReportFixture::Load(shop);
            shop.dm.CurUser = QStringLiteral("admin");
            shop.dm.CurUserID = 1;
            shop.dm.ShopName = QStringLiteral("示范美发店");
            window.ReportNo = 1;
            window.ReportTitle = QStringLiteral("营业日消费明细报表(按单据)");
            window.show();
            window.runQuery();
        }
        // The preview "打印报表" opens, with the report's texts and grid.
        void fill(TForm_PrintPreview &preview)
        {
            const GridTexts texts = window.printTexts();
            preview.ReportTitle = texts.title;
            preview.HeadText1 = texts.head1;
            preview.HeadText2 = texts.head2;
            preview.FootText1 = texts.foot1;
            preview.setPrintGrid(window.grid());
        }
    };

private Q_SLOTS:
    void previewStartsFittedByScaling()
    {
        TForm_PrintPreview preview;
        const GridPrintLayout::Options &o = preview.setup().options;
        QVERIFY(o.fitToWidth);
        QVERIFY(o.scaleWhole);
        QVERIFY(o.optimalWidths);
        QCOMPARE(o.marginsMm, QMarginsF(0, 0, 0, 0));
    }

    void reportOneOnEachSetup_data()
    {
        QTest::addColumn<bool>("fit");
        QTest::addColumn<bool>("scaleWhole");
        QTest::addColumn<bool>("optimal");
        QTest::newRow("default: scale the whole table") << true << true << true;
        QTest::newRow("change column widths") << true << false << true;
        QTest::newRow("fitting off") << false << true << true;
        QTest::newRow("screen widths, scaled") << true << true << false;
        QTest::newRow("screen widths, column widths changed") << true << false << false;
        QTest::newRow("screen widths, fitting off") << false << true << false;
    }
    void reportOneOnEachSetup()
    {
        QFETCH(bool, fit);
        QFETCH(bool, scaleWhole);
        QFETCH(bool, optimal);
        Shop s;
        QCOMPARE(s.window.model()->columnCount(), 22);
        TForm_PrintPreview preview;
        s.fill(preview);
        GridPrintLayout::Options &o = preview.setup().options;
        o.fitToWidth = fit;
        o.scaleWhole = scaleWhole;
        o.optimalWidths = optimal;
        const QString file = s.shop.file(QStringLiteral("report1.pdf"));
        QVERIFY(preview.printToPdf(file));
        const QString text = PdfText::Read(file);
        const GridSnapshot grid = s.window.grid()->snapshot();
        // The totals of 应收 and 消费服务, the amounts and the bill numbers, whole.
        QVERIFY2(PdfText::FirstCutFigure(grid, text).isEmpty(), qPrintable(PdfText::FirstCutFigure(grid, text)));
        for (const char *figure : {"506", "532", "158.00", "XS001", "XS005"})
            QVERIFY2(PdfText::HoldsWhole(text, QString::fromUtf8(figure)), figure);
        const int pages = int(text.count(QLatin1Char('\f')));
        if (fit) {
            QCOMPARE(pages, 1);
        } else {
            // 21 columns do not fit one A4 page: the rest follow on the next
            // pages, and every column is printed.
            QVERIFY(pages > 1);
            for (const QString &title : grid.titles) QVERIFY2(text.contains(title), qPrintable(title));
        }
    }

    void printingWithoutAPrinterSaysWhere()
    {
        if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("this machine has a printer");
        Shop s;
        TForm_PrintPreview preview;
        s.fill(preview);
        QAction *print = nullptr;
        for (QAction *a : preview.findChildren<QAction *>())
            if (a->text() == QStringLiteral("打印")) print = a;
        QVERIFY(print);
        print->trigger();
        QCOMPARE(s.msg.shown.size(), 1);
        QCOMPARE(s.msg.shown[0].kind, QStringLiteral("info"));
        const QString prefix = QStringLiteral("本机没有打印机，报表已保存为文件：");
        QVERIFY2(s.msg.last().startsWith(prefix), qPrintable(s.msg.last()));
        const QString file = s.msg.last().mid(prefix.size());
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(s.shop.file(QStringLiteral("Prints/x"))).absolutePath());
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("20240315-200000-营业日消费明细报表(按单据).pdf"));
        QVERIFY(PdfText::HoldsWhole(PdfText::Read(file), QStringLiteral("506")));
    }
};

SALON_TEST_MAIN(TestReportPrint)
#include "tst_report_print.moc"
