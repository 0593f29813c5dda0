#pragma once
#include "core/ListModel.h"
#include "core/forms/ListWindow.h"

class ListModel;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class WageWaitPanel;

// The common frame of the performance reports: the conditions "查询条件"
// with "起始日期：" and "结束日期：" (today), "查询", the toolbar "退出",
// "打印", "导出", a read-only grid over computed rows and the wait panel
// whose "关闭" stops a per-employee run. Input ReportTitle (caption).
class PerformanceWindow : public ListWindow
{
    Q_OBJECT
    Q_PROPERTY(QString ReportTitle READ reportTitle WRITE setReportTitle)
public:
    PerformanceWindow(const QString &caption, QWidget *parent);

    QString reportTitle() const { return windowTitle(); }
    void setReportTitle(const QString &title);

    ListModel *model() const { return m_model; }
    QDateEdit *fromBox() const { return m_from; }
    QDateEdit *toBox() const { return m_to; }
    WageWaitPanel *waitPanel() const { return m_wait; }
    QPushButton *stopButton() const { return m_stop; }

    virtual void runQuery() = 0; // "查询"
    void printList();            // "打印"
    void exportList();           // "导出"
    // "关闭" of the wait panel: the running per-employee loop ends.
    void stopRun();

protected:
    // The columns of the reports: amounts "#,##0.00", counts whole, both on
    // the right; a two-level title "上层|下层" is read on one line, so the
    // column is made wide enough for it.
    ListColumn amountColumn(const QString &field, const QString &title, bool sum = true) const;
    ListColumn countColumn(const QString &field, const QString &title, bool sum = true) const;
    QGroupBox *conditions() const { return m_conditions; }
    QHBoxLayout *conditionRow() const { return m_row; }
    // Adds "查询" at the end of the condition row.
    void finishConditions();
    // The per-employee loop: starts the panel; between steps, step() shows
    // the progress and processes pending events; false once "关闭" stopped
    // the run (the panel is hidden).
    void startRun(int count, int parts);
    // A per-employee run of `count` employees in `parts` statements under the
    // wait panel: `compute` gets the progress callback and gives the rows;
    // none when "关闭" stopped it.
    template <typename Compute> auto runWithPanel(int count, int parts, Compute compute)
    {
        startRun(count, parts);
        auto rows = compute([this, count](int index, int part) { return step(index, count, part); });
        if (!rows.isEmpty()) endRun();
        return rows;
    }
    bool step(int done, int count, int part);
    void endRun();
    // Closes the main window's busy window once the window is shown.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ListModel *m_model;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QGroupBox *m_conditions;
    QHBoxLayout *m_row;
    WageWaitPanel *m_wait;
    QPushButton *m_stop;
    bool m_stopped = false;
};
