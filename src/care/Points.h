#pragma once
#include "core/ListModel.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

class TDM;

// Member points after they are earned: the gift catalogue (BASE_LP), the
// exchange of points for gifts and the paying out of points as cash (both
// journalled in JF_LOG), and the editing and clearing of a member's points.
namespace Points {

inline const QString NoSuchMemberText = QStringLiteral("此会员并不存在");

// ---- the member panel --------------------------------------------------------------

// A card as the points windows show it (a KKH_V row).
struct Member
{
    QVariant id; // BASE_KH.ID
    QString cardNo, code, name, sexWord, tel, idCard, typeName, kind, validTo;
    double points = 0;
    QVariant openedAt, spent, lastSale, balance, faceValue;
};

// The caption of a card kind (KLB): "储值/计次卡", "计次卡", "折扣卡", "积分卡".
QString KindCaption(const QString &kind);

// The card of that number: any card when `mainOnly` is false, else only a
// main card (KZ = 0). Nothing for an empty number. Raises DbError.
std::optional<Member> FindMember(const QSqlDatabase &db, const QString &cardNo, bool mainOnly);

// Points as they are written back to a member: two decimals.
double PointsToStore(double points);

// ---- the gift catalogue ------------------------------------------------------------

inline const QString BadNumberText = QStringLiteral("录入的数据错误，请重新录入。");
inline const QString NoNameText = QStringLiteral("名称为空,请录入名称。");

// The grid of "礼品设置": a number typed into price, points or stock that
// fails the number test is answered with BadNumberText and becomes 0.
class GiftModel : public ListModel
{
public:
    GiftModel(const QSqlDatabase &db, QObject *parent = nullptr);
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant data(const QModelIndex &index, int role) const override; // price and points in red
    void load();
};

// ---- the exchange ------------------------------------------------------------------

struct Gift
{
    QVariant id;
    QString name;
    double price = 0;
    double points = 0;
    qint64 stock = 0;
    qint64 loadedStock = 0;
};

struct JournalRow
{
    QVariant id; // null for a row of this visit
    QVariant giftId;
    QString giftName;
    qint64 count = 1;
    double points = 0;
    QVariant when;
    QString opt, code, name, cardNo;
    double pointsBefore = 0;
};

// One visit of the exchange window: the member, the member's exchanges and
// the catalogue, all held here until save() writes them.
class Exchange
{
public:
    enum class Result { Done, NotEnoughPoints, Nothing };

    explicit Exchange(const QSqlDatabase &db) : m_db(db) {}

    // Reads the card (any card with that number), the exchanges of the main
    // card with that number and the catalogue; what was pending is dropped.
    // False (and nothing shown) when there is no such card. Raises DbError.
    bool lookup(const QString &cardNo);
    void clear();

    const std::optional<Member> &member() const { return m_member; }
    const QList<Gift> &gifts() const { return m_gifts; }
    const QList<JournalRow> &journal() const { return m_journal; }
    // Whether "兑换", "取消" and "保存" are offered.
    bool canExchange() const { return m_member && !m_gifts.isEmpty(); }

    // "兑换": one of the gift for the member's points.
    Result exchange(int gift, const QString &operatorName);
    // "取消": undoes an exchange whose gift is still in the catalogue.
    bool undo(int row);
    // "保存": the member's points, then the journal, then the catalogue, in
    // one transaction, each as a change to what is stored now. False, with
    // nothing written, when the card no longer holds the points the pending
    // exchanges take (spent meanwhile); the member's points shown are then
    // those held less the pending exchanges. Raises DbError.
    bool save();

private:
    QSqlDatabase m_db;
    std::optional<Member> m_member;
    double m_loadedPoints = 0;
    QList<Gift> m_gifts;
    QList<JournalRow> m_journal;
    QList<QVariant> m_undone; // saved journal rows to delete
};

// ---- the cash-back -----------------------------------------------------------------

inline const QString BadCashText = QStringLiteral("现金录入错误。");
inline const QString NotEnoughText = QStringLiteral("会员积分不足。");
inline const QString NoRateText = QStringLiteral("未设置积分返现比例，不能返现。");
inline const QString CashBackDoneText = QStringLiteral("会员积分返现完毕。");

// SY_JF_M, the cash in yuan of 100 points, as a number (0 when not numeric).
double CashRate(TDM &dm);
// "可兑现金：": the cash the member's points are worth, "0.00" + "元".
QString AvailableCashText(double rate, double points);
// The points a cash amount costs: 0 for an empty box or a zero rate, else
// cash * 100 / rate rounded to two decimals, a half to the even neighbour.
double PointsForCash(const QString &cashText, double rate);

struct CashBackOutcome
{
    bool done = false;
    QString message; // empty when nothing happens
};
// "兑换": checks, then in one transaction reads the points the card holds
// now, refuses with NotEnoughText when they no longer cover the cash, lowers
// them and writes the journal row (KH_JF the points held). A failure rolls
// both back and raises DbError.
CashBackOutcome CashBack(TDM &dm, const std::optional<Member> &member, const QString &cashText, double rate);

// ---- edit and clearing -------------------------------------------------------------

inline const QString ClearOneQuestion = QStringLiteral("您是否要对此会员积分清零？");
inline const QString ClearAllQuestion = QStringLiteral("您是否要对全部会员积分清零？");
inline const QString ClearAllAgainQuestion = QStringLiteral("再次确认，您是否要对全部会员积分清零？");
inline const QString ClearedText = QStringLiteral("积分清零完毕？");
inline const QString NoActiveCardText = QStringLiteral("该顾客没有办理会员卡");

// The columns "选择查询项目：" searches, in the order it offers them.
enum class SearchField { Name, Tel, CardNo };
QStringList SearchCaptions();

// The read-only list of main cards of "积分修改".
void SetupMemberList(ListModel &model);
// Every main card; with a value, those whose chosen column contains it.
void LoadMembers(ListModel &model, SearchField field = SearchField::Name, const QString &value = QString());

// Raise DbError.
void ClearPoints(const QSqlDatabase &db, const QVariant &memberId);
void ClearAllPoints(const QSqlDatabase &db); // main cards only
void SetPoints(const QSqlDatabase &db, const QVariant &memberId, double points);
// Only an active card (KST 1) may have its points edited.
bool CanEditPoints(const QVariant &state);

} // namespace Points
