#pragma once
// A ticket printer for the tests: takes every run the print sequence sends
// to the printer (TicketOutput::SendToPrinter) for its life and keeps it.
#include "core/forms/TicketOutput.h"

#include <QList>

class RecordingTicketPrinter
{
public:
    RecordingTicketPrinter()
    {
        TicketOutput::SendToPrinter = [this](const TicketRun &run, QWidget *) {
            runs << run;
            return accepts;
        };
    }
    ~RecordingTicketPrinter() { TicketOutput::SendToPrinter = nullptr; }
    RecordingTicketPrinter(const RecordingTicketPrinter &) = delete;
    RecordingTicketPrinter &operator=(const RecordingTicketPrinter &) = delete;

    // The copies of each run printed, in order.
    QList<int> copies() const
    {
        QList<int> result;
        for (const TicketRun &run : runs) result << run.copies;
        return result;
    }

    bool accepts = true;
    QList<TicketRun> runs;
};
