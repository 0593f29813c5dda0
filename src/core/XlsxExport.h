#pragma once
#include "core/GridData.h"

#include <functional>

// Writes a grid to an .xlsx workbook: the title (row 1), two subtitles (rows 2
// and 3), the column titles (a title "上层|下层" spans levels, equal upper
// parts of neighbouring columns merged), one row per record with every cell
// as text (so "0012" stays "0012"), the footer rows, and the footer line.
// Hidden columns are exported like the others. Records beyond what one
// worksheet holds continue on further worksheets, each beginning with the
// title, subtitles and column titles again; the footer rows and the footer
// line stand together on the last.
namespace XlsxExport {
struct Texts
{
    QString title;
    QString subTitle1;
    QString subTitle2;
    QString footer;
};

// The rows a worksheet holds.
inline constexpr int SheetRows = 1048576;

// The sheet name made acceptable: []:*?/\ replaced, no apostrophe or space at
// either end, at most 31 characters; the `part`-th sheet of an export (from
// 2) ends in " (part)".
QString SafeSheetName(const QString &name, int part = 1);
// Columns as wide as their longest text; CJK characters count double.
int TextWidth(const QString &text);
// The bytes of the text in GBK (a Chinese character 2, ASCII 1; a character
// GBK lacks counts 1), the width rule of the report grids.
int GbkBytes(const QString &text);

// False with the reason in *error when the workbook cannot be written whole;
// the file is then left as it was (none is made). It is written under a
// fresh name beside it and takes its place only once complete. `sheetRows`
// is the rows a worksheet holds.
bool Write(const QString &file, const GridSnapshot &grid, const Texts &texts, QString *error,
           const std::function<void(int done, int total)> &progress = {}, int sheetRows = SheetRows);
} // namespace XlsxExport
