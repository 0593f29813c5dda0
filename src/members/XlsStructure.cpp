#include "members/XlsStructure.h"

#include "members/MemberImportSheet.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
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
// - The cells it reads as dates or times: see DateFormats. It turns each
//   such number into a date while the file is opened, one day after another
//   from 1900-01-01 (a number below 1, or beyond a whole number of 32 bits,
//   comes out as 1900-01-01).
// - A BOOLERR record is read as the number 1 when its value byte is not
//   zero, 0 otherwise, whether the record holds a truth value or an error.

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

// The text a spreadsheet shows for the error value `code` of a BOOLERR record.
std::optional<QString> ErrorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    case 0x2B: return QStringLiteral("#GETTING_DATA");
    default: return std::nullopt;
    }
}

// An RK number as the library decodes it: a whole number of 30 bits, or the
// high 30 bits of a double, divided by 100 when the lowest bit says so.
double RkValue(quint32 rk)
{
    double value = 0;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100.0 : value;
}

// Which number cells the library reads as dates, times or both: those whose
// XF record (counted in the stream's order) has a built-in date or time
// format (14 to 22, 45 to 47) or one a FORMAT record gives a code that, by
// the library's reading, names a date or a time. The library keeps the
// formats of the first 8,192 XF records and the first 2,048 date and time
// formats; a cell of an XF beyond its table is read by whatever lies past
// it, and is taken as dated here.
class DateFormats
{
public:
    void addXf(quint16 format)
    {
        if (m_xfs.size() < MaxXfs)
            m_xfs.append(format);
        ++m_xfCount;
    }
    void addFormat(quint16 index, const QString &code)
    {
        if (DateCode(code) && m_dated.size() < MaxFormats)
            m_dated.append(index);
    }
    bool dated(quint16 xf) const
    {
        if (xf >= m_xfCount)
            return false;
        if (xf >= m_xfs.size())
            return true;
        const quint16 format = m_xfs[xf];
        return (format >= 14 && format <= 22) || (format >= 45 && format <= 47) || m_dated.contains(format);
    }

private:
    // The library's reading of a format code: its letters y, m, d, h and s
    // counted in either case, quoted ones too, up to a zero character.
    static bool DateCode(const QString &code)
    {
        bool y = false, m = false, d = false, h = false, s = false;
        for (const QChar ch : code) {
            if (ch.unicode() == 0)
                break;
            switch (ch.unicode() < 128 ? ch.toLower().unicode() : 0) {
            case 'y': y = true; break;
            case 'm': m = true; break;
            case 'd': d = true; break;
            case 'h': h = true; break;
            case 's': s = true; break;
            default: break;
            }
        }
        return (y && m) || (m && d) || (h && m) || (m && s);
    }
    static constexpr qsizetype MaxXfs = 8192;
    static constexpr qsizetype MaxFormats = 2048;
    QList<quint16> m_xfs;
    quint32 m_xfCount = 0;
    QList<quint16> m_dated;
};

// A FORMAT record's code as the library reads it: after the optional fields
// its flags byte announces.
QString FormatCode(const QByteArray &data, quint16 type, qsizetype where)
{
    const qsizetype count = U16(data, 2);
    const quint8 flags = quint8(data[4]);
    const qsizetype at = 5 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
    const bool wide = flags & 0x01;
    if (at + count * (wide ? 2 : 1) > data.size())
        Damaged(QStringLiteral("文字长度超出记录，") + RecordName(type, where));
    QString code;
    for (qsizetype i = 0; i < count; ++i)
        code += QChar(wide ? U16(data, at + 2 * i) : quint16(quint8(data[at + i])));
    return code;
}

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

// What the check of a workbook stream found: the DIMENSION records that
// declare more cells than their sheet holds (the library allocates every
// declared cell before it reads one), and the cells of an error value.
struct Checked
{
    QList<Bound> bounds;
    QList<XlsErrorCell> errors;
};

// Checks the workbook stream.
Checked CheckWorkbook(const QByteArray &book)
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
    // Per part of the stream (each begins with a BOF): where it begins, its
    // DIMENSION records, the rows and columns its cells need and its cells of
    // an error value (by row << 8 | column, from 0), as the library reads them.
    struct Part
    {
        qsizetype at = 0;
        QList<Record> dimensions;
        quint32 rows = 0;
        quint32 columns = 0;
        QHash<quint32, QString> errors;
    };
    QList<Part> parts;
    DateFormats formats;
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
        // A later cell of the same place replaces an earlier one.
        for (quint32 column = first; column <= last; ++column)
            parts.last().errors.remove(row << 8 | column);
    };
    // A number of a date-formatted cell that is no date refuses the file,
    // named as the .xlsx reading names it (with its worksheet when that is
    // not the first): the library would read it, slowly, as another date.
    const auto number = [&](const Record &r, quint32 column, quint16 xf, double value) {
        if (!formats.dated(xf) || IsDateSerial(value))
            return;
        const qsizetype sheet = parts.isEmpty() ? -1 : sheets.indexOf(quint32(parts.last().at));
        QString place = CellPlace(int(U16(r.data, 0)) + 1, int(column) + 1);
        if (sheet > 0)
            place.prepend(SheetOrdinal(int(sheet)));
        const bool finite = std::isfinite(value);
        throw XlsDamaged{place + (finite ? QStringLiteral("的日期“") : QStringLiteral("的数值“"))
                         + (finite ? NumberText(value) : QString::number(value)) + QStringLiteral("”无法读取")};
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
            parts.last().at = r.at;
            break;
        case 0x002F:
            throw XlsDamaged{QStringLiteral("文件有密码保护")};
        case 0x0085:
            sheets.append(U32(r.data, 0));
            CheckString(r.data, 6, true, r.type, r.at);
            break;
        case 0x041E:
            CheckString(r.data, 2, false, r.type, r.at);
            formats.addFormat(U16(r.data, 0), FormatCode(r.data, r.type, r.at));
            break;
        case 0x00E0:
            formats.addXf(U16(r.data, 2));
            break;
        case 0x0203: {
            double value = 0;
            std::memcpy(&value, r.data.constData() + 6, sizeof value);
            number(r, U16(r.data, 2), U16(r.data, 4), value);
            break;
        }
        case 0x027E:
            number(r, U16(r.data, 2), U16(r.data, 4), RkValue(U32(r.data, 6)));
            break;
        case 0x0205:
            if (r.data[7] != 0 && !parts.isEmpty()) {
                const auto text = ErrorText(quint8(r.data[6]));
                if (!text)
                    Damaged(QStringLiteral("错误值，") + RecordName(r.type, r.at));
                parts.last().errors.insert(quint32(U16(r.data, 0)) << 8 | U16(r.data, 2), *text);
            }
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
            // The library reads a value for every six bytes from the fifth
            // on, while the record has more than six bytes after them.
            for (qsizetype at = 4, column = U16(r.data, 2); at + 6 < r.data.size(); at += 6, ++column)
                number(r, quint32(column), U16(r.data, at), RkValue(U32(r.data, at + 2)));
            if (r.data.size() % 2 != 0)
                Damaged(RecordName(r.type, r.at));
            break;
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
    // The error cells of each worksheet: the library puts a part's cells in
    // the first worksheet that begins where the part does.
    QList<XlsErrorCell> errors;
    for (const Part &part : std::as_const(parts)) {
        const qsizetype sheet = part.at == 0 ? -1 : sheets.indexOf(quint32(part.at));
        for (auto it = part.errors.begin(); sheet >= 0 && it != part.errors.end(); ++it)
            errors.append({int(sheet), int(it.key() >> 8) + 1, int(it.key() & 0xFF) + 1, it.value()});
    }
    return {bounds, errors};
}

// The workbook stream checked: its DIMENSION records to bound and its error cells.
Checked Check(const QByteArray &file, Compound::Stream *book)
{
    Compound compound(file);
    *book = compound.workbook();
    return CheckWorkbook(book->data);
}

} // namespace

std::optional<QString> XlsRefusal(const QByteArray &file, QByteArray *bounded, QList<XlsErrorCell> *errors)
{
    if (bounded)
        bounded->clear();
    if (errors)
        errors->clear();
    try {
        Compound::Stream book;
        const Checked checked = Check(file, &book);
        const QList<Bound> &bounds = checked.bounds;
        if (errors)
            *errors = checked.errors;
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
        if (!Check(copy, &again).bounds.isEmpty())
            Damaged(QStringLiteral("工作表大小记录"));
        if (bounded)
            *bounded = std::move(copy);
    } catch (const XlsDamaged &damaged) {
        if (errors)
            errors->clear();
        return damaged.reason;
    }
    return std::nullopt;
}

} // namespace MemberImportSheet
