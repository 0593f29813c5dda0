#pragma once
#include "core/forms/ListWindow.h"

#include <QDate>
#include <functional>

class ListModel;
class QComboBox;
class QDateEdit;
struct TicketJob;

// "打印员工业绩小票": twelve performance figures of one employee over a
// range, printed as a ticket with "单个打印".
class TForm_PYJ : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_PYJ(QWidget *parent = nullptr);

    ListModel *model() const { return m_model; }
    QDateEdit *fromBox() const { return m_from; }
    QDateEdit *toBox() const { return m_to; }
    QComboBox *employeeBox() const { return m_employee; }

    void runQuery();   // "查询"
    void printTicket(); // "单个打印"

    // Prints a ticket; the default is TicketOutput::Print. Tests replace it.
    static inline std::function<void(const TicketJob &job, QWidget *parent)> PrintTicket;

private:
    ListModel *m_model;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_employee;
    QList<std::pair<QString, double>> m_rows;
    QString m_listedName;
    QDate m_listedFrom, m_listedTo;
};
