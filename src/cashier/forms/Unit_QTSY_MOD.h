#pragma once
#include "core/forms/ListWindow.h"

class ListModel;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QStackedWidget;

// "修改收银单日期": bills found by manual number or by day; the editors under
// the grid change the current bill's save time (its day) and manual number.
// "保存" asks for the administrator's password and writes every changed bill
// at once; without it nothing is written and the changes stay.
class TForm_QTSY_MOD : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_QTSY_MOD(QWidget *parent = nullptr);

    void search(); // "查询"
    void save();   // "保存"

    QRadioButton *byManualNo() const { return m_byNumber; }
    QRadioButton *byDay() const { return m_byDay; }
    QLineEdit *numberQuery() const { return m_numberQuery; }
    QDateEdit *dayQuery() const { return m_dayQuery; }
    QDateEdit *dateEditor() const { return m_date; }
    QLineEdit *numberEditor() const { return m_number; }
    ListModel *model() const { return m_model; }

private:
    void showCurrent();
    void choiceChanged();

    ListModel *m_model;
    QRadioButton *m_byNumber;
    QRadioButton *m_byDay;
    QStackedWidget *m_queryValue;
    QLineEdit *m_numberQuery;
    QDateEdit *m_dayQuery;
    QDateEdit *m_date;
    QLineEdit *m_number;
    bool m_showing = false;
};
