/*
 * Turns dates and times into the text the database stores and reads them back from variants. Parse
 * is the common reader: it tries the strict field reader behind StoredForms::ReadDate first, then
 * slower lists of formats, and StoredText and TypedDay build on its result. A time without a day
 * is carried on TimeOnlyDay in both directions. Ranges are pairs of stored texts whose second text
 * is exclusive, so they compare as text.
 */
#include "core/DateUtil.h"

#include "core/Clock.h"
#include "core/StoredForms.h"

QString DateUtil::ToDb(const QDateTime &when)
{
    return when.toString(DbFormat);
}

// Uses the first moment of the day that exists locally, which is later than 00:00:00 where a clock
// change skips midnight.
QString DateUtil::ToDb(const QDate &day)
{
    return day.startOfDay().toString(DbFormat);
}

QString DateUtil::ToDbTime(const QTime &time)
{
    return QDateTime(TimeOnlyDay, time).toString(DbFormat);
}

QString DateUtil::NowText()
{
    // NOW() asks on every row of a statement: the text of a second is made once.
    thread_local QDate day;
    // One cache per thread, so no lock is needed.
    thread_local QTime time;
    thread_local QString text;
    const QDateTime now = Clock::now();
    if (now.date() != day || now.time() != time || text.isEmpty()) {
        day = now.date();
        time = now.time();
        text = ToDb(now);
    }
    return text;
}

QDateTime DateUtil::Parse(const QVariant &value)
{
    if (value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QTime:
        return QDateTime(TimeOnlyDay, value.toTime());
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    // The stored form, by far the most common, read field by field; a local
    // time the clocks skip (a daylight-saving gap) takes the general way.
    QDate day;
    QTime time;
    if (StoredForms::ReadDate(text, &day, &time)) {
        // A day alone comes back from ReadDate with time 00:00:00. If midnight is skipped that
        // day, startOfDay gives a later time, the comparison below fails and the date formats
        // further down decide.
        const QDateTime when = text.size() == 10 ? day.startOfDay() : QDateTime(day, time);
        if (when.isValid() && when.date() == day && when.time() == time) return when;
    }
    static const QString DateTimeForms[] = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm"),
        QStringLiteral("yyyy/MM/dd HH:mm:ss"),
    };
    for (const QString &form : DateTimeForms) {
        const QDateTime t = QDateTime::fromString(text, form);
        if (t.isValid()) return t;
    }
    // "2024-3-5" has 8 characters, so ReadDate refuses it; "yyyy-M-d" matches here and gives the
    // start of 2024-03-05.
    for (const QString &form : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/MM/dd"),
                                QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d")}) {
        const QDate d = QDate::fromString(text, form);
        if (d.isValid()) return d.startOfDay();
    }
    for (const QString &form : {QStringLiteral("HH:mm:ss"), QStringLiteral("H:mm:ss"), QStringLiteral("HH:mm")}) {
        const QTime t = QTime::fromString(text, form);
        if (t.isValid()) return QDateTime(TimeOnlyDay, t);
    }
    return {};
}

QString DateUtil::StoredText(const QVariant &value)
{
    // A text already in the full stored form is its own result, unless its
    // local time does not exist.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        QDate day;
        QTime time;
        // Only the 19-character form is returned as it stands; a 10-character day goes through
        // Parse and ToDb to gain its time.
        if (text.size() == 19 && StoredForms::ReadDate(text, &day, &time)) {
            const QDateTime when(day, time);
            if (when.isValid() && when.date() == day && when.time() == time) return text;
        }
    }
    const QDateTime when = Parse(value);
    return when.isValid() ? ToDb(when) : QString();
}

// A time alone names no day: Parse puts it on TimeOnlyDay, which gives an invalid date here unless
// the caller passed a real QDate. The extra formats below are accepted only here, so StoredText
// does not take "20240305".
QDate DateUtil::TypedDay(const QVariant &typed)
{
    const QDateTime when = Parse(typed);
    if (when.isValid()) return when.date() == TimeOnlyDay && typed.typeId() != QMetaType::QDate ? QDate() : when.date();
    const QString text = typed.toString().trimmed();
    for (const QString &format : {QStringLiteral("yyyy.M.d"), QStringLiteral("yyyyMMdd"), QStringLiteral("yyyy年M月d日")}) {
        const QDate day = QDate::fromString(text, format);
        if (day.isValid()) return day;
    }
    return {};
}

namespace {
template <typename Char>
bool readStored(const Char *s, qsizetype size, QDate *day, QTime *time)
{
    // Checked first, since the fixed positions read below rely on it. The results are written only
    // after every check, so a refused text leaves them untouched.
    if (size != 10 && size != 19) return false;
    // Gives -1 at the first character that is not an ASCII digit; the range checks of the callers
    // refuse it.
    auto number = [s](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i) {
            const auto c = s[i];
            if (c < Char('0') || c > Char('9')) return -1;
            n = n * 10 + int(c - Char('0'));
        }
        return n;
    };
    if (s[4] != Char('-') || s[7] != Char('-')) return false;
    const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (y < 1 || m < 0 || d < 0 || !QDate::isValid(y, m, d)) return false;
    int h = 0, n = 0, sec = 0;
    if (size == 19) {
        if (s[10] != Char(' ') || s[13] != Char(':') || s[16] != Char(':')) return false;
        h = number(11, 2);
        n = number(14, 2);
        sec = number(17, 2);
        if (!QTime::isValid(h, n, sec)) return false;
    }
    *day = QDate(y, m, d);
    *time = QTime(h, n, sec);
    return true;
}
} // namespace

bool StoredForms::ReadDate(QStringView text, QDate *day, QTime *time)
{
    return readStored(text.utf16(), text.size(), day, time);
}

bool StoredForms::ReadDate(const char *utf8, qsizetype size, QDate *day, QTime *time)
{
    return readStored(utf8, size, day, time);
}

// The exclusive end of a range: for 2024-03-05, the stored start of 2024-03-06. From LastDay on it
// is EndOfText, and an invalid day gives an empty text.
QString DateUtil::DayEnd(const QDate &last)
{
    if (!last.isValid()) return {};
    return last >= LastDay ? EndOfText : ToDb(last.addDays(1));
}

std::pair<QString, QString> DateUtil::DayRange(const QDate &day)
{
    return {ToDb(day), DayEnd(day)};
}

// February 2024 runs from the start of 02-01 to the start of 03-01: the last day, 02-29, goes
// through DayEnd so that the LastDay rule holds here too.
std::pair<QString, QString> DateUtil::MonthRange(int year, int month)
{
    const QDate first(year, month, 1);
    return {ToDb(first), DayEnd(first.addMonths(1).addDays(-1))};
}

QString DateUtil::Caption(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy年MM月dd日"));
}
