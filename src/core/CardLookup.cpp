/*
 * Finds one main card by a text. Both public functions run the same query and differ only in the
 * column they read, so equal arguments pick the same row.
 */
#include "core/CardLookup.h"

#include "core/Database.h"

namespace {
QVariant findMainCard(const QSqlDatabase &db, const QString &column, const QString &text, CardStates states,
                      bool byInnerNumber)
{
    if (text.isEmpty()) return {};
    const QString state = states == CardStates::Active         ? QStringLiteral(" AND KST = 1")
                          : states == CardStates::Lost         ? QStringLiteral(" AND KST = 2")
                          : states == CardStates::ActiveOrLost ? QStringLiteral(" AND KST IN (1, 2)")
                                                               : QString();
    // The match kind sorts before the state: if "100" is a lost card's number and an active card's
    // inner number, ActiveOrLost yields the lost card.
    SqlQuery q(db, QStringLiteral("SELECT ") + column + QStringLiteral(" FROM KKH_V WHERE KZ <> 1") + state +
                       QStringLiteral(" AND (CARDNO = ? OR (? = 1 AND ICNO = ?)) "
                                      "ORDER BY CASE WHEN CARDNO = ? THEN 0 ELSE 1 END, "
                                      "CASE WHEN KST = 1 THEN 0 ELSE 1 END, ID LIMIT 1"));
    // Values bind in the order of the ? marks; a 0 for the second turns the ICNO match off without
    // changing the statement.
    q.add(text).add(byInnerNumber ? 1 : 0).add(text).add(text).exec();
    return q.next() ? q.value(0) : QVariant();
}
} // namespace

QVariant FindMainCardId(const QSqlDatabase &db, const QString &text, CardStates states, bool byInnerNumber)
{
    return findMainCard(db, QStringLiteral("ID"), text, states, byInnerNumber);
}

QString FindMainCardNo(const QSqlDatabase &db, const QString &text, CardStates states, bool byInnerNumber)
{
    return findMainCard(db, QStringLiteral("CARDNO"), text, states, byInnerNumber).toString();
}
