#pragma once
#include "core/forms/ListWindow.h"

#include "core/GridData.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;

// "修改会员卡历史数据": the card journal of one operation kind over a period,
// its payment split, debt, manual number, selling employees and shares, date
// and remark corrected in the grid, and single rows deleted; both behind the
// administrator's password.
class TForm_HYK_MOD : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_HYK_MOD(QWidget *parent = nullptr);

    ListModel *model() const { return m_model; }
    QDateEdit *fromBox() const { return m_from; }
    QDateEdit *toBox() const { return m_to; }
    QComboBox *kindBox() const { return m_kind; }
    QLineEdit *manualBox() const { return m_manual; }
    QLineEdit *cardBox() const { return m_card; }
    QLineEdit *nameBox() const { return m_name; }

    void runQuery();   // "查询"
    void saveEdits();  // "保存"
    void deleteRow();  // "删除"
    // A selling-employee cell: the staff picker's first code, or none.
    void pickStaff(int row, const QString &field);

private:
    ListModel *m_model;
    std::shared_ptr<PickList> m_staff;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_kind;
    QLineEdit *m_manual;
    QLineEdit *m_card;
    QLineEdit *m_name;
};
