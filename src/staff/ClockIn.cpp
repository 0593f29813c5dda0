/*
 * Judges a card punch at a given time and stores it as one YG_KQ_REPORT row, for a shift or for an
 * absence with a reason. A shift punch goes from the card to the month's schedule row, from that
 * day's cell to the shift, and then lets the rows already stored that day decide between arrival,
 * departure and repeat. Both kinds of punch turn a database error into their result; FindByCard
 * passes it on. Nothing is kept between calls: the table is the memory of earlier punches.
 */
#include "staff/ClockIn.h"

#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Rounding.h"

#include <QTime>

namespace {
// Minutes of the day, seconds dropped: "HH:NN" as a number.
int minuteOfDay(const QTime &t)
{
    return t.hour() * 60 + t.minute();
}

void logError(const DbError &e)
{
    ErrorLog::write(e.message());
}
} // namespace

QList<PickList::Item> ClockIn::Reasons()
{
    return {{QStringLiteral("9001"), QStringLiteral("午餐")}, {QStringLiteral("9002"), QStringLiteral("晚餐")},
            {QStringLiteral("9003"), QStringLiteral("公事")}, {QStringLiteral("9004"), QStringLiteral("私事")},
            {QStringLiteral("9005"), QStringLiteral("其他")}, {QStringLiteral("9011"), QStringLiteral("加班")}};
}

QString ClockIn::CleanCard(const QString &typed)
{
    QString card = typed;
    card.remove(QLatin1Char(' '));
    card.remove(QChar(0x3000)); // a full-width blank typed by a Chinese input method
    card.remove(QLatin1Char('\''));
    return card;
}

std::optional<ClockIn::Employee> ClockIn::FindByCard(const QSqlDatabase &db, const QString &card)
{
    // Employees without a card hold an empty KQK: an empty number is nobody's.
    if (card.isEmpty()) return std::nullopt;
    SqlQuery q(db, QStringLiteral("SELECT BM, NAME FROM BASE_YG WHERE KQK = ? ORDER BY ID LIMIT 1"));
    q.add(card).exec();
    if (!q.next()) return std::nullopt;
    return Employee{q.value(0).toString(), q.value(1).toString()};
}

int ClockIn::MinutesBetween(const QTime &from, const QTime &to)
{
    // The sign matters: 08:30 to 08:45 gives 15, the reverse gives -15, and 23:50 to 00:10 gives
    // -1420, as no day change is counted.
    return minuteOfDay(to) - minuteOfDay(from);
}

double ClockIn::FineFor(double fine, int minutes, const QString &fineMode)
{
    // Every mode but "1", the empty one included, multiplies: a fine of 2 for 15 minutes is 2 or
    // 30.
    return fineMode == QLatin1String("1") ? fine : fine * minutes;
}

ClockIn::Punch ClockIn::ShiftPunch(const QSqlDatabase &db, const QString &card, const QString &fineMode,
                                   const QDateTime &now)
{
    Punch punch;
    try {
        if (card.isEmpty()) {
            punch.result = ResultNoShift;
            return punch;
        }
        // The employee with this month's schedule row; the day cells follow
        // the code and the name in the order of the table's columns.
        SqlQuery q(db, QStringLiteral("SELECT Y.BM, Y.NAME, P.* FROM BASE_YG Y JOIN YG_KQ_PB P ON P.YBM = Y.BM "
                                      "WHERE Y.KQK = ? AND substr(P.MON, 1, 7) = ? ORDER BY Y.ID, P.ID LIMIT 1"));
        q.add(card).add(now.date().toString(QStringLiteral("yyyy-MM"))).exec();
        if (!q.next()) {
            punch.result = ResultNoShift;
            return punch;
        }
        const QString code = q.value(0).toString();
        const QString name = q.value(1).toString();
        // The cell is read by column name, the day number without a leading zero: on the 5th it is
        // "5".
        const QString shiftCode = q.value(QString::number(now.date().day())).toString().trimmed();

        SqlQuery s(db, QStringLiteral("SELECT NAME, STDATE, EDDATE, FKM FROM YG_KQ_SET WHERE BS = ? LIMIT 1"));
        s.add(shiftCode).exec();
        // A blank cell is a day without a shift; testing it first keeps a shift row with an empty
        // BS from matching.
        if (shiftCode.isEmpty() || !s.next()) {
            punch.result = ResultNoShift;
            return punch;
        }
        // Set before the insert, so an error there still shows the employee; ResultNoShift leaves
        // these empty.
        punch.employeeCode = code;
        punch.employeeName = name;
        const QString shiftName = s.value(0).toString();
        const QTime start = DateUtil::Parse(s.value(1)).time();
        const QTime end = DateUtil::Parse(s.value(2)).time();
        const double fine = Rounding::JetRound(s.value(3).toDouble(), 0);
        const int bc = shiftCode.toInt();

        const auto [dayFrom, dayTo] = DateUtil::DayRange(now.date());
        // BC narrows the search to this shift, so absences under a reason code do not count;
        // QKTYPE is not asked, so manual entries do.
        SqlQuery p(db, QStringLiteral("SELECT WDATE FROM YG_KQ_REPORT WHERE YBM = ? AND BC = ? "
                                      "AND WDATE >= ? AND WDATE < ? ORDER BY WDATE"));
        p.add(code).add(bc).add(dayFrom).add(dayTo).exec();
        QList<QDateTime> earlier;
        while (p.next()) earlier << DateUtil::Parse(p.value(0));

        int sxb = In;
        int cdzt = OnTime;
        if (earlier.isEmpty()) {
            // The arrival: late from the minute after the start.
            punch.shiftName = shiftName;
            // With a start of 09:00, 09:00:59 is on time and 09:01 is late by 1 minute.
            if (minuteOfDay(start) < minuteOfDay(now.time())) {
                cdzt = Late;
                punch.minutes = MinutesBetween(start, now.time());
            }
        } else if (earlier.size() == 1) {
            // The departure, unless it follows the arrival within a minute.
            if (qAbs(MinutesBetween(earlier.first().time(), now.time())) <= 1) {
                // An arrival at 09:00:50 and a card at 09:01:10 differ by 1 and count as a repeat;
                // from 09:02 on it is a departure.
                punch.result = ResultRepeat;
                return punch;
            }
            sxb = Out;
            if (minuteOfDay(end) > minuteOfDay(now.time())) {
                cdzt = Early;
                punch.minutes = MinutesBetween(now.time(), end);
            }
        } else {
            punch.result = ResultRepeat;
            return punch;
        }
        const double amount = cdzt == OnTime ? 0.0 : FineFor(fine, punch.minutes, fineMode);
        // A fine is stored as a negative amount; zero is set apart because negating 0.0 would give
        // -0.0.
        punch.amount = amount == 0 ? 0.0 : -amount;
        Db::Exec(db,
                 QStringLiteral("INSERT INTO YG_KQ_REPORT (FTM, YBM, BC, SXB, WDATE, CDZT, QKTYPE, FKM) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {punch.minutes, code, bc, sxb, DateUtil::ToDb(now), cdzt, CardPunch, punch.amount});
        // Judged only once stored: a result on the screen is a punch on record.
        punch.result = cdzt == Late ? ResultLate : cdzt == Early ? ResultEarly : ResultOnTime;
        punch.written = true;
    } catch (const DbError &e) {
        logError(e);
        punch.failed = true;
        punch.failedText = DbError::FailureText(e, NotRecordedText);
        punch.result = ResultNotRecorded;
    }
    return punch;
}

QString ClockIn::OutInPunch(const QSqlDatabase &db, const QString &card, const QString &reason, int inOut,
                            const QDateTime &now, bool *written)
{
    if (written) *written = false;
    if (reason.isEmpty()) return NoReason;
    try {
        const std::optional<Employee> employee = FindByCard(db, card);
        // An unknown card also returns an empty message, so only *written tells it from a stored
        // punch.
        if (!employee) return {};
        // The reason takes the place of the shift code in BC; no lateness is judged, hence the
        // zero minutes and the null fine. An inOut other than In is stored as Out.
        Db::Exec(db,
                 QStringLiteral("INSERT INTO YG_KQ_REPORT (FTM, YBM, BC, SXB, WDATE, CDZT, QKTYPE, FKM) "
                                "VALUES (0, ?, ?, ?, ?, 0, ?, NULL)"),
                 {employee->code, reason.toInt(), inOut == In ? In : Out, DateUtil::ToDb(now), CardPunch});
        if (written) *written = true;
    } catch (const DbError &e) {
        logError(e);
        return DbError::FailureText(e, NotRecordedText);
    }
    return {};
}
