#pragma once
#include "core/GridData.h"
#include "core/ListModel.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The commission configuration: rates by position on service items and on
// the two kinds of tiers (YG_TC_SET), rates when a member card pays
// (YG_TC_CARD_SET), progressive tiers (YG_TC_LJ_SET), store-turnover tiers
// (YG_TC_YJ_SET), the cost and commission columns of service items, products
// and card types, and the five cost-deduction switches.
namespace Commissions {
// Modes of every commission and cost value.
inline const QString Fixed = QStringLiteral("1001"); // yuan
inline const QString Ratio = QStringLiteral("1002"); // percent of the base
inline const QString AllPositions = QStringLiteral("0");
inline const QString AllCardTypes = QStringLiteral("0");

// YG_TC_SET.LB
constexpr int ServiceRate = 1;
constexpr int TurnoverRate = 4;
constexpr int ProgressiveRate = 5;
// YG_TC_CARD_SET.LB
constexpr int ServiceCardRate = 1;
constexpr int ProductCardRate = 2;

inline const QString DataError = QStringLiteral("录入的数据错误，请重新录入。");
inline const QString EmptyValue = QStringLiteral("值不能为空。");
inline const QString PositionTaken = QStringLiteral("此职务已经存在。");

std::shared_ptr<PickList> ModeList();     // 固定 / 比例
std::shared_ptr<PickList> CardKindList(); // 储值卡 / 计次卡 / 折扣卡 / 积分卡
// Positions (dictionary kind 5) by code, without rows named "-"; with
// "全部职务" ("0") first when `withAll`. Raises DbError.
QList<PickList::Item> PositionItems(const QSqlDatabase &db, bool withAll);
// "全部卡类型" ("0") and every card type. Raises DbError.
QList<PickList::Item> CardTypeItems(const QSqlDatabase &db);
// Service (FTYPE 1) or product (2) categories by code. Raises DbError.
QList<PickList::Item> CategoryItems(const QSqlDatabase &db, int ftype);
// Units (dictionary kind 3). Raises DbError.
QList<PickList::Item> UnitItems(const QSqlDatabase &db);

// ---- progressive tier subjects ---------------------------------------------------------------

// The six subjects 1..6 with their titles (服务类别 .. 服务客数).
QList<PickList::Item> SubjectItems();
// The category key of subjects 3..6 ("S1001".."S1004"); empty for 1 and 2,
// whose key is a category.
QString FixedKey(int subject);
// The categories a subject 1 or 2 chooses from, keyed FTYPE followed by BM;
// empty for the other subjects. Raises DbError.
QList<PickList::Item> SubjectCategories(const QSqlDatabase &db, int subject);
// Every key a tier may carry with its name: each category as FTYPE + BM,
// then the four fixed keys with their subject titles. Raises DbError.
QList<PickList::Item> CategoryKeyItems(const QSqlDatabase &db);

// ---- typed cells -----------------------------------------------------------------------------

// A rate cell: a number throughout, not empty, at most 9 characters.
std::optional<double> RateValue(const QString &text);
// A cost, product or card commission cell, or a tier bound: a number
// throughout and not empty.
std::optional<double> AmountValue(const QString &text);

// ---- the rate grids --------------------------------------------------------------------------

// "员工现金提成" / "员工提成": the YG_TC_SET rows of one service item or tier.
// Columns: position, normal rate and mode, requested-employee rate and mode.
// Edits stay pending until save(); a rate typed wrong shows DataError and
// becomes 0; emptying a rate or mode shows EmptyValue and keeps the value.
class CashRateModel : public ListModel
{
    Q_OBJECT
public:
    enum Column { PositionColumn, RateColumn, ModeColumn, VisitRateColumn, VisitModeColumn };
    CashRateModel(const QSqlDatabase &db, QObject *parent = nullptr);

    void setPositions(const QList<PickList::Item> &items);
    // Shows or hides the two requested-employee columns.
    void setVisitColumns(bool shown);
    // The rows of (lb, bm); an empty bm clears the list. Drops pending edits.
    void loadFor(int lb, const QString &bm);
    int kind() const { return m_lb; }
    const QString &itemCode() const { return m_bm; }
    // Appends a row for each position that has none yet, then writes the
    // list. False when nothing is loaded or the write was refused.
    bool addPositions(const QStringList &positions);
    // Asks, then deletes the row at once. False when not deleted.
    bool deleteRow(int r);
    // The check of a row before it is posted: its position not given a
    // rate by another row (PositionTaken); empty to accept.
    QString checkRow(const ListRow &row, int index) const;

    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    std::shared_ptr<PickList> m_positions;
    int m_lb = 0;
    QString m_bm;
};

// "员工划卡提成": the YG_TC_CARD_SET rows of one service item (LB 1) or
// product (LB 2). Columns: position, card type, the four rate columns
// (products use neither the position nor the requested-employee columns).
class CardRateModel : public ListModel
{
    Q_OBJECT
public:
    enum Column { PositionColumn, CardTypeColumn, RateColumn, ModeColumn, VisitRateColumn, VisitModeColumn };
    CardRateModel(const QSqlDatabase &db, QObject *parent = nullptr);

    void setPositions(const QList<PickList::Item> &items);
    void setCardTypes(const QList<PickList::Item> &items);
    void loadFor(int lb, const QString &bm);
    int kind() const { return m_lb; }
    const QString &itemCode() const { return m_bm; }
    // "增加": a new row, unless one is being inserted or nothing is loaded.
    // The row index, or -1.
    int addRow();
    bool deleteRow(int r);
    // The check of a row before it is posted; empty to accept.
    QString checkRow(const ListRow &row, int index) const;

    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    std::shared_ptr<PickList> m_positions;
    std::shared_ptr<PickList> m_cardTypes;
    int m_lb = 0;
    QString m_bm;
};

// ---- the upper grids -------------------------------------------------------------------------

// The service items, products for sale or card types with their cost or
// commission columns editable; a number cell typed wrong shows DataError and
// becomes 0. Edits stay pending until save().
class ItemModel : public ListModel
{
    Q_OBJECT
public:
    enum class Kind { Services, Products, CardTypes };
    ItemModel(const QSqlDatabase &db, Kind kind, QObject *parent = nullptr);
    Kind kind() const { return m_kind; }
    // Refills the category and unit names. Raises DbError.
    void loadNames();
    // The rows of one category (empty: all), by code. Drops pending edits.
    void load(const QString &category = QString());
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    Kind m_kind;
    std::shared_ptr<PickList> m_categories;
    std::shared_ptr<PickList> m_units;
};

// "批量设定" on the service items the list shows: the first is the template;
// when it has no position rate nothing happens (false). Otherwise every
// listed item takes its cost and mode, its position rates and its card rates,
// all in one transaction with the list's pending edits. Raises DbError.
bool BatchServices(ItemModel &items);
// The same for products: commission, cost and their modes, and the card
// rates; the list is reloaded. False when the list is empty. Raises DbError.
bool BatchProducts(ItemModel &items, const QString &category);

// ---- tiers -----------------------------------------------------------------------------------

// The progressive tiers: bounds, subject, category key; bounds typed wrong
// show DataError and become 0; a row is checked as the tier dialog checks.
class ProgressiveModel : public ListModel
{
    Q_OBJECT
public:
    ProgressiveModel(const QSqlDatabase &db, QObject *parent = nullptr);
    void loadNames(); // raises DbError
    void load();
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    std::shared_ptr<PickList> m_keys;
};

// The store-turnover tiers: lower and upper bound; checked on post.
class TurnoverModel : public ListModel
{
    Q_OBJECT
public:
    TurnoverModel(const QSqlDatabase &db, QObject *parent = nullptr);
    void load();
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QString checkRow(const ListRow &row, int index) const;
};

// The checks of a progressive tier, in order: empty lower bound, empty upper
// bound, lower not below upper, another tier (not `exceptId`) with the same
// bounds, subject and key. Empty to accept. Raises DbError.
QString CheckProgressive(const QSqlDatabase &db, const QString &lower, const QString &upper, int subject,
                         const QString &key, const QVariant &exceptId);

// Deletes a tier with its position rates (LB 5 or 4 and BM the tier's ID),
// in one transaction. Raises DbError.
void DeleteProgressive(const QSqlDatabase &db, const QVariant &id);
void DeleteTurnover(const QSqlDatabase &db, const QVariant &id);

// ---- switches --------------------------------------------------------------------------------

struct Switches
{
    bool serviceCost = false;    // KCB
    bool serviceBeforeDiscount = true; // TC_KCB1 "1"; any other value after the discount
    bool productCost = false;    // CPKCB
    bool productBeforeDiscount = true; // TC_CPKCB1
    bool consumables = false;    // TC_KCL
};
Switches LoadSwitches();
// Stores one switch at once (KCB, TC_KCB1, CPKCB, TC_CPKCB1, TC_KCL).
void StoreSwitches(const Switches &before, const Switches &after);
} // namespace Commissions
