#pragma once
#include "core/TicketPrint.h"

#include <QStringList>
#include <functional>

class QLabel;
class QPrinter;
class QWidget;

// Sends the tickets of the print sequence to the printer or the preview.
// A machine without any printer gets each printed ticket as a PDF file in
// the shop's Tickets folder instead (there is no paper to feed, so the blank
// feed is left out there). Where a ticket did not go to the printer the
// settings name, the user is told (TicketPrint::Notice).
namespace TicketOutput {
struct Result
{
    bool ticketPrinted = false; // printed, or shown in the preview
    int feedsPrinted = 0;       // copies of the blank feed sent
    QStringList files;          // PDF files written instead of printing
    TicketNotice notice;        // where the ticket went, for the window's status line
};

// The whole sequence for a ticket: prepare, print or preview, then the feed.
// A printed ticket's notice is told (Tell), on `statusLine` when the window
// has one.
Result Print(const TicketJob &job, QWidget *parent = nullptr, QLabel *statusLine = nullptr);

// Prints one run: the printer it names (the default when empty or not
// installed), its copies, the print dialog when it asks for one. False when
// nothing was printed (no template, the dialog cancelled, painting failed).
// `delivery` learns where it went when not to the printer named.
bool PrintRun(const TicketRun &run, QWidget *parent = nullptr, TicketDelivery *delivery = nullptr);

// Says a notice: its message, and its status on `statusLine` when the window
// has one (an empty status clears the line).
void Tell(const TicketNotice &notice, QLabel *statusLine = nullptr);

QString PdfFolder();

// Shows a run in the ticket preview, modally. Tests replace it.
inline std::function<void(const TicketRun &run, QWidget *parent)> ShowPreview;

// When set, takes every run meant for the printer in place of the printer
// (a ticket printer of the tests); its result is PrintRun's.
inline std::function<bool(const TicketRun &run, QWidget *parent)> SendToPrinter;
} // namespace TicketOutput
