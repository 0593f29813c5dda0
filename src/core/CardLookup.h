#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The card lookup every card window and the card criteria of the queries
// share: the main card (KZ <> 1, shown by KKH_V) in the states asked for
// whose card number is the text, or, when `byInnerNumber` and no card number
// matches, one whose inner number is. A card number always wins over another
// card's inner number; among cards of one kind of match an active card wins,
// then the one opened first. Raises DbError.
enum class CardStates { Active, Lost, ActiveOrLost, Any };

// The KKH_V row's ID; invalid for an empty text or no such card.
QVariant FindMainCardId(const QSqlDatabase &db, const QString &text, CardStates states, bool byInnerNumber);
// The card number of that row; empty for an empty text or no such card.
QString FindMainCardNo(const QSqlDatabase &db, const QString &text, CardStates states, bool byInnerNumber);
