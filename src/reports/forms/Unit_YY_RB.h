#pragma once
#include "core/forms/ListWindow.h"
#include "reports/StorePerformance.h"

class ListModel;
class QDateEdit;
class QLabel;

// "店业绩报表": one row of shop figures for a range of days. Input
// ReportTitle (caption and title band). The service categories' columns are
// fixed when the window opens.
class TForm_DYJ_BILL : public ListWindow
{
    Q_OBJECT
    Q_PROPERTY(QString ReportTitle READ reportTitle WRITE setReportTitle)
public:
    explicit TForm_DYJ_BILL(QWidget *parent = nullptr);

    QString reportTitle() const { return windowTitle(); }
    void setReportTitle(const QString &title);

    QDateEdit *fromBox() const { return m_from; }
    QDateEdit *toBox() const { return m_to; }
    QLabel *titleBand() const { return m_band; }
    ListModel *model() const { return m_model; }

    // "查询": computes the row with the busy window shown; on an error the
    // grid stays as it was and the error is shown.
    void query();
    void printReport();  // "打印"
    void exportReport(); // "导出"
    // "统计月份：" and the chosen range, the second line of prints and exports.
    QString periodLine() const;

private:
    void showFigures(const StorePerformance::Figures &figures);

    ListModel *m_model;
    QLabel *m_band;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QList<StorePerformance::ServiceCategory> m_categories;
};
