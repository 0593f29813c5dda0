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
//
// The rows stream from the grid to the file: each is read from the grid
// (a list's store, through GridSnapshot::reader) as it is written, and the
// library keeps one row at a time (its constant-memory mode, the sheets'
// XML in temporary files in the working folder beside the file chosen,
// unlinked at once), so the
// export takes about the same memory for any number of rows.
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
// 2) ends in " (part)". A name that `taken` already holds (compared without
// case, as the spreadsheet program compares them) is cut shorter before its
// suffix until it is not.
QString SafeSheetName(const QString &name, int part = 1, const QStringList &taken = {});
// Columns as wide as their longest text; CJK characters count double.
int TextWidth(const QString &text);
// The bytes of the text in GBK (a Chinese character 2, ASCII 1; a character
// GBK lacks counts 1), the width rule of the report grids.
int GbkBytes(const QString &text);

// The message of an export that ran out of memory.
QString OutOfMemoryText();
// The message of a file chosen that may not be written (no write permission).
QString ReadOnlyText(const QString &file);

// False with the reason in *error when the workbook cannot be written whole;
// the file is then left as it was (none is made). It is written in the
// program's own working folder beside it (WorkFolder; as an unnamed file
// where the disk has them), read back through its zip directory, and takes
// the file's place only once it is whole; the free space is checked before
// the packing. A kill leaves nothing but what SweepUnfinished removes. A symbolic
// link is written through: its target takes the workbook and the link
// stays. A read-only file is refused before anything is written; a failure
// to allocate memory is said as such. `sheetRows` is the rows a worksheet
// holds.
//
// `progress(done, total)` is called now and then (about every 50 ms while
// the work goes on): `total` is twice the records (at least 2): the records
// written to the sheets, then the sheets packed into the file by the
// library (the packing is followed by the size of the file it writes,
// against what a sample of the sheets' XML compresses to). With a progress
// to tell, the packing runs on a thread of its own so that the news keeps
// coming; without, on the caller's.
bool Write(const QString &file, const GridSnapshot &grid, const Texts &texts, QString *error,
           const std::function<void(int done, int total)> &progress = {}, int sheetRows = SheetRows);

// Removes what exports that did not end (a kill, a power cut) left in the
// working folders of the folders they wrote into, as recorded in the shop
// folder; nothing else. Called at the start. The paths removed.
QStringList SweepUnfinished();

// Tests: the free bytes of a folder's disk as the export reads them (unset:
// the disk's own figure), and whether unnamed files (O_TMPFILE) are used
// where the disk has them.
inline std::function<qint64(const QString &folder)> FreeSpace;
inline bool UseUnnamedFiles = true;
} // namespace XlsxExport
