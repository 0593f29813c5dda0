// Member import: the worksheet reader on files written here, and the row
// rules (required cells, existing card numbers, type names, birthdays, sex,
// password digests, opening dates, an error part-way).
#include "core/Errors.h"
#include "core/ListModel.h"
#include "core/Passwords.h"
#include "core/TextUtil.h"
#include "members/MemberImport.h"
#include "members/MemberImportSheet.h"
#include "members/XlsStructure.h"
#include "members/forms/Unit_INPUT_HY.h"
#include "support/TestShop.h"
#include "support/XlsBuilder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <minizip/zip.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

using namespace MemberImport;
using MemberImportSheet::Sheet;
using namespace XlsBuilder;

namespace {
// A cell as written: "#12.5" a number, "@1990-05-01" a date cell, "?1" a
// boolean, anything else text.
void WriteCell(lxw_workbook *book, lxw_worksheet *ws, int r, int c, const QString &spec)
{
    // An empty spec writes no cell at all, so the reader meets a missing cell and not an empty
    // text.
    if (spec.isEmpty())
        return;
    if (spec.startsWith(QLatin1Char('#'))) {
        worksheet_write_number(ws, r, c, spec.mid(1).toDouble(), nullptr);
    } else if (spec.startsWith(QLatin1Char('@'))) {
        static lxw_format *dateFormat = nullptr;
        // A format belongs to the workbook it was added to and is freed with it, so each date cell
        // adds a new one to the current book instead of reusing a pointer from an earlier one.
        dateFormat = workbook_add_format(book);
        format_set_num_format(dateFormat, "yyyy/m/d");
        // The form with a time is tried first. "2023-02-03 09:30" matches it; "1990-05-01" does
        // not, so it is parsed as a plain date and written with the time 00:00.
        const QDateTime when = QDateTime::fromString(spec.mid(1), QStringLiteral("yyyy-MM-dd HH:mm"));
        const QDate d = when.isValid() ? when.date() : QDate::fromString(spec.mid(1), QStringLiteral("yyyy-MM-dd"));
        lxw_datetime dt = {d.year(), d.month(), d.day(), when.isValid() ? when.time().hour() : 0,
                           when.isValid() ? when.time().minute() : 0, 0};
        // The library stores a date as a serial number; only the number format attached here marks
        // the cell as a date for the reader.
        worksheet_write_datetime(ws, r, c, &dt, dateFormat);
    } else if (spec.startsWith(QLatin1Char('?'))) {
        worksheet_write_boolean(ws, r, c, spec.mid(1).toInt(), nullptr);
    } else {
        worksheet_write_string(ws, r, c, spec.toUtf8().constData(), nullptr);
    }
}

// Writes an .xlsx whose first sheet has the two heading rows and then
// `rows` (cells separated by '|'); a second sheet that must not be read.
QString WriteBook(const QString &file, const QStringList &rows)
{
    lxw_workbook *book = workbook_new(file.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, "会员");
    workbook_add_worksheet(book, "其他");
    // Row 0 holds the title and row 1 the column titles. The writer counts from 0 and Sheet counts
    // from 1, so the first data row is index 2 here and row 3 in the tests.
    worksheet_write_string(ws, 0, 0, "会员数据导入", nullptr);
    const QStringList titles = ColumnTitles();
    for (int c = 0; c < titles.size(); ++c)
        worksheet_write_string(ws, 1, c, titles[c].toUtf8().constData(), nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        // Nothing between two bars gives an empty cell, so "金卡||#1" leaves the card number blank
        // and puts 1 in the balance column.
        const QStringList cells = rows[r].split(QLatin1Char('|'));
        for (int c = 0; c < cells.size(); ++c)
            WriteCell(book, ws, r + 2, c, cells[c]);
    }
    // The file is only written to disk at this point, and the book with its sheets and formats is
    // freed; neither may be used afterwards.
    workbook_close(book);
    return file;
}

// Writes an .xlsx by hand: the workbook parts and `sheetXml` as the first
// worksheet, `filler` bytes of blanks added before its end.
QString WriteRawBook(const QString &file, const QByteArray &sheetXml, qint64 filler = 0,
                     const QByteArray &stylesXml = QByteArray())
{
    zipFile zip = zipOpen64(QFile::encodeName(file).constData(), APPEND_STATUS_CREATE);
    // Adds one entry to the archive. With `blanks` above 0 the data must contain a closing
    // worksheet tag, because the blanks are put in front of it.
    auto add = [&](const char *name, const QByteArray &data, qint64 blanks = 0) {
        // Compression level 1 is enough to shrink a long run of blanks to almost nothing, so the
        // file on disk stays small while the part expands to its full size.
        zipOpenNewFileInZip64(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1);
        // Blanks before the closing tag keep the XML well formed, so the size of the part is the
        // only thing left to object to. Without blanks the position is not used, which matters for
        // the parts that have no such tag.
        const qsizetype cut = data.lastIndexOf("</worksheet>");
        const QByteArray head = blanks > 0 ? data.left(cut) : data;
        zipWriteInFileInZip(zip, head.constData(), unsigned(head.size()));
        const QByteArray block(1 << 20, ' ');
        // Writes 1 MiB at a time and trims the last piece: 2.5 MiB of blanks go out as 1, 1 and
        // 0.5 MiB, and `left` ends below zero.
        for (qint64 left = blanks; left > 0; left -= block.size())
            zipWriteInFileInZip(zip, block.constData(), unsigned(qMin<qint64>(left, block.size())));
        if (blanks > 0)
            zipWriteInFileInZip(zip, "</worksheet>", 12);
        zipCloseFileInZip(zip);
    };
    // These two parts form the path to the cells: the workbook names its sheet by rId1, and the
    // relationships turn rId1 into worksheets/sheet1.xml.
    add("xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/>"
                           "</sheets></workbook>");
    add("xl/_rels/workbook.xml.rels",
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    add("xl/worksheets/sheet1.xml", sheetXml, filler);
    // The styles part is left out unless a test supplies one. No shared strings are ever written,
    // so a cell that refers to one points at nothing.
    if (!stylesXml.isEmpty())
        add("xl/styles.xml", stylesXml);
    // Closing writes the archive's central directory; a reader could not find the parts without
    // it.
    zipClose(zip, nullptr);
    return file;
}

QByteArray SheetXml(const QByteArray &cells)
{
    return "<worksheet><sheetData>" + cells + "</sheetData></worksheet>";
}

// For files that have to be readable. A failure ends the whole test program through qFatal, so
// tests that expect a refusal call ReadFirstSheet themselves.
Sheet Read(const QString &file)
{
    QString error;
    const auto sheet = MemberImportSheet::ReadFirstSheet(file, &error);
    if (!sheet)
        qFatal("sheet not read: %s", qPrintable(error));
    return *sheet;
}


// `bytes` written to a file in `dir`: its path, or empty when it cannot be written.
QString Written(const QTemporaryDir &dir, const QByteArray &bytes)
{
    // The name is fixed, so a second call with the same directory overwrites the first file. The
    // file is closed when `f` goes out of scope, before the caller can use the returned path.
    QFile f(dir.filePath(QStringLiteral("s.xls")));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? f.fileName() : QString();
}

// A text cell of row 3, column 1, with the character count it claims.
QByteArray Label(const QByteArray &text, int claimed)
{
    // `claimed` is written as given and not checked against the text: Label("ab", 2) is sound,
    // while Label("ab", 300) promises 298 characters that are not there.
    return Record(0x0204, Le(2, 2) + Le(0, 2) + Le(15, 2) + Le(quint32(claimed), 2) + char(0) + text);
}

// Gives the shop two card types and one member, card 8001 with a balance of 10. Member counts in
// the tests therefore start at 1, and a footer total includes that 10.
void AddTypes(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('S1', '金卡', '1001', 12), "
                             "('S2', '次卡', '1002', 0)"));
    shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO, HYCARD, KST, KYE) VALUES "
                             "('K100', '老会员', '8001', 'S1', 1, 10)"));
}
} // namespace

// The tests climb from reading cells, through refusing damaged or oversized files, to the rules
// for a single row, a whole run and the import window. Most build their file in a temporary place
// and read it back, so a change in the builders above reaches nearly all of them. Row numbers in
// expected texts are those of the sheet, where data starts at row 3.
class TestMemberImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reader_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << "张三" << QVariant(QStringLiteral("张三")) << "张三";
        // A phone number stored as a number is larger than a 32-bit integer and must come out with
        // all its digits, without an exponent or a decimal part.
        QTest::newRow("whole number") << "#13800138000" << QVariant(13800138000.0) << "13800138000";
        QTest::newRow("fraction") << "#12.5" << QVariant(12.5) << "12.5";
        // A serial without a fraction is read as a QDate; the next case has a time of day and
        // becomes a QDateTime, which also changes its text.
        QTest::newRow("date") << "@1990-05-01" << QVariant(QDate(1990, 5, 1)) << "1990-05-01";
        QTest::newRow("date and time") << "@2023-02-03 09:30"
                                       << QVariant(QDateTime(QDate(2023, 2, 3), QTime(9, 30))) << "2023-02-03 09:30:00";
        // Spreadsheets count a 29 February 1900 that never existed, so serials before March 1900
        // are one day nearer to the start than later ones. This date has serial 41, and the
        // conversion used for modern dates would miss it by one day.
        QTest::newRow("before March 1900") << "@1900-02-10" << QVariant(QDate(1900, 2, 10)) << "1900-02-10";
        QTest::newRow("boolean") << "?1" << QVariant(true) << "TRUE";
    }
    void reader()
    {
        QFETCH(QString, cell);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        TempShop dir;
        // The leading bar leaves column 1 empty, so the cell under test lands in column 2. Row
        // 406's heading check and the blank check show that the neighbours are not shifted.
        const Sheet sheet = Read(WriteBook(dir.file(QStringLiteral("a.xlsx")), {QStringLiteral("|") + cell}));
        QCOMPARE(sheet.lastUsedRow(), 3);
        QCOMPARE(sheet.cell(3, 2).value, value);
        QCOMPARE(sheet.cell(3, 2).text, text);
        QVERIFY(sheet.cell(3, 1).isBlank());
        QCOMPARE(sheet.cell(2, 2).text, QStringLiteral("卡号"));
    }

    void unreadableFile()
    {
        TempShop dir;
        QFile f(dir.file(QStringLiteral("x.xls")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a spreadsheet");
        f.close();
        QString error;
        // A refusal has two halves, an empty result and a filled error text; callers show the
        // text, so one without the other is not enough.
        QVERIFY(!MemberImportSheet::ReadFirstSheet(f.fileName(), &error));
        QVERIFY(!error.isEmpty());
    }

    // Files that would take more memory than a counter machine has are
    // refused with a word, quickly; a reference within the limits is kept
    // without room for the rows and columns before it.
    void oversizedSheets_data()
    {
        QTest::addColumn<QByteArray>("cells");
        QTest::addColumn<qint64>("filler");
        QTest::addColumn<bool>("refused");
        QTest::newRow("cell at row 200,000,000")
            << QByteArray("<row r=\"200000000\"><c r=\"A200000000\"><v>1</v></c></row>") << qint64(0) << true;
        // The cell names no position of its own, so its place comes from the row element. The
        // limit has to be applied to that number as well as to cell references.
        QTest::newRow("row 200,000,000 without cell references")
            << QByteArray("<row r=\"200000000\"><c><v>1</v></c></row>") << qint64(0) << true;
        // Read in base 26, AAAAAAA is column 321,272,407, far beyond XFD, which is column 16,384.
        QTest::newRow("column AAAAAAA") << QByteArray("<row r=\"3\"><c r=\"AAAAAAA3\"><v>1</v></c></row>")
                                        << qint64(0) << true;
        QTest::newRow("a part that expands beyond the limit")
            << QByteArray("<row r=\"3\"><c r=\"A3\"><v>1</v></c></row>")
            << qint64(MemberImportSheet::MaxPartBytes + 1) << true;
        // Both limits are inclusive: row 1,048,576 and column 16,384 are accepted.
        QTest::newRow("last row and column of a spreadsheet")
            << QByteArray("<row r=\"1048576\"><c r=\"XFD1048576\"><v>7</v></c></row>") << qint64(0) << false;
    }
    void oversizedSheets()
    {
        QFETCH(QByteArray, cells);
        QFETCH(qint64, filler);
        QFETCH(bool, refused);
        TempShop dir;
        const QString file = WriteRawBook(dir.file(QStringLiteral("big.xlsx")), SheetXml(cells), filler);
        QString error;
        const auto sheet = MemberImportSheet::ReadFirstSheet(file, &error);
        // The sheet must be absent exactly when a refusal is expected, so one comparison serves
        // both kinds of row.
        QCOMPARE(!sheet, refused);
        if (refused) {
            QCOMPARE(error, QStringLiteral("文件过大或已损坏。"));
            return;
        }
        QCOMPARE(sheet->lastUsedRow(), 1048576);
        QCOMPARE(sheet->cell(1048576, 16384).text, QStringLiteral("7"));
        // One cell in the far corner is stored as one cell; a count above 1 would mean that the
        // empty places before it take up memory.
        QCOMPARE(sheet->cellCount(), 1);
        // Only the columns asked for are kept.
        QCOMPARE(MemberImportSheet::ReadFirstSheet(file, &error, 13)->cellCount(), 0);
    }

    // Damaged files from outside are refused whole, with the damaged part or
    // the row that cannot be read named; nothing of them is imported.
    void damagedSheets_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut shared strings") << "sharedstrings-truncated.xlsx" << "xl/sharedStrings.xml 已损坏";
        QTest::newRow("cut styles") << "styles-truncated.xlsx" << "xl/styles.xml 已损坏";
        QTest::newRow("20-digit row number")
            << "row-number-overflow.xlsx" << "xl/worksheets/sheet1.xml：行号“99999999999999999999”无法读取";
        // A double ends near 1.8e308, so -1e400 has no finite value. The message quotes the text
        // from the file and not a converted infinity.
        QTest::newRow("numbers beyond a double") << "date-cell-out-of-range.xlsx"
                                                 << "第 1 行 B 列的数值“-1e400”无法读取";
        QTest::newRow(".xls whose string claims more than its record")
            << "xls-freexl-overread.xls" << ".xls 文件已损坏";
        // Counts beyond what the file can hold are refused at once, before
        // anything loops over them.
        QTest::newRow(".xls claiming billions of allocation-table sectors")
            << "xls-extra-sector-count.xls" << ".xls 文件已损坏（分配表）";
        // 4294967295 rows times 0 columns makes 0 cells, so a check of the product alone would let
        // this through. The number of rows has to be checked by itself.
        QTest::newRow(".xls sheet of 4294967295 rows and no columns")
            << "xls-row-count-4294967295.xls" << "工作表大小（4294967295 行 0 列）";
    }
    void damagedSheets()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, reason);
        TestShop shop;
        AddTypes(shop);
        // The count is taken before anything is read and compared at the end, to show that a
        // refused file leaves the member table as it was.
        const qint64 before = shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH")).toLongLong();
        QString error;
        QVERIFY(!MemberImportSheet::ReadFirstSheet(TestSupport::OutsideFile(fixture), &error, 13));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // This ReadSheet is the one of MemberImport. It throws AppError and puts its own words
        // before the reason, whereas the reader called above returns nothing and fills `error`.
        try {
            ReadSheet(TestSupport::OutsideFile(fixture));
            QFAIL("the damaged file was read");
        } catch (const AppError &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("文件无法读取：")));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH")).toLongLong(), before);
    }

    // A cell of a column the import reads that holds no value it can read
    // refuses the file with its row and column; the same cell in a column
    // the import does not read is passed over.
    void unreadableCells_data()
    {
        QTest::addColumn<QByteArray>("cells");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nan") << QByteArray("<row r=\"3\"><c r=\"C3\"><v>nan</v></c></row>")
                             << "第 3 行 C 列的数值“nan”无法读取";
        QTest::newRow("inf") << QByteArray("<row r=\"4\"><c r=\"C4\"><v>inf</v></c></row>")
                             << "第 4 行 C 列的数值“inf”无法读取";
        QTest::newRow("-inf") << QByteArray("<row r=\"4\"><c r=\"I4\"><v>-inf</v></c></row>")
                              << "第 4 行 I 列的数值“-inf”无法读取";
        // s="1" picks the second cell format of the styles below, number format 14, a date. The
        // same -1 in a cell without a style would be an ordinary number.
        QTest::newRow("date before 1900") << QByteArray("<row r=\"3\"><c r=\"J3\" s=\"1\"><v>-1</v></c></row>")
                                          << "第 3 行 J 列的日期“-1”无法读取";
        // 1e300 is a finite double and passes as a number; it fails only when it has to become a
        // date.
        QTest::newRow("date 1e300") << QByteArray("<row r=\"3\"><c r=\"M3\" s=\"1\"><v>1e300</v></c></row>")
                                    << "第 3 行 M 列的日期“1e300”无法读取";
        // The index is beyond the two formats in the styles part and also beyond a 32-bit integer,
        // so it must not be cut down to some index that happens to exist.
        QTest::newRow("style that does not exist")
            << QByteArray("<row r=\"3\"><c r=\"C3\" s=\"999999999999\"><v>5</v></c></row>")
            << "第 3 行 C 列的样式“999999999999”无法读取";
        QTest::newRow("negative row number") << QByteArray("<row r=\"-5\"><c><v>2</v></c></row>")
                                             << "xl/worksheets/sheet1.xml：行号“-5”无法读取";
        // The file contains no shared strings, so number 4, like any other, refers to nothing.
        QTest::newRow("shared string that does not exist")
            << QByteArray("<row r=\"3\"><c r=\"D3\" t=\"s\"><v>4</v></c></row>")
            << "第 3 行 D 列的共享文字编号“4”无法读取";
        // Column D takes at most 10 characters. The 40,000 here are refused and not shortened, as
        // shortening would store a wrong text without a word.
        QTest::newRow("text longer than a column holds")
            << QByteArray("<row r=\"3\"><c r=\"D3\" t=\"inlineStr\"><is><t>" + QByteArray(40000, 'x')
                          + "</t></is></c></row>")
            << "第 3 行 D 列的文字超过 10 个字符";
        // The closing tag of the cell is missing, so the fault belongs to the part as a whole and
        // no single cell is named.
        QTest::newRow("broken sheet XML") << QByteArray("<row r=\"3\"><c r=\"D3\"><v>1</v></row>")
                                          << "xl/worksheets/sheet1.xml 已损坏";
        // Two heading rows put member 200,000 on row 200002, which makes row 200003 the first one
        // beyond the limit. The row itself is well within what a spreadsheet allows.
        QTest::newRow("member beyond the row limit")
            << QByteArray("<row r=\"200003\"><c r=\"B200003\"><v>1</v></c></row>")
            << "一次最多导入 200000 个会员";
    }
    void unreadableCells()
    {
        QFETCH(QByteArray, cells);
        QFETCH(QString, reason);
        // Format 0 is general and format 1 a date. Cells choose between them by their s attribute.
        const QByteArray styles = "<styleSheet><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
                                  "</cellXfs></styleSheet>";
        TempShop dir;
        const QString file = WriteRawBook(dir.file(QStringLiteral("c.xlsx")), SheetXml(cells), 0, styles);
        try {
            ReadSheet(file);
            QFAIL("the cell was read");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        // Broken XML and a bad row number concern the whole part, so moving the cell to another
        // column would not make such a file readable. The second half applies to faults of a
        // single cell.
        if (reason.contains(QStringLiteral("已损坏")) || reason.contains(QStringLiteral("行号")))
            return;
        // Moved to column 20, which the import does not read, the cell is passed over.
        static const QRegularExpression ref(QStringLiteral("<c r=\"[A-Z]+(\\d+)\""));
        // Only the column letters change and the captured row digits are put back: C3 becomes T3,
        // B200003 becomes T200003.
        const QByteArray elsewhere = QString::fromUtf8(cells).replace(ref, QStringLiteral("<c r=\"T\\1\"")).toUtf8();
        const QString other = WriteRawBook(dir.file(QStringLiteral("t.xlsx")), SheetXml(elsewhere), 0, styles);
        // The file is accepted and keeps no cell. This also shows that the member limit counts
        // cells the import reads, and not every row in the file.
        QCOMPARE(ReadSheet(other).cellCount(), 0);
    }

    // The structure of an .xls file is checked before the .xls library
    // reads it: a record that claims more than it holds is refused.
    void xlsStructure_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason"); // empty: passed to the library
        // A table with one shared string, "abc". Number 0 is thus the only valid reference to it,
        // and the case below that asks for number 7 must be refused.
        const QByteArray sst = Record(0x00FC, Le(1, 4) + Le(1, 4) + Le(3, 2) + char(0) + "abc");
        QTest::newRow("sound") << CompoundFile(Workbook(sst, Label("ab", 2) + Record(0x00FD, Le(2, 2) + Le(1, 2)
                                                                                    + Le(15, 2) + Le(0, 4))))
                               << QString();
        QTest::newRow("text longer than its record")
            << CompoundFile(Workbook({}, Label("ab", 300))) << "文字长度超出记录";
        // The string claims 200 characters, but its record ends after three.
        QTest::newRow("shared string longer than its record")
            << CompoundFile(Workbook(Record(0x00FC, Le(1, 4) + Le(1, 4) + Le(200, 2) + char(0) + "abc"), {}))
            << "共享文字超出记录";
        QTest::newRow("shared string number beyond the strings")
            << CompoundFile(Workbook(sst, Record(0x00FD, Le(2, 2) + Le(1, 2) + Le(15, 2) + Le(7, 4))))
            << "共享文字编号";
        QByteArray beyond = Workbook({}, {});
        // The record header is complete and claims 8000 bytes, with two following. It is appended
        // to a finished workbook, so everything before it is sound.
        beyond += Le(0x0204, 2) + Le(8000, 2) + "xx";
        QTest::newRow("record beyond the stream") << CompoundFile(beyond) << "记录长度超出工作簿";
        QTest::newRow("short fixed record") << CompoundFile(Workbook({}, Record(0x0203, Le(2, 2))))
                                            << "记录过短";
        QByteArray wrongRoot = CompoundFile(Workbook({}, {}));
        // The header fills bytes 0 to 511 and sector 0 the next 512, so the directory in sector 1
        // starts at 1024. Byte 66 of its first entry is the type, which is 5 for a root; writing 1
        // turns the root into a storage.
        wrongRoot[1024 + 66] = char(1);
        QTest::newRow("directory without a root") << wrongRoot << "目录";
        QByteArray chain = CompoundFile(Workbook({}, {}));
        // The allocation table starts at byte 512 with four bytes for each sector, so 512 + 8 is
        // the entry of sector 2. Its successor becomes sector 9999, which the file does not have.
        chain.replace(512 + 8, 4, Le(9999, 4));
        QTest::newRow("sector chain out of the file") << chain << "扇区";
        // An empty array is only a mark: the test replaces it with the bytes of the stored
        // fixture.
        QTest::newRow("the damaged file from outside") << QByteArray() << ".xls 文件已损坏";
        QByteArray difat = CompoundFile(Workbook({}, {}));
        difat.replace(0x48, 4, Le(0xFFFFFFFE, 4));
        QTest::newRow("extra allocation-table sectors beyond the file") << difat << "分配表";
        // The file size divided by 512 also counts the header, so the result is one more than the
        // number of sectors. A file of 10 sectors is 11 × 512 bytes long and would claim 11.
        difat.replace(0x48, 4, Le(quint32(difat.size() / 512), 4));
        QTest::newRow("one extra allocation-table sector too many") << difat << "分配表";
        // 65,536 rows by 256 columns is the format's limit and must pass; the cases after it go
        // one step beyond in each direction.
        QTest::newRow("sheet of the largest size") << CompoundFile(Workbook({}, Dimension(0, 65536, 0, 256)))
                                                   << QString();
        QTest::newRow("rows beyond the format")
            << CompoundFile(Workbook({}, Dimension(0, 0xFFFFFFFF, 0, 0))) << "工作表大小（4294967295 行 0 列）";
        QTest::newRow("one row beyond the format")
            << CompoundFile(Workbook({}, Dimension(0, 65537, 0, 13))) << "工作表大小（65537 行 13 列）";
        QTest::newRow("columns beyond the format")
            << CompoundFile(Workbook({}, Dimension(0, 10, 0, 257))) << "工作表大小（10 行 257 列）";
        // Rows 9 to 3 would give a negative count, or a huge one in unsigned arithmetic, so the
        // order is checked as well as the size.
        QTest::newRow("first row after the last") << CompoundFile(Workbook({}, Dimension(9, 3, 0, 13)))
                                                  << "工作表大小";
        // What the library allocates is bounded by the cells a sheet holds;
        // cells that span the whole sheet are more than the import keeps.
        QTest::newRow("cells at the first and the last place of the sheet")
            << CompoundFile(Workbook({}, Dimension(0, 65536, 0, 256) + NumberCell(0, 0, 0) + NumberCell(65535, 255, 0)))
            << "工作表过大（65536 行 256 列）";
        // The check must know the error codes, because the cell is later read as the text of its
        // code; 0x99 has none.
        QTest::newRow("error value of no known code")
            << CompoundFile(Workbook({}, Dimension(0, 1, 0, 1) + ErrorCell(0, 0, 0x99))) << "错误值";
        // The three characters are present, but the flag 0x08 announces an optional field in front
        // of them. Once that field is taken into account, the text runs past the end of the
        // record.
        QTest::newRow("format code past its record after its optional fields")
            << CompoundFile(Workbook(Record(0x041E, Le(164, 2) + Le(3, 2) + char(0x08) + "ymd"), {}))
            << "文字长度超出记录";
        // 18 bytes are three values of six bytes each. Starting at index 254 they fill 254, 255
        // and 256, and index 256 is column 257, one beyond the last.
        QTest::newRow("values beyond the last column")
            << CompoundFile(Workbook({}, Dimension(0, 1, 0, 256)
                                             + Record(0x00BD, Le(0, 2) + Le(254, 2) + QByteArray(18, '\0') + Le(256, 2))))
            << "单元格位置（第 1 行第 257 列）";
    }
    void xlsStructure()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        if (file.isEmpty()) {
            QFile f(TestSupport::OutsideFile(QStringLiteral("xls-freexl-overread.xls")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            file = f.readAll();
        }
        // The result is the reason for refusing; no value means that the structure passed and the
        // library may read the file.
        const auto refusal = MemberImportSheet::XlsRefusal(file);
        if (reason.isEmpty()) {
            QVERIFY2(!refusal, qPrintable(refusal.value_or(QString())));
            return;
        }
        QVERIFY(refusal);
        QVERIFY2(refusal->contains(reason), qPrintable(*refusal));
    }

    // The library reads the workbook stream it finds by its own rule: the
    // first entry of the directory's first sector named exactly "Workbook"
    // or "Book", of whatever type, and one shorter than 4,096 bytes from the
    // start of the mini stream. The check reads that same stream, or refuses
    // a file where another rule would find another: a file that is read
    // gives the cells of the stream checked (A1 姓名).
    void xlsStreamTheLibraryReads_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason"); // empty: read
        // The two streams differ only in the text of A1, so the text that is read tells which
        // stream was followed.
        const QByteArray sheet = Workbook({}, Dimension(0, 1, 0, 1) + TextCell(0, 0, QStringLiteral("姓名")));
        const QByteArray other = Workbook({}, Dimension(0, 1, 0, 1) + TextCell(0, 0, QStringLiteral("XX")));
        // The directory in sectors 1 and 2 (eight entries), the stream
        // `sheet` from sector 3 on and `other` from 11 on, 4,096 bytes each.
        constexpr quint32 Sheet = 3, Other = 11;
        const auto file = [&](QList<Entry> entries) {
            // Sector 0 is the allocation table itself and sector 1 leads to 2, which ends the
            // directory. The two chains that follow take eight sectors each, 3 to 10 and 11 to 18,
            // or 8 × 512 = 4,096 bytes.
            QList<quint32> fat{FatSector, 2, EndOfChain};
            Chain(fat, Sheet, 8);
            Chain(fat, Other, 8);
            entries.prepend({QStringLiteral("Root Entry"), 5, EndOfChain, 0, 1});
            // A directory entry takes 128 bytes, so a sector holds four and the two directory
            // sectors eight. Unused entries fill the remaining places.
            while (entries.size() < 8)
                entries << Entry{{}, 0, 0, 0};
            // The zeros at Other + 7 give the file its last sector, 18. Both streams are declared
            // as 4,096 bytes, and their records may need less than that.
            return Compound({{1, Directory(entries)}, {Sheet, sheet}, {Other, other}, {Other + 7, QByteArray(512, 0)}},
                            fat, {0}, 1);
        };
        // A placeholder that pushes later entries on. The root takes the first place, so three of
        // these fill the first directory sector and the next entry opens the second.
        const Entry none{{}, 0, 0, 0};
        QTest::newRow("Workbook") << file({{QStringLiteral("Workbook"), 2, Sheet, 4096}}) << QString();
        QTest::newRow("two streams, their names differing in case") << TwoWorkbookStreams() << "工作簿不止一个";
        // The library goes by the name alone and would follow the storage to `other`, while a
        // search for streams would find Book. The two disagree, so the file is refused.
        QTest::newRow("a storage named Workbook before the stream Book")
            << file({{QStringLiteral("Workbook"), 1, Other, 4096}, {QStringLiteral("Book"), 2, Sheet, 4096}})
            << "工作簿不止一个";
        QTest::newRow("the workbook a storage")
            << file({{QStringLiteral("Workbook"), 1, Sheet, 4096}}) << "工作簿的目录项";
        // Book is the fifth entry and lies in the second directory sector, where the library does
        // not look.
        QTest::newRow("Book outside the first directory sector")
            << file({none, none, none, {QStringLiteral("Book"), 2, Sheet, 4096}}) << "工作簿的目录项";
        QTest::newRow("Book in the first directory sector, Workbook in the second")
            << file({{QStringLiteral("Book"), 2, Sheet, 4096}, none, none, {QStringLiteral("Workbook"), 2, Other, 4096}})
            << "工作簿不止一个";
        const QString book = QStringLiteral("Book");
        // Eight bytes are the four UTF-16 units of "Book" without a terminator. This form is
        // passed as raw name bytes because an ordinary name would be written in the usual way.
        const QByteArray bookBytes(reinterpret_cast<const char *>(book.utf16()), 8);
        QTest::newRow("a name without its closing zero")
            << file({{{}, 2, Sheet, 4096, NoEntry, bookBytes}}) << QString();
        // A zero unit follows "Book", then an X. The name ends at the first zero, so the entry
        // still counts as Book and the file is read.
        QTest::newRow("a name cut short by a zero")
            << file({{{}, 2, Sheet, 4096, NoEntry, bookBytes + QByteArray("\0\0X\0\0\0", 6)}}) << QString();
        QTest::newRow("a second root entry")
            << file({{QStringLiteral("Root Entry"), 2, Other, 4096}, {QStringLiteral("Workbook"), 2, Sheet, 4096}})
            << "目录";
        QTest::newRow("a small workbook at the start of the mini stream") << SmallWorkbookFile(sheet) << QString();
        // `other` now lies at the start of the mini stream. The library would read from there and
        // take the wrong bytes for the workbook, so the position of the workbook is checked.
        QTest::newRow("a small workbook after another stream in the mini stream")
            << SmallWorkbookFile(sheet, other) << "工作簿在小扇区流中的位置";
        // Sector 2 the mini stream's table, 3 the mini stream (a stream of
        // 64 bytes), the workbook of 4,096 bytes from 4 on.
        QList<quint32> fat{FatSector, EndOfChain, EndOfChain, EndOfChain};
        // The workbook takes sectors 4 to 11, which is why the block of zeros below is placed at
        // sector 11.
        Chain(fat, 4, 8);
        const QByteArray whole = Compound({{1, Directory({{QStringLiteral("Root Entry"), 5, 3, 64, 1},
                                                           {QStringLiteral("Workbook"), 2, 4, 4096},
                                                           {QStringLiteral("Other"), 2, 0, 64},
                                                           none})},
                                           {2, Le(EndOfChain, 4)}, {3, QByteArray(64, 'x')}, {4, sheet},
                                           {11, QByteArray(512, 0)}},
                                          fat, {0}, 1, 2, 1);
        // The length is right on the border between small and ordinary streams. The first case has
        // the same length but no mini stream and is read; with a mini stream beside it the file is
        // refused.
        QTest::newRow("a workbook of 4,096 bytes beside a mini stream") << whole << "工作簿的长度";
        QByteArray small = CompoundFile(sheet);
        // Skips the header and the table sector (1024) and the root entry (128); byte 120 of the
        // second entry is its size. The true length replaces it, which makes the stream a small
        // one although the file has no mini stream to hold it.
        small.replace(1024 + 128 + 120, 4, Le(quint32(sheet.size()), 4));
        QTest::newRow("a small workbook and no mini stream") << small << "工作簿的长度";
        QTest::newRow("the workbook through the allocation table's sector")
            << StreamThroughTheAllocationTable() << "工作簿与分配表共用扇区";
    }
    void xlsStreamTheLibraryReads()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = Written(dir, file);
        QVERIFY(!path.isEmpty());
        QString error;
        const auto sheet = MemberImportSheet::ReadFirstSheet(path, &error, 13);
        if (reason.isEmpty()) {
            QVERIFY2(sheet, qPrintable(error));
            QCOMPARE(sheet->cell(1, 1).text, QStringLiteral("姓名"));
            QCOMPARE(sheet->cellCount(), 1);
        } else {
            // Should such a file be read after all, the failure prints the text of A1 and so shows
            // which stream was followed.
            QVERIFY2(!sheet, qPrintable(sheet ? sheet->cell(1, 1).text : QString()));
            QVERIFY2(error.startsWith(QStringLiteral(".xls 文件已损坏（")) && error.contains(reason), qPrintable(error));
        }
    }

    // A sheet that declares 65,536 × 256 cells and holds six or none: the
    // library, which allocates every declared cell before it reads one, is
    // given a copy that declares only the rows and columns the cells need,
    // and the cells present are read.
    void xlsDeclaringMoreThanItHolds_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("cells"); // "row column text"
        QTest::addColumn<QByteArray>("declared"); // the DIMENSION the library is given
        // Builds the twelve bytes that matter: first row, number of rows, first column and number
        // of columns, the first ones being 0.
        const auto dimension = [](quint32 rows, quint16 columns) -> QByteArray {
            return Le(0, 4) + Le(rows, 4) + Le(0, 2) + Le(columns, 2);
        };
        // The farthest cells are in row 3 and in column 3, so 65,536 × 256 shrinks to 3 × 3.
        QTest::newRow("six cells") << "xls-dimension-65536x256-six-cells.xls"
                                   << QStringList{"1 1 姓名", "1 2 卡号", "2 1 张三", "2 2 13800138000",
                                                  "2 3 1990-01-01", "3 1 42"}
                                   << dimension(3, 3);
        // Without any cell the copy declares 1 × 1 and not 0 × 0.
        QTest::newRow("no cells") << "xls-dimension-65536x256-no-cells.xls" << QStringList() << dimension(1, 1);
    }
    void xlsDeclaringMoreThanItHolds()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, cells);
        QFETCH(QByteArray, declared);
        QFile f(TestSupport::OutsideFile(fixture));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QByteArray bounded;
        const auto refusal = MemberImportSheet::XlsRefusal(bytes, &bounded);
        QVERIFY2(!refusal, qPrintable(refusal.value_or(QString())));
        // The copy differs from the file in its DIMENSION record alone.
        QCOMPARE(bounded.size(), bytes.size());
        // The record header is four bytes, type and length, so the sizes start at `at` + 4. The
        // record is 14 bytes long and the comparison covers the first twelve.
        const QByteArray original = Le(0x0200, 2) + Le(14, 2) + Le(0, 4) + Le(65536, 4) + Le(0, 2) + Le(256, 2);
        const qsizetype at = bytes.indexOf(original);
        QVERIFY(at >= 0);
        QCOMPARE(bounded.mid(at + 4, declared.size()), declared);
        QCOMPARE(bounded.left(at + 4) + bounded.mid(at + 4 + declared.size()),
                 bytes.left(at + 4) + bytes.mid(at + 4 + declared.size()));
        // A second check finds that the declared size already fits and leaves `again` empty: a
        // copy is handed out only when something had to be changed.
        QByteArray again;
        QVERIFY(!MemberImportSheet::XlsRefusal(bounded, &again));
        QVERIFY(again.isEmpty());

        QString error;
        const auto sheet = MemberImportSheet::ReadFirstSheet(f.fileName(), &error, 13);
        QVERIFY2(sheet, qPrintable(error));
        QStringList found;
        // Row 4 is scanned too, although no fixture has a cell there, so a stray cell after the
        // last row would show up.
        for (int row = 1; row <= 4; ++row)
            for (int column = 1; column <= 13; ++column)
                if (!sheet->cell(row, column).isBlank())
                    found << QStringLiteral("%1 %2 ").arg(row).arg(column) + sheet->cell(row, column).text;
        QCOMPARE(found, cells);
        // The scan covers a small window; the total shows that nothing was kept outside it.
        QCOMPARE(sheet->cellCount(), qsizetype(cells.size()));
    }

    // The same files read within a few megabytes, and the crafted files of
    // two workbook streams and of a stream through the allocation table
    // refused with their reasons, each within a second: a child that may
    // take no more than 64 MB of address space beyond what it has reads them
    // (the library used to allocate 256 MB for the declared cells).
    void xlsReadWithinItsCells_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason"); // empty: read
        for (const char *fixture : {"xls-dimension-65536x256-six-cells.xls", "xls-dimension-65536x256-no-cells.xls"}) {
            QFile f(TestSupport::OutsideFile(QLatin1String(fixture)));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QTest::newRow(fixture) << f.readAll() << QString();
        }
        QTest::newRow("two workbook streams") << TwoWorkbookStreams() << "工作簿不止一个";
        QTest::newRow("a stream through the allocation table")
            << StreamThroughTheAllocationTable() << "工作簿与分配表共用扇区";
    }
    void xlsReadWithinItsCells()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer reserves the address space itself");
#endif
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = Written(dir, file);
        QVERIFY(!path.isEmpty());
        QElapsedTimer timer;
        // Started before the fork, so the measured time includes creating the child and waiting
        // for it.
        timer.start();
        // The limit on address space cannot be tried out in the test program itself, which has to
        // go on with the other tests. The child takes it on and reports through its exit code: 0
        // as expected, 1 a wrong result, 2 the limit could not be set.
        const pid_t child = fork();
        if (child == 0) {
            QFile status(QStringLiteral("/proc/self/status"));
            qint64 kb = 0;
            if (status.open(QIODevice::ReadOnly))
                for (const QByteArray &line : status.readAll().split('\n'))
                    if (line.startsWith("VmSize:")) kb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
            // VmSize is given in kB and the limit in bytes. A child at 200,000 kB gets (200,000 +
            // 65,536) × 1024 = 271,908,864 bytes.
            const rlimit limit{rlim_t((kb + 64 * 1024) * 1024), rlim_t((kb + 64 * 1024) * 1024)};
            if (kb == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
            QString error;
            const auto sheet = MemberImportSheet::ReadFirstSheet(path, &error, 13);
            // _exit leaves at once, without the exit handlers and buffered output the child
            // inherited from the test program, which would otherwise run or appear twice.
            _exit(reason.isEmpty() ? (sheet ? 0 : 1) : (!sheet && error.contains(reason) ? 0 : 1));
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // A child ended by a signal, for instance an abort when memory runs out, has no exit code
        // to compare and must fail here.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed()) + QStringLiteral(" ms")));
    }

    // Cells of an .xls file are read as the same cells of an .xlsx file:
    // a date-formatted number that is no date (below 0, beyond 10000-01-01,
    // not finite) refuses the file with its cell named, at once, however
    // large it is; an error value is read as its text; a sound date beside
    // them is read as before. Row 3 holds 金卡, 9001 and the birthday
    // 1990-01-01 (J3) around the cells of each case; the formats are by XF
    // 0 general, 1 date (14), 2 date and time (22), 3 time (20), 4 a date
    // format of the workbook's own (164).
    void xlsCellsReadAsInAnXlsx_data()
    {
        QTest::addColumn<QByteArray>("xls");    // the cells' records
        QTest::addColumn<QByteArray>("xlsx");   // the same cells in sheet XML
        QTest::addColumn<QString>("refusal");   // empty: read
        // The style number is the position in the list of cell formats, which the test lays out in
        // the same order for both files.
        const auto number = [](const char *ref, int style, const char *v) -> QByteArray {
            return QByteArray("<c r=\"") + ref + "\" s=\"" + QByteArray::number(style) + "\"><v>" + v + "</v></c>";
        };
        const auto error = [](const char *ref, const char *v) -> QByteArray {
            return QByteArray("<c r=\"") + ref + "\" t=\"e\"><v>" + v + "</v></c>";
        };
        const QString none;
        QTest::newRow("a sound date") << QByteArray() << QByteArray() << none;
        // Indexes 2 and 12 count from 0 and mean row 3, column 13, so the cell is M3 in both files
        // and in the message.
        const QString minusOne = QStringLiteral("第 3 行 M 列的日期“-1”无法读取");
        QTest::newRow("date -1") << NumberCell(2, 12, -1, 1) << number("M3", 1, "-1") << minusOne;
        // The .xls holds a binary double that is printed as 1e+300. The sheet XML uses the same
        // spelling, so that both files can be held to one message.
        QTest::newRow("date 1e300") << NumberCell(2, 12, 1e300, 1) << number("M3", 1, "1e+300")
                                    << QStringLiteral("第 3 行 M 列的日期“1e+300”无法读取");
        // A value that is not finite is reported as an unreadable number (数值) and not as a date
        // (日期), even in a date cell. Infinity below follows the same rule.
        QTest::newRow("date NaN") << NumberCell(2, 12, qQNaN(), 1) << number("M3", 1, "nan")
                                  << QStringLiteral("第 3 行 M 列的数值“nan”无法读取");
        QTest::newRow("date +Inf") << NumberCell(2, 12, qInf(), 1) << number("M3", 1, "inf")
                                   << QStringLiteral("第 3 行 M 列的数值“inf”无法读取");
        // 3e9 does not fit a signed 32-bit integer, so a conversion to one before the range check
        // could produce a day that looks valid.
        QTest::newRow("date 3e9") << NumberCell(2, 12, 3e9, 1) << number("M3", 1, "3000000000")
                                  << QStringLiteral("第 3 行 M 列的日期“3000000000”无法读取");
        // The library would count 2e9 days one by one, for seconds each.
        QByteArray far, farXml;
        // Columns 3 to 6 are D to G. The first one, D, must be named: reading stops there and the
        // other three are not converted.
        for (quint16 column = 3; column <= 6; ++column) {
            far += NumberCell(2, column, 2e9, 1);
            farXml += number(QByteArray(1, char('A' + column)).append('3').constData(), 1, "2000000000");
        }
        QTest::newRow("four dates of 2e9 days") << far << farXml
                                                << QStringLiteral("第 3 行 D 列的日期“2000000000”无法读取");
        QTest::newRow("date and time 1e300") << NumberCell(2, 12, 1e300, 2) << number("M3", 2, "1e+300")
                                             << QStringLiteral("第 3 行 M 列的日期“1e+300”无法读取");
        // Formats that show only a time follow the date rules, so -1 is refused here with the same
        // words.
        QTest::newRow("time -1") << NumberCell(2, 12, -1, 3) << number("M3", 3, "-1") << minusOne;
        QTest::newRow("the workbook's own date format, -1") << NumberCell(2, 12, -1, 4) << number("M3", 4, "-1")
                                                            << minusOne;
        QTest::newRow("short whole number -1") << RkCell(2, 12, RkInteger(-1), 1) << number("M3", 1, "-1")
                                               << minusOne;
        QTest::newRow("short whole number 500000000")
            << RkCell(2, 12, RkInteger(500000000), 1) << number("M3", 1, "500000000")
            << QStringLiteral("第 3 行 M 列的日期“500000000”无法读取");
        // The lowest bit of the short form says that the number counts hundredths: -1 becomes
        // -0.01. It is still below 0, so rounding it to day 0 would be wrong.
        QTest::newRow("short hundredths -0.01") << RkCell(2, 12, RkInteger(-1) | 1, 1) << number("M3", 1, "-0.01")
                                                << QStringLiteral("第 3 行 M 列的日期“-0.01”无法读取");
        QTest::newRow("short double +Inf") << RkCell(2, 12, RkDouble(qInf()), 1) << number("M3", 1, "inf")
                                           << QStringLiteral("第 3 行 M 列的数值“inf”无法读取");
        // One record holds both cells. L3 is 1990-01-01 and passes, so every value in the record
        // must be checked and the column counted on to M.
        QTest::newRow("a sound short date, then -1")
            << MulRkCells(2, 11, {RkInteger(32874), RkInteger(-1)}, 1)
            << number("L3", 1, "32874") + number("M3", 1, "-1") << minusOne;
        // The same -1 that is refused in a date cell is an ordinary number here.
        QTest::newRow("-1 in a general cell") << NumberCell(2, 2, -1, 0) << number("C3", 0, "-1") << none;
        QTest::newRow("#DIV/0! in the balance") << ErrorCell(2, 2, 0x07) << error("C3", "#DIV/0!") << none;
        QTest::newRow("#N/A in the points") << ErrorCell(2, 8, 0x2A) << error("I3", "#N/A") << none;
        // The later record for the same cell wins. Had the error been remembered beside the
        // number, C3 would read #DIV/0! and not 5.
        QTest::newRow("an error cell written over by a number")
            << ErrorCell(2, 2, 0x07) + NumberCell(2, 2, 5, 0) << number("C3", 0, "5") << none;
    }
    void xlsCellsReadAsInAnXlsx()
    {
        QFETCH(QByteArray, xls);
        QFETCH(QByteArray, xlsx);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QByteArray around = TextCell(2, 0, QStringLiteral("金卡")) + TextCell(2, 1, QStringLiteral("9001"));
        // The formats are listed by position, so style 1 is format 14 and style 4 the workbook's
        // own 164. The styles below repeat this order; changing only one list would compare
        // different cells.
        const QString xlsPath = Written(
            dir, CompoundFile(Workbook(Formats({0, 14, 22, 20, 164}, {QStringLiteral("yyyy\"年\"m\"月\"d\"日\"")}),
                                       Dimension(0, 3, 0, 13) + around + xls + NumberCell(2, 9, 32874, 1))));
        QVERIFY(!xlsPath.isEmpty());
        const QByteArray styles =
            "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日"
            "&quot;\"/></numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"22\"/>"
            "<xf numFmtId=\"20\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
        const QString xlsxPath = WriteRawBook(
            dir.filePath(QStringLiteral("c.xlsx")),
            SheetXml("<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>金卡</t></is></c><c r=\"B3\" t=\"inlineStr\">"
                     "<is><t>9001</t></is></c>" + xlsx + "<c r=\"J3\" s=\"1\"><v>32874</v></c></row>"),
            0, styles);

        QString xlsError, xlsxError;
        QElapsedTimer timer;
        // Only the .xls read is timed, since that is where the library's day counting would be
        // felt.
        timer.start();
        const auto fromXls = MemberImportSheet::ReadFirstSheet(xlsPath, &xlsError, 13);
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed()) + QStringLiteral(" ms")));
        const auto fromXlsx = MemberImportSheet::ReadFirstSheet(xlsxPath, &xlsxError, 13);
        // The whole message is compared and not just a part of it, so the two readers must agree
        // on the row, the column, the kind of value and its spelling.
        if (!refusal.isEmpty()) {
            QVERIFY(!fromXls);
            QCOMPARE(xlsError, refusal);
            QVERIFY(!fromXlsx);
            QCOMPARE(xlsxError, refusal);
            return;
        }
        QVERIFY2(fromXls, qPrintable(xlsError));
        QVERIFY2(fromXlsx, qPrintable(xlsxError));
        // Serial 32874 is 1 January 1990. It shows that the checks for bad dates leave a sound one
        // in the same row alone.
        QCOMPARE(fromXls->cell(3, 10).value, QVariant(QDate(1990, 1, 1)));
        for (int column = 1; column <= 13; ++column) {
            QCOMPARE(fromXls->cell(3, column).value, fromXlsx->cell(3, column).value);
            QCOMPARE(fromXls->cell(3, column).text, fromXlsx->cell(3, column).text);
        }
        // Imported, the two give the same member, or stop with the same word.
        const auto imported = [](const Sheet &sheet) -> QString {
            // Each call gets its own shop. In a shared one the second import would be refused
            // because card 9001 already exists.
            TestShop shop;
            AddTypes(shop);
            try {
                // The query leaves out the member code and the opening date, which follow the
                // clock and could differ between the two calls.
                return ImportRow(shop.db(), sheet, 3) + QLatin1Char('|')
                     + shop.scalar(QStringLiteral("SELECT KYE || '|' || KJF || '|' || BDAY FROM BASE_KH "
                                                  "WHERE CARDNO = '9001'"))
                           .toString();
            } catch (const AppError &e) {
                return e.message();
            }
        };
        QCOMPARE(imported(*fromXls), imported(*fromXlsx));
    }

    // Each worksheet of an .xls file has its own cells: an error value is
    // read as its text on its own sheet only, and a date-formatted number
    // that is no date on another sheet refuses the file with that sheet named.
    void xlsCellsOfTheirOwnSheet()
    {
        QTemporaryDir dir;
        const QByteArray formats = Formats({0, 14});
        // Both sheets use the same cell, C3, once for 5 and once for an error value. If errors
        // were collected by position alone, sheet a would show the text of sheet b.
        const QString errors = Written(dir, CompoundFile(WorkbookOfSheets(formats, {
            Dimension(0, 3, 0, 3) + NumberCell(2, 2, 5, 0),
            Dimension(0, 3, 0, 3) + ErrorCell(2, 2, 0x07)})));
        QStringList names;
        QString error;
        // The sheet index counts from 0. The list of names covers the whole workbook, whichever
        // sheet is asked for.
        const auto first = MemberImportSheet::ReadSheet(errors, 0, &names, &error);
        QVERIFY2(first, qPrintable(error));
        QCOMPARE(names, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(first->cell(3, 3).value, QVariant(5.0));
        const auto second = MemberImportSheet::ReadSheet(errors, 1, nullptr, &error);
        QVERIFY2(second, qPrintable(error));
        QCOMPARE(second->cell(3, 3).value, QVariant(QStringLiteral("#DIV/0!")));

        // This writes over the file that `errors` names, which is why both of its sheets are read
        // before this point.
        const QString dates = Written(dir, CompoundFile(WorkbookOfSheets(formats, {
            Dimension(0, 3, 0, 3) + NumberCell(2, 2, 32874, 1),
            Dimension(0, 3, 0, 13) + NumberCell(2, 12, -1, 1)})));
        // The first sheet is sound and the only one asked for, yet a bad date on the second
        // refuses the file. The message names the sheet here, which it does not do for the first
        // one.
        QVERIFY(!MemberImportSheet::ReadFirstSheet(dates, &error, 13));
        QCOMPARE(error, QStringLiteral("第 2 个工作表第 3 行 M 列的日期“-1”无法读取"));
    }

    void birthday_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");
        QTest::newRow("iso") << "1990-05-01" << QDate(1990, 5, 1);
        QTest::newRow("slashes, one digit") << "1990/5/1" << QDate(1990, 5, 1);
        QTest::newRow("dots") << "1990.12.31" << QDate(1990, 12, 31);
        QTest::newRow("chinese") << "1990年5月1日" << QDate(1990, 5, 1);
        QTest::newRow("with time") << "1990-05-01 00:00:00" << QDate(1990, 5, 1);
        // The pattern fits but the calendar does not. The result is a null QDate, not 2 March.
        QTest::newRow("no such day") << "1990-02-30" << QDate();
        QTest::newRow("words") << "五月一日" << QDate();
        // Eight digits without separators are not accepted as a date.
        QTest::newRow("number") << "19900501" << QDate();
    }
    void birthday()
    {
        QFETCH(QString, text);
        QFETCH(QDate, day);
        QCOMPARE(BirthdayDate(text), day);
    }

    // One data row against a shop with the types 金卡 and 次卡 and card 8001.
    void row_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("message");
        // The stored row: BM, HYCARD, CARDNO, KYE, NAME, SEX, TEL, KST, KKDATE, KJF, BDTYPE, BDAY, XFSUM.
        QTest::addColumn<QString>("stored");
        // Equal to the time that the fixed clock in row() is set to. It is the expected opening
        // date when the file gives none.
        const QString now = QStringLiteral("2024-03-05 14:07:09");
        // The code L14093 is "L", hour 14, second 09 and sheet row 3; the minute is not in it.
        // 100.256 is stored as 100.26, 男 as 1001 and 公历 as 1001.
        QTest::newRow("full row")
            << "金卡|#9001|#100.256|张三|男|#13800138000|北京|110101199001011234|#12.5|@1990-05-01|公历|#123456|@2023-01-02"
            << "成功：卡号：9001"
            << "L14093|S1|9001|100.26|张三|1001|13800138000|1|2023-01-02 00:00:00|12.5|1001|1990-05-01 00:00:00|0";
        // Blank and quote are removed from the card number. Points that are no number become 0,
        // whereas a balance like that stops the import. 农历 without a birthday is not stored.
        QTest::newRow("texts, no birthday, opened now")
            << "次卡|A 9'02|50|李四|女|021-555|||积分多||农历||"
            << "成功：卡号：A902"
            << "L14093|S2|A902|50|李四|1002|021-555|1|" + now + "|0|||0";
        // A sex that is neither 男 nor 女 is stored empty and does not refuse the row. The opening
        // date keeps the time it was given.
        QTest::newRow("other sex, lunar birthday as text")
            << "金卡|9003|#0|王五|未知||||#3|1988/2/3|农历||2023-06-01 10:00:00"
            << "成功：卡号：9003"
            << "L14093|S1|9003|0|王五|||1|2023-06-01 10:00:00|3|1002|1988-02-03 00:00:00|0";
        QTest::newRow("type missing") << "|9004|#1" << "错误：必填项目为空" << "";
        QTest::newRow("card missing") << "金卡||#1" << "错误：必填项目为空" << "";
        QTest::newRow("balance missing") << "金卡|9004|" << "错误：必填项目为空" << "";
        QTest::newRow("card exists") << "金卡|8001|#1" << "错误：卡号：8001 --- 卡号已经存在 。" << "";
        // The trailing blank is dropped before the lookup, so "8001 " meets the stored 8001;
        // otherwise the same card could be imported twice.
        QTest::newRow("card exists in other case") << "金卡|8001 |#1" << "错误：卡号：8001 --- 卡号已经存在 。" << "";
        QTest::newRow("no such type") << "银卡|9005|#1" << "错误：卡号：9005 --- 卡名称不存在 。" << "";
        // The row is refused as a whole. The member is not stored with an empty birthday.
        QTest::newRow("bad birthday") << "金卡|9006|#1|赵六||||||五月||" << "错误：卡号：9006 ---五月 生日格式错误 。"
                                      << "";
        // Money and points to the nearest cent, halves away from zero.
        QTest::newRow("below half a cent") << "金卡|9007|#12.3446||||||#0.0049"
                                           << "成功：卡号：9007"
                                           << "L14093|S1|9007|12.34||||1|" + now + "|0|||0";
        // Both values lie halfway and go up: 12.345 to 12.35 and 0.005 to 0.01.
        QTest::newRow("half a cent") << "金卡|9008|#12.345||||||#0.005"
                                     << "成功：卡号：9008"
                                     << "L14093|S1|9008|12.35||||1|" + now + "|0.01|||0";
        // 0.125 is exact in binary and therefore a true tie; rounding to the even digit would give
        // 0.12. A balance typed as text follows the same rule as a number cell.
        QTest::newRow("balance as text") << "金卡|9009|0.125" << "成功：卡号：9009"
                                         << "L14093|S1|9009|0.13||||1|" + now + "|0|||0";
    }
    void row()
    {
        QFETCH(QString, row);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestShop shop;
        // Codes, opening dates and MDATE depend on the time, so the clock is fixed before the
        // import.
        FixedClock clock(QStringLiteral("2024-03-05 14:07:09"));
        AddTypes(shop);
        const Sheet sheet = Read(WriteBook(shop.file(QStringLiteral("m.xlsx")), {row}));
        QCOMPARE(ImportRow(shop.db(), sheet, 3), message);
        const int members = shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH")).toInt();
        // AddTypes has put in one member. A refused row leaves it at 1, a stored one makes 2.
        QCOMPARE(members, stored.isEmpty() ? 1 : 2);
        if (stored.isEmpty())
            return;
        QSqlQuery q(shop.db());
        QVERIFY(q.exec(QStringLiteral("SELECT BM, HYCARD, CARDNO, KYE, NAME, SEX, TEL, KST, KKDATE, KJF, BDTYPE, "
                                      "BDAY, XFSUM, CARDPWD, MDATE FROM BASE_KH WHERE ID = (SELECT MAX(ID) FROM BASE_KH)")));
        QVERIFY(q.next());
        QStringList got;
        // Only the first 13 columns are joined. The password digest cannot be part of a fixed
        // text, and MDATE is compared by itself below.
        for (int i = 0; i < 13; ++i)
            got << q.value(i).toString();
        QCOMPARE(got.join(QLatin1Char('|')), stored);
        QCOMPARE(q.value(14).toString(), QStringLiteral("2024-03-05 14:07:09"));
        // The short code is made from the name, so short-code search finds the member.
        QCOMPARE(
            shop.scalar(QStringLiteral("SELECT FPY FROM BASE_KH WHERE ID = (SELECT MAX(ID) FROM BASE_KH)"))
                .toString(),
            GetPYCode(q.value(4).toString()));
        const QString pwd = q.value(13).toString();
        // "#123456" marks the one case with a password. It is a number cell and must be hashed as
        // the text 123456, without decimals; the other rows must store NULL and not the digest of
        // an empty text.
        if (row.contains(QStringLiteral("#123456"))) {
            QVERIFY(Passwords::IsDigest(pwd));
            QVERIFY(Passwords::Matches(pwd, QStringLiteral("123456")));
        } else {
            QVERIFY(q.value(13).isNull());
        }
    }

    // A whole file: the progress lines, duplicates within the file, a bad
    // row followed by a good one, and the first row whose balance cannot be
    // read ending the import with the rows before it kept.
    void run()
    {
        TestShop shop;
        FixedClock clock(QStringLiteral("2024-03-05 14:07:09"));
        AddTypes(shop);
        // Six data rows, on sheet rows 3 to 8. The import ends at the fifth, so 9005 is never
        // looked at although it is sound.
        const Sheet sheet = Read(WriteBook(shop.file(QStringLiteral("m.xlsx")),
                                           {QStringLiteral("金卡|9001|#1"), QStringLiteral("金卡|9001|#2"),
                                            QStringLiteral("金卡|9002|#3|||||||1990-13-01"),
                                            QStringLiteral("金卡|9003|#4"), QStringLiteral("金卡|9004|很多"),
                                            QStringLiteral("金卡|9005|#5")}));
        QStringList progress, messages;
        QString stopped;
        try {
            Run(shop.db(), sheet, [&](const QString &t) { progress << t; }, [&](const QString &t) { messages << t; });
        } catch (const AppError &e) {
            stopped = e.message();
        }
        // The fifth data row is row 7 of the sheet. The text comes with the exception and is not
        // passed to the message callback, so the list below has four entries.
        QCOMPARE(stopped, QStringLiteral("错误：第 7 行 卡号：9004 --- 余额“很多”不是数值，导入已停止。"));
        QCOMPARE(progress.first(), QStringLiteral("导入：1 个，共:6"));
        // The line for a row is sent before the row is handled, so the row that ends the import is
        // still announced.
        QCOMPARE(progress.last(), QStringLiteral("导入：5 个，共:6"));
        QCOMPARE(messages, QStringList({QStringLiteral("成功：卡号：9001"),
                                        QStringLiteral("错误：卡号：9001 --- 卡号已经存在 。"),
                                        QStringLiteral("错误：卡号：9002 ---1990-13-01 生日格式错误 。"),
                                        QStringLiteral("成功：卡号：9003")}));
        // The codes carry the sheet rows 3 and 6. The refused rows 4 and 5 leave a gap, because
        // the number follows the row and not the count of stored members.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(BM) FROM BASE_KH WHERE BM LIKE 'L%'")).toString(),
                 QStringLiteral("L14093,L14096"));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG")).toInt(), 0);
    }

    // Card passwords are hashed on every core, each row getting the digest of
    // its own password.
    void passwordsOfManyRows()
    {
        TestShop shop;
        AddTypes(shop);
        QStringList rows;
        // Rows 2, 5, 8 and 11 get no password. That makes 8 digests and 4 NULLs, mixed so that a
        // result shifted by one row would be noticed.
        for (int i = 0; i < 12; ++i)
            rows << QStringLiteral("金卡|%1|#1|||||||||%2").arg(9100 + i).arg(i % 3 == 2 ? QString() : QStringLiteral("pw%1").arg(i));
        const Sheet sheet = Read(WriteBook(shop.file(QStringLiteral("m.xlsx")), rows));
        int idles = 0;
        // The last argument is called while the import works; the exact number of calls is not
        // fixed, only that there is at least one for each row.
        QCOMPARE(Run(shop.db(), sheet, {}, {}, [&] { ++idles; }), 12);
        QVERIFY(idles >= 12);
        // Every row its own digest: no two alike, none missing.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(DISTINCT CARDPWD) FROM BASE_KH WHERE CARDNO >= '9100' "
                                            "AND CARDPWD LIKE '$argon2id$%'")).toInt(), 8);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE CARDNO >= '9100' AND CARDPWD IS NULL"))
                     .toInt(), 4);
        // The distinct count cannot show digests that were swapped between rows, so three rows are
        // checked against their own passwords.
        for (const int i : {0, 7, 10}) {
            const QString digest = shop.scalar(QStringLiteral("SELECT CARDPWD FROM BASE_KH WHERE CARDNO = ?"),
                                               {QString::number(9100 + i)}).toString();
            QVERIFY(Passwords::Matches(digest, QStringLiteral("pw%1").arg(i)));
        }
    }

    // A row whose balance or opening date is no value ends the import with
    // the row named; the rows before it are stored.
    void stops_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("message");
        // "1,000" must not be taken as 1 or guessed to be 1000, because a wrong balance would be
        // stored without notice.
        QTest::newRow("balance with a group separator")
            << "金卡|9002|1,000" << "错误：第 4 行 卡号：9002 --- 余额“1,000”不是数值，导入已停止。";
        QTest::newRow("opening date with no such month")
            << "金卡|9002|#5||||||||||2024-13-45"
            << "错误：第 4 行 卡号：9002 --- 开卡日期“2024-13-45”不是日期，导入已停止。";
    }
    void stops()
    {
        QFETCH(QString, row);
        QFETCH(QString, message);
        TestShop shop;
        AddTypes(shop);
        // The bad row is sheet row 4, between two sound ones: 9001 must be stored and 9003 must
        // not.
        const Sheet sheet = Read(WriteBook(shop.file(QStringLiteral("m.xlsx")),
                                           {QStringLiteral("金卡|9001|#1"), row, QStringLiteral("金卡|9003|#1")}));
        QStringList messages;
        QString stopped;
        try {
            Run(shop.db(), sheet, {}, [&](const QString &t) { messages << t; });
        } catch (const AppError &e) {
            stopped = e.message();
        }
        QCOMPARE(stopped, message);
        QCOMPARE(messages, QStringList{QStringLiteral("成功：卡号：9001")});
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(CARDNO) FROM BASE_KH WHERE BM LIKE 'L%'")).toString(),
                 QStringLiteral("9001"));
    }

    // A second import in the same hour and second: each member gets a code
    // no one holds, in the form "L" + hour + second + a row number.
    void secondImportInTheSameSecond()
    {
        TestShop shop;
        FixedClock clock(QStringLiteral("2024-03-05 14:07:09"));
        AddTypes(shop);
        // Writes a workbook, reads it and runs the import, returning the messages. Each call needs
        // its own file name, while the shop and so the codes already taken are shared.
        const auto import = [&shop](const QString &name, const QStringList &rows) {
            QStringList messages;
            Run(shop.db(), Read(WriteBook(shop.file(name), rows)), {}, [&](const QString &t) { messages << t; });
            return messages;
        };
        import(QStringLiteral("a.xlsx"), {QStringLiteral("金卡|9001|#1"), QStringLiteral("金卡|9002|#1")});
        // A member typed by hand may hold a code of the form too.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, CARDNO, HYCARD, KST) VALUES ('L14096', 'X1', 'S1', 1)"));
        QCOMPARE(import(QStringLiteral("b.xlsx"), {QStringLiteral("金卡|9101|#1"), QStringLiteral("金卡|9102|#1"),
                                                   QStringLiteral("金卡|9103|#1")}),
                 (QStringList{QStringLiteral("成功：卡号：9101"), QStringLiteral("成功：卡号：9102"),
                              QStringLiteral("成功：卡号：9103")}));
        // The first file takes 93 and 94 for rows 3 and 4. 9101 is on row 3 again, finds both
        // taken and gets 95; 96 belongs to the member typed by hand, so 9102 gets 97 and 9103 gets
        // 98.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(R) FROM (SELECT CARDNO || '=' || BM AS R FROM BASE_KH "
                                            "WHERE CARDNO LIKE '9%' ORDER BY ID)"))
                     .toString(),
                 QStringLiteral("9001=L14093,9002=L14094,9101=L14095,9102=L14097,9103=L14098"));
    }

    void headingsOnly()
    {
        TestShop shop;
        AddTypes(shop);
        const Sheet sheet = Read(WriteBook(shop.file(QStringLiteral("m.xlsx")), {}));
        // The two heading rows are not data, so a file without members counts as 0 and is no
        // error.
        QCOMPARE(DataRowCount(sheet), 0);
        QStringList progress;
        // Run also accepts an empty message callback. With no rows it returns 0 without sending a
        // progress line.
        QCOMPARE(Run(shop.db(), sheet, [&](const QString &t) { progress << t; }, {}), 0);
        QVERIFY(progress.isEmpty());
    }

    // The window: Cancel at the question stops before the file dialog; an
    // import lists each row's outcome, clears the progress line and shows
    // the new members in the grid.
    void window()
    {
        TestShop shop;
        AddTypes(shop);
        ScriptedMsg msg;
        const QString file = WriteBook(shop.file(QStringLiteral("m.xlsx")),
                                       {QStringLiteral("金卡|9001|#1"), QStringLiteral("银卡|9002|#1")});
        int asked = 0;
        // Stands in for the file dialog and counts how often it is asked. It is shared by all
        // windows and captures local variables by reference, so it has to be reset before the test
        // returns.
        TForm_INPUT_HY::ChooseFile = [&](QWidget *) { ++asked; return file; };
        TForm_INPUT_HY w;
        // The window loads the grid when it is created; the one row is card 8001.
        QCOMPARE(w.memberModel()->rowCountLoaded(), 1);
        msg.answer(false);
        w.importFile();
        QCOMPARE(asked, 0);
        QCOMPARE(msg.last(), QStringLiteral("您是否要导入会员数据 ？"));
        // No answer is queued this time, and the message double then agrees to the question.
        w.importFile();
        QCOMPARE(asked, 1);
        QCOMPARE(w.messageList()->count(), 2);
        QCOMPARE(w.messageList()->item(1)->text(), QStringLiteral("错误：卡号：9002 --- 卡名称不存在 。"));
        QVERIFY(w.progressLabel()->text().isEmpty());
        QCOMPARE(w.memberModel()->rowCountLoaded(), 2);
        // 10.00 of card 8001 and 1.00 of card 9001. The refused row 9002 adds nothing.
        QCOMPARE(w.memberModel()->footerText(4), QStringLiteral("11.00"));
        TForm_INPUT_HY::ChooseFile = nullptr;
    }

    // A file too large is refused with a word, and the window is ready for
    // the next file.
    void windowRefusesAnOversizedFile()
    {
        TestShop shop;
        ScriptedMsg msg;
        // The file is tiny but places its cell at row 200,000,000, so it is the position and not
        // the file size that gets it refused.
        const QString file = WriteRawBook(shop.file(QStringLiteral("big.xlsx")),
                                          SheetXml("<row r=\"200000000\"><c r=\"A200000000\"><v>1</v></c></row>"));
        TForm_INPUT_HY::ChooseFile = [&](QWidget *) { return file; };
        TForm_INPUT_HY w;
        w.importFile();
        TForm_INPUT_HY::ChooseFile = nullptr;
        QCOMPARE(msg.last(), QStringLiteral("文件过大或已损坏。"));
        QVERIFY(w.importButton()->isEnabled());
        // The refusal is also written to the list, where it stays after the message box is closed.
        QCOMPARE(w.messageList()->count(), 1);
    }

    // The window says why an import stopped, in the list and in a message:
    // a file that is no spreadsheet, and a row with a balance that is no
    // value (the rows before it are stored and shown).
    void windowSaysWhyItStopped()
    {
        TestShop shop;
        AddTypes(shop);
        ScriptedMsg msg;
        QFile junk(shop.file(QStringLiteral("junk.xlsx")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("just some text");
        junk.close();
        const QString bad = WriteBook(shop.file(QStringLiteral("m.xlsx")),
                                      {QStringLiteral("金卡|9001|#1"), QStringLiteral("金卡|9002|1,000")});
        QString file = junk.fileName();
        // `file` is captured by reference, so assigning another path to it later changes what the
        // next import opens without a new hook.
        TForm_INPUT_HY::ChooseFile = [&](QWidget *) { return file; };
        TForm_INPUT_HY w;

        w.importFile();
        // Asking for the text directly ties the window to the same wording that the reader gives
        // for this file.
        const QString unreadable = UnreadableText(junk.fileName());
        QVERIFY(unreadable.startsWith(QStringLiteral("文件无法读取：")));
        QCOMPARE(w.messageList()->count(), 1);
        QCOMPARE(w.messageList()->item(0)->text(), unreadable);
        QCOMPARE(msg.last(), unreadable);
        QVERIFY(w.importButton()->isEnabled());

        file = bad;
        w.importFile();
        const QString stopped = QStringLiteral("错误：第 4 行 卡号：9002 --- 余额“1,000”不是数值，导入已停止。");
        // One line from the first attempt and two from this one: the list is added to and not
        // cleared between imports.
        QCOMPARE(w.messageList()->count(), 3);
        QCOMPARE(w.messageList()->item(1)->text(), QStringLiteral("成功：卡号：9001"));
        QCOMPARE(w.messageList()->item(2)->text(), stopped);
        QCOMPARE(msg.last(), stopped);
        // The grid is reloaded after a stopped import as well: card 8001 and the 9001 stored
        // before the stop.
        QCOMPARE(w.memberModel()->rowCountLoaded(), 2);
        TForm_INPUT_HY::ChooseFile = nullptr;
    }
};

// Supplies the program's main function. The generated .moc has to follow the class, which is
// declared in this .cpp file.
SALON_TEST_MAIN(TestMemberImport)
#include "tst_member_import.moc"
