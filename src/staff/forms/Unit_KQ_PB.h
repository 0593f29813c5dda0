#pragma once
#include <QDate>
#include <QDialog>

class QComboBox;
class QLabel;
class QTableView;
namespace Attendance {
class ScheduleModel;
}

// "员工考勤排班": the schedule of one month, of every department or one.
// Cells are chosen from rest and the shifts' marks; "保存" and closing the
// window write them. Changing the month or the department drops unsaved
// cells. Adding, deleting and copying employees write at once.
class TForm_PB : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_PB(QWidget *parent = nullptr);

    Attendance::ScheduleModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    QComboBox *departmentBox() const { return m_department; }
    QLabel *monthLabel() const { return m_monthLabel; }
    QLabel *legendLabel() const { return m_legend; }

    void moveMonth(int months); // "上月" -1, "下月" +1
    void reload();
    void addEmployees();   // "添加员工"
    void deleteEmployee(); // "删除员工"
    void copyPrevious();   // "复制上个月排班"
    void save();           // "保存"

protected:
    void done(int result) override;

private:
    void showLoaded();

    Attendance::ScheduleModel *m_model;
    QTableView *m_view;
    QComboBox *m_department;
    QLabel *m_monthLabel;
    QLabel *m_legend;
    QDate m_month;
};
