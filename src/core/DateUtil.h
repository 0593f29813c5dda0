#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <utility>

// Dates are stored as local-time text "yyyy-MM-dd HH:mm:ss": date-only values
// at 00:00:00, time-only values on the fixed day 1899-12-30.
namespace DateUtil {
inline const QString DbFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
inline const QDate TimeOnlyDay{1899, 12, 30};

QString ToDb(const QDateTime &when);
QString ToDb(const QDate &day);
QString ToDbTime(const QTime &time);
// The clock's now as stored text: what MDATE and RU_DATE get.
QString NowText();

// Reads a stored or typed date: "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
// "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy/MM/dd", a time "HH:mm[:ss]", or a
// QDate/QDateTime. Invalid for anything else.
QDateTime Parse(const QVariant &value);

// What Parse reads, as stored text (ToDb); empty when Parse reads nothing.
QString StoredText(const QVariant &value);

// The day of a date typed into a date cell or box: what Parse reads (a time
// alone is no day), also "yyyy.M.d", "yyyyMMdd" and "yyyy年M月d日" (as dates
// are shown). Invalid for anything else.
QDate TypedDay(const QVariant &typed);
// What a date cell says when the text typed into it is not a date; the cell
// keeps its value.
inline const QString BadDateText = QStringLiteral("日期格式错误。");
// The exclusive end of a range whose last day is `last`: the start of the
// next day as stored text. The text form ends with the year 9999, and
// "10000-01-01" would sort before every stored date, so the end of
// 9999-12-31 is EndOfText, which sorts after every time of that day.
// Empty for an invalid day.
QString DayEnd(const QDate &last);
inline const QString EndOfText = QStringLiteral("9999-12-31 24:00:00");
// The last day the text form holds.
inline const QDate LastDay{9999, 12, 31};
// The refusal of a period whose day or month is no valid date.
inline const QString InvalidDateText = QStringLiteral("日期错误，请重新选择日期。");

// The half-open range of one day: col >= first AND col < second.
std::pair<QString, QString> DayRange(const QDate &day);
// Of a month (1st of the month to the 1st of the next).
std::pair<QString, QString> MonthRange(int year, int month);

// "YYYY年MM月DD日", as dates are shown on screen.
QString Caption(const QDate &day);
} // namespace DateUtil
