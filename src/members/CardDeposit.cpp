/*
 * Takes a deposit onto a main card and builds the tickets for card sales. FindCard loads the card,
 * CountSheet collects changes to its count items in memory, and CheckDeposit tests the typed
 * payment. Deposit then reads the card's row again and writes the balance, points, count items and
 * journal rows in one transaction. Its Result feeds DepositTicket, while JournalTicket rebuilds a
 * ticket from a journal row, and both end in SaleTicket. Money and points are both computed as
 * whole hundredths.
 */
#include "members/CardDeposit.h"

#include "core/Database.h"
#include "core/DateUtil.h"
#include "core/Rounding.h"
#include "core/Unit_DM.h"
#include "members/CardTypes.h"
#include "members/MainCard.h"

#include <algorithm>
#include <cmath>

using MemberRecord::AmountText;
using MemberRecord::Payment;
using MemberRecord::Refusal;

namespace {
// Empty text is stored as null, so an unfilled field differs from a typed one.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

qint64 centsOf(const QVariant &v)
{
    if (v.isNull()) return 0;
    return Rounding::ToCents(v.toDouble());
}

bool isOn(const QString &key)
{
    // A parameter that is not set counts as off, and so does a value other than exactly "1".
    return DM->GetSysParam(key, QStringLiteral("0")) == QLatin1String("1");
}
} // namespace

namespace CardDeposit {

Lookup FindCard(const QSqlDatabase &db, const QString &text, const QString &icType)
{
    if (text.isEmpty()) return {std::nullopt, EnterCardText};
    // The search settles which active card is meant; the view is then read by ID, so the details
    // belong to exactly that row.
    const QVariant id = FindMainCardId(db, text, CardStates::Active, icType == QLatin1String("1"));
    if (!id.isValid()) return {std::nullopt, NoSuchMemberText};
    // The columns are read by position below, so one added in the middle shifts the later ones.
    SqlQuery q(db, QStringLiteral("SELECT ID, CARDNO, HBM, HNAME, HYCARD, KNAME, KLB, WSEX, TEL, IDCARD, VKK, JS_MBM, "
                                  "KJF, MDATE, XFSUM, LDATE, KYE, QK, FWZK, CPZK, FWJF, CPJF, CKJF "
                                  "FROM KKH_V WHERE ID = ?"));
    q.add(id).exec();
    if (!q.next()) return {std::nullopt, NoSuchMemberText};
    Card c;
    c.id = q.value(0);
    c.cardNo = q.value(1).toString();
    c.code = q.value(2).toString();
    c.name = q.value(3).toString();
    c.typeCode = q.value(4).toString();
    c.typeName = q.value(5).toString();
    c.kind = q.value(6).toString();
    c.sexWord = q.value(7).toString();
    c.tel = q.value(8).toString();
    c.idCard = q.value(9).toString();
    c.validTo = q.value(10).toString();
    c.referrerCode = q.value(11).toString();
    c.points = q.value(12);
    c.registeredAt = q.value(13);
    c.spent = q.value(14);
    c.lastSale = q.value(15);
    c.balance = q.value(16);
    c.debt = q.value(17);
    c.serviceDiscount = q.value(18);
    c.productDiscount = q.value(19);
    c.servicePoints = q.value(20);
    c.productPoints = q.value(21);
    c.depositPoints = q.value(22);
    // Tested after the card is read, so an existing card of another kind gets its own message
    // instead of "no such member".
    if (c.kind != CardTypes::StoredValue && c.kind != CardTypes::CountCard) return {std::nullopt, KindRefusedText};
    return {c, {}};
}

// ---- the count sheet ---------------------------------------------------------------------

void CountSheet::load(const QSqlDatabase &db, const QString &memberCode)
{
    // Loading starts afresh: unsaved additions and noted removals are dropped, and JC of the
    // loaded rows starts at 0.
    clear();
    SqlQuery q(db, QStringLiteral("SELECT ID, JCXM, YC, JG FROM BASE_KH_JC WHERE BM = ? ORDER BY ID"));
    q.add(memberCode).exec();
    while (q.next()) {
        CountRow row;
        row.id = q.value(0);
        row.JCXM = q.value(1).toString();
        row.YC = q.value(2).toInt();
        row.JG = centsOf(q.value(3));
        m_rows.append(row);
    }
}

void CountSheet::clear()
{
    m_rows.clear();
    m_removed.clear();
}

void CountSheet::add(const QString &serviceCode)
{
    // A new row has no ID, and that is how Deposit tells an insert from an update.
    CountRow row;
    row.JCXM = serviceCode;
    m_rows.append(row);
}

void CountSheet::remove(int row)
{
    if (row < 0 || row >= m_rows.size()) return;
    // Only rows that exist in the database need deleting there; one added in this sheet simply
    // disappears.
    if (m_rows[row].id.isValid()) m_removed.append(m_rows[row].id);
    m_rows.removeAt(row);
}

void CountSheet::addCounts(int row, int counts, qint64 priceCents)
{
    if (row < 0 || row >= m_rows.size()) return;
    CountRow &r = m_rows[row];
    // JC gathers what this deposit adds, while YC is the total to show. From YC 10, adding 5 and
    // then 3 gives JC 8 and YC 18; the price given last stands.
    r.JC += counts;
    r.JG = priceCents;
    r.YC += counts;
}

// ---- "保存" -----------------------------------------------------------------------------------

Refusal CheckDeposit(Payment &payment)
{
    // The first refusal ends the checks. The two empty-field tests come before the range check so
    // that a blank field gets its own message, and the second text names the field concerned.
    if (payment.cash.trimmed().isEmpty()) return {QStringLiteral("实收金额为空"), QStringLiteral("SCK")};
    if (payment.account.trimmed().isEmpty()) return {QStringLiteral("请录入存款金额"), QStringLiteral("KCK")};
    if (Refusal r = MemberRecord::CheckAmounts(payment, MemberRecord::DepositRanges); !r.accepted()) return r;
    if (Refusal r = MemberRecord::CheckManualNoGiven(payment); !r.accepted()) return r;
    return MemberRecord::CheckSellers(payment);
}

qint64 DepositPoints(const Payment &payment, const QVariant &depositRatio)
{
    // A type without a ratio earns no points.
    if (depositRatio.isNull() || depositRatio.toString().trimmed().isEmpty()) return 0;
    const double paid = Rounding::FromCents(MemberRecord::CentsOf(payment).paid());
    const double points = paid * depositRatio.toDouble() / 100.0;
    QString text = Rounding::DecimalText(points, 2, Rounding::Tie::HalfEven);
    // Dropping the point from a text with two decimals gives hundredths without another rounding:
    // 200.00 paid at ratio 5 is 10 points, "10.00", so 1000.
    return text.remove(QLatin1Char('.')).toLongLong();
}

QString LogText(const QString &cardNo, const Payment &payment)
{
    return QStringLiteral("会员存款成功，卡号：") + cardNo + QLatin1Char(' ') + MemberRecord::ConfirmationText(payment);
}

Result Deposit(const QSqlDatabase &db, const Card &card, const CountSheet &counts, const Payment &payment)
{
    Result result;
    const bool countCard = card.kind == CardTypes::CountCard;
    // A count card keeps no money on its account, whatever was typed.
    const MemberRecord::PaymentCents paid = MemberRecord::CentsOf(payment);
    const qint64 account = countCard ? 0 : paid.account;
    // Points come from what was paid, not from the amount credited, so a count card earns them as
    // well.
    result.pointsAdded = DepositPoints(payment, card.depositPoints);
    const QString now = DateUtil::NowText();
    const QString user = DM ? DM->CurUser : QString();

    Transaction tx(db);
    // The balance and points as they stand now, not as the panel showed them;
    // a card lost, cancelled, renumbered or retyped meanwhile takes nothing.
    SqlQuery current(db, QStringLiteral("SELECT KYE, KJF, KST, KZ, CARDNO, HYCARD FROM BASE_KH WHERE ID = ?"));
    current.add(card.id).exec();
    // The row must still exist and be active, and an affiliated card (KZ 1) takes no deposit.
    if (!current.next() || current.value(2).toInt() != 1 || current.value(3).toInt() == 1) {
        result.refusal = CardGoneText;
        return result;
    }
    if (current.value(4).toString().compare(card.cardNo, Qt::CaseInsensitive) != 0 ||
        current.value(5).toString() != card.typeCode) {
        result.refusal = CardChangedText;
        return result;
    }
    result.balanceBefore = centsOf(current.value(0));
    // A stored-value card with 5000 and a deposit of 10000 goes to 15000. A count card is set to 0
    // even if its row held something.
    result.balanceAfter = countCard ? 0 : result.balanceBefore + account;
    // Stored points have two decimals, so the money conversion serves for them too: 12.50 points
    // and 1000 added make 2250, written as 22.50.
    const qint64 pointsAfter = centsOf(current.value(1)) + result.pointsAdded;
    result.pointsAfter = Rounding::FromCents(pointsAfter);
    Db::Exec(db, QStringLiteral("UPDATE BASE_KH SET KYE = ?, KJF = ? WHERE ID = ?"),
             {Rounding::FromCents(result.balanceAfter), result.pointsAfter, card.id});

    // The referrer gets the same points as the member, provided the system parameter is on and the
    // card names a referrer. The sum is made in SQL on the stored value, with null as 0.
    if (result.pointsAdded != 0 && isOn(QStringLiteral("XFZSJF")) && !card.referrerCode.isEmpty()) {
        Db::Exec(db, QStringLiteral("UPDATE BASE_KH SET KJF = ROUND(IFNULL(KJF, 0) + ?, 2) WHERE BM = ?"),
                 {Rounding::FromCents(result.pointsAdded), card.referrerCode});
        result.referrerRewarded = true;
    }

    // The member code in the condition keeps a noted ID from deleting another card's row.
    for (const QVariant &id : counts.removedIds())
        Db::Exec(db, QStringLiteral("DELETE FROM BASE_KH_JC WHERE ID = ? AND BM = ?"), {id, card.code});
    // A stored row is raised by JC, not set to YC. If the sheet showed 10 and added 5 while the
    // cashier took 2, the stored 8 becomes 13 instead of 15. A new row has no stored count, so its
    // YC goes in whole.
    for (const CountRow &row : counts.rows()) {
        if (row.id.isValid()) {
            // Counts the cashier took meanwhile stay taken: only this deposit's are added.
            Db::Exec(db, QStringLiteral("UPDATE BASE_KH_JC SET YC = IFNULL(YC, 0) + ?, JG = ?, JC = ? WHERE ID = ?"),
                     {row.JC, Rounding::FromCents(row.JG), row.JC, row.id});
        } else {
            Db::Exec(db, QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG, JC) VALUES (?, ?, ?, ?, ?)"),
                     {card.code, textOrNull(row.JCXM), row.YC, Rounding::FromCents(row.JG), row.JC});
        }
    }

    // The values must follow the column list of the insert below; KST 4 and KYC 0 are written
    // there as constants. KYE gets the balance before the deposit, which JournalTicket relies on
    // when it adds KCK.
    QVariantList log{card.code,
                     card.cardNo,
                     card.name,
                     card.typeCode,
                     now,
                     user,
                     Rounding::FromCents(result.balanceBefore),
                     Rounding::FromCents(account),
                     Rounding::FromCents(paid.cash),
                     Rounding::FromCents(paid.bank),
                     Rounding::FromCents(paid.debt),
                     int(Rounding::JetRound(result.pointsAfter, 0)),
                     textOrNull(payment.manualNo.trimmed()),
                     textOrNull(payment.remark)};
    // The insert has four places for staff and four for shares, so both lists must hold exactly
    // four entries, empty ones included.
    for (const QString &s : payment.staff) log << textOrNull(s);
    for (const QString &s : payment.shares) log << MemberRecord::StoredShare(s);
    Db::Exec(db,
             QStringLiteral("INSERT INTO KHCARD_LOG (KST, BM, CARDNO, KHNAME, HYCARD, MDATE, OPT_MAN, KYE, KCK, SCK, SXY, "
                            "KQKM, KYC, KJF, M_SDNO, SM, SALE_MAN, SALE_MAN2, SALE_MAN3, SALE_MAN4, TC1, TC2, TC3, TC4) "
                            "VALUES (4, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             log);
    for (const CountRow &row : counts.rows()) {
        // Counts bought get a journal row of their own per item. Items merely listed, repriced or
        // removed leave none.
        if (row.JC <= 0) continue;
        Db::Exec(db,
                 QStringLiteral("INSERT INTO KHCARD_LOG (KST, BM, CARDNO, KHNAME, HYCARD, MDATE, OPT_MAN, CCXM, KYC) "
                                "VALUES (4, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {card.code, card.cardNo, card.name, card.typeCode, now, user, textOrNull(row.JCXM), row.JC});
    }
    // The log text is built from a copy with the account amount at 0, so it agrees with what a
    // count card was really credited.
    Payment logged = payment;
    if (countCard) logged.account = QStringLiteral("0");
    DM->WriteLog(LogText(card.cardNo, logged));
    tx.commit();
    return result;
}

// ---- the ticket -----------------------------------------------------------------------------

namespace {
// The type's commission rates of a card sale: the opening rates KKTC/KKTCFS,
// or the deposit rates CKTC/CKTCFS in their place.
MemberRecord::CardType SaleRates(const QSqlDatabase &db, const QString &typeCode, bool openingRates)
{
    // Either pair lands in KKTC and KKTCFS, so the ticket code needs no case for deposits. An
    // unknown type leaves the rates at their defaults.
    MemberRecord::CardType rates;
    SqlQuery q(db, openingRates ? QStringLiteral("SELECT KKTC, KKTCFS FROM BASE_CARD WHERE BM = ?")
                                : QStringLiteral("SELECT CKTC, CKTCFS FROM BASE_CARD WHERE BM = ?"));
    q.add(typeCode).exec();
    if (q.next()) {
        rates.KKTC = q.value(0).toDouble();
        rates.KKTCFS = q.value(1).toString();
    }
    return rates;
}

TicketJob SaleTicket(const QSqlDatabase &db, bool opening, const QString &cardNo, const QString &name,
                     const QString &code, const QString &typeCode, const Payment &payment, qint64 balanceCents,
                     const QString &points)
{
    // The opening flag picks both the ticket title and the pair of rates; balance and points are
    // added afterwards as variables.
    TicketJob job = MemberRecord::CardSaleTicket(db, opening ? QStringLiteral("会员办卡单") : QStringLiteral("会员续款单"),
                                                 cardNo, name, code, SaleRates(db, typeCode, opening), payment);
    job.variables.insert(QStringLiteral("D_KYE"), AmountText(balanceCents));
    job.variables.insert(QStringLiteral("D_KJF"), points);
    return job;
}
} // namespace

TicketJob DepositTicket(const QSqlDatabase &db, const Card &card, const Payment &payment, const Result &result)
{
    // The deposit commission of the type stands in for the opening one.
    return SaleTicket(db, false, card.cardNo, card.name, card.code, card.typeCode, payment, result.balanceAfter,
                      Rounding::PlainText(result.pointsAfter));
}

std::optional<TicketJob> JournalTicket(const QSqlDatabase &db, const QVariant &journalId)
{
    SqlQuery q(db, QStringLiteral("SELECT KST, BM, CARDNO, KHNAME, HYCARD, KYE, KCK, SCK, SXY, KJF, SALE_MAN, "
                                  "SALE_MAN2, SALE_MAN3, SALE_MAN4, TC1, TC2, TC3, TC4 FROM KHCARD_LOG WHERE ID = ?"));
    q.add(journalId).exec();
    if (!q.next()) return std::nullopt;
    const int kind = q.value(0).toInt();
    // Only openings (1) and deposits (4) have a ticket; other journal rows give nothing.
    if (kind != 1 && kind != 4) return std::nullopt;
    const bool opening = kind == 1;
    Payment payment;
    payment.cash = AmountText(centsOf(q.value(7)));
    payment.bank = AmountText(centsOf(q.value(8)));
    for (int i = 0; i < 4; ++i) {
        // Columns 10 to 13 hold the staff and 14 to 17 their shares, in the same order.
        payment.staff[i] = q.value(10 + i).toString();
        const QVariant share = q.value(14 + i);
        payment.shares[i] = Rounding::NumberEditText(share);
    }
    // An opening row is taken to hold the balance after the sale, a deposit row the one before it.
    // A deposit row with KYE 50.00 and KCK 100.00 therefore prints 150.00.
    const qint64 balance = opening ? centsOf(q.value(5)) : centsOf(q.value(5)) + centsOf(q.value(6));
    // The commission rates are read from the card type as it is now; the journal row supplies just
    // the type code.
    return SaleTicket(db, opening, q.value(2).toString(), q.value(3).toString(), q.value(1).toString(),
                      q.value(4).toString(), payment, balance, Rounding::PlainText(q.value(9).toDouble()));
}

QString ReferrerRewardText(qint64 pointsCents)
{
    // Takes the points in hundredths, the unit of Result::pointsAdded.
    return QStringLiteral("奖励给介绍人 ") + AmountText(pointsCents) + QStringLiteral(" 积分");
}

} // namespace CardDeposit
