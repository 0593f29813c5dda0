#pragma once
#include "core/GridData.h"
#include "core/ListModel.h"
#include "staff/Employees.h"

#include <QDate>
#include <QSqlDatabase>
#include <memory>

// The read-only birthday lists of one day: customers (solar birthdays on the
// day's month and day, lunar birthdays on the day's lunar month and day) and
// employees (leavers included).
namespace Birthdays {
inline const int Solar = 1001;
inline const int Lunar = 1002;

// The day both lists open on: `daysAhead` days after today.
QDate StartDay(const QDate &today, int daysAhead);
// The lunar birthday text ("MM-DD") a day matches.
QString LunarKey(const QDate &day);

// "立即发送" is offered only while birthday texts are not sent automatically.
bool SendButtonEnabled(const QString &autoBirthdaySMS);

// ---- customers --------------------------------------------------------------------------
std::shared_ptr<PickList> BirthdayTypeList(); // 1001 公历, 1002 农历
// Card-type codes and names (BASE_CARD). Raises DbError.
QList<PickList::Item> CardTypeItems(const QSqlDatabase &db);
void SetupCustomers(ListModel &model, std::shared_ptr<PickList> cardTypes);
void LoadCustomers(ListModel &model, const QDate &day); // raises DbError

// ---- employees ----------------------------------------------------------------------------
void SetupStaff(ListModel &model, const Employees::Lookups &lookups);
void LoadStaff(ListModel &model, const QDate &day); // raises DbError

} // namespace Birthdays
