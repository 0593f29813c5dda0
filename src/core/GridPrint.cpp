#include "core/GridPrint.h"

#include "core/ShopFolder.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QFontMetricsF>

namespace {
double mmToUnits(double mm, const QPagedPaintDevice *device)
{
    return mm / 25.4 * device->logicalDpiX();
}

double iniNumber(const QString &key)
{
    bool ok = false;
    const double v = ReadIni(QStringLiteral("PT"), key, QStringLiteral("0")).trimmed().toDouble(&ok);
    return ok && v >= 0 ? v : 0;
}
} // namespace

GridPrintLayout::GridPrintLayout(GridSnapshot grid, GridTexts texts, Options options)
    : m_grid(std::move(grid)), m_texts(std::move(texts)), m_options(std::move(options))
{
    for (int c = 0; c < m_grid.columnCount(); ++c)
        if (!m_grid.hidden.value(c)) m_shown << c;
}

QMarginsF GridPrintLayout::MarginsFromIni()
{
    return {iniNumber(QStringLiteral("L")), iniNumber(QStringLiteral("T")), iniNumber(QStringLiteral("R")),
            iniNumber(QStringLiteral("B"))};
}

void GridPrintLayout::SaveMarginsToIni(const QString &top, const QString &bottom, const QString &left,
                                       const QString &right)
{
    WriteIni(QStringLiteral("PT"), QStringLiteral("T"), top);
    WriteIni(QStringLiteral("PT"), QStringLiteral("B"), bottom);
    WriteIni(QStringLiteral("PT"), QStringLiteral("L"), left);
    WriteIni(QStringLiteral("PT"), QStringLiteral("R"), right);
}

void GridPrintLayout::computeWidths(const QFontMetricsF &fm, double available)
{
    const double pad = fm.horizontalAdvance(QLatin1Char('0'));
    QList<double> natural;
    for (int c : m_shown) {
        double w = fm.horizontalAdvance(m_grid.titles.value(c));
        for (const QStringList &row : m_grid.rows) w = std::max(w, fm.horizontalAdvance(row.value(c)));
        for (const QStringList &row : m_grid.footers) w = std::max(w, fm.horizontalAdvance(row.value(c)));
        natural << w + 2 * pad;
    }
    double total = 0;
    for (double w : natural) total += w;
    const double scale = (m_options.fitToWidth && total > 0) ? available / total : 1.0;
    m_widths.clear();
    for (double w : natural) m_widths << (m_options.fitToWidth ? w * scale : std::min(w, available));
}

int GridPrintLayout::paginate(QPagedPaintDevice *device)
{
    m_pages.clear();
    QFont font = m_options.font;
    QFontMetricsF fm(font, device);
    m_lineHeight = fm.height() * 1.3;
    m_rowHeight = fm.height() * 1.5;

    const QMarginsF mm = m_options.marginsMm;
    const double left = mmToUnits(mm.left(), device), right = mmToUnits(mm.right(), device);
    const double top = mmToUnits(mm.top(), device), bottom = mmToUnits(mm.bottom(), device);
    const double width = device->width() - left - right;
    const double height = device->height() - top - bottom;
    computeWidths(fm, std::max(width, 10.0));

    const double header = m_lineHeight * 1.5; // page header with its line
    const double headLines = 2 * m_lineHeight;
    const double tail = m_grid.footers.size() * m_rowHeight + 2 * m_lineHeight;
    const int rows = int(m_grid.rows.size());

    int next = 0;
    bool first = true;
    while (true) {
        double space = height - header - m_rowHeight; // column titles
        if (first) space -= headLines;
        int fit = std::max(1, int(space / m_rowHeight));
        const int count = std::min(fit, rows - next);
        const double used = count * m_rowHeight;
        const bool last = next + count >= rows;
        if (last && space - used < tail && count > 0 && rows > 0) {
            // The tail does not fit under the last rows: it gets a page of its own.
            m_pages.append({next, count, first, false});
            m_pages.append({rows, 0, false, true});
            break;
        }
        m_pages.append({next, count, first, last});
        next += count;
        first = false;
        if (last) break;
    }
    return int(m_pages.size());
}

void GridPrintLayout::paintPage(QPainter &p, const QRectF &area, const Page &page)
{
    double y = area.top();
    // Page header: the title, centred, with a line under it.
    QFont titleFont = m_options.font;
    titleFont.setPointSizeF(m_options.font.pointSizeF() * 1.4);
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.drawText(QRectF(area.left(), y, area.width(), m_lineHeight * 1.3), Qt::AlignHCenter | Qt::AlignVCenter,
               m_texts.title);
    y += m_lineHeight * 1.3;
    p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    y += m_lineHeight * 0.2;
    p.setFont(m_options.font);

    if (page.headLines) {
        p.drawText(QRectF(area.left(), y, area.width(), m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter, m_texts.head1);
        y += m_lineHeight;
        p.drawText(QRectF(area.left(), y, area.width(), m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter, m_texts.head2);
        y += m_lineHeight;
    }

    const double pad = m_rowHeight * 0.15; // text kept clear of the cell lines
    auto drawRow = [&](const QStringList &texts, bool titles) {
        double x = area.left();
        for (int i = 0; i < m_shown.size(); ++i) {
            const int c = m_shown[i];
            const QRectF cell(x, y, m_widths[i], m_rowHeight);
            p.drawRect(cell);
            const Qt::Alignment align = titles ? Qt::AlignHCenter
                                               : (m_grid.numeric.value(c) ? Qt::AlignRight : Qt::AlignLeft);
            p.drawText(cell.adjusted(pad, 0, -pad, 0), align | Qt::AlignVCenter, texts.value(c));
            x += m_widths[i];
        }
        y += m_rowHeight;
    };

    if (page.rowCount > 0 || !page.tail || m_grid.rows.isEmpty()) {
        QFont bold = m_options.font;
        bold.setBold(true);
        p.setFont(bold);
        drawRow(m_grid.titles, true);
        p.setFont(m_options.font);
    }
    for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r) drawRow(m_grid.rows[r], false);
    if (page.tail) {
        for (const QStringList &footer : m_grid.footers) drawRow(footer, false);
        p.drawText(QRectF(area.left(), y, area.width(), m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter, m_texts.foot1);
        y += m_lineHeight;
        p.drawText(QRectF(area.left(), y, area.width(), m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter, m_texts.foot2);
    }
}

bool GridPrintLayout::print(QPagedPaintDevice *device, int fromPage, int toPage)
{
    if (m_pages.isEmpty()) paginate(device);
    const int last = toPage <= 0 ? pageCount() : std::min(toPage, pageCount());
    const int first = std::max(1, fromPage);
    QPainter p;
    if (!p.begin(device)) return false;
    const QMarginsF mm = m_options.marginsMm;
    const QRectF area(mmToUnits(mm.left(), device), mmToUnits(mm.top(), device),
                      device->width() - mmToUnits(mm.left(), device) - mmToUnits(mm.right(), device),
                      device->height() - mmToUnits(mm.top(), device) - mmToUnits(mm.bottom(), device));
    for (int n = first; n <= last; ++n) {
        if (n > first && !device->newPage()) return false;
        paintPage(p, area, m_pages[n - 1]);
    }
    return p.end();
}
