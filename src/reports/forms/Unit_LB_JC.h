#pragma once
#include "reports/OwnerChart.h"

#include <QDialog>

class QBarSeries;
class QChart;
class QChartView;
class QLabel;
class QSpinBox;

// The owner's chart: one red bar per month of the chosen year. Inputs
// ReportTitle (caption, title band and chart title) and ChartMode (1 income,
// 2 expense, 3 profit, 4 settled bills).
class TForm_LB_JC : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString ReportTitle READ reportTitle WRITE setReportTitle)
    Q_PROPERTY(int ChartMode READ chartMode WRITE setChartMode)
public:
    explicit TForm_LB_JC(QWidget *parent = nullptr);

    QString reportTitle() const { return m_title; }
    void setReportTitle(const QString &title);
    int chartMode() const { return m_mode; }
    void setChartMode(int mode) { m_mode = mode; }

    QSpinBox *yearBox() const { return m_year; }
    QLabel *titleBand() const { return m_band; }
    QChart *chart() const { return m_chart; }
    QBarSeries *series() const { return m_series; }

    // "查询": the chosen year's twelve bars; on an error the chart is left
    // empty and the error is shown.
    void query();

    // "1月" to "12月".
    static QStringList MonthLabels();

private:
    QString m_title;
    int m_mode = OwnerChart::Income;
    QLabel *m_band;
    QSpinBox *m_year;
    QChart *m_chart;
    QBarSeries *m_series;
    QChartView *m_view;
};
