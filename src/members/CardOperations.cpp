/*
 * Carries out the operations on a main card: loss, re-activation, transfer, replacement,
 * cancellation, renewal and type change. Each write opens a transaction, reads the card with
 * ReadMainCard, tests its state, adds a KHCARD_LOG row through writeJournal, updates BASE_KH and
 * commits; a refusal returns before the commit. The journal row is filled from the card as read,
 * so it shows the balance and type before the change. Cancel also reads the card ahead of its
 * questions and compares both readings. Refusals come back as a message, or as false from the
 * loss, re-activation and renewal calls.
 */
#include "members/CardOperations.h"

#include "core/BillStamp.h"
#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Msg.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "members/CardTypes.h"
#include "members/MainCard.h"
#include "members/MemberRecord.h"

#include <cmath>
#include <optional>

namespace CardOps {

namespace {

// A NULL balance counts as 0. Amounts are compared and added in whole cents, so fractions of a
// double cannot tip a test.
qint64 toCents(const QVariant &v)
{
    return v.isNull() ? 0 : Rounding::ToCents(v.toDouble());
}

using Rounding::FromCents;

QVariant textOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// One journal row; the columns an operation does not write stay NULL.
struct Journal
{
    int kst = 0;
    // These go to KYE, KCK, KYC and TC4. Callers fill the struct by position, so a change in the
    // order of the fields must be made in every call too.
    QVariant balance, amount, counts, months;
    // otherCard goes to DF_CARDNO and newType to CHYCARD; an empty text is stored as NULL.
    QString otherCard, newType;
};

void writeJournal(TDM &dm, const MainCard &card, const Journal &j)
{
    // TC4 carries the months of a renewal here, while the history grid shows the same column as
    // the fourth employee's share.
    Db::Exec(dm.db(),
             QStringLiteral("INSERT INTO KHCARD_LOG (KST, BM, CARDNO, KHNAME, HYCARD, CHYCARD, DF_CARDNO, MDATE, OPT_MAN, "
                            "KYE, KCK, KYC, TC4) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {j.kst, card.code, card.cardNo, card.name, card.type, textOrNull(j.newType), textOrNull(j.otherCard),
              DateUtil::NowText(), dm.CurUser, j.balance, j.amount, j.counts, j.months});
}

// Open debts of a main card or of any of its affiliated cards: settled
// bills with an unpaid part, or journal rows with a debt, under one of their
// numbers. The affiliated cards go with the main card, so their debts would
// otherwise vanish with it.
bool hasDebt(const QSqlDatabase &db, const QString &cardNo)
{
    // The first SELECT yields the card's own number, the second those of the affiliated cards that
    // point to it by ZCARDNO. The text holds two placeholders, which is why both queries bind
    // cardNo twice.
    const QString cards = QStringLiteral("(SELECT ? UNION SELECT CARDNO FROM BASE_KH WHERE KZ = 1 AND ZCARDNO = ?)");
    const QVariant bills = Db::Scalar(
        db,
        QStringLiteral("SELECT COUNT(*) FROM XS_DAN WHERE CARDNO IN ") + cards +
            QStringLiteral(" AND DSTATUS = '1002' AND M_KQ > 0"),
        {cardNo, cardNo});
    if (bills.toInt() > 0) return true;
    const QVariant journal = Db::Scalar(
        db, QStringLiteral("SELECT COUNT(*) FROM KHCARD_LOG WHERE CARDNO IN ") + cards + QStringLiteral(" AND KQKM > 0"),
        {cardNo, cardNo});
    return journal.toInt() > 0;
}

} // namespace

// ---- loss and re-activation ----------------------------------------------------------

namespace {
// Moves a card between two states and journals it under kind `kst`. The state is tested inside the
// transaction, so a missing card or one not in state `from` gives false and no journal row.
bool switchState(TDM &dm, const QString &cardNo, int from, int to, int kst)
{
    Transaction tx(dm.db());
    const std::optional<MainCard> card = ReadMainCard(dm.db(), cardNo);
    if (!card || card->state != from) return false;
    writeJournal(dm, *card, {kst, card->balance, {}, {}, {}, {}, {}});
    Db::Exec(dm.db(), QStringLiteral("UPDATE BASE_KH SET KST = ? WHERE ID = ?"), {to, card->id});
    tx.commit();
    return true;
}
} // namespace

bool ReportLoss(TDM &dm, const QString &cardNo)
{
    // From active (1) to lost (2), journal kind 6. A second report finds state 2 and returns
    // false.
    return switchState(dm, cardNo, 1, 2, 6);
}

bool Reactivate(TDM &dm, const QString &cardNo)
{
    // The reverse of ReportLoss, with journal kind 7; a card that is not reported lost is refused.
    return switchState(dm, cardNo, 2, 1, 7);
}

// ---- transfer -----------------------------------------------------------------------

bool CanTransfer(const QString &kind)
{
    // Transfer does not look at the kind itself, so this has to be asked before calling it.
    return kind == CardTypes::StoredValue;
}

// Moves money between two cards. The input is checked before the transaction opens, the cards
// inside it; focusAmount is set just for refusals that concern the typed amount.
TransferOutcome Transfer(TDM &dm, const QString &fromCardNo, const QString &toCardNo, const QString &amountText)
{
    TransferOutcome out;
    if (fromCardNo.isEmpty()) {
        out.message = NoGiverText;
        return out;
    }
    if (toCardNo.isEmpty()) {
        out.message = NoReceiverText;
        return out;
    }
    const QString typed = amountText.trimmed();
    if (typed.isEmpty()) {
        out.message = EmptyAmountText;
        out.focusAmount = true;
        return out;
    }
    // The range reaches below zero so that a typed -5 is parsed and refused as ZeroAmountText, not
    // as unreadable input.
    const std::optional<qint64> cents = MemberRecord::TypedCents(typed, {-TransferLimit, TransferLimit});
    if (!cents) {
        out.message = MemberRecord::BadAmountText;
        out.focusAmount = true;
        return out;
    }
    const qint64 amount = *cents;
    // A negative amount would move money the other way past the balance test.
    if (amount <= 0) {
        out.message = ZeroAmountText;
        out.focusAmount = true;
        return out;
    }

    Transaction tx(dm.db());
    // The receiver is tested first, so its message wins when neither card can be used.
    const std::optional<MainCard> to = ReadMainCard(dm.db(), toCardNo);
    if (!to || to->state != 1) {
        out.message = ReceiverGoneText;
        return out;
    }
    const std::optional<MainCard> from = ReadMainCard(dm.db(), fromCardNo);
    // Must be refused because both new balances are computed from what was read before: giving
    // 30.00 from a card with 100.00 to itself would write 70.00, then 130.00. The test comes ahead
    // of the balance, so a short balance does not hide it.
    if (from && from->state == 1 && from->code.compare(to->code, Qt::CaseInsensitive) == 0) {
        out.message = SameMemberText;
        return out;
    }
    // A giver that is missing or not active gets the same text as one with too little money. An
    // amount equal to the balance passes and leaves 0.
    if (!from || from->state != 1 || toCents(from->balance) < amount) {
        out.message = ShortBalanceText;
        return out;
    }

    const double moved = FromCents(amount);
    // Both rows hold a positive amount and the balance before the move; the kind tells the
    // direction, 9 out and 8 in, and each row names the other card. Moving 30.00 from 100.00 to
    // 20.00 journals balances 100.00 and 20.00, then stores 70.00 and 50.00.
    writeJournal(dm, *from, {9, from->balance, moved, {}, {}, to->cardNo, {}});
    writeJournal(dm, *to, {8, to->balance, moved, {}, {}, from->cardNo, {}});
    Db::Exec(dm.db(), QStringLiteral("UPDATE BASE_KH SET KYE = ? WHERE CARDNO = ?"),
             {FromCents(toCents(from->balance) - amount), from->cardNo});
    Db::Exec(dm.db(), QStringLiteral("UPDATE BASE_KH SET KYE = ? WHERE CARDNO = ?"),
             {FromCents(toCents(to->balance) + amount), to->cardNo});
    tx.commit();
    out.ok = true;
    out.message = TransferDoneText;
    return out;
}

// ---- replacement ---------------------------------------------------------------------

bool NumberInUse(const QSqlDatabase &db, const QString &cardNo)
{
    // Counts rows of any state, affiliated cards included, unlike the first test in Replace, which
    // looks at active ones.
    return Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE CARDNO = ?"), {cardNo}).toInt() > 0;
}

// Gives a card a new number and takes along what refers to it by number. An active card cannot be
// given its own number, as the first test finds it. A lost card can: that test skips it, the later
// one leaves out its own ID, and it becomes active again under the old number.
ReplaceOutcome Replace(TDM &dm, const QString &oldCardNo, const QString &newCardNo, const QString &newIcNo)
{
    ReplaceOutcome out;
    if (newCardNo.isEmpty()) {
        out.message = NoNewNumberText;
        return out;
    }
    const QSqlDatabase db = dm.db();
    if (Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE CARDNO = ? AND KST = 1"), {newCardNo}).toInt() >
        0) {
        out.message = ActiveHasNumberText;
        out.infoLine = ActiveHasNumberLine;
        return out;
    }

    Transaction tx(db);
    const std::optional<MainCard> card = ReadMainCard(db, oldCardNo);
    // Active and lost cards can be replaced; a card in another state is treated as missing.
    if (!card || (card->state != 1 && card->state != 2)) {
        out.message = QStringLiteral("此会员并不存在");
        return out;
    }
    // Card numbers are unique: a lost or unopened card that holds the number
    // would make the write fail, so it is refused here with a word.
    if (Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM BASE_KH WHERE CARDNO = ? AND ID <> ?"), {newCardNo, card->id})
            .toInt() > 0) {
        out.message = ActiveHasNumberText;
        return out;
    }
    // Journalled under the old number, with the new one in DF_CARDNO, so the row links the two.
    writeJournal(dm, *card, {2, card->balance, {}, {}, {}, newCardNo, {}});
    // Affiliated cards know their main card by number alone; without this they would lose it.
    Db::Exec(db, QStringLiteral("UPDATE BASE_KH SET ZCARDNO = ? WHERE KZ = 1 AND ZCARDNO = ?"), {newCardNo, card->cardNo});
    // Bills with an unpaid part follow the card, since hasDebt looks them up by the current
    // number. Paid bills keep the number they were made under.
    Db::Exec(db,
             QStringLiteral("UPDATE XS_DAN SET CARDNO = ?, ") + BillStamp::Raise +
                 QStringLiteral(" WHERE CARDNO = ? AND DSTATUS = '1002' AND M_KQ > 0"),
             {newCardNo, card->cardNo});
    // Journal rows with a debt move for the same reason. The replacement row written above has no
    // KQKM, so it keeps the old number.
    Db::Exec(db, QStringLiteral("UPDATE KHCARD_LOG SET CARDNO = ? WHERE CARDNO = ? AND KQKM > 0"),
             {newCardNo, card->cardNo});
    // Setting KST to 1 also ends a reported loss. An empty newIcNo clears the stored inner number
    // to NULL.
    Db::Exec(db, QStringLiteral("UPDATE BASE_KH SET KST = 1, CARDNO = ?, ICNO = ? WHERE ID = ?"),
             {newCardNo, textOrNull(newIcNo), card->id});
    tx.commit();
    out.ok = true;
    out.message = ReplaceDoneText;
    return out;
}

// ---- cancellation ----------------------------------------------------------------------

QString BalanceQuestion(double balance)
{
    return QStringLiteral("此会员卡余额为：") + Rounding::Text2(balance) + QStringLiteral(",是否要销卡?");
}

QString CountsQuestion(int counts)
{
    return QStringLiteral("此会员卡余次为：") + QString::number(counts) + QStringLiteral("次,是否要销卡?");
}

namespace {
// What a cancellation gives up: the card's balance and counts, and those of
// each affiliated card deleted with it. Read for the questions and again
// inside the write; the two must agree.
struct GivenUp
{
    struct Card
    {
        MainCard row;
        QVariant counts; // SUM(YC) of its count rows; NULL without any
        bool operator==(const Card &o) const
        {
            // Balances are compared in cents, so two doubles that mean the same amount do not
            // count as a change.
            return row.id == o.row.id && row.balanceCents() == o.row.balanceCents() && o.counts == counts;
        }
    };
    Card main;
    QList<Card> affiliated;
    // The lists are compared position by position, so ReadAffiliatedRows must return the same
    // cards in the same order both times. A card added or removed in between makes the two
    // unequal.
    bool operator==(const GivenUp &o) const { return main == o.main && affiliated == o.affiliated; }
    qint64 affiliatedCents() const
    {
        qint64 sum = 0;
        for (const Card &c : affiliated) sum += c.row.balanceCents();
        return sum;
    }
    int affiliatedCounts() const
    {
        int sum = 0;
        for (const Card &c : affiliated) sum += c.counts.toInt();
        return sum;
    }
};

// NULL means the member has no count rows. Rows whose YC is NULL count as 0, so a member with
// nothing but such rows gets 0.
QVariant countsOf(const QSqlDatabase &db, const QString &memberCode)
{
    const QVariant v =
        Db::Scalar(db, QStringLiteral("SELECT SUM(COALESCE(YC, 0)) FROM BASE_KH_JC WHERE BM = ?"), {memberCode});
    return v.isNull() ? QVariant() : QVariant(v.toInt());
}

GivenUp readGivenUp(const QSqlDatabase &db, const MainCard &card)
{
    GivenUp g;
    g.main = {card, countsOf(db, card.code)};
    // Affiliated cards are found by the main card's number, but their counts by their own member
    // code.
    for (const MainCard &a : ReadAffiliatedRows(db, card.cardNo)) g.affiliated.append({a, countsOf(db, a.code)});
    return g;
}
} // namespace

QString AffiliatedQuestion(int cards, double balance, int counts)
{
    return QStringLiteral("此会员卡有附属卡 ") + QString::number(cards) + QStringLiteral(" 张，余额共：") +
           Rounding::Text2(balance) + QStringLiteral("，余次共：") + QString::number(counts) +
           QStringLiteral("次，将一并删除,是否要销卡?");
}

// Works in two passes: it reads the card, asks about what will be lost and gets authorisation,
// then reads everything again inside the transaction and writes. No transaction is open while a
// question waits for its answer. An outcome with ok false and an empty message means the user
// declined or authorisation was not given.
Outcome Cancel(TDM &dm, const QString &cardNo, const std::function<bool()> &authorise)
{
    Outcome out;
    const QSqlDatabase db = dm.db();
    const std::optional<MainCard> card = ReadMainCard(db, cardNo);
    if (!card || card->state != 1) {
        out.message = QStringLiteral("此会员并不存在");
        return out;
    }
    if (hasDebt(db, card->cardNo)) {
        out.message = HasDebtText;
        return out;
    }
    const GivenUp asked = readGivenUp(db, *card);
    // A balance of zero or below is not asked about.
    if (toCents(card->balance) > 0 && !AskYes(BalanceQuestion(card->balance.toDouble()))) return out;
    const int counts = asked.main.counts.toInt();
    if (counts > 0 && !AskYes(CountsQuestion(counts))) return out;
    if ((asked.affiliatedCents() != 0 || asked.affiliatedCounts() > 0) &&
        !AskYes(AffiliatedQuestion(int(asked.affiliated.size()), FromCents(asked.affiliatedCents()),
                                   asked.affiliatedCounts())))
        return out;
    // An empty function counts as a refusal, so a caller cannot skip authorisation by passing
    // none.
    if (!authorise || !authorise()) return out;

    // The card as it is now: what was asked about must be what is given up.
    Transaction tx(db);
    const std::optional<MainCard> now = ReadMainCard(db, cardNo);
    if (!now || now->state != 1) {
        out.message = CardGoneText;
        return out;
    }
    if (hasDebt(db, now->cardNo)) {
        out.message = HasDebtText;
        return out;
    }
    const GivenUp given = readGivenUp(db, *now);
    // If the question named 50.00 and a sale has since left 30.00, the answer no longer fits; the
    // cancellation stops here and the user has to start again.
    if (!(given == asked)) {
        out.message = CardChangedText;
        return out;
    }
    // Kind 3 rows keep the balance and counts given up, the last record of them once the deletes
    // below have run.
    writeJournal(dm, *now, {3, now->balance, {}, given.main.counts, {}, {}, {}});
    // Each affiliated card leaves its own row, so its money is accounted for.
    for (const GivenUp::Card &a : given.affiliated) writeJournal(dm, a.row, {3, a.row.balance, {}, a.counts, {}, {}, {}});
    Db::Exec(db, QStringLiteral("DELETE FROM BASE_KH WHERE CARDNO = ?"), {now->cardNo});
    for (const GivenUp::Card &a : given.affiliated) {
        // Count rows hang on the member code, not on the card row, so they need a delete of their
        // own for each card.
        Db::Exec(db, QStringLiteral("DELETE FROM BASE_KH WHERE ID = ?"), {a.row.id});
        Db::Exec(db, QStringLiteral("DELETE FROM BASE_KH_JC WHERE BM = ?"), {a.row.code});
    }
    Db::Exec(db, QStringLiteral("DELETE FROM BASE_KH_JC WHERE BM = ?"), {now->code});
    dm.WriteLog(QStringLiteral("会员销卡成功，卡号：") + now->cardNo);
    tx.commit();
    out.ok = true;
    out.message = CancelDoneText;
    return out;
}

// ---- renewal -------------------------------------------------------------------------------

int ValidityMonths(const QSqlDatabase &db, const QString &cardNo)
{
    // KZ <> 1 leaves out affiliated cards. A NULL VM reads as 0 months.
    return Db::Scalar(db,
                      QStringLiteral("SELECT C.VM FROM BASE_KH K JOIN BASE_CARD C ON C.BM = K.HYCARD "
                                     "WHERE K.KZ <> 1 AND K.CARDNO = ? ORDER BY K.ID LIMIT 1"),
                      {cardNo})
        .toInt();
}

// Restarts the validity at `start`: KKDATE is overwritten, and time left from the earlier period
// is not added. An invalid date, or a card that is missing or not active, gives false and writes
// nothing.
bool Renew(TDM &dm, const QString &cardNo, const QDate &start)
{
    if (!start.isValid()) return false;
    Transaction tx(dm.db());
    const std::optional<MainCard> card = ReadMainCard(dm.db(), cardNo);
    if (!card || card->state != 1) return false;
    // The months are those of the card's type at this moment; they are kept in the journal row,
    // while the card itself stores just the new start.
    writeJournal(dm, *card, {11, card->balance, {}, {}, ValidityMonths(dm.db(), cardNo), {}, {}});
    Db::Exec(dm.db(), QStringLiteral("UPDATE BASE_KH SET KKDATE = ? WHERE ID = ?"), {DateUtil::ToDb(start), card->id});
    tx.commit();
    return true;
}

// ---- type change ---------------------------------------------------------------------------

QList<QPair<QString, QString>> EnabledTypes(const QSqlDatabase &db)
{
    QList<QPair<QString, QString>> out;
    // A NULL KCST counts as 0, so types that never had the flag set are offered as well.
    SqlQuery q(db, QStringLiteral("SELECT BM, NAME FROM BASE_CARD WHERE COALESCE(KCST, 0) = 0 ORDER BY ID"));
    q.exec();
    while (q.next()) out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

Outcome ChangeType(TDM &dm, const QString &cardNo, const QString &newType, const std::function<bool()> &authorise)
{
    Outcome out;
    if (newType.isEmpty()) {
        out.message = NoTypeText;
        return out;
    }
    // Asked before the card is looked up, so no transaction is open meanwhile; the state is
    // checked afterwards, on fresh data.
    if (!authorise || !authorise()) return out;
    Transaction tx(dm.db());
    const std::optional<MainCard> card = ReadMainCard(dm.db(), cardNo);
    if (!card || card->state != 1) {
        out.message = QStringLiteral("此会员并不存在");
        return out;
    }
    // HYCARD of this row holds the old type and CHYCARD the new one. The card's own number stands
    // in DF_CARDNO, as no second card takes part.
    writeJournal(dm, *card, {10, card->balance, {}, {}, {}, card->cardNo, newType});
    // The type code is all that changes on the card; its balance and start of validity stay.
    Db::Exec(dm.db(), QStringLiteral("UPDATE BASE_KH SET HYCARD = ? WHERE CARDNO = ?"), {newType, card->cardNo});
    tx.commit();
    out.ok = true;
    out.message = TypeChangedText;
    return out;
}

} // namespace CardOps
