#pragma once
#include "core/GridData.h"

#include <QFont>
#include <QFontMetricsF>
#include <QMarginsF>

class QPagedPaintDevice;
class QPainter;

// The page layout of a printed grid: the title in the page header of every
// page with a line under it, the two header lines above the grid, the column
// titles repeated on every page, the rows, the footer rows, and the two
// footer lines below the grid. Columns fit the page width in proportion to
// their contents. Hidden columns are not printed.
class GridPrintLayout
{
public:
    struct Options
    {
        QMarginsF marginsMm;   // left, top, right, bottom in millimetres
        QFont font = QFont(QStringLiteral("SimSun"), 9);
        bool fitToWidth = true;
    };

    GridPrintLayout(GridSnapshot grid, GridTexts texts, Options options);

    // Lays the grid out for the device's page size; returns the page count.
    int paginate(QPagedPaintDevice *device);
    int pageCount() const { return int(m_pages.size()); }
    // Paints pages from..to (1-based, inclusive; 0 means the last) on a device
    // whose painting has not begun. False when painting fails.
    bool print(QPagedPaintDevice *device, int fromPage = 1, int toPage = 0);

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
    };
    void paintPage(QPainter &p, const QRectF &area, const Page &page);
    void computeWidths(const QFontMetricsF &fm, double available);

    GridSnapshot m_grid;
    GridTexts m_texts;
    Options m_options;
    QList<int> m_shown;       // indexes of printed columns
    QList<double> m_widths;   // device units per printed column
    double m_rowHeight = 0;
    double m_lineHeight = 0;
    QList<Page> m_pages;
};
