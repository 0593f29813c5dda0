#pragma once
#include <QFontMetricsF>
#include <QHash>
#include <QString>

// The widths of many texts in one font, summed from the widths of their
// characters, each character measured once: quick over the cells of a long
// list. Characters that do not kern (digits, Chinese characters) sum to the
// text's own width; kerning only narrows a text, so the sum never falls short
// of what the text needs.
class TextWidths
{
public:
    explicit TextWidths(const QFontMetricsF &fm) : m_fm(fm) {}
    double operator()(const QString &text);

private:
    QFontMetricsF m_fm;
    QHash<char16_t, double> m_advances;
};
