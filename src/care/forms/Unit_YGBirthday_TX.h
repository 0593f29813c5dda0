#pragma once
#include "core/forms/ListWindow.h"
#include "staff/Employees.h"

class QDateEdit;

// "员工生日提醒": the employees (leavers too) whose birthday falls on a day,
// at first the day the birthday reminder looks ahead to.
class TForm_YGBIR_TX : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_YGBIR_TX(QWidget *parent = nullptr);

    ListModel *model() const { return m_model; }
    QDateEdit *dateBox() const { return m_date; }

    void runQuery(); // "查询过生日的员工"

private:
    ListModel *m_model;
    QDateEdit *m_date;
    Employees::Lookups m_lookups;
};
