#pragma once
#include "core/GridData.h"
#include "core/ListModel.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// Member-card types (BASE_CARD) with the count items they grant at opening
// (BASE_CARD_JC), their per-item member terms (BASE_CARD_ZK) and the
// spending thresholds of the automatic upgrade.
namespace CardTypes {
inline const QString StoredValue = QStringLiteral("1001");
inline const QString CountCard = QStringLiteral("1002");
inline const QString DiscountCard = QStringLiteral("1003");
inline const QString PointsCard = QStringLiteral("1004");
inline const QString StoredWithCounts = QStringLiteral("1005"); // shown, never created here

inline const QString ServiceTerms = QStringLiteral("1001"); // XMLB
inline const QString ProductTerms = QStringLiteral("1002");
inline const QString EveryType = QStringLiteral("0"); // KBM of terms for every type

// Kinds by caption; "1005" has none.
std::shared_ptr<PickList> KindPick();
// The four kinds a type can be given, in order.
QList<PickList::Item> ChoosableKinds();

// The code of a new type: "H" + (highest ID + 1), "S1" while the table is
// empty. A code already held (an old database) steps up to the first free
// number. Raises DbError.
QString NextCode(const QSqlDatabase &db);

// ---- the editing panel -----------------------------------------------------------------

// The boxes of the panel as typed. Number boxes hold their text.
struct TypeForm
{
    QVariant id; // null for a type not yet stored
    QString BM, NAME, LB;
    QString VM, MZ, FWZK, CPZK, FWJF, CPJF, ZSJF, CKJF;
    int QXFS = 0;  // 0 from opening "办卡", 1 from the first sale "首次消费"
    int KCST = 0;  // 0 enabled, -1 disabled ("启用此卡")
    // Not edited here (commissions, upgrade threshold); kept as loaded.
    QVariant USEC, KKTC, KKTCFS, CKTC, CKTCFS, XFXX;
};

// A new type with its defaults and the next code. Raises DbError.
TypeForm NewType(const QSqlDatabase &db);
// The stored type with that ID; nullopt when it is gone. Raises DbError.
std::optional<TypeForm> LoadType(const QSqlDatabase &db, const QVariant &id);

// A kind chosen while editing resets the values the kind decides.
void ResetForKind(TypeForm &form);

// Which boxes a kind leaves enabled.
struct FieldStates
{
    bool presets = true;   // the preset count items
    bool depositPoints = true; // CKJF
    bool discounts = true; // FWZK, CPZK
    bool servicePoints = true; // FWJF
};
// The boxes after the kind changes to `kind` (FWJF of a count card keeps
// the state it had).
FieldStates FieldsForKind(const QString &kind, const FieldStates &current);
// Discount and points cards carry no preset counts.
bool PresetsAllowed(const QString &kind);

// What a box holds when the cursor leaves it: a discount factor empty or 0
// becomes "1"; any other number box left empty becomes "0".
QString FactorOnLeave(const QString &text);
QString NumberOnLeave(const QString &text);
// A discount factor lies between 0 and 1: the refusal of one above 1
// ("数据错误，请重新录入。"), empty for any other text.
QString FactorRefusal(const QString &text);
// Every box as if the cursor had just left it.
void ApplyLeaveRules(TypeForm &form);
// The text of a box by field name (NAME, VM, MZ, FWZK, CPZK, FWJF, CPJF,
// ZSJF, CKJF); nullptr for another name.
QString *Box(TypeForm &form, const QString &field);
// The factor shown as 折 (0.85 -> "8.5"); empty for a text that is no number.
QString ZheText(const QString &factorText);

// The checks before a type is stored, in order (a discount factor above 1
// is refused after the validity); empty number boxes become 0 on the way. Returns the message of a refusal, empty when the type may be
// stored. Raises DbError.
QString CheckType(const QSqlDatabase &db, TypeForm &form);
// Inserts or updates the type; a new type's ID is set. Raises DbError.
void WriteType(const QSqlDatabase &db, TypeForm &form);

// Whether a member holds a card of this type. Raises DbError.
bool InUse(const QSqlDatabase &db, const QString &code);
// Deletes the type with its preset counts and its own per-item terms, in one
// transaction. Raises DbError.
void DeleteType(const QSqlDatabase &db, const QVariant &id, const QString &code);

// ---- lists ---------------------------------------------------------------------------------

// The type list: name ("总数"), validity (count), face value, opening and
// deposit points, discounts and points ratios; disabled types in red.
void SetupTypeList(ListModel &model);
// All types, or only the enabled ones (KCST <> -1, NULL counting as enabled).
void LoadTypes(ListModel &model, bool showDisabled);
// "显示已停用卡" (CK_SHOWS).
bool ShowDisabled();
void SetShowDisabled(bool show);

// A typed count (whole, at least 0) or price (at least 0); nullopt for a text
// that is empty or not such a number.
std::optional<int> CountOf(const QString &text);
std::optional<double> AmountOf(const QString &text);

// The preset count items of one type: the item picked by service name,
// counts and price checked as typed ("录入的数据错误，请重新录入。" and 0),
// edits kept until the type is saved.
class PresetModel : public ListModel
{
    Q_OBJECT
public:
    PresetModel(const QSqlDatabase &db, QObject *parent = nullptr);
    enum Column { ItemColumn, CountColumn, PriceColumn };

    // Reloads the service names of the item column.
    void loadServices();
    // The presets of a type (drops pending edits).
    void loadFor(const QString &typeCode);
    const QString &typeCode() const { return m_type; }
    // Empty counts and prices become 0.
    void fillEmpty();

    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    std::shared_ptr<PickList> m_services;
    QString m_type;
};

// ---- per-item terms ------------------------------------------------------------------------

// "全部卡类型" ("0") and every type, by name.
QList<PickList::Item> TermTypeItems(const QSqlDatabase &db);

// The terms of one service or product: type, discount, member price,
// points ratio; edits kept until "保存".
class TermsModel : public ListModel
{
    Q_OBJECT
public:
    TermsModel(const QSqlDatabase &db, QObject *parent = nullptr);
    enum Column { TypeColumn, DiscountColumn, PriceColumn, PointsColumn };

    // Reloads the types of the first column.
    void loadTypes();
    // Shows the terms of an item, dropping unsaved terms of the previous one.
    void loadFor(const QString &itemKind, const QString &itemCode);
    const QString &itemKind() const { return m_kind; }
    const QString &itemCode() const { return m_code; }

    // What the cells do with a typed value.
    void setDiscountText(int r, const QString &text);
    void setPointsText(int r, const QString &text);
    void setPriceText(int r, const QString &text);
    // "删除": asks, then deletes the row at once (pending edits of the other
    // rows stay). False when not deleted.
    bool deleteRow(int r);
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    std::shared_ptr<PickList> m_types;
    QString m_kind, m_code;
};

// The items a terms page lists: services, or products for sale (BXH 0), of
// one category (empty for all), by code.
void SetupItemList(ListModel &model, const QString &itemKind);
void LoadItems(ListModel &model, const QString &itemKind, const QString &category);

// Copies the terms of the first listed item onto every listed item (that
// first one included): each item's terms of the kind are replaced by one row
// per model term. One transaction. Raises DbError.
void BatchSetTerms(const QSqlDatabase &db, const QString &itemKind, const QStringList &itemCodes);

// ---- automatic upgrade -------------------------------------------------------------------

// The threshold list: code, name, validity and face value read-only, XFXX
// edited; a threshold typed as no number or left empty becomes 0.
class UpgradeModel : public ListModel
{
    Q_OBJECT
public:
    UpgradeModel(const QSqlDatabase &db, QObject *parent = nullptr);
    enum Column { CodeColumn, NameColumn, ValidityColumn, FaceColumn, ThresholdColumn };
    void load();
    void setThresholdText(int r, const QString &text);
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
};
// A typed threshold: its value, 0 for an empty text or one that is no number.
double ThresholdOf(const QString &text);

// "启用会员卡自动升级" (KAUTOSJ).
bool AutoUpgradeOn();
void SetAutoUpgrade(bool on);

struct UpgradeTarget
{
    QString code, name;
    double threshold = 0;
};
// The types a member of `currentType` who has spent `spent` in all may move
// up to: a threshold that is set, above the current type's, not above the
// amount spent (compared in cents), and another code. Highest threshold
// first. Raises DbError.
QList<UpgradeTarget> UpgradeCandidates(const QSqlDatabase &db, const QString &currentType, double spent);
} // namespace CardTypes
