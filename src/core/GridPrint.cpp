#include "core/GridPrint.h"

#include "core/PrintFont.h"
#include "core/ShopFolder.h"
#include "core/TextWidths.h"
#include "core/WorkFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QFontMetricsF>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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

// Room on each side of a cell's text, and the part of it the text may use
// when painted, so that rounding in the font's metrics never cuts a figure.
double cellPad(const QFontMetricsF &fm)
{
    return 0.4 * fm.horizontalAdvance(QLatin1Char('0'));
}
constexpr double PaintedPad = 0.75;
// The screen widths are pixels at 96 dots per inch.
constexpr double ScreenDpi = 96.0;
} // namespace

GridPrintLayout::GridPrintLayout(GridSnapshot grid, GridTexts texts, Options options)
    : m_grid(std::move(grid)), m_texts(std::move(texts)), m_options(std::move(options))
{
    m_options.font = PrintFont::WithChineseFallback(m_options.font);
    for (int c = 0; c < m_grid.columnCount(); ++c)
        if (!m_grid.hidden.value(c)) m_shown << c;
}

bool GridPrintLayout::IsFigure(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool digit = false;
    int spaces = 0;
    for (QChar ch : t) {
        if (ch.unicode() < 0x20 || ch.unicode() >= 0x7f) return false;
        if (ch.isDigit()) digit = true;
        if (ch == QLatin1Char(' ') && ++spaces > 1) return false;
    }
    return digit;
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

QFont GridPrintLayout::tableFont(double scale) const
{
    QFont font = m_options.font;
    font.setPointSizeF(std::max(0.5, m_options.font.pointSizeF() * scale));
    return font;
}

void GridPrintLayout::findWidest(const QPaintDevice *device)
{
    m_widest.clear();
    // The widest texts are found at the font's own size, each text measured
    // whole only where its bound could beat the widest so far, and measured
    // whole again at each scale the layout tries.
    TextWidths widths(m_options.font, device);
    for (int c : m_shown) {
        Widest w;
        w.title = m_grid.titles.value(c);
        double cell = -1, figure = -1;
        auto consider = [&](const QString &text) {
            if (text.isEmpty()) return;
            const double bound = widths.bound(text);
            const bool isFigure = IsFigure(text);
            if (bound <= cell && (bound <= figure || !isFigure)) return;
            const double width = widths.exact(text);
            if (width > cell) cell = width, w.cell = text;
            if (width > figure && isFigure) figure = width, w.figure = text;
        };
        const qsizetype rows = m_grid.rowCount();
        for (qsizetype r = 0; r < rows; ++r) consider(m_grid.text(r, c));
        for (const QStringList &row : m_grid.footers) consider(row.value(c));
        m_widest << w;
    }
}

void GridPrintLayout::measure(QPagedPaintDevice *device, double scale, QList<double> &natural,
                              QList<double> &least) const
{
    const QFont font = tableFont(scale);
    QFont boldFont = font;
    boldFont.setBold(true);
    const QFontMetricsF fm(font, device), bold(boldFont, device);
    const double pad = cellPad(fm);
    const double shortest = fm.horizontalAdvance(QStringLiteral("中…")) + 2 * pad;
    natural.clear();
    least.clear();
    for (int i = 0; i < m_shown.size(); ++i) {
        const Widest &w = m_widest[i];
        const double content =
            std::max(bold.horizontalAdvance(w.title), fm.horizontalAdvance(w.cell)) + 2 * pad;
        const double figure = w.figure.isEmpty() ? 0 : fm.horizontalAdvance(w.figure) + 2 * pad;
        const double screen = m_grid.widths.value(m_shown[i]) * device->logicalDpiX() / ScreenDpi * scale;
        natural << (m_options.optimalWidths ? content : std::max(screen, figure));
        least << std::max(figure, std::min(shortest, natural.last()));
    }
}

void GridPrintLayout::computeWidths(QPagedPaintDevice *device, double available)
{
    QList<double> natural, least;
    auto sum = [](const QList<double> &list) {
        double total = 0;
        for (double w : list) total += w;
        return total;
    };
    // What has to fit the page width: the whole table when it is scaled, its
    // figures when its columns are narrowed, the widest column of a band.
    auto required = [&] {
        if (!m_options.fitToWidth) return least.isEmpty() ? 0.0 : *std::max_element(least.begin(), least.end());
        return m_options.scaleWhole ? sum(natural) : sum(least);
    };
    m_scale = 1;
    measure(device, m_scale, natural, least);
    for (int step = 0; step < 40 && required() > available; ++step) {
        // Fonts do not scale quite in proportion: aim a little under, then
        // step down until the table fits.
        m_scale *= step < 8 ? available / required() * 0.995 : 0.97;
        measure(device, m_scale, natural, least);
    }

    m_widths.clear();
    m_bands.clear();
    const double total = sum(natural);
    if (m_options.fitToWidth && total > 0) {
        // A fitted table spans the page: narrower, its columns share the rest.
        if (total <= available) {
            for (double w : natural) m_widths << w * available / total;
        } else {
            const double spare = sum(natural) - sum(least);
            const double k = spare > 0 ? std::max(0.0, available - sum(least)) / spare : 0;
            for (int i = 0; i < natural.size(); ++i) m_widths << least[i] + (natural[i] - least[i]) * k;
        }
    } else {
        for (double w : natural) m_widths << std::min(w, std::max(available, 1.0));
    }
    if (m_options.fitToWidth) {
        m_bands << std::make_pair(0, int(m_widths.size()));
        return;
    }
    // Without fitting, the columns that do not fit continue on the next page.
    int first = 0;
    double used = 0;
    for (int i = 0; i < m_widths.size(); ++i) {
        if (i > first && used + m_widths[i] > available) {
            m_bands << std::make_pair(first, i - first);
            first = i;
            used = 0;
        }
        used += m_widths[i];
    }
    m_bands << std::make_pair(first, int(m_widths.size()) - first);
}

QList<QList<int>> GridPrintLayout::bands() const
{
    QList<QList<int>> result;
    for (const auto &[first, count] : m_bands) {
        QList<int> columns;
        for (int i = first; i < first + count; ++i) columns << m_shown[i];
        result << columns;
    }
    return result;
}

bool GridPrintLayout::laidOutFor(const QPagedPaintDevice *device) const
{
    return !m_pages.isEmpty() && m_deviceSize == QSize(device->width(), device->height())
        && m_deviceDpi == QSize(device->logicalDpiX(), device->logicalDpiY());
}

int GridPrintLayout::paginate(QPagedPaintDevice *device)
{
    m_pages.clear();
    m_deviceSize = QSize(device->width(), device->height());
    m_deviceDpi = QSize(device->logicalDpiX(), device->logicalDpiY());
    const QFontMetricsF base(m_options.font, device);
    m_lineHeight = base.height() * 1.3;

    const QMarginsF mm = m_options.marginsMm;
    const double left = mmToUnits(mm.left(), device), right = mmToUnits(mm.right(), device);
    const double top = mmToUnits(mm.top(), device), bottom = mmToUnits(mm.bottom(), device);
    const double width = device->width() - left - right;
    const double height = device->height() - top - bottom;
    findWidest(device);
    computeWidths(device, std::max(width, 10.0));
    m_rowHeight = QFontMetricsF(tableFont(m_scale), device).height() * 1.5;

    const double header = m_lineHeight * 1.5; // page header with its line
    const double headLines = 2 * m_lineHeight;
    const double tail = tailHeight();
    const int rows = int(m_grid.rowCount());

    // The blocks of rows, one page high each; every block is printed once
    // per band of columns.
    QList<Page> blocks;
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
            blocks.append({next, count, first, false, 0});
            blocks.append({rows, 0, false, true, 0});
            break;
        }
        blocks.append({next, count, first, last, 0});
        next += count;
        first = false;
        if (last) break;
    }
    for (const Page &block : blocks) {
        for (int band = 0; band < m_bands.size(); ++band) {
            Page page = block;
            page.band = band;
            m_pages.append(page);
        }
    }
    return int(m_pages.size());
}

double GridPrintLayout::tailHeight() const
{
    return m_grid.footers.size() * m_rowHeight + 2 * m_lineHeight;
}

double GridPrintLayout::bandWidth(int band) const
{
    const auto [first, count] = m_bands.value(band);
    double width = 0;
    for (int i = first; i < first + count; ++i) width += m_widths[i];
    return width;
}

void GridPrintLayout::paintPage(QPainter &p, const QRectF &area, const Page &page)
{
    const bool firstBand = page.band == 0;
    const bool lastBand = page.band == m_bands.size() - 1;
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
        // The lines above the grid are printed once; the pages of the other
        // bands keep their room so that the rows line up side by side.
        if (firstBand) {
            p.drawText(QRectF(area.left(), y, area.width(), m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       m_texts.head1);
            p.drawText(QRectF(area.left(), y + m_lineHeight, area.width(), m_lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, m_texts.head2);
        }
        y += 2 * m_lineHeight;
    }

    const QFont font = tableFont(m_scale);
    QFont bold = font;
    bold.setBold(true);
    const auto [firstColumn, columnCount] = m_bands.value(page.band);
    const QPen rule = p.pen();
    // A row of the grid (`row` its index, -1 for titles and footers).
    auto drawRow = [&](const QStringList &texts, bool titles, int row = -1) {
        p.setFont(titles ? bold : font);
        const QFontMetricsF fm(p.font(), p.device());
        const double inset = cellPad(QFontMetricsF(font, p.device())) * PaintedPad;
        double x = area.left();
        for (int i = firstColumn; i < firstColumn + columnCount; ++i) {
            const int c = m_shown[i];
            const QRectF cell(x, y, m_widths[i], m_rowHeight);
            const CellColours colours = m_options.colour && row >= 0 ? m_grid.colourOf(row, c) : CellColours();
            if (colours.background.isValid()) p.fillRect(cell, colours.background);
            p.setPen(rule);
            p.drawRect(cell);
            if (colours.text.isValid()) p.setPen(colours.text);
            const QRectF inner = cell.adjusted(inset, 0, -inset, 0);
            QString text = texts.value(c);
            // A figure is printed whole; other text that does not fit is
            // shortened with a visible mark.
            if (!IsFigure(text) && fm.horizontalAdvance(text) > inner.width())
                text = fm.elidedText(text, Qt::ElideRight, inner.width());
            const Qt::Alignment align = titles ? Qt::AlignHCenter
                                               : (m_grid.numeric.value(c) ? Qt::AlignRight : Qt::AlignLeft);
            p.drawText(inner, align | Qt::AlignVCenter | Qt::TextDontClip, text);
            x += m_widths[i];
        }
        p.setPen(rule);
        y += m_rowHeight;
    };

    const bool body = page.rowCount > 0 || !page.tail || m_grid.rowCount() == 0;
    if (body) drawRow(m_grid.titles, true);
    QStringList texts;
    for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r) {
        texts.clear();
        for (int c = 0; c < m_grid.columnCount(); ++c) texts << (m_grid.hidden.value(c) ? QString() : m_grid.text(r, c));
        drawRow(texts, false, r);
    }
    if (body && m_options.stretchRows) {
        // Empty ruled rows down to the foot of the page, less the room of
        // the footer rows and lines on the last page.
        const double foot = area.bottom() - (page.tail ? tailHeight() : 0);
        if (foot > y) {
            // The last empty row takes the rest: less than half a row is not
            // ruled off on its own.
            for (double line = y + m_rowHeight; line < foot - m_rowHeight / 2; line += m_rowHeight)
                p.drawLine(QPointF(area.left(), line), QPointF(area.left() + bandWidth(page.band), line));
            double x = area.left();
            for (int i = firstColumn; i < firstColumn + columnCount; ++i) {
                p.drawRect(QRectF(x, y, m_widths[i], foot - y));
                x += m_widths[i];
            }
            y = foot;
        }
    }
    if (page.tail) {
        for (const QStringList &footer : m_grid.footers) drawRow(footer, false);
        p.setFont(m_options.font);
        if (lastBand) {
            p.drawText(QRectF(area.left(), y, area.width(), m_lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       m_texts.foot1);
            p.drawText(QRectF(area.left(), y + m_lineHeight, area.width(), m_lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, m_texts.foot2);
        }
    }
}

QRectF GridPrintLayout::printArea(const QPagedPaintDevice *device) const
{
    const QMarginsF mm = m_options.marginsMm;
    return QRectF(mmToUnits(mm.left(), device), mmToUnits(mm.top(), device),
                  device->width() - mmToUnits(mm.left(), device) - mmToUnits(mm.right(), device),
                  device->height() - mmToUnits(mm.top(), device) - mmToUnits(mm.bottom(), device));
}

bool GridPrintLayout::print(QPagedPaintDevice *device, int fromPage, int toPage)
{
    if (m_pages.isEmpty()) paginate(device);
    GridPrintRun run(*this, device, fromPage, toPage);
    return run.paintFor(-1) && run.finish();
}

void GridPrintLayout::paintPage(QPainter &painter, int page, const QPagedPaintDevice *device)
{
    if (page < 1 || page > pageCount()) return;
    paintPage(painter, printArea(device), m_pages[page - 1]);
}

GridPrintRun::GridPrintRun(GridPrintLayout &layout, QPagedPaintDevice *device, int fromPage, int toPage)
    : m_layout(layout), m_device(device),
      m_first(std::max(1, fromPage)),
      m_last(toPage <= 0 ? layout.pageCount() : std::min(toPage, layout.pageCount())),
      m_next(m_first)
{
}

GridPrintRun::~GridPrintRun()
{
    if (m_painter.isActive()) m_painter.end();
}

bool GridPrintRun::begin()
{
    if (m_painter.isActive() || m_failed) return !m_failed;
    m_failed = !m_painter.begin(m_device);
    return !m_failed;
}

bool GridPrintRun::paintFor(int ms)
{
    if (!begin()) return false;
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (m_next > m_first && !m_device->newPage()) {
            m_failed = true;
            return false;
        }
        m_layout.paintPage(m_painter, m_next, m_device);
        ++m_next;
        if (ms >= 0 && clock.elapsed() >= ms) break;
    }
    return true;
}

bool GridPrintRun::finish()
{
    // A run of no pages still begins and ends the device, as a print does.
    if (!begin()) return false;
    return done() && m_painter.end();
}

namespace {
// A whole PDF: its header first and its end-of-file mark in its last bytes
// (a file cut by a full disk lacks the mark, which is written last).
bool isWholePdf(int fd)
{
    char head[5];
    if (::pread(fd, head, sizeof head, 0) != qsizetype(sizeof head) || std::memcmp(head, "%PDF-", 5) != 0) return false;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    char tail[64];
    const off_t at = std::max<off_t>(0, size - off_t(sizeof tail));
    const ssize_t n = ::pread(fd, tail, sizeof tail, at);
    return n > 0 && QByteArray::fromRawData(tail, int(n)).contains("%%EOF");
}
} // namespace

PdfPrintFile::~PdfPrintFile()
{
    // The working file is this print's own: made here, under a name no one
    // else gives.
    if (!m_placed && !m_work.isEmpty()) ::unlink(QFile::encodeName(m_work).constData());
}

QString PdfPrintFile::workPath(QString *error)
{
    if (!m_work.isEmpty()) return m_work;
    const QString dir = QFileInfo(m_final).absolutePath();
    WorkFolder::Sweep(dir);
    m_work = WorkFolder::NewPath(dir, QStringLiteral("print"), error);
    return m_work;
}

bool PdfPrintFile::place(QString *error)
{
    if (m_work.isEmpty()) {
        if (error) *error = QStringLiteral("no working file for ") + QDir::toNativeSeparators(m_final);
        return false;
    }
    const int fd = ::open(QFile::encodeName(m_work).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (error) *error = WorkFolder::ErrnoText(QStringLiteral("cannot open the printed file"), m_work);
        return false;
    }
    const bool whole = isWholePdf(fd);
    errno = 0;
    // On the disk before it takes its name: a power cut leaves the whole
    // file or none.
    const bool synced = whole && ::fsync(fd) == 0;
    ::close(fd);
    if (!whole || !synced) {
        if (error) *error = whole ? WorkFolder::ErrnoText(QStringLiteral("cannot write the printed file"), m_work)
                                  : QStringLiteral("the printed file is not a whole PDF: ") + QDir::toNativeSeparators(m_work);
        return false;
    }
    if (::renameat2(AT_FDCWD, QFile::encodeName(m_work).constData(), AT_FDCWD, QFile::encodeName(m_final).constData(),
                    RENAME_NOREPLACE) != 0) {
        if (error) *error = WorkFolder::ErrnoText(QStringLiteral("cannot name the printed file"), m_final);
        return false;
    }
    m_placed = true;
    return true;
}
