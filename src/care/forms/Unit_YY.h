#pragma once
#include <QDialog>
#include <QString>

class ListModel;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QToolButton;

// "预约设置": the editor of one appointment of the book. It shows the row it
// is given and, on "确定" with the checks passed, writes its boxes into that
// row and closes with OK; the book then writes the row. "取消" changes
// nothing.
class TForm_YY_DLG : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_YY_DLG(QWidget *parent = nullptr);

    // The row of the book's list the editor shows and fills.
    void setRow(ListModel *model, int row);

    void confirm(); // "确定"
    void pickStaff();    // the employee box's button (staff picker)
    void pickService();  // the item box's button (service picker)
    void findCustomer(); // the name box's button (member search)

    QComboBox *staffBox() const { return m_staff; }
    QDateTimeEdit *timeBox() const { return m_time; }
    QComboBox *serviceBox() const { return m_service; }
    QLineEdit *nameEdit() const { return m_name; }
    QComboBox *sexBox() const { return m_sex; }
    QLineEdit *telEdit() const { return m_tel; }
    QLineEdit *noteEdit() const { return m_note; }
    QComboBox *stateBox() const { return m_state; }
    QString staffCode() const { return m_staffCode; }

private:
    void showStaff(const QString &code);
    static void selectCode(QComboBox *box, const QVariant &code);

    ListModel *m_model = nullptr;
    int m_row = -1;
    bool m_byPosition = false;
    QString m_staffCode;
    QComboBox *m_staff;
    QToolButton *m_staffButton;
    QDateTimeEdit *m_time;
    QComboBox *m_service;
    QLineEdit *m_name;
    QComboBox *m_sex;
    QLineEdit *m_tel;
    QLineEdit *m_note;
    QComboBox *m_state;
};
