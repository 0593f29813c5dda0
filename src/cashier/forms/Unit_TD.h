#pragma once
#include <QDateTime>
#include <QDialog>
#include <QString>

class ListGrid;
class ListModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;

// "提单[挂单]": the cashier picks up a held bill. Outputs, read after OK:
// HeldBillNo, the chosen bill's DNO (empty when none was chosen), and
// HeldBillDate, its RU_DATE.
class TForm_TD : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString HeldBillNo MEMBER HeldBillNo)
    Q_PROPERTY(QDateTime HeldBillDate MEMBER HeldBillDate)
public:
    explicit TForm_TD(QWidget *parent = nullptr);

    QString HeldBillNo;
    QDateTime HeldBillDate;

    void search();        // "查 询"
    void choose();        // "选择" and a double click
    void pickEmployee();  // "...": the staff picker's first code

    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    QCheckBox *allBox() const { return m_all; }
    QComboBox *staffBox() const { return m_staff; }
    QPushButton *chooseButton() const { return m_choose; }
    ListModel *model() const { return m_model; }
    ListGrid *grid() const { return m_grid; }

private:
    void allToggled();

    QDateEdit *m_from;
    QDateEdit *m_to;
    QCheckBox *m_all;
    QComboBox *m_staff;
    QPushButton *m_pick;
    QPushButton *m_choose;
    ListModel *m_model;
    ListGrid *m_grid;
};
