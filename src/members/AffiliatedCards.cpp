/*
 * Keeps a member's second cards and the money moved onto them from the main card. Open, Transfer
 * and Delete each read the rows afresh inside a transaction, return a refusal in the Outcome
 * before writing anything, and commit at the end. Open and Transfer pair the changed balances with
 * journal rows that hold the balances after the change. The count item functions write straight to
 * the card's count rows and keep no journal. Amounts are whole cents in memory and are converted
 * where a row is read or written.
 */
#include "members/AffiliatedCards.h"

#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "members/MainCard.h"

#include <cmath>
#include <optional>

namespace AffiliatedCards {

namespace {

// A null amount counts as 0.
qint64 toCents(const QVariant &v)
{
    return v.isNull() ? 0 : Rounding::ToCents(v.toDouble());
}

using Rounding::FromCents;

// readCard takes these columns by position, so the order here and there must change together.
const QString CardColumns = QStringLiteral("SELECT ID, CARDNO, BM, NAME, HYCARD, KYE FROM BASE_KH ");

Card readCard(const SqlQuery &q)
{
    Card c;
    c.id = q.value(0);
    c.cardNo = q.value(1).toString();
    c.code = q.value(2).toString();
    c.name = q.value(3).toString();
    c.typeCode = q.value(4).toString();
    c.balance = toCents(q.value(5));
    return c;
}

// One journal row of an affiliated-card operation.
void journal(TDM &dm, int kst, const QString &code, const QString &cardNo, const QString &name, const QString &type,
             qint64 balance, const QVariant &amount, const QVariant &otherCard, int opening)
{
    // The values follow the column list, with otherCard before the time and user. The balance
    // comes in cents and is converted here, whereas amount is already a stored value or empty.
    Db::Exec(dm.db(),
             QStringLiteral(
                 "INSERT INTO KHCARD_LOG (KST, BM, CARDNO, KHNAME, HYCARD, DF_CARDNO, MDATE, OPT_MAN, KYE, "
                 "KCK, KKC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {kst, code, cardNo, name, type, otherCard, DateUtil::NowText(), dm.CurUser, FromCents(balance),
              amount, opening});
}

// The checks Open and Transfer share, against the rows as they are now.
QString refusal(const std::optional<MainCard> &main, qint64 outCents)
{
    if (!main || main->state != 1) return NoSuchMemberText;
    // An amount equal to the balance passes: 5000 taken from 5000 leaves 0.
    if (main->balanceCents() < outCents) return ShortBalanceText;
    return {};
}

} // namespace

// Main card "1001" and code "0023" give "F1001-0023"; the member code keeps several cards of one
// main card apart.
QString CardNumber(const QString &mainCardNo, const QString &memberCode)
{
    return QStringLiteral("F") + mainCardNo + QStringLiteral("-") + memberCode;
}

QString AmountText(qint64 cents)
{
    // The sign is taken apart first because -5 / 100 is 0 and would lose it: -5 becomes "-0.05",
    // and 1250 becomes "12.50".
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 a = cents < 0 ? -cents : cents;
    return sign + QString::number(a / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

QList<Card> List(const QSqlDatabase &db, const QString &mainCardNo)
{
    QList<Card> cards;
    SqlQuery q(db, CardColumns + QStringLiteral("WHERE KZ = 1 AND ZCARDNO = ? ORDER BY ID"));
    q.add(mainCardNo).exec();
    while (q.next()) cards.append(readCard(q));
    return cards;
}

std::optional<Card> Find(const QSqlDatabase &db, const QString &cardNo)
{
    // KZ = 1 keeps main cards out, so a main card's number finds nothing. Of rows sharing a
    // number, the one with the lowest ID is taken.
    SqlQuery q(db, CardColumns + QStringLiteral("WHERE KZ = 1 AND CARDNO = ? ORDER BY ID LIMIT 1"));
    q.add(cardNo).exec();
    if (!q.next()) return std::nullopt;
    return readCard(q);
}

QString CheckAmounts(const QSqlDatabase &db, const QString &mainCardNo, qint64 outCents, bool transferOnly,
                     const QString &cardType)
{
    const std::optional<MainCard> main = ReadMainCard(db, mainCardNo);
    // A main card that cannot be read gets the short-balance message too. This runs outside the
    // transaction of the later write, which is why Open and Transfer test the balance again.
    if (!main || main->balanceCents() < outCents) return ShortBalanceText;
    if (!transferOnly && cardType.isEmpty()) return NoTypeText;
    return {};
}

Outcome Open(TDM &dm, const QString &mainCardNo, qint64 outCents, qint64 inCents, const QString &cardType)
{
    Outcome out;
    const QSqlDatabase db = dm.db();
    // Opened before the main card is read, so the balance tested and the balance lowered belong to
    // the same transaction. The early returns below leave without a commit.
    Transaction tx(db);
    const std::optional<MainCard> main = ReadMainCard(db, mainCardNo);
    out.message = refusal(main, outCents);
    // The missing type is reported only when the main card itself raises no refusal.
    if (out.message.isEmpty() && cardType.isEmpty()) out.message = NoTypeText;
    if (!out.message.isEmpty()) return out;

    const QString code = dm.GetNewKHNo();
    // Without a code there would be neither a key for the new row nor a card number, so this
    // raises an error instead of returning a refusal.
    if (code.isEmpty()) throw DbError(QStringLiteral("no member code"), QStringLiteral("GetNewKHNo"));
    const QString now = DateUtil::NowText();
    Card card;
    card.code = code;
    // Built from the number stored in the main card's row, not from the text passed in.
    card.cardNo = CardNumber(main->cardNo, code);
    card.name = main->name;
    card.typeCode = cardType;
    card.balance = inCents;
    // The row is written as active and affiliated (KST and KZ 1), and ZCARDNO ties it to the main
    // card. Both date columns get the same moment.
    Db::Exec(db,
             QStringLiteral(
                 "INSERT INTO BASE_KH (BM, CARDNO, NAME, SEX, TEL, CARDPWD, KYE, HYCARD, KST, KZ, MDATE, "
                 "KKDATE, ZCARDNO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?)"),
             {code, card.cardNo, main->name, main->sex, main->tel, main->password, FromCents(inCents),
              cardType, now, now, main->cardNo});
    // The ID is read back through the new code, which therefore has to be unique in BASE_KH.
    card.id = Db::Scalar(db, QStringLiteral("SELECT ID FROM BASE_KH WHERE BM = ?"), {code});

    // The two amounts are independent: with 50000 on the main card, 10000 out and 12000 in, the
    // main card keeps 40000 and the new one starts with 12000.
    const qint64 mainAfter = main->balanceCents() - outCents;
    Db::Exec(db, QStringLiteral("UPDATE BASE_KH SET KYE = ? WHERE ID = ?"), {FromCents(mainAfter), main->id});

    // Copies the preset items of the card type with their counts and prices. A type without
    // presets gives the card no count rows.
    Db::Exec(db,
             QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) "
                            "SELECT ?, JCXM, YC, JG, 0 FROM BASE_CARD_JC WHERE BM = ? ORDER BY ID"),
             {code, cardType});

    // The opening row carries no amount and no other card; the next two are the two sides of the
    // move, each naming the other card.
    journal(dm, 1, code, card.cardNo, card.name, cardType, inCents, {}, {}, 1);
    journal(dm, 9, main->code, main->cardNo, main->name, main->type, mainAfter, FromCents(outCents),
            card.cardNo, 0);
    journal(dm, 8, code, card.cardNo, card.name, cardType, inCents, FromCents(inCents), main->cardNo, 0);
    tx.commit();

    out.ok = true;
    out.card = card;
    out.mainName = main->name;
    out.mainBalance = mainAfter;
    return out;
}

Outcome Transfer(TDM &dm, const QString &mainCardNo, const QString &cardNo, qint64 outCents, qint64 inCents)
{
    Outcome out;
    const QSqlDatabase db = dm.db();
    Transaction tx(db);
    const std::optional<MainCard> main = ReadMainCard(db, mainCardNo);
    out.message = refusal(main, outCents);
    if (!out.message.isEmpty()) return out;
    // Read inside the transaction, since the new balance is computed from this one.
    std::optional<Card> card = Find(db, cardNo);
    // Only a card of this main card takes its money.
    if (!card || Db::Scalar(db, QStringLiteral("SELECT ZCARDNO FROM BASE_KH WHERE ID = ?"), {card->id})
                         .toString()
                         .compare(main->cardNo, Qt::CaseInsensitive) != 0) {
        out.message = NoSuchMemberText;
        return out;
    }

    const qint64 mainAfter = main->balanceCents() - outCents;
    // Raised in the copy first, so the update, the journal row and the returned card carry the
    // same figure: 300 on the card and 2000 in give 2300 in each.
    card->balance += inCents;
    Db::Exec(db, QStringLiteral("UPDATE BASE_KH SET KYE = ? WHERE ID = ?"), {FromCents(mainAfter), main->id});
    Db::Exec(db, QStringLiteral("UPDATE BASE_KH SET KYE = ? WHERE ID = ?"),
             {FromCents(card->balance), card->id});
    journal(dm, 9, main->code, main->cardNo, main->name, main->type, mainAfter, FromCents(outCents),
            card->cardNo, 0);
    journal(dm, 8, card->code, card->cardNo, card->name, card->typeCode, card->balance, FromCents(inCents),
            main->cardNo, 0);
    tx.commit();

    out.ok = true;
    out.card = *card;
    out.mainName = main->name;
    out.mainBalance = mainAfter;
    return out;
}

Outcome Delete(TDM &dm, const QString &mainName, const QString &cardNo)
{
    Outcome out;
    // The balance is tested on the row as it is inside the write, so money
    // moved onto the card meanwhile is never deleted with it.
    Transaction tx(dm.db());
    const std::optional<Card> card = Find(dm.db(), cardNo);
    // Find looks at affiliated cards only, so a main card's number ends here and its row cannot be
    // deleted this way.
    if (!card) {
        out.message = NoSuchMemberText;
        return out;
    }
    // A negative balance blocks the deletion just as a positive one does.
    if (card->balance != 0) {
        out.message = BalanceLeftText;
        return out;
    }
    dm.WriteLog(QStringLiteral("删除附属卡：") + mainName + QStringLiteral(" 会员卡号:") + card->cardNo);
    Db::Exec(dm.db(), QStringLiteral("DELETE FROM BASE_KH WHERE ID = ?"), {card->id});
    // Its count rows go with it: left behind they would be counts of no card.
    Db::Exec(dm.db(), QStringLiteral("DELETE FROM BASE_KH_JC WHERE BM = ?"), {card->code});
    tx.commit();
    out.ok = true;
    out.card = *card;
    return out;
}

QList<CountRow> Counts(const QSqlDatabase &db, const QString &memberCode)
{
    QList<CountRow> rows;
    SqlQuery q(db, QStringLiteral("SELECT J.ID, J.JCXM, F.NAME, J.YC, J.JG FROM BASE_KH_JC J "
                                  "LEFT JOIN BASE_FW F ON F.BM = J.JCXM WHERE J.BM = ? ORDER BY J.ID"));
    q.add(memberCode).exec();
    while (q.next()) {
        CountRow r;
        r.id = q.value(0);
        r.JCXM = q.value(1).toString();
        // The left join keeps items whose service is no longer in BASE_FW; those show their code
        // as the name.
        r.name = q.value(2).isNull() ? r.JCXM : q.value(2).toString();
        r.YC = q.value(3).toInt();
        r.JG = toCents(q.value(4));
        rows.append(r);
    }
    return rows;
}

QString AddItem(const QSqlDatabase &db, const QString &memberCode, const QString &serviceCode)
{
    // A valid result means a row was found, so the card already has the item.
    if (Db::Scalar(db, QStringLiteral("SELECT 1 FROM BASE_KH_JC WHERE BM = ? AND JCXM = ?"), {memberCode, serviceCode})
            .isValid())
        return ItemTakenText;
    Db::Exec(db, QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES (?, ?, 0, 0, 0)"),
             {memberCode, serviceCode});
    return {};
}

bool AddCounts(const QSqlDatabase &db, const QVariant &rowId, int counts, qint64 priceCents)
{
    // YC grows while JG and JC are replaced: a row with YC 3 given 5 counts ends with YC 8 and JC
    // 5. A null YC counts as 0.
    return Db::Change(
               db,
               QStringLiteral("UPDATE BASE_KH_JC SET YC = COALESCE(YC, 0) + ?, JG = ?, JC = ? WHERE ID = ?"),
               {counts, FromCents(priceCents), counts, rowId}) > 0;
}

void DeleteItem(TDM &dm, const QString &mainName, const QString &cardNo, const QVariant &rowId,
                const QString &itemCode)
{
    // Logged before the row goes, with the names the caller passes in; the row itself is not read.
    dm.WriteLog(QStringLiteral("删除附属卡项目：") + mainName + QStringLiteral(" 会员卡号:") + cardNo +
                QStringLiteral(" 项目:") + itemCode);
    Db::Exec(dm.db(), QStringLiteral("DELETE FROM BASE_KH_JC WHERE ID = ?"), {rowId});
}

TicketJob OpeningTicket(const Outcome &opened, qint64 outCents, qint64 inCents)
{
    // The amount put on the new card comes before the amount taken from the main card, the reverse
    // of this function's own parameters.
    return TicketJob::AffiliatedCard(opened.card.cardNo, opened.mainName, AmountText(inCents), AmountText(outCents),
                                     opened.card.code);
}

} // namespace AffiliatedCards
