#pragma once
#include <QString>
#include <QVariantMap>
#include <functional>

class SalesBill;

// The payment of a bill ("结算"): splits the amount due (M_YS) over cash,
// member card, bank card, vouchers, points and debt, or makes the bill free,
// and keeps the change M_ZL. It writes the payment columns of the bill head
// directly (M_XJ, M_HY, M_XY, M_DJ, M_DX, M_JF, M_KQ, M_MD, M_ZL) and never
// the database: the settlement writes the bill, or holds it when the payment
// is cancelled, with the amounts entered so far.
//
// The member is the cashier's KKH_V row (KYE, KJF, CARDNO, CARDPWD), empty
// for a walk-in. Settings are read when the model is made.
//
// Typical use (the payment dialog is a view over this):
//   PaymentModel pay(bill, member, bill.head().text("KH_TYPE"));
//   pay.Show();                                // split, pole display, drawer
//   pay.SetAmount(PaymentModel::Field::Cash, "100");
//   bool ok = pay.Confirm(prompts);             // the checks; false keeps it open
//   pay.Close();                               // OK or cancel: display cleared
class PaymentModel
{
public:
    // The payment boxes, in screen order.
    enum class Field { Cash, Card, Debt, BankCard, Vouchers, PointsCash };
    // The bill column of a box: M_XJ, M_HY, M_KQ, M_XY, M_DJ, M_DX.
    static QString Column(Field field);

    // ---- messages ----------------------------------------------------------------------
    static inline const QString BadAmountText = QStringLiteral("录入的数据错误，请重新录入。");
    static inline const QString NegativeCashText = QStringLiteral("现金为负值不能结算");
    static inline const QString NegativeChangeText = QStringLiteral("找零为负值不能结算");
    static inline const QString DebtAboveDueText = QStringLiteral("欠款金额不能大于应收金额。");
    static inline const QString ChangeAboveCashText = QStringLiteral("找零不能大于现金金额。");
    static inline const QString BalanceShortText = QStringLiteral("会员卡余额不足");
    static inline const QString PointsShortText = QStringLiteral("您的积分不足。");
    // "会员卡余额额不足" + amount due + "元，支付方式拆分为现金结算。"
    static QString SplitText(double due);

    // The most a box takes; a typed value beyond it (or below 0) is refused.
    static constexpr double MaxAmount = 999999;

    // The dialogs OK may need. An empty function refuses.
    struct Prompts
    {
        // The administrator's password before a bill goes free of charge
        // (MD "1"): true when given.
        std::function<bool()> authoriseFree;
        // The card-password prompt over the card's stored CARDPWD: true when
        // the typed password opened the card.
        std::function<bool(const QString &cardPassword, const QString &cardNo)> cardPassword;
    };

    // `customerType` is the bill's KH_TYPE: "1001" member, anything else a
    // walk-in.
    PaymentModel(SalesBill &bill, const QVariantMap &member, const QString &customerType);

    bool isMember() const { return m_member; }
    SalesBill &bill() { return m_bill; }

    // Showing: the payment columns cleared, the amount due put on cash or
    // card (a member whose balance falls short pays the rest in cash, after
    // saying so), the boxes enabled for the customer, the total on the pole
    // display (PXSET "1") and the drawer opened (QXSET and QXSET_SY "1").
    // A failing device never stops the payment.
    void Show();

    // ---- what the dialog shows ------------------------------------------------------------
    bool isEnabled(Field field) const;
    // The card box of a member without balance: shown, not editable.
    bool isReadOnly(Field field) const { return field == Field::Card && m_cardReadOnly; }
    // The member captions ("卡余额：", "会员欠款：", "会 员 卡："): off for a walk-in.
    bool memberCaptionsEnabled() const { return m_member; }
    // The points captions: a member with SY_JF "1".
    bool pointsEnabled() const { return m_pointsOn; }
    // The box the cursor starts in.
    Field focus() const { return m_focus; }
    // "卡余额：" and "会员积分：" (empty for a walk-in); "可抵" … "元": the
    // member's points as cash, two decimals ("0" without points).
    QString balanceText() const;
    QString pointsText() const;
    QString pointsWorthText() const { return m_worth; }
    // A payment column for its box: two decimals.
    QString amountText(Field field) const;
    // "消费积分：" the points used (M_JF) and "应该找零：" the change (M_ZL).
    QString usedPointsText() const;
    QString changeText() const;
    // "结算" stays enabled until the payment was accepted.
    bool canConfirm() const { return m_canConfirm; }

    // ---- editing ------------------------------------------------------------------------
    // A box left with `text`: empty is 0; a value that is no number, not
    // finite, below 0 or above MaxAmount shows BadAmountText and becomes 0
    // (false); any other is kept to the cent. Then,
    // for the points box of a member, the points used M_JF = M_DX × 100 /
    // SY_JF_M (0 when SY_JF_M is 0), and always the change.
    bool SetAmount(Field field, const QString &text);
    // "免单" ticked: every payment column 0 and the payment boxes disabled;
    // cleared: enabled again (the amounts stay 0). The box's state is the
    // dialog's: M_MD is written only by Confirm.
    void SetFree(bool free);
    bool isFree() const { return m_free; }
    // The cursor entered the change box: the change on the pole display.
    void EnterChange();

    // ---- "结算" ---------------------------------------------------------------------------
    // Free: the payment columns 0, the administrator asked when MD is "1"
    // (refused: false), M_MD = M_YS. Otherwise the change again, then in
    // order: cash below 0, change below 0, a debt above what is due after
    // the points (M_KQ > M_YS − M_DX), change above the cash typed (the
    // other parts pay more than is due: M_ZL > M_XJ); a walk-in is done; a member without
    // overdraft (SY_HYTZ "0") paying more by card than the balance, more
    // points than held, and (LKM "0") the card's password when it has one.
    // A failing check shows its message and returns false, the dialog stays
    // open. On success M_MD = 0 and "结算" is disabled.
    bool Confirm(const Prompts &prompts);

    // OK or cancel: the pole display cleared (PXSET "1").
    void Close();

private:
    double head(const QString &column) const;
    void setHead(const QString &column, double value);
    void updateUsedPoints();
    void showOnPole(const QString &mode, const QString &value) const;

    SalesBill &m_bill;
    QVariantMap m_row;
    bool m_member;
    // Settings.
    bool m_cardOnly = false;   // SY_HYKXF
    bool m_overdraft = false;  // SY_HYTZ
    bool m_pointsPay = false;  // SY_JF "1"
    int m_pointValue = 0;      // SY_JF_M: the cash value of 100 points
    bool m_freeNeedsAdmin = false; // MD "1"
    bool m_pole = false;       // PXSET "1"
    QString m_poleComPort, m_poleRate;
    bool m_drawer = false;     // QXSET and QXSET_SY "1"
    bool m_askCardPassword = false; // AskCardPwdFirst "0"
    // State of the dialog.
    bool m_cardReadOnly = false;
    bool m_cashOff = false; // cash, bank card and vouchers off (card only)
    bool m_pointsOn = false;
    bool m_pointsCashOn = false;
    bool m_free = false;
    bool m_canConfirm = true;
    Field m_focus = Field::Cash;
    QString m_worth = QStringLiteral("0");
};
