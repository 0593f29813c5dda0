#pragma once
#include "cashier/PaymentModel.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "结算": the payment dialog of the settlement, a view over a shown
// PaymentModel (the caller shows the payment before and closes it after).
// Each box writes its column when it is left; "结算" runs the payment's
// checks and closes with OK when they pass, "取消" leaves the amounts in
// the bill.
class TForm_JS : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_JS(PaymentModel &payment, QWidget *parent = nullptr);
    ~TForm_JS() override;

    QLineEdit *box(PaymentModel::Field field) const { return m_boxes.value(field); }
    QLabel *dueLabel() const { return m_due; }
    QLineEdit *balanceBox() const { return m_balance; }
    QLineEdit *changeBox() const { return m_change; }
    QLabel *pointsLabel() const { return m_points; }
    QLabel *worthLabel() const { return m_worth; }
    QLabel *usedPointsLabel() const { return m_usedPoints; }
    QLabel *debtNote() const { return m_debtNote; }
    QGroupBox *group() const { return m_group; }
    QCheckBox *freeBox() const { return m_free; }
    QPushButton *okButton() const { return m_ok; }
    // The captions that go with the member's boxes and with the points.
    QList<QLabel *> memberCaptions() const { return m_memberCaptions; }
    QList<QLabel *> pointsCaptions() const { return m_pointsCaptions; }

    // A box was left: its text goes to the payment.
    void commitBox(PaymentModel::Field field);
    // "免单".
    void setFree(bool free);
    // "结算".
    void confirm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    PaymentModel &m_payment;
    QMap<PaymentModel::Field, QLineEdit *> m_boxes;
    QLabel *m_due;
    QLineEdit *m_balance;
    QLineEdit *m_change;
    QLabel *m_points, *m_worth, *m_usedPoints, *m_debtNote;
    QGroupBox *m_group;
    QCheckBox *m_free;
    QPushButton *m_ok;
    QList<QLabel *> m_memberCaptions, m_pointsCaptions;
    bool m_committing = false;
};

// Shows the dialog modally over a shown payment: true when it closed with
// "结算". What CashierPrompts::TakePayment of the cashier window runs.
bool RunPaymentDialog(PaymentModel &payment, QWidget *parent);
