#pragma once
#include "members/MemberRecord.h"

#include <QHash>
#include <QWidget>
#include <array>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlDatabase;

// The selling employees and the payment of a card sale, as the card opening
// and the deposit show them: the group "销售员工" with four employees
// (SALE_MAN1..4) and their shares (TC1..4), and the payment group with cash
// (SCK), bank card (SXY), account amount (KCK), debt (KQKM), remark (PSM) and
// manual number (M_SDNO). Shares split as employees are chosen; the account
// amount follows cash and bank card for the kind of card; an amount or share
// left empty becomes 0.
class SellerPaymentPanel : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString paymentCaption; // the payment group's caption
        QString remarkCaption;
        int staffWidth = 130;
        // What the four amount boxes take: the boxes accept the digits of
        // their range as typed; the checks of "确定" read them in it.
        MemberRecord::PaymentRanges ranges;
        bool plainRemark = false;      // the remark refuses blanks and quotes
        bool accountRequired = false;  // an empty account amount stays empty (refused by the check)
    };

    SellerPaymentPanel(const Options &options, QWidget *parent);
    ~SellerPaymentPanel() override;

    QLineEdit *edit(const QString &field) const;
    QComboBox *combo(const QString &field) const;
    // Every box by its field name.
    const QHash<QString, QWidget *> &boxes() const { return m_boxes; }
    QGroupBox *staffGroup() const { return m_staffGroup; }
    QGroupBox *paymentGroup() const { return m_paymentGroup; }
    QLabel *accountCaption() const { return m_accountCaption; }

    // The employees in service in the drop-downs; with S_YG other than "0"
    // the drop-downs are fixed and the staff picker's buttons shown. Raises
    // DbError.
    void loadStaff(const QSqlDatabase &db);
    // The kind of card the account amount follows; none: it does not follow.
    void setKind(const std::optional<QString> &kind) { m_kind = kind; }
    // Cash, bank card, account amount and debt shown.
    void setAmounts(const MemberRecord::Payment &payment);
    void setStaffCode(int slot, const QString &code);
    void pickStaff(int slot); // the staff picker for one employee box
    // The shares after the split (SY_FXBL "1"), or empty shares made 0.
    void splitShares();
    // The panel as typed (texts trimmed; an empty bank card or debt, and an
    // empty account amount unless it is required, read as "0").
    MemberRecord::Payment payment() const;
    // The shares as the checks left them.
    void showShares(const MemberRecord::Payment &payment);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addAmount(const QString &field, const MemberRecord::AmountRange &range);
    QLineEdit *addText(const QString &field, int maxLength, bool plain);
    void cashChanged();

    Options m_options;
    QHash<QString, QWidget *> m_boxes;
    QGroupBox *m_staffGroup;
    QGroupBox *m_paymentGroup;
    QLabel *m_accountCaption;
    std::array<QPushButton *, 4> m_staffButtons{};
    std::optional<QString> m_kind;
    bool m_filling = false;
};
