#pragma once
#include <QtGlobal>

// The lunar calendar from 1900-01-31 to 2100-12-31, generated into
// LunarData.cpp by tools/gen_lunar.js.
namespace LunarData {
inline constexpr int FirstYear = 1900;
inline constexpr int YearCount = 201; // lunar years 1900..2100

struct Year
{
    qint32 firstDay;   // Julian day number (QDate::toJulianDay) of the first day of the year
    quint16 bigMonths; // bit i set: the year's month i (0-based, leap month in its place) has 30 days
    quint8 leapMonth;  // the month that a leap month follows, 0 for none
};

extern const Year Years[YearCount];
} // namespace LunarData
