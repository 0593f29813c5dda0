#include "core/TextWidths.h"

#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QScreen>
#include <QVarLengthArray>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {
constexpr double Unmeasured = std::numeric_limits<double>::quiet_NaN();

// A letter of each script a shop's texts are written in: a sign that
// belongs to no script (a digit, a point, a bracket) is drawn as part of the
// run of letters before it, shaped by that script's rules.
constexpr char32_t Letters[] = {U'H', U'中', U'あ', U'한', U'Д', U'Ω'};
constexpr int LetterCount = int(std::size(Letters));

QString textOf(char32_t c)
{
    if (c > 0xFFFF) return QString::fromUcs4(&c, 1);
    return QString(QChar(char16_t(c)));
}

// A sign of no script of its own takes the script of the letters around it.
bool takesScript(char32_t c)
{
    return QChar::script(c) <= QChar::Script_Common;
}

// A letter whose neighbours the bound cannot account for: one of a script
// other than those of Letters (the signs after it are drawn in its run, by
// its rules and perhaps in a fallback font the bound never measured), or one
// that joins its neighbours or is shaped together with them (Arabic and the
// other joining scripts, the Indic and South-East Asian scripts, conjoining
// Hangul jamo, which none of Letters' scripts are otherwise).
bool unknownToTheBound(char32_t c)
{
    switch (QChar::joiningType(c)) {
    case QChar::Joining_None:
    case QChar::Joining_Transparent:
        break;
    default:
        return true;
    }
    switch (QChar::script(c)) {
    case QChar::Script_Unknown:
    case QChar::Script_Inherited:
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return false;
    case QChar::Script_Hangul:
        // Jamo that join into syllables.
        return (c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF);
    default:
        return true;
    }
}
} // namespace

struct TextWidths::Char
{
    double alone = Unmeasured;
    // What it counts for: its width alone, or beside a letter of a script
    // where it is drawn wider there.
    double width = 0;
    // A mark or an invisible sign, which joins the characters around it and
    // lets kerning reach across it, a tab, as wide as its place makes it, or
    // a letter unknown to the bound (unknownToTheBound): a text that holds
    // it is measured whole.
    bool whole = false;
    // After each letter of Letters: the width of the letter and the sign.
    std::array<double, LetterCount> afterLetter{};
};

struct TextWidths::Tables
{
    explicit Tables(const QFontMetricsF &metrics) : fm(metrics), asciiPairs(128 * 128, Unmeasured)
    {
        for (int i = 0; i < LetterCount; ++i) letterWidths[i] = fm.horizontalAdvance(textOf(Letters[i]));
    }

    // A sign of no script is measured in the run of each script, after a
    // letter (where it follows one) and before one (where it leads a text):
    // each measure is its width there plus what the letter kerns with it;
    // the pairs after a letter take that kerning out again (measurePair).
    Char measure(char32_t c) const
    {
        Char info;
        info.alone = info.width = fm.horizontalAdvance(textOf(c));
        switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
        case QChar::Other_Control:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            info.whole = true;
            return info;
        default:
            break;
        }
        if (unknownToTheBound(c)) {
            info.whole = true;
            return info;
        }
        if (!takesScript(c)) return info;
        for (int i = 0; i < LetterCount; ++i) {
            const QString letter = textOf(Letters[i]);
            info.afterLetter[i] = fm.horizontalAdvance(letter + textOf(c));
            info.width = std::max(info.width, info.afterLetter[i] - letterWidths[i]);
            info.width = std::max(info.width, fm.horizontalAdvance(textOf(c) + letter) - letterWidths[i]);
        }
        return info;
    }

    // What drawing the pair together adds to its two signs (0 when it
    // narrows them): as the pair stands alone, and for two signs of no
    // script, in the run of each script.
    double measurePair(char32_t a, const Char &first, char32_t b, const Char &second) const
    {
        double added = fm.horizontalAdvance(textOf(a) + textOf(b)) - first.alone - second.alone;
        if (takesScript(a) && takesScript(b)) {
            for (int i = 0; i < LetterCount; ++i) {
                const double together = fm.horizontalAdvance(textOf(Letters[i]) + textOf(a) + textOf(b));
                added = std::max(added, together - first.afterLetter[i] - (second.afterLetter[i] - letterWidths[i]));
            }
        }
        return std::max(0.0, added);
    }

    QFontMetricsF fm;
    std::array<double, LetterCount> letterWidths{};
    std::array<Char, 128> ascii;
    std::vector<double> asciiPairs;
    QHash<char32_t, Char> chars;
    QHash<quint64, double> pairs;
};

TextWidths::TextWidths(const QFont &font, const QPaintDevice *device)
{
    // What is measured belongs to the font as drawn: its families (fallbacks
    // included), size and style, and the resolution it is drawn at.
    int dpi = device ? device->logicalDpiY() : 0;
    if (!device && qGuiApp && QGuiApplication::primaryScreen())
        dpi = -int(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    const QString key = font.key() + QLatin1Char('|') + font.families().join(QLatin1Char(',')) + QLatin1Char('|') +
                        QString::number(dpi);
    thread_local QHash<QString, std::shared_ptr<Tables>> measured;
    std::shared_ptr<Tables> &tables = measured[key];
    if (!tables) tables = std::make_shared<Tables>(device ? QFontMetricsF(font, device) : QFontMetricsF(font));
    m_t = tables;
}

double TextWidths::exact(const QString &text)
{
    // A text measured whole for its bound is often asked for again at once.
    if (text != m_lastText || m_lastText.isNull()) {
        m_lastText = text;
        m_lastWidth = m_t->fm.horizontalAdvance(text);
    }
    return m_lastWidth;
}

inline const TextWidths::Char &TextWidths::asciiChar(uchar c)
{
    Char &info = m_t->ascii[c];
    if (std::isnan(info.alone)) info = m_t->measure(c);
    return info;
}

inline double TextWidths::asciiPair(uchar a, uchar b)
{
    double &added = m_t->asciiPairs[size_t(a) * 128 + b];
    if (std::isnan(added)) added = m_t->measurePair(a, asciiChar(a), b, asciiChar(b));
    return added;
}

const TextWidths::Char &TextWidths::charOf(char32_t c)
{
    if (c < 128) return asciiChar(uchar(c));
    auto it = m_t->chars.constFind(c);
    if (it == m_t->chars.constEnd()) it = m_t->chars.insert(c, m_t->measure(c));
    return *it;
}

double TextWidths::pair(char32_t a, char32_t b)
{
    if (a < 128 && b < 128) return asciiPair(uchar(a), uchar(b));
    const quint64 key = (quint64(a) << 32) | b;
    auto it = m_t->pairs.constFind(key);
    if (it != m_t->pairs.constEnd()) return *it;
    // Copies: measuring the second may grow the table the first lies in.
    const Char first = charOf(a), second = charOf(b);
    return *m_t->pairs.insert(key, m_t->measurePair(a, first, b, second));
}

double TextWidths::bound(const QString &text)
{
    QVarLengthArray<char32_t, 64> chars;
    double width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A pair of surrogates is one character; a lone one stands for itself.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        const Char &info = charOf(c);
        if (info.whole) return exact(text);
        width += info.width;
        chars.append(c);
    }
    for (qsizetype i = 1; i < chars.size(); ++i) width += pair(chars[i - 1], chars[i]);
    return width;
}

bool TextWidths::asciiBound(const char *text, qsizetype size, double *out)
{
    double width = 0;
    bool whole = false;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = uchar(text[i]);
        if (c >= 128) return false;
        const Char &info = asciiChar(c);
        whole = whole || info.whole;
        width += info.width;
    }
    if (whole) {
        *out = exact(QString::fromLatin1(text, size));
        return true;
    }
    for (qsizetype i = 1; i < size; ++i) width += asciiPair(uchar(text[i - 1]), uchar(text[i]));
    *out = width;
    return true;
}
