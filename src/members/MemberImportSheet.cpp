#include "members/MemberImportSheet.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <freexl.h>
#include <minizip/unzip.h>

namespace MemberImportSheet {

Cell Sheet::cell(int row, int column) const
{
    const auto found = m_rows.find(row);
    if (found == m_rows.end())
        return {};
    for (const auto &[c, cell] : found->second)
        if (c == column)
            return cell;
    return {};
}

void Sheet::put(int row, int column, const Cell &cell)
{
    if (cell.isBlank() || row < 1 || column < 1)
        return;
    auto &cells = m_rows[row];
    for (auto &[c, kept] : cells) {
        if (c == column) {
            kept = cell;
            return;
        }
    }
    cells.append({column, cell});
    ++m_count;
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

// Keeps a cell of the columns wanted, within the limits.
void Put(Sheet &sheet, int row, int column, int columns, const Cell &cell)
{
    if (row > MaxRows || column > MaxColumns)
        throw TooBig{};
    if (column > columns || cell.isBlank())
        return;
    if (sheet.cellCount() >= MaxCells)
        throw TooBig{};
    sheet.put(row, column, cell);
}

// ---- .xls ---------------------------------------------------------------------------------

std::optional<Sheet> ReadXls(const QString &file, QString *error, int columnsWanted)
{
    if (QFileInfo(file).size() > MaxXlsBytes)
        throw TooBig{};
    const void *handle = nullptr;
    const QByteArray path = QFile::encodeName(file);
    if (freexl_open(path.constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        if (error)
            *error = QStringLiteral("not a readable .xls file");
        return std::nullopt;
    }
    struct Closer
    {
        const void *handle;
        ~Closer() { freexl_close(handle); }
    } closer{handle};
    Sheet sheet;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        if (error)
            *error = QStringLiteral("the first worksheet cannot be read");
        return std::nullopt;
    }
    const unsigned int lastColumn = std::min<unsigned int>(columns, unsigned(columnsWanted));
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned int c = 0; c < lastColumn; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                continue;
            Cell cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell = NumberCell(double(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                cell = NumberCell(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell = TextCell(QString::fromUtf8(v.value.text_value));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME: {
                const QString text = QString::fromUtf8(v.value.text_value);
                QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (!when.isValid())
                    when = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
                cell = when.isValid() ? DateCell(when) : TextCell(text);
                break;
            }
            case FREEXL_CELL_TIME:
                cell = TextCell(QString::fromUtf8(v.value.text_value));
                break;
            default:
                break;
            }
            Put(sheet, int(r) + 1, int(c) + 1, columnsWanted, cell);
        }
    }
    return sheet;
}

// ---- .xlsx --------------------------------------------------------------------------------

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
    // The entry's bytes; nothing when it is missing or damaged. An entry
    // that expands beyond MaxPartBytes raises TooBig.
    std::optional<QByteArray> read(const QString &name)
    {
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 0) != UNZ_OK)
            return std::nullopt;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return std::nullopt;
        if (info.uncompressed_size > quint64(MaxPartBytes))
            throw TooBig{};
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return std::nullopt;
        QByteArray data;
        data.reserve(qsizetype(info.uncompressed_size));
        char buffer[65536];
        int n = 0;
        // The stated size is not trusted: what the data expands to counts.
        while ((n = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            if (data.size() + n > MaxPartBytes) {
                unzCloseCurrentFile(m_zip);
                throw TooBig{};
            }
            data.append(buffer, n);
        }
        const bool ok = n == 0;
        if (unzCloseCurrentFile(m_zip) != UNZ_OK || !ok)
            return std::nullopt;
        return data;
    }

private:
    unzFile m_zip;
};

// The text of an element, its runs joined; phonetic runs are left out.
QString ElementText(QXmlStreamReader &xml)
{
    QString text;
    const QString end = xml.name().toString();
    int depth = 1;
    bool phonetic = false;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == QLatin1String("rPh"))
                phonetic = true;
        } else if (xml.isEndElement()) {
            --depth;
            if (xml.name() == QLatin1String("rPh"))
                phonetic = false;
        } else if (xml.isCharacters() && !phonetic) {
            text += xml.text();
        }
    }
    return text;
}

QStringList SharedStrings(const QByteArray &data)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings.append(ElementText(xml));
    }
    return strings;
}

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

// For each cell style index, whether it shows a date.
QList<bool> DateStyles(const QByteArray &data)
{
    static const QSet<int> builtIn = {14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                                      45, 46, 47, 50, 51, 52, 53, 54, 55, 56, 57, 58};
    QHash<int, bool> custom;
    QList<bool> styles;
    QXmlStreamReader xml(data);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto attrs = xml.attributes();
            if (xml.name() == QLatin1String("numFmt"))
                custom.insert(attrs.value(QLatin1String("numFmtId")).toInt(),
                              IsDateFormatCode(attrs.value(QLatin1String("formatCode")).toString()));
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = attrs.value(QLatin1String("numFmtId")).toInt();
                styles.append(custom.contains(id) ? custom.value(id) : builtIn.contains(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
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

// Resolves "worksheets/sheet1.xml" or "/xl/worksheets/sheet1.xml" against xl/.
QString PartPath(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

std::optional<QString> FirstSheetPath(Zip &zip, bool *date1904)
{
    const auto workbook = zip.read(QStringLiteral("xl/workbook.xml"));
    const auto rels = zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook || !rels)
        return std::nullopt;
    QString firstId;
    QXmlStreamReader xml(*workbook);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            const auto v = xml.attributes().value(QLatin1String("date1904"));
            *date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet") && firstId.isEmpty()) {
            for (const auto &a : xml.attributes())
                if (a.name() == QLatin1String("id"))
                    firstId = a.value().toString();
        }
    }
    if (firstId.isEmpty())
        return std::nullopt;
    QXmlStreamReader relXml(*rels);
    while (!relXml.atEnd()) {
        relXml.readNext();
        if (relXml.isStartElement() && relXml.name() == QLatin1String("Relationship")
            && relXml.attributes().value(QLatin1String("Id")) == firstId)
            return PartPath(relXml.attributes().value(QLatin1String("Target")).toString());
    }
    return std::nullopt;
}

std::optional<Sheet> ReadXlsx(const QString &file, QString *error, int columns)
{
    Zip zip(file);
    auto fail = [error](const QString &why) -> std::optional<Sheet> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!zip.isOpen())
        return fail(QStringLiteral("not a readable .xlsx file"));
    bool date1904 = false;
    const auto sheetPath = FirstSheetPath(zip, &date1904);
    if (!sheetPath)
        return fail(QStringLiteral("the workbook names no worksheet"));
    const auto sheetData = zip.read(*sheetPath);
    if (!sheetData)
        return fail(QStringLiteral("the first worksheet cannot be read"));
    const QStringList strings = SharedStrings(zip.read(QStringLiteral("xl/sharedStrings.xml")).value_or(QByteArray()));
    const QList<bool> dateStyles = DateStyles(zip.read(QStringLiteral("xl/styles.xml")).value_or(QByteArray()));

    Sheet sheet;
    QXmlStreamReader xml(*sheetData);
    int currentRow = 0, nextColumn = 1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const qint64 r = xml.attributes().value(QLatin1String("r")).toLongLong();
            currentRow = r > 0 ? int(qMin<qint64>(r, qint64(MaxRows) + 1)) : currentRow + 1;
            if (currentRow > MaxRows)
                throw TooBig{};
            nextColumn = 1;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const auto attrs = xml.attributes();
        int row = currentRow, column = nextColumn;
        const auto ref = attrs.value(QLatin1String("r"));
        if (!ref.isEmpty() && !CellRef(ref, &row, &column))
            return fail(QStringLiteral("a cell reference cannot be read"));
        nextColumn = column + 1;
        const QString type = attrs.value(QLatin1String("t")).toString();
        const int style = attrs.value(QLatin1String("s")).toInt();
        QString raw;
        bool hasValue = false;
        // Read the cell's children: <v>, <is>, <f>.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                break;
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    raw = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    raw = ElementText(xml);
                    hasValue = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
        }
        if (!hasValue)
            continue;
        Cell cell;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = raw.toInt(&ok);
            if (!ok || index < 0 || index >= strings.size())
                return fail(QStringLiteral("a shared string is missing"));
            cell = TextCell(strings[index]);
        } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")
                   || type == QLatin1String("e")) {
            cell = TextCell(raw);
        } else if (type == QLatin1String("b")) {
            const bool on = raw == QLatin1String("1");
            cell = {on, on ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
        } else {
            bool ok = false;
            const double number = raw.toDouble(&ok);
            if (!ok)
                cell = TextCell(raw);
            else if (style >= 0 && style < dateStyles.size() && dateStyles[style])
                cell = DateCell(SerialToDateTime(number, date1904));
            else
                cell = NumberCell(number);
        }
        Put(sheet, row, column, columns, cell);
    }
    if (xml.hasError())
        return fail(QStringLiteral("the worksheet is damaged: ") + xml.errorString());
    return sheet;
}

} // namespace

std::optional<Sheet> ReadFirstSheet(const QString &file, QString *error, int columns)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    const QByteArray magic = f.read(4);
    f.close();
    try {
        if (magic.startsWith("PK"))
            return ReadXlsx(file, error, columns);
        return ReadXls(file, error, columns);
    } catch (const TooBig &) {
    } catch (const std::bad_alloc &) {
    }
    if (error)
        *error = TooBigText;
    return std::nullopt;
}

} // namespace MemberImportSheet
