#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// The member row of a main card (not an affiliated one), read again at the
// time of an operation so that it works on what the database holds now.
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
