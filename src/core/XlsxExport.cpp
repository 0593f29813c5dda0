#include "core/XlsxExport.h"
#include "core/ShopFolder.h"
#include "core/WorkFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <minizip/unzip.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zlib.h>

static_assert(XlsxExport::SheetRows == LXW_ROW_MAX);

namespace {
// A call of the library that failed: the export stops there.
struct WriteFailed
{
    lxw_error code;
    QString reason; // when the library gave no code for it
};

// A library call's result: its error raised; one that says the library ran
// out of memory is raised as such.
void Check(lxw_error code)
{
    if (code == LXW_ERROR_MEMORY_MALLOC_FAILED) throw std::bad_alloc();
    if (code != LXW_NO_ERROR) throw WriteFailed{code, {}};
}

// An object the library made: none means it could not allocate it.
template <class T>
T *Made(T *made)
{
    if (!made) throw std::bad_alloc();
    return made;
}

QString ReasonOf(lxw_error code)
{
    return QString::fromUtf8(lxw_strerror(code));
}

QString CannotWrite(const QString &file, const QString &reason)
{
    return QStringLiteral("文件无法写入：") + file + QStringLiteral(" (") + reason + QLatin1Char(')');
}

// Room in the address space kept back while the export's own code runs, and
// handed to the library for each of its steps that allocates. The library
// does not check every allocation it makes (a cell whose text could not be
// copied is written later from a null pointer): with the reserve given back
// for its steps it never meets the limit that our own code meets first, and
// our code says so.
class Reserve
{
public:
    static constexpr size_t Size = size_t(32) << 20;
    Reserve() { take(); }
    ~Reserve() { give(); }
    Reserve(const Reserve &) = delete;
    Reserve &operator=(const Reserve &) = delete;
    void take()
    {
        if (m_block) return;
        void *block = mmap(nullptr, Size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (block == MAP_FAILED) throw std::bad_alloc();
        m_block = block;
    }
    void give()
    {
        if (m_block) munmap(m_block, Size);
        m_block = nullptr;
    }
    // Runs a step of the library with the reserve given back; its result.
    template <class F>
    auto lend(F &&step)
    {
        give();
        if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
            step();
            take();
        } else {
            auto result = step();
            take();
            return result;
        }
    }

private:
    void *m_block = nullptr;
};

// The width of a text in UTF-8 as TextWidth counts it: a character from
// U+2E80 on counts 2 (one beyond the 16-bit range 4: two halves of 2).
int Utf8Width(const QByteArray &text)
{
    int w = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(text.constData());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned char b = p[i];
        if (b < 0xC0) {
            ++w, ++i;
        } else if (b < 0xE0) {
            ++w, i += 2;
        } else if (b < 0xF0) {
            const unsigned cp = ((b & 0x0Fu) << 12) | ((i + 1 < size ? p[i + 1] & 0x3Fu : 0u) << 6);
            w += cp >= 0x2E80 ? 2 : 1;
            i += 3;
        } else {
            w += 4, i += 4;
        }
    }
    return w;
}

qint64 FileSize(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 ? qint64(st.st_size) : 0;
}

// What the sheets' XML will take in the file: their bytes times the share
// a sample from the middle of the first compresses to.
qint64 PackedEstimate(const QList<lxw_worksheet *> &sheets)
{
    qint64 xml = 0;
    for (lxw_worksheet *ws : sheets) {
        if (!ws->optimize_tmpfile || std::fflush(ws->optimize_tmpfile) != 0) continue;
        const long size = std::ftell(ws->optimize_tmpfile);
        if (size > 0) xml += size;
    }
    double share = 0.1;
    if (!sheets.isEmpty() && sheets.first()->optimize_tmpfile) {
        FILE *first = sheets.first()->optimize_tmpfile;
        const long size = std::ftell(first);
        const long take = std::min<long>(size, 1 << 20);
        if (take > 4096) {
            QByteArray sample(take, Qt::Uninitialized);
            const ssize_t got = pread(fileno(first), sample.data(), size_t(take), off_t((size - take) / 2));
            if (got > 0) {
                uLongf packed = compressBound(uLong(got));
                QByteArray out(qsizetype(packed), Qt::Uninitialized);
                if (compress2(reinterpret_cast<Bytef *>(out.data()), &packed,
                              reinterpret_cast<const Bytef *>(sample.constData()), uLong(got),
                              Z_DEFAULT_COMPRESSION) == Z_OK)
                    share = double(packed) / double(got);
            }
        }
    }
    return std::max<qint64>(1, qint64(double(xml) * share));
}

// Whether any sheet's XML failed to reach its temporary file (a full disk):
// the library does not check those writes.
bool SheetWriteFailed(const QList<lxw_worksheet *> &sheets)
{
    for (lxw_worksheet *ws : sheets)
        if (ws->optimize_tmpfile && (std::fflush(ws->optimize_tmpfile) != 0 || std::ferror(ws->optimize_tmpfile)))
            return true;
    return false;
}

// The bytes of a sheet's rows in its temporary file so far: what the sheet's
// XML in the package holds at least.
qint64 RowBytes(lxw_worksheet *ws)
{
    if (!ws->optimize_tmpfile || std::fflush(ws->optimize_tmpfile) != 0) return 0;
    return std::max<long>(0, std::ftell(ws->optimize_tmpfile));
}

// The folders an export is writing into right now, kept in the shop folder:
// what an export killed midway left in the working folder there is removed
// at the next start (SweepUnfinished).
QString RecordFile()
{
    return ShopFolder::file(QStringLiteral(".export-folders"));
}

QStringList RecordedFolders()
{
    QFile f(RecordFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList folders;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (const QString folder = QString::fromUtf8(line); QDir::isAbsolutePath(folder)) folders << folder;
    return folders;
}

void WriteRecord(const QStringList &folders)
{
    if (folders.isEmpty()) {
        QFile::remove(RecordFile());
        return;
    }
    QSaveFile f(RecordFile());
    if (f.open(QIODevice::WriteOnly)) {
        f.write((folders.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        f.commit();
    }
}

// The unfinished workbook of an export: it is made in the program's own
// working folder beside the file chosen (on the same disk, so a rename puts
// it in place), as an unnamed file where the disk has them (O_TMPFILE: a
// kill leaves nothing) and given the name `part` there only once checked;
// else written under `part`. The folder is recorded in the shop folder
// meanwhile, so that what a kill left there goes at the next start. When
// the export ends, whatever it left unfinished goes, and the record with it.
class Unfinished
{
public:
    explicit Unfinished(QString folder) : m_folder(std::move(folder)) {}
    ~Unfinished()
    {
        try {
            if (fd >= 0) ::close(fd);
            if (!placed && !part.isEmpty()) ::unlink(part.constData());
            if (m_recorded && WorkFolder::Release(m_folder)) {
                QStringList folders = RecordedFolders();
                if (folders.removeAll(m_folder) > 0) WriteRecord(folders);
            }
        } catch (...) {
            // Out of memory at the end: what is left goes at the next start.
        }
    }
    Unfinished(const Unfinished &) = delete;
    Unfinished &operator=(const Unfinished &) = delete;

    // The program's own folder beside the file chosen, recorded first; ""
    // with the reason in *error.
    QString own(QString *error)
    {
        m_recorded = true;
        if (const QStringList folders = RecordedFolders(); !folders.contains(m_folder)) WriteRecord(folders + QStringList{m_folder});
        return WorkFolder::Own(m_folder, error);
    }

    int fd = -1;         // the unnamed file, or -1
    QByteArray part;     // the name in the working folder
    bool placed = false; // renamed to the file chosen

private:
    QString m_folder;
    bool m_recorded = false;
};

// A sheet of the package as the export wrote it: its rows took at least
// `rowBytes` bytes of XML and the last is row `lastRow` (counted from 1).
struct SheetWritten
{
    qint64 rowBytes = 0;
    qint64 lastRow = 0;
};

// The row numbers of a sheet's XML (`<row r="N"`), read piece by piece:
// whether they run 1, 2, 3 … without a gap, and the last.
class RowNumbers
{
public:
    void feed(const char *data, qsizetype size)
    {
        static constexpr QByteArrayView Tag("<row r=\"");
        m_buffer.append(data, size);
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = QByteArrayView(m_buffer).indexOf(Tag, from);
            if (at < 0) {
                from = std::max(from, m_buffer.size() - Tag.size() + 1);
                break;
            }
            qsizetype p = at + Tag.size();
            qint64 number = 0;
            while (p < m_buffer.size() && m_buffer[p] >= '0' && m_buffer[p] <= '9' && number < (qint64(1) << 40))
                number = number * 10 + (m_buffer[p++] - '0');
            if (p == m_buffer.size()) { // the number goes on in the next piece
                from = at;
                break;
            }
            m_inOrder = m_inOrder && number == m_last + 1;
            m_last = number;
            from = p;
        }
        m_buffer.remove(0, std::max<qsizetype>(0, from));
    }
    bool inOrder() const { return m_inOrder; }
    qint64 last() const { return m_last; }

private:
    QByteArray m_buffer;
    qint64 m_last = 0;
    bool m_inOrder = true;
};

// The package read back through its zip directory before it takes the
// name: every member the workbook needs is there, each reads whole with
// its checksum right, the small ones are whole XML, and each sheet holds
// at least the bytes its rows took, every row in order up to the last one
// written, and its closing tag. The library does not check every write
// (its temporary copies of the sheets, the zip's own), so a full disk
// shows only here. "" when the package is whole, else what is wrong.
// `done` follows the bytes read against `total` (set from the directory).
QString CheckPackage(const QByteArray &path, const QList<SheetWritten> &sheets, std::atomic<qint64> &done,
                     std::atomic<qint64> &total)
{
    const QString cut = QStringLiteral("写成的文件不完整（%1），磁盘空间可能不足");
    unzFile zip = unzOpen64(path.constData());
    if (!zip) return cut.arg(QStringLiteral("没有文件目录"));
    const auto closeZip = qScopeGuard([&] { unzClose(zip); });
    QList<QByteArray> needed = {"[Content_Types].xml", "_rels/.rels",        "xl/_rels/workbook.xml.rels",
                                "xl/workbook.xml",     "xl/styles.xml",      "xl/theme/theme1.xml",
                                "docProps/app.xml",    "docProps/core.xml"};
    for (qsizetype i = 0; i < sheets.size(); ++i) needed << "xl/worksheets/sheet" + QByteArray::number(i + 1) + ".xml";
    qint64 sum = 0;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        unz_file_info64 member;
        if (unzGetCurrentFileInfo64(zip, &member, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return cut.arg(QStringLiteral("文件目录"));
        sum += qint64(member.uncompressed_size);
    }
    total = std::max<qint64>(1, sum);
    QByteArray piece(256 * 1024, Qt::Uninitialized);
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        unz_file_info64 member;
        char nameBuffer[256] = {};
        if (unzGetCurrentFileInfo64(zip, &member, nameBuffer, sizeof nameBuffer - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            return cut.arg(QStringLiteral("文件目录"));
        const QByteArray name(nameBuffer);
        const QString shown = QString::fromUtf8(name);
        const qsizetype index = needed.indexOf(name);
        if (index < 0) continue;
        needed[index].clear(); // found
        const qsizetype sheet = index - 8;
        const bool isSheet = sheet >= 0;
        if (!isSheet && member.uncompressed_size > (1u << 24)) return cut.arg(shown);
        if (unzOpenCurrentFile(zip) != UNZ_OK) return cut.arg(shown);
        qint64 read = 0;
        QByteArray small;
        QByteArray tail;
        RowNumbers rows;
        int got = 0;
        while ((got = unzReadCurrentFile(zip, piece.data(), unsigned(piece.size()))) > 0) {
            read += got;
            done += got;
            if (isSheet) {
                rows.feed(piece.constData(), got);
                tail = QByteArray(tail + QByteArrayView(piece.constData(), got).last(std::min(got, 16))).right(16);
            } else {
                small.append(piece.constData(), got);
            }
        }
        const bool whole = unzCloseCurrentFile(zip) == UNZ_OK; // the checksum compared
        if (got < 0 || !whole || read != qint64(member.uncompressed_size)) return cut.arg(shown);
        if (isSheet) {
            const SheetWritten &w = sheets[sheet];
            if (read < w.rowBytes || !rows.inOrder() || rows.last() != w.lastRow || !tail.trimmed().endsWith("</worksheet>"))
                return cut.arg(shown);
        } else {
            QXmlStreamReader xml(small);
            while (!xml.atEnd()) xml.readNext();
            if (xml.hasError()) return cut.arg(shown);
        }
    }
    for (const QByteArray &name : std::as_const(needed))
        if (!name.isEmpty()) return cut.arg(QString::fromUtf8(name));
    return {};
}
} // namespace

QString XlsxExport::SafeSheetName(const QString &name, int part, const QStringList &taken)
{
    const QString suffix = part > 1 ? QStringLiteral(" (%1)").arg(part) : QString();
    QString s = name;
    for (QChar &c : s)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = QLatin1Char('_');
    // No apostrophe or space at either end, before and after the cut.
    auto trim = [](QString &t) {
        auto edge = [](QChar c) { return c == QLatin1Char('\'') || c.isSpace(); };
        while (!t.isEmpty() && edge(t.front())) t.remove(0, 1);
        while (!t.isEmpty() && edge(t.back())) t.chop(1);
    };
    trim(s);
    for (qsizetype keep = 31 - suffix.size();; --keep) {
        QString t = s.left(keep);
        if (!t.isEmpty() && t.back().isHighSurrogate()) t.chop(1); // a character cut in half
        trim(t);
        const QString candidate = (t.isEmpty() ? QStringLiteral("Sheet1") : t) + suffix;
        if (keep <= 1 || !taken.contains(candidate, Qt::CaseInsensitive)) return candidate;
    }
}

int XlsxExport::TextWidth(const QString &text)
{
    int w = 0;
    for (QChar c : text) w += c.unicode() >= 0x2E80 ? 2 : 1;
    return w;
}

int XlsxExport::GbkBytes(const QString &text)
{
    QStringEncoder gbk("GBK");
    return int(QByteArray(gbk.encode(text)).size());
}

QString XlsxExport::OutOfMemoryText()
{
    return QStringLiteral("内存不足，无法导出。");
}

QString XlsxExport::ReadOnlyText(const QString &file)
{
    return QStringLiteral("文件是只读的，不能覆盖：") + file;
}

bool XlsxExport::Write(const QString &file, const GridSnapshot &grid, const Texts &texts, QString *error,
                       const std::function<void(int, int)> &progress, int sheetRows)
{
    auto fail = [error](const QString &reason) {
        if (error) *error = reason;
        return false;
    };
    // The file the workbook takes the place of: a link's target, the link kept.
    QString target = QFileInfo(file).absoluteFilePath();
    if (const QFileInfo link(target); link.isSymLink()) {
        const QString resolved = link.canonicalFilePath();
        target = resolved.isEmpty() ? link.symLinkTarget() : resolved;
    }
    const QByteArray targetName = QFile::encodeName(target);
    struct stat existing;
    const bool exists = ::stat(targetName.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return fail(CannotWrite(file, QString::fromLocal8Bit(std::strerror(EISDIR))));
    // A read-only file is refused, also where the user may write anything
    // (the administrator): its missing write permission says it is kept.
    if (exists && ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(targetName.constData(), W_OK) != 0))
        return fail(ReadOnlyText(file));

    const int n = grid.columnCount();
    const lxw_col_t lastCol = lxw_col_t(std::max(0, n - 1));
    const qint64 records = grid.rowCount();
    const int total = int(std::min<qint64>(2 * std::max<qint64>(1, records), INT_MAX));
    // Column titles: upper parts by level, merged where neighbours agree.
    QList<QStringList> parts;
    int depth = 1;
    for (const QString &t : grid.titles) {
        parts << t.split(QLatin1Char('|'));
        depth = std::max(depth, int(parts.last().size()));
    }
    // A column is as wide as its widest text and two more, at most WidestColumn.
    constexpr int WidestColumn = 60;
    QList<int> widths(n, 4);
    for (int c = 0; c < n; ++c) widths[c] = std::max(widths[c], TextWidth(parts[c].last()));

    // Every worksheet begins with the title, the subtitles and the column
    // titles; the footer rows and the footer line stand together at the end
    // of the last, which holds only them when the records fill the sheet
    // before it. A sheet must hold the title rows and a record, and the
    // title rows and the footer block.
    const lxw_row_t firstTitleRow = 3;
    const qint64 head = firstTitleRow + depth;
    const qint64 tail = grid.footers.size() + 1;
    if (sheetRows - head < std::max<qint64>(1, tail))
        return fail(QStringLiteral("表头和表尾超出一个工作表的 %1 行，无法导出。").arg(sheetRows));

    const QFileInfo info(target);
    const QString folderPath = info.absolutePath();
    Unfinished unfinished(folderPath);
    QByteArray &partName = unfinished.part;
    QByteArray writeName; // where the library writes the package
    lxw_workbook *wb = nullptr;
    try {
        Reserve reserve;
        // The workbook takes the file's place only once it is written whole
        // and read back.
        QString why;
        const QString own = unfinished.own(&why);
        if (own.isEmpty()) return fail(CannotWrite(file, why));
        const QString part = WorkFolder::NewPath(folderPath, info.fileName(), &why);
        if (part.isEmpty()) return fail(CannotWrite(file, why));
        partName = QFile::encodeName(part);
        writeName = partName;
        // The sheets' XML goes to temporary files in the working folder,
        // where the user has room for the workbook.
        QByteArray folder = QFile::encodeName(own);
        if (UseUnnamedFiles) {
            // The library writes by name: the unnamed file's name in /proc.
            unfinished.fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
            const QByteArray proc = "/proc/self/fd/" + QByteArray::number(unfinished.fd);
            if (unfinished.fd >= 0 && ::access(proc.constData(), W_OK) == 0) {
                writeName = proc;
            } else if (unfinished.fd >= 0) {
                ::close(unfinished.fd);
                unfinished.fd = -1;
            }
        }
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = folder.data();
        // Beyond 4 GB of sheet XML a sheet needs the zip format's large sizes.
        options.use_zip64 = std::min<qint64>(records, sheetRows) * std::max(1, n) > 40'000'000 ? LXW_TRUE : LXW_FALSE;
        wb = Made(reserve.lend([&] { return workbook_new_opt(writeName.constData(), &options); }));

        auto newFormat = [&] { return Made(reserve.lend([&] { return workbook_add_format(wb); })); };
        lxw_format *title = newFormat();
        format_set_align(title, LXW_ALIGN_CENTER);
        format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
        format_set_bold(title);
        format_set_font_size(title, 14);
        lxw_format *plain = newFormat();
        lxw_format *upper = newFormat();
        format_set_align(upper, LXW_ALIGN_CENTER);
        format_set_border(upper, LXW_BORDER_THIN);
        lxw_format *cell = newFormat();
        format_set_num_format(cell, "@");
        format_set_border(cell, LXW_BORDER_THIN);

        QList<lxw_worksheet *> sheets;
        QList<SheetWritten> sheetsWritten;
        QStringList sheetNames;
        lxw_worksheet *ws = nullptr;
        lxw_row_t row = 0;
        QByteArray bytes;
        // A cell written; the library keeps the row's cells until the next
        // row begins, and one it could not allocate (or whose text it could
        // not copy) is missing there.
        auto put = [&](lxw_row_t r, lxw_col_t c, const QByteArray &text, lxw_format *fmt) {
            Check(worksheet_write_string(ws, r, c, text.constData(), fmt));
            const lxw_cell *made = ws->array ? ws->array[c] : nullptr;
            if (!made || (!text.isEmpty() && made->type == INLINE_STRING_CELL && !made->u.string))
                throw std::bad_alloc();
        };
        auto mergedLine = [&](lxw_row_t r, const QString &s, lxw_format *fmt) {
            const QByteArray text = s.toUtf8();
            if (n > 1) reserve.lend([&] { Check(worksheet_merge_range(ws, r, 0, r, lastCol, text.constData(), fmt)); });
            else reserve.lend([&] { put(r, 0, text, fmt); });
        };
        auto startSheet = [&] {
            const QString sheetName = SafeSheetName(texts.title, int(sheets.size()) + 1, sheetNames);
            const QByteArray name = sheetName.toUtf8();
            if (const lxw_error why = workbook_validate_sheet_name(wb, name.constData()); why != LXW_NO_ERROR)
                throw WriteFailed{why, {}};
            ws = reserve.lend([&] { return workbook_add_worksheet(wb, name.constData()); });
            if (!ws) {
                // Its temporary file could not be made, or memory for it.
                QTemporaryFile probe(QDir(own).filePath(QStringLiteral("probe-XXXXXX")));
                if (!probe.open()) throw WriteFailed{LXW_ERROR_CREATING_TMPFILE, {}};
                throw std::bad_alloc();
            }
            if (!sheetsWritten.isEmpty()) sheetsWritten.last().lastRow = row;
            sheets << ws;
            sheetsWritten << SheetWritten{};
            sheetNames << sheetName;
            mergedLine(0, texts.title, title);
            mergedLine(1, texts.subTitle1, plain);
            mergedLine(2, texts.subTitle2, plain);
            // Row by row, as the library writes them: each level's upper
            // parts (merged across equal neighbours) and the titles whose
            // last part stands on that level.
            for (int level = 0; level < depth; ++level) {
                const lxw_row_t r = firstTitleRow + lxw_row_t(level);
                for (int c = 0; c < n;) {
                    const int last = int(parts[c].size()) - 1;
                    if (last == level) {
                        reserve.lend([&] { put(r, lxw_col_t(c), parts[c].last().toUtf8(), cell); });
                        ++c;
                        continue;
                    }
                    if (last < level) {
                        ++c;
                        continue;
                    }
                    const QString upperText = parts[c][level];
                    int end = c;
                    while (end + 1 < n && parts[end + 1].size() - 1 > level && parts[end + 1][level] == upperText) ++end;
                    const QByteArray text = upperText.toUtf8();
                    if (end > c)
                        reserve.lend([&] {
                            Check(worksheet_merge_range(ws, r, lxw_col_t(c), r, lxw_col_t(end), text.constData(), upper));
                        });
                    else
                        reserve.lend([&] { put(r, lxw_col_t(c), text, upper); });
                    c = end + 1;
                }
            }
            row = lxw_row_t(head);
        };
        // A row of texts, each read into `bytes` by `read`.
        auto writeRow = [&](const auto &read) {
            for (int c = 0; c < n; ++c) {
                read(c, bytes);
                put(row, lxw_col_t(c), bytes, cell);
                // A column at the widest already is not measured further.
                if (widths[c] + 2 < WidestColumn) widths[c] = std::max(widths[c], Utf8Width(bytes));
            }
            ++row;
        };

        QElapsedTimer clock;
        clock.start();
        qint64 lastReport = -1;
        auto report = [&](qint64 done, bool force = false) {
            if (!progress) return;
            const qint64 now = clock.elapsed();
            if (!force && now - lastReport < 50) return;
            lastReport = now;
            progress(int(std::min<qint64>(done, total)), total);
        };

        startSheet();
        for (qint64 r = 0; r < records; ++r) {
            if (row >= lxw_row_t(sheetRows)) startSheet();
            writeRow([&](int c, QByteArray &out) { grid.utf8(r, c, out); });
            if ((r & 255) == 255) report(r + 1);
        }
        if (row + tail > qint64(sheetRows)) startSheet();
        for (const QStringList &values : grid.footers)
            writeRow([&](int c, QByteArray &out) { out = values.value(c).toUtf8(); });
        mergedLine(row, texts.footer, plain);
        sheetsWritten.last().lastRow = row + 1;
        report(std::max<qint64>(1, records), true);

        for (lxw_worksheet *sheet : sheets)
            for (int c = 0; c < n; ++c)
                Check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 2, WidestColumn), nullptr));
        if (SheetWriteFailed(sheets))
            throw WriteFailed{LXW_NO_ERROR, QStringLiteral("临时文件写入失败，磁盘空间可能不足")};

        // The room the packing takes: the sheet's XML is copied once more
        // (one sheet at a time) while it is packed, beside the package itself.
        const qint64 expected = PackedEstimate(sheets);
        qint64 largest = 0;
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            sheetsWritten[i].rowBytes = RowBytes(sheets[i]);
            largest = std::max(largest, sheetsWritten[i].rowBytes);
        }
        const QStorageInfo disk(folderPath);
        const qint64 room = FreeSpace ? FreeSpace(folderPath) : disk.bytesAvailable();
        if (room >= 0 && room < largest + expected) {
            auto mb = [](qint64 bytes) { return QString::number((bytes + 999'999) / 1'000'000); };
            throw WriteFailed{LXW_NO_ERROR, QStringLiteral("磁盘空间不足：%1 尚余 %2 MB，导出约需 %3 MB")
                                                .arg(QDir::toNativeSeparators(disk.rootPath()), QString::number(room / 1'000'000),
                                                     mb(largest + expected))};
        }

        // The packing: the library writes every sheet's XML and packs it
        // into the file, which is then read back whole. It runs on a thread
        // of its own while this one says how far it is: by the size of the
        // file against the estimate, then by the bytes read back.
        const qint64 written = std::max<qint64>(1, records);
        std::atomic<bool> checking = false;
        std::atomic<qint64> checked = 0, unpacked = 1;
        auto pack = [&, closed = std::exchange(wb, nullptr)]() -> QString {
            const lxw_error result = workbook_close(closed);
            if (result == LXW_ERROR_MEMORY_MALLOC_FAILED) throw std::bad_alloc();
            if (result != LXW_NO_ERROR) return ReasonOf(result);
            checking = true;
            return CheckPackage(writeName, sheetsWritten, checked, unpacked);
        };
        reserve.give();
        QString broken;
        std::future<QString> packing;
        if (progress) {
            try {
                packing = std::async(std::launch::async, pack);
            } catch (const std::system_error &) {
                // No thread to spare (memory): packed here, without news meanwhile.
            }
        }
        if (packing.valid()) {
            while (packing.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
                const double share = checking ? 0.9 + 0.1 * std::min(1.0, double(checked) / double(unpacked))
                                              : 0.9 * std::min(1.0, double(FileSize(writeName)) / double(expected));
                report(written + qint64(share * double(total - written)), true);
            }
            broken = packing.get();
        } else {
            broken = pack();
        }
        if (!broken.isEmpty()) return fail(CannotWrite(file, broken));
        // On the disk before it takes the name (a disk that says it is full
        // only now says it here), then given its name in the working folder.
        const int fd = unfinished.fd >= 0 ? unfinished.fd : ::open(partName.constData(), O_RDONLY | O_CLOEXEC);
        const bool stored = fd >= 0 && ::fsync(fd) == 0;
        const int storeError = errno;
        if (fd >= 0 && fd != unfinished.fd) ::close(fd);
        if (!stored) return fail(CannotWrite(file, QString::fromLocal8Bit(std::strerror(storeError))));
        if (unfinished.fd >= 0 && ::linkat(AT_FDCWD, writeName.constData(), AT_FDCWD, partName.constData(), AT_SYMLINK_FOLLOW) != 0)
            return fail(CannotWrite(file, QString::fromLocal8Bit(std::strerror(errno))));
        report(total, true);
    } catch (const WriteFailed &failed) {
        if (wb) lxw_workbook_free(wb);
        return fail(CannotWrite(file, failed.reason.isEmpty() ? ReasonOf(failed.code) : failed.reason));
    } catch (const std::bad_alloc &) {
        if (wb) lxw_workbook_free(wb);
        return fail(OutOfMemoryText());
    }

    // The new file keeps the permissions of the one it replaces.
    if (exists) ::chmod(partName.constData(), existing.st_mode & 07777);
    if (std::rename(partName.constData(), targetName.constData()) != 0)
        return fail(CannotWrite(file, QString::fromLocal8Bit(std::strerror(errno))));
    unfinished.placed = true;
    return true;
}

QStringList XlsxExport::SweepUnfinished()
{
    QStringList removed;
    const QStringList folders = RecordedFolders();
    QStringList kept;
    for (const QString &folder : folders) {
        // A folder not there now (a medium taken out) is looked at another time.
        if (!QFileInfo(folder).isDir()) {
            kept << folder;
            continue;
        }
        removed << WorkFolder::Sweep(folder);
        if (QFileInfo::exists(folder + QLatin1Char('/') + WorkFolder::Name)) kept << folder;
    }
    if (kept != folders) WriteRecord(kept);
    return removed;
}
