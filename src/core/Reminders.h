#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <array>

class TDM;

// The reminder poll of the main window's right panel: eleven kinds, each
// switched on by a setting TX1..TX11, each counting the rows that need
// attention with one statement. The main window shows a count above zero on
// the kind's label and opens the kind's list when the label is clicked.
namespace Reminders {

constexpr int KindCount = 11;

// A reminder label, in the order of the panel.
struct Label
{
    QString caption; // base text
    int switchNo;    // n of the setting TXn that switches it on
    QString item;    // the menu item it runs (with that item's right test); empty when it opens `entry`
    QString entry;   // a window it opens without a right test
};
const QList<Label> &Labels();
// The label of a switch number, null for none.
const Label *LabelOf(int switchNo);

// "备忘记事提醒(3)" while a label reports a count, its base text otherwise.
QString LabelText(const QString &caption, int count);

// The switch numbers in the order a poll counts them.
const std::array<int, KindCount> &PollOrder();

// What one poll reads.
struct Inputs
{
    std::array<int, KindCount> switches{}; // TX1..TX11 as LoadSysParams keeps them: switches[n - 1]
    int birthdayDaysAhead = 0;              // TX_DAY
    QString user;                           // the logged-in user (memos)
    QDate today;
    // The thresholds as stored (read at every poll): TX_KYE, TX_KYC, TX_KDQ, TX_KJF.
    QString lowBalance, lowCounts, expiryDays, points;
};

// The inputs of a poll now: the switches and days ahead kept by the data
// module, its user, the clock's today, and the thresholds read afresh.
Inputs CurrentInputs(TDM &dm);

bool SwitchedOn(const Inputs &inputs, int switchNo);

// A threshold setting (TX_KYE, TX_KYC, TX_KDQ, TX_KJF) as the number it is
// compared with; a value that is not a number raises AppError naming it,
// so nothing is compared with text (SQLite ranks any text above every
// number). The counts and the report lists behind the labels share it.
double Threshold(const QString &key, const QString &value);

// The count of one kind. Raises AppError (DbError for a failed statement)
// when the count cannot be made, e.g. a threshold that is not a number.
int Count(const QSqlDatabase &db, int switchNo, const Inputs &inputs);

struct Result
{
    int switchNo;
    int count;
};
// One poll: the counts of the kinds switched on, in poll order. The first
// count that fails ends the poll (logged): the counts before it stand, the
// later kinds are not counted.
QList<Result> Poll(const QSqlDatabase &db, const Inputs &inputs);

} // namespace Reminders
