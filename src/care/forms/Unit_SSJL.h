#pragma once
#include "core/forms/ListWindow.h"

class QLineEdit;

// "美体记录": the body measurements of a customer found by card number or
// phone, corrected in the grid and written by "保存".
class TForm_SSJL : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_SSJL(QWidget *parent = nullptr);
    void query();        // "查询" and Enter in the box
    void saveRows();     // "保存"
    void deleteRow();    // "删除"
    QLineEdit *valueBox() const { return m_value; }
    ListModel *model() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ListModel *m_model;
    QLineEdit *m_value;
};
