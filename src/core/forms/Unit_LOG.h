#pragma once
#include "core/forms/ListWindow.h"

class ListModel;
class QDateEdit;
class QLineEdit;

// "系统日志": the operation log of a period, optionally only the rows that
// name a card number; print and export.
class TForm_LOG : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_LOG(QWidget *parent = nullptr);
    ListModel *model() const { return m_model; }
    QDateEdit *startDate() const { return m_start; }
    QDateEdit *endDate() const { return m_end; }
    QLineEdit *cardNo() const { return m_card; }
    // The period line of the last query (empty before the first).
    const QString &periodText() const { return m_period; }

    void Query();  // "查询"
    void Print();  // "打印"
    void Export(); // "导出"

private:
    ListModel *m_model;
    QDateEdit *m_start;
    QDateEdit *m_end;
    QLineEdit *m_card;
    QString m_period;
};
