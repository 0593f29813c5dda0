#pragma once
#include <QDialog>

class ListModel;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// "员工奖罚设置": edits one row of the reward and penalty list in place.
// "确定" checks the boxes, puts them into the row and returns OK; the list
// then writes the row. "退出" returns Cancel and the list drops it.
class TForm_YGJF : public QDialog
{
    Q_OBJECT
public:
    TForm_YGJF(ListModel *model, int row, QWidget *parent = nullptr);

    QComboBox *employeeBox() const { return m_employee; }
    QComboBox *typeBox() const { return m_type; }
    QComboBox *ruleBox() const { return m_rule; }
    QLineEdit *amountBox() const { return m_amount; }
    QDateEdit *dateBox() const { return m_date; }
    QLineEdit *textBox() const { return m_text; }

    void chooseType(int index);
    void chooseRule(int index);
    void pickEmployee(); // the staff picker
    bool confirm();      // "确定"

private:
    void selectEmployee(const QString &code);

    ListModel *m_model;
    int m_row;
    QComboBox *m_employee;
    QPushButton *m_pick;
    QComboBox *m_type;
    QComboBox *m_rule;
    QLineEdit *m_amount;
    QDateEdit *m_date;
    QLineEdit *m_text;
};
