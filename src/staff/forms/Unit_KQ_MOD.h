#pragma once
#include "staff/AttendanceRecords.h"

#include <QDialog>
#include <functional>

class ListGrid;
class ListModel;
class QComboBox;
class QDateEdit;
class QTabWidget;
class TForm_KQJL_MOD;

// "修改考勤记录": an employee's punches of a period and all his leave, each
// list edited in its grid and written on "保存"; writing and deleting ask for
// the administrator's password first.
class TForm_KQ_MOD : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_KQ_MOD(QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    QDateEdit *fromBox() const { return m_from; }
    QDateEdit *toBox() const { return m_to; }
    QComboBox *punchEmployeeBox() const { return m_punchEmployee; }
    QComboBox *leaveEmployeeBox() const { return m_leaveEmployee; }
    ListModel *punches() const { return m_punches; }
    ListModel *leaves() const { return m_leaves; }
    ListGrid *punchGrid() const { return m_punchGrid; }
    ListGrid *leaveGrid() const { return m_leaveGrid; }

    void queryPunches();
    void editPunch(); // "修改" and a double click
    void savePunches();
    void deletePunch();
    void queryLeaves();
    void saveLeaves();
    void deleteLeave();

    // Runs the punch editor; the default runs it modally. Tests replace it.
    static inline std::function<void(TForm_KQJL_MOD &editor)> RunEditor;

protected:
    // Closing with either list holding changes not saved asks before they are dropped.
    void done(int result) override;

private:
    QWidget *makePage(bool punchPage);
    void pickEmployee(QComboBox *box);
    void saveList(ListModel *model, const std::function<void()> &reload);
    void deleteRow(ListModel *model, ListGrid *grid, const std::function<void()> &reload);

    AttendanceRecords::Lookups m_lookups;
    QList<PickList::Item> m_inService;
    QTabWidget *m_pages;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_punchEmployee;
    QComboBox *m_leaveEmployee;
    ListModel *m_punches;
    ListModel *m_leaves;
    ListGrid *m_punchGrid;
    ListGrid *m_leaveGrid;
    // What each list shows: the employee and period of its last query.
    QString m_punchesOf, m_leavesOf;
};
