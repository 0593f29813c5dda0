#pragma once
#include <QDate>
#include <QDateTime>

// Every "now" and "today" of the program comes from here, and so do the SQL
// functions NOW() and DATE(). Tests fix the time.
namespace Clock {
QDateTime now();
QDate today();
void setFixed(const QDateTime &when); // an invalid value returns to the system clock
} // namespace Clock
