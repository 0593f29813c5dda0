#pragma once
#include <QString>
#include <QVariant>

// The validity of a member card: VM months of its card type from its issue
// (or renewal) day KKDATE. One rule serves the card windows (KKH_V.VKK), the
// expiry reminder and the expiry report, so that they agree.
namespace CardExpiry {
// The last valid day as "yyyy-MM-dd": the issue day plus VM months by Jet's
// DateAdd (clamped to the month's end: 2024-01-31 + 1 month is 2024-02-29);
// "0" when VM is 0 or empty (the card never expires); null without an issue
// day. Registered on every connection as the SQL function CARDEND(VM, KKDATE).
QVariant LastDay(const QVariant &months, const QVariant &issued);

// CARDEND(vm, issued) as SQL.
QString LastDaySql(const QString &vm, const QString &issued);
// The days from now to the last valid day (Jet DateDiff in days; negative
// once the card has expired), as SQL.
QString DaysLeftSql(const QString &vm, const QString &issued);
// The condition of a card that expires within a number of days, to be
// followed by that number (a "?"): its type has a validity (VM above 0) and
// is a stored-value or count card (kind "1001" or "1002"), and fewer days
// are left than the number (expired cards included). Ends with "< ".
QString ExpiringSql(const QString &vm, const QString &kind, const QString &issued);
} // namespace CardExpiry
