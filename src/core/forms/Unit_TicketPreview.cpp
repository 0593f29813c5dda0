/*
 * Shows a ticket run in a print preview and prints it on request. The preview widget asks for its
 * pages through paintRequested, which paint() answers by laying the document out for the printer
 * it is handed; previewChanged then refreshes the page count. print() passes the same run to
 * TicketOutput and does not use the preview's own printer.
 */
#include "core/forms/Unit_TicketPreview.h"

#include "core/ErrorLog.h"
#include "core/forms/TicketOutput.h"

#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

TForm_TicketPreview::TForm_TicketPreview(const TicketRun &run, QWidget *parent)
    : QDialog(parent), m_run(run), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      m_preview(new QPrintPreviewWidget(m_printer.get(), this)), m_status(new QLabel(this))
{
    setWindowTitle(QStringLiteral("票据预览"));
    resize(520, 680);
    // With the full page in use, the painter's origin is the paper's corner and not that of the
    // printable area.
    m_printer->setFullPage(true);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(QStringLiteral("打印"), this, [this] { Guarded([this] { print(); }); });
    bar->addAction(QStringLiteral("放大"), this, [this] { m_preview->zoomIn(); });
    bar->addAction(QStringLiteral("缩小"), this, [this] { m_preview->zoomOut(); });
    bar->addAction(QStringLiteral("退出"), this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_status);
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &TForm_TicketPreview::paint);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, [this] {
        m_status->setText(QStringLiteral("共 %1 页").arg(pageCount()));
    });
    rebuild();
}

// Defined here, where QPrinter is a complete type, as unique_ptr needs that to delete it.
TForm_TicketPreview::~TForm_TicketPreview() = default;

int TForm_TicketPreview::pageCount() const
{
    return m_preview->pageCount();
}

void TForm_TicketPreview::rebuild()
{
    m_preview->updatePreview();
    m_preview->fitToWidth();
}

void TForm_TicketPreview::paint(QPrinter *printer)
{
    // A run without a loaded template paints nothing.
    if (!m_run.loaded) return;
    const Ticket::Layout layout(m_run.document, printer);
    layout.print(printer, 1, Ticket::Layout::Paper::Uniform);
}

void TForm_TicketPreview::print()
{
    TicketDelivery delivery;
    const bool printed = TicketOutput::PrintRun(m_run, this, &delivery);
    // Ends silently when nothing was printed and no failed file is named; a failed file still goes
    // on to the notice.
    if (!printed && delivery.failedFile.isEmpty()) return;
    // The status line keeps its page count unless there is something to say.
    const TicketNotice notice = TicketPrint::Notice(delivery);
    TicketOutput::Tell(notice, notice.status.isEmpty() ? nullptr : m_status);
}
