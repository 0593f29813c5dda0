#pragma once
#include "core/GridData.h"
#include "core/PrintFont.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPainter>
#include <QSize>
#include <algorithm>

class QPagedPaintDevice;

// The page layout of a printed grid: the title in the page header of every
// page with a line under it, the two header lines above the grid, the column
// titles repeated on every page, the rows, the footer rows, and the two
// footer lines below the grid. Hidden columns are not printed.
//
// Column widths come from the contents (optimal widths) or from the grid's
// screen widths. Fitted to the page width, a wider table is either scaled as
// a whole (font and widths together) or its columns are narrowed, and a
// narrower one has its columns widened to the page width; without
// fitting, the columns that do not fit a page continue on following pages.
// Figures and codes (see IsFigure) are never cut: their columns keep room for
// the widest of them, scaling the table down when nothing else helps. Other
// text that does not fit its cell is shortened with a visible "…". The rules
// and the texts around the table are black; the rows may keep the grid's
// colours.
class GridPrintLayout
{
public:
    struct Options
    {
        QMarginsF marginsMm;   // left, top, right, bottom in millimetres
        QFont font = QFont(PrintFont::GridFamily, 9);
        bool fitToWidth = true;    // the table is made as wide as the page
        bool scaleWhole = true;    // fitting scales the whole table; false: it changes column widths
        bool optimalWidths = true; // widths from the contents; false: the grid's screen widths
        // The table's rules run on below the last row to the foot of every
        // page (on the last page the footer rows and lines stand at the foot).
        bool stretchRows = false;
        // The rows and cells in the grid's colours; otherwise black on white.
        bool colour = false;
    };

    GridPrintLayout(GridSnapshot grid, GridTexts texts, Options options);

    // Lays the grid out for the device's page size; returns the page count.
    int paginate(QPagedPaintDevice *device);
    int pageCount() const { return int(m_pages.size()); }
    // True when the pages were laid out for a device of `device`'s page size
    // and resolution: they print on it as they stand.
    bool laidOutFor(const QPagedPaintDevice *device) const;
    // Paints pages from..to (1-based, inclusive; 0 means the last) on a device
    // whose painting has not begun. False when painting fails.
    bool print(QPagedPaintDevice *device, int fromPage = 1, int toPage = 0);
    // After paginate on `device`: paints one page (1-based) with a painter
    // whose coordinates are those of `device` (a preview paints on an image
    // of the device's resolution, scaled).
    void paintPage(QPainter &painter, int page, const QPagedPaintDevice *device);

    // After paginate: the factor the table's font and widths were scaled by,
    // the printed width of each shown column (device units) and the columns
    // (snapshot indexes) of each band of pages side by side.
    double scale() const { return m_scale; }
    const QList<double> &widths() const { return m_widths; }
    QList<QList<int>> bands() const;

    // A text printed whole or not at all: numbers, amounts, dates, times and
    // codes (ASCII with at least one digit, such as a bill or card number).
    static bool IsFigure(const QString &text);

    // The margins of Set.ini [PT] T, B, L, R (millimetres; not a number reads as 0).
    static QMarginsF MarginsFromIni();
    static void SaveMarginsToIni(const QString &top, const QString &bottom, const QString &left,
                                 const QString &right);

private:
    struct Page
    {
        int firstRow;
        int rowCount;
        bool headLines;
        bool tail; // footer rows and footer lines
        int band;
    };
    // The widest texts of a column, found once at the unscaled font.
    struct Widest
    {
        QString title;  // printed in bold
        QString cell;   // widest cell or footer
        QString figure; // widest figure, empty when none
    };
    void findWidest(const QPaintDevice *device);
    QFont tableFont(double scale) const;
    // The widths at a scale: each column's natural width and the least width
    // that keeps its figures whole.
    void measure(QPagedPaintDevice *device, double scale, QList<double> &natural, QList<double> &least) const;
    void computeWidths(QPagedPaintDevice *device, double available);
    void paintPage(QPainter &p, const QRectF &area, const Page &page);
    // The page less its margins, in device units.
    QRectF printArea(const QPagedPaintDevice *device) const;
    // The height of the footer rows and the two footer lines.
    double tailHeight() const;
    double bandWidth(int band) const;

    GridSnapshot m_grid;
    GridTexts m_texts;
    Options m_options;
    QList<int> m_shown;          // indexes of printed columns
    QList<Widest> m_widest;      // per printed column
    QList<double> m_widths;      // device units per printed column
    QList<std::pair<int, int>> m_bands; // first printed column and count of each band
    QSize m_deviceSize;          // the device paginated on: its size and resolution
    QSize m_deviceDpi;
    double m_scale = 1;
    double m_rowHeight = 0;
    double m_lineHeight = 0;
    QList<Page> m_pages;
};

// A print of a laid-out grid painted a slice at a time: each call paints
// pages for a moment and returns, so that the caller's event loop runs
// between slices (windows redraw, a cancel is seen). The painting stays on
// the caller's thread, as a painter on a printer must.
class GridPrintRun
{
public:
    // Pages from..to (1-based, inclusive; 0 means the last) of a layout
    // paginated on `device`.
    GridPrintRun(GridPrintLayout &layout, QPagedPaintDevice *device, int fromPage = 1, int toPage = 0);
    // Painting not finished is ended here: the pages painted so far stay
    // on the device.
    ~GridPrintRun();
    GridPrintRun(const GridPrintRun &) = delete;
    GridPrintRun &operator=(const GridPrintRun &) = delete;

    // Paints pages for about `ms` milliseconds, at least one page; a
    // negative `ms` paints every page left. False when painting failed.
    bool paintFor(int ms);
    bool done() const { return m_next > m_last; }
    int printed() const { return m_next - m_first; }
    int total() const { return std::max(0, m_last - m_first + 1); }
    // Ends painting: true when every page was painted and the device took them.
    bool finish();

private:
    bool begin();

    GridPrintLayout &m_layout;
    QPagedPaintDevice *m_device;
    QPainter m_painter;
    int m_first, m_last, m_next;
    bool m_failed = false;
};

// The PDF file of a print: painted under a working name in the program's
// own working folder beside it (see WorkFolder) and given its name only
// when it is a whole PDF, so that a cancel, a failure or a kill leaves
// nothing under that name.
class PdfPrintFile
{
public:
    // `finalPath`: the name the finished file takes (a file not there yet).
    explicit PdfPrintFile(QString finalPath) : m_final(std::move(finalPath)) {}
    // Removes the working file unless it took its name.
    ~PdfPrintFile();
    PdfPrintFile(const PdfPrintFile &) = delete;
    PdfPrintFile &operator=(const PdfPrintFile &) = delete;

    // The working file to paint on (made on the first call, after what
    // ended programs left in the working folder is removed); "" with the
    // reason in *error when the working folder cannot be made.
    QString workPath(QString *error = nullptr);
    // Checks the working file is a whole PDF, puts it on the disk and gives
    // it its final name (never over a file there); false with the reason.
    bool place(QString *error = nullptr);
    const QString &finalPath() const { return m_final; }

private:
    QString m_final;
    QString m_work;
    bool m_placed = false;
};
