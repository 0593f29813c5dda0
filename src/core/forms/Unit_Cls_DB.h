#pragma once
#include <QDialog>
#include <QList>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QProgressBar;
class QTabWidget;

// "清除历史数据": deletes the checked kinds of history of a period (first
// page) or the history of one card (second page), behind the administrator's
// password and a question.
class TForm_Clear_DB : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Clear_DB(QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    const QList<QCheckBox *> &kindBoxes() const { return m_kinds; }
    QLineEdit *cardNo() const { return m_card; }
    QCheckBox *cardLogBox() const { return m_cardLog; }
    QCheckBox *cardSalesBox() const { return m_cardSales; }
    QProgressBar *progressBar() const { return m_progress; }

    void Start(); // "开始清除"

    static inline const QString Question = QStringLiteral("数据清除后将无法恢复. 您是否要清除历史记录 ? ");

private:
    void clearPeriod();
    void clearCard();

    QTabWidget *m_pages;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QList<QCheckBox *> m_kinds;
    QLineEdit *m_card;
    QCheckBox *m_cardLog;
    QCheckBox *m_cardSales;
    QProgressBar *m_progress;
};
