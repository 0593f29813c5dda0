/*
 * Examines a printed PDF by running poppler's command-line tools and parsing what they print, or
 * by loading the page image they render. Each reader starts its own process, waits a limited time
 * and returns an empty or invalid value on failure, so a missing tool looks the same as an
 * unreadable file. The pixel tests at the end classify the colours of a rendered page.
 */
#include "support/PdfText.h"

#include "core/GridPrint.h"

#include <algorithm>
#include <cstdlib>

#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>

namespace PdfText {
QString Read(const QString &file)
{
    QProcess p;
    // The final "-" sends the text to standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(20000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool HoldsWhole(const QString &text, const QString &figure)
{
    // Escaping keeps the "." of "12.50" literal, and the blanks or line ends around it stop a
    // match inside "112.50". The multiline option lets ^ and $ match at every line.
    const QRegularExpression word(QStringLiteral("(^|\\s)") + QRegularExpression::escape(figure) +
                                      QStringLiteral("($|\\s)"),
                                  QRegularExpression::MultilineOption);
    return text.contains(word);
}

QString FirstCutFigure(const GridSnapshot &grid, const QString &text)
{
    // Rows are searched before footers. A column with no entry in `hidden` counts as shown.
    for (const QList<QStringList> &rows : {grid.rows, grid.footers})
        for (const QStringList &row : rows)
            for (int c = 0; c < row.size(); ++c)
                if (!grid.hidden.value(c) && GridPrintLayout::IsFigure(row[c]) && !HoldsWhole(text, row[c]))
                    return row[c];
    // A digit or number sign must stand right before the "…", so "1,23…" is reported while a
    // shortened name such as "洗剪…" is not.
    const QRegularExpressionMatch shortened = QRegularExpression(QStringLiteral("\\S*[0-9.,:-]…")).match(text);
    return shortened.hasMatch() ? shortened.captured() : QString();
}

QStringList Fonts(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {file});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    // A heading, a rule of dashes, then one font a line, its name first.
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList fonts;
    // Starts at 2 to skip the heading and the dashes.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QString name = lines[i].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        static const QRegularExpression subset(QStringLiteral("^[A-Z]{6}\\+"));
        // Without the tag, two subsets of one font become the same name and are listed once.
        name.remove(subset);
        if (!fonts.contains(name)) fonts << name;
    }
    fonts.sort();
    return fonts;
}

QImage Page(const QString &file, int page, int dpi)
{
    // The folder goes when this function returns, so the image is loaded into memory before that.
    QTemporaryDir dir;
    if (!dir.isValid()) return {};
    const QString stem = dir.filePath(QStringLiteral("page"));
    QProcess p;
    // With -singlefile the output is exactly the stem plus ".png", with no page number added,
    // which the load below relies on.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
                                         QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                                         QStringLiteral("-l"), QString::number(page), QStringLiteral("-aaVector"),
                                         QStringLiteral("no"), file, stem});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

namespace {
// Failure gives an empty text, in which the callers' patterns find nothing, so they return their
// failure values.
QString info(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

int PageCount(const QString &file)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info(file));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QSizeF PageSize(const QString &file)
{
    // "Page size: 595.28 x 841.89 pts" gives 595.28 by 841.89.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Page size:\\s+([0-9.]+) x ([0-9.]+) pts"), QRegularExpression::MultilineOption)
            .match(info(file));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

bool IsInk(QRgb pixel)
{
    // Near-white counts as paper: a channel of 250 is not ink, 249 is.
    return qRed(pixel) < 250 || qGreen(pixel) < 250 || qBlue(pixel) < 250;
}

bool IsColoured(QRgb pixel)
{
    const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    // A gray has a spread of 0; (200, 180, 176) spreads 24 and still counts as gray.
    return high - low > 24;
}

bool IsReddish(QRgb pixel)
{
    // Red must lead both other channels, which must be close together: (255, 128, 128) passes,
    // while orange (255, 165, 0) fails because green and blue differ by 165.
    return qRed(pixel) - std::max(qGreen(pixel), qBlue(pixel)) > 24 && std::abs(qGreen(pixel) - qBlue(pixel)) < 30;
}
} // namespace PdfText
