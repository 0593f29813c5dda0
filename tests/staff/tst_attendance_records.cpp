// Manual attendance: the proposed fines of a late arrival and an early
// departure, the checks of "保存" and the rows each mode writes; the
// correction lists' periods.
#include "core/Errors.h"
#include "core/ListModel.h"
#include "staff/AttendanceRecords.h"
#include "support/TestShop.h"

using AttendanceRecords::Mode;

namespace {
// Gives a time on the full minute. A text in another format yields an invalid QDateTime, so tests
// that need seconds parse their texts themselves.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The shift the fines are worked out from: 09:00 to 18:00 with an amount of 10, charged per
// occasion or per minute depending on the fine mode.
AttendanceRecords::ShiftTimes dayShift()
{
    return {QStringLiteral("1002"), QStringLiteral("早班"), QTime(9, 0), QTime(18, 0), 10};
}
} // namespace

// The tests follow an entry through its three stages: the proposed marks and amounts, the check
// that returns a message or an empty text, and the save. CheckEntry and PreviewLateEarly take no
// database here, so a shop is built just where rows are written or listed.
class TestAttendanceRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void preview_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("employee");
        QTest::addColumn<bool>("arrival");
        QTest::addColumn<QString>("arrivalTime");
        QTest::addColumn<bool>("departure");
        QTest::addColumn<QString>("departureTime");
        QTest::addColumn<QString>("fineMode");
        QTest::addColumn<QString>("expected"); // late:early:amount1:amount2
        const QString a = QStringLiteral("2026-03-05 09:15");
        const QString d = QStringLiteral("2026-03-05 17:30");
        // 09:15 is 15 minutes late, 15 x 10 = 150, and 17:30 is 30 minutes early, 30 x 10 = 300.
        // Fines are negative amounts.
        QTest::newRow("late and early per minute") << 0 << true << true << a << true << d << "2" << "1:1:-150:-300";
        // In fine mode 1 the minutes do not count: each offence costs the shift's 10 once.
        QTest::newRow("late and early per time") << 0 << true << true << a << true << d << "1" << "1:1:-10:-10";
        // The departure time is still 17:30, but an unticked time is neither marked nor fined.
        QTest::newRow("departure unticked") << 0 << true << true << a << false << d << "2" << "1:0:-150:0";
        // The limits belong to the shift: arriving at exactly 09:00 and leaving at exactly 18:00
        // give no mark.
        QTest::newRow("on time") << 0 << true << true << "2026-03-05 09:00" << true << "2026-03-05 18:00" << "2"
                                 << "0:0:0:0";
        QTest::newRow("no employee") << 0 << false << true << a << true << d << "2" << "0:0:0:0";
        QTest::newRow("out and in: marks only") << 1 << true << true << a << true << d << "2" << "1:1:0:0";
    }
    void preview()
    {
        QFETCH(int, mode);
        QFETCH(bool, employee);
        QFETCH(bool, arrival);
        QFETCH(QString, arrivalTime);
        QFETCH(bool, departure);
        QFETCH(QString, departureTime);
        QFETCH(QString, fineMode);
        QFETCH(QString, expected);
        // The data rows hold plain numbers that are cast to Mode, so they depend on the order of
        // the enum: 0 is a shift entry, 1 out and in, 2 leave. Changing that order changes what
        // the rows test.
        const auto p = AttendanceRecords::PreviewLateEarly(Mode(mode), employee, dayShift(), arrival, at(arrivalTime),
                                                           departure, at(departureTime), fineMode);
        QCOMPARE(QStringLiteral("%1:%2:%3:%4").arg(int(p.late)).arg(int(p.early)).arg(p.amount1).arg(p.amount2),
                 expected);
    }

    // A punch is expected as employee:code:SXB:time:CDZT:QKTYPE:FTM:FKM and a leave as
    // employee:code:start:end:FKM. The first time is written with SXB 1 and the second with SXB 2;
    // for shift entries CDZT is 1 when late and 2 when early.
    void save_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QString>("amount1");
        QTest::addColumn<QString>("amount2");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("punches");
        QTest::addColumn<QString>("leaves");
        QTest::newRow("late arrival") << 0 << "1002" << "E1" << true << false << "-150" << "0" << ""
                                      << "E1:1002:1:2026-03-05 09:15:00:1:2:0:-150.0" << "";
        // The sign is free: a positive amount replaces the fine, while the row keeps its late
        // mark.
        QTest::newRow("amount changed to a reward") << 0 << "1002" << "E1" << true << false << "20" << "" << ""
                                                    << "E1:1002:1:2026-03-05 09:15:00:1:2:0:20.0" << "";
        // Each ticked time becomes a row with its own amount, and an empty amount is stored as 0.
        QTest::newRow("arrival and early departure")
            << 0 << "1002" << "E1" << true << true << "" << "-300" << ""
            << "E1:1002:1:2026-03-05 09:15:00:1:2:0:0.0,E1:1002:2:2026-03-07 17:30:00:2:2:0:-300.0" << "";
        QTest::newRow("nothing ticked") << 0 << "1002" << "E1" << false << false << "" << "" << "请选择要保存的考勤。"
                                        << "" << "";
        QTest::newRow("out and in, nothing ticked") << 1 << "9001" << "E1" << false << false << "" << ""
                                                    << "请选择要保存的考勤。" << "" << "";
        // The entry has both marks set, yet an out-and-in row is written with CDZT 0 and a NULL
        // FTM, where a shift row has FTM 0.
        QTest::newRow("out for lunch") << 1 << "9001" << "E1" << false << true << "0" << "5" << ""
                                       << "E1:9001:2:2026-03-07 17:30:00:0:2:null:5.0" << "";
        // A leave goes to its own table as a single row holding both times. Its amount is the
        // second one: -100 is stored, not the 0 of the first.
        QTest::newRow("leave") << 2 << "9006" << "E1" << true << true << "0" << "-100" << "" << ""
                               << "E1:9006:2026-03-05 09:15:00:2026-03-07 17:30:00:-100.0";
        QTest::newRow("no shift") << 0 << "" << "E1" << true << false << "" << "" << "请先选择班次" << "" << "";
        QTest::newRow("no employee") << 0 << "1002" << "" << true << false << "" << "" << "请录入工号回车。" << ""
                                     << "";
    }
    void save()
    {
        QFETCH(int, mode);
        QFETCH(QString, code);
        QFETCH(QString, employee);
        QFETCH(bool, first);
        QFETCH(bool, second);
        QFETCH(QString, amount1);
        QFETCH(QString, amount2);
        QFETCH(QString, message);
        QFETCH(QString, punches);
        QFETCH(QString, leaves);
        TestShop shop;
        AttendanceRecords::Entry e;
        e.mode = Mode(mode);
        e.code = code;
        e.employee = employee;
        e.first = first;
        e.second = second;
        e.firstTime = at(QStringLiteral("2026-03-05 09:15"));
        e.secondTime = at(QStringLiteral("2026-03-07 17:30"));
        e.late = e.early = true; // only shift rows carry the marks
        e.amount1 = amount1;
        e.amount2 = amount2;
        QCOMPARE(AttendanceRecords::CheckEntry(e), message);
        // A refused entry is not saved, so the two row columns of such cases are left empty and
        // not compared.
        if (!message.isEmpty()) return;
        AttendanceRecords::SaveEntry(shop.db(), e);
        // IFNULL keeps out-and-in rows visible: their FTM is NULL, which would turn the whole
        // joined text into NULL and drop the row. Sorting by ID puts the arrival before the
        // departure. With no rows at all the result is NULL, which reads as the empty text the
        // leave case expects.
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(YBM || ':' || BC || ':' || SXB || ':' || WDATE || ':' "
                                            "|| CDZT || ':' || QKTYPE || ':' || IFNULL(FTM, 'null') || ':' || FKM) "
                                            "FROM (SELECT * FROM YG_KQ_REPORT ORDER BY ID)"))
                     .toString(),
                 punches);
        QCOMPARE(shop.scalar(QStringLiteral("SELECT GROUP_CONCAT(YBM || ':' || BC || ':' || STDATE || ':' || EDDATE "
                                            "|| ':' || FKM) FROM YG_KQ_REPORT_JQ"))
                     .toString(),
                 leaves);
    }

    void leavePeriod_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("three days") << "2026-03-01 09:00:00" << "2026-03-03 18:00:00" << "";
        QTest::newRow("ends as it starts") << "2026-03-01 09:00:00" << "2026-03-01 09:00:00" << "";
        // The end is 30 seconds before the start but in the same minute, and the comparison works
        // on minutes.
        QTest::newRow("seconds do not count") << "2026-03-01 09:00:40" << "2026-03-01 09:00:10" << "";
        QTest::newRow("a minute before") << "2026-03-01 09:00:00" << "2026-03-01 08:59:00" << "结束时间不能早于开始时间。";
        // 18:00 is later in the day than 09:00, so this row passes the check if just the times of
        // day are compared; the date has to count too.
        QTest::newRow("a day before") << "2026-03-03 09:00:00" << "2026-03-02 18:00:00" << "结束时间不能早于开始时间。";
    }
    void leavePeriod()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        AttendanceRecords::Entry e;
        e.mode = Mode::Leave;
        e.code = QStringLiteral("9006");
        e.employee = QStringLiteral("E1");
        e.first = e.second = true;
        // Parsed here with seconds because at() reads no further than minutes, and the "seconds do
        // not count" row needs them.
        e.firstTime = QDateTime::fromString(start, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        e.secondTime = QDateTime::fromString(end, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(AttendanceRecords::CheckEntry(e), message);
    }

    void failedSaveWritesNeitherRow()
    {
        TestShop shop;
        // The departure row is refused: the arrival must not stay behind.
        shop.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON YG_KQ_REPORT WHEN NEW.SXB = 2 "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // The mode stays at its default, which must be one that writes punch rows, or the trigger
        // would not fire. Both times are ticked so that the save has a first row to take back.
        AttendanceRecords::Entry e;
        e.code = QStringLiteral("1002");
        e.employee = QStringLiteral("E1");
        e.first = e.second = true;
        e.firstTime = at(QStringLiteral("2026-03-05 09:00"));
        e.secondTime = at(QStringLiteral("2026-03-05 18:00"));
        // The trigger lets the arrival through and aborts at the departure. The error must reach
        // the caller, and the count of 0 below shows that the arrival was undone with it.
        QVERIFY_THROWS_EXCEPTION(DbError, AttendanceRecords::SaveEntry(shop.db(), e));
        QCOMPARE(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM YG_KQ_REPORT")).toInt(), 0);
    }

    void punchPeriod()
    {
        TestShop shop;
        // Both end days count in full. For E1 from 5 to 6 March, 00:00:00 on the 5th and 23:59:59
        // on the 6th are in, while 23:59 on the 4th and 00:00 on the 7th are out. With E2's row
        // excluded, two of the five remain.
        shop.exec(QStringLiteral("INSERT INTO YG_KQ_REPORT (YBM, BC, SXB, WDATE, CDZT, QKTYPE, FTM, FKM) VALUES "
                                 "('E1', 1002, 1, '2026-03-04 23:59:00', 0, 1, 0, 0), "
                                 "('E1', 1002, 1, '2026-03-05 00:00:00', 0, 1, 0, 0), "
                                 "('E1', 1002, 2, '2026-03-06 23:59:59', 0, 1, 0, 0), "
                                 "('E2', 1002, 1, '2026-03-05 09:00:00', 0, 1, 0, 0), "
                                 "('E1', 1002, 1, '2026-03-07 00:00:00', 0, 1, 0, 0)"));
        // The shift must exist before Reload, which reads the names; the list then shows code 1002
        // by its name.
        shop.exec(QStringLiteral("INSERT INTO YG_KQ_SET (NAME, BS) VALUES ('早班', '1002')"));
        AttendanceRecords::Lookups lookups;
        AttendanceRecords::Reload(shop.db(), lookups);
        ListModel model(shop.db(), QStringLiteral("YG_KQ_REPORT"));
        AttendanceRecords::SetupPunchList(model, lookups);
        AttendanceRecords::LoadPunches(model, QStringLiteral("E1"), QDate(2026, 3, 5), QDate(2026, 3, 6));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.displayText(0, 1), QStringLiteral("早班"));
        // Row 1 is the punch of 6 March with SXB 2, shown as a departure.
        QCOMPARE(model.displayText(1, 2), QStringLiteral("出店"));
    }
};

SALON_TEST_MAIN(TestAttendanceRecords)
#include "tst_attendance_records.moc"
