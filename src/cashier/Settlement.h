#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class LinePricing;
class SalesBill;

// The writing steps of a settlement. Each runs inside the caller's
// transaction and raises (DbError, or AppError for a setting that is no
// number) on any failure, so that the caller rolls the whole settlement
// back. Messages that a step has to say are queued in `notes` and shown by
// the caller once the transaction stood.
namespace Settlement {
inline const QString SettledText = QStringLiteral("单据已经结算");
inline const QString ManualNoRequiredText = QStringLiteral("手工单号必须添加。");
inline const QString ManualNoUsedText = QStringLiteral("手工单号重复不能结算。");
inline const QString NoStaffText = QStringLiteral("您没有选择服务的员工。");
inline const QString CountsShortText = QStringLiteral("抱歉，此会员计次卡余次不足，不能消费。");
inline const QString BalanceShortText = QStringLiteral("会员卡余额不足不能消费。");
inline const QString CountCardOtherItemsText = QStringLiteral("计次卡不能消费非计次项目[此单有非计次项目不能结算]。");
inline const QString CountCardEmptyText = QStringLiteral("此会员计次卡余次为 0 不能消费。");
inline const QString CountConfirmQuestion = QStringLiteral("您是否确认此用户的计次消费？");
inline const QString CountsGoneText = QStringLiteral("此会员计次不足不能消费。");
inline const QString FailedText = QStringLiteral("结算错误，请确认单据。");
inline const QString NegativeDueText = QStringLiteral("录入的数据错误，请重新录入。");
inline const QString MemberChangedText = QStringLiteral("会员卡余额或积分已经变动，请重新结算。");

// The member row being settled (BASE_KH through KKH_V), read inside the
// transaction; the figures are changed here and written once by WriteMember.
struct MemberRow
{
    QVariantMap row; // the KKH_V columns as read
    qint64 pointsCents = 0, balanceCents = 0, spentCents = 0;
    QString lastSale, validFrom, cardType;
    QString code() const { return row.value(QStringLiteral("HBM")).toString(); }
};

// The member row of KKH_V with that ID, read now. Raises DbError; AppError
// when it is gone.
MemberRow ReadMember(const QSqlDatabase &db, const QVariant &id);
// True when the balance or the points of the member as read now differ (in
// cents) from those in `shown`, the KKH_V row the payment was taken over.
bool MemberChanged(const QVariantMap &shown, const MemberRow &member);
// Writes KJF, KYE, XFSUM (two-decimal figures), LDATE, KKDATE and HYCARD.
void WriteMember(const QSqlDatabase &db, const MemberRow &member);

// The member's KKH_V row as the settlement left it, from the row read inside
// its transaction and what WriteMember wrote: the figures and dates as
// stored and read back. Nothing when the view derives a changed column from
// what changed (a new card type, a new start of validity, counts taken, a
// debt on the bill): the row must then be read.
std::optional<QVariantMap> RowAfterSale(const MemberRow &member, const SalesBill &bill, qint64 countsTaken);

// STYG: true when the bill may go (STYG not "1", or a line names an employee).
bool CheckServiceStaff(const SalesBill &bill);
// Every count-paid service line (JCXF 1) has a count row of the member with
// enough uses left.
bool CheckCountItems(const QSqlDatabase &db, const SalesBill &bill, const QString &memberCode);
// Lowers the counts of the count-paid lines; the uses taken, or −1 (nothing
// more lowered) when one line finds too few.
qint64 DeductCountItems(const QSqlDatabase &db, const SalesBill &bill, const QString &memberCode);
// Points, balance, total spend and dates of the member after the sale; the
// bill's X_JF. `now` is the time of the settlement.
void UpdateMemberAfterSale(LinePricing &pricing, SalesBill &bill, MemberRow &member, const QString &now);
// The referrer's reward (JL_LOG row and its points); a member who is their
// own referrer gets it on the row being written.
void RewardReferrer(const QSqlDatabase &db, const SalesBill &bill, MemberRow &member, QStringList &notes);
// KAUTOSJ: the highest card type the member's total spend reached.
void AutoUpgradeCard(const QSqlDatabase &db, MemberRow &member, QStringList &notes);
// One stock-out document (kind 2) for the bill's product lines, FKC and SDATE
// of the products lowered. A bill without product lines gets none.
void PostStockOut(const QSqlDatabase &db, const SalesBill &bill, const QString &now);
// FKC of the consumables lowered by the bill's consumable rows.
void DeductConsumables(const QSqlDatabase &db, const SalesBill &bill);
// Adds direction (1 or -1) times each consumable's quantity to its stock.
void MoveConsumableStock(const QSqlDatabase &db, const SalesBill &bill, int direction);
// The bill's bed and hand tag freed, each only while the bill holds it.
void FreeBedAndTag(const QSqlDatabase &db, const SalesBill &bill);
// The same steps for another stored bill, by its number, as a merge settles
// it: its stored product lines and consumables. AppError when no bill has
// the number.
void PostStockOutForBill(const QSqlDatabase &db, const QString &billNo, const QString &now);
void DeductConsumablesForBill(const QSqlDatabase &db, const QString &billNo);
// The bed and the hand tag of these IDs freed, each when not empty and only
// while the bill `billNo` holds it.
void FreeBedAndTagById(const QSqlDatabase &db, const QVariant &bedId, const QVariant &tagId, const QString &billNo);
} // namespace Settlement
