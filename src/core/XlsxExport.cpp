#include "core/XlsxExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

static_assert(XlsxExport::SheetRows == LXW_ROW_MAX);

namespace {
// A call of the library that failed: the export stops there.
struct WriteFailed
{
    lxw_error code;
};

void Check(lxw_error code)
{
    if (code != LXW_NO_ERROR) throw WriteFailed{code};
}

QString ReasonOf(lxw_error code)
{
    return QString::fromUtf8(lxw_strerror(code));
}

QString CannotWrite(const QString &file, const QString &reason)
{
    return QStringLiteral("文件无法写入：") + file + QStringLiteral(" (") + reason + QLatin1Char(')');
}
} // namespace

QString XlsxExport::SafeSheetName(const QString &name, int part)
{
    const QString suffix = part > 1 ? QStringLiteral(" (%1)").arg(part) : QString();
    QString s = name;
    for (QChar &c : s)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = QLatin1Char('_');
    // No apostrophe or space at either end, before and after the cut.
    auto trim = [&s] {
        auto edge = [](QChar c) { return c == QLatin1Char('\'') || c.isSpace(); };
        while (!s.isEmpty() && edge(s.front())) s.remove(0, 1);
        while (!s.isEmpty() && edge(s.back())) s.chop(1);
    };
    trim();
    s.truncate(31 - suffix.size());
    if (!s.isEmpty() && s.back().isHighSurrogate()) s.chop(1); // a character cut in half
    trim();
    return (s.isEmpty() ? QStringLiteral("Sheet1") : s) + suffix;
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

bool XlsxExport::Write(const QString &file, const GridSnapshot &grid, const Texts &texts, QString *error,
                       const std::function<void(int, int)> &progress, int sheetRows)
{
    auto fail = [error](const QString &reason) {
        if (error) *error = reason;
        return false;
    };
    const int n = grid.columnCount();
    const lxw_col_t lastCol = lxw_col_t(std::max(0, n - 1));
    // Column titles: upper parts by level, merged where neighbours agree.
    QList<QStringList> parts;
    int depth = 1;
    for (const QString &t : grid.titles) {
        parts << t.split(QLatin1Char('|'));
        depth = std::max(depth, int(parts.last().size()));
    }
    QList<int> widths(n, 4);
    for (int c = 0; c < n; ++c) widths[c] = std::max(widths[c], TextWidth(parts[c].last()));

    // Every worksheet begins with the title, the subtitles and the column
    // titles and holds at least one record; the footer rows and the footer
    // line stand together at the end of the last.
    const lxw_row_t firstTitleRow = 3;
    const qint64 head = firstTitleRow + depth;
    const qint64 tail = grid.footers.size() + 1;
    if (sheetRows - head < std::max<qint64>(1, tail))
        return fail(QStringLiteral("表头和表尾超出一个工作表的 %1 行，无法导出。").arg(sheetRows));

    // A fresh name beside the file: the workbook takes the file's place only
    // once it is written whole.
    const QFileInfo info(file);
    QString part;
    {
        QTemporaryFile reserve(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX")));
        if (!reserve.open()) return fail(CannotWrite(file, reserve.errorString()));
        part = reserve.fileName();
    } // removed here: the library makes the file anew when the workbook is closed
    const QByteArray partName = QFile::encodeName(part);
    lxw_workbook *wb = workbook_new(partName.constData());
    if (!wb) return fail(CannotWrite(file, ReasonOf(LXW_ERROR_MEMORY_MALLOC_FAILED)));

    try {
        lxw_format *title = workbook_add_format(wb);
        format_set_align(title, LXW_ALIGN_CENTER);
        format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
        format_set_bold(title);
        format_set_font_size(title, 14);
        lxw_format *plain = workbook_add_format(wb);
        lxw_format *upper = workbook_add_format(wb);
        format_set_align(upper, LXW_ALIGN_CENTER);
        format_set_border(upper, LXW_BORDER_THIN);
        lxw_format *cell = workbook_add_format(wb);
        format_set_num_format(cell, "@");
        format_set_border(cell, LXW_BORDER_THIN);

        QList<lxw_worksheet *> sheets;
        lxw_worksheet *ws = nullptr;
        lxw_row_t row = 0;
        auto text = [](const QString &s) { return s.toUtf8(); };
        auto mergedLine = [&](lxw_row_t r, const QString &s, lxw_format *fmt) {
            if (n > 1) Check(worksheet_merge_range(ws, r, 0, r, lastCol, text(s).constData(), fmt));
            else Check(worksheet_write_string(ws, r, 0, text(s).constData(), fmt));
        };
        auto startSheet = [&] {
            const QByteArray name = SafeSheetName(texts.title, int(sheets.size()) + 1).toUtf8();
            ws = workbook_add_worksheet(wb, name.constData());
            if (!ws) {
                const lxw_error why = workbook_validate_sheet_name(wb, name.constData());
                throw WriteFailed{why != LXW_NO_ERROR ? why : LXW_ERROR_MEMORY_MALLOC_FAILED};
            }
            sheets << ws;
            mergedLine(0, texts.title, title);
            mergedLine(1, texts.subTitle1, plain);
            mergedLine(2, texts.subTitle2, plain);
            for (int level = 0; level < depth - 1; ++level) {
                for (int c = 0; c < n;) {
                    if (parts[c].size() - 1 <= level) {
                        ++c;
                        continue;
                    }
                    const QString upperText = parts[c][level];
                    int end = c;
                    while (end + 1 < n && parts[end + 1].size() - 1 > level && parts[end + 1][level] == upperText) ++end;
                    const lxw_row_t r = firstTitleRow + lxw_row_t(level);
                    if (end > c)
                        Check(worksheet_merge_range(ws, r, lxw_col_t(c), r, lxw_col_t(end), text(upperText).constData(), upper));
                    else
                        Check(worksheet_write_string(ws, r, lxw_col_t(c), text(upperText).constData(), upper));
                    c = end + 1;
                }
            }
            for (int c = 0; c < n; ++c) {
                const lxw_row_t r = firstTitleRow + lxw_row_t(parts[c].size() - 1);
                Check(worksheet_write_string(ws, r, lxw_col_t(c), text(parts[c].last()).constData(), cell));
            }
            row = lxw_row_t(head);
        };
        auto writeRow = [&](const QStringList &values) {
            for (int c = 0; c < n; ++c) {
                const QString v = values.value(c);
                Check(worksheet_write_string(ws, row, lxw_col_t(c), text(v).constData(), cell));
                widths[c] = std::max(widths[c], TextWidth(v));
            }
            ++row;
        };

        startSheet();
        const int total = int(grid.rows.size());
        int done = 0;
        for (const QStringList &values : grid.rows) {
            if (row >= lxw_row_t(sheetRows)) startSheet();
            writeRow(values);
            if (progress && (++done % 200 == 0 || done == total)) progress(done, total);
        }
        if (row + tail > sheetRows) startSheet();
        for (const QStringList &values : grid.footers) writeRow(values);
        mergedLine(row, texts.footer, plain);

        for (lxw_worksheet *sheet : sheets)
            for (int c = 0; c < n; ++c)
                Check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 2, 60), nullptr));
    } catch (const WriteFailed &failed) {
        lxw_workbook_free(wb);
        QFile::remove(part);
        return fail(CannotWrite(file, ReasonOf(failed.code)));
    }

    const lxw_error closed = workbook_close(wb);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(part);
        return fail(CannotWrite(file, ReasonOf(closed)));
    }
    if (std::rename(partName.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        return fail(CannotWrite(file, reason));
    }
    return true;
}
