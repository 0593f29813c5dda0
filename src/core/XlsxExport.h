#pragma once
#include "core/GridData.h"

#include <functional>

// Writes a grid to an .xlsx workbook: the title (row 1), two subtitles (rows 2
// and 3), the column titles (a title "上层|下层" spans levels, equal upper
// parts of neighbouring columns merged), one row per record with every cell
// as text (so "0012" stays "0012"), the footer rows, and the footer line.
// Hidden columns are exported like the others.
namespace XlsxExport {
struct Texts
{
    QString title;
    QString subTitle1;
    QString subTitle2;
    QString footer;
};

// The sheet name made acceptable: []:*?/\ replaced, cut to 31 characters.
QString SafeSheetName(const QString &name);
// Columns as wide as their longest text; CJK characters count double.
int TextWidth(const QString &text);
// The bytes of the text in GBK (a Chinese character 2, ASCII 1; a character
// GBK lacks counts 1), the width rule of the report grids.
int GbkBytes(const QString &text);

// False with the reason in *error when the file cannot be written.
bool Write(const QString &file, const GridSnapshot &grid, const Texts &texts, QString *error,
           const std::function<void(int done, int total)> &progress = {});
} // namespace XlsxExport
