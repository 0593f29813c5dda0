/*
 * Works out a card's last day in C++ and builds the SQL around it; each SQL builder nests the one
 * before it, so they all rest on CARDEND.
 */
#include "core/CardExpiry.h"

#include "core/JetFunctions.h"

QVariant CardExpiry::LastDay(const QVariant &months, const QVariant &issued)
{
    bool ok = false;
    const double m = months.isNull() ? 0 : months.toDouble(&ok);
    if (months.isNull() || (ok && m == 0) || months.toString().isEmpty()) return QStringLiteral("0");
    const QVariant end = Jet::DateAdd(QStringLiteral("m"), months, issued);
    if (end.isNull()) return {};
    return Jet::Format(end, QStringLiteral("yyyy-mm-dd"));
}

QString CardExpiry::LastDaySql(const QString &vm, const QString &issued)
{
    return QStringLiteral("CARDEND(%1, %2)").arg(vm, issued);
}

QString CardExpiry::DaysLeftSql(const QString &vm, const QString &issued)
{
    return QStringLiteral("DATEDIFF('d', NOW(), %1)").arg(LastDaySql(vm, issued));
}

QString CardExpiry::ExpiringSql(const QString &vm, const QString &kind, const QString &issued)
{
    // A vm above 0 keeps out cards whose CARDEND is "0", which is no date. With 9 days left, a
    // bound of 10 matches and a bound of 9 does not.
    return QStringLiteral("%1 > 0 AND %2 IN ('1001', '1002') AND %3 < ").arg(vm, kind, DaysLeftSql(vm, issued));
}
