#pragma once
#include "core/CardLookup.h"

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
