// Every report of the catalogue on the small day of trade, run into the
// report window: each column shows each of its texts and its footer whole,
// measured in the grid's font (the test runs again under each font setup).
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "reports/ReportModel.h"
#include "reports/ReportService.h"
#include "reports/forms/Unit_PrintReport.h"
#include "support/ReportFixture.h"
#include "support/TestShop.h"

#include <QStyle>
#include <QTableView>
#include <QtTest>

class TestReportWidths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyTextWhole_data()
    {
        QTest::addColumn<int>("no");
        for (const Reports::ReportDef &def : Reports::Catalogue())
            if (def.build) QTest::newRow(qPrintable(QStringLiteral("report %1").arg(def.no))) << def.no;
    }
    void everyTextWhole()
    {
        QFETCH(int, no);
        TestShop shop;
        FixedClock clock{QStringLiteral("2024-03-15 20:00:00")};
        ScriptedMsg msg;
        ReportFixture::Load(shop);
        shop.dm.CurUser = QStringLiteral("admin");
        shop.dm.CurUserID = 1;
        const Reports::ReportDef &def = Reports::Find(no);
        Reports::Conditions c;
        c.from = c.to = c.fromMonth = c.toMonth = c.month = ReportFixture::Day;
        c.allEmployees = c.allPositions = c.allCashiers = true;
        if (def.panel == Reports::Panel::G5 && def.g5 != Reports::G5Mode::Employee) c.item = QStringLiteral("F01");
        c.cardNo = QStringLiteral("8001");
        const Reports::Prepared p = Reports::Prepare(shop.dm, no, c);
        if (!p.ok) QSKIP(qPrintable(p.message));

        TForm_Report w;
        w.ReportNo = no;
        w.showRows(p.statement);
        QVERIFY(msg.shown.isEmpty());
        const ReportModel *m = w.model();
        const QTableView *view = w.grid()->view();
        // A cell draws its text inside its focus frame's margins, beside
        // the grid line; a longer text is cut.
        const int frame = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const int line = view->showGrid() ? 1 : 0;
        const QFontMetricsF fm(view->font());
        for (int col = 0; col < m->columnCount(); ++col) {
            const int room = view->columnWidth(col) - line - 2 * frame;
            QStringList texts{m->footerText(col)};
            for (int r = 0; r < m->rowCount(); ++r) texts << m->displayText(r, col);
            for (const QString &text : std::as_const(texts))
                QVERIFY2(fm.horizontalAdvance(text) <= room,
                         qPrintable(QStringLiteral("%1: %2 in %3 px")
                                        .arg(m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(), text)
                                        .arg(room)));
        }
    }
};

QTEST_MAIN(TestReportWidths)
#include "tst_report_widths.moc"
