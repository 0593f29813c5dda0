#pragma once
#include "staff/forms/WageBillWindow.h"

class QDateEdit;

// "工资单(按日)": the wage bill of a date range, written to the scratch
// table BASE_GZD. Input ReportTitle. Edits of the progressive columns and
// wage items show their net pay and are never written.
class TForm_GZ_MD_BILL : public WageBillWindow
{
    Q_OBJECT
public:
    explicit TForm_GZ_MD_BILL(QWidget *parent = nullptr);

    WageBill::BillModel *model() const { return m_model; }
    QDateEdit *fromBox() const { return m_from; }
    QDateEdit *toBox() const { return m_to; }

    void generate(); // "生成"

protected:
    QString periodLine() const override;

private:
    WageBill::BillModel *m_model = nullptr;
    QDateEdit *m_from;
    QDateEdit *m_to;
};

// "员工业绩排行": the employees ranked by their commission total over a date
// range (the scratch table BASE_GZD). Input ReportTitle. Read-only.
class TForm_GZ_MD_RP : public WageBillWindow
{
    Q_OBJECT
public:
    explicit TForm_GZ_MD_RP(QWidget *parent = nullptr);

    ListModel *model() const { return m_model; }
    QDateEdit *fromBox() const { return m_from; }
    QDateEdit *toBox() const { return m_to; }

    void generate(); // "生成"

protected:
    QString periodLine() const override;

private:
    ListModel *m_model;
    QDateEdit *m_from;
    QDateEdit *m_to;
};
