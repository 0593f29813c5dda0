#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <optional>

// The first worksheet of a member file (or any worksheet of a workbook), read
// without a spreadsheet program: .xlsx through minizip and QXmlStreamReader,
// .xls through libfreexl, given only what the structure check of
// XlsStructure.h has passed.
namespace MemberImportSheet {

// A cell: its value (text, number as double, boolean, or QDate/QDateTime for
// a cell formatted as a date) and the text a spreadsheet would show for it
// (numbers without trailing zeros, dates as "yyyy-MM-dd", with the time when
// there is one).
struct Cell
{
    QVariant value;
    QString text;
    bool isBlank() const { return text.trimmed().isEmpty(); }
};

// Texts kept one after another in blocks of a million characters, so that
// growing never copies what is kept. A text is found by the number add()
// returned and its length.
class TextPool
{
public:
    qint64 add(QStringView text);
    QString at(qint64 start, qsizetype length) const;
    qint64 size() const { return m_size; }

private:
    static constexpr qsizetype Block = 1 << 20;
    std::deque<QString> m_blocks;
    qint64 m_size = 0;
};

// The sheet's cells, stored sparsely and packed: only cells that hold
// something take memory (16 bytes and their text), wherever they stand.
class Sheet
{
public:
    // The last row that holds a value (0: none).
    int lastUsedRow() const;
    // Row and column count from 1; a cell that holds nothing is blank.
    Cell cell(int row, int column) const;
    // Stores a cell; a blank one is not kept, a later one replaces an earlier
    // one of the same place. At most 255 characters of a text are kept.
    void put(int row, int column, const Cell &cell);
    // The number of cells kept.
    qsizetype cellCount() const;

private:
    enum Kind : quint8 { Text, Number, Bool, Date, DateTime };
    struct Packed
    {
        qint32 row;
        quint16 column;
        Kind kind;
        quint8 length; // Text: its length
        union {
            double number; // Number, Bool; Date: Julian day; DateTime: ms since the epoch (UTC)
            qint64 text;   // Text: where it starts in m_texts
        };
    };
    void sort() const;
    mutable std::deque<Packed> m_cells;
    mutable bool m_sorted = true;
    TextPool m_texts;
};

// The limits of a worksheet: the spreadsheet program's own (1,048,576 rows,
// 16,384 columns "XFD"), what a part of an .xlsx file may expand to, the size
// of an .xls file, the cells kept and the characters of the shared strings.
// A file beyond them is refused with TooBigText, before it can exhaust the
// memory. A cell's text is kept up to MaxCellChars characters: a longer text
// in a column that is read refuses the file with its row and column named.
inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;
inline constexpr qint64 MaxPartBytes = 256ll * 1024 * 1024;
inline constexpr qint64 MaxXlsBytes = 64ll * 1024 * 1024;
inline constexpr qsizetype MaxCells = 3000000;
inline constexpr qsizetype MaxSharedChars = 16ll * 1024 * 1024;
inline constexpr int MaxCellChars = 255;
// The size of a sheet of the Excel 97-2003 format (.xls).
inline constexpr unsigned int XlsMaxRows = 65536;
inline constexpr unsigned int XlsMaxColumns = 256;
inline const QString TooBigText = QStringLiteral("文件过大或已损坏。");
// The reason given when a cell to be read lies beyond the row limit the
// caller set; the caller says its limit in its own words.
inline const QString TooManyRowsText = QStringLiteral("行数超过上限。");
// The reason given for a file that is neither an .xlsx nor an .xls file.
inline const QString NotASheetText = QStringLiteral("不是 Excel 文件。");

// The text shown for a number in the general format: 123456 -> "123456",
// 12.5 -> "12.5".
QString NumberText(double value);
// The last serial a date may have (10000-01-01 of the 1900 date system).
inline constexpr double MaxDateSerial = 2958466;
// Whether a number of a date-formatted cell is a date: finite, from 0 to
// MaxDateSerial.
bool IsDateSerial(double serial);
// A date of the 1900 date system (serial days since 1899-12-30, with the
// spreadsheet's fictitious 1900-02-29), or of the 1904 system; invalid for a
// serial that is no date (IsDateSerial).
QDateTime SerialToDateTime(double serial, bool date1904 = false);
// "第 3 行 B 列": a cell's place, row and column from 1.
QString CellPlace(int row, int column);
// "第一个工作表", "第 3 个工作表": the worksheet at `index` (from 0).
QString SheetOrdinal(int index);

// Reads the first worksheet of an .xlsx or .xls file (chosen by its content),
// keeping the cells of columns 1 to `columns` and rows 1 to `rows`; a text
// from row `widthsFromRow` on longer than its column's entry of `widths`
// (characters; MaxCellChars for a column without one or a row above) refuses
// the file with its row and column named. The file
// is read whole or refused whole: nothing, with the reason in *error, when
// any part it uses is damaged or any cell of those columns cannot be read
// (the part, row or column named); the reason is TooBigText when the file
// goes beyond the limits above, TooManyRowsText when a cell to be kept lies
// below row `rows`, and NotASheetText when the file is no spreadsheet at all.
std::optional<Sheet> ReadFirstSheet(const QString &file, QString *error = nullptr, int columns = MaxColumns,
                                    int rows = MaxRows, const QList<int> &widths = {}, int widthsFromRow = 1);

// Reads the worksheet at `index` (0 the first, in the workbook's order) as
// ReadFirstSheet reads the first, within the limits above; *names, when
// given, receives the names of every worksheet in that order. A file without
// that worksheet is refused.
std::optional<Sheet> ReadSheet(const QString &file, int index, QStringList *names = nullptr,
                               QString *error = nullptr);

} // namespace MemberImportSheet
