#pragma once
#include "core/TicketPrint.h"
#include "members/MemberRecord.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// Money put on a stored-value card and counts added to a member's count
// items: the card lookup, the count sheet kept until the deposit is saved,
// the checks, the deposit points, and the deposit itself (card row, count
// rows, journal rows KST 4 and the operation log) in one transaction.
// The payment and the selling employees are typed as for a card opening
// (MemberRecord::Payment).
namespace CardDeposit {

// The card a deposit is for, as KKH_V shows it.
struct Card
{
    QVariant id;
    QString cardNo, code, name, typeCode, typeName, kind;
    QString sexWord, tel, idCard, validTo, referrerCode;
    QVariant points, registeredAt, spent, lastSale, balance, debt;
    QVariant serviceDiscount, productDiscount, servicePoints, productPoints;
    QVariant depositPoints; // CKJF of the type; NULL gives no deposit points
};

struct Lookup
{
    std::optional<Card> card;
    QString message; // empty when the card was found and takes deposits
};

inline const QString EnterCardText = QStringLiteral("请录入卡号 。");
inline const QString NoSuchMemberText = QStringLiteral("此会员并不存在");
inline const QString KindRefusedText = QStringLiteral("只有储值卡和计次卡可以存款存次。");

// "查询": the active main card (KZ <> 1, KST 1) with that card number, or
// that inner number too when the reader kind `icType` is "1" (the shared
// lookup, FindMainCardId). Only stored-value and count cards are kept.
// Raises DbError.
Lookup FindCard(const QSqlDatabase &db, const QString &text, const QString &icType);

// One count item of the member in the window. JC is what this deposit adds.
struct CountRow
{
    QVariant id; // BASE_KH_JC.ID; invalid for a row added in the window
    QString JCXM;
    int YC = 0;
    qint64 JG = 0; // cents
    int JC = 0;
};

// The count items as the window keeps them until "保存".
class CountSheet
{
public:
    // The member's rows, each with nothing added yet. Raises DbError.
    void load(const QSqlDatabase &db, const QString &memberCode);
    void clear();
    const QList<CountRow> &rows() const { return m_rows; }
    const QList<QVariant> &removedIds() const { return m_removed; }
    // "增加项目": a new row of the item with count 0 and price 0.
    void add(const QString &serviceCode);
    // "删除项目".
    void remove(int row);
    // "加次": counts added to the row and its price of one use. Adding
    // twice to one row adds up, so the journal states every count added.
    void addCounts(int row, int counts, qint64 priceCents);

private:
    QList<CountRow> m_rows;
    QList<QVariant> m_removed;
};

// The refusals of "保存", in order. Empty shares become "0". Raises DbError.
MemberRecord::Refusal CheckDeposit(MemberRecord::Payment &payment);

// The points a deposit gives: (cash + bank card) x CKJF / 100, to two
// decimals with halves to the even neighbour; none when CKJF is empty. Cents.
qint64 DepositPoints(const MemberRecord::Payment &payment, const QVariant &depositRatio);

struct Result
{
    qint64 balanceBefore = 0; // cents
    qint64 balanceAfter = 0;
    qint64 pointsAdded = 0;       // cents of a point
    double pointsAfter = 0;
    bool referrerRewarded = false; // the referrer got the same points
    // Not empty when the card was lost, cancelled or changed after it was
    // looked up: the deposit is refused with this text and nothing written.
    QString refusal;
};

// The deposit, in one transaction: the card's balance (a count card's
// becomes 0) and points, the referrer's points when XFZSJF is "1", the count
// rows, the journal money row and one row per item with counts added, and
// the operation log. The card is read again first: one that is no longer
// active, or whose number or type changed, is refused (Result::refusal).
// Nothing is written when a step fails. Raises DbError.
Result Deposit(const QSqlDatabase &db, const Card &card, const CountSheet &counts, const MemberRecord::Payment &payment);

// The log text of a deposit.
QString LogText(const QString &cardNo, const MemberRecord::Payment &payment);

// The ticket "办卡续款单" of a deposit: amounts, new balance and points, the
// member's count items and each selling employee's commission on the
// deposit (CKTC, as an amount when CKTCFS is "1001", else a percentage of
// cash + bank card, times the share). Raises DbError.
TicketJob DepositTicket(const QSqlDatabase &db, const Card &card, const MemberRecord::Payment &payment,
                        const Result &result);

// The same ticket for a stored journal row: a card opening (KST 1, "会员办卡单")
// or a money deposit (KST 4, "会员续款单"), with the variables of the two
// builders above taken from the row: the cash and bank card paid, the balance
// after it (an opening row's KYE already is the new balance, a deposit row's
// balance is KYE + KCK), the points after, the member's count items and each
// selling employee's commission at the row's stored share (the type's opening
// or deposit rates). nullopt for a row that is missing or of another kind.
// Raises DbError.
std::optional<TicketJob> JournalTicket(const QSqlDatabase &db, const QVariant &journalId);

inline const QString SavedText = QStringLiteral("会员卡存款成功");
QString ReferrerRewardText(qint64 pointsCents);

} // namespace CardDeposit
