/*
 * Previews, checks and stores manually entered attendance, and sets up the lists in which stored
 * punches and leaves are corrected. An entry goes from PreviewLateEarly, which proposes flags and
 * amounts, through CheckEntry to SaveEntry, which writes punches to one table and leaves to
 * another. For corrections, Reload fills the shared pick lists, the Setup functions attach them to
 * the columns and the Load functions fetch one employee's rows. Times are cut to the minute on
 * entry, so what is compared and stored agrees with what the boxes show.
 */
#include "staff/AttendanceRecords.h"

#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/ListModel.h"
#include "core/Rounding.h"
#include "staff/ClockIn.h"

namespace {
int minuteOfDay(const QTime &t)
{
    // Drops the seconds: 08:30:45 gives 510, the same as 08:30:00.
    return t.hour() * 60 + t.minute();
}

// Stored times of the manual entry: to the minute, as the boxes show them.
QString toDbMinute(const QDateTime &when)
{
    const QTime t = when.time();
    // The QTime built from hour and minute has zero seconds; the date is kept.
    return DateUtil::ToDb(QDateTime(when.date(), QTime(t.hour(), t.minute())));
}

// Every use has to bind eight values in this column order, with the amount last.
const QString InsertPunch = QStringLiteral(
    "INSERT INTO YG_KQ_REPORT (FTM, YBM, BC, SXB, WDATE, CDZT, QKTYPE, FKM) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
} // namespace

QList<PickList::Item> AttendanceRecords::LeaveKinds()
{
    // These codes lie above 9000, so the query in Shifts does not return them as working shifts.
    return {{QStringLiteral("9005"), QStringLiteral("病假")}, {QStringLiteral("9006"), QStringLiteral("事假")},
            {QStringLiteral("9007"), QStringLiteral("产假")}, {QStringLiteral("9008"), QStringLiteral("出差")},
            {QStringLiteral("9009"), QStringLiteral("进修")}};
}

QList<AttendanceRecords::ShiftTimes> AttendanceRecords::Shifts(const QSqlDatabase &db)
{
    SqlQuery q(db, QStringLiteral("SELECT BS, NAME, STDATE, EDDATE, FKM FROM YG_KQ_SET "
                                  "WHERE CAST(BS AS INTEGER) < 9000 ORDER BY ID"));
    q.exec();
    QList<ShiftTimes> shifts;
    while (q.next()) {
        ShiftTimes s;
        s.code = q.value(0).toString();
        s.name = q.value(1).toString();
        const QTime start = DateUtil::Parse(q.value(2)).time();
        const QTime end = DateUtil::Parse(q.value(3)).time();
        // A time that cannot be read becomes 00:00, so later code can count on valid times. With
        // an end of 00:00 no departure counts as early, as no minute of the day is below 0.
        s.start = start.isValid() ? QTime(start.hour(), start.minute()) : QTime(0, 0);
        s.end = end.isValid() ? QTime(end.hour(), end.minute()) : QTime(0, 0);
        // The fine is rounded to a whole amount here, before any per-minute calculation uses it.
        s.fine = Rounding::JetRound(q.value(4).toDouble(), 0);
        shifts.append(s);
    }
    return shifts;
}

AttendanceRecords::Preview AttendanceRecords::PreviewLateEarly(Mode mode, bool employeeLoaded,
                                                               const ShiftTimes &shift, bool arrival,
                                                               const QDateTime &arrivalTime, bool departure,
                                                               const QDateTime &departureTime,
                                                               const QString &fineMode)
{
    Preview p;
    // Without an employee or a shift there is nothing to compare, so the untouched default Preview
    // is returned.
    if (!employeeLoaded || shift.code.isEmpty()) return p;
    // Compares whole minutes of the day and ignores the date. With a start of 09:00, an arrival at
    // 09:00:40 is 540 against 540 and on time; 09:01 is 541 and late.
    if (arrival && minuteOfDay(shift.start) < minuteOfDay(arrivalTime.time())) p.late = true;
    if (departure && minuteOfDay(shift.end) > minuteOfDay(departureTime.time())) p.early = true;
    // The other modes get the flags but no proposed amounts.
    if (mode != Mode::Shift) return p;
    if (p.late) {
        const int m = ClockIn::MinutesBetween(shift.start, arrivalTime.time());
        // Fines are shown as negative amounts: a fine of 20 becomes -20. MinutesBetween takes the
        // earlier time first, hence the swapped arguments for the departure below.
        p.amount1 = -ClockIn::FineFor(shift.fine, m, fineMode);
    }
    if (p.early) {
        const int m = ClockIn::MinutesBetween(departureTime.time(), shift.end);
        p.amount2 = -ClockIn::FineFor(shift.fine, m, fineMode);
    }
    if (p.amount1 == 0) p.amount1 = 0; // no "-0"
    if (p.amount2 == 0) p.amount2 = 0;
    return p;
}

double AttendanceRecords::AmountValue(const QString &text)
{
    bool ok = false;
    // Takes signed numbers, unlike Attendance::FineValue, because proposed fines are negative:
    // "-20" gives -20. Text that is not a number, including an empty box or "1,200", gives 0.
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

QString AttendanceRecords::CheckEntry(const Entry &entry)
{
    // An empty result means the entry may be saved. The code and the employee are checked first,
    // since every mode needs them.
    if (entry.code.isEmpty()) return ClockIn::NoReason;
    if (entry.employee.isEmpty()) return QStringLiteral("请录入工号回车。");
    if (entry.mode == Mode::Leave) {
        // Compares the stored texts, which relies on their format sorting in time order. Equal
        // minutes are accepted. The two ticks are not looked at for a leave.
        if (toDbMinute(entry.secondTime) < toDbMinute(entry.firstTime)) return LeaveEndsBeforeText;
    } else if (!entry.first && !entry.second) {
        return NothingTickedText;
    }
    return {};
}

// Repeats none of the checks of CheckEntry, so that has to pass first: a code that is not numeric
// would be stored as 0, and a punch entry with nothing ticked would write no row.
void AttendanceRecords::SaveEntry(const QSqlDatabase &db, const Entry &entry)
{
    const int code = entry.code.toInt();
    const double amount1 = AmountValue(entry.amount1);
    const double amount2 = AmountValue(entry.amount2);
    // Both rows or none: a failed save may be repeated without doubling the first.
    Transaction tx(db);
    switch (entry.mode) {
    case Mode::Shift:
        // The late and early flags come from the entry and are not worked out again, so the stored
        // result is the one the entry holds. The first time is stored as an arrival, the second as
        // a departure.
        if (entry.first)
            Db::Exec(db, InsertPunch,
                     {0, entry.employee, code, ClockIn::In, toDbMinute(entry.firstTime),
                      entry.late ? ClockIn::Late : ClockIn::OnTime, ClockIn::ManualEntry, amount1});
        if (entry.second)
            Db::Exec(db, InsertPunch,
                     {0, entry.employee, code, ClockIn::Out, toDbMinute(entry.secondTime),
                      entry.early ? ClockIn::Early : ClockIn::OnTime, ClockIn::ManualEntry, amount2});
        break;
    case Mode::OutIn:
        // Differs from the shift case in two values: FTM is NULL where a shift punch has 0, and
        // the result is on time whatever the flags say.
        if (entry.first)
            Db::Exec(db, InsertPunch,
                     {QVariant(), entry.employee, code, ClockIn::In, toDbMinute(entry.firstTime), ClockIn::OnTime,
                      ClockIn::ManualEntry, amount1});
        if (entry.second)
            Db::Exec(db, InsertPunch,
                     {QVariant(), entry.employee, code, ClockIn::Out, toDbMinute(entry.secondTime),
                      ClockIn::OnTime, ClockIn::ManualEntry, amount2});
        break;
    case Mode::Leave:
        // A leave is one row with both times, and it takes the second amount; the first is not
        // used.
        Db::Exec(db, QStringLiteral("INSERT INTO YG_KQ_REPORT_JQ (YBM, BC, STDATE, EDDATE, FKM) VALUES (?, ?, ?, ?, ?)"),
                 {entry.employee, code, toDbMinute(entry.firstTime), toDbMinute(entry.secondTime), amount2});
        break;
    }
    tx.commit();
}

// ---- corrections -------------------------------------------------------------------------

void AttendanceRecords::Reload(const QSqlDatabase &db, Lookups &lookups)
{
    QList<PickList::Item> employees;
    SqlQuery e(db, QStringLiteral("SELECT BM, NAME FROM BASE_YG ORDER BY BM"));
    e.exec();
    while (e.next())
        employees.append({e.value(0).toString(), e.value(0).toString() + QStringLiteral("-") + e.value(1).toString()});
    // Filled in place, because the columns made by the Setup functions refer to these same lists.
    lookups.employees->setItems(employees);

    QList<PickList::Item> kinds;
    // Has no limit on the code, unlike Shifts, so punches stored with a code from 9000 up can be
    // shown by name too.
    SqlQuery k(db, QStringLiteral("SELECT BS, NAME FROM YG_KQ_SET ORDER BY ID"));
    k.exec();
    while (k.next()) kinds.append({k.value(0).toString(), k.value(1).toString()});
    lookups.kinds->setItems(kinds);

    lookups.inOut->setItems({{QStringLiteral("1"), QStringLiteral("入店")}, {QStringLiteral("2"), QStringLiteral("出店")}});
    lookups.results->setItems({{QStringLiteral("0"), QStringLiteral("正常")},
                               {QStringLiteral("1"), QStringLiteral("迟到")},
                               {QStringLiteral("2"), QStringLiteral("早退")}});
    lookups.punchTypes->setItems(
        {{QStringLiteral("1"), QStringLiteral("自动打卡")}, {QStringLiteral("2"), QStringLiteral("手工签卡")}});
    lookups.leaveKinds->setItems(LeaveKinds());
}

void AttendanceRecords::SetupPunchList(ListModel &model, const Lookups &lookups)
{
    // Batch mode, where the shift list of Attendance uses PerRow. The employee column is
    // read-only, so a correction cannot move a punch to someone else.
    model.setWriteMode(ListModel::WriteMode::Batch);
    ListColumn when = ListColumn::Text(QStringLiteral("WDATE"), QStringLiteral("打卡时间"), 130);
    when.dateFormat = QStringLiteral("yyyy-MM-dd HH:mm");
    model.setColumns({ListColumn::Pick(QStringLiteral("YBM"), QStringLiteral("员工"), lookups.employees, 120).ro(),
                      ListColumn::Pick(QStringLiteral("BC"), QStringLiteral("班次"), lookups.kinds, 90),
                      ListColumn::Pick(QStringLiteral("SXB"), QStringLiteral("进出店"), lookups.inOut, 70),
                      when,
                      ListColumn::Pick(QStringLiteral("CDZT"), QStringLiteral("考勤结果"), lookups.results, 80),
                      ListColumn::Money(QStringLiteral("FKM"), QStringLiteral("罚款"), 80),
                      ListColumn::Pick(QStringLiteral("QKTYPE"), QStringLiteral("打卡类型"), lookups.punchTypes, 80)});
}

void AttendanceRecords::LoadPunches(ListModel &model, const QString &employee, const QDate &from, const QDate &to)
{
    // The range is half open: it starts with the first day and ends before the bound that follows
    // the last, so a punch at 23:59 on the last day is included. If the last day lies before the
    // first, no row matches.
    const QString first = DateUtil::DayRange(from).first;
    const QString afterLast = DateUtil::DayRange(to).second;
    model.setQuery(QStringLiteral("SELECT ID, YBM, BC, SXB, WDATE, CDZT, FKM, QKTYPE FROM YG_KQ_REPORT "
                                  "WHERE YBM = ? AND WDATE >= ? AND WDATE < ? ORDER BY WDATE, ID"),
                   {employee, first, afterLast});
    model.fetchAll();
}

void AttendanceRecords::SetupLeaveList(ListModel &model, const Lookups &lookups)
{
    model.setWriteMode(ListModel::WriteMode::Batch);
    ListColumn start = ListColumn::Text(QStringLiteral("STDATE"), QStringLiteral("放假开始时间"), 130);
    start.dateFormat = QStringLiteral("yyyy-MM-dd HH:mm");
    ListColumn end = ListColumn::Text(QStringLiteral("EDDATE"), QStringLiteral("放假结束时间"), 130);
    end.dateFormat = QStringLiteral("yyyy-MM-dd HH:mm");
    // Offers the leave kinds alone, where the punch list offers every kind in the table.
    model.setColumns({ListColumn::Pick(QStringLiteral("YBM"), QStringLiteral("员工"), lookups.employees, 120).ro(),
                      ListColumn::Pick(QStringLiteral("BC"), QStringLiteral("班次"), lookups.leaveKinds, 80), start,
                      end, ListColumn::Money(QStringLiteral("FKM"), QStringLiteral("奖罚"), 80)});
}

void AttendanceRecords::LoadLeaves(ListModel &model, const QString &employee)
{
    // Takes no dates, so the employee's whole leave history is listed. The ID settles the order of
    // leaves that start at the same time.
    model.setQuery(QStringLiteral("SELECT ID, YBM, BC, STDATE, EDDATE, FKM FROM YG_KQ_REPORT_JQ "
                                  "WHERE YBM = ? ORDER BY STDATE, ID"),
                   {employee});
    model.fetchAll();
}
