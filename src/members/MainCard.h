#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// The member row of a card (a main card unless read as an affiliated one),
// read again at the time of an operation so that it works on what the
// database holds now.
struct MainCard
{
    QVariant id;
    QString code, cardNo, name, sex, tel, type;
    QVariant password; // CARDPWD as stored
    QVariant balance;  // KYE as stored
    int state = 0;     // KST
    qint64 balanceCents() const;
};

// The first main card with this number; nothing for an empty number.
std::optional<MainCard> ReadMainCard(const QSqlDatabase &db, const QString &cardNo);
// The rows of the affiliated cards of a main card (KZ 1, ZCARDNO), in the
// order they were opened.
QList<MainCard> ReadAffiliatedRows(const QSqlDatabase &db, const QString &mainCardNo);

// What a card operation says when the card it read has changed before its
// write: lost or cancelled meanwhile, or its money, counts or number moved.
inline const QString CardGoneText = QStringLiteral("此会员卡已经挂失或注销。");
inline const QString CardChangedText = QStringLiteral("此会员卡的信息已经变动，请重新查询。");

// The card lookup every card window shares: the main card (KZ <> 1, shown by
// KKH_V) in the states asked for whose card number is the text, or, when
// `byInnerNumber` and no card number matches, the first one whose inner
// number is. A card number always wins over another card's inner number.
// The KKH_V row's ID; invalid for an empty text or no such card. Raises
// DbError.
enum class CardStates { Active, Lost, ActiveOrLost };
QVariant FindMainCardId(const QSqlDatabase &db, const QString &text, CardStates states, bool byInnerNumber);
