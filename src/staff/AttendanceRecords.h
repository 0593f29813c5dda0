#pragma once
#include "core/GridData.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <memory>

class ListModel;

// Attendance entered by hand: shift arrivals and departures with their fine
// or reward, out-of-store absences (YG_KQ_REPORT rows marked manual) and
// leave (YG_KQ_REPORT_JQ); and the lists that correct both.
namespace AttendanceRecords {
enum class Mode { Shift = 0, OutIn = 1, Leave = 2 };

// The leave kinds in the order the box offers them.
QList<PickList::Item> LeaveKinds();

// A shift as the manual entry uses it: start and end to the minute, the
// fine rounded to a whole number.
struct ShiftTimes
{
    QString code;
    QString name;
    QTime start, end;
    double fine = 0;
};
// The shifts (codes below 9000) in table order. Raises DbError.
QList<ShiftTimes> Shifts(const QSqlDatabase &db);

// The proposal for the two amounts and the late and early marks.
struct Preview
{
    bool late = false;
    bool early = false;
    double amount1 = 0;
    double amount2 = 0;
};
// What the window proposes for the ticked times: marks against the shift's
// start and end (to the minute), and in the shift mode the fines as negative
// amounts, once or per minute by `fineMode`. Nothing without an employee.
Preview PreviewLateEarly(Mode mode, bool employeeLoaded, const ShiftTimes &shift, bool arrival,
                         const QDateTime &arrivalTime, bool departure, const QDateTime &departureTime,
                         const QString &fineMode);

// An amount box: empty (or not a number) is 0.
double AmountValue(const QString &text);

// What "保存" writes.
struct Entry
{
    Mode mode = Mode::Shift;
    QString code;     // the shift, the reason or the leave kind
    QString employee; // the employee's code; empty when none is loaded
    bool first = false, second = false; // the two check boxes
    QDateTime firstTime, secondTime;
    bool late = false, early = false;
    QString amount1, amount2; // as typed
};
inline const QString NothingTickedText = QStringLiteral("请选择要保存的考勤。");
inline const QString LeaveEndsBeforeText = QStringLiteral("结束时间不能早于开始时间。");
inline const QString SavedText = QStringLiteral("考勤记录保存成功。");
inline const QString SaveFailedText = QStringLiteral("考勤记录保存失败，请重新保存。");
// The refusal of "保存", empty when it may write: no shift, reason or leave
// kind; no employee loaded; neither time ticked outside leave; a leave
// ending before it starts (to the minute, as stored).
QString CheckEntry(const Entry &entry);
// Writes the entry's rows in one transaction. Raises DbError.
void SaveEntry(const QSqlDatabase &db, const Entry &entry);

// ---- corrections -------------------------------------------------------------------------
// Code-to-name lists of the correction grids.
struct Lookups
{
    std::shared_ptr<PickList> employees = std::make_shared<PickList>(); // "code - name"
    std::shared_ptr<PickList> kinds = std::make_shared<PickList>();     // every YG_KQ_SET row by its code
    std::shared_ptr<PickList> inOut = std::make_shared<PickList>();
    std::shared_ptr<PickList> results = std::make_shared<PickList>();
    std::shared_ptr<PickList> punchTypes = std::make_shared<PickList>();
    std::shared_ptr<PickList> leaveKinds = std::make_shared<PickList>();
};
// Refills the lists. Raises DbError.
void Reload(const QSqlDatabase &db, Lookups &lookups);

// The punch list: edits kept until save().
void SetupPunchList(ListModel &model, const Lookups &lookups);
// The employee's punches from `from` to `to`, both days included. Raises DbError.
void LoadPunches(ListModel &model, const QString &employee, const QDate &from, const QDate &to);
// The leave list: edits kept until save().
void SetupLeaveList(ListModel &model, const Lookups &lookups);
// Every leave row of the employee. Raises DbError.
void LoadLeaves(ListModel &model, const QString &employee);

inline const QString NoEmployee = QStringLiteral("请选择员工。");
} // namespace AttendanceRecords
