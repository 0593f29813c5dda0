#pragma once
#include "care/Debts.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>

class QComboBox;
class QLineEdit;
class QToolButton;

// "还款确认": takes the amounts of one repayment of the debt list's current
// row, and for a card-operation debt the employees credited with it. The
// inputs are set before the dialog is shown (setDebt); after an OK result the
// debt list reads repayment() and the boxes' texts. It writes nothing itself.
class TForm_HKQR : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString CustName MEMBER CustName)
    Q_PROPERTY(QString CardNo MEMBER CardNo)
    Q_PROPERTY(bool BillDebt MEMBER BillDebt)
    Q_PROPERTY(QString CardLogId MEMBER CardLogId)
    Q_PROPERTY(double DebtAmount MEMBER DebtAmount)
public:
    explicit TForm_HKQR(QWidget *parent = nullptr);

    // Inputs.
    QString CustName;
    QString CardNo;
    bool BillDebt = true;  // a sales-bill debt ("1001"): no employees
    QString CardLogId;     // the card-journal row of a "1002" debt
    double DebtAmount = 0;

    // Shows the inputs: the debt, the whole debt as cash, and the card-journal
    // row's employees and rates for a card-operation debt. Raises DbError.
    void setDebt(const Debts::Debt &debt);

    // Outputs, valid after an OK result.
    Debts::Repayment repayment() const { return m_result; }
    QString cashText() const;
    QString bankText() const;

    void confirm();               // "还款"
    void pickStaff(int slot);     // an employee box's button (staff picker)
    void showStaff(int slot, const QString &code);

    QLineEdit *debtBox() const { return m_debt; }
    QLineEdit *cashBox() const { return m_cash; }
    QLineEdit *bankBox() const { return m_bank; }
    QComboBox *staffBox(int slot) const { return m_staff[slot]; }
    QLineEdit *rateBox(int slot) const { return m_rate[slot]; }
    QString staffCode(int slot) const { return m_codes[slot]; }

private:
    bool m_byPosition = false;
    QLineEdit *m_debt;
    QLineEdit *m_cash;
    QLineEdit *m_bank;
    std::array<QComboBox *, 4> m_staff{};
    std::array<QToolButton *, 4> m_pick{};
    std::array<QLineEdit *, 4> m_rate{};
    std::array<QString, 4> m_codes;
    Debts::Repayment m_result;
};
