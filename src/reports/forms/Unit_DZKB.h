#pragma once
#include "reports/DashboardService.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

// "店长看板": the day's and the month's key figures side by side, and the
// member totals. "开始统计" computes everything for the date shown; moving
// the date does not recompute.
class TForm_DZKB : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_DZKB(QWidget *parent = nullptr);

    QDateEdit *dateBox() const { return m_date; }
    QTableWidget *table() const { return m_table; }
    QLabel *membersLabel() const { return m_members; }
    QLabel *balanceLabel() const { return m_balance; }
    QLabel *countsLabel() const { return m_counts; }

    // "上一天" / "下一天": the date moves by a day; the figures stay.
    void previousDay();
    void nextDay();
    // "开始统计": computes every figure with the busy window shown, then fills
    // the table; on an error the table stays as it was and the error is shown.
    void compute();

private:
    void showFigures(const Dashboard::Figures &figures);

    QLabel *m_clock;
    QLabel *m_members;
    QLabel *m_balance;
    QLabel *m_counts;
    QDateEdit *m_date;
    QTableWidget *m_table;
    QTimer *m_timer;
};
