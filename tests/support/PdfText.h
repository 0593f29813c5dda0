#pragma once
// Reading back a printed PDF: its text through poppler's pdftotext, and the
// figures of a printed grid looked up in it as whole words.
#include "core/GridData.h"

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
} // namespace PdfText
