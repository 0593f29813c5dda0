#pragma once
#include <QDialog>

class ListModel;
class QComboBox;
class QLineEdit;

// "分组信息": the group of one employee of the group window's list. "确定"
// puts the chosen group into the row and closes with OK; the window writes
// it. "退出" closes with Cancel.
class TForm_YGFZ : public QDialog
{
    Q_OBJECT
public:
    TForm_YGFZ(ListModel *model, int row, QWidget *parent = nullptr);
    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *nameBox() const { return m_name; }
    QComboBox *groupBox() const { return m_groups; }
    void confirm();

private:
    ListModel *m_model;
    int m_row;
    QLineEdit *m_code;
    QLineEdit *m_name;
    QComboBox *m_groups;
};
