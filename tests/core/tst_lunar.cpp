// The lunar month and day of a solar date, for lunar birthdays.
#include "core/Lunar.h"
#include "support/TestSupport.h"

namespace {
// The first day of every lunar month of the range, as the calendar data was
// generated: "yyyy-MM-dd month", with " leap" for a leap month.
const char *const MonthStarts[] = {
#include "lunar_months.inc"
};
} // namespace

// The conversion is checked three ways: against hand-picked dates, against dates outside its
// range, and day by day over the whole range. The picked rows also exercise the helpers built
// beside SolarToLunar, which the full sweep leaves out.
class TestLunar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows gather the cases where a day or month count slips easily: leap months and the
    // months beside them, thirtieth days, new moons close to midnight, and both ends of the range.
    void solarToLunar_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("leap");
        QTest::addColumn<QString>("md");
        // Taking a QDate lets each row pass the date as a braced year, month, day. The md text is
        // plain ASCII, so fromLatin1 is enough.
        auto row = [](const char *name, QDate date, int month, int day, bool leap, const char *md) {
            QTest::newRow(name) << date << month << day << leap << QString::fromLatin1(md);
        };
        row("new year 2024", {2024, 2, 10}, 1, 1, false, "01-01");
        row("mid-autumn 2024", {2024, 9, 17}, 8, 15, false, "08-15");
        row("thirtieth, new year's eve", {2024, 2, 9}, 12, 30, false, "12-30");
        row("thirtieth before a leap month", {2023, 3, 21}, 2, 30, false, "02-30");
        // The day after 02-30 starts the leap month, which again counts as month 2 from day 1. The
        // leap month runs from March 22 to April 19, 10 + 19 = 29 days, so the next two rows
        // expect day 29 and then 3-1.
        row("leap 2 of 2023", {2023, 3, 22}, 2, 1, true, "02-01");
        row("last day of leap 2 of 2023", {2023, 4, 19}, 2, 29, true, "02-29");
        row("month after leap 2 of 2023", {2023, 4, 20}, 3, 1, false, "03-01");
        row("leap 4 of 2020", {2020, 5, 23}, 4, 1, true, "04-01");
        row("leap 6 of 2025", {2025, 7, 25}, 6, 1, true, "06-01");
        row("month 10 of 2018", {2018, 11, 8}, 10, 1, false, "10-01");
        row("month 11 of 2018", {2018, 12, 7}, 11, 1, false, "11-01");
        row("third month of 2025, no shift", {2025, 4, 7}, 3, 10, false, "03-10");
        row("fourth month of 2025", {2025, 4, 28}, 4, 1, false, "04-01");
        row("leap 2 of 1917", {1917, 3, 23}, 2, 1, true, "02-01");
        row("leap 5 of 1922", {1922, 6, 25}, 5, 1, true, "05-01");
        row("leap 10 of 1984", {1984, 11, 23}, 10, 1, true, "10-01");
        row("leap 6 of 1987", {1987, 7, 26}, 6, 1, true, "06-01");
        row("leap 11 of 2033", {2033, 12, 22}, 11, 1, true, "11-01");
        row("new moon just after midnight, 1933", {1933, 7, 22}, 5, 30, true, "05-30");
        row("new moon just before midnight, 2097", {2097, 8, 7}, 7, 1, false, "07-01");
        row("first supported day", {1900, 1, 31}, 1, 1, false, "01-01");
        // The range ends on the first day of a lunar month, so the last month has a single
        // supported day and the row below belongs to the month before.
        row("last supported day", {2100, 12, 31}, 12, 1, false, "12-01");
        row("day before it", {2100, 12, 30}, 11, 30, false, "11-30");
    }
    void solarToLunar()
    {
        QFETCH(QDate, date);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(bool, leap);
        QFETCH(QString, md);
        LunarDate l;
        QVERIFY(SolarToLunar(date.year(), date.month(), date.day(), l));
        QCOMPARE(l.month, month);
        QCOMPARE(l.day, day);
        QCOMPARE(l.leap, leap);
        QCOMPARE(LunarDayOf(date.year(), date.month(), date.day()), day);
        // LunarMonthOf marks a leap month by its sign: 2023-03-22 gives -2, while 2023-03-21 gives
        // 2.
        QCOMPARE(LunarMonthOf(date.year(), date.month(), date.day()), leap ? -month : month);
        // The month-day text carries no leap mark, so the first day of leap month 2 reads "02-01"
        // like that of the ordinary month 2.
        QCOMPARE(SolarToLunarMD(date), md);
    }

    void outsideTheSupportedYears_data()
    {
        // The date travels as three numbers because 2024-02-30 would lose its parts in a QDate,
        // which holds no invalid days.
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::newRow("day before the first") << 1900 << 1 << 30;
        QTest::newRow("day after the last") << 2101 << 1 << 1;
        QTest::newRow("far past") << 1582 << 10 << 15;
        QTest::newRow("no such day") << 2024 << 2 << 30;
    }
    void outsideTheSupportedYears()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        // Non-zero starting values prove that a refused conversion clears month and day itself
        // rather than leaving the caller's values in place.
        LunarDate l{5, 5, true};
        QVERIFY(!SolarToLunar(year, month, day, l));
        QCOMPARE(l.month, 0);
        QCOMPARE(l.day, 0);
        QCOMPARE(LunarDayOf(year, month, day), 0);
        QCOMPARE(LunarMonthOf(year, month, day), 0);
        QCOMPARE(SolarToLunarMD(QDate(year, month, day)), u"00-00"_qs);
    }

    // Every day of the range against the list of month starts that the
    // calendar data was generated with.
    void everyDayFollowsTheMonthList()
    {
        struct Start
        {
            QDate date;
            int month;
            bool leap;
        };
        QList<Start> starts;
        for (const char *line : MonthStarts) {
            // A line such as "2023-03-22 2 leap" splits into three fields and an ordinary month
            // into two, so the field count alone tells a leap month.
            const QStringList f = QString::fromLatin1(line).split(u' ');
            starts.append({QDate::fromString(f[0], Qt::ISODate), f[1].toInt(), f.size() > 2});
        }
        // The range spans about 201 years of at least twelve months, so a shorter list means
        // truncated data.
        QVERIFY(starts.size() > 2400);
        // The first start has to fall on the first day of the loop. Otherwise the days before it
        // would be compared with the zeroed current.
        QCOMPARE(starts.first().date, Lunar::FirstDay);

        qsizetype next = 0;
        Start current{};
        int expectedDay = 0;
        for (QDate d = Lunar::FirstDay; d <= Lunar::LastDay; d = d.addDays(1)) {
            // The list is read in step with the days, so it must be in ascending order without
            // duplicates. A start that is passed over never matches later, and next stays on it.
            if (next < starts.size() && starts[next].date == d) {
                current = starts[next++];
                expectedDay = 1;
            } else {
                ++expectedDay;
            }
            LunarDate l;
            // The conversion result is tested first. QFAIL leaves the method, so only the first
            // wrong day is reported.
            if (!SolarToLunar(d.year(), d.month(), d.day(), l) || l.day != expectedDay ||
                l.month != current.month || l.leap != current.leap)
                QFAIL(qPrintable(QStringLiteral("%1: %2%3-%4, expected %5%6-%7")
                                     .arg(d.toString(Qt::ISODate))
                                     .arg(l.leap ? "leap " : "")
                                     .arg(l.month)
                                     .arg(l.day)
                                     .arg(current.leap ? "leap " : "")
                                     .arg(current.month)
                                     .arg(expectedDay)));
        }
        // An index short of the end shows that a listed start matched no day of the range, even if
        // every day compared equal.
        QCOMPARE(next, starts.size());
    }
};

SALON_TEST_MAIN(TestLunar)
#include "tst_lunar.moc"
