#pragma once
#include "staff/forms/WageBillWindow.h"

#include <memory>

class QDateEdit;

// "工资单": the monthly wage bill. Input ReportTitle (caption and title).
// "生成" works the chosen month out for every employee in service,
// "查询历史工资单" shows the month's stored rows; the progressive columns and
// the wage items can be edited (the net pay follows) and "保存" writes them.
class TForm_GZ_BILL : public WageBillWindow
{
    Q_OBJECT
public:
    explicit TForm_GZ_BILL(QWidget *parent = nullptr);

    WageBill::BillModel *model() const { return m_model; }
    QDateEdit *monthBox() const { return m_month; }

    void generate(); // "生成"
    void query();    // "查询历史工资单"
    void save();     // "保存"

    static inline const QString UnsavedQuestion = QStringLiteral("工资单的修改尚未保存，是否保存？");

protected:
    QString periodLine() const override;
    // Edits still pending: asks; OK writes them (the window stays open when
    // that fails), Cancel drops them.
    bool canClose() override;

private:
    WageBill::BillModel *m_model = nullptr;
    QDateEdit *m_month;
};
