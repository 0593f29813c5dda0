#pragma once
#include "core/forms/ListWindow.h"

#include <functional>

class ListModel;
class TForm_CJ;

// "供应商管理": every supplier in a read-only grid; "增加" and "修改" edit a
// row in the supplier dialog, which writes it; "删除" deletes at once.
class TForm_CJ_WH : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_CJ_WH(QWidget *parent = nullptr);
    ListModel *model() const { return m_model; }

    void addSupplier();    // "增加"
    void editSupplier();   // "修改" and a double click
    void deleteSupplier(); // "删除"
    void printList();      // "打印"

    // Runs the dialog and returns its result; the default runs it modally.
    // Tests replace it.
    static inline std::function<int(TForm_CJ &dialog)> RunDialog;

private:
    int runDialog(int row);
    ListModel *m_model;
};
