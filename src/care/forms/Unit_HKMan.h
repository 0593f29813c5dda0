#pragma once
#include "core/forms/ListWindow.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;

// "会员欠款还款管理": the journal of valid repayments with its filter by card
// and days, a way to the debt list, and the cancelling and deleting of a
// repayment behind the administrator's authorisation.
class TForm_HKMAN : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_HKMAN(QWidget *parent = nullptr);

    ListModel *model() const { return m_model; }
    QLineEdit *cardBox() const { return m_card; }
    QCheckBox *byDateBox() const { return m_byDate; }
    QDateEdit *fromBox() const { return m_from; }
    QDateEdit *toBox() const { return m_to; }

    void runQuery();        // "查询"
    void openDebts();       // "还款"
    void cancelRepayment(); // "取消还款"
    void deleteRepayment(); // "删除"

private:
    ListModel *m_model;
    QLineEdit *m_card;
    QCheckBox *m_byDate;
    QDateEdit *m_from;
    QDateEdit *m_to;
};
