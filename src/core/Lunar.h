#pragma once
#include <QDate>
#include <QString>

// The Chinese lunar calendar, for lunar birthdays: the lunar month and day of
// a solar date, as the published calendar gives them. Supported are the solar
// dates from 1900-01-31 (the first day of lunar year 1900) to 2100-12-31;
// every other date is outside the supported years.
namespace Lunar {
inline const QDate FirstDay{1900, 1, 31};
inline const QDate LastDay{2100, 12, 31};
} // namespace Lunar

struct LunarDate
{
    int month = 0;     // 1..12
    int day = 0;       // 1..30
    bool leap = false; // the month is the leap month that follows `month`
};

// False for an invalid date or one outside the supported years; otherwise
// true with the lunar month, day and leap flag in `out`.
bool SolarToLunar(int year, int month, int day, LunarDate &out);

// The lunar day 1..30 of the date, 0 outside the supported years.
int LunarDayOf(int year, int month, int day);

// The lunar month 1..12 of the date, negative for a leap month, 0 outside the
// supported years.
int LunarMonthOf(int year, int month, int day);

// "MM-DD", the lunar month and day to compare with a stored lunar birthday as
// "mm-dd" (a leap month gives its month's number); "00-00" outside the
// supported years, which matches no birthday.
QString SolarToLunarMD(const QDate &date);
