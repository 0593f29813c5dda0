#pragma once
#include "core/forms/ListWindow.h"

class QDateEdit;
namespace IncomeExpense {
class RecordModel;
}

// "其他收支管理": the income and expense records of a period in an editable
// grid; "保存" writes every pending row, "删除" deletes and writes at once.
class TForm_SZ_MAN : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_SZ_MAN(QWidget *parent = nullptr);
    IncomeExpense::RecordModel *model() const { return m_model; }
    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }

    void runQuery();     // "查询"
    void addRecord();    // "增加"
    void cancelRow();    // "取消": the current row's pending change
    void saveAll();      // "保存"
    void deleteRecord(); // "删除"
    void printList();    // "打印"
    void exportList();   // "导出"

private:
    IncomeExpense::RecordModel *m_model;
    QDateEdit *m_from;
    QDateEdit *m_to;
};
