#pragma once
#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QList>
#include <QString>

// Text helpers shared by every subsystem. Pure functions, safe on any thread.

// Flags of HzToPinyin, combinable.
namespace PinyinFlag {
enum : int {
    Whole = 1,       // whole syllables (else initials only)
    MarkUnknown = 2, // a character without reading gives "?" (else nothing)
    KeepOthers = 4,  // keep every other character (else only digits and letters)
};
} // namespace PinyinFlag

// The pinyin of `text`, at most `maxLength` characters. The text is read as
// GBK: a Chinese character gives its syllable or initial in upper case, the
// full-width forms of row 0xA3 their ASCII character (case kept), the circled
// and bracketed numbers of row 0xA2 their digits, Greek letters a Latin
// transcription. ASCII is upper-cased. Characters that GBK cannot encode
// count as "?" (an ASCII character, so only KeepOthers keeps them).
// Negative flags give an empty text.
QString HzToPinyin(const QString &text, int flags, int maxLength);
// The same on text already encoded as GBK bytes.
QString HzToPinyinGbk(const QByteArray &gbk, int flags, int maxLength);

// The pinyin short code: upper-case initials, "?" for a character without
// reading, digits and letters kept, other characters dropped.
// HzToPinyin(text, MarkUnknown, 255).
QString GetPYCode(const QString &text);

// The date of a text "yyyy-MM-dd" (month and day may have one digit; blanks
// around it are ignored) at 00:00; the clock's current date and time when the
// text is not such a date.
QDateTime StrToDateYMD(const QString &text);

// Fills `parts` in order with the pieces of `text` between `separator`s;
// pieces beyond the parts are ignored, parts beyond the pieces are cleared.
// A text ending in the separator gives an empty last piece; an empty text an
// empty first part.
void SplitStr(const QString &text, const QList<QString *> &parts, QChar separator);

// The check of a typed number cell: after trimming blanks, false when the
// first character is not a digit or the second is neither a digit nor ".";
// later characters are not looked at, so "12abc" passes, and an empty text
// passes too. A passing text is not yet a number: read it with NumTextValue.
bool IsNumText(const QString &text);

// The value of a number cell's text: the whole text (blanks trimmed) read as a
// decimal number with "." as the point; `fallback` when it is empty, not a
// number throughout ("12abc") or not finite.
double NumTextValue(const QString &text, double fallback = 0);

// A typed text for LIKE ... ESCAPE '\\': its own "%", "_" and "\\" match
// themselves. LikeContains matches the text anywhere ("%" before and after),
// LikeStartsWith at the start ("%" after).
QString LikeEscaped(const QString &text);
QString LikeContains(const QString &text);
QString LikeStartsWith(const QString &text);
