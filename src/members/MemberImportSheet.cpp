#include "members/MemberImportSheet.h"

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

qint64 TextPool::add(QStringView text)
{
    if (m_blocks.empty() || m_blocks.back().size() + text.size() > Block) {
        m_blocks.emplace_back();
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
    return m_blocks[size_t(start / Block)].mid(qsizetype(start % Block), length);
}

void Sheet::sort() const
{
    if (m_sorted)
        return;
    // Stable: of two cells of one place the later read stays.
    std::stable_sort(m_cells.begin(), m_cells.end(), [](const Packed &a, const Packed &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    std::deque<Packed> unique;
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
    sort();
    return m_cells.empty() ? 0 : m_cells.back().row;
}

qsizetype Sheet::cellCount() const
{
    sort();
    return qsizetype(m_cells.size());
}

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
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(found->number), Qt::UTC);
        const QDateTime local(when.date(), when.time());
        return {local, local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
    }
    }
    return {};
}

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
        p.number = double(cell.value.toDate().toJulianDay());
        break;
    case QMetaType::QDateTime: {
        const QDateTime when = cell.value.toDateTime();
        p.kind = DateTime;
        p.number = double(QDateTime(when.date(), when.time(), Qt::UTC).toMSecsSinceEpoch());
        break;
    }
    default:
        p.length = quint8(qMin<qsizetype>(cell.text.size(), MaxCellChars));
        p.text = m_texts.add(QStringView(cell.text).left(p.length));
        break;
    }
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
    QString text = QString::number(value, 'g', 11);
    return text;
}

QDateTime SerialToDateTime(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return {};
    qint64 days = qint64(std::floor(serial));
    const qint64 ms = qint64(std::llround((serial - double(days)) * 86400000.0));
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

namespace {

Cell DateCell(const QDateTime &when)
{
    if (!when.isValid())
        return {};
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
    QString reason;
};

// 1 -> "A", 28 -> "AB".
QString ColumnName(int column)
{
    QString name;
    for (; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

// "第 3 行 B 列".
QString Place(int row, int column)
{
    return QStringLiteral("第 ") + QString::number(row) + QStringLiteral(" 行 ") + ColumnName(column)
         + QStringLiteral(" 列");
}

// "第一个工作表", "第 3 个工作表": the worksheet at `index` (from 0).
QString SheetOrdinal(int index)
{
    return index == 0 ? QStringLiteral("第一个工作表")
                      : QStringLiteral("第 ") + QString::number(index + 1) + QStringLiteral(" 个工作表");
}

// The sheet being read, with the columns and rows the caller keeps.
struct Reading
{
    Sheet sheet;
    int index = 0;                // the worksheet read, from 0
    QStringList *names = nullptr; // receives every worksheet's name
    int columns = MaxColumns;
    int rows = MaxRows;
    QList<int> widths;
    int widthsFromRow = 1;
    qsizetype stored = 0;

    bool keeps(int column) const { return column <= columns; }
    // Keeps a cell of the columns wanted, within the limits.
    void put(int row, int column, const Cell &cell)
    {
        if (row > MaxRows || column > MaxColumns)
            throw TooBig{};
        if (!keeps(column) || cell.isBlank())
            return;
        if (row > rows)
            throw TooManyRows{};
        const int width = column <= widths.size() && row >= widthsFromRow ? widths[column - 1] : MaxCellChars;
        if (cell.text.size() > width)
            throw Refused{Place(row, column) + QStringLiteral("的文字超过 ") + QString::number(width)
                          + QStringLiteral(" 个字符")};
        if (++stored > MaxCells)
            throw TooBig{};
        sheet.put(row, column, cell);
    }
};

// ---- .xls ---------------------------------------------------------------------------------

std::optional<Sheet> ReadXls(const QString &file, Reading &reading)
{
    if (QFileInfo(file).size() > MaxXlsBytes)
        throw TooBig{};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Refused{f.errorString()};
    const QByteArray bytes = f.readAll();
    f.close();
    // The library trusts the lengths inside the file: it is given only a
    // file whose structure has been checked here. It allocates every cell a
    // sheet declares before it reads one: a sheet that declares more than
    // it holds is given in a copy that declares only the cells it holds.
    QByteArray bounded;
    if (const auto refusal = XlsRefusal(bytes, &bounded))
        throw Refused{*refusal};
    QTemporaryFile copy(QDir::temp().filePath(QStringLiteral("salon-sheet-XXXXXX.xls")));
    QByteArray path = QFile::encodeName(file);
    if (!bounded.isEmpty()) {
        if (!copy.open() || copy.write(bounded) != bounded.size() || !copy.flush())
            throw Refused{QStringLiteral("无法写入临时文件：") + copy.errorString()};
        path = QFile::encodeName(copy.fileName());
    }
    const void *handle = nullptr;
    if (freexl_open(path.constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        throw Refused{QStringLiteral("Excel 文件无法打开")};
    }
    struct Closer
    {
        const void *handle;
        ~Closer() { freexl_close(handle); }
    } closer{handle};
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
    const unsigned int lastColumn = std::min<unsigned int>(columns, unsigned(reading.columns));
    // Rows below the import's limit are read only to find a cell that would
    // refuse the file; none lies below the format's own limit.
    const unsigned int lastRow = std::min<unsigned int>(rows, XlsMaxRows);
    for (unsigned int r = 0; r < lastRow; ++r) {
        for (unsigned int c = 0; c < lastColumn; ++c) {
            const int row = int(r) + 1, column = int(c) + 1;
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                throw Refused{Place(row, column) + QStringLiteral("无法读取")};
            Cell cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell = NumberCell(double(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                if (!std::isfinite(v.value.double_value))
                    throw Refused{Place(row, column) + QStringLiteral("的数值无法读取")};
                cell = NumberCell(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell = TextCell(QString::fromUtf8(v.value.text_value).left(MaxCellChars + 1));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME: {
                const QString text = QString::fromUtf8(v.value.text_value);
                QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (!when.isValid())
                    when = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
                if (!when.isValid())
                    throw Refused{Place(row, column) + QStringLiteral("的日期“") + text.left(40)
                                  + QStringLiteral("”无法读取")};
                cell = DateCell(when);
                break;
            }
            case FREEXL_CELL_TIME:
                cell = TextCell(QString::fromUtf8(v.value.text_value));
                break;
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
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                if (!m_eof) {
                    feed();
                    continue;
                }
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
        int depth = 1;
        int phonetic = 0;
        while (depth > 0) {
            const auto token = next();
            if (token == QXmlStreamReader::EndDocument)
                throw Refused{m_name + QStringLiteral(" 已损坏")};
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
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
    void feed()
    {
        char buffer[65536];
        const int n = unzReadCurrentFile(m_zip, buffer, sizeof buffer);
        if (n < 0)
            throw Refused{m_name + QStringLiteral(" 已损坏")};
        if (n == 0) {
            m_eof = true;
            m_open = false;
            // The check sum of the whole part.
            if (unzCloseCurrentFile(m_zip) != UNZ_OK)
                throw Refused{m_name + QStringLiteral(" 已损坏")};
            return;
        }
        m_total += n;
        if (m_total > MaxPartBytes)
            throw TooBig{};
        // The XML reader holds a text or a tag whole: none may be longer than
        // any spreadsheet writes (a cell holds 32,767 characters).
        for (int i = 0; i < n; ++i) {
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
    void read(Part &part)
    {
        while (part.next() != QXmlStreamReader::EndDocument) {
            if (!part.xml().isStartElement() || part.xml().name() != QLatin1String("si"))
                continue;
            const QString text = part.elementText();
            m_items.push_back({m_chars.add(text), qint32(text.size())});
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
    static const QSet<int> builtIn = {14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                                      45, 46, 47, 50, 51, 52, 53, 54, 55, 56, 57, 58};
    QHash<int, bool> custom;
    std::vector<bool> styles;
    bool inCellXfs = false;
    auto formatId = [&part](const QXmlStreamAttributes &attrs) {
        const auto value = attrs.value(QLatin1String("numFmtId"));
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
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > MaxColumns)
            throw TooBig{};
        ++i;
    }
    const QStringView digits = ref.mid(i);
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
                if (sheets++ != index)
                    continue;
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
    Zip zip(file);
    if (!zip.isOpen())
        throw Refused{QStringLiteral("不是可读的 .xlsx 文件")};
    bool date1904 = false;
    const QString sheetPath = SheetPath(zip.handle(), reading.index, &date1904, reading.names);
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
        nextColumn = column + 1;
        const QString type = attrs.value(QLatin1String("t")).toString();
        const auto styleText = attrs.value(QLatin1String("s"));
        QString raw;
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
        if (!hasValue || !reading.keeps(column))
            continue;
        const QString place = Place(row, column);
        auto refuse = [&](const QString &what) {
            throw Refused{place + what + QStringLiteral("“") + raw.left(40) + QStringLiteral("”无法读取")};
        };
        Cell cell;
        if (type == QLatin1String("s")) {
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
                if (!style || (*style > 0 && size_t(*style) >= dateStyles.size()))
                    throw Refused{place + QStringLiteral("的样式“") + styleText.left(20).toString()
                                  + QStringLiteral("”无法读取")};
                dated = size_t(*style) < dateStyles.size() && dateStyles[size_t(*style)];
            }
            if (dated) {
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
    const QByteArray magic = f.read(4);
    f.close();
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
    Reading reading;
    reading.columns = columns;
    reading.rows = rows;
    reading.widths = widths;
    reading.widthsFromRow = widthsFromRow;
    return Read(file, reading, error);
}

std::optional<Sheet> ReadSheet(const QString &file, int index, QStringList *names, QString *error)
{
    Reading reading;
    reading.index = index;
    reading.names = names;
    return Read(file, reading, error);
}

// ---- the structure of an .xls file --------------------------------------------------------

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
        m_cutoff = U32(file, 0x38);
        if (m_cutoff != 4096)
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
            for (quint32 i = 0; i < perDifat && quint32(fatIds.size()) < fatSectors; ++i)
                fatIds.append(U32(file, at + 4 * i));
            difat = U32(file, at + 4 * perDifat);
        }
        if (quint32(fatIds.size()) != fatSectors)
            Damaged(QStringLiteral("分配表"));
        for (const quint32 id : fatIds) {
            const qsizetype at = offset(id);
            for (quint32 i = 0; i < m_sectorSize / 4; ++i)
                m_fat.append(U32(file, at + 4 * i));
        }
        // The directory.
        const QByteArray dir = stream(U32(file, 0x30), -1);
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
    }

    // A stream's bytes and where each piece of it lies in the file.
    struct Stream
    {
        QByteArray data;
        QList<qsizetype> pieces; // the file offset of each piece, in order
        qsizetype pieceSize = 512;
        qsizetype fileOffset(qsizetype at) const { return pieces[at / pieceSize] + at % pieceSize; }
    };

    // The stream named `name` (case ignored), or nothing.
    std::optional<Stream> named(const QStringList &names)
    {
        for (quint32 i = 1; i < m_entries; ++i) {
            const qsizetype e = qsizetype(i) * 128;
            if (quint8(m_dir[e + 66]) != 2)
                continue;
            const int chars = U16(m_dir, e + 64) / 2 - 1;
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(m_dir.constData() + e),
                                                    chars);
            if (!names.contains(name, Qt::CaseInsensitive))
                continue;
            const quint32 size = U32(m_dir, e + 120);
            Stream found;
            QList<quint32> chain;
            if (size < m_cutoff) {
                // A small stream lies in the mini stream of the root entry.
                QList<quint32> container;
                const QByteArray mini = stream(U32(m_dir, 116), U32(m_dir, 120), &container);
                const QByteArray miniFat = stream(U32(m_file, 0x3C), -1);
                found.data = miniStream(mini, miniFat, U32(m_dir, e + 116), size, &chain);
                found.pieceSize = 64;
                for (const quint32 sector : chain) {
                    const qsizetype at = qsizetype(sector) * 64;
                    found.pieces.append(offset(container[at / m_sectorSize]) + at % m_sectorSize);
                }
            } else {
                found.data = stream(U32(m_dir, e + 116), size, &chain);
                found.pieceSize = m_sectorSize;
                for (const quint32 sector : chain)
                    found.pieces.append(offset(sector));
            }
            return found;
        }
        return std::nullopt;
    }

private:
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

    QByteArray miniStream(const QByteArray &mini, const QByteArray &miniFat, quint32 start, quint32 size,
                          QList<quint32> *chain) const
    {
        QByteArray data;
        quint32 sector = start;
        const quint32 count = quint32(mini.size() / 64);
        quint32 steps = 0;
        while (data.size() < qsizetype(size)) {
            if (sector >= count || qsizetype(sector) * 4 + 4 > miniFat.size() || ++steps > count)
                Damaged(QStringLiteral("小扇区链"));
            data.append(mini.constData() + qsizetype(sector) * 64, 64);
            chain->append(sector);
            sector = U32(miniFat, qsizetype(sector) * 4);
        }
        data.truncate(size);
        return data;
    }

    const QByteArray &m_file;
    quint32 m_sectorSize = 512;
    quint32 m_sectors = 0;
    quint32 m_cutoff = 4096;
    QList<quint32> m_fat;
    QByteArray m_dir;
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

} // namespace

std::optional<QString> XlsRefusal(const QByteArray &file, QByteArray *bounded)
{
    if (bounded)
        bounded->clear();
    try {
        Compound compound(file);
        const auto book = compound.named({QStringLiteral("Workbook"), QStringLiteral("Book")});
        if (!book)
            Damaged(QStringLiteral("没有工作簿"));
        const QList<Bound> bounds = CheckWorkbook(book->data);
        if (bounded && !bounds.isEmpty()) {
            // The DIMENSION records rewritten in a copy of the file: first
            // row and column 0, then the rows and columns the cells need.
            *bounded = file;
            for (const Bound &b : bounds) {
                const QByteArray data = Le32(0) + Le32(b.rows) + Le16(0) + Le16(b.columns);
                for (qsizetype i = 0; i < data.size(); ++i)
                    (*bounded)[book->fileOffset(b.at + i)] = data[i];
            }
        }
    } catch (const XlsDamaged &damaged) {
        return damaged.reason;
    }
    return std::nullopt;
}

} // namespace MemberImportSheet
