/*
 * Turns a grid's rows, or a snapshot handed over beforehand, into an .xlsx workbook and opens it.
 * The two ExportListGrid functions fill a short-lived TDBGridEhToExcel with the heading and footer
 * lines, and ExportToExcel does the work. It settles the file name, takes the rows, writes them
 * through XlsxExport while a small window shows progress, then removes that window and the wait
 * cursor before it warns of a failure or opens the file.
 */
#include "core/forms/Unit_DBGridEhToExcel.h"

#include "core/Clock.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Startup.h"
#include "core/Unit_DM.h"
#include "core/XlsxExport.h"
#include "core/forms/ListGrid.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The progress window: 300 x 70, borderless, centred.
class ExportProgress : public QWidget
{
public:
    ExportProgress() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    {
        setFixedSize(300, 70);
        setStyleSheet(QStringLiteral("ExportProgress{border:1px solid black;}"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("正在导出Excel，请稍候......"), this));
        m_bar = new QProgressBar(this);
        m_bar->setFixedSize(260, 13);
        m_bar->setTextVisible(false);
        layout->addWidget(m_bar, 0, Qt::AlignHCenter);
        // The difference of the two centres is the window's top-left corner: with a free area of
        // 1920 x 1040 at the origin, (959, 519) minus (149, 34) puts it at (810, 485).
        if (const QScreen *s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    }
    void step(int done, int total)
    {
        // A range of 0 to 0 would turn the bar into Qt's endless busy display, so a total of 0
        // gets the range 0 to 1.
        m_bar->setRange(0, std::max(1, total));
        m_bar->setValue(done);
    }

private:
    QProgressBar *m_bar;
};
} // namespace

QString TDBGridEhToExcel::ExportToExcel(QWidget *parent)
{
    // A snapshot takes precedence and needs no grid; with neither a snapshot nor a grid that has a
    // model, the export ends before any dialog, with the same empty result as a cancel.
    if (!m_hasSnapshot && (!DBGridEh || !DBGridEh->model())) return {};
    // The file is asked for first: no row is read before the user has
    // chosen where it goes.
    const QString proposed = TitleName + QLatin1Char('_') + Clock::today().toString(QStringLiteral("yyMMdd")) +
                             QStringLiteral(".xlsx");
    QString file;
    if (ChooseFile) {
        file = ChooseFile(parent, proposed);
    } else {
        file = QFileDialog::getSaveFileName(parent, QStringLiteral("导出"), proposed,
                                            QStringLiteral("Excel文件 (*.xlsx)"));
    }
    if (file.isEmpty()) return {};
    // A typed "march" becomes march.xlsx, while "march.XLSX" stays as it is because case is
    // ignored.
    if (!file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) file += QStringLiteral(".xlsx");
    // The rows are read from the grid as they are written.
    const GridSnapshot grid = m_hasSnapshot ? m_snapshot : DBGridEh->rowsView();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<ExportProgress> progress;
    if (ShowProgress) {
        progress = std::make_unique<ExportProgress>();
        progress->show();
    }
    QString error;
    const bool ok = XlsxExport::Write(file, grid, {TitleName, SubTitle1, SubTitle2, FooterText}, &error,
                                      [&](int done, int total) {
                                          if (progress) progress->step(done, total);
                                          // The windows keep redrawing meanwhile.
                                          QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                      });
    // This window stays on top of others, so it has to go before the warning below can appear.
    progress.reset();
    QApplication::restoreOverrideCursor();
    // What the export took goes back to the system, not kept for the lists.
    Startup::ReleaseFreedMemory();
    if (!ok) {
        ShowWarning(error);
        return {};
    }
    if (OpenFile) OpenFile(file);
    else QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    return file;
}

// DM may be null here; shop and user are then passed on as empty strings. The date is read once,
// so the print date line and the footer agree.
void ExportListGrid(ListGrid *grid, const QString &title, const QString &subTitle2, QWidget *parent)
{
    const QDate today = Clock::today();
    TDBGridEhToExcel exporter;
    exporter.DBGridEh = grid;
    exporter.TitleName = title;
    exporter.SubTitle1 = GridStamps::ShopLine(DM ? DM->ShopName : QString());
    exporter.SubTitle2 = subTitle2.isEmpty() ? GridStamps::PrintDateLine(today) : subTitle2;
    exporter.FooterText = GridStamps::MakerLine(DM ? DM->CurUser : QString(), today);
    exporter.UserName = DM ? DM->CurUser : QString();
    exporter.ExportToExcel(parent);
}

void ExportListGrid(ListGrid *grid, const GridTexts &texts, QWidget *parent)
{
    TDBGridEhToExcel exporter;
    exporter.DBGridEh = grid;
    exporter.TitleName = texts.title;
    exporter.SubTitle1 = texts.head1;
    exporter.SubTitle2 = texts.head2;
    exporter.FooterText = texts.foot1;
    exporter.UserName = DM ? DM->CurUser : QString();
    exporter.ExportToExcel(parent);
}
