#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The structure check of an .xls file, made before the .xls library
// (libfreexl 1.0.6) is given the file: the library trusts the lengths and
// places inside a file, so it is given only what has been checked here, and
// the check reads the file by the library's own rules (XlsStructure.cpp
// names each beside the code that follows it).
namespace MemberImportSheet {

// Whether an .xls file may be handed to the .xls library: its compound
// document is sound, the workbook stream the library reads is the one stream
// the file names as its workbook (a file where another reading would find
// another stream is refused), that stream shares no sector with the
// allocation tables or the directory, it is made of whole records of the
// Excel 97-2003 format, every string and fixed-size record holds the bytes
// it claims, every count in the file is within what the file can hold, the
// sheet's size and every cell's place are within the format's (XlsMaxRows,
// XlsMaxColumns), and the cells the library allocates (each sheet's
// declared size, bounded as below) are at most MaxCells.
// Empty when it may; else the reason (NotASheetText for a file that is no
// compound document at all). The library allocates every cell a sheet's
// DIMENSION record declares before it reads one: when a sheet declares more
// cells than its cells need, *bounded (when given) receives a copy of the
// file whose DIMENSION records declare only the rows and columns the cells
// need (at least one of each), to be given to the library instead; the copy
// has been checked again whole and needs no further bound. It is left empty
// when the file can be given as it is.
// The library turns every number of a date-formatted cell into a date, in
// time that grows with the number, and a number that is no date
// (IsDateSerial) into "1900-01-01": such a cell refuses the file here, named
// (its worksheet too when it is not the first), as the .xlsx reading refuses
// it. The library reads an error value (#DIV/0! and the like) as the number
// 1 or 0: *errors (when given) receives every cell the library will read so,
// with the text a spreadsheet shows for it.
struct XlsErrorCell
{
    int sheet;  // from 0, in the workbook's order
    int row;    // from 1
    int column; // from 1
    QString text;
};
std::optional<QString> XlsRefusal(const QByteArray &file, QByteArray *bounded = nullptr,
                                  QList<XlsErrorCell> *errors = nullptr);

} // namespace MemberImportSheet
