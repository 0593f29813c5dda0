#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <map>
#include <optional>

// The first worksheet of a member file, read without a spreadsheet program:
// .xlsx through minizip and QXmlStreamReader, .xls through libfreexl.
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

// The sheet's cells, stored sparsely: only cells that hold something take
// memory, wherever they stand.
class Sheet
{
public:
    // The last row that holds a value (0: none).
    int lastUsedRow() const { return m_rows.empty() ? 0 : m_rows.rbegin()->first; }
    // Row and column count from 1; a cell that holds nothing is blank.
    Cell cell(int row, int column) const;
    // Stores a cell; a blank one is not kept.
    void put(int row, int column, const Cell &cell);
    // The number of cells kept.
    qsizetype cellCount() const { return m_count; }

private:
    // Row number -> (column, cell) in the order the cells were read.
    std::map<int, QList<std::pair<int, Cell>>> m_rows;
    qsizetype m_count = 0;
};

// The limits of a worksheet: the spreadsheet program's own (1,048,576 rows,
// 16,384 columns "XFD"), what a part of an .xlsx file may expand to, the size
// of an .xls file and the cells kept. A file beyond them is refused with
// TooBigText, before it can exhaust the memory.
inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;
inline constexpr qint64 MaxPartBytes = 128ll * 1024 * 1024;
inline constexpr qint64 MaxXlsBytes = 64ll * 1024 * 1024;
inline constexpr qsizetype MaxCells = 2000000;
inline const QString TooBigText = QStringLiteral("文件过大或已损坏。");

// The text shown for a number in the general format: 123456 -> "123456",
// 12.5 -> "12.5".
QString NumberText(double value);
// A date of the 1900 date system (serial days since 1899-12-30, with the
// spreadsheet's fictitious 1900-02-29), or of the 1904 system.
QDateTime SerialToDateTime(double serial, bool date1904 = false);

// Reads the first worksheet of an .xlsx or .xls file (chosen by its content),
// keeping the cells of columns 1 to `columns`. Nothing, with the reason in
// *error, when the file cannot be read; the reason is TooBigText when the file
// goes beyond the limits above.
std::optional<Sheet> ReadFirstSheet(const QString &file, QString *error = nullptr, int columns = MaxColumns);

} // namespace MemberImportSheet
