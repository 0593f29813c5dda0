#pragma once
#include "core/TicketTemplate.h"

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace Ticket {

// The page of the print settings. A width or height of 0 keeps the
// template's (a page without a height is a roll page as long as its content).
struct PageSetup
{
    double widthMm = 0;
    double heightMm = 0;
    QMarginsF marginsMm; // left, top, right, bottom
};

// A template with what fills it and the pages to print.
struct Document
{
    Template tmpl;
    Data data;
    QList<int> pages;  // template page numbers to print, in order; empty: every page
    PageSetup page1;   // applied to page 1; the other pages keep their own size
    QMarginsF marginsMm; // margins of every page
};

// The pages of a document laid out for one paint device (its resolution and
// fonts). A fixed-height page that overflows continues on further sheets.
class Layout
{
public:
    Layout(const Document &doc, const QPaintDevice *metrics);

    int pageCount() const { return int(m_sheets.size()); }
    QSizeF pageSizeMm(int sheet) const { return m_sheets.at(sheet).sizeMm; }
    // The texts drawn on a sheet, top to bottom.
    QStringList texts(int sheet) const;

    // Paints a sheet with a painter on a device of the same resolution.
    void paint(QPainter &painter, int sheet) const;
    // Prints every sheet `copies` times on a device whose painting has not
    // begun, each sheet on paper of its own size, or every sheet on the
    // largest size for a device that keeps one size for the whole job (the
    // print preview). False when painting fails.
    enum class Paper { PerSheet, Uniform };
    bool print(QPagedPaintDevice *device, int copies = 1, Paper paper = Paper::PerSheet) const;

    // The roll width used when neither the settings nor the template give one.
    static constexpr double DefaultWidthMm = 58;

private:
    struct Op
    {
        QRectF rect;
        QString text;
        QFont font;
        int flags = 0;
        bool line = false;
        bool dashed = false;
    };
    struct Block
    {
        double height = 0;
        QList<Op> ops; // y relative to the block
    };
    struct Sheet
    {
        QSizeF sizeMm;
        QList<Op> ops;
    };

    void layOutPage(const Page &page, double widthMm, double heightMm);
    QList<Block> blocks(const Page &page, double contentWidth) const;
    QFont font(const Element &e, bool bold) const;
    double px(double mm) const { return mm * m_dpi / 25.4; }

    Document m_doc;
    const QPaintDevice *m_metrics;
    double m_dpi;
    QList<Sheet> m_sheets;
};
// The document's sheets one under another on a white strip, as the
// designer shows them (grey between sheets), at `dpi`.
QImage RenderImage(const Document &doc, double dpi);
} // namespace Ticket
