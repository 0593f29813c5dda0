#pragma once
#include "staff/Performance.h"
#include "staff/forms/PerformanceWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;

// "员工业绩报表": ReportMode 1 lists one employee's figures per day,
// ReportMode 2 every employee's (in service, of a position or "全部") over
// the range, with three columns per service category.
class TForm_YGYJ_BILL : public PerformanceWindow
{
    Q_OBJECT
    Q_PROPERTY(int ReportMode READ reportMode WRITE setReportMode)
public:
    explicit TForm_YGYJ_BILL(QWidget *parent = nullptr);

    int reportMode() const { return m_mode; }
    void setReportMode(int mode);

    QComboBox *employeeBox() const { return m_employee; }
    QComboBox *positionBox() const { return m_position; }
    QCheckBox *allBox() const { return m_all; }
    const QList<Performance::Category> &categories() const { return m_categories; }

    void runQuery() override;

private:
    ListColumn figure(const QString &field, const QString &title, bool money, bool sum) const;
    void setColumns();
    void runPerDay();
    void runPerEmployee();

    int m_mode = 1;
    QList<Performance::Category> m_categories;
    QLabel *m_employeeLabel;
    QComboBox *m_employee;
    QPushButton *m_pick;
    QLabel *m_positionLabel;
    QComboBox *m_position;
    QCheckBox *m_all;
};
