#include "members/XlsStructure.h"

#include "members/MemberImportSheet.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <vector>

// What the .xls library (libfreexl 1.0.6) reads, and how this check reads
// the same:
// - The allocation table: the sectors the header lists, then those the
//   extra table sectors list. The check takes as many as the header counts
//   and refuses any that lies outside the file; the library's table begins
//   with the same entries.
// - The workbook stream: the library reads only the directory's first
//   sector (four entries of 512-byte sectors, 32 of 4,096-byte ones), and
//   takes the first entry whose name, up to its first zero character, is
//   exactly "Workbook" or "Book", whatever the entry's type. The check looks
//   at every entry of the directory, names compared in any case: a file
//   with more than one such entry, or whose one entry is not a stream or not
//   the one the library takes, is refused.
// - The mini stream: the library takes it from the last entry before the
//   workbook's named exactly "Root Entry". The check refuses a file where
//   that is any entry but the root (the directory's first).
// - A workbook stream of at most 4,096 bytes in a file whose header counts
//   mini-stream table sectors is read by the library from the start of the
//   mini stream, as many bytes as the entry gives, without its chain of
//   pieces; any other from its first sector along the allocation table. The
//   format puts a stream in the mini stream when it is shorter than 4,096
//   bytes: a file where the two differ is refused, and so is one whose small
//   workbook does not begin the mini stream and run on in order.
// - The bounded copy (see XlsRefusal) changes bytes of the workbook stream
//   where the file holds them: a stream that shares a sector with the
//   allocation table, its extra sectors, the directory or the mini stream's
//   table is refused, so that the change reaches nothing else the library
//   reads, and the copy is checked again whole.
// - The records: see CheckWorkbook.

namespace MemberImportSheet {

namespace {

quint16 U16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at])) | quint16(quint8(b[at + 1])) << 8;
}

quint32 U32(const QByteArray &b, qsizetype at)
{
    return quint32(U16(b, at)) | quint32(U16(b, at + 2)) << 16;
}

QByteArray Le16(quint16 v)
{
    return QByteArray(1, char(v & 0xFF)) + char(v >> 8);
}

QByteArray Le32(quint32 v)
{
    return Le16(quint16(v & 0xFFFF)) + Le16(quint16(v >> 16));
}

struct XlsDamaged
{
    QString reason;
};

[[noreturn]] void Damaged(const QString &what)
{
    throw XlsDamaged{QStringLiteral(".xls 文件已损坏（") + what + QStringLiteral("）")};
}

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 NoStream = 0xFFFFFFFF;
// A stream shorter than this lies in the mini stream; the header must say so.
constexpr quint32 MiniCutoff = 4096;

// A compound document: the sectors, the allocation table and the
// directory, each checked against the file's size.
class Compound
{
public:
    explicit Compound(const QByteArray &file) : m_file(file)
    {
        static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (file.size() < 512 || !file.startsWith(QByteArray(signature, 8)))
            throw XlsDamaged{NotASheetText};
        const quint16 shift = U16(file, 0x1E);
        if (U16(file, 0x1C) != 0xFFFE || (shift != 9 && shift != 12) || U16(file, 0x20) != 6)
            Damaged(QStringLiteral("文件头"));
        m_sectorSize = 1 << shift;
        m_sectors = quint32((file.size() - m_sectorSize) / m_sectorSize);
        m_tables.assign(m_sectors, None);
        if (U32(file, 0x38) != MiniCutoff)
            Damaged(QStringLiteral("文件头"));
        // The allocation table's sectors: 109 in the header, the rest in a chain.
        const quint32 fatSectors = U32(file, 0x2C);
        if (fatSectors == 0 || fatSectors > m_sectors)
            Damaged(QStringLiteral("分配表"));
        QList<quint32> fatIds;
        for (int i = 0; i < 109 && quint32(fatIds.size()) < fatSectors; ++i)
            fatIds.append(U32(file, 0x4C + 4 * i));
        quint32 difat = U32(file, 0x44);
        const quint32 perDifat = m_sectorSize / 4 - 1;
        // Every count the header gives is bounded by what the file can hold:
        // more extra allocation-table sectors than the file has sectors is
        // a damaged header, refused before any of them is read.
        const quint32 difatSectors = U32(file, 0x48);
        if (difatSectors > m_sectors)
            Damaged(QStringLiteral("分配表"));
        for (quint32 n = difatSectors; n > 0; --n) {
            const qsizetype at = offset(difat);
            m_tables[difat] = ExtraFat;
            for (quint32 i = 0; i < perDifat && quint32(fatIds.size()) < fatSectors; ++i)
                fatIds.append(U32(file, at + 4 * i));
            difat = U32(file, at + 4 * perDifat);
        }
        if (quint32(fatIds.size()) != fatSectors)
            Damaged(QStringLiteral("分配表"));
        for (const quint32 id : fatIds) {
            const qsizetype at = offset(id);
            m_tables[id] = Fat;
            for (quint32 i = 0; i < m_sectorSize / 4; ++i)
                m_fat.append(U32(file, at + 4 * i));
        }
        // The directory.
        QList<quint32> dirChain;
        const QByteArray dir = stream(U32(file, 0x30), -1, &dirChain);
        for (const quint32 sector : std::as_const(dirChain))
            m_tables[sector] = Directory;
        m_entries = quint32(dir.size() / 128);
        if (m_entries == 0)
            Damaged(QStringLiteral("目录"));
        m_dir = dir;
        for (quint32 i = 0; i < m_entries; ++i) {
            const qsizetype e = qsizetype(i) * 128;
            const quint8 type = quint8(dir[e + 66]);
            const quint16 nameBytes = U16(dir, e + 64);
            if (type > 5 || nameBytes > 64 || nameBytes % 2 != 0 || (type != 0 && nameBytes < 2))
                Damaged(QStringLiteral("目录"));
            for (const int link : {68, 72, 76}) {
                const quint32 id = U32(dir, e + link);
                if (id != NoStream && id >= m_entries)
                    Damaged(QStringLiteral("目录"));
            }
        }
        if (quint8(dir[66]) != 5)
            Damaged(QStringLiteral("目录"));
        // The mini stream's table.
        if (U32(file, 0x40) > 0) {
            QList<quint32> miniFatChain;
            m_miniFat = stream(U32(file, 0x3C), -1, &miniFatChain);
            for (const quint32 sector : std::as_const(miniFatChain))
                m_tables[sector] = MiniFat;
        }
    }

    // A stream's bytes and where each piece of it lies in the file.
    struct Stream
    {
        QByteArray data;
        QList<qsizetype> pieces; // the file offset of each piece, in order
        qsizetype pieceSize = 512;
        qsizetype fileOffset(qsizetype at) const { return pieces[at / pieceSize] + at % pieceSize; }
    };

    // The workbook stream the library reads (see the top of this file).
    Stream workbook() const
    {
        const QString names[] = {QStringLiteral("Workbook"), QStringLiteral("Book")};
        const auto isWorkbook = [&names](const QString &name, Qt::CaseSensitivity cs) {
            return std::any_of(std::begin(names), std::end(names),
                               [&](const QString &n) { return name.compare(n, cs) == 0; });
        };
        QList<quint32> candidates;
        for (quint32 i = 0; i < m_entries; ++i)
            if (isWorkbook(entryName(i), Qt::CaseInsensitive))
                candidates.append(i);
        if (candidates.isEmpty())
            Damaged(QStringLiteral("没有工作簿"));
        if (candidates.size() > 1)
            Damaged(QStringLiteral("工作簿不止一个"));
        // The library's choice, and the mini stream it takes.
        const quint32 perSector = m_sectorSize / 128;
        std::optional<quint32> chosen;
        quint32 root = NoStream;
        for (quint32 i = 0; i < perSector && !chosen; ++i) {
            const QString name = entryName(i);
            if (name == QLatin1String("Root Entry"))
                root = i;
            else if (isWorkbook(name, Qt::CaseSensitive) && U32(m_dir, qsizetype(i) * 128 + 116) != NoStream)
                chosen = i;
        }
        const quint32 book = candidates.first();
        const qsizetype e = qsizetype(book) * 128;
        if (chosen != book || quint8(m_dir[e + 66]) != 2)
            Damaged(QStringLiteral("工作簿的目录项"));
        if (root != 0 && root != NoStream)
            Damaged(QStringLiteral("目录"));

        const quint32 size = U32(m_dir, e + 120);
        const bool libraryMini = U32(m_file, 0x40) > 0 && size <= MiniCutoff;
        if (libraryMini != (size < MiniCutoff))
            Damaged(QStringLiteral("工作簿的长度"));
        Stream found;
        QList<quint32> chain;
        if (libraryMini) {
            if (root != 0)
                Damaged(QStringLiteral("目录"));
            // A small stream lies in the mini stream of the root entry; the
            // library reads it from the mini stream's start.
            QList<quint32> container;
            const QByteArray mini = stream(U32(m_dir, 116), U32(m_dir, 120), &container);
            found.data = miniStream(mini, U32(m_dir, e + 116), size, &chain);
            for (qsizetype i = 0; i < chain.size(); ++i)
                if (chain[i] != quint32(i))
                    Damaged(QStringLiteral("工作簿在小扇区流中的位置"));
            found.pieceSize = 64;
            for (const quint32 piece : std::as_const(chain)) {
                const qsizetype at = qsizetype(piece) * 64;
                const quint32 sector = container[at / m_sectorSize];
                owned(sector);
                found.pieces.append(offset(sector) + at % m_sectorSize);
            }
        } else {
            found.data = stream(U32(m_dir, e + 116), size, &chain);
            found.pieceSize = m_sectorSize;
            for (const quint32 sector : std::as_const(chain)) {
                owned(sector);
                found.pieces.append(offset(sector));
            }
        }
        return found;
    }

private:
    // What a sector holds besides the streams.
    enum Table : quint8 { None, Fat, ExtraFat, Directory, MiniFat };

    // The name of entry `i` as the library compares it: its characters up
    // to the first zero one.
    QString entryName(quint32 i) const
    {
        const qsizetype e = qsizetype(i) * 128;
        const QString name(reinterpret_cast<const QChar *>(m_dir.constData() + e), U16(m_dir, e + 64) / 2);
        const qsizetype zero = name.indexOf(QChar(0));
        return zero < 0 ? name : name.left(zero);
    }

    // A sector of the workbook stream: refused when it holds a table too.
    void owned(quint32 sector) const
    {
        switch (sector < m_tables.size() ? m_tables[sector] : None) {
        case Fat: Damaged(QStringLiteral("工作簿与分配表共用扇区"));
        case ExtraFat: Damaged(QStringLiteral("工作簿与分配表的扩展扇区共用扇区"));
        case Directory: Damaged(QStringLiteral("工作簿与目录共用扇区"));
        case MiniFat: Damaged(QStringLiteral("工作簿与小扇区分配表共用扇区"));
        case None: break;
        }
    }

    qsizetype offset(quint32 sector) const
    {
        if (sector >= m_sectors)
            Damaged(QStringLiteral("扇区编号"));
        return qsizetype(sector + 1) * m_sectorSize;
    }

    // The sectors of a chain; `size` bytes of it (-1: all). The sectors read
    // go to *chain.
    QByteArray stream(quint32 start, qint64 size, QList<quint32> *chain = nullptr) const
    {
        QByteArray data;
        quint32 sector = start;
        quint32 steps = 0;
        while (sector != EndOfChain && (size < 0 || data.size() < size)) {
            if (sector >= quint32(m_fat.size()) || ++steps > m_sectors)
                Damaged(QStringLiteral("扇区链"));
            data.append(m_file.constData() + offset(sector), m_sectorSize);
            if (chain)
                chain->append(sector);
            sector = m_fat[sector];
        }
        if (size >= 0) {
            if (data.size() < size)
                Damaged(QStringLiteral("流的长度"));
            data.truncate(qsizetype(size));
        }
        return data;
    }

    QByteArray miniStream(const QByteArray &mini, quint32 start, quint32 size, QList<quint32> *chain) const
    {
        QByteArray data;
        quint32 sector = start;
        const quint32 count = quint32(mini.size() / 64);
        quint32 steps = 0;
        while (data.size() < qsizetype(size)) {
            if (sector >= count || qsizetype(sector) * 4 + 4 > m_miniFat.size() || ++steps > count)
                Damaged(QStringLiteral("小扇区链"));
            data.append(mini.constData() + qsizetype(sector) * 64, 64);
            chain->append(sector);
            sector = U32(m_miniFat, qsizetype(sector) * 4);
        }
        data.truncate(size);
        return data;
    }

    const QByteArray &m_file;
    quint32 m_sectorSize = 512;
    quint32 m_sectors = 0;
    QList<quint32> m_fat;
    std::vector<Table> m_tables;
    QByteArray m_dir;
    QByteArray m_miniFat;
    quint32 m_entries = 0;
};

// The smallest length of the fixed records the .xls library reads.
int MinimumLength(quint16 type)
{
    switch (type) {
    case 0x0809: return 8;  // BOF
    case 0x0022: return 2;  // DATEMODE
    case 0x0042: return 2;  // CODEPAGE
    case 0x00E0: return 20; // XF
    case 0x0085: return 8;  // BOUNDSHEET
    case 0x041E: return 5;  // FORMAT
    case 0x00FC: return 8;  // SST
    case 0x00FD: return 10; // LABELSST
    case 0x0204: return 9;  // LABEL
    case 0x0207: return 3;  // STRING
    case 0x00D6: return 9;  // RSTRING
    case 0x0200: return 14; // DIMENSION
    case 0x0203: return 14; // NUMBER
    case 0x027E: return 10; // RK
    case 0x00BD: return 6;  // MULRK
    case 0x0205: return 8;  // BOOLERR
    case 0x0006: return 20; // FORMULA
    case 0x0208: return 16; // ROW
    case 0x0201: return 6;  // BLANK
    case 0x00BE: return 6;  // MULBLANK
    default: return 0;
    }
}

QString RecordName(quint16 type, qsizetype at)
{
    return QStringLiteral("记录 0x") + QString::number(type, 16).rightJustified(4, QLatin1Char('0'))
         + QStringLiteral("，位置 ") + QString::number(at);
}

// Reads the strings of an SST record and its CONTINUE records: each
// string's characters, formatting runs and extension must lie inside them.
class SstReader
{
public:
    explicit SstReader(QList<QByteArray> pieces) : m_pieces(std::move(pieces)) {}
    quint32 check(qsizetype at)
    {
        const quint32 unique = u32(at);
        u32(at); // the total count
        m_pos = 8;
        for (quint32 i = 0; i < unique; ++i) {
            quint32 chars = u16(at);
            const quint8 flags = u8(at);
            const quint32 runs = (flags & 0x08) ? u16(at) : 0;
            const quint32 ext = (flags & 0x04) ? u32(at) : 0;
            bool wide = flags & 0x01;
            while (chars > 0) {
                if (m_pos >= m_pieces[m_piece].size()) {
                    // Characters go on in the next CONTINUE, after a new flags byte.
                    nextPiece(at);
                    wide = u8(at) & 0x01;
                }
                const quint32 room = quint32((m_pieces[m_piece].size() - m_pos) / (wide ? 2 : 1));
                const quint32 take = qMin(chars, room);
                if (take == 0)
                    Damaged(QStringLiteral("共享文字，") + RecordName(0x00FC, at));
                m_pos += qsizetype(take) * (wide ? 2 : 1);
                chars -= take;
            }
            skip(qint64(runs) * 4 + ext, at);
        }
        return unique;
    }

private:
    void nextPiece(qsizetype at)
    {
        if (++m_piece >= m_pieces.size())
            Damaged(QStringLiteral("共享文字超出记录，") + RecordName(0x00FC, at));
        m_pos = 0;
    }
    quint8 u8(qsizetype at)
    {
        while (m_pos >= m_pieces[m_piece].size())
            nextPiece(at);
        return quint8(m_pieces[m_piece][m_pos++]);
    }
    quint16 u16(qsizetype at) { return quint16(u8(at) | u8(at) << 8); }
    quint32 u32(qsizetype at) { return quint32(u16(at)) | quint32(u16(at)) << 16; }
    void skip(qint64 bytes, qsizetype at)
    {
        while (bytes > 0) {
            while (m_pos >= m_pieces[m_piece].size())
                nextPiece(at);
            const qint64 step = qMin<qint64>(bytes, m_pieces[m_piece].size() - m_pos);
            m_pos += step;
            bytes -= step;
        }
    }
    QList<QByteArray> m_pieces;
    qsizetype m_piece = 0;
    qsizetype m_pos = 0;
};

// A string of a record: a 16-bit (or 8-bit) count at `at`, a flags byte,
// then the characters, inside the record.
void CheckString(const QByteArray &record, qsizetype at, bool shortCount, quint16 type, qsizetype where)
{
    const qsizetype count = shortCount ? quint8(record[at]) : U16(record, at);
    const qsizetype flagsAt = at + (shortCount ? 1 : 2);
    if (flagsAt >= record.size() && count > 0)
        Damaged(RecordName(type, where));
    const bool wide = count > 0 && (quint8(record[flagsAt]) & 0x01);
    if (flagsAt + 1 + count * (wide ? 2 : 1) > record.size())
        Damaged(QStringLiteral("文字长度超出记录，") + RecordName(type, where));
}

// A DIMENSION record whose size the library is to be given smaller: the
// place of its data in the workbook stream and the rows and columns the
// sheet's cells need.
struct Bound
{
    qsizetype at;
    quint32 rows;
    quint16 columns;
};

// Checks the workbook stream; the DIMENSION records that declare more cells
// than their sheet holds come back (the library allocates every declared
// cell before it reads one).
QList<Bound> CheckWorkbook(const QByteArray &book)
{
    struct Record
    {
        quint16 type;
        qsizetype at;
        QByteArray data;
    };
    QList<Record> records;
    qsizetype at = 0;
    while (at + 4 <= book.size()) {
        const quint16 type = U16(book, at);
        const quint16 length = U16(book, at + 2);
        if (type == 0 && length == 0 && book.mid(at).count('\0') == book.size() - at)
            break; // zero padding at the end of the stream
        if (length > 8224 || at + 4 + length > book.size())
            Damaged(QStringLiteral("记录长度超出工作簿，") + RecordName(type, at));
        records.append({type, at, book.mid(at + 4, length)});
        at += 4 + length;
    }
    if (at < book.size() && book.mid(at).count('\0') != book.size() - at)
        Damaged(QStringLiteral("工作簿末尾"));
    if (records.isEmpty() || records[0].type != 0x0809 || records[0].data.size() < 8
        || U16(records[0].data, 0) != 0x0600)
        throw XlsDamaged{QStringLiteral("只能读取 Excel 97-2003 格式的 .xls 文件")};
    QSet<qsizetype> bofs;
    QList<quint32> sheets;
    quint32 strings = 0;
    bool haveStrings = false;
    // Per part of the stream (each begins with a BOF): its DIMENSION records
    // and the rows and columns its cells need, as the library reads them.
    struct Part
    {
        QList<Record> dimensions;
        quint32 rows = 0;
        quint32 columns = 0;
    };
    QList<Part> parts;
    const auto cells = [&](const Record &r, quint32 count) {
        const quint32 row = U16(r.data, 0), first = U16(r.data, 2);
        if (count == 0 || parts.isEmpty())
            return;
        const quint32 last = first + count - 1;
        if (last >= XlsMaxColumns)
            Damaged(QStringLiteral("单元格位置（第 %1 行第 %2 列），").arg(row + 1).arg(last + 1)
                    + RecordName(r.type, r.at));
        parts.last().rows = std::max(parts.last().rows, row + 1);
        parts.last().columns = std::max(parts.last().columns, last + 1);
    };
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record &r = records[i];
        if (r.data.size() < MinimumLength(r.type))
            Damaged(QStringLiteral("记录过短，") + RecordName(r.type, r.at));
        // The cells the library reads: NUMBER, BOOLERR, RK, LABEL, LABELSST,
        // and MULRK with one value for every six bytes after the fourth.
        if (r.type == 0x0203 || r.type == 0x0205 || r.type == 0x027E || r.type == 0x0204 || r.type == 0x00FD)
            cells(r, 1);
        else if (r.type == 0x00BD)
            cells(r, r.data.size() > 10 ? quint32(r.data.size() - 5) / 6 : 0);
        switch (r.type) {
        case 0x0809:
            bofs.insert(r.at);
            parts.append(Part());
            break;
        case 0x002F:
            throw XlsDamaged{QStringLiteral("文件有密码保护")};
        case 0x0085:
            sheets.append(U32(r.data, 0));
            CheckString(r.data, 6, true, r.type, r.at);
            break;
        case 0x041E:
            CheckString(r.data, 2, false, r.type, r.at);
            break;
        case 0x0207:
            CheckString(r.data, 0, false, r.type, r.at);
            break;
        case 0x0204:
        case 0x00D6:
            CheckString(r.data, 6, false, r.type, r.at);
            break;
        case 0x0200: {
            // The sheet's used range: first row, row after the last, first
            // column, column after the last.
            const quint32 firstRow = U32(r.data, 0), endRow = U32(r.data, 4);
            const quint16 firstColumn = U16(r.data, 8), endColumn = U16(r.data, 10);
            if (endRow > XlsMaxRows || endColumn > XlsMaxColumns || firstRow > endRow || firstColumn > endColumn)
                Damaged(QStringLiteral("工作表大小（%1 行 %2 列），").arg(endRow).arg(endColumn)
                        + RecordName(r.type, r.at));
            if (!parts.isEmpty())
                parts.last().dimensions.append(r);
            break;
        }
        case 0x00BD:
        case 0x00BE:
            if (r.data.size() % 2 != 0)
                Damaged(RecordName(r.type, r.at));
            break;
        case 0x00FC: {
            QList<QByteArray> pieces{r.data};
            for (qsizetype j = i + 1; j < records.size() && records[j].type == 0x003C; ++j)
                pieces.append(records[j].data);
            strings = SstReader(pieces).check(r.at);
            haveStrings = true;
            break;
        }
        case 0x00FD:
            if (!haveStrings || U32(r.data, 6) >= strings)
                Damaged(QStringLiteral("共享文字编号，") + RecordName(r.type, r.at));
            break;
        default:
            break;
        }
    }
    if (sheets.isEmpty())
        Damaged(QStringLiteral("没有工作表"));
    for (const quint32 offset : sheets)
        if (!bofs.contains(qsizetype(offset)))
            Damaged(QStringLiteral("工作表的位置"));
    // What the library allocates: every DIMENSION's rows times its columns,
    // each bounded by the cells its sheet holds (at least one cell).
    QList<Bound> bounds;
    qint64 allocated = 0;
    for (const Part &part : std::as_const(parts)) {
        const quint32 rows = std::max<quint32>(part.rows, 1), columns = std::max<quint32>(part.columns, 1);
        for (const Record &d : part.dimensions) {
            const qint64 declared = qint64(U32(d.data, 4)) * U16(d.data, 10);
            if (declared > qint64(rows) * columns) {
                bounds.append({d.at + 4, rows, quint16(columns)});
                allocated += qint64(rows) * columns;
            } else {
                allocated += declared;
            }
            if (allocated > MaxCells)
                throw XlsDamaged{QStringLiteral(".xls 文件的工作表过大（%1 行 %2 列）").arg(rows).arg(columns)};
        }
    }
    return bounds;
}

// The workbook stream checked, and its DIMENSION records to bound.
QList<Bound> Check(const QByteArray &file, Compound::Stream *book)
{
    Compound compound(file);
    *book = compound.workbook();
    return CheckWorkbook(book->data);
}

} // namespace

std::optional<QString> XlsRefusal(const QByteArray &file, QByteArray *bounded)
{
    if (bounded)
        bounded->clear();
    try {
        Compound::Stream book;
        const QList<Bound> bounds = Check(file, &book);
        if (bounds.isEmpty())
            return std::nullopt;
        // The DIMENSION records rewritten in a copy of the file: first row
        // and column 0, then the rows and columns the cells need. The copy
        // is what the library will read: it is checked again whole, and
        // must need no further bound.
        QByteArray copy = file;
        for (const Bound &b : bounds) {
            const QByteArray data = Le32(0) + Le32(b.rows) + Le16(0) + Le16(b.columns);
            for (qsizetype i = 0; i < data.size(); ++i)
                copy[book.fileOffset(b.at + i)] = data[i];
        }
        Compound::Stream again;
        if (!Check(copy, &again).isEmpty())
            Damaged(QStringLiteral("工作表大小记录"));
        if (bounded)
            *bounded = std::move(copy);
    } catch (const XlsDamaged &damaged) {
        return damaged.reason;
    }
    return std::nullopt;
}

} // namespace MemberImportSheet
