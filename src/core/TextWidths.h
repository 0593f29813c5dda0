#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringView>
#include <memory>

class QPaintDevice;

// The widths of many texts in one font, for sizing columns to their widest
// text without measuring every text whole.
//
// bound() is quick and never falls short of the width the text takes when
// drawn. It adds the width of each character alone and, between neighbours,
// what drawing the pair together adds beyond its two characters, each
// character and each pair measured once. Kerning mostly narrows a pair, but
// fonts also widen some: "(j" in Noto Sans CJK draws a pixel wider at 9
// points than its two characters, "(L" in WenQuanYi Micro Hei and "-J" in
// DejaVu Sans most of one, so a plain sum of character widths can fall short.
// A sign of no script of its own (a digit, a point, a bracket) is drawn as
// part of the letters before it, shaped by their script's rules and perhaps
// in another font: Noto Sans CJK draws "…" wider after a Latin letter than
// alone, and beside DejaVu Sans "*" is drawn wider after a Japanese kana.
// Such a sign, and a pair of them, is measured in the run of each script a
// shop writes in (Latin, Chinese, Japanese kana, Korean, Cyrillic, Greek)
// and counts as wide as it is drawn in any. A text that holds a mark or an
// invisible sign (kerning reaches across it) or a tab is measured whole.
// exact() measures a text whole: a text needs it only where its bound
// exceeds the width found so far.
//
// What is measured is kept for the thread's lifetime, per font and
// resolution, so that a window opened again measures nothing new.
class TextWidths
{
public:
    // The font on the screen, or on `device` (a printer, a PDF).
    explicit TextWidths(const QFont &font, const QPaintDevice *device = nullptr);

    // A width the text never exceeds when drawn in the font.
    double bound(const QString &text);
    // The same for a text in 7-bit ASCII bytes (digits, codes, dates): false,
    // and nothing set, when a byte is not ASCII.
    bool asciiBound(const char *text, qsizetype size, double *out);
    // The text measured whole.
    double exact(const QString &text);

private:
    struct Char;
    struct Tables;
    const Char &asciiChar(uchar c);
    double asciiPair(uchar a, uchar b);
    const Char &charOf(char32_t c);
    double pair(char32_t a, char32_t b);
    std::shared_ptr<Tables> m_t;
    QString m_lastText;
    double m_lastWidth = 0;
};
