/*
 * Turns text into forms used for lookup and entry: Pinyin codes, dates, split fields, numbers and
 * LIKE patterns. The Pinyin path encodes the text as GBK, walks it byte by byte and picks a table
 * or rule by lead byte. The parsers report no errors: text that does not fit yields the current
 * time, an empty piece or the caller's fallback.
 */
#include "core/TextUtil.h"

#include "core/Clock.h"
#include "core/PinyinData.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringEncoder>

#include <cmath>

namespace {

bool isAsciiDigit(uint c)
{
    return c >= '0' && c <= '9';
}
bool isAsciiAlnum(uint c)
{
    return isAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
QChar asciiUpper(uint c)
{
    return QChar(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// Row 0xA2: the number that a trail byte's character stands for, 0 for none.
int rowA2Number(uint trail)
{
    struct Run
    {
        uint first, last;
    };
    // ⅰ..ⅹ, ⒈..⒛, ⑴..⒇, ①..⑩, ㈠..㈩, Ⅰ..Ⅻ
    static constexpr Run Runs[] = {{0xA1, 0xAA}, {0xB1, 0xC4}, {0xC5, 0xD8},
                                   {0xD9, 0xE2}, {0xE5, 0xEE}, {0xF1, 0xFC}};
    // Each run counts from 1 at its first trail byte: 0xC5 gives 1, and 0xFC in the last run gives
    // 0xFC - 0xF1 + 1 = 12.
    for (const Run &run : Runs)
        if (trail >= run.first && trail <= run.last) return int(trail - run.first) + 1;
    return 0;
}

// Row 0xA6: the 24 Greek letters, capitals from trail 0xA1, small letters from 0xC1.
const char *greek(uint trail)
{
    static constexpr const char *Letters[24] = {"a", "b", "g", "d", "e",  "z",  "e",  "th",
                                                "i", "k", "l", "m", "n",  "x",  "o",  "p",
                                                "r", "s", "t", "u", "ph", "kh", "ps", "o"};
    if (trail >= 0xA1 && trail <= 0xB8) return Letters[trail - 0xA1];
    if (trail >= 0xC1 && trail <= 0xD8) return Letters[trail - 0xC1];
    return nullptr;
}

const char *syllable(uint lead, uint trail)
{
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) return nullptr;
    // The index table is one flat array, a row of TrailCount entries per lead byte from 0x81, each
    // row starting at trail 0x40. An entry of 0 means no syllable, so the range check above must
    // come first to keep the index inside the table.
    const int entry = int(lead - 0x81) * PinyinData::TrailCount + int(trail - 0x40);
    const int number = PinyinData::CharIndex[entry];
    return number > 0 ? PinyinData::Syllables[number] : nullptr;
}

} // namespace

QString HzToPinyinGbk(const QByteArray &gbk, int flags, int maxLength)
{
    if (flags < 0 || maxLength <= 0) return {};
    const bool whole = flags & PinyinFlag::Whole;
    const bool markUnknown = flags & PinyinFlag::MarkUnknown;
    const bool keepOthers = flags & PinyinFlag::KeepOthers;

    QString out;
    const qsizetype n = gbk.size();
    // Reading past the end gives 0, which is below 0x40, so a lead byte at the very end takes the
    // single-byte branch.
    auto byteAt = [&](qsizetype i) -> uint { return i < n ? static_cast<unsigned char>(gbk[i]) : 0u; };
    auto unknown = [&] {
        if (markUnknown) out += QLatin1Char('?');
    };

    for (qsizetype i = 0; i < n && out.size() < maxLength;) {
        const uint lead = byteAt(i);
        const uint trail = byteAt(i + 1);
        if (lead < 0x81 || trail < 0x40) {
            // A single byte: ASCII, the euro sign 0x80, or a lead byte with no trail.
            if (lead < 0x80) {
                if (keepOthers || isAsciiAlnum(lead)) out += asciiUpper(lead);
            } else if (lead == 0x80 && keepOthers) {
                out += QChar(0x20AC);
            }
            // Only the lead is consumed, so a byte that cannot be a trail is read again as a
            // character of its own: 0xB0 followed by "1" drops 0xB0 and still yields "1".
            i += 1;
            continue;
        }
        i += 2;
        switch (lead) {
        case 0xA2:
            if (trail > 0xA0) {
                if (const int number = rowA2Number(trail)) out += QString::number(number);
            } else {
                unknown();
            }
            break;
        case 0xA3: {
            // Full-width forms of the printable ASCII characters, case kept.
            const uint c = trail - 0x80;
            // Trail 0xE1 gives 0x61, "a". A trail below 0x80 wraps round to a huge unsigned number
            // and fails the range check, so it adds nothing.
            if (c >= 0x21 && c <= 0x7E && (keepOthers || isAsciiAlnum(c))) out += QChar(c);
            break;
        }
        case 0xA6:
            if (const char *letters = greek(trail))
                out += QString::fromLatin1(letters).toUpper();
            else
                unknown();
            break;
        default:
            if (const char *s = syllable(lead, trail)) {
                // Without Whole only the syllable's first letter is taken; the Greek names above
                // are written in full either way.
                out += whole ? QString::fromLatin1(s).toUpper() : QString(asciiUpper(uint(s[0])));
            } else {
                unknown();
            }
        }
    }
    // The loop tests the length only before each character, so a whole syllable or a two-digit
    // number can overshoot and is cut here.
    return out.left(maxLength);
}

QString HzToPinyin(const QString &text, int flags, int maxLength)
{
    // Characters that GBK cannot encode become "?".
    thread_local QStringEncoder gbk("GBK", QStringConverter::Flag::Stateless);
    const QByteArray bytes = gbk.encode(text);
    return HzToPinyinGbk(bytes, flags, maxLength);
}

QString GetPYCode(const QString &text)
{
    return HzToPinyin(text, PinyinFlag::MarkUnknown, 255);
}

QDateTime StrToDateYMD(const QString &text)
{
    static const QRegularExpression Ymd(QStringLiteral("^\\s*([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})\\s*$"));
    const QRegularExpressionMatch m = Ymd.match(text);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // The pattern admits impossible days such as 2024-02-30; these fall through to the current
        // time, while a valid date gives the start of its day.
        if (date.isValid()) return date.startOfDay();
    }
    return Clock::now();
}

void SplitStr(const QString &text, const QList<QString *> &parts, QChar separator)
{
    const QStringList pieces = text.split(separator);
    // Targets beyond the last piece are cleared, so no old text survives; surplus pieces are
    // dropped, and a null pointer skips its piece. "a,b" split at the comma into three targets
    // gives "a", "b" and "".
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (parts[i]) *parts[i] = i < pieces.size() ? pieces[i] : QString();
}

namespace {
// Blanks are the control characters and the space, as a typed cell holds them.
QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && s.front().unicode() <= ' ')
        s = s.sliced(1);
    while (!s.isEmpty() && s.back().unicode() <= ' ')
        s.chop(1);
    return s;
}
} // namespace

bool IsNumText(const QString &text)
{
    const QStringView s = trimBlanks(text);
    if (s.isEmpty()) return true;
    if (!isAsciiDigit(s[0].unicode())) return false;
    // Only the first two characters are looked at: "1x" and "-5" are refused, "12x" passes.
    // NumTextValue checks the whole text.
    if (s.size() >= 2 && !isAsciiDigit(s[1].unicode()) && s[1] != QLatin1Char('.')) return false;
    return true;
}

double NumTextValue(const QString &text, double fallback)
{
    const QStringView s = trimBlanks(text);
    if (s.isEmpty()) return fallback;
    // Plain decimals only: no group separators, exponents, signs other than a leading one.
    static const QRegularExpression Plain(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!Plain.match(s.toString()).hasMatch()) return fallback;
    bool ok = false;
    const double value = QLocale::c().toDouble(s, &ok);
    // A long enough run of digits matches the pattern yet exceeds a double's range, and then the
    // fallback is returned.
    return ok && std::isfinite(value) ? value : fallback;
}

QString LikeEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        // The backslash is escaped too, or one in the text would act on the character after it:
        // "5%_" becomes "5\%\_". SQLite's LIKE has no escape character by default, so the query
        // must name it with ESCAPE.
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_')) out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

QString LikeContains(const QString &text)
{
    // The outer signs are added after escaping and stay wildcards; an empty text gives "%%", which
    // matches any text.
    return QLatin1Char('%') + LikeEscaped(text) + QLatin1Char('%');
}

QString LikeStartsWith(const QString &text)
{
    return LikeEscaped(text) + QLatin1Char('%');
}
