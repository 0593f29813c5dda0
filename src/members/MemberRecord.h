#pragma once
#include "core/GridData.h"
#include "core/TicketPrint.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

// The member record: a new member entered together with the opening of the
// member's card (first payment, selling employees and their shares, the
// type's count items and opening points, the referrer's reward and the
// journal row), or an existing member's personal data edited.
namespace MemberRecord {

enum Mode { AddMode = 1, EditMode = 2 };

inline const QString Male = QStringLiteral("1001");
inline const QString Female = QStringLiteral("1002");
inline const int SolarBirthday = 1001;
inline const int LunarBirthday = 1002;

// The member's boxes as typed.
struct Member
{
    QString BM, NAME, FPY, SEX;
    QDate BDAY; // invalid: none
    int BDTYPE = SolarBirthday;
    QString QQ, TEL, ADDR, IDCARD, POSTCODE, MAIL, SM, ZY;
    QString MDATE;
    QString JS_MAN, JS_MBM;
    std::array<QString, 4> KCYXM;
    QByteArray PIC;
    // The card (written only when a card is opened).
    QString CARDNO, ICNO, HYCARD;
    QString password; // as typed; stored as its digest, none when empty
    int KST = 0;
};

// A count row as typed: service code, counts, price of one use.
struct CountRow
{
    QString JCXM, YC, JG;
};

// The rules of a card type the opening uses.
struct CardType
{
    QString BM, NAME, LB;
    int VM = 0;
    double MZ = 0, FWZK = 1, CPZK = 1, FWJF = 0, CPJF = 0, ZSJF = 0, CKJF = 0;
    double KKTC = 0;
    QString KKTCFS;
};

// The first payment and the selling employees, as typed.
struct Payment
{
    QString cash, bank, account, debt; // SCK, SXY, KCK, KQKM
    QString remark, manualNo;          // SM, M_SDNO
    std::array<QString, 4> staff;      // employee codes, empty when not chosen
    std::array<QString, 4> shares;     // percent
};

// A refusal of "确定": the message and the box (column name) the cursor goes
// to; accepted when the message is empty. `silent` stops without a message.
struct Refusal
{
    QString message;
    QString field;
    bool silent = false;
    bool accepted() const { return message.isEmpty() && !silent; }
};

// ---- lookups ------------------------------------------------------------------------

// The card types a card can be opened with (KCST NULL or not -1), by code.
// Raises DbError.
QList<PickList::Item> OpenableTypes(const QSqlDatabase &db);
// A type's rules; nullopt when there is none. Raises DbError.
std::optional<CardType> LoadType(const QSqlDatabase &db, const QString &code);
// The count items the type grants at opening. Raises DbError.
QList<CountRow> PresetCounts(const QSqlDatabase &db, const QString &typeCode);
// The service items by code, shown by name. Raises DbError.
QList<PickList::Item> ServiceItems(const QSqlDatabase &db);

// ---- the record -----------------------------------------------------------------------

// A new member: the next member code, registered now, the default sex of the
// setting SY_XB ("0" male, anything else female).
Member NewMember(const QSqlDatabase &db);
// The stored member with that code; nullopt when there is none. Raises DbError.
std::optional<Member> LoadMember(const QSqlDatabase &db, const QString &code);
// The member's count rows. Raises DbError.
QList<CountRow> LoadCounts(const QSqlDatabase &db, const QString &code);

// Spaces and single quotes never enter a box.
QString StripTyped(const QString &text);

// ---- the payment panel ----------------------------------------------------------------

// What the panel offers for a kind of card.
struct Panel
{
    bool accountShown = true;
    bool accountEnabled = true;
    bool depositPointsShown = true;
    bool countsEnabled = true;
};
Panel PanelForKind(const QString &kind);

// The amounts a chosen type presets: all 0; the face value as cash when it
// is above 0, and for a stored-value card as the account amount too.
void PresetAmounts(const CardType &type, Payment &payment);
// The account amount while cash or bank card changes: their sum, except for
// count, discount and points cards (0).
QString AccountAmount(const QString &kind, const QString &cash, const QString &bank);

// An amount as shown in a box: "100", "12.50", "-3.10".
QString AmountText(qint64 cents);

// ---- amounts typed into the card windows ------------------------------------------------

// The values an amount box takes.
struct AmountRange
{
    double min = 0;
    double max = 999999;
};
// A typed amount in cents, read as the cashier reads its amounts
// (Rounding::TypedAmount): to the cent, within the range; an empty text is 0.
// None for a text that is no finite number or lies outside the range.
std::optional<qint64> TypedCents(const QString &text, const AmountRange &range);
// What a refused amount says (the cursor goes back to its box).
inline const QString BadAmountText = QStringLiteral("录入的数据错误，请重新录入。");

// The ranges of the four amounts of a payment panel.
struct PaymentRanges
{
    AmountRange cash, bank, account, debt;
};
// A card opening: cash and bank card of nine digits either way, the account
// amount -999999 to 999999, a debt of nine digits and never negative.
inline constexpr PaymentRanges OpeningRanges{
    {-999999999, 999999999}, {-999999999, 999999999}, {-999999, 999999}, {0, 999999999}};
// A deposit: cash, bank card and debt 0 to 999999, the account amount
// -999999 to 999999.
inline constexpr PaymentRanges DepositRanges{{0, 999999}, {0, 999999}, {-999999, 999999}, {0, 999999}};
// The first amount of the payment (cash, bank card, account amount, debt)
// that its range refuses: BadAmountText with that box (SCK, SXY, KCK, KQKM).
Refusal CheckAmounts(const Payment &payment, const PaymentRanges &ranges);

// The amounts of a payment in cents, read from the texts as typed.
struct PaymentCents
{
    qint64 cash = 0, bank = 0, account = 0, debt = 0;
    qint64 paid() const { return cash + bank; } // cash + bank card
};
PaymentCents CentsOf(const Payment &payment);

// The checks of the payment that a card opening and a deposit share, each
// called where its window checks it. A manual number is required (SYDBT
// "1"): "手工单号必须添加。".
Refusal CheckManualNoGiven(const Payment &payment);
// A manual number given that another bill or card operation has (SGDNO
// "1"): "手工单号重复不能结算。"; no selling employee (STYG "1"): "您没有选择
// 服务的员工。". Then empty shares become "0". Raises DbError.
Refusal CheckSellers(Payment &payment);

// The shares when they are split automatically (SY_FXBL "1"): one employee
// 100, two 50 each, three "33.3" each, four 25 each, the empty boxes 0.
std::array<QString, 4> SplitShares(const std::array<bool, 4> &filled);
// A share as stored: a whole percentage (33.3 -> 33); empty is 0.
int StoredShare(const QString &text);

// A count or price typed into the count grid: the text to keep, and the
// message when it was refused ("录入的数据错误，请重新录入。", becomes "0").
struct CellCheck
{
    QString text;
    QString message;
};
CellCheck CheckCount(const QString &text);
CellCheck CheckPrice(const QString &text);

// A birthday as typed into its box (shown in `format`): neither blank nor a
// real day (1990年02月30日) is refused with "录入的数据错误，请重新录入。";
// empty when it may stand.
QString BirthdayRefusal(const QString &typed, const QString &format);

// ---- "确定" -------------------------------------------------------------------------------

// The name and sex checks both modes share.
Refusal CheckMember(const Member &member);
// Every check of a new member and the card, in order, after CheckMember; a
// debt below 0 is refused ("录入的数据错误，请重新录入。") after the cash.
// A duplicate phone number is asked ("手机号码重复,是否允许录入 ？"); Cancel
// stops silently. Empty shares become 0. A proposed member code taken
// meanwhile is no refusal: the opening gives the next free one. Raises
// DbError.
Refusal CheckOpening(const QSqlDatabase &db, const Member &member, Payment &payment);
// The question before the card is opened (caption "确认提示").
QString ConfirmationText(const Payment &payment);

// Writes an existing member's personal data. Raises DbError.
void SaveMember(const QSqlDatabase &db, const Member &member);

struct OpeningResult
{
    // Opening points the referrer also got (XFZSJF "1"); nullopt when none.
    std::optional<int> referrerPoints;
    // The proposed member code when another member took it meanwhile (the
    // member then has the next free code); empty otherwise.
    QString takenCode;
    // Not empty when the card was not opened: the card number was taken
    // meanwhile (CardTakenText). Nothing is written then.
    QString refusal;
};
// Opens the card, in one transaction: the member row with its balance,
// points, opening time and state, the count rows, the journal row KST 1, and
// the referrer's reward. The card number and the member code are tested
// again inside it (a taken code is replaced by the next free one, in
// `member`). Nothing is written when a step fails. Raises DbError.
OpeningResult OpenCard(const QSqlDatabase &db, Member &member, const CardType &type,
                       const QList<CountRow> &counts, const Payment &payment);

// ---- the ticket "办卡续款单" of an opening or a deposit --------------------------------------

// One selling employee's commission on the card sale: KKTC when KKTCFS is
// "1001", else KKTC % of cash + bank card; in both cases times the share %.
// In cents.
qint64 SellerCommission(const CardType &type, const Payment &payment, const QString &share);
// The ticket of a card sale (template by the paper setting Print) with what
// both kinds share: the card, the member and the amounts paid (D_HJ, D_XJ,
// D_XY), and the selling employees with their commissions by the rates
// KKTC/KKTCFS of `rates` (frxDB_FWCPS1). Raises DbError.
TicketJob CardSaleTicket(const QSqlDatabase &db, const QString &title, const QString &cardNo, const QString &name,
                         const QString &memberCode, const CardType &rates, const Payment &payment);
// The ticket of an opening (template by the paper setting Print): amounts,
// balance and points, the member's count items and the selling employees
// with their commissions. Raises DbError.
TicketJob OpeningTicket(const QSqlDatabase &db, const Member &member, const CardType &type, const Payment &payment);

inline const QString SuccessText = QStringLiteral("会员添加成功。");
inline const QString CardTakenText = QStringLiteral("此会员卡已经使用。");
// Said when the proposed member code was taken and the next free one given.
QString CodeChangedText(const QString &taken, const QString &given);
inline const QString EditedText = QStringLiteral("会员信息修改成功。");
QString ReferrerRewardText(int points);

} // namespace MemberRecord
