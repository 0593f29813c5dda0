#pragma once
#include "care/Appointments.h"
#include "core/forms/ListWindow.h"

class QDateEdit;

// "顾客预约提醒": the booked appointments of one day, today at first.
// "查询" lists another day, "预约管理" opens the book.
class TForm_YY_TX : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_YY_TX(QWidget *parent = nullptr);

    Appointments::BookModel *model() const { return m_model; }
    QDateEdit *dateBox() const { return m_date; }

    void runQuery(); // "查询"
    void openBook(); // "预约管理"

private:
    Appointments::Picks m_picks;
    Appointments::BookModel *m_model;
    QDateEdit *m_date;
};
