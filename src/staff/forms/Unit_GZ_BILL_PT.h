/*
 * Declares the window that prints one employee's wage bill: the month and employee boxes feed
 * query(), which fills the model.
 */
#pragma once
#include "staff/forms/WageBillWindow.h"

class QComboBox;
class QDateEdit;
class QPushButton;

// "工资单" for printing: one employee's stored monthly wage bill, read-only.
// Input ReportTitle.
class TForm_GZ_BILL_PT : public WageBillWindow
{
    Q_OBJECT
public:
    explicit TForm_GZ_BILL_PT(QWidget *parent = nullptr);

    WageBill::BillModel *model() const { return m_model; }
    QDateEdit *monthBox() const { return m_month; }
    QComboBox *employeeBox() const { return m_employee; }
    QPushButton *pickButton() const { return m_pick; }

    void query(); // "查询工资单"

protected:
    QString periodLine() const override;

private:
    // Stays null when the guarded load in the constructor fails, so query() checks it before use.
    WageBill::BillModel *m_model = nullptr;
    QDateEdit *m_month;
    QComboBox *m_employee;
    QPushButton *m_pick;
};
