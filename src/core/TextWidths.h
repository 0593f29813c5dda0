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
// drawn. It adds, for each character, the width it counts for and, between
// neighbours, what drawing the pair together adds beyond its two characters
// (nothing when the pair draws narrower); each character and each pair is
// measured once. Fonts widen some pairs by kerning: "(j" in Noto Sans CJK
// draws a pixel wider at 9 points than its two characters, "(L" in
// WenQuanYi Micro Hei and "-J" in DejaVu Sans most of one, so a plain sum of
// character widths can fall short.
// A letter of the scripts a shop writes in (Latin, Chinese, Japanese kana,
// Korean, Cyrillic, Greek) counts as wide as it is alone. A sign of no
// script of its own (a digit, a point, a bracket) is drawn as part of the
// run of letters before it, shaped by their script's rules and perhaps in
// another font: Noto Sans CJK draws "…" wider after a Latin letter than
// alone, and beside DejaVu Sans "*" is drawn wider after a Japanese kana. Such
// a sign counts as the widest it is drawn alone, after a letter and before a
// letter of each of those six scripts, and a pair of such signs adds the most
// it adds in the run of any of them.
// A text is measured whole instead when it holds a mark or an invisible sign
// (kerning reaches across it), a tab, or a letter whose neighbours the bound
// cannot account for: one of another script (the signs after it are drawn in
// its run, perhaps in a fallback font: with no font for Devanagari, "क12" is
// drawn 4 px wider than its characters' bound), or one that joins its
// neighbours or is shaped together with them (Arabic letters joined on both
// sides draw wider than alone; Indic and Thai clusters; conjoining Hangul
// jamo).
// exact() measures a text whole: a text needs it only where its bound
// exceeds the width found so far. asciiBound() is bound() for a text of
// ASCII bytes.
//
// What is measured is kept for the thread's lifetime, per font (its
// families, fallbacks included, size and style) and resolution, so that a
// window opened again measures nothing new.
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
