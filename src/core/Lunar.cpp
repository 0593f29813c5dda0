/*
 * Finds the lunar year holding a solar date in a table sorted by first day, then walks that year's
 * month lengths; the other functions wrap this search and differ in how they report failure and
 * leap months.
 */
#include "core/Lunar.h"

#include "core/LunarData.h"

#include <algorithm>

bool SolarToLunar(int year, int month, int day, LunarDate &out)
{
    out = {};
    const QDate date(year, month, day);
    if (!date.isValid() || date < Lunar::FirstDay || date > Lunar::LastDay) return false;

    // The lunar year: the last one that starts on or before the date.
    const qint64 jd = date.toJulianDay();
    const auto *begin = std::begin(LunarData::Years);
    const auto *end = std::end(LunarData::Years);
    // upper_bound gives the first year that starts after the date, so the row before it holds the
    // date. The FirstDay check above keeps the step back inside the table.
    const auto *row =
        std::upper_bound(begin, end, jd, [](qint64 d, const LunarData::Year &y) { return d < y.firstDay; }) -
        1;

    int offset = int(jd - row->firstDay);
    const int months = row->leapMonth ? 13 : 12;
    for (int i = 0; i < months; ++i) {
        const int length = (row->bigMonths >> i) & 1 ? 30 : 29;
        if (offset < length) {
            // Months in order: 1 .. leap, the leap month, leap + 1 .. 12.
            const int leap = row->leapMonth;
            // With leap = 4, i = 3 gives month 4, i = 4 gives month 4 again with the leap flag,
            // and i = 5 gives month 5.
            out.month = (leap == 0 || i < leap) ? i + 1 : i;
            out.leap = leap != 0 && i == leap;
            out.day = offset + 1;
            return true;
        }
        offset -= length;
    }
    return false; // not reached: the table covers every supported date
}

int LunarDayOf(int year, int month, int day)
{
    LunarDate l;
    return SolarToLunar(year, month, day, l) ? l.day : 0;
}

int LunarMonthOf(int year, int month, int day)
{
    LunarDate l;
    if (!SolarToLunar(year, month, day, l)) return 0;
    return l.leap ? -l.month : l.month;
}

QString SolarToLunarMD(const QDate &date)
{
    LunarDate l;
    if (!date.isValid() || !SolarToLunar(date.year(), date.month(), date.day(), l))
        return QStringLiteral("00-00");
    return QStringLiteral("%1-%2").arg(l.month, 2, 10, QLatin1Char('0')).arg(l.day, 2, 10, QLatin1Char('0'));
}
