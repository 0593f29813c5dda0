#pragma once
#include "cashier/SalesBill.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <array>
#include <memory>
#include <optional>

class SqlQuery;

// Commissions at sale: each serving employee's commission on a service line
// (slots 1 to 3), found from the employee's position and the rules of
// YG_TC_CARD_SET (a member's bill) and YG_TC_SET, and stored with the
// position in TCn and ZWn; the shares of the employees of a product line;
// the titles of the service grid's employee columns.
//
// The amount is computed by one formula (Formula) that the recalculation of
// stored bills uses as well.
//
// Typical use:
//   SaleCommission commissions(db);
//   commissions.CalcServiceCommission(bill, i, 2, memberCardType);  // TC_MAN2 changed
//   commissions.RecalcAllCommissions(bill, i, memberCardType);       // CP_HJ changed
class SaleCommission
{
public:
    // The inputs of the formula: the rule's rate l and mode, the line's count
    // q, price p, factor d and total t, the service's cost c and its mode,
    // the consumables m, and the settings KCB and TC_KCB1.
    struct Inputs
    {
        double rate = 0;
        QString mode;
        qint64 count = 0;
        double price = 0, factor = 0, total = 0;
        double cost = 0;
        QString costMode;
        double consumables = 0;
        bool costDeducted = false;    // KCB "1"
        bool beforeDiscount = true;   // TC_KCB1 "1"
    };
    // The commission of the formula table, in long double: mode "1001" l × q;
    // "1002" l × base / 100, with the base by KCB, TC_KCB1 and the cost mode
    // (before the discount from q × p × d, after it from the stored total t);
    // any other mode 0.
    static long double Formula(const Inputs &in);
    // The amount as stored: two decimals, halves away from zero.
    static double Rounded(long double amount);

    // The settings a computation reads: S_YG1..S_YG3 (the slots' position
    // categories, "0" any), TC_KCL, KCB, TC_KCB1.
    struct Settings
    {
        std::array<QString, 3> slotCategory{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
        bool consumables = false;   // TC_KCL "1"
        bool costDeducted = false;  // KCB "1"
        bool beforeDiscount = true; // TC_KCB1 "1"
        static Settings Load();
    };

    explicit SaleCommission(const QSqlDatabase &db);
    ~SaleCommission();
    SaleCommission(const SaleCommission &) = delete;
    SaleCommission &operator=(const SaleCommission &) = delete;

    // Slot `slot` (1..3) of the service line `index`: nothing when the line
    // has no item or the slot no employee; no position of the slot's category
    // gives TCn 0 (ZWn kept); otherwise ZWn is the position and TCn the
    // amount of the first rule found (0 when none). `cardType` is the
    // member's card type, empty for a walk-in bill (card rules are then never
    // read). A database error leaves the line as it was.
    void CalcServiceCommission(SalesBill &bill, int index, int slot, const std::optional<QString> &cardType,
                               const Settings &settings);
    void RecalcAllCommissions(SalesBill &bill, int index, const std::optional<QString> &cardType,
                              const Settings &settings);

    // The employee's position for a slot of category `category`: YZW for
    // "0", else the first of YZW, YZW2, YZW3 that is a position of that
    // category. Empty when none. Raises DbError.
    QString SlotPosition(const QString &employee, const QString &category);

    // A rule: rate and mode (normal and requested), and the service's cost.
    struct Rule
    {
        double rate = 0, requestedRate = 0;
        QString mode, requestedMode;
        double cost = 0;
        QString costMode;
    };
    // The first rule of the chain: for a member's bill the card rules of the
    // position, then of every position (the card's own type before "0"),
    // then the position rules of YG_TC_SET, then those of every position;
    // a walk-in bill only the last two. Only rules whose service exists.
    // With `ownTypeAtPosition` (the recalculation of stored bills) the card
    // rules of the position are those of the card's own type only.
    // Raises DbError.
    std::optional<Rule> FindRule(const QString &service, const QString &position,
                                 const std::optional<QString> &cardType, bool ownTypeAtPosition = false);

    // The figures of a service line the formula reads: q, p, d, t.
    struct LineFigures
    {
        qint64 count = 0;
        double price = 0, factor = 0, total = 0;
    };
    // The stored amount of a slot under `rule`: the requested-employee rate
    // and mode when `requested` (TC_KDn 1), else the normal ones; the
    // consumables m of the slot's employee; two decimals.
    static double Amount(const Rule &rule, bool requested, const LineFigures &line, double consumables,
                         const Settings &settings);

    // With SY_FXBL "1": the shares TC1..TC3 of a product line by its filled
    // staff slots (100; 50 and 50; 33.3 each; 0 for an empty slot).
    static void SplitProductShares(BillRow &line);

    // The title of the service grid's employee column of a slot: "提成" + n +
    // "|" + the role of the slot's category S_YGn (200 by trade variant, 201
    // "技师", 202 "助理"), else "提成" + n + "|员工" + n.
    static QString CommissionColumnTitle(int slot, const QString &category, const QString &tradeVariant);
    // The same for the stored S_YGn and the data module's trade variant: what
    // the cashier window's SetCommissionColumnTitle gives the column.
    static QString CommissionColumnTitle(int slot);

private:
    QSqlDatabase m_db;
};
