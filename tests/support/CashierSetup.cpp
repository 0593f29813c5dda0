/*
 * Stores each semicolon-separated pair through DM, splitting at the first equals sign so a value
 * may contain others.
 */
#include "support/CashierSetup.h"

#include "core/Unit_DM.h"

#include <QStringList>

void CashierSetup::StoreSettings(const QString &pairs)
{
    for (const QString &pair : pairs.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        DM->SetSysParam(pair.left(eq), eq < 0 ? QString() : pair.mid(eq + 1));
    }
}
