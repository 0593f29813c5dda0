#pragma once
#include "core/forms/ListWindow.h"
#include "staff/Employees.h"

#include <functional>

class CategoryPane;
class ListModel;
class TForm_YGFZ;

// "员工分组设置": the employee groups on the left (add, rename, delete), all
// employees or those of the chosen group on the right; "分组" puts the
// current employee into a group and writes it at once.
class TForm_YG_FZ : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_YG_FZ(QWidget *parent = nullptr);
    ListModel *model() const { return m_model; }
    CategoryPane *groups() const { return m_pane; }

    void showGroup(const QString &code); // empty: every employee
    void assignGroup();                  // "分组" and a double click

    // Runs the dialog and returns its result; the default runs it modally.
    // Tests replace it.
    static inline std::function<int(TForm_YGFZ &dialog)> RunDialog;

private:
    ListModel *m_model;
    CategoryPane *m_pane;
    Employees::Lookups m_lookups;
};
