#pragma once
#include <QDialog>

class QDateEdit;
class QProgressBar;
class QPushButton;

// "前台提成重新计算": recomputes the stored commissions of the service lines
// of the bills settled in a period (CommissionRecalc). On success the window
// closes.
class TForm_TC_INIT : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_TC_INIT(QWidget *parent = nullptr);

    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *generateButton() const { return m_generate; }

    void Generate(); // "重新生成"

    static inline const QString Note =
        QStringLiteral("此项功能为前台收银员工提成重新计算，如果当月员工提成修改，可用此功能。请慎用此操作。");

private:
    QDateEdit *m_from;
    QDateEdit *m_to;
    QProgressBar *m_progress;
    QPushButton *m_generate;
};
