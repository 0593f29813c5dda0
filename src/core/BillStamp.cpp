/*
 * Raises the VER stamp of bill heads, found by their own ID, through a sales line, or only if the
 * stamp still matches.
 */
#include "core/BillStamp.h"

#include "core/Database.h"

void BillStamp::RaiseById(const QSqlDatabase &db, const QVariant &billId)
{
    Db::KeptChange(db, QStringLiteral("UPDATE XS_DAN SET ") + Raise + QStringLiteral(" WHERE ID = ?"), {billId});
}

void BillStamp::RaiseForLine(const QSqlDatabase &db, const QVariant &lineId)
{
    // An unknown line ID makes the subquery NULL, which matches no head, so nothing is raised.
    Db::Exec(db,
             QStringLiteral("UPDATE XS_DAN SET ") + Raise +
                 QStringLiteral(" WHERE DNO = (SELECT DNO FROM XS_CPS WHERE ID = ?)"),
             {lineId});
}

bool BillStamp::RaiseIfUnchanged(const QSqlDatabase &db, const QVariant &billId, const QVariant &stamp)
{
    // Comparing and raising in one statement leaves no gap between them. With VER at 7, a caller
    // holding 7 changes one row and gets true; a second caller still holding 7 finds 8, changes
    // none and gets false.
    return Db::Change(db, QStringLiteral("UPDATE XS_DAN SET ") + Raise + QStringLiteral(" WHERE ID = ? AND VER = ?"),
                      {billId, stamp}) == 1;
}
