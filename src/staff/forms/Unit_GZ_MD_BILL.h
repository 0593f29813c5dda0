#pragma once
#include "staff/forms/WageBillWindow.h"

class QDateEdit;

// The windows over a date range: "开始日期：" and "结束日期：" (today at
// opening) with "生成", and the period "统计日期：" start " ~ " end.
class WageRangeWindow : public WageBillWindow
{
    Q_OBJECT
public:
    QDateEdit *fromBox() const { return m_from; }
    QDateEdit *toBox() const { return m_to; }

    virtual void generate() = 0; // "生成"

protected:
    explicit WageRangeWindow(const QString &caption, QWidget *parent = nullptr);
    QString periodLine() const override;
    // False, with a message, when the range runs backwards.
    bool rangeAccepted() const;

private:
    QDateEdit *m_from;
    QDateEdit *m_to;
};

// "工资单(按日)": the wage bill of a date range, written to the scratch
// table BASE_GZD. Input ReportTitle. Edits of the progressive columns and
// wage items show their net pay and are never written.
class TForm_GZ_MD_BILL : public WageRangeWindow
{
    Q_OBJECT
public:
    explicit TForm_GZ_MD_BILL(QWidget *parent = nullptr);
    WageBill::BillModel *model() const { return m_model; }
    void generate() override;

private:
    WageBill::BillModel *m_model = nullptr;
};

// "员工业绩排行": the employees ranked by their commission total over a date
// range (the scratch table BASE_GZD). Input ReportTitle. Read-only.
class TForm_GZ_MD_RP : public WageRangeWindow
{
    Q_OBJECT
public:
    explicit TForm_GZ_MD_RP(QWidget *parent = nullptr);
    ListModel *model() const { return m_model; }
    void generate() override;

private:
    ListModel *m_model;
};
