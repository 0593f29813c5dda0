#pragma once
#include "core/forms/ListWindow.h"
#include "staff/Employees.h"

#include <functional>

class ListModel;
class QCheckBox;
class TForm_YGINFO;

// "员工管理": the employees in a read-only grid, leavers in the leaving colour
// and shown only while "显示已离职员工" is ticked; "增加" and "修改" edit a row
// in the employee dialog, which writes it; "删除" deletes at once.
class TForm_Base_YG : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_Base_YG(QWidget *parent = nullptr);
    ListModel *model() const { return m_model; }
    QCheckBox *showLeftBox() const { return m_showLeft; }

    void addEmployee();    // "增加"
    void editEmployee();   // "修改" and a double click
    void deleteEmployee(); // "删除"
    void exportList();     // "导出"
    void setShowLeft(bool show);

    // Runs the dialog and returns its result; the default runs it modally.
    // Tests replace it.
    static inline std::function<int(TForm_YGINFO &dialog)> RunDialog;

private:
    int runDialog(int row);
    void selectId(const QVariant &id);

    ListModel *m_model;
    Employees::Lookups m_lookups;
    QCheckBox *m_showLeft;
};
