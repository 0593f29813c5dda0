#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

// The font of Chinese text on paper and in PDF files.
namespace PrintFont {
// The Chinese font the program is installed with (Debian's fonts-wqy-microhei).
inline const QString ChineseFamily = QStringLiteral("WenQuanYi Micro Hei");

// The print font of the grids, by the name the page setup shows. Where no
// such font is installed (a Linux machine) the Chinese font below prints
// the whole page, its digits and Latin letters too.
inline const QString GridFamily = QStringLiteral("宋体");

// The font asked for, falling back to ChineseFamily where that family is not
// installed or lacks a character (宋体 is not on a Linux machine). Left to
// itself, Qt would fall back to whatever font the machine's fontconfig
// prefers, and the most common one, Noto Sans CJK, draws the Kangxi
// radicals (U+2F00 on) and the ideographs with the same glyphs: a PDF's text
// layer, which names each glyph by its lowest character, then reads "⼈"
// (U+2F08) for "人" and "⾦" for "金", and a saved report cannot be searched
// or copied from.
inline QFont WithChineseFallback(QFont font)
{
    QStringList families = font.families();
    if (families.isEmpty()) families << font.family();
    if (!families.contains(ChineseFamily)) families << ChineseFamily;
    font.setFamilies(families);
    return font;
}
} // namespace PrintFont
