// Card punches: arrival, departure, repeats, lateness and early leave with
// their fines, days without a shift, and out-of-store punches.
#include "staff/ClockIn.h"
#include "support/TestShop.h"

namespace {
// Employee E1 (card K001) works shift 1002 09:00-18:00 (fine 10) on
// 2026-03-05, rests on the 6th, has an empty cell on the 7th and shift 1003
// (deleted) on the 9th; E2 (card K002) has no schedule.
void fill(TestShop &shop)
{
    // E3 has an empty card number but, unlike E2, a schedule for the 5th. If a punch with an empty
    // card were matched to E3, it would find a shift, so the empty-card case below depends on this
    // row.
    shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, KQK, YST) VALUES ('E1', '张三', 'K001', '1001'), "
                             "('E2', '李四', 'K002', '1001'), ('E3', '王五', '', '1001')"));
    // The shift times sit on the date 1899-12-30 while the punches are in 2026, so just the time
    // of day may count when they are compared. BS holds the code that the schedule cells refer to.
    shop.exec(QStringLiteral("INSERT INTO YG_KQ_SET (NAME, STDATE, EDDATE, FKM, BS) VALUES "
                             "('早班', '1899-12-30 09:00:00', '1899-12-30 18:00:00', 10, '1002')"));
    // The schedule has one row per employee and month, with a column per day of the month. The
    // numeric column names must be quoted, or SQL would read them as numbers. Day 7 is not in the
    // list and so stays empty, and no shift row above has the code 1003.
    shop.exec(QStringLiteral("INSERT INTO YG_KQ_PB (YBM, MON, \"5\", \"6\", \"9\") VALUES "
                             "('E1', '2026-03', '1002', '1001', '1003'), ('E3', '2026-03', '1002', '1002', '1002')"));
}

// The time must include seconds, as in "09:00:59". A text that does not fit the format gives an
// invalid QDateTime, not an error.
QDateTime at(const QString &day, const QString &time)
{
    return QDateTime::fromString(day + QLatin1Char(' ') + time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

// Each data row builds its own TestShop and fills it again, so punches stored by one case cannot
// turn the next case's arrival into a departure or a repeat.
class TestClockIn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanCard()
    {
        // Blanks inside the number go as well as those around it, and so does the single quote.
        QCOMPARE(ClockIn::CleanCard(QStringLiteral(" K0'0 1 ")), QStringLiteral("K001"));
    }

    void shiftPunch_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QStringList>("earlier"); // punches before, same day
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("stored"); // SXB:CDZT:FTM:FKM:QKTYPE of the new row, empty for none

        const QString d = QStringLiteral("2026-03-05");
        // Lateness is counted in whole minutes: 09:00:59 is still in the minute of the 09:00
        // start, so it gives 0 minutes and no fine.
        QTest::newRow("at the start minute") << "K001" << d << QStringList() << "09:00:59" << "1" << "正常"
                                             << "1:0:0:0.0:1";
        // Mode "1" charges the fine of 10 once however long the delay. The fine is stored as a
        // negative amount.
        QTest::newRow("one minute late, per time") << "K001" << d << QStringList() << "09:01:00" << "1" << "迟到"
                                                   << "1:1:1:-10.0:1";
        QTest::newRow("one minute late, per minute") << "K001" << d << QStringList() << "09:01:00" << "2" << "迟到"
                                                     << "1:1:1:-10.0:1";
        // Mode "2" multiplies the fine by the minutes: 5 x 10 = 50. At one minute late both modes
        // give 10, so this row is the one that tells them apart.
        QTest::newRow("five minutes late, per minute") << "K001" << d << QStringList() << "09:05:00" << "2" << "迟到"
                                                       << "1:1:5:-50.0:1";
        QTest::newRow("repeat in the same minute") << "K001" << d << QStringList{"09:01:00"} << "09:01:40" << "1"
                                                   << "重复打卡" << "";
        // These punches are 90 seconds apart but only one minute apart on the clock, 09:01 to
        // 09:02, and that is still a repeat. The next row, at 09:03, is two minutes on and counts
        // as a departure.
        QTest::newRow("repeat in the next minute") << "K001" << d << QStringList{"09:01:00"} << "09:02:30" << "1"
                                                   << "重复打卡" << "";
        // From 09:03 to the end at 18:00 is 8 hours 57 minutes, so 8 x 60 + 57 = 537 minutes
        // early. Mode "1" still charges the fine of 10 once.
        QTest::newRow("departure two minutes on") << "K001" << d << QStringList{"09:01:00"} << "09:03:00" << "1"
                                                  << "早退" << "2:2:537:-10.0:1";
        QTest::newRow("one minute early") << "K001" << d << QStringList{"09:00:00"} << "17:59:00" << "2" << "早退"
                                          << "2:2:1:-10.0:1";
        QTest::newRow("departure at the end") << "K001" << d << QStringList{"09:00:00"} << "18:00:00" << "1"
                                              << "正常" << "2:0:0:0.0:1";
        // Half an hour after the departure is well outside the repeat interval. The punch is
        // refused because the day already has both its arrival and its departure.
        QTest::newRow("third punch") << "K001" << d << QStringList{"09:00:00", "18:00:00"} << "18:30:00" << "1"
                                     << "重复打卡" << "";
        // "-1" is not a time but a marker that shiftPunch() turns into an arrival stored for 4
        // March. If that row counted, this punch would become a departure instead of an arrival on
        // time.
        QTest::newRow("yesterday's punch does not count") << "K001" << d << QStringList{"-1"} << "09:00:00" << "1"
                                                           << "正常" << "1:0:0:0.0:1";
        QTest::newRow("rest day") << "K001" << "2026-03-06" << QStringList() << "09:00:00" << "1" << "无此班次" << "";
        QTest::newRow("empty cell") << "K001" << "2026-03-07" << QStringList() << "09:00:00" << "1" << "无此班次"
                                    << "";
        QTest::newRow("deleted shift") << "K001" << "2026-03-09" << QStringList() << "09:00:00" << "1"
                                       << "无此班次" << "";
        // The 5th has a shift in March, so this row shows that the month is matched as well as the
        // day column.
        QTest::newRow("no schedule this month") << "K001" << "2026-04-05" << QStringList() << "09:00:00" << "1"
                                                << "无此班次" << "";
        QTest::newRow("employee without schedule") << "K002" << d << QStringList() << "09:00:00" << "1" << "无此班次"
                                                   << "";
        QTest::newRow("unknown card") << "K999" << d << QStringList() << "09:00:00" << "1" << "无此班次" << "";
        QTest::newRow("empty card is nobody's") << "" << d << QStringList() << "09:00:00" << "1" << "无此班次" << "";
    }
    void shiftPunch()
    {
        QFETCH(QString, card);
        QFETCH(QString, day);
        QFETCH(QStringList, earlier);
        QFETCH(QString, time);
        QFETCH(QString, mode);
        QFETCH(QString, result);
        QFETCH(QString, stored);
        TestShop shop;
        fill(shop);
        // Earlier punches go through ShiftPunch itself, so the second of them is stored as a
        // departure just as it would be at the till. Each must be written, or the case would test
        // a different situation from the one it names.
        for (const QString &t : earlier) {
            if (t == QLatin1String("-1")) { // a punch of the day before
                shop.exec(QStringLiteral("INSERT INTO YG_KQ_REPORT (YBM, BC, SXB, WDATE, CDZT, QKTYPE, FTM, FKM) "
                                         "VALUES ('E1', 1002, 1, '2026-03-04 09:00:00', 0, 1, 0, 0)"));
                continue;
            }
            QVERIFY(ClockIn::ShiftPunch(shop.db(), card, mode, at(day, t)).written);
        }
        // Counted after the earlier punches are in, so the comparison below measures the last
        // punch alone.
        const int before = shop.scalar(QStringLiteral("SELECT COUNT(*) FROM YG_KQ_REPORT")).toInt();
        const ClockIn::Punch punch = ClockIn::ShiftPunch(shop.db(), card, mode, at(day, time));
        QCOMPARE(punch.result, result);
        QCOMPARE(punch.written, !stored.isEmpty());
        // A refused punch must leave the row count as it was, and an accepted one must add exactly
        // one row, not two.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM YG_KQ_REPORT")).toInt(),
                 before + (stored.isEmpty() ? 0 : 1));
        if (stored.isEmpty()) return;
        // The newest row is read as one text. The fine shows a decimal, as in "-10.0", while the
        // other numbers do not, so the expected strings must keep that form.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT SXB || ':' || CDZT || ':' || FTM || ':' || FKM || ':' || QKTYPE "
                                            "FROM YG_KQ_REPORT ORDER BY ID DESC LIMIT 1"))
                     .toString(),
                 stored);
        // The full time is stored, seconds included, even though lateness ignores them: 09:00:59
        // stays 09:00:59. The employee and shift can be fixed here because the cases that store a
        // row all use card K001 on 5 March.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT YBM || ':' || BC || ':' || WDATE FROM YG_KQ_REPORT "
                                            "ORDER BY ID DESC LIMIT 1"))
                     .toString(),
                 QStringLiteral("E1:1002:") + day + QLatin1Char(' ') + time);
        QCOMPARE(punch.employeeName, QStringLiteral("张三"));
    }

    void outInPunch_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("inOut");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // YBM:BC:SXB:CDZT:FTM:FKM, FKM null shown as "null"
        QTest::newRow("lunch out") << "K001" << "9001" << 2 << "" << "E1:9001:2:0:0:null";
        // The blank in the card is removed by CleanCard in the test body before the punch is made.
        QTest::newRow("overtime in") << "K0 01" << "9011" << 1 << "" << "E1:9011:1:0:0:null";
        QTest::newRow("no reason") << "K001" << "" << 2 << "请先选择班次" << "";
        // An unknown card gives no message and stores nothing, so an empty message alone does not
        // mean success. The caller has to look at the written flag.
        QTest::newRow("unknown card") << "K999" << "9001" << 2 << "" << "";
    }
    void outInPunch()
    {
        QFETCH(QString, card);
        QFETCH(QString, reason);
        QFETCH(int, inOut);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestShop shop;
        fill(shop);
        // Starts as true so that the refused cases pass only if OutInPunch sets it to false
        // itself.
        bool written = true;
        QCOMPARE(ClockIn::OutInPunch(shop.db(), ClockIn::CleanCard(card), reason, inOut,
                                     at(QStringLiteral("2026-03-05"), QStringLiteral("12:00:00")), &written),
                 message);
        QCOMPARE(written, !stored.isEmpty());
        // IFNULL is needed because joining a null with || makes the whole text null. With no rows
        // GROUP_CONCAT yields null, which reads as an empty string and matches the refused cases.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(YBM || ':' || BC || ':' || SXB || ':' || CDZT || ':' "
                                            "|| FTM || ':' || IFNULL(FKM, 'null') || ':' || QKTYPE) FROM YG_KQ_REPORT"))
                     .toString(),
                 stored.isEmpty() ? QString() : stored + QStringLiteral(":1"));
    }

    void databaseErrorRecordsNothing_data()
    {
        QTest::addColumn<QString>("fault");    // SQL that breaks the database
        QTest::addColumn<QStringList>("earlier"); // punches stored before the fault
        QTest::addColumn<QString>("time");
        QTest::newRow("punches unreadable") << "DROP TABLE YG_KQ_REPORT" << QStringList() << "09:05:00";
        // With this trigger the table can still be read but every insert fails. The error
        // therefore arises when the punch is saved, after its lateness or early leave could be
        // worked out, unlike the dropped table above.
        const QString refuse = QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON YG_KQ_REPORT BEGIN SELECT RAISE(ABORT, 'disk I/O'); END");
        QTest::newRow("late arrival refused") << refuse << QStringList() << "09:05:00";
        QTest::newRow("departure refused") << refuse << QStringList{"09:00:00"} << "18:00:00";
    }
    void databaseErrorRecordsNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, earlier);
        QFETCH(QString, time);
        TestShop shop;
        fill(shop);
        const QString day = QStringLiteral("2026-03-05");
        for (const QString &t : earlier)
            QVERIFY(ClockIn::ShiftPunch(shop.db(), QStringLiteral("K001"), QStringLiteral("1"), at(day, t)).written);
        // The fault comes after the earlier punches, since the trigger would refuse those too.
        shop.exec(fault);
        const ClockIn::Punch punch = ClockIn::ShiftPunch(shop.db(), QStringLiteral("K001"), QStringLiteral("1"), at(day, time));
        // A repeat or a day without a shift also leaves written false. The failed flag is what
        // marks a database error.
        QVERIFY(!punch.written);
        QVERIFY(punch.failed);
        QCOMPARE(punch.result, QStringLiteral("未记录")); // not "迟到" or "正常"
        QCOMPARE(punch.failedText, QStringLiteral("打卡未能保存，本次打卡未记录，请重新打卡。"));
        // The faults touch only the punch table, so the employee is still found and can be named.
        QCOMPARE(punch.employeeName, QStringLiteral("张三"));
        // With the table dropped there is nothing to count. In the other cases only the punches
        // made before the fault may remain.
        if (!fault.startsWith(QLatin1String("DROP")))
            QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM YG_KQ_REPORT")).toInt(), int(earlier.size()));

        // An out-of-store punch says so too.
        bool written = true;
        // OutInPunch has no failed flag to return, so the database error arrives as its message,
        // with the same text that ShiftPunch puts in failedText.
        QCOMPARE(ClockIn::OutInPunch(shop.db(), QStringLiteral("K001"), QStringLiteral("9001"), ClockIn::Out,
                                     at(day, time), &written),
                 QStringLiteral("打卡未能保存，本次打卡未记录，请重新打卡。"));
        QVERIFY(!written);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc must be included after
// it for its slots to be known to the test runner.
SALON_TEST_MAIN(TestClockIn)
#include "tst_clock_in.moc"
