#pragma once
#include "members/MainCard.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class TDM;
class ListModel;

// Card passwords (BASE_KH.CARDPWD: change, clearing, batch setting) and the
// balance and remaining-count query, with the card lookup of the card
// windows. A stored password is a digest of the typed one (Passwords); an
// empty password is stored as NULL, which is what "no password" means.
namespace CardPassword {

// ---- the card lookup ----------------------------------------------------------------

// The text of a card-number field: spaces and single quotes removed.
QString CleanCardText(const QString &typed);

// The read-only card panel of a found card (KKH_V).
struct Card
{
    QVariant id;
    QString cardNo, code, name, sexWord, tel, idCard, typeName, kind, validTo, cardPwd;
    QVariant points, openedAt, spent, lastSale, balance, faceValue, registeredAt;
    QVariant serviceDiscount, productDiscount, servicePoints, productPoints, depositPoints;
};

// The active main card (KZ <> 1, KST 1) whose card number is the text, else
// the first whose inner number is (FindMainCardId); nothing for an empty
// text or no such card. Raises DbError.
std::optional<Card> FindActiveCard(const QSqlDatabase &db, const QString &text);

// Which main cards a card window looks up (a card number is always
// preferred to an inner number).
enum class Lookup {
    Active,       // KST 1, by card or inner number
    LostByCardNo, // KST 2, by card number only
    ActiveOrLost, // KST 1 or 2, by card or inner number
};
std::optional<Card> FindCard(const QSqlDatabase &db, const QString &text, Lookup which);

inline const QString NoSuchMemberText = QStringLiteral("此会员并不存在");

// ---- password change ---------------------------------------------------------------------

inline const QString MismatchText = QStringLiteral("两次录入密码不一致。");
inline const QString WrongOldText = QStringLiteral("原密码验证失败。");
inline const QString ChangedText = QStringLiteral("密码修改成功");

struct Outcome
{
    bool ok = false;
    QString message;
};

// Whether a typed password opens a stored CARDPWD: its digest matches, or a
// stored value not in digest form (an older database) equals it exactly,
// letter case included. A card without a password (NULL or empty) opens
// only with an empty text.
bool Opens(const QString &stored, const QString &typed);

// Whether the typed old password opens the stored one: an empty old
// password only a card without a password (NULL), any other a match.
bool OldPasswordMatches(const QVariant &stored, const QString &typedOld);

// The check of the card-password prompt at the counter: `stored` is the
// card's CARDPWD as the caller read it. When a stored value not in digest
// form opens, the card (and its affiliated cards holding the same value)
// get its digest in its place; a failure to store it is logged, without the
// password, and the check still passes. Tries are not limited.
bool Check(const QSqlDatabase &db, const QString &cardNo, const QString &stored, const QString &typed);

// "修改": checks the entries against the card's stored password (read again
// inside the write; a card no longer active gives CardGoneText) and stores
// the new one on the main card and on its affiliated cards, then logs it.
// Raises DbError.
Outcome ChangePassword(TDM &dm, const QString &cardNo, const QString &oldPassword, const QString &newPassword,
                       const QString &confirm);

// ---- password clearing ---------------------------------------------------------------------

inline const QString ClearedText = QStringLiteral("会员卡密码清除成功");

// "清除" once authorised: the main card's password becomes NULL (affiliated
// cards keep theirs), then logged. False, with nothing written, when the
// card is no longer active (CardGoneText). Raises DbError.
bool ClearPassword(TDM &dm, const QString &cardNo);

// ---- batch setting ---------------------------------------------------------------------------

inline const QString BatchQuestion = QStringLiteral("您是否要批量设置密码 ? ");
inline const QString BatchAgainQuestion = QStringLiteral("再次确认，您是否要批量设置密码 ?");
inline const QString BatchDoneText = QStringLiteral("批量设置密码完毕");

// "开始": `authorise` (the administrator's password), then the two
// questions; on OK to both every member row gets the password and the
// operation is logged. False when stopped (nothing written). Raises DbError.
bool RunBatch(TDM &dm, const QString &password, const std::function<bool()> &authorise);

// The value CARDPWD gets for a typed password: its digest, NULL when empty.
QVariant StoredForm(const QString &typed);

// ---- balance and remaining-count query ----------------------------------------------------

inline const QString KindRefusedText = QStringLiteral("只有储值卡和计次卡可以查询。");
// Only stored-value and count cards are shown.
bool KindQueryable(const QString &kind);

// The member's count items: service name (through the service list),
// remaining counts and price of one use; read-only.
void SetupCountList(ListModel &model);
void LoadCounts(ListModel &model, const QString &memberCode);

} // namespace CardPassword
