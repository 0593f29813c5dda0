#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

class TDM;

// The small card operations: loss, re-activation, balance transfer,
// replacement, cancellation, renewal and type change. Each writes its journal
// row (KHCARD_LOG) and the member row in one transaction; all raise DbError.
// Amounts are handled in cents.
namespace CardOps {

struct Outcome
{
    bool ok = false;
    QString message; // shown to the cashier; may be empty when stopped by a question
};

// ---- loss and re-activation ----------------------------------------------------------

inline const QString LossNotFoundText = QStringLiteral("此会员并不存在或已经挂失");
inline const QString LossDoneText = QStringLiteral("会员卡挂失成功");
inline const QString ActivateNotFoundText = QStringLiteral("此会员卡并不存在或已经启用无须激活");
inline const QString ActivateDoneText = QStringLiteral("会员卡激活成功");

// Journal row 6 and KST := 2 on the active main card. False when the card is
// no longer active (nothing written).
bool ReportLoss(TDM &dm, const QString &cardNo);
// Journal row 7 and KST := 1 on the lost main card. False when it is no
// longer lost.
bool Reactivate(TDM &dm, const QString &cardNo);

// ---- transfer -----------------------------------------------------------------------

inline const QString OnlyStoredValueText = QStringLiteral("只有储值卡可以转帐");
inline const QString NoGiverText = QStringLiteral("转出帐户为空");
inline const QString NoReceiverText = QStringLiteral("转入帐户为空");
inline const QString EmptyAmountText = QStringLiteral("转金额为空");
inline const QString ZeroAmountText = QStringLiteral("转金额为0");
inline const QString ReceiverGoneText = QStringLiteral("转入的会员卡并不存在");
inline const QString SameMemberText = QStringLiteral("会员卡不能给自己转帐");
inline const QString ShortBalanceText = QStringLiteral("会员卡余额不足");
inline const QString TransferDoneText = QStringLiteral("转款成功");

// Only stored-value cards (kind "1001") give or receive a transfer.
bool CanTransfer(const QString &kind);

struct TransferOutcome : Outcome
{
    bool focusAmount = false; // the refusal concerns the amount
};

// The amount box "转款金额：" (six characters): read to the cent within
// -999999 to 999999; what it refuses says MemberRecord::BadAmountText.
inline constexpr double TransferLimit = 999999;

// "转帐": the checks in their order, then rows 9 (giving) and 8 (receiving)
// with each card's balance before, and both balances moved by the amount.
// An amount that is no finite number or beyond TransferLimit is refused
// with MemberRecord::BadAmountText; one that is not a positive number of
// cents as 0.
TransferOutcome Transfer(TDM &dm, const QString &fromCardNo, const QString &toCardNo, const QString &amountText);

// ---- replacement ---------------------------------------------------------------------

inline const QString EnterCardText = QStringLiteral("请录入卡号。");
inline const QString NewNumberTakenLine = QStringLiteral("新会员卡号已经存在。");
inline const QString NewNumberFreeLine = QStringLiteral("此会员卡可以使用。");
inline const QString NoNewNumberText = QStringLiteral("请刷卡或录入卡号");
inline const QString ActiveHasNumberText = QStringLiteral("此会员卡已经存在");
inline const QString ActiveHasNumberLine = QStringLiteral("此会员卡已经存在。");
inline const QString ReplaceDoneText = QStringLiteral("会员卡补卡成功。");

// Whether any member row carries the number (the information line's test).
bool NumberInUse(const QSqlDatabase &db, const QString &cardNo);

struct ReplaceOutcome : Outcome
{
    QString infoLine; // the information line's new text, if any
};

// "补卡": the card (active or lost) `oldCardNo` gets `newCardNo` (and the
// inner number `newIcNo`, NULL when empty) and is active again; its
// affiliated cards, its open bill debts and its journal debts follow the new
// number (each bill's change stamp raised). One transaction.
ReplaceOutcome Replace(TDM &dm, const QString &oldCardNo, const QString &newCardNo, const QString &newIcNo);

// ---- cancellation ----------------------------------------------------------------------

inline const QString CancelEmptyText = QStringLiteral("请录入卡号 。");
inline const QString HasDebtText = QStringLiteral("此会员有欠费记录不允许销卡");
inline const QString CancelDoneText = QStringLiteral("会员销卡成功");
QString BalanceQuestion(double balance);
QString CountsQuestion(int counts);
// Asked when the card's affiliated cards hold money or counts: how many
// cards, and the balance and counts they hold together, all deleted with
// the card.
QString AffiliatedQuestion(int cards, double balance, int counts);

// "销卡": refuses a card with open debts (its own or an
// affiliated card's), asks about a balance, about
// remaining counts and about what affiliated cards hold, then `authorise` (the prompt
// with right 2). On going on, in one transaction, it reads the card again
// and refuses when it is no longer active (CardGoneText), has a debt, or
// holds other money or counts than were asked about (CardChangedText);
// else it writes row 3 for the card and one for each affiliated card (its
// balance and counts), deletes the member, its affiliated cards and their
// count rows, and logs it. A stop by a question or the prompt gives ok false
// and no message.
Outcome Cancel(TDM &dm, const QString &cardNo, const std::function<bool()> &authorise);

// ---- renewal -------------------------------------------------------------------------------

inline const QString RenewDoneText = QStringLiteral("会员卡续期成功。");
// The card type's validity in months (VM; 0 when empty).
int ValidityMonths(const QSqlDatabase &db, const QString &cardNo);
// "续期": row 11 with TC4 := the months, KKDATE := `start`.
bool Renew(TDM &dm, const QString &cardNo, const QDate &start);

// ---- type change ---------------------------------------------------------------------------

inline const QString NoTypeText = QStringLiteral("请选择会员卡类型");
inline const QString TypeChangedText = QStringLiteral("变更成功");
// The enabled card types (KCST 0) as (code, name), in code order.
QList<QPair<QString, QString>> EnabledTypes(const QSqlDatabase &db);
// "更改": refuses no type, then `authorise` (the administrator), then row 10
// and HYCARD := `newType`.
Outcome ChangeType(TDM &dm, const QString &cardNo, const QString &newType, const std::function<bool()> &authorise);

} // namespace CardOps
