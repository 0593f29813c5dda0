/*
 * Reads member rows of BASE_KH into MainCard values. Both readers share one column list and one
 * row mapper and differ only in their condition and in returning one row or all. Balance and
 * password stay as stored until someone asks for cents.
 */
#include "members/MainCard.h"

#include "core/Database.h"
#include "core/Rounding.h"

qint64 MainCard::balanceCents() const
{
    // A NULL balance counts as 0 cents.
    return balance.isNull() ? 0 : Rounding::ToCents(balance.toDouble());
}

namespace {
// fromRow reads these columns by position, so a change of order here must be made there too.
const QString Columns = QStringLiteral("SELECT ID, BM, CARDNO, NAME, SEX, TEL, HYCARD, CARDPWD, KYE, KST FROM BASE_KH ");

MainCard fromRow(const SqlQuery &q)
{
    MainCard r;
    r.id = q.value(0);
    r.code = q.value(1).toString();
    r.cardNo = q.value(2).toString();
    r.name = q.value(3).toString();
    r.sex = q.value(4).toString();
    r.tel = q.value(5).toString();
    r.type = q.value(6).toString();
    r.password = q.value(7);
    r.balance = q.value(8);
    r.state = q.value(9).toInt();
    return r;
}
} // namespace

std::optional<MainCard> ReadMainCard(const QSqlDatabase &db, const QString &cardNo)
{
    if (cardNo.isEmpty()) return std::nullopt;
    // Should several main cards hold the number, the lowest ID wins.
    SqlQuery q(db, Columns + QStringLiteral("WHERE KZ <> 1 AND CARDNO = ? ORDER BY ID LIMIT 1"));
    q.add(cardNo).exec();
    if (!q.next()) return std::nullopt;
    return fromRow(q);
}

QList<MainCard> ReadAffiliatedRows(const QSqlDatabase &db, const QString &mainCardNo)
{
    QList<MainCard> rows;
    if (mainCardNo.isEmpty()) return rows;
    SqlQuery q(db, Columns + QStringLiteral("WHERE KZ = 1 AND ZCARDNO = ? ORDER BY ID"));
    q.add(mainCardNo).exec();
    while (q.next()) rows.append(fromRow(q));
    return rows;
}
