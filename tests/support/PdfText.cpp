#include "support/PdfText.h"

#include "core/GridPrint.h"

#include <QProcess>
#include <QRegularExpression>

namespace PdfText {
QString Read(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(20000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool HoldsWhole(const QString &text, const QString &figure)
{
    const QRegularExpression word(QStringLiteral("(^|\\s)") + QRegularExpression::escape(figure) +
                                      QStringLiteral("($|\\s)"),
                                  QRegularExpression::MultilineOption);
    return text.contains(word);
}

QString FirstCutFigure(const GridSnapshot &grid, const QString &text)
{
    for (const QList<QStringList> &rows : {grid.rows, grid.footers})
        for (const QStringList &row : rows)
            for (int c = 0; c < row.size(); ++c)
                if (!grid.hidden.value(c) && GridPrintLayout::IsFigure(row[c]) && !HoldsWhole(text, row[c]))
                    return row[c];
    const QRegularExpressionMatch shortened = QRegularExpression(QStringLiteral("\\S*[0-9.,:-]…")).match(text);
    return shortened.hasMatch() ? shortened.captured() : QString();
}
} // namespace PdfText
