#pragma once
#include "care/Debts.h"
#include "core/forms/ListWindow.h"

#include <QString>

class QLineEdit;
class QPushButton;

// "会员欠款提醒/还款": the open debts of settled bills and card operations,
// all of them or one card's, and their repayment through "还款确认".
class TForm_QK_TX : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_QK_TX(QWidget *parent = nullptr);

    ListModel *model() const { return m_model; }
    QLineEdit *cardBox() const { return m_card; }
    QPushButton *findButton() const { return m_find; }

    void showAll();     // "全部欠款"
    void startSearch(); // "会员卡号查找": enables the card box and "查询"
    void findCard();    // "查询", Enter in the card box
    void repay();       // "还款", a double click
    // Writes the repayment the dialog accepted for the debt it was opened on
    // and prints its ticket when receipts are printed at once; false when
    // nothing was written.
    bool repayWith(const Debts::Debt &debt, const class TForm_HKQR &dialog);

private:
    void reload();

    ListModel *m_model;
    QLineEdit *m_card;
    QPushButton *m_find;
    QString m_shownCard; // the card of the list shown; empty: every debt
};
