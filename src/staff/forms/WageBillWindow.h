#pragma once
#include "core/forms/ListWindow.h"
#include "staff/WageBill.h"

#include <functional>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class WageWaitPanel;

// The frame the wage-bill windows share: a caption from ReportTitle, a
// "查询条件" box above the grid, notes, the wait panel, and print and export
// with the window's period line.
class WageBillWindow : public ListWindow
{
    Q_OBJECT
    Q_PROPERTY(QString ReportTitle READ reportTitle WRITE setReportTitle)
public:
    WageBillWindow(const QString &caption, QWidget *parent = nullptr);

    QString reportTitle() const { return windowTitle(); }
    void setReportTitle(const QString &title);

    WageWaitPanel *waitPanel() const { return m_wait; }

    void printBill();  // "打印"
    void exportBill(); // "导出"

    static inline const QString WageItemNote =
        QStringLiteral("工资项目数值为正值为工资增加项，数值为负值为工资减少项。");

protected:
    // The conditions row of the "查询条件" box.
    QHBoxLayout *conditions() const { return m_conditions; }
    void addNote(const QString &text);
    // The second header line of prints and exports.
    virtual QString periodLine() const = 0;
    // Runs a generation; its first progress shows the wait panel and each
    // moves the bars; an error leaves nothing written, hides the panel and is shown.
    // True when the run finished.
    bool runWithPanel(const std::function<void(const WageBill::Progress &progress)> &work);

private:
    QHBoxLayout *m_conditions;
    WageWaitPanel *m_wait;
};
