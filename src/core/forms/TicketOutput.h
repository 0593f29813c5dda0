#pragma once
#include "core/TicketPrint.h"

#include <QStringList>
#include <functional>

class QPrinter;
class QWidget;

// Sends the tickets of the print sequence to the printer or the preview.
// A machine without any printer gets each printed ticket as a PDF file in
// the shop's Tickets folder instead (there is no paper to feed, so the blank
// feed is left out there).
namespace TicketOutput {
struct Result
{
    bool ticketPrinted = false; // printed, or shown in the preview
    int feedsPrinted = 0;       // copies of the blank feed sent
    QStringList files;          // PDF files written instead of printing
};

// The whole sequence for a ticket: prepare, print or preview, then the feed.
Result Print(const TicketJob &job, QWidget *parent = nullptr);

// Prints one run: the printer it names (the default when empty or not
// installed), its copies, the print dialog when it asks for one. False when
// nothing was printed (no template, the dialog cancelled, painting failed).
bool PrintRun(const TicketRun &run, QWidget *parent = nullptr, QStringList *files = nullptr);

QString PdfFolder();

// Shows a run in the ticket preview, modally. Tests replace it.
inline std::function<void(const TicketRun &run, QWidget *parent)> ShowPreview;

// When set, takes every run meant for the printer in place of the printer
// (a ticket printer of the tests); its result is PrintRun's.
inline std::function<bool(const TicketRun &run, QWidget *parent)> SendToPrinter;
} // namespace TicketOutput
