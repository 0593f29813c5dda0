#pragma once
#include "core/GridData.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

class ListModel;
class ListRow;

// Employees (BASE_YG): the list of "员工管理", the checks of the employee
// dialog, the employee's photo and the "显示已离职员工" setting. Every other
// table names an employee by its code BM.
namespace Employees {
inline const QString InService = QStringLiteral("1001");
inline const QString Left = QStringLiteral("1002");

// The fixed code lists of the employee record.
std::shared_ptr<PickList> SexList();        // "1001" 男, "1002" 女
std::shared_ptr<PickList> EmploymentList(); // "1001" 正式员工, "1002" 合同员工, "1003" 临时工
std::shared_ptr<PickList> StateList();      // "1001" 在职, "1002" 离职

// The looked-up lists that show the record's codes by name: departments
// (dictionary kind 12), groups (employee groups of BASE_LB), education
// (kind 2) and positions (kind 5).
struct Lookups
{
    std::shared_ptr<PickList> departments = std::make_shared<PickList>();
    std::shared_ptr<PickList> groups = std::make_shared<PickList>();
    std::shared_ptr<PickList> education = std::make_shared<PickList>();
    std::shared_ptr<PickList> positions = std::make_shared<PickList>();
};
// Refills the lists. Raises DbError.
void Reload(const QSqlDatabase &db, Lookups &lookups);

// A refusal of the dialog: the message and the field whose box takes the
// focus. Empty when the dialog may close.
struct Refusal
{
    QString message;
    QString field;
    bool accepted() const { return message.isEmpty(); }
};

// The boxes the dialog's checks read, as typed.
struct Form
{
    QVariant id; // the row's ID; null for a new employee
    QString BM, NAME, YZW, YJBGZ, KQK;
};

// Whether another employee (any one when `id` is null) holds the code;
// compared without case. Raises DbError.
bool CodeTaken(const QSqlDatabase &db, const QString &code, const QVariant &id);
// Whether another employee with a card holds the attendance card number; an
// empty card is never taken. Raises DbError.
bool CardTaken(const QSqlDatabase &db, const QString &card, const QVariant &id);

// "确定" of the dialog, in order: code, name, first position, base wage
// given; the code and the attendance card not held by another employee.
// Raises DbError.
Refusal Check(const QSqlDatabase &db, const Form &form);

// The leaving date the dialog writes: the clock's now when the state turns
// to "1002" (from another state, or on a new row), else the stored value,
// so confirming a leaver's dialog again keeps the day the employee left.
QVariant LeavingDate(const QString &state, const QString &storedState, const QVariant &stored);

// Prepares the list of "员工管理": the columns in order (read-only), leavers
// drawn in the leaving colour, a new row in service joining now with a base
// wage of 0, and the guard before a row is written (code and name given, the
// code not held by another employee). Edits stay pending until save().
void SetupList(ListModel &model, const Lookups &lookups);
// Every employee, or those in service, ordered by code. Raises DbError.
void Load(ListModel &model, bool showLeft);
// The colour of a row of an employee who left.
QColor LeftColour();

// The stored "显示已离职员工" (YG_SHOWS, default "0").
bool ShowLeft();
void SetShowLeft(bool show);
} // namespace Employees
