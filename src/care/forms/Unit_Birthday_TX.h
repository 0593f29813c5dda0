#pragma once
#include "core/forms/ListWindow.h"

#include <memory>

class PickList;
class QDateEdit;

// "客户生日提醒": the customers whose solar or lunar birthday falls on a day,
// at first the day the birthday reminder looks ahead to.
class TForm_BIR_TX : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_BIR_TX(QWidget *parent = nullptr);

    ListModel *model() const { return m_model; }
    QDateEdit *dateBox() const { return m_date; }

    void runQuery(); // "查询过生日客户"

private:
    ListModel *m_model;
    QDateEdit *m_date;
    std::shared_ptr<PickList> m_cardTypes;
};
