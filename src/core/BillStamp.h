#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The change stamp VER of a sales bill head (XS_DAN). The cashier reads it
// with the bill and compares it inside every write of that bill, so every
// write of a stored bill, at the counter or in any other window, raises it
// inside its own transaction: a counter that still holds the bill as it was
// read then refuses its stale write instead of overwriting the change.
namespace BillStamp {
// The assignment that raises the stamp in the very UPDATE of XS_DAN that
// makes the change, so that exactly the changed heads are raised:
//   "UPDATE XS_DAN SET M_KQ = ?, " + BillStamp::Raise + " WHERE DNO = ?"
inline const QString Raise = QStringLiteral("VER = VER + 1");
// Raises the stamp of the bill with that ID (its head changed by a statement
// that could not raise it). Raises DbError.
void RaiseById(const QSqlDatabase &db, const QVariant &billId);
// Raises the stamp of the bill that holds the sales line (XS_CPS ID).
// Raises DbError.
void RaiseForLine(const QSqlDatabase &db, const QVariant &lineId);
// For a window that writes a bill it listed earlier: raises the stamp of the
// bill with that ID only while it still carries `stamp`, the one read with
// it. False when the bill was changed (its stamp moved) or removed since; the
// caller then refuses its write. Raises DbError.
bool RaiseIfUnchanged(const QSqlDatabase &db, const QVariant &billId, const QVariant &stamp);
} // namespace BillStamp
