#pragma once
#include "core/TicketPrint.h"
#include "members/MemberRecord.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class TDM;

// Affiliated cards: second cards of a member (KZ 1, ZCARDNO the main card)
// that draw on the main card's balance. Opening one, moving money from the
// main card onto one, deleting one, and the count items an affiliated card
// carries of its own. Amounts are handled in cents; every operation that
// moves money writes its rows in one transaction. All raise DbError.
namespace AffiliatedCards {

inline const QString NoSuchMemberText = QStringLiteral("此会员并不存在");
inline const QString ShortBalanceText = QStringLiteral("会员卡余额不足");
inline const QString NoTypeText = QStringLiteral("请选择会员卡类型");
inline const QString DeleteQuestion = QStringLiteral("您是否要删除此附属卡?");
inline const QString BalanceLeftText = QStringLiteral("附属卡余额不为0不能删除");
inline const QString ItemTakenText = QStringLiteral("此项目已经存在。");
inline const QString DeleteItemQuestion = QStringLiteral("您是否要删除此记录?");

// What the two amounts of the amount dialog take (empty is 0); what they
// refuse says MemberRecord::BadAmountText.
inline constexpr MemberRecord::AmountRange AmountRange{-999999, 999999};

// The card number of an affiliated card: "F" + main card + "-" + its code.
QString CardNumber(const QString &mainCardNo, const QString &memberCode);

// One affiliated card of a main card.
struct Card
{
    QVariant id;
    QString cardNo, code, name, typeCode;
    qint64 balance = 0; // cents
};
// The affiliated cards of a main card, in the order they were opened.
QList<Card> List(const QSqlDatabase &db, const QString &mainCardNo);
// The affiliated card with that number; nothing when there is none.
std::optional<Card> Find(const QSqlDatabase &db, const QString &cardNo);

// The amount dialog's "确定": the message that keeps it open, empty to
// accept. A main card whose stored balance is below the amount taken from it
// is refused; so is an opening without a chosen type (such a card would be
// invisible to every card window and the cashier).
QString CheckAmounts(const QSqlDatabase &db, const QString &mainCardNo, qint64 outCents, bool transferOnly,
                     const QString &cardType);

struct Outcome
{
    bool ok = false;
    QString message; // the refusal, empty when done
    Card card;       // the affiliated card as it is afterwards
    QString mainName;
    qint64 mainBalance = 0; // cents, after
};

// "增加": opens an affiliated card of the active main card: the new member
// row (the main card's name, sex, phone and password), the main card's
// balance lowered, the type's preset count items, and the journal rows
// KST 1 (new card), 9 (main card) and 8 (new card). One transaction; a main
// card that is no longer active or whose balance no longer covers the amount
// is refused and nothing is written.
Outcome Open(TDM &dm, const QString &mainCardNo, qint64 outCents, qint64 inCents, const QString &cardType);

// "转款": the affiliated card's balance raised by `inCents`, the main card's
// lowered by `outCents`, journal rows 9 and 8 with the balances after. One
// transaction, refused as Open is.
Outcome Transfer(TDM &dm, const QString &mainCardNo, const QString &cardNo, qint64 outCents, qint64 inCents);

// "删除" after the question, in one transaction: the card read again and
// refused while its balance is not 0.00; else logged and the card row and
// its count rows deleted.
Outcome Delete(TDM &dm, const QString &mainName, const QString &cardNo);

// ---- count items of an affiliated card (written at once, no journal rows) ----------

struct CountRow
{
    QVariant id;
    QString JCXM, name;
    int YC = 0;
    qint64 JG = 0; // cents
    int JC = 0;    // counts added while the window shows the card
};
// The card's count rows, each with JC 0.
QList<CountRow> Counts(const QSqlDatabase &db, const QString &memberCode);
// "增加项目": the item with count 0 and price 0; refused when the card has it.
QString AddItem(const QSqlDatabase &db, const QString &memberCode, const QString &serviceCode);
// "加次": counts added to the row's YC, its price of one use stored. False
// when the row is gone.
bool AddCounts(const QSqlDatabase &db, const QVariant &rowId, int counts, qint64 priceCents);
// "删除项目" after the question: logged, then the row deleted.
void DeleteItem(TDM &dm, const QString &mainName, const QString &cardNo, const QVariant &rowId,
                const QString &itemCode);

// The opening ticket "会员附属卡开卡单" of a new card.
TicketJob OpeningTicket(const Outcome &opened, qint64 outCents, qint64 inCents);

// An amount as the dialog and the ticket show it ("12.50").
QString AmountText(qint64 cents);

} // namespace AffiliatedCards
