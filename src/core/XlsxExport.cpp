#include "core/XlsxExport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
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
    QString part;
    QByteArray partName;
    lxw_workbook *wb = nullptr;
    try {
        Reserve reserve;
        // A fresh name beside the file: the workbook takes the file's place
        // only once it is written whole.
        {
            QTemporaryFile name(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX")));
            if (!name.open()) return fail(CannotWrite(file, name.errorString()));
            part = name.fileName();
        } // removed here: the library makes the file anew when the workbook is closed
        partName = QFile::encodeName(part);
        // The sheets' XML goes to temporary files beside the file chosen,
        // where the user has room for the workbook.
        QByteArray folder = QFile::encodeName(info.absolutePath());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = folder.data();
        // Beyond 4 GB of sheet XML a sheet needs the zip format's large sizes.
        options.use_zip64 = std::min<qint64>(records, sheetRows) * std::max(1, n) > 40'000'000 ? LXW_TRUE : LXW_FALSE;
        wb = Made(reserve.lend([&] { return workbook_new_opt(partName.constData(), &options); }));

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
                QTemporaryFile probe(QDir(info.absolutePath()).filePath(QStringLiteral(".xlsx-XXXXXX")));
                if (!probe.open()) throw WriteFailed{LXW_ERROR_CREATING_TMPFILE, {}};
                throw std::bad_alloc();
            }
            sheets << ws;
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
        report(std::max<qint64>(1, records), true);

        for (lxw_worksheet *sheet : sheets)
            for (int c = 0; c < n; ++c)
                Check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 2, WidestColumn), nullptr));
        if (SheetWriteFailed(sheets))
            throw WriteFailed{LXW_NO_ERROR, QStringLiteral("临时文件写入失败，磁盘空间可能不足")};

        // The packing: the library writes every sheet's XML and packs it
        // into the file. It runs on a thread of its own while this one says
        // how far it is, by the size of the file against the estimate.
        const qint64 expected = PackedEstimate(sheets);
        const qint64 written = std::max<qint64>(1, records);
        reserve.give();
        lxw_workbook *closed = std::exchange(wb, nullptr);
        lxw_error result = LXW_NO_ERROR;
        std::future<lxw_error> packing;
        if (progress) {
            try {
                packing = std::async(std::launch::async, [closed] { return workbook_close(closed); });
            } catch (const std::system_error &) {
                // No thread to spare (memory): packed here, without news meanwhile.
            }
        }
        if (packing.valid()) {
            while (packing.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
                const double share = std::min(0.99, double(FileSize(partName)) / double(expected));
                report(written + qint64(share * double(total - written)), true);
            }
            result = packing.get();
        } else {
            result = workbook_close(closed);
        }
        if (result != LXW_NO_ERROR) {
            QFile::remove(part);
            return fail(result == LXW_ERROR_MEMORY_MALLOC_FAILED ? OutOfMemoryText() : CannotWrite(file, ReasonOf(result)));
        }
        report(total, true);
    } catch (const WriteFailed &failed) {
        if (wb) lxw_workbook_free(wb);
        if (!part.isEmpty()) QFile::remove(part);
        return fail(CannotWrite(file, failed.reason.isEmpty() ? ReasonOf(failed.code) : failed.reason));
    } catch (const std::bad_alloc &) {
        if (wb) lxw_workbook_free(wb);
        if (!part.isEmpty()) QFile::remove(part);
        return fail(OutOfMemoryText());
    }

    // The new file keeps the permissions of the one it replaces.
    if (exists) ::chmod(partName.constData(), existing.st_mode & 07777);
    if (std::rename(partName.constData(), targetName.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        return fail(CannotWrite(file, reason));
    }
    return true;
}
