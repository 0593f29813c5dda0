/*
 * Lays a filled template out into sheets of drawing operations and replays them on a painter, a
 * paged device or an image. The Layout constructor does all the measuring: it picks the pages,
 * turns their elements into blocks and stacks these on sheets, so paint, print and texts only read
 * the finished list. Positions are in dots of the metrics device, so a sheet has to be painted at
 * that same resolution. RenderImage builds its own Layout on a tiny image that carries the wanted
 * dpi.
 */
#include "core/TicketRender.h"

#include "core/PrintFont.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace Ticket {
namespace {
// A roll sheet is at least this long, so a roll page with no elements still gets a real paper
// size.
constexpr double MinRollMm = 10;

int alignFlag(Align a)
{
    switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

// Measures the text in a box of the given width and practically unlimited height, so only the
// width makes it wrap. The flags have to be those used for drawing, or the drawn lines would not
// fit the measured height. Empty text counts as one line, which lets a blank text element keep its
// place on the ticket.
double textHeight(const QFontMetricsF &fm, double width, int flags, const QString &text)
{
    if (text.isEmpty()) return fm.height();
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e7), flags | Qt::TextWrapAnywhere, text);
    return std::max(r.height(), fm.height());
}
} // namespace

// Without a metrics device 96 dpi is assumed. The device is used only while the constructor runs;
// afterwards the stored m_dpi is enough.
Layout::Layout(const Document &doc, const QPaintDevice *metrics)
    : m_doc(doc), m_metrics(metrics), m_dpi(metrics ? metrics->logicalDpiY() : 96)
{
    QList<int> numbers = doc.pages;
    if (numbers.isEmpty())
        for (const Page &p : doc.tmpl.pages) numbers << p.number;

    const Page *first = doc.tmpl.page(1);
    // The width for pages that have none, taken from page 1 even if that page is not printed
    // itself. With no width in the settings and 80 mm on page 1 of the template, a page 2 without
    // a width becomes 80 mm; if page 1 has none either, it becomes DefaultWidthMm.
    double firstWidth = doc.page1.widthMm > 0 ? doc.page1.widthMm : first && first->widthMm > 0 ? first->widthMm : 0;
    for (int n : numbers) {
        const Page *p = doc.tmpl.page(n);
        // A page number the template does not have is passed over. If no page remains there are no
        // sheets, and print returns false.
        if (!p) continue;
        double width = p->widthMm, height = p->heightMm;
        if (n == 1) {
            if (doc.page1.widthMm > 0) width = doc.page1.widthMm;
            if (doc.page1.heightMm > 0) height = doc.page1.heightMm;
        }
        // A page without a width prints on the roll of page 1.
        if (width <= 0) width = firstWidth > 0 ? firstWidth : DefaultWidthMm;
        layOutPage(*p, width, height);
    }
}

// Bold is a parameter of its own because a table's header row is bold even when the element is
// not.
QFont Layout::font(const Element &e, bool bold) const
{
    QFont f;
    // The named font first; where it is missing (or lacks a character) the
    // program's Chinese font, so a ticket never mixes in a stray fallback.
    const QString named = e.fontFamily.isEmpty() ? m_doc.tmpl.fontFamily : e.fontFamily;
    f.setFamilies(named.isEmpty() ? QStringList{PrintFont::ChineseFamily}
                                  : QStringList{named, PrintFont::ChineseFamily});
    f.setPointSizeF(e.fontSize > 0 ? e.fontSize : m_doc.tmpl.fontSize);
    f.setBold(bold);
    return f;
}

// Turns the elements into blocks, the units that layOutPage does not split across sheets. A table
// gives one block for its header and one per row, so a long table can break between rows; the
// other kinds give one block each.
QList<Layout::Block> Layout::blocks(const Page &page, double width) const
{
    const QHash<QString, QString> &vars = m_doc.data.variables;
    QList<Block> out;
    for (const Element &e : page.elements) {
        const QFont f = font(e, e.bold);
        const QFontMetricsF fm(f, m_metrics);
        switch (e.kind) {
        case Element::Text: {
            const QString text = Substitute(e.text, vars);
            const int flags = alignFlag(e.align) | Qt::AlignTop | Qt::TextWrapAnywhere;
            const double h = textHeight(fm, width, flags, text);
            out << Block{h, {Op{QRectF(0, 0, width, h), text, f, flags}}};
            break;
        }
        case Element::Pair: {
            const QString left = Substitute(e.text, vars), right = Substitute(e.text2, vars);
            // The right text gets its natural width plus one dot, up to 60% of the line, and the
            // left text wraps in what remains. On a line of 200 dots a right text of 50 takes 51,
            // while one of 300 is held to 120 and wraps.
            const double rightWidth = std::min(fm.horizontalAdvance(right) + 1, width * 0.6);
            const double leftWidth = std::max(width - rightWidth - px(1), 1.0);
            const int lf = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;
            const int rf = Qt::AlignRight | Qt::AlignTop | Qt::TextWrapAnywhere;
            const double h = std::max(textHeight(fm, leftWidth, lf, left), textHeight(fm, rightWidth, rf, right));
            out << Block{h, {Op{QRectF(0, 0, leftWidth, h), left, f, lf},
                             Op{QRectF(width - rightWidth, 0, rightWidth, h), right, f, rf}}};
            break;
        }
        case Element::Rule: {
            const double h = fm.height() * 0.6;
            Op op;
            op.line = true;
            op.dashed = !e.solid;
            op.rect = QRectF(0, h / 2, width, 0);
            out << Block{h, {op}};
            break;
        }
        case Element::Space:
            out << Block{e.spaceMm > 0 ? px(e.spaceMm) : fm.height(), {}};
            break;
        case Element::Table: {
            // Weights are shares of the line: weights 2, 1 and 1 on 200 dots give columns of 100,
            // 50 and 50 dots.
            double total = 0;
            for (const Column &c : e.columns) total += c.weight;
            QList<double> xs, ws;
            double x = 0;
            for (const Column &c : e.columns) {
                const double w = total > 0 ? width * c.weight / total : 0;
                xs << x;
                ws << w;
                x += w;
            }
            const double pad = px(0.4);
            // Builds one table row in two passes: the first finds the tallest cell, the second
            // gives each cell that height. It needs one cell text per column, as both passes index
            // cells by column.
            auto row = [&](const QStringList &cells, const QFont &rf) {
                const QFontMetricsF rm(rf, m_metrics);
                Block b;
                for (int i = 0; i < e.columns.size(); ++i) {
                    const int flags = alignFlag(e.columns.at(i).align) | Qt::AlignTop | Qt::TextWrapAnywhere;
                    b.height = std::max(b.height, textHeight(rm, ws.at(i) - 2 * pad, flags, cells.at(i)));
                }
                for (int i = 0; i < e.columns.size(); ++i) {
                    const int flags = alignFlag(e.columns.at(i).align) | Qt::AlignTop | Qt::TextWrapAnywhere;
                    b.ops << Op{QRectF(xs.at(i) + pad, 0, std::max(ws.at(i) - 2 * pad, 1.0), b.height), cells.at(i), rf,
                                flags};
                }
                return b;
            };
            if (e.header) {
                QStringList captions;
                for (const Column &c : e.columns) captions << Substitute(c.caption, vars);
                out << row(captions, font(e, true));
            }
            // A data set the caller did not supply comes back empty, so the table then prints its
            // header alone.
            const DataSet set = m_doc.data.dataSets.value(e.dataSet);
            for (int r = 0; r < set.rows.size(); ++r) {
                QStringList cells;
                for (const Column &c : e.columns) cells << CellText(set.value(r, c.field), c.money);
                out << row(cells, f);
            }
            break;
        }
        }
    }
    return out;
}

void Layout::layOutPage(const Page &page, double widthMm, double heightMm)
{
    const QMarginsF m = m_doc.marginsMm;
    const double contentWidth = std::max(px(widthMm - m.left() - m.right()), px(5));
    const QList<Block> all = blocks(page, contentWidth);
    const double left = px(m.left()), top = px(m.top());

    // A roll page becomes a single sheet as long as its content. The height is turned back into
    // millimetres and rounded up: 192 dots at 96 dpi are 50.8 mm, and with margins of 2 mm above
    // and below the sheet is 55 mm long.
    if (heightMm <= 0) {
        Sheet s;
        double y = top;
        for (const Block &b : all) {
            for (Op op : b.ops) {
                op.rect.translate(left, y);
                s.ops << op;
            }
            y += b.height;
        }
        const double contentMm = (y - top) * 25.4 / m_dpi;
        s.sizeMm = QSizeF(widthMm, std::max(std::ceil(contentMm + m.top() + m.bottom()), MinRollMm));
        m_sheets << s;
        return;
    }

    const double bottom = px(heightMm - m.bottom());
    Sheet s;
    s.sizeMm = QSizeF(widthMm, heightMm);
    double y = top;
    bool used = false;
    for (const Block &b : all) {
        // A new sheet starts only if the current one already holds a block. A block taller than
        // the page is therefore placed on an empty sheet as it is, instead of leaving a blank
        // sheet before it.
        if (used && y + b.height > bottom) {
            m_sheets << s;
            s.ops.clear();
            y = top;
            used = false;
        }
        for (Op op : b.ops) {
            op.rect.translate(left, y);
            s.ops << op;
        }
        y += b.height;
        used = true;
    }
    // The last sheet is added even when nothing was placed on it, so a fixed-height page without
    // elements prints as one blank sheet.
    m_sheets << s;
}

QStringList Layout::texts(int sheet) const
{
    QStringList out;
    for (const Op &op : m_sheets.at(sheet).ops)
        if (!op.line) out << op.text;
    return out;
}

// The sheet index must be below pageCount. Saving and restoring the painter keeps the caller's pen
// and font unchanged.
void Layout::paint(QPainter &painter, int sheet) const
{
    painter.save();
    for (const Op &op : m_sheets.at(sheet).ops) {
        if (op.line) {
            QPen pen(Qt::black);
            pen.setWidthF(px(0.2));
            pen.setStyle(op.dashed ? Qt::DashLine : Qt::SolidLine);
            painter.setPen(pen);
            painter.drawLine(QLineF(op.rect.left(), op.rect.top(), op.rect.right(), op.rect.top()));
        } else {
            painter.setPen(Qt::black);
            painter.setFont(op.font);
            painter.drawText(op.rect, op.flags, op.text);
        }
    }
    painter.restore();
}

// Copies are collated: two copies of sheets A and B come out as A, B, A, B. A count below 1 prints
// one copy.
bool Layout::print(QPagedPaintDevice *device, int copies, Paper paper) const
{
    if (!device || m_sheets.isEmpty()) return false;
    auto pageSize = [](const QSizeF &mm) { return QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch); };
    QSizeF largest;
    // Width and height grow separately: sheets of 58 x 120 and 80 x 50 mm give 80 x 120 mm.
    for (const Sheet &s : m_sheets) largest = largest.expandedTo(s.sizeMm);
    // The device margins are zero because the document's margins are already part of each
    // operation's position. Size and margins are set before the painter begins, since begin opens
    // the first page with them.
    device->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    device->setPageSize(pageSize(paper == Paper::Uniform ? largest : m_sheets.first().sizeMm));
    QPainter painter;
    if (!painter.begin(device)) return false;
    bool first = true;
    for (int copy = 0; copy < std::max(copies, 1); ++copy) {
        for (int i = 0; i < m_sheets.size(); ++i) {
            if (!first) {
                // The size has to be set before newPage, which opens the next page with it.
                if (paper == Paper::PerSheet) device->setPageSize(pageSize(m_sheets.at(i).sizeMm));
                if (!device->newPage()) return false;
            }
            first = false;
            paint(painter, i);
        }
    }
    return painter.end();
}

QImage RenderImage(const Document &doc, double dpi)
{
    // The layout must be known before the real image can be sized, so a 1 x 1 image stands for its
    // resolution. Both images get the same dots per metre (96 dpi gives 3780), which keeps the
    // measured and the drawn text alike.
    QImage metrics(1, 1, QImage::Format_RGB32);
    const int dpm = int(std::lround(dpi / 0.0254));
    metrics.setDotsPerMeterX(dpm);
    metrics.setDotsPerMeterY(dpm);
    const Layout layout(doc, &metrics);
    const double gap = 8;
    double width = 0, height = gap;
    for (int i = 0; i < layout.pageCount(); ++i) {
        const QSizeF mm = layout.pageSizeMm(i);
        width = std::max(width, mm.width() * dpi / 25.4);
        height += mm.height() * dpi / 25.4 + gap;
    }
    // The height already holds the gaps, the width gets its two here. One sheet of 58 x 100 mm at
    // 96 dpi gives an image of 236 x 394 dots; without sheets it is 16 x 16.
    QImage image(QSize(int(std::ceil(width + 2 * gap)), int(std::ceil(std::max(height, 2 * gap)))), QImage::Format_RGB32);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(QColor(0xd0, 0xd0, 0xd0));
    QPainter painter(&image);
    double y = gap;
    for (int i = 0; i < layout.pageCount(); ++i) {
        const QSizeF mm = layout.pageSizeMm(i);
        const QRectF sheet(gap, y, mm.width() * dpi / 25.4, mm.height() * dpi / 25.4);
        painter.fillRect(sheet, Qt::white);
        painter.save();
        painter.translate(sheet.topLeft());
        // Clipping keeps content that runs past the sheet's edge off the grey area and the next
        // sheet.
        painter.setClipRect(QRectF(QPointF(0, 0), sheet.size()));
        layout.paint(painter, i);
        painter.restore();
        y += sheet.height() + gap;
    }
    return image;
}
} // namespace Ticket
