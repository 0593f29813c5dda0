#pragma once
#include "staff/AttendanceRecords.h"

#include <QDialog>

class ListModel;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;

// "考勤记录修改": the editor of one punch of the correction list. "确定" and
// "退出" both close it and leave its changes in the list, which writes them
// on "保存".
class TForm_KQJL_MOD : public QDialog
{
    Q_OBJECT
public:
    TForm_KQJL_MOD(ListModel *model, int row, const AttendanceRecords::Lookups &lookups, QWidget *parent = nullptr);

    QComboBox *shiftBox() const { return m_shift; }
    QComboBox *inOutBox() const { return m_inOut; }
    QDateTimeEdit *timeBox() const { return m_time; }
    QComboBox *resultBox() const { return m_result; }
    QLineEdit *fineBox() const { return m_fine; }
    QComboBox *typeBox() const { return m_type; }

    // Puts the boxes' values into the list's row (only those that changed).
    void apply();

protected:
    void done(int result) override;

private:
    ListModel *m_model;
    int m_row;
    QLineEdit *m_employee;
    QComboBox *m_shift;
    QComboBox *m_inOut;
    QDateTimeEdit *m_time;
    QComboBox *m_result;
    QLineEdit *m_fine;
    QComboBox *m_type;
};
