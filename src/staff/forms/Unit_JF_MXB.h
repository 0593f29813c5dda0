#pragma once
#include "core/forms/ListWindow.h"

#include <functional>
#include <memory>

class ListModel;
class PickList;
class QComboBox;
class QDateEdit;
class QPushButton;
class TForm_YGJF;

// "奖罚明细表": the rewards and penalties of a period, optionally of one
// employee. Inputs: ReportTitle (caption and print title) and ReadOnlyView
// (1 hides "新建", "删除" and "修改" and ignores double clicks). An entry is
// edited in the entry dialog and written when it returns OK.
class TForm_JF_MXB : public ListWindow
{
    Q_OBJECT
    Q_PROPERTY(QString ReportTitle READ reportTitle WRITE setReportTitle)
    Q_PROPERTY(int ReadOnlyView READ readOnlyView WRITE setReadOnlyView)
public:
    explicit TForm_JF_MXB(QWidget *parent = nullptr);

    QString reportTitle() const { return windowTitle(); }
    void setReportTitle(const QString &title);
    int readOnlyView() const { return m_readOnly; }
    void setReadOnlyView(int readOnly);

    ListModel *model() const { return m_model; }
    QDateEdit *fromBox() const { return m_from; }
    QDateEdit *toBox() const { return m_to; }
    QComboBox *employeeBox() const { return m_employee; }

    void runQuery();    // "查询"
    void newEntry();    // "新建"
    void editEntry();   // "修改" and a double click
    void deleteEntry(); // "删除"
    void printList();   // "打印"
    void exportList();  // "导出"

    // Runs the entry dialog and returns its result; the default runs it
    // modally. Tests replace it.
    static inline std::function<int(TForm_YGJF &dialog)> RunDialog;

private:
    void runDialog(int row);

    ListModel *m_model;
    std::shared_ptr<PickList> m_names;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_employee;
    QPushButton *m_pick;
    int m_readOnly = 0;
};
