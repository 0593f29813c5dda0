/*
 * Carries out what TicketPrint::Prepare has planned for a job. Print shows the ticket in the
 * preview or passes it to PrintRun, tells the user where it went, and then sends the blank feed.
 * PrintRun chooses between the SendToPrinter hook, a PDF file and a real printer, and notes a PDF
 * file or a missing printer in the TicketDelivery, from which the notice is made.
 */
#include "core/forms/TicketOutput.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/ShopFolder.h"
#include "core/forms/Unit_TicketPreview.h"

#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace TicketOutput {

QString PdfFolder()
{
    return ShopFolder::file(QStringLiteral("Tickets"));
}

bool PrintRun(const TicketRun &run, QWidget *parent, TicketDelivery *delivery)
{
    if (!run.loaded) return false;
    if (SendToPrinter) return SendToPrinter(run, parent);
    QPrinter printer(QPrinter::HighResolution);
    // Must come before the Layout is built, because the layout is given this printer.
    printer.setFullPage(true);
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printers.isEmpty()) {
        // Without a printer QPrinter turns into a PDF printer that cannot
        // paint until it has a file: the ticket goes to a file of its own.
        const QString file = ShopFolder::NewFile(QStringLiteral("Tickets"), QFileInfo(run.templatePath).completeBaseName(),
                                                 QStringLiteral(".pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // The copies go straight to the layout here; the printer's own copy count is not set in
        // this branch.
        const Ticket::Layout layout(run.document, &printer);
        if (!layout.print(&printer, run.copies)) {
            ErrorLog::write(QStringLiteral("票据无法写入文件 ") + file);
            if (delivery) delivery->failedFile = file;
            return false;
        }
        if (delivery) delivery->files << file;
        return true;
    }
    if (!run.printerName.isEmpty()) {
        bool installed = false;
        for (const QPrinterInfo &p : printers) installed = installed || p.printerName() == run.printerName;
        if (installed) {
            printer.setPrinterName(run.printerName);
        } else {
            ErrorLog::write(QStringLiteral("票据打印机未安装，改用默认打印机：") + run.printerName);
            if (delivery) {
                delivery->missingPrinter = run.printerName;
                // No name has been set on the printer yet, so this is still the default one it
                // started with.
                delivery->usedPrinter = printer.printerName();
            }
        }
    }
    // Set before the dialog so that it opens with this number; a change made there is read back
    // through copyCount() below.
    printer.setCopyCount(run.copies);
    if (run.showDialog) {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted) return false;
    }
    // Either the printer or the layout repeats the ticket, not both. For 3 copies a printer that
    // can repeat gets one pass and makes 3; passing 3 to it as well would give 9.
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    const Ticket::Layout layout(run.document, &printer);
    return layout.print(&printer, copies);
}

Result Print(const TicketJob &job, QWidget *parent, QLabel *statusLine)
{
    Result result;
    const TicketPlan plan = TicketPrint::Prepare(job);
    if (plan.ticket.loaded) {
        if (plan.ticket.preview) {
            if (ShowPreview) {
                ShowPreview(plan.ticket, parent);
            } else {
                TForm_TicketPreview preview(plan.ticket, parent);
                preview.exec();
            }
            // Showing the preview is enough to count as printed, whatever is done in it. No notice
            // is told on this path.
            result.ticketPrinted = true;
        } else {
            TicketDelivery delivery;
            result.ticketPrinted = PrintRun(plan.ticket, parent, &delivery);
            result.files = delivery.files;
            result.notice = TicketPrint::Notice(delivery);
            // Told after a failed or cancelled run as well, so the status line does not keep the
            // text of an earlier ticket.
            Tell(result.notice, statusLine);
        }
    }
    // The hook counts as paper even on a machine without printers. Without this test PrintRun
    // would write the blank feed to a PDF file.
    const bool paper = SendToPrinter || !QPrinterInfo::availablePrinters().isEmpty();
    // No delivery is passed, so the feed adds neither files nor a notice to the result.
    if (plan.feedCount > 0 && plan.feed.loaded && paper && PrintRun(plan.feed, parent))
        result.feedsPrinted = plan.feed.copies;
    return result;
}

void Tell(const TicketNotice &notice, QLabel *statusLine)
{
    if (!notice.message.isEmpty()) ShowInfo(notice.message);
    if (statusLine) statusLine->setText(notice.status);
}
} // namespace TicketOutput
