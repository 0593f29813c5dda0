#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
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

struct Sheet
{
    // rows[0] is sheet row 1; a row holds its cells from column 1 on and may
    // be shorter than others.
    QList<QList<Cell>> rows;
    // The last row that holds a value (0: none).
    int lastUsedRow() const { return int(rows.size()); }
    // Row and column count from 1; a cell outside the rows read is blank.
    Cell cell(int row, int column) const;
};

// The text shown for a number in the general format: 123456 -> "123456",
// 12.5 -> "12.5".
QString NumberText(double value);
// A date of the 1900 date system (serial days since 1899-12-30, with the
// spreadsheet's fictitious 1900-02-29), or of the 1904 system.
QDateTime SerialToDateTime(double serial, bool date1904 = false);

// Reads the first worksheet of an .xlsx or .xls file (chosen by its content).
// Nothing, with the reason in *error, when the file cannot be read.
std::optional<Sheet> ReadFirstSheet(const QString &file, QString *error = nullptr);

} // namespace MemberImportSheet
