/*
 * Builds .xls files in memory from the bottom up: integers become little-endian bytes, bytes
 * become records, records become a workbook stream, and Compound lays streams, directory and
 * allocation table out in sectors behind a header. The functions that return a whole file each
 * pick a layout and must keep three things in step by hand: the sector a piece is placed in, its
 * chain in the table, and the start and size in its directory entry. No state is shared between
 * calls, and a layout that contradicts itself is written as given.
 */
#include "support/XlsBuilder.h"

#include <cstring>

namespace XlsBuilder {

namespace {
constexpr int SectorSize = 512;
// MSODRAWING: drawing data that readers of cells pass over; here it pads the
// stream to the place a crafted record must stand at.
constexpr quint16 Filler = 0x00EC;

// Only ever lengthens: bytes already at or over `size` come back whole, so a caller that needs an
// exact length must cut first.
QByteArray Padded(QByteArray bytes, qsizetype size)
{
    bytes.append(QByteArray(qMax<qsizetype>(0, size - bytes.size()), '\0'));
    return bytes;
}
} // namespace

// Bytes above the count are dropped, so Le(0x0204, 2) gives 04 02. `bytes` must not exceed 4, the
// width of `v`.
QByteArray Le(quint32 v, int bytes)
{
    QByteArray b;
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

// The length field has two bytes, so `data` must stay within 65,535 bytes for the two to agree.
QByteArray Record(quint16 type, const QByteArray &data)
{
    return Le(type, 2) + Le(quint32(data.size()), 2) + data;
}

QByteArray Workbook(const QByteArray &globals, const QByteArray &cells)
{
    return WorkbookOfSheets(globals, {cells});
}

QByteArray WorkbookOfSheets(const QByteArray &globals, const QList<QByteArray> &sheets)
{
    const QByteArray bof = Le(0x0600, 2) + Le(0x0005, 2) + QByteArray(12, '\0');
    const QByteArray sheetBof = Le(0x0600, 2) + Le(0x0010, 2) + QByteArray(12, '\0');
    QByteArray head = Record(0x0809, bof) + globals;
    // BOUNDSHEET: where the sheet's BOF stands, visible, a worksheet, a
    // one-letter name from "a" on.
    const qsizetype nameBytes = 4 + 2 + 2 + 1;
    QByteArray body;
    // The BOUNDSHEET records hold stream offsets, so the first sheet's place is worked out before
    // they are written: each takes 4 + 9 bytes and the globals' EOF takes 4. With empty globals
    // and one sheet that is 20 + 13 + 4 = 37.
    qsizetype sheetAt = head.size() + sheets.size() * (4 + nameBytes) + 4;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        head += Record(0x0085, Le(quint32(sheetAt), 4) + QByteArray("\0\0", 2) + char(1) + char(0) + char('a' + i));
        const QByteArray sheet = Record(0x0809, sheetBof) + sheets[i] + Record(0x000A, {});
        body += sheet;
        // Counts the sheet's own BOF and EOF too, so the next BOUNDSHEET points exactly at the
        // next BOF.
        sheetAt += sheet.size();
    }
    return head + Record(0x000A, {}) + body;
}

QByteArray Dimension(quint32 firstRow, quint32 endRow, quint16 firstColumn, quint16 endColumn)
{
    return Record(0x0200, Le(firstRow, 4) + Le(endRow, 4) + Le(firstColumn, 2) + Le(endColumn, 2) + Le(0, 2));
}

QByteArray TextCell(quint16 row, quint16 column, const QString &text)
{
    // The bytes are copied in the host's order, which matches the file on a little-endian machine.
    // The count written below is in UTF-16 units, not bytes: 姓名 has count 2 and 4 bytes.
    const QByteArray chars(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return Record(0x0204, Le(row, 2) + Le(column, 2) + Le(15, 2) + Le(quint32(text.size()), 2) + char(1) + chars);
}

QByteArray NumberCell(quint16 row, quint16 column, double value, quint16 xf)
{
    QByteArray number(8, '\0');
    std::memcpy(number.data(), &value, 8);
    return Record(0x0203, Le(row, 2) + Le(column, 2) + Le(xf, 2) + number);
}

QByteArray RkCell(quint16 row, quint16 column, quint32 rk, quint16 xf)
{
    return Record(0x027E, Le(row, 2) + Le(column, 2) + Le(xf, 2) + Le(rk, 4));
}

QByteArray MulRkCells(quint16 row, quint16 column, const QList<quint32> &rks, quint16 xf)
{
    QByteArray data = Le(row, 2) + Le(column, 2);
    for (const quint32 rk : rks)
        data += Le(xf, 2) + Le(rk, 4);
    // The record ends with its last column: three values from column 2 on give 4. An empty list
    // would name a column before the first.
    return Record(0x00BD, data + Le(quint32(column + rks.size() - 1), 2));
}

quint32 RkInteger(qint32 value)
{
    // Bit 1 marks a whole number and bit 0, left clear, means it is not divided by 100; 5 becomes
    // 22. Values outside 30 signed bits lose their top bits.
    return quint32(value) << 2 | 0x02;
}

quint32 RkDouble(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, 8);
    // The two cleared low bits mark an undivided double. 1.0 becomes 0x3FF00000 and survives
    // exactly; 0.1 does not, as it needs the bits cut off.
    return quint32(bits >> 32) & 0xFFFFFFFCu;
}

QByteArray ErrorCell(quint16 row, quint16 column, quint8 code)
{
    return Record(0x0205, Le(row, 2) + Le(column, 2) + Le(15, 2) + char(code) + char(1));
}

QByteArray Formats(const QList<quint16> &xfs, const QStringList &codes)
{
    QByteArray records;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QByteArray chars(reinterpret_cast<const char *>(codes[i].utf16()), codes[i].size() * 2);
        records += Record(0x041E, Le(quint32(164 + i), 2) + Le(quint32(codes[i].size()), 2) + char(1) + chars);
    }
    // A cell's `xf` is the position of an XF record among the globals, counted from 0, so the
    // order of `xfs` matters.
    for (const quint16 format : xfs)
        records += Record(0x00E0, Le(0, 2) + Le(format, 2) + QByteArray(16, '\0'));
    return records;
}

QByteArray Directory(const QList<Entry> &entries)
{
    QByteArray dir;
    for (const Entry &e : entries) {
        QByteArray name = e.rawName;
        if (name.isEmpty() && !e.name.isEmpty())
            name = QByteArray(reinterpret_cast<const char *>(e.name.utf16()), e.name.size() * 2) + QByteArray(2, '\0');
        // The name field is cut to 64 bytes, but the count after it is that of the whole name, so
        // a long rawName keeps its oversized count. "Workbook" counts 18 bytes with its ending
        // zero. Each entry comes to 128 bytes, four to a sector.
        QByteArray entry = Padded(name.left(64), 64);
        entry += Le(quint32(name.size()), 2) + char(e.type) + char(1);
        // Both sibling links are NoEntry, so the tree leads from the root to its child alone; a
        // further stream is found only by a reader that goes through the entries in order.
        entry += Le(NoEntry, 4) + Le(NoEntry, 4) + Le(e.child, 4) + QByteArray(36, '\0');
        dir += entry + Le(e.start, 4) + Le(e.size, 4) + Le(0, 4);
    }
    return Padded(dir, (dir.size() + SectorSize - 1) / SectorSize * SectorSize);
}

void Chain(QList<quint32> &fat, quint32 first, quint32 count)
{
    if (quint32(fat.size()) < first + count)
        fat.resize(first + count, FreeSector);
    // With first 2 and count 8, entries 2 to 8 each name the next sector and entry 9 ends the
    // chain. Entries outside the range keep their values.
    for (quint32 sector = first; sector < first + count; ++sector)
        fat[sector] = sector + 1 < first + count ? sector + 1 : EndOfChain;
}

QByteArray Compound(const QMap<quint32, QByteArray> &sectors, const QList<quint32> &fat,
                    const QList<quint32> &fatSectors, quint32 directory, quint32 miniFatStart, quint32 miniFatSectors)
{
    // These fields fill 0x4C bytes. Sector sizes are given as powers of two, 9 for 512 and 6 for
    // 64, and 4096 is the size below which a stream lies in the mini stream.
    QByteArray header = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, '\0') + Le(0x3E, 2) + Le(3, 2)
                      + Le(0xFFFE, 2) + Le(9, 2) + Le(6, 2) + QByteArray(6, '\0') + Le(0, 4)
                      + Le(quint32(fatSectors.size()), 4) + Le(directory, 4) + Le(0, 4) + Le(4096, 4)
                      + Le(miniFatStart, 4) + Le(miniFatSectors, 4) + Le(EndOfChain, 4) + Le(0, 4);
    for (const quint32 sector : fatSectors)
        header += Le(sector, 4);
    header = Padded(header, SectorSize);
    // Unused places in the list of table sectors must be FreeSector, since a zero would name
    // sector 0. The header has room for 109.
    for (qsizetype at = 0x4C + 4 * fatSectors.size(); at < SectorSize; at += 4)
        header.replace(at, 4, Le(FreeSector, 4));

    quint32 count = 0;
    for (auto it = sectors.begin(); it != sectors.end(); ++it)
        count = qMax(count, it.key() + quint32((it.value().size() + SectorSize - 1) / SectorSize));
    for (const quint32 sector : fatSectors)
        count = qMax(count, sector + 1);
    // Sector n lies at n × 512 here, and one sector further on in the finished file because of the
    // header. Gaps between placed sectors stay zero.
    QByteArray body(qsizetype(count) * SectorSize, '\0');
    for (auto it = sectors.begin(); it != sectors.end(); ++it)
        body.replace(qsizetype(it.key()) * SectorSize, it.value().size(), it.value());
    // The table over the sectors it lies in, 128 entries a sector.
    for (qsizetype i = 0; i < fatSectors.size(); ++i) {
        // Written after the sectors' bytes, so the table wins where both claim a sector. Entries
        // of `fat` beyond 128 for each listed sector are not written.
        QByteArray table;
        for (qsizetype e = i * 128; e < (i + 1) * 128; ++e)
            table += Le(e < fat.size() ? fat[e] : FreeSector, 4);
        body.replace(qsizetype(fatSectors[i]) * SectorSize, SectorSize, table);
    }
    return header + body;
}

QByteArray CompoundFile(QByteArray stream)
{
    // A smaller recorded size would send readers to the mini stream. A 5,000-byte stream keeps
    // size 5000 but fills ten sectors; the single table sector leaves room for 126.
    const quint32 size = quint32(qMax<qsizetype>(stream.size(), 4096));
    stream = Padded(stream, (size + SectorSize - 1) / SectorSize * SectorSize);
    const quint32 sectors = quint32(stream.size() / SectorSize);
    QList<quint32> fat{FatSector, EndOfChain};
    Chain(fat, 2, sectors);
    const QByteArray dir = Directory({{QStringLiteral("Root Entry"), 5, EndOfChain, 0, 1},
                                      {QStringLiteral("Workbook"), 2, 2, size},
                                      {{}, 0, 0, 0},
                                      {{}, 0, 0, 0}});
    return Compound({{1, dir}, {2, stream}}, fat, {0}, 1);
}

QByteArray SmallWorkbookFile(const QByteArray &workbook, const QByteArray &before)
{
    // Sector 0 the table, 1 the directory, 2 the mini stream's table, the
    // mini stream from 3 on.
    const auto pieces = [](const QByteArray &bytes) { return quint32((bytes.size() + 63) / 64); };
    const quint32 first = pieces(before), count = pieces(workbook);
    const QByteArray mini = Padded(before, qsizetype(first) * 64) + Padded(workbook, qsizetype(count) * 64);
    QByteArray miniFat;
    // Two chains lie end to end. With first 2 and count 3, piece 1 ends "Other", pieces 2 to 4 are
    // the workbook and piece 4 ends it; with first 0 only the second end occurs.
    for (quint32 i = 0; i < first + count; ++i)
        miniFat += Le(i + 1 == first || i + 1 == first + count ? EndOfChain : i + 1, 4);
    const quint32 sectors = quint32((mini.size() + SectorSize - 1) / SectorSize);
    QList<quint32> fat{FatSector, EndOfChain, EndOfChain};
    Chain(fat, 3, sectors);
    QList<Entry> entries{{QStringLiteral("Root Entry"), 5, 3, quint32(mini.size()), 1},
                         {QStringLiteral("Workbook"), 2, first, quint32(workbook.size())}};
    if (!before.isEmpty())
        entries << Entry{QStringLiteral("Other"), 2, 0, quint32(before.size())};
    // Filler entries carry NoEntry links, whereas the zero padding in Directory would leave links
    // naming entry 0.
    while (entries.size() < 4)
        entries << Entry{{}, 0, 0, 0};
    while (miniFat.size() < SectorSize)
        miniFat += Le(FreeSector, 4);
    return Compound({{1, Directory(entries)}, {2, miniFat}, {3, mini}}, fat, {0}, 1, 2, 1);
}

QByteArray TwoWorkbookStreams()
{
    const QByteArray checked = Padded(Workbook({}, Dimension(0, 1, 0, 1) + TextCell(0, 0, QStringLiteral("姓名"))), 4096);
    const QByteArray other = Padded(Workbook({}, Dimension(0, 65536, 0, 256) + TextCell(0, 0, QStringLiteral("XX"))), 4096);
    QList<quint32> fat{FatSector, EndOfChain};
    // Each stream is exactly 4,096 bytes, eight sectors, so the chains cover 2 to 9 and 10 to 17
    // without touching.
    Chain(fat, 2, 8);
    Chain(fat, 10, 8);
    const QByteArray dir = Directory({{QStringLiteral("Root Entry"), 5, EndOfChain, 0, 1},
                                      {QStringLiteral("workbook"), 2, 2, 4096},
                                      {QStringLiteral("Book"), 2, 10, 4096},
                                      {{}, 0, 0, 0}});
    return Compound({{1, dir}, {2, checked}, {10, other}}, fat, {0}, 1);
}

QByteArray StreamThroughTheAllocationTable()
{
    // The stream's chain: 1, 2 (the allocation table's sector), 10, 13, 14,
    // 15, 3, 4: 4,096 bytes. Sector 1 holds the globals and the sheet's BOF,
    // then a filler that reaches byte 32 of sector 2, entry 8 of the table,
    // where the DIMENSION begins.
    QByteArray head = Workbook({}, {});
    head.chop(4); // the sheet's EOF: its records go on below
    const int fillerTo = SectorSize + 32;
    // The head is 57 bytes here, so the filler's length is 544 - 57 - 4 = 483 and its data ends
    // just before entry 8.
    head += Le(Filler, 2) + Le(quint32(fillerTo - head.size() - 4), 2);
    head = Padded(head, SectorSize);

    QList<quint32> fat(128, FreeSector);
    fat[0] = EndOfChain; // the directory
    fat[1] = 2;
    fat[2] = 10;
    fat[3] = 4;
    fat[4] = EndOfChain;
    // DIMENSION: its header, first row 0, the row after the last 13 (sector
    // 10 goes on to 13), first column 0 and the column after the last 256.
    fat[8] = 0x0200 | 14u << 16;
    fat[9] = 0;
    fat[10] = 13;
    fat[11] = 256u << 16;
    // A filler of 14 bytes whose length is entry 13 (sector 13 goes on to
    // 14); it holds entries 14 to 16: 14 → 15, 15 → 3, and 16 → 18.
    fat[12] = quint32(Filler) << 16;
    // The filler's data starts in this entry's upper half: those two bytes and three whole entries
    // make the 14.
    fat[13] = 14;
    fat[14] = 15;
    fat[15] = 3;
    fat[16] = 18;
    // A filler from entry 17 to the end of sector 10; entry 18 ends the
    // chain 16 → 18.
    fat[17] = Filler | quint32(SectorSize - 72 + SectorSize) << 16;
    // The filler before this covers the 440 bytes left in sector 2 and the 512 of sector 10, so
    // the next record begins exactly at sector 13, where the cells are placed.
    fat[18] = EndOfChain;

    const QByteArray cells = TextCell(0, 0, QStringLiteral("姓名")) + NumberCell(15, 0, 42) + Record(0x000A, {});
    const QByteArray other = TextCell(0, 0, QStringLiteral("XX")) + Record(0x000A, {});
    const QByteArray dir = Directory({{QStringLiteral("Root Entry"), 5, EndOfChain, 0, 1},
                                      {QStringLiteral("Workbook"), 2, 1, 4096},
                                      {{}, 0, 0, 0},
                                      {{}, 0, 0, 0}});
    return Compound({{0, dir}, {1, head}, {13, cells}, {16, other}, {18, QByteArray(SectorSize, '\0')}}, fat,
                    {2}, 0);
}

} // namespace XlsBuilder
