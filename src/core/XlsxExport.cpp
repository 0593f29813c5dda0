#include "core/XlsxExport.h"

#include <QFile>
#include <QStringEncoder>
#include <xlsxwriter.h>

QString XlsxExport::SafeSheetName(const QString &name)
{
    QString s = name;
    for (QChar &c : s)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = QLatin1Char('_');
    while (s.startsWith(QLatin1Char('\''))) s.remove(0, 1);
    while (s.endsWith(QLatin1Char('\''))) s.chop(1);
    s = s.left(31).trimmed();
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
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
                       const std::function<void(int, int)> &progress)
{
    const QByteArray path = QFile::encodeName(file);
    lxw_workbook *wb = workbook_new(path.constData());
    if (!wb) {
        if (error) *error = QStringLiteral("文件无法写入：") + file;
        return false;
    }
    const QByteArray sheetName = SafeSheetName(texts.title).toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName.constData());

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

    const int n = grid.columnCount();
    const lxw_col_t lastCol = lxw_col_t(std::max(0, n - 1));
    auto text = [](const QString &s) { return s.toUtf8(); };
    auto mergedLine = [&](lxw_row_t row, const QString &s, lxw_format *fmt) {
        if (n > 1) worksheet_merge_range(ws, row, 0, row, lastCol, text(s).constData(), fmt);
        else worksheet_write_string(ws, row, 0, text(s).constData(), fmt);
    };
    mergedLine(0, texts.title, title);
    mergedLine(1, texts.subTitle1, plain);
    mergedLine(2, texts.subTitle2, plain);

    // Column titles: upper parts by level, merged where neighbours agree.
    QList<QStringList> parts;
    int depth = 1;
    for (const QString &t : grid.titles) {
        parts << t.split(QLatin1Char('|'));
        depth = std::max(depth, int(parts.last().size()));
    }
    const lxw_row_t firstTitleRow = 3;
    for (int level = 0; level < depth - 1; ++level) {
        for (int c = 0; c < n;) {
            if (parts[c].size() - 1 <= level) {
                ++c;
                continue;
            }
            const QString upperText = parts[c][level];
            int end = c;
            while (end + 1 < n && parts[end + 1].size() - 1 > level && parts[end + 1][level] == upperText) ++end;
            const lxw_row_t row = firstTitleRow + level;
            if (end > c) worksheet_merge_range(ws, row, lxw_col_t(c), row, lxw_col_t(end), text(upperText).constData(), upper);
            else worksheet_write_string(ws, row, lxw_col_t(c), text(upperText).constData(), upper);
            c = end + 1;
        }
    }
    QList<int> widths(n, 4);
    for (int c = 0; c < n; ++c) {
        const lxw_row_t row = firstTitleRow + lxw_row_t(parts[c].size() - 1);
        worksheet_write_string(ws, row, lxw_col_t(c), text(parts[c].last()).constData(), cell);
        widths[c] = std::max(widths[c], TextWidth(parts[c].last()));
    }

    lxw_row_t row = firstTitleRow + lxw_row_t(depth);
    const int total = int(grid.rows.size());
    int done = 0;
    auto writeRow = [&](const QStringList &values) {
        for (int c = 0; c < n; ++c) {
            const QString v = values.value(c);
            worksheet_write_string(ws, row, lxw_col_t(c), text(v).constData(), cell);
            widths[c] = std::max(widths[c], TextWidth(v));
        }
        ++row;
    };
    for (const QStringList &values : grid.rows) {
        writeRow(values);
        if (progress && (++done % 200 == 0 || done == total)) progress(done, total);
    }
    for (const QStringList &values : grid.footers) writeRow(values);
    mergedLine(row, texts.footer, plain);

    for (int c = 0; c < n; ++c) worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 2, 60), nullptr);

    const lxw_error result = workbook_close(wb);
    if (result != LXW_NO_ERROR) {
        if (error) *error = QStringLiteral("文件无法写入：") + file + QStringLiteral(" (") +
                            QString::fromUtf8(lxw_strerror(result)) + QLatin1Char(')');
        return false;
    }
    return true;
}
