#pragma once
// Small .xls files written byte by byte: records of the Excel 97-2003
// format, a workbook stream of them, and compound documents of 512-byte
// sectors laid out as the caller says (every sector, allocation-table entry
// and directory entry placed by hand), so that a test can build the damaged
// or crafted file it needs instead of keeping an unreadable one.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace XlsBuilder {

inline constexpr quint32 FreeSector = 0xFFFFFFFF;
inline constexpr quint32 EndOfChain = 0xFFFFFFFE;
inline constexpr quint32 FatSector = 0xFFFFFFFD;
inline constexpr quint32 NoEntry = 0xFFFFFFFF;

// `v` as `bytes` little-endian bytes.
QByteArray Le(quint32 v, int bytes);
// A record: type, length, data.
QByteArray Record(quint16 type, const QByteArray &data);
// A workbook stream: the globals (BOF, `globals`, BOUNDSHEET, EOF), then the
// one sheet (BOF, `cells`, EOF).
QByteArray Workbook(const QByteArray &globals, const QByteArray &cells);
// The same with a sheet for each entry of `sheets` (its cells), in order.
QByteArray WorkbookOfSheets(const QByteArray &globals, const QList<QByteArray> &sheets);
// DIMENSION: first row, row after the last, first column, column after the last.
QByteArray Dimension(quint32 firstRow, quint32 endRow, quint16 firstColumn, quint16 endColumn);
// A text cell (LABEL) in UTF-16, row and column from 0.
QByteArray TextCell(quint16 row, quint16 column, const QString &text);
// A number cell (NUMBER), row and column from 0, of the XF record `xf`.
QByteArray NumberCell(quint16 row, quint16 column, double value, quint16 xf = 15);
// A number cell of the short kind (RK): `rk` as the record holds it.
QByteArray RkCell(quint16 row, quint16 column, quint32 rk, quint16 xf);
// Numbers of the short kind in the cells from `column` on (MULRK), of one XF.
QByteArray MulRkCells(quint16 row, quint16 column, const QList<quint32> &rks, quint16 xf);
// The short kind of `value`: a whole number of 30 bits, or the high half of
// the double (its low half is lost).
quint32 RkInteger(qint32 value);
quint32 RkDouble(double value);
// A cell of an error value (BOOLERR), its code as the record holds it
// (0x07: #DIV/0!).
QByteArray ErrorCell(quint16 row, quint16 column, quint8 code);
// The workbook's formats, to go among the globals: a FORMAT record for each
// code of `codes` (format numbers from 164 on) and an XF record for each
// entry of `xfs` naming its format number.
QByteArray Formats(const QList<quint16> &xfs, const QStringList &codes = {});

// A directory entry: its name (rawName, when not empty, stands for the name
// bytes and their count as written), type (0 unused, 1 storage, 2 stream,
// 5 root), first sector and size.
struct Entry
{
    Entry(const QString &name, int type, quint32 start, quint32 size, quint32 child = NoEntry,
          const QByteArray &rawName = {})
        : name(name), type(type), start(start), size(size), child(child), rawName(rawName)
    {
    }
    QString name;
    int type;
    quint32 start;
    quint32 size;
    quint32 child;
    QByteArray rawName;
};

// A compound document: the header names `fatSectors` as the allocation
// table's sectors and `directory` as the directory's first; `sectors` gives
// the bytes of each sector by number (a missing one is zeros, each padded to
// 512 bytes), `fat` the allocation table, written over the bytes of the
// sectors it is said to lie in (a missing entry is FreeSector).
QByteArray Compound(const QMap<quint32, QByteArray> &sectors, const QList<quint32> &fat,
                    const QList<quint32> &fatSectors, quint32 directory, quint32 miniFatStart = EndOfChain,
                    quint32 miniFatSectors = 0);
// Directory entries as a directory sector's bytes.
QByteArray Directory(const QList<Entry> &entries);
// The chain of the `count` sectors from `first` on, in order, written into
// the allocation table `fat` (grown with FreeSector entries as needed).
void Chain(QList<quint32> &fat, quint32 first, quint32 count);

// The plainest .xls: the allocation table in sector 0, the directory (the
// root, "Workbook") in sector 1 and `stream`, padded to at least 4,096 bytes,
// from sector 2 on.
QByteArray CompoundFile(QByteArray stream);

// A file whose workbook stream is shorter than 4,096 bytes and so lies in
// the mini stream (of 64-byte pieces, held by the root entry): after the
// stream "Other" of the bytes `before` (none when empty), as the entries'
// own chains of pieces say.
QByteArray SmallWorkbookFile(const QByteArray &workbook, const QByteArray &before = {});

// A file of two workbook streams in its first directory sector: "workbook",
// a sound one-cell sheet whose A1 is 姓名, and "Book", whose A1 is "XX" and
// whose sheet declares 65,536 × 256 cells. The .xls library reads "Book"
// (its names are matched case by case).
QByteArray TwoWorkbookStreams();
// A file whose workbook stream runs through the allocation table's own
// sector, its sheet's DIMENSION lying over allocation-table entries: the
// row count the sheet declares (13) is the entry that takes the stream on
// from sector 10 to 13. The sheet's cells (A1 姓名, A16 a number) need 16
// rows of the 13 × 256 declared: bounding the DIMENSION to 16 × 1 in place
// would send the stream on to sector 16, which holds a sheet whose A1 is "XX".
QByteArray StreamThroughTheAllocationTable();

} // namespace XlsBuilder
