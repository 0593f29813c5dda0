/*
 * Turns typed card text into a member row, then checks, changes, clears or mass-sets the digest
 * that row keeps in CARDPWD. Lookups go through FindMainCardId and read the panel data from the
 * view KKH_V. Each password test ends in Opens, and each new value is made by StoredForm or
 * Passwords::Digest, so clear text is never written. Writers read the card again inside their
 * transaction before they update and log. The remaining functions describe and fill the read-only
 * count list of one member.
 */
#include "members/CardPassword.h"

#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Passwords.h"
#include "core/Unit_DM.h"
#include "members/CardTypes.h"
#include "members/MainCard.h"

namespace CardPassword {

QString CleanCardText(const QString &typed)
{
    QString out = typed;
    out.remove(QLatin1Char(' '));
    out.remove(QLatin1Char('\''));
    return out;
}

std::optional<Card> FindActiveCard(const QSqlDatabase &db, const QString &text)
{
    return FindCard(db, text, Lookup::Active);
}

// Works in two steps: FindMainCardId settles which row is meant under the lookup's rule, then that
// one row is read from the view by ID. The result is empty when no card qualifies, and also when
// the row is gone by the second read.
std::optional<Card> FindCard(const QSqlDatabase &db, const QString &text, Lookup which)
{
    const QVariant id = which == Lookup::Active         ? FindMainCardId(db, text, CardStates::Active, true)
                        : which == Lookup::LostByCardNo ? FindMainCardId(db, text, CardStates::Lost, false)
                                                        : FindMainCardId(db, text, CardStates::ActiveOrLost, true);
    if (!id.isValid()) return std::nullopt;
    // The values below are taken by position, so this column list and the indexes 0 to 22 must
    // change together.
    SqlQuery q(db, QStringLiteral("SELECT ID, CARDNO, HBM, HNAME, WSEX, TEL, IDCARD, KNAME, KLB, VKK, CARDPWD, KJF, "
                                  "KKDATE, XFSUM, LDATE, KYE, MZ, MDATE, FWZK, CPZK, FWJF, CPJF, CKJF "
                                  "FROM KKH_V WHERE ID = ?"));
    q.add(id).exec();
    if (!q.next()) return std::nullopt;
    Card c;
    c.id = q.value(0);
    c.cardNo = q.value(1).toString();
    c.code = q.value(2).toString();
    c.name = q.value(3).toString();
    c.sexWord = q.value(4).toString();
    c.tel = q.value(5).toString();
    c.idCard = q.value(6).toString();
    c.typeName = q.value(7).toString();
    c.kind = q.value(8).toString();
    c.validTo = q.value(9).toString();
    c.cardPwd = q.value(10).toString();
    c.points = q.value(11);
    c.openedAt = q.value(12);
    c.spent = q.value(13);
    c.lastSale = q.value(14);
    c.balance = q.value(15);
    c.faceValue = q.value(16);
    c.registeredAt = q.value(17);
    c.serviceDiscount = q.value(18);
    c.productDiscount = q.value(19);
    c.servicePoints = q.value(20);
    c.productPoints = q.value(21);
    c.depositPoints = q.value(22);
    return c;
}

// An empty text must become NULL and not the digest of an empty text, because OldPasswordMatches
// recognises a card without a password by NULL.
QVariant StoredForm(const QString &typed)
{
    if (typed.isEmpty()) return QVariant(); // binds NULL
    return Passwords::Digest(typed);
}

bool Opens(const QString &stored, const QString &typed)
{
    // A NULL CARDPWD has become an empty text by the time it gets here, so both forms take this
    // branch.
    if (stored.isEmpty()) return typed.isEmpty();
    return Passwords::Matches(stored, typed);
}

bool OldPasswordMatches(const QVariant &stored, const QString &typedOld)
{
    // NULL is tested on the variant itself, because toString() would make it look like an empty
    // text.
    if (typedOld.isEmpty()) return stored.isNull();
    if (stored.isNull()) return false;
    return Opens(stored.toString(), typedOld);
}

// The typed text is tested first, so only a password that has just opened the card can cause a
// write. A value already in digest form, or a call without a card number, ends there with no
// database access.
bool Check(const QSqlDatabase &db, const QString &cardNo, const QString &stored, const QString &typed)
{
    if (!Opens(stored, typed)) return false;
    if (!Passwords::NeedsUpgrade(stored) || cardNo.isEmpty()) return true;
    // The clear text is replaced where it is still what the card holds: the
    // rows are read again and compared here, never in SQL.
    try {
        Transaction tx(db);
        QVariantList ids;
        {
            // The first condition finds the card itself, the second the affiliated cards that
            // point to it through ZCARDNO. The inner block ends the query before the updates
            // start, so no read is still open on the table being changed.
            SqlQuery q(db, QStringLiteral("SELECT ID, CARDPWD FROM BASE_KH WHERE CARDNO = ? OR (KZ = 1 AND ZCARDNO = ?)"));
            q.add(cardNo).add(cardNo).exec();
            while (q.next())
                if (q.value(1).toString() == stored) ids << q.value(0);
        }
        // No row holds the old value any more, so there is nothing to convert. The typed text did
        // match what the caller read, so the check passes.
        if (ids.isEmpty()) return true;
        const QString digest = Passwords::Digest(typed);
        for (const QVariant &id : ids)
            Db::Exec(db, QStringLiteral("UPDATE BASE_KH SET CARDPWD = ? WHERE ID = ?"), {digest, id});
        tx.commit();
    } catch (const AppError &e) {
        ErrorLog::write(QStringLiteral("card password check: the digest was not stored: ") + e.message());
    }
    return true;
}

Outcome ChangePassword(TDM &dm, const QString &cardNo, const QString &oldPassword, const QString &newPassword,
                       const QString &confirm)
{
    // Compared before the transaction opens, so a typing slip costs no database work.
    if (newPassword != confirm) return {false, MismatchText};
    // The card is read again inside the write: the panel may be older than
    // the row, and a card lost or cancelled meanwhile keeps its password.
    Transaction tx(dm.db());
    const std::optional<MainCard> card = ReadMainCard(dm.db(), cardNo);
    if (!card || card->state != 1) return {false, CardGoneText};
    if (!OldPasswordMatches(card->password, oldPassword)) return {false, WrongOldText};
    // The card number is bound twice: once against ZCARDNO for affiliated cards, once against
    // CARDNO for the main card. An empty new password stores NULL on all of them and so removes
    // the password.
    Db::Exec(dm.db(),
             QStringLiteral("UPDATE BASE_KH SET CARDPWD = ? WHERE (KZ = 1 AND ZCARDNO = ?) OR (KZ <> 1 AND CARDNO = ?)"),
             {StoredForm(newPassword), cardNo, cardNo});
    dm.WriteLog(QStringLiteral("会员卡密码修改成功,卡号：") + cardNo);
    tx.commit();
    return {true, ChangedText};
}

bool ClearPassword(TDM &dm, const QString &cardNo)
{
    Transaction tx(dm.db());
    const std::optional<MainCard> card = ReadMainCard(dm.db(), cardNo);
    if (!card || card->state != 1) return false;
    // Addressed by ID and not by card number, which is what leaves the affiliated rows alone.
    Db::Exec(dm.db(), QStringLiteral("UPDATE BASE_KH SET CARDPWD = NULL WHERE ID = ?"), {card->id});
    dm.WriteLog(QStringLiteral("会员卡密码清除成功,卡号：") + card->cardNo);
    tx.commit();
    return true;
}

bool RunBatch(TDM &dm, const QString &password, const std::function<bool()> &authorise)
{
    // A missing callback counts as a refusal, so the batch can't run without an authorisation
    // step.
    if (!authorise || !authorise()) return false;
    if (!AskYes(BatchQuestion)) return false;
    if (!AskYes(BatchAgainQuestion)) return false;
    // One digest serves every row: the rows are meant to hold the same password.
    const QVariant stored = StoredForm(password);
    Transaction tx(dm.db());
    // There is no WHERE: main and affiliated cards in any state get the value. An empty password
    // binds NULL and so clears every card.
    Db::Exec(dm.db(), QStringLiteral("UPDATE BASE_KH SET CARDPWD = ?"), {stored});
    dm.WriteLog(QStringLiteral("批量设置密码"));
    tx.commit();
    return true;
}

bool KindQueryable(const QString &kind)
{
    return kind == CardTypes::StoredValue || kind == CardTypes::CountCard;
}

void SetupCountList(ListModel &model)
{
    model.setWriteMode(ListModel::WriteMode::PerRow);
    model.setColumns({
        ListColumn::Text(QStringLiteral("JCXM"), QStringLiteral("项目编码"), 70).ro(),
        ListColumn::Text(QStringLiteral("FNAME"), QStringLiteral("服务项目"), 140).ro(),
        ListColumn::Text(QStringLiteral("YC"), QStringLiteral("剩余次数"), 70).ro(),
        ListColumn::Money(QStringLiteral("JG"), QStringLiteral("单次价格")).ro(),
    });
}

void LoadCounts(ListModel &model, const QString &memberCode)
{
    // The LEFT JOIN keeps a count row whose service is not in BASE_FW; it then shows its code
    // without a name.
    model.setQuery(QStringLiteral("SELECT J.ID, J.JCXM, F.NAME AS FNAME, J.YC, J.JG FROM BASE_KH_JC J "
                                  "LEFT JOIN BASE_FW F ON F.BM = J.JCXM WHERE J.BM = ? ORDER BY J.ID"),
                   {memberCode});
}

} // namespace CardPassword
