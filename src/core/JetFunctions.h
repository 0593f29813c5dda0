#pragma once
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

// The Jet functions that the program's statements use, with Jet's meaning.
// Database registers them on every connection; they are also callable here.
// A null argument gives a null result, as in Jet.
namespace Jet {
// FORMAT(value, pattern): date patterns ('yyyy-mm-dd', 'yyyy-mm', 'mm-dd',
// 'yyyy', 'hh:nn:ss', ...; 'm' right after an hour means minutes) and number
// patterns ('#0.00', '0', '#,##0.00'; ties away from zero; blanks around a
// number pattern are kept: '##0.00 ' gives "1.00 "). Patterns are
// matched case-insensitively. A value that is not a date under a date pattern
// (or not a number under a number pattern) comes back as text unchanged.
QVariant Format(const QVariant &value, const QString &pattern);
// FORMAT of a day and time under a date pattern, as read from stored text
// (the wall clock: no time zone is consulted).
QString FormatDate(const QDate &day, const QTime &time, const QString &pattern);

// DateDiff(interval, d1, d2): the number of interval boundaries crossed from
// d1 to d2 ('yyyy', 'q', 'm', 'y', 'd', 'w', 'ww', 'h', 'n', 's').
QVariant DateDiff(const QString &interval, const QVariant &d1, const QVariant &d2);
// The same between two days and times of the wall clock.
QVariant DateDiff(const QString &interval, const QDate &day1, const QTime &time1, const QDate &day2,
                  const QTime &time2);

// DateAdd(interval, n, d): n is rounded to a whole number (ties to even);
// adding months or years clamps to the month's end (2024-01-31 + 1 month is
// 2024-02-29). The result is stored date text.
QVariant DateAdd(const QString &interval, const QVariant &n, const QVariant &d);

// STR(number): a leading space for a positive number, "-" for a negative one,
// up to 15 significant digits without trailing zeros (" 42", " .5", "-1.25").
QVariant Str(const QVariant &value);
} // namespace Jet
