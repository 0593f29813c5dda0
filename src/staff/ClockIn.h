#pragma once
#include "core/GridData.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The attendance punch at the counter: an employee's card number judged
// against the shift his schedule names for today, or an out-of-store punch
// with its reason. Every punch is one YG_KQ_REPORT row.
namespace ClockIn {
// SXB: into or out of the shop.
constexpr int In = 1;
constexpr int Out = 2;
// CDZT: the judgement of a shift punch.
constexpr int OnTime = 0;
constexpr int Late = 1;
constexpr int Early = 2;
// QKTYPE: a card punch or a manual entry.
constexpr int CardPunch = 1;
constexpr int ManualEntry = 2;

inline const QString ResultOnTime = QStringLiteral("正常");
inline const QString ResultLate = QStringLiteral("迟到");
inline const QString ResultEarly = QStringLiteral("早退");
inline const QString ResultRepeat = QStringLiteral("重复打卡");
inline const QString ResultNoShift = QStringLiteral("无此班次");
inline const QString NoReason = QStringLiteral("请先选择班次");
// A punch the database did not take: the result label and the message.
inline const QString ResultNotRecorded = QStringLiteral("未记录");
inline const QString NotRecordedText = QStringLiteral("打卡未能保存，本次打卡未记录，请重新打卡。");

// The out-of-store reasons in the order the boxes offer them.
QList<PickList::Item> Reasons();

// The card box as typed, without blanks and single quotes.
QString CleanCard(const QString &typed);

struct Employee
{
    QString code;
    QString name;
};
// The employee who holds the attendance card; none for an empty number.
// Raises DbError.
std::optional<Employee> FindByCard(const QSqlDatabase &db, const QString &card);

// The minutes from `from` to `to`, both cut to whole minutes of the day.
int MinutesBetween(const QTime &from, const QTime &to);
// The fine of a late arrival or early leave: `fine` once ("1") or per minute.
double FineFor(double fine, int minutes, const QString &fineMode);

// What a shift punch shows and did.
struct Punch
{
    QString result; // the result label
    QString employeeCode, employeeName, shiftName;
    int minutes = 0;
    double amount = 0; // as stored in FKM
    bool written = false;
    bool failed = false; // a database error: nothing stored, result ResultNotRecorded
    QString failedText;  // what the user is told of that error
};

// A shift punch of the card at `now` (the clock's now): finds the employee
// and today's shift of his schedule, then records an arrival, a departure or
// refuses a repeat. The result of an arrival or departure is given only once
// its row is stored; a database error writes nothing and gives
// ResultNotRecorded with `failed` set and NotRecordedText (on a busy database
// DbError::BusyText) as `failedText` (the employee stays shown).
Punch ShiftPunch(const QSqlDatabase &db, const QString &card, const QString &fineMode, const QDateTime &now);

// An out-of-store punch: NoReason without a reason; nothing for an unknown
// card; otherwise the row with the reason, in or out. Returns the message to
// show (empty for none); *written tells whether a row was stored. A database
// error is logged, writes nothing and gives NotRecordedText (on a busy
// database DbError::BusyText).
QString OutInPunch(const QSqlDatabase &db, const QString &card, const QString &reason, int inOut,
                   const QDateTime &now, bool *written = nullptr);
} // namespace ClockIn
