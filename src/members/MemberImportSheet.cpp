/*
 * Reads one worksheet of an .xls or .xlsx file into a compact Sheet of typed cells. Read looks at
 * the first bytes, passes the file to ReadXls or ReadXlsx, and turns their exceptions into an
 * error text. Both send their cells through Reading::put, where the limits on columns, rows,
 * widths and cell count are applied. The Sheet packs each cell into a small record with its text
 * in a TextPool, and sorts the records on the first query. A file is accepted whole or refused; no
 * partly read sheet is returned.
 */
#include "members/MemberImportSheet.h"
#include "members/XlsStructure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <freexl.h>
#include <minizip/unzip.h>

namespace MemberImportSheet {

// Appends a text and returns its position, which is the block number times Block plus the offset
// in that block. A text is never split: one that does not fit opens a new block, and the position
// jumps ahead. With a Block of 100, 30 characters arriving after 80 start at 100 and not at 80.
qint64 TextPool::add(QStringView text)
{
    if (m_blocks.empty() || m_blocks.back().size() + text.size() > Block) {
        m_blocks.emplace_back();
        // A text longer than Block gets a block of its own, reserved at its full length.
        m_blocks.back().reserve(qMax(Block, text.size()));
        m_size = qint64(m_blocks.size() - 1) * Block;
    }
    const qint64 start = m_size;
    m_blocks.back() += text;
    m_size += text.size();
    return start;
}

QString TextPool::at(qint64 start, qsizetype length) const
{
    // Undoes the numbering of add(): with a Block of 100, position 230 is offset 30 of the third
    // block.
    return m_blocks[size_t(start / Block)].mid(qsizetype(start % Block), length);
}

// Puts the cells in order by row and column and drops repeated places, once, before the first
// query. It changes the stored cells although it is const, so even a first read is not a pure read
// for other threads.
void Sheet::sort() const
{
    if (m_sorted)
        return;
    // Stable: of two cells of one place the later read stays.
    std::stable_sort(m_cells.begin(), m_cells.end(), [](const Packed &a, const Packed &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    std::deque<Packed> unique;
    // A cell is passed over while the next one has the same place, so of three cells read for one
    // place only the third remains.
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it) {
        const auto next = it + 1;
        if (next != m_cells.end() && next->row == it->row && next->column == it->column)
            continue;
        unique.push_back(*it);
    }
    m_cells.swap(unique);
    m_sorted = true;
}

int Sheet::lastUsedRow() const
{
    // Only in sorted cells does the last one hold the highest row.
    sort();
    return m_cells.empty() ? 0 : m_cells.back().row;
}

qsizetype Sheet::cellCount() const
{
    sort();
    return qsizetype(m_cells.size());
}

// Finds the cell by binary search, which needs the order sort() makes, and unpacks it by its kind.
// A place without a cell gives an empty Cell.
Cell Sheet::cell(int row, int column) const
{
    sort();
    const auto found = std::lower_bound(m_cells.begin(), m_cells.end(), std::pair(row, column),
                                        [](const Packed &p, const std::pair<int, int> &key) {
                                            return p.row != key.first ? p.row < key.first : p.column < key.second;
                                        });
    if (found == m_cells.end() || found->row != row || found->column != column)
        return {};
    switch (found->kind) {
    case Text: {
        const QString text = m_texts.at(found->text, found->length);
        return {text, text};
    }
    case Number:
        return {found->number, NumberText(found->number)};
    case Bool:
        return {found->number != 0, found->number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
    case Date: {
        const QDate day = QDate::fromJulianDay(qint64(found->number));
        return {day, day.toString(QStringLiteral("yyyy-MM-dd"))};
    }
    case DateTime: {
        // The milliseconds hold the clock time labelled as UTC by put(). Reading them as UTC and
        // rebuilding a local value from date and time gives the same clock time in every time
        // zone.
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(found->number), Qt::UTC);
        const QDateTime local(when.date(), when.time());
        return {local, local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
    }
    }
    return {};
}

// Packs a cell into a fixed record: numbers, truth values and dates share one double, and other
// content goes to the text pool. Blank cells and places below 1 are dropped, so lastUsedRow()
// counts only cells with content.
void Sheet::put(int row, int column, const Cell &cell)
{
    if (cell.isBlank() || row < 1 || column < 1)
        return;
    Packed p{};
    p.row = row;
    p.column = quint16(qMin(column, 65535));
    p.kind = Text;
    switch (cell.value.typeId()) {
    case QMetaType::Double:
        p.kind = Number;
        p.number = cell.value.toDouble();
        break;
    case QMetaType::Bool:
        p.kind = Bool;
        p.number = cell.value.toBool() ? 1 : 0;
        break;
    case QMetaType::QDate:
        p.kind = Date;
        // A whole Julian day number fits a double exactly, so the date comes back unchanged.
        p.number = double(cell.value.toDate().toJulianDay());
        break;
    case QMetaType::QDateTime: {
        const QDateTime when = cell.value.toDateTime();
        p.kind = DateTime;
        // The clock time is labelled as UTC without converting it, which cell() relies on when it
        // unpacks the value.
        p.number = double(QDateTime(when.date(), when.time(), Qt::UTC).toMSecsSinceEpoch());
        break;
    }
    default:
        // The length is cast to 8 bits, so MaxCellChars cannot go above 255 without widening this.
        p.length = quint8(qMin<qsizetype>(cell.text.size(), MaxCellChars));
        p.text = m_texts.add(QStringView(cell.text).left(p.length));
        break;
    }
    // Cells arriving in order keep the sheet sorted and spare a later sort. A cell before the last
    // one, or at the same place, clears the flag, since sort() also removes repeats.
    if (!m_cells.empty() && m_sorted) {
        const Packed &last = m_cells.back();
        if (last.row > row || (last.row == row && last.column >= column))
            m_sorted = false;
    }
    m_cells.push_back(p);
}

QString NumberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    // Eleven significant digits are what the general format shows; whole
    // numbers up to fifteen digits (card and phone numbers) come out whole.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Rounding to eleven digits hides the noise of binary fractions: 0.1 + 0.2 gives "0.3".
    QString text = QString::number(value, 'g', 11);
    return text;
}

bool IsDateSerial(double serial)
{
    // Also false for nan and infinity, so the conversion of days to an integer in SerialToDateTime
    // stays in range.
    return std::isfinite(serial) && serial >= 0 && serial <= MaxDateSerial;
}

QDateTime SerialToDateTime(double serial, bool date1904)
{
    if (!IsDateSerial(serial))
        return {};
    qint64 days = qint64(std::floor(serial));
    // The fraction is the part of the day: 45292.5 is noon on 2024-01-01. Rounding may reach a
    // full day's 86400000 ms, which addMSecs below carries into the next date.
    const qint64 ms = qint64(std::llround((serial - double(days)) * 86400000.0));
    // The 1900 count includes a 29 February that did not exist, so the base moves by a day after
    // it. Serial 59 is 1900-02-28 and 61 is 1900-03-01; serial 60 lands on 1900-03-01 as well. In
    // the 1904 count, serial 0 is 1904-01-01 itself.
    QDate base;
    if (date1904)
        base = QDate(1904, 1, 1);
    else if (days >= 61)
        base = QDate(1899, 12, 30); // after the fictitious 1900-02-29
    else
        base = QDate(1899, 12, 31);
    QDateTime when(base.addDays(days), QTime(0, 0));
    return when.addMSecs(ms);
}

// 1 -> "A", 28 -> "AB".
static QString ColumnName(int column)
{
    QString name;
    // Column letters have no zero, so one is taken off before each division. For 28, 27 % 26 gives
    // "B" and 27 / 26 leaves 1, which puts "A" in front.
    for (; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

QString CellPlace(int row, int column)
{
    return QStringLiteral("第 ") + QString::number(row) + QStringLiteral(" 行 ") + ColumnName(column)
         + QStringLiteral(" 列");
}

QString SheetOrdinal(int index)
{
    // The index counts from 0, so index 2 is spoken of as sheet 3.
    return index == 0 ? QStringLiteral("第一个工作表")
                      : QStringLiteral("第 ") + QString::number(index + 1) + QStringLiteral(" 个工作表");
}

namespace {

Cell DateCell(const QDateTime &when)
{
    if (!when.isValid())
        return {};
    // A time of exactly midnight is taken as a plain date, even when the cell's format shows a
    // time.
    if (when.time() == QTime(0, 0))
        return {when.date(), when.date().toString(QStringLiteral("yyyy-MM-dd"))};
    return {when, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
}

Cell NumberCell(double value)
{
    return {value, NumberText(value)};
}

Cell TextCell(const QString &text)
{
    return {text, text};
}

// A file beyond the limits: ends the reading at once.
struct TooBig
{
};
// A cell to be kept below the caller's last row.
struct TooManyRows
{
};
// A damaged part or a cell that cannot be read: the file is refused whole.
struct Refused
{
    // Shown to the caller as the reason, so it should name the place or the part concerned.
    QString reason;
};

// The sheet being read, with the columns and rows the caller keeps.
struct Reading
{
    // Limits and result travel together, so both formats apply the same rules. The defaults are
    // the widest limits; ReadFirstSheet narrows them.
    Sheet sheet;
    int index = 0;                // the worksheet read, from 0
    QStringList *names = nullptr; // receives every worksheet's name
    int columns = MaxColumns;
    int rows = MaxRows;
    QList<int> widths;
    // Rows before this one, such as headings, are held only to MaxCellChars and not to the column
    // widths.
    int widthsFromRow = 1;
    // Counts the cells as they arrive, repeated places included, because repeats are removed only
    // when the sheet is sorted.
    qsizetype stored = 0;

    bool keeps(int column) const { return column <= columns; }
    // Keeps a cell of the columns wanted, within the limits.
    void put(int row, int column, const Cell &cell)
    {
        // Tested before the filter below, so a place beyond the format's limits ends the reading
        // even when the cell is blank or its column unwanted.
        if (row > MaxRows || column > MaxColumns)
            throw TooBig{};
        // Blank cells leave before the row test, so empty formatted rows below the last wanted row
        // do not refuse the file.
        if (!keeps(column) || cell.isBlank())
            return;
        if (row > rows)
            throw TooManyRows{};
        // Column 1 uses widths[0]. Columns without a width and rows before widthsFromRow fall back
        // to the general cell limit.
        const int width = column <= widths.size() && row >= widthsFromRow ? widths[column - 1] : MaxCellChars;
        if (cell.text.size() > width)
            throw Refused{CellPlace(row, column) + QStringLiteral("的文字超过 ") + QString::number(width)
                          + QStringLiteral(" 个字符")};
        if (++stored > MaxCells)
            throw TooBig{};
        sheet.put(row, column, cell);
    }
};

// ---- .xls ---------------------------------------------------------------------------------

std::optional<Sheet> ReadXls(const QString &file, Reading &reading)
{
    // The size is tested first because the whole file is read into memory next.
    if (QFileInfo(file).size() > MaxXlsBytes)
        throw TooBig{};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Refused{f.errorString()};
    const QByteArray bytes = f.readAll();
    f.close();
    // The library trusts the lengths inside the file: it is given only the
    // bytes whose structure XlsRefusal has checked, in a copy of its own (the
    // file itself may change after it was read). It allocates every cell a
    // sheet declares before it reads one: a sheet that declares more than
    // it holds is given in a copy that declares only the cells it holds.
    // It reads a cell of an error value as a number: such a cell is read as
    // its text instead, as the .xlsx reading reads it.
    QByteArray bounded;
    QList<XlsErrorCell> errorCells;
    if (const auto refusal = XlsRefusal(bytes, &bounded, &errorCells))
        throw Refused{*refusal};
    QHash<std::pair<int, int>, QString> errorTexts;
    // Error cells of other worksheets are ignored. The keys count rows and columns from 1, as the
    // lookup in the cell loop does.
    for (const XlsErrorCell &e : std::as_const(errorCells))
        if (e.sheet == reading.index)
            errorTexts.insert({e.row, e.column}, e.text);
    // An empty `bounded` means that the original bytes are used.
    const QByteArray &checked = bounded.isEmpty() ? bytes : bounded;
    // The library opens files by path, hence a real file. It is declared before the closer below,
    // so the handle is closed before the temporary file is removed.
    QTemporaryFile copy(QDir::temp().filePath(QStringLiteral("salon-sheet-XXXXXX.xls")));
    if (!copy.open() || copy.write(checked) != checked.size() || !copy.flush())
        throw Refused{QStringLiteral("无法写入临时文件：") + copy.errorString()};
    const QByteArray path = QFile::encodeName(copy.fileName());
    const void *handle = nullptr;
    if (freexl_open(path.constData(), &handle) != FREEXL_OK) {
        // A failed open can still leave a handle, and the closer below does not exist yet at this
        // point.
        if (handle)
            freexl_close(handle);
        throw Refused{QStringLiteral("Excel 文件无法打开")};
    }
    struct Closer
    {
        const void *handle;
        ~Closer() { freexl_close(handle); }
    } closer{handle};
    // The sheet count is asked only when names are wanted or a sheet other than the first: the
    // plain import goes straight to selecting its sheet.
    if (reading.index != 0 || reading.names) {
        unsigned int count = 0;
        if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            throw Refused{QStringLiteral("工作表无法读取")};
        for (unsigned int i = 0; reading.names && i < count; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK)
                throw Refused{QStringLiteral("工作表无法读取")};
            *reading.names << QString::fromUtf8(name);
        }
        if (unsigned(reading.index) >= count)
            throw Refused{QStringLiteral("没有") + SheetOrdinal(reading.index)};
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The sheet must be selected first, since the dimensions and all cell values below refer to
    // the active one.
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(reading.index)) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        throw Refused{SheetOrdinal(reading.index) + QStringLiteral("无法读取")};
    // A sheet of the Excel 97-2003 format has at most 65,536 rows and 256
    // columns: a size beyond them is a damaged file, not an empty sheet.
    if (rows > XlsMaxRows || columns > XlsMaxColumns)
        throw Refused{QStringLiteral(".xls 文件已损坏（工作表大小：%1 行 %2 列，超出 %3 行 %4 列）")
                          .arg(rows)
                          .arg(columns)
                          .arg(XlsMaxRows)
                          .arg(XlsMaxColumns)};
    // Columns can be cut to those wanted because put() would drop the others anyway. Rows are not
    // cut, as a filled cell below the limit must still raise TooManyRows.
    const unsigned int lastColumn = std::min<unsigned int>(columns, unsigned(reading.columns));
    // Rows below the import's limit are read only to find a cell that would
    // refuse the file; none lies below the format's own limit.
    const unsigned int lastRow = std::min<unsigned int>(rows, XlsMaxRows);
    for (unsigned int r = 0; r < lastRow; ++r) {
        for (unsigned int c = 0; c < lastColumn; ++c) {
            const int row = int(r) + 1, column = int(c) + 1;
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                throw Refused{CellPlace(row, column) + QStringLiteral("无法读取")};
            Cell cell;
            // Looked up before the value is used, since the library's number for an error cell
            // would pass as ordinary data.
            if (const auto error = errorTexts.constFind({row, column}); error != errorTexts.cend()) {
                reading.put(row, column, TextCell(*error));
                continue;
            }
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell = NumberCell(double(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                if (!std::isfinite(v.value.double_value))
                    throw Refused{CellPlace(row, column) + QStringLiteral("的数值无法读取")};
                cell = NumberCell(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                // One character more than the limit is kept, so that put() sees the text is too
                // long and refuses it. Cut at the limit itself, it would be shortened without
                // notice.
                cell = TextCell(QString::fromUtf8(v.value.text_value).left(MaxCellChars + 1));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME: {
                const QString text = QString::fromUtf8(v.value.text_value);
                // Date cells arrive as text, with or without a time. The longer form is tried
                // first, and a date alone gets midnight, which DateCell turns back into a plain
                // date.
                QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (!when.isValid())
                    when = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
                if (!when.isValid())
                    throw Refused{CellPlace(row, column) + QStringLiteral("的日期“") + text.left(40)
                                  + QStringLiteral("”无法读取")};
                cell = DateCell(when);
                break;
            }
            case FREEXL_CELL_TIME:
                cell = TextCell(QString::fromUtf8(v.value.text_value));
                break;
            // Cells of other kinds stay blank, and put() drops them.
            default:
                break;
            }
            reading.put(row, column, cell);
        }
    }
    return std::move(reading.sheet);
}

// ---- .xlsx --------------------------------------------------------------------------------

// One part of an .xlsx file, decompressed a piece at a time into an XML
// reader, so that no part is held whole. A part that expands beyond
// MaxPartBytes raises TooBig; damaged compressed data or XML raises Refused
// naming the part.
class Part
{
public:
    // A part that is missing is no error here: found() stays false and the caller decides. An
    // unzFile has one current entry, so two Parts on the same archive must not be open together.
    Part(unzFile zip, const QString &name) : m_zip(zip), m_name(name)
    {
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 0) != UNZ_OK)
            return;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            throw Refused{name + QStringLiteral(" 已损坏")};
        m_open = true;
        m_found = true;
    }
    ~Part()
    {
        // Closes a part abandoned before its end. After a complete read, feed() has closed it and
        // cleared m_open.
        if (m_open)
            unzCloseCurrentFile(m_zip);
    }
    Part(const Part &) = delete;
    Part &operator=(const Part &) = delete;

    bool found() const { return m_found; }
    const QString &name() const { return m_name; }
    QXmlStreamReader &xml() { return m_xml; }

    // The next token; EndDocument at the end of a sound part.
    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++m_depth;
                m_started = true;
            } else if (token == QXmlStreamReader::EndElement) {
                --m_depth;
            }
            if (token != QXmlStreamReader::Invalid)
                return token;
            // The reader has used up the data given so far. While the file has more, the next
            // piece is added and the same token is tried again.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                if (!m_eof) {
                    feed();
                    continue;
                }
                // With no data left, the document is complete only if a root element was opened
                // and every element closed. Otherwise the part is cut short and is refused below.
                if (m_started && m_depth == 0)
                    return QXmlStreamReader::EndDocument;
            }
            throw Refused{m_name + QStringLiteral(" 已损坏（第 ") + QString::number(m_xml.lineNumber())
                          + QStringLiteral(" 行：") + m_xml.errorString() + QStringLiteral("）")};
        }
    }

    // The text of the current element, its runs joined, phonetic runs left
    // out; at most `cap` characters are kept.
    QString elementText(qsizetype cap = MaxCellChars + 1)
    {
        QString text;
        // Call this on a start tag. That tag is already read, so depth begins at 1, and the loop
        // ends on its matching end tag; callers must not count that end tag again.
        int depth = 1;
        int phonetic = 0;
        while (depth > 0) {
            const auto token = next();
            if (token == QXmlStreamReader::EndDocument)
                throw Refused{m_name + QStringLiteral(" 已损坏")};
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                // A counter and not a flag, so that text resumes only after the outermost phonetic
                // run has closed.
                if (m_xml.name() == QLatin1String("rPh"))
                    ++phonetic;
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
                if (m_xml.name() == QLatin1String("rPh"))
                    --phonetic;
            } else if (token == QXmlStreamReader::Characters && phonetic == 0 && text.size() < cap) {
                text += m_xml.text().left(cap - text.size());
            }
        }
        return text;
    }

private:
    // Unpacks the next piece of at most 65536 bytes, checks it against the limits and hands it to
    // the XML reader. At the end of the entry it closes it and sets m_eof, which next() needs to
    // tell a finished part from a hungry reader.
    void feed()
    {
        char buffer[65536];
        const int n = unzReadCurrentFile(m_zip, buffer, sizeof buffer);
        if (n < 0)
            throw Refused{m_name + QStringLiteral(" 已损坏")};
        if (n == 0) {
            m_eof = true;
            // Cleared before the close, so that the destructor does not close the entry a second
            // time, even when the check sum fails and this throws.
            m_open = false;
            // The check sum of the whole part.
            if (unzCloseCurrentFile(m_zip) != UNZ_OK)
                throw Refused{m_name + QStringLiteral(" 已损坏")};
            return;
        }
        m_total += n;
        // Counts unpacked bytes, so a small archive that expands enormously is stopped while it
        // unpacks.
        if (m_total > MaxPartBytes)
            throw TooBig{};
        // The XML reader holds a text or a tag whole: none may be longer than
        // any spreadsheet writes (a cell holds 32,767 characters).
        for (int i = 0; i < n; ++i) {
            // The run is a member and not a local, so a long text that crosses from one piece to
            // the next is still counted as one.
            if (buffer[i] == '<' || buffer[i] == '>')
                m_run = 0;
            else if (++m_run > MaxRunBytes)
                throw TooBig{};
        }
        m_xml.addData(QByteArray(buffer, n));
    }

    unzFile m_zip;
    QString m_name;
    QXmlStreamReader m_xml;
    bool m_open = false;
    bool m_found = false;
    bool m_eof = false;
    bool m_started = false;
    int m_depth = 0;
    qint64 m_total = 0;
    qint64 m_run = 0;
    static constexpr qint64 MaxRunBytes = 1 << 20;
};

class Zip
{
public:
    // The handle is null when the file is no readable archive; isOpen() must be asked before
    // handle() is used.
    explicit Zip(const QString &file) : m_zip(unzOpen64(QFile::encodeName(file).constData())) {}
    ~Zip()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    bool isOpen() const { return m_zip != nullptr; }
    unzFile handle() const { return m_zip; }

private:
    unzFile m_zip;
};

// The shared strings, packed into one text.
class SharedStrings
{
public:
    // Cells refer to strings by position, so each <si> gets an entry, an empty one too. Leaving
    // one out would shift all texts after it.
    void read(Part &part)
    {
        while (part.next() != QXmlStreamReader::EndDocument) {
            if (!part.xml().isStartElement() || part.xml().name() != QLatin1String("si"))
                continue;
            const QString text = part.elementText();
            m_items.push_back({m_chars.add(text), qint32(text.size())});
            // Tested after every string, so an oversized table is given up while it is read and
            // not once it is complete.
            if (m_chars.size() > MaxSharedChars || qsizetype(m_items.size()) > MaxCells)
                throw TooBig{};
        }
    }
    qsizetype size() const { return qsizetype(m_items.size()); }
    QString at(qsizetype i) const { return m_chars.at(m_items[size_t(i)].first, m_items[size_t(i)].second); }

private:
    TextPool m_chars;
    std::deque<std::pair<qint64, qint32>> m_items;
};

bool IsDateFormatCode(QString code)
{
    // Removes what is shown literally or sets colour and spacing: quoted text, brackets, and
    // escaped, padding and fill characters. Thus "[Red]0.00" no longer holds the "d" of Red and is
    // no date, while "[Red]yyyy-mm-dd" still is.
    code.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.|_.|\\*.")));
    // Only the first section (positive numbers) decides.
    code = code.section(QLatin1Char(';'), 0, 0).toLower();
    if (code == QLatin1String("general"))
        return false;
    for (const QChar ch : code)
        if (ch == QLatin1Char('y') || ch == QLatin1Char('m') || ch == QLatin1Char('d') || ch == QLatin1Char('h')
            || ch == QLatin1Char('s'))
            return true;
    return false;
}

// A whole number of at most 9 digits written as such; nothing otherwise.
std::optional<int> WholeNumber(QStringView text)
{
    // Nine digits reach at most 999999999, which fits an int, so the sum below cannot overflow.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int n = 0;
    for (const QChar ch : text) {
        if (ch.unicode() < '0' || ch.unicode() > '9')
            return std::nullopt;
        n = n * 10 + (ch.unicode() - '0');
    }
    return n;
}

// For each cell style index, whether it shows a date.
std::vector<bool> DateStyles(Part &part)
{
    // Format numbers that count as dates without a format code in the part. A numFmt entry with
    // the same number takes precedence below.
    static const QSet<int> builtIn = {14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                                      45, 46, 47, 50, 51, 52, 53, 54, 55, 56, 57, 58};
    QHash<int, bool> custom;
    std::vector<bool> styles;
    // The part also has xf elements outside cellXfs. Counting those would shift the list, as a
    // cell's style number is a position within cellXfs.
    bool inCellXfs = false;
    auto formatId = [&part](const QXmlStreamAttributes &attrs) {
        const auto value = attrs.value(QLatin1String("numFmtId"));
        // A missing number counts as 0, which is not among the built-in dates.
        if (value.isEmpty())
            return 0;
        const auto id = WholeNumber(value);
        if (!id)
            throw Refused{part.name() + QStringLiteral(" 已损坏（格式号“") + value.left(20).toString()
                          + QStringLiteral("”无法读取）")};
        return *id;
    };
    for (;;) {
        const auto token = part.next();
        if (token == QXmlStreamReader::EndDocument)
            break;
        QXmlStreamReader &xml = part.xml();
        if (token == QXmlStreamReader::StartElement) {
            const auto attrs = xml.attributes();
            if (xml.name() == QLatin1String("numFmt"))
                custom.insert(formatId(attrs), IsDateFormatCode(attrs.value(QLatin1String("formatCode")).toString()));
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = formatId(attrs);
                // Relies on the numFmt entries standing before cellXfs, as the format orders them;
                // a custom format is known by the time a style uses it.
                styles.push_back(custom.contains(id) ? custom.value(id) : builtIn.contains(id));
                if (qsizetype(styles.size()) > MaxCells)
                    throw TooBig{};
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return styles;
}

// "BC12" -> column 55, row 12. A reference beyond the sheet's limits raises
// TooBig; one that is not a reference gives false.
bool CellRef(QStringView ref, int *row, int *column)
{
    qint64 c = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i].unicode() < 128 && ref[i].isLetter()) {
        // Letters are digits of base 26 counted from 1: B is 2, then C makes 2 * 26 + 3 = 55. The
        // limit is tested after each letter, so a long run of letters cannot overflow.
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > MaxColumns)
            throw TooBig{};
        ++i;
    }
    const QStringView digits = ref.mid(i);
    // At most 12 digits are taken, which fit a qint64. A row number of that length but beyond the
    // limit then raises TooBig and is not called unreadable.
    if (c < 1 || digits.isEmpty() || digits.size() > 12)
        return false;
    qint64 r = 0;
    for (const QChar ch : digits) {
        if (!ch.isDigit() || ch.unicode() >= 128)
            return false;
        r = r * 10 + (ch.unicode() - '0');
    }
    if (r < 1)
        return false;
    if (r > MaxRows)
        throw TooBig{};
    *row = int(r);
    *column = int(c);
    return true;
}

// A row's number attribute: empty means the row after `current`. A number
// beyond the sheet's limits raises TooBig; anything that is not a number of
// a row (a sign, letters, more digits than a row has) is refused.
int RowNumber(QStringView text, int current, const QString &part)
{
    if (text.isEmpty())
        return current + 1;
    // Up to 18 digits fit a qint64. Longer numbers and those with other characters become 0 below
    // and are refused like a real row 0.
    bool digits = text.size() <= 18;
    for (const QChar ch : text)
        digits = digits && ch.unicode() >= '0' && ch.unicode() <= '9';
    const qint64 r = digits ? text.toLongLong() : 0;
    if (r < 1)
        throw Refused{part + QStringLiteral("：行号“") + text.left(40).toString() + QStringLiteral("”无法读取")};
    if (r > MaxRows)
        throw TooBig{};
    return int(r);
}

// Resolves "worksheets/sheet1.xml" or "/xl/worksheets/sheet1.xml" against xl/.
QString PartPath(const QString &target)
{
    // Entries in the archive have no leading slash, so an absolute target only loses its first
    // character.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

QString Missing(const QString &part)
{
    return QStringLiteral("缺少 ") + part;
}

// The part of the worksheet at `index`; every worksheet's name into *names
// when given.
QString SheetPath(unzFile zip, int index, bool *date1904, QStringList *names)
{
    // The path is found in two steps: the workbook gives the relationship id of the sheet at
    // `index`, and the relationships part gives the target for that id. The block closes the first
    // part before the second opens on the same archive.
    QString id;
    {
        Part workbook(zip, QStringLiteral("xl/workbook.xml"));
        if (!workbook.found())
            throw Refused{Missing(workbook.name())};
        int sheets = 0;
        while (workbook.next() != QXmlStreamReader::EndDocument) {
            QXmlStreamReader &xml = workbook.xml();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const auto v = xml.attributes().value(QLatin1String("date1904"));
                *date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet")) {
                if (names)
                    *names << xml.attributes().value(QLatin1String("name")).toString();
                // Counts every sheet, wanted or not. The loop runs on past the match, so that the
                // names are complete and the part is checked to its end.
                if (sheets++ != index)
                    continue;
                // The id attribute carries a namespace prefix, so it is compared by its local
                // name. The sheet's own number is in an attribute of another name and is not
                // picked up.
                for (const auto &a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
            }
        }
        if (sheets == 0)
            throw Refused{workbook.name() + QStringLiteral(" 中没有工作表")};
        if (id.isEmpty())
            throw Refused{workbook.name() + QStringLiteral(" 中没有") + SheetOrdinal(index)};
    }
    Part rels(zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!rels.found())
        throw Refused{Missing(rels.name())};
    QString target;
    while (rels.next() != QXmlStreamReader::EndDocument) {
        QXmlStreamReader &xml = rels.xml();
        // The first match is kept, but the part is still read to its end, so damage after it is
        // noticed.
        if (target.isEmpty() && xml.isStartElement() && xml.name() == QLatin1String("Relationship")
            && xml.attributes().value(QLatin1String("Id")) == id)
            target = PartPath(xml.attributes().value(QLatin1String("Target")).toString());
    }
    if (target.isEmpty())
        throw Refused{rels.name() + QStringLiteral(" 中没有") + SheetOrdinal(index)};
    return target;
}

std::optional<Sheet> ReadXlsx(const QString &file, Reading &reading)
{
    // Declared first and so destroyed last: every Part below closes its entry before the archive
    // itself is closed.
    Zip zip(file);
    if (!zip.isOpen())
        throw Refused{QStringLiteral("不是可读的 .xlsx 文件")};
    bool date1904 = false;
    const QString sheetPath = SheetPath(zip.handle(), reading.index, &date1904, reading.names);
    // Strings and styles are loaded before the sheet, because its cells only hold positions in
    // these two lists. Both parts may be missing; a cell that needs a string from a missing list
    // is refused below.
    SharedStrings strings;
    {
        Part part(zip.handle(), QStringLiteral("xl/sharedStrings.xml"));
        if (part.found())
            strings.read(part);
    }
    std::vector<bool> dateStyles;
    {
        Part part(zip.handle(), QStringLiteral("xl/styles.xml"));
        if (part.found())
            dateStyles = DateStyles(part);
    }

    Part part(zip.handle(), sheetPath);
    if (!part.found())
        throw Refused{Missing(sheetPath)};
    QXmlStreamReader &xml = part.xml();
    // Positions are optional in the file. These two supply the place of a cell without a
    // reference: the current row, and the column after the previous cell.
    int currentRow = 0, nextColumn = 1;
    while (part.next() != QXmlStreamReader::EndDocument) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            currentRow = RowNumber(xml.attributes().value(QLatin1String("r")), currentRow, sheetPath);
            nextColumn = 1;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const auto attrs = xml.attributes();
        int row = currentRow, column = nextColumn;
        const auto ref = attrs.value(QLatin1String("r"));
        if (!ref.isEmpty() && !CellRef(ref, &row, &column))
            throw Refused{sheetPath + QStringLiteral("：单元格“") + ref.left(40).toString()
                          + QStringLiteral("”无法读取")};
        if (row < 1)
            throw Refused{sheetPath + QStringLiteral("：单元格不在任何一行中")};
        // A cell without a reference that follows one in column C is put in column 4.
        nextColumn = column + 1;
        const QString type = attrs.value(QLatin1String("t")).toString();
        const auto styleText = attrs.value(QLatin1String("s"));
        QString raw;
        // Reads on to the end tag of the cell. elementText() consumes the end tag of <v> or <is>
        // itself, so depth stays as it is there; other children, such as a formula, are stepped
        // into and ignored.
        bool hasValue = false;
        // The cell's children: <v>, <is>, <f>.
        for (int depth = 1; depth > 0;) {
            const auto token = part.next();
            if (token == QXmlStreamReader::EndDocument)
                throw Refused{sheetPath + QStringLiteral(" 已损坏")};
            if (token == QXmlStreamReader::EndElement) {
                --depth;
            } else if (token == QXmlStreamReader::StartElement) {
                if (depth == 1 && (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("is"))) {
                    raw = part.elementText();
                    hasValue = true;
                } else {
                    ++depth;
                }
            }
        }
        // Cells outside the wanted columns stop here, so an unreadable type, style or value in
        // them does not refuse the file.
        if (!hasValue || !reading.keeps(column))
            continue;
        const QString place = CellPlace(row, column);
        // Always throws. The lines after each call count on that, for example when they use the
        // index just tested.
        auto refuse = [&](const QString &what) {
            throw Refused{place + what + QStringLiteral("“") + raw.left(40) + QStringLiteral("”无法读取")};
        };
        Cell cell;
        if (type == QLatin1String("s")) {
            // The value of such a cell is a position in the shared strings counted from 0, so a
            // position equal to their number is already beyond the end.
            const auto index = WholeNumber(raw);
            if (!index || *index >= strings.size())
                refuse(QStringLiteral("的共享文字编号"));
            cell = TextCell(strings.at(*index));
        } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")
                   || type == QLatin1String("e")) {
            cell = TextCell(raw);
        } else if (type == QLatin1String("b")) {
            if (raw != QLatin1String("0") && raw != QLatin1String("1"))
                refuse(QStringLiteral("的逻辑值"));
            const bool on = raw == QLatin1String("1");
            cell = {on, on ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
        } else if (type.isEmpty() || type == QLatin1String("n")) {
            // A number cell with an empty value is treated as blank and not as damaged.
            if (raw.trimmed().isEmpty())
                continue;
            bool ok = false;
            const double number = raw.toDouble(&ok);
            // nan, inf and numbers beyond a double are no values.
            if (!ok || !std::isfinite(number))
                refuse(QStringLiteral("的数值"));
            bool dated = false;
            if (!styleText.isEmpty()) {
                const auto style = WholeNumber(styleText);
                // Style 0 is accepted even when there are no styles at all; a higher number must
                // be in the list.
                if (!style || (*style > 0 && size_t(*style) >= dateStyles.size()))
                    throw Refused{place + QStringLiteral("的样式“") + styleText.left(20).toString()
                                  + QStringLiteral("”无法读取")};
                // The size is tested again because style 0 may have passed with an empty list;
                // such a cell is a plain number.
                dated = size_t(*style) < dateStyles.size() && dateStyles[size_t(*style)];
            }
            if (dated) {
                // The same serial means different days in the two counts, so the workbook's own
                // setting is passed on. A serial outside the date range refuses the file.
                const QDateTime when = SerialToDateTime(number, date1904);
                if (!when.isValid())
                    refuse(QStringLiteral("的日期"));
                cell = DateCell(when);
            } else {
                cell = NumberCell(number);
            }
        } else {
            throw Refused{place + QStringLiteral("的类型“") + type.left(20) + QStringLiteral("”无法读取")};
        }
        reading.put(row, column, cell);
    }
    return std::move(reading.sheet);
}

// Reads the worksheet the reading names, an .xlsx or .xls file by its content.
std::optional<Sheet> Read(const QString &file, Reading &reading, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<Sheet> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return fail(f.errorString());
    // The kind is decided by content and not by the file's name: "PK" begins a zip archive, which
    // an .xlsx is. Everything else goes to the .xls reading, whose structure check refuses what is
    // not one.
    const QByteArray magic = f.read(4);
    f.close();
    // Exceptions from the readers become an error text here. TooBig and running out of memory fall
    // through their empty handlers to the one answer at the end.
    try {
        if (magic.startsWith("PK"))
            return ReadXlsx(file, reading);
        return ReadXls(file, reading);
    } catch (const Refused &refused) {
        return fail(refused.reason);
    } catch (const TooManyRows &) {
        return fail(TooManyRowsText);
    } catch (const TooBig &) {
    } catch (const std::bad_alloc &) {
    }
    return fail(TooBigText);
}
} // namespace

std::optional<Sheet> ReadFirstSheet(const QString &file, QString *error, int columns, int rows,
                                    const QList<int> &widths, int widthsFromRow)
{
    // The index stays 0 and no names are collected, so the first worksheet is read within the
    // caller's columns, rows and widths.
    Reading reading;
    reading.columns = columns;
    reading.rows = rows;
    reading.widths = widths;
    reading.widthsFromRow = widthsFromRow;
    return Read(file, reading, error);
}

std::optional<Sheet> ReadSheet(const QString &file, int index, QStringList *names, QString *error)
{
    // Columns, rows and widths keep their defaults, so only the general limits apply to the chosen
    // sheet.
    Reading reading;
    reading.index = index;
    reading.names = names;
    return Read(file, reading, error);
}

} // namespace MemberImportSheet
