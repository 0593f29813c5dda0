/*
 * Formats values and does date arithmetic by the rules of Jet's Format, DateDiff, DateAdd and Str.
 * Arguments come in as variants and are first read as a number by toNumber or as a date by
 * DateUtil::Parse. What cannot be read gives a null result, except in Format, which hands back the
 * value's own text. Format picks number or date handling from the pattern, not from the type of
 * the value. DateDiff mostly counts calendar boundaries crossed, for which it turns both dates
 * into running numbers and subtracts them.
 */
#include "core/JetFunctions.h"

#include "core/DateUtil.h"
#include "core/Rounding.h"

#include <cmath>

namespace {
// False for null, with *out untouched, and for text that is not wholly a number. Text is read with
// '.' as the decimal point and no grouping, so " 12.5 " gives 12.5 but "1,234" fails.
bool toNumber(const QVariant &v, double *out)
{
    if (v.isNull()) return false;
    bool ok = false;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        *out = v.toDouble(&ok);
        return ok;
    default:
        *out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
}

// One character outside the four, as in "yyyy-mm-dd", sends the pattern to the date side; so does
// an empty pattern.
bool isNumberPattern(const QString &p)
{
    if (p.isEmpty()) return false;
    for (QChar c : p)
        if (c != QLatin1Char('#') && c != QLatin1Char('0') && c != QLatin1Char('.') && c != QLatin1Char(','))
            return false;
    return true;
}

// Rounds first, then shapes the digits as text. For 1234.5 and "#,##0.00" the two characters after
// the point ask for 2 decimals, giving "1234.50"; the integer part "1234" then becomes "1,234" and
// the result "1,234.50".
QString formatNumber(double x, const QString &pattern)
{
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString intPattern = point < 0 ? pattern : pattern.left(point);
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    QString text = Rounding::DecimalText(x, decimals, Rounding::Tie::HalfAwayFromZero);

    // The sign is set aside so that padding and grouping see digits only; otherwise -123 would be
    // grouped as "-,123".
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) text.remove(0, 1);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? text : text.left(dot);
    const QString fracPart = dot < 0 ? QString() : text.mid(dot);

    const int minIntDigits = int(intPattern.count(QLatin1Char('0')));
    // Without a '0' before the point a lone zero is dropped: 0.5 under "#.00" gives ".50".
    if (intPart == QLatin1String("0") && minIntDigits == 0) intPart.clear();
    while (intPart.size() < minIntDigits) intPart.prepend(QLatin1Char('0'));
    if (intPattern.contains(QLatin1Char(','))) {
        // Works from the right, so an insertion does not shift the places still to come: "1234567"
        // gets commas at 4 and then 1. Stopping above 0 keeps "123" free of a leading comma.
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, QLatin1Char(','));
    }
    return (negative ? QStringLiteral("-") : QString()) + intPart + fracPart;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Reads the pattern as runs of one repeated letter, whose length picks the form. Letters match
// without case, but literal text is copied from the pattern as written. The date must be valid,
// since the weekday name is looked up by its day number.
QString formatDate(const QDate &d, const QTime &tm, const QString &pattern)
{
    static const char16_t *const WeekdayNames[] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                                   u"星期五", u"星期六", u"星期日"};
    QString out;
    const QString p = pattern.toLower();
    QChar lastToken; // the letter of the last date/time token, for 'm' after 'h'
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i];
        qsizetype run = 1;
        while (i + run < p.size() && p[i + run] == c) ++run;
        const QString original = pattern.mid(i, run);
        i += run;
        switch (c.unicode()) {
        case 'y':
            // For 2024-03-05, "yyyy" gives 2024, "yy" gives 24 and a single "y" the day of the
            // year, 65.
            if (run >= 3) out += QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
            else if (run == 2) out += twoDigits(d.year() % 100);
            else out += QString::number(d.dayOfYear());
            break;
        case 'm':
            // In "hh:mm" the run after the hour means minutes; in "yyyy-mm" it means the month.
            // Three or more letters are the month even after an hour.
            if (lastToken == QLatin1Char('h') && run <= 2)
                out += run == 2 ? twoDigits(tm.minute()) : QString::number(tm.minute());
            else if (run == 2) out += twoDigits(d.month());
            else if (run == 1) out += QString::number(d.month());
            else out += QString::number(d.month()) + QStringLiteral("月");
            break;
        case 'd':
            if (run == 2) out += twoDigits(d.day());
            else if (run == 1) out += QString::number(d.day());
            else out += QString::fromUtf16(WeekdayNames[d.dayOfWeek() - 1]);
            break;
        case 'h':
            out += run >= 2 ? twoDigits(tm.hour()) : QString::number(tm.hour());
            break;
        case 'n':
            out += run >= 2 ? twoDigits(tm.minute()) : QString::number(tm.minute());
            break;
        case 's':
            out += run >= 2 ? twoDigits(tm.second()) : QString::number(tm.second());
            break;
        case 'q':
            out += QString::number((d.month() - 1) / 3 + 1);
            break;
        case 'w':
            out += QString::number(d.dayOfWeek() % 7 + 1); // 1 = Sunday
            break;
        default:
            out += original;
            // Skips the update of lastToken, so the ':' in "hh:mm" does not hide the hour from the
            // 'm' after it.
            continue;
        }
        lastToken = c;
    }
    return out;
}

qint64 secondsSinceEpoch(const QDate &d, const QTime &t)
{
    // Counted on the wall clock (days * 86400 + time), as Jet does.
    static const QDate epoch(1899, 12, 30);
    // Milliseconds are dropped. Before the epoch the days are negative while the time still adds
    // forward: 1899-12-29 23:00 is -86400 + 82800 = -3600.
    return epoch.daysTo(d) * 86400 + t.msecsSinceStartOfDay() / 1000;
}

// C++ division rounds toward zero, which would put the hours on both sides of the epoch under one
// number: -1800 / 3600 is 0, but here -1, so 23:30 to 00:30 across the epoch counts as one hour
// boundary.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Counts from 0, so that year * 4 + quarter runs on without a gap: the last quarter of 2023 is
// 8095, the first of 2024 is 8096.
int quarter(const QDate &d)
{
    return (d.month() - 1) / 3;
}
} // namespace

QVariant Jet::Format(const QVariant &value, const QString &pattern)
{
    if (value.isNull()) return {};
    const QString p = pattern.trimmed();
    if (isNumberPattern(p)) {
        double x = 0;
        if (!toNumber(value, &x)) return value.toString();
        // Blanks around a number pattern are literal text ('##0.00 ').
        const qsizetype at = pattern.indexOf(p);
        return QString(pattern.left(at) + formatNumber(x, p) + pattern.mid(at + p.size()));
    }
    const QDateTime t = DateUtil::Parse(value);
    if (!t.isValid()) return value.toString();
    // Takes the untrimmed pattern, so blanks around it are copied as literal text.
    return formatDate(t.date(), t.time(), pattern);
}

// Does not check the date, unlike Format; the caller must pass a valid one.
QString Jet::FormatDate(const QDate &day, const QTime &time, const QString &pattern)
{
    return formatDate(day, time, pattern);
}

QVariant Jet::DateDiff(const QString &intervalText, const QVariant &v1, const QVariant &v2)
{
    const QDateTime t1 = DateUtil::Parse(v1);
    const QDateTime t2 = DateUtil::Parse(v2);
    if (!t1.isValid() || !t2.isValid()) return {};
    return DateDiff(intervalText, t1.date(), t1.time(), t2.date(), t2.time());
}

// The result is the second date less the first, negative when the second is earlier. From
// 2023-12-31 to 2024-01-01 is one year, one quarter and one month, though only a day has passed.
// The times matter only for "h", "n" and "s"; an unknown interval gives null.
QVariant Jet::DateDiff(const QString &intervalText, const QDate &d1, const QTime &tm1, const QDate &d2,
                       const QTime &tm2)
{
    const QString interval = intervalText.trimmed().toLower();
    if (interval == QLatin1String("yyyy")) return d2.year() - d1.year();
    if (interval == QLatin1String("q")) return (d2.year() * 4 + quarter(d2)) - (d1.year() * 4 + quarter(d1));
    if (interval == QLatin1String("m")) return (d2.year() * 12 + d2.month()) - (d1.year() * 12 + d1.month());
    if (interval == QLatin1String("d") || interval == QLatin1String("y")) return d1.daysTo(d2);
    // Whole spans of seven days, unlike "ww" below: Saturday 2024-03-02 to Sunday 2024-03-03 is 0
    // here and 1 there.
    if (interval == QLatin1String("w")) return d1.daysTo(d2) / 7;
    if (interval == QLatin1String("ww")) {
        // Sundays crossed: weeks counted from a Sunday.
        static const QDate sunday(1899, 12, 31);
        return floorDiv(sunday.daysTo(d2), 7) - floorDiv(sunday.daysTo(d1), 7);
    }
    const qint64 s1 = secondsSinceEpoch(d1, tm1), s2 = secondsSinceEpoch(d2, tm2);
    if (interval == QLatin1String("h")) return floorDiv(s2, 3600) - floorDiv(s1, 3600);
    if (interval == QLatin1String("n")) return floorDiv(s2, 60) - floorDiv(s1, 60);
    if (interval == QLatin1String("s")) return s2 - s1;
    return {};
}

QVariant Jet::DateAdd(const QString &intervalText, const QVariant &nValue, const QVariant &v)
{
    const QDateTime t = DateUtil::Parse(v);
    double nd = 0;
    if (!t.isValid() || !toNumber(nValue, &nd)) return {};
    // The count is made whole before use. Weeks, hours and minutes widen it to 64 bits before
    // multiplying, as 600000 hours are 2160000000 seconds, more than an int holds.
    const int n = int(Rounding::JetRound(nd, 0));
    const QString interval = intervalText.trimmed().toLower();
    QDateTime r;
    // Years, quarters and months move the date alone and keep the time; a day the target month
    // lacks becomes its last day, so 2024-01-31 plus one month is 2024-02-29. "w" adds single days
    // here, although DateDiff counts sevens for it.
    if (interval == QLatin1String("yyyy")) r = QDateTime(t.date().addYears(n), t.time());
    else if (interval == QLatin1String("q")) r = QDateTime(t.date().addMonths(3 * n), t.time());
    else if (interval == QLatin1String("m")) r = QDateTime(t.date().addMonths(n), t.time());
    else if (interval == QLatin1String("d") || interval == QLatin1String("y") || interval == QLatin1String("w"))
        r = QDateTime(t.date().addDays(n), t.time());
    else if (interval == QLatin1String("ww")) r = QDateTime(t.date().addDays(7 * qint64(n)), t.time());
    else if (interval == QLatin1String("h")) r = t.addSecs(3600 * qint64(n));
    else if (interval == QLatin1String("n")) r = t.addSecs(60 * qint64(n));
    else if (interval == QLatin1String("s")) r = t.addSecs(n);
    else return {};
    return DateUtil::ToDb(r);
}

QVariant Jet::Str(const QVariant &value)
{
    double x = 0;
    if (!toNumber(value, &x)) return {};
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives 0.3. Very large or
    // small values come out with an exponent, which keeps its leading digit and gets a capital E.
    QString text = QString::number(x, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        text = text.toUpper();
    } else {
        // The zero before the point is dropped, so 0.5 ends as " .5" and -0.5 as "-.5"; plain "0"
        // has no point and stays.
        if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
        else if (text.startsWith(QLatin1String("-0."))) text.remove(1, 1);
    }
    // A blank holds the place of the sign, so 12 gives " 12".
    if (!text.startsWith(QLatin1Char('-'))) text.prepend(QLatin1Char(' '));
    return text;
}
