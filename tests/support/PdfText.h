#pragma once
// Reading back a printed PDF: its text through poppler's pdftotext, and the
// figures of a printed grid looked up in it as whole words.
#include "core/GridData.h"

#include <QImage>
#include <QSizeF>
#include <QString>

namespace PdfText {
// The text of the PDF file, laid out as on the page ("-layout"); pages end
// with a form feed. Empty when pdftotext fails. The text is read as the
// file's text layer gives it, not normalised: "⼈" (a Kangxi radical) where
// "人" was printed is a fault of the file, which a search in it would meet too.
QString Read(const QString &file);
// Whether the text holds the figure as a whole word (between blanks or line ends).
bool HoldsWhole(const QString &text, const QString &figure);
// The first figure (GridPrintLayout::IsFigure) of a shown column of the grid
// that the text does not hold whole, or the text around a figure shortened
// with "…"; empty when every figure was printed whole.
QString FirstCutFigure(const GridSnapshot &grid, const QString &text);

// A page of the PDF file (1-based) as poppler's pdftoppm renders it, at `dpi`
// dots per inch without smoothing of lines; null when it fails.
QImage Page(const QString &file, int page = 1, int dpi = 72);
// The number of pages of the file (pdfinfo); -1 when it fails.
int PageCount(const QString &file);
// The size of its first page in points (pdfinfo); empty when it fails.
QSizeF PageSize(const QString &file);
// The fonts the file uses, as pdffonts names them without the subset tag
// ("ABCDEF+"), sorted, each once; empty when it fails.
QStringList Fonts(const QString &file);
// Whether a pixel is ink: anything but white.
bool IsInk(QRgb pixel);
// Whether a pixel has colour: its channels differ beyond a gray's rounding.
bool IsColoured(QRgb pixel);
// Whether a coloured pixel is a shade of red (red text and its smoothed edges).
bool IsReddish(QRgb pixel);
} // namespace PdfText
