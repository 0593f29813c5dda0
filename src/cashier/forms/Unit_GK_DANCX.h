#pragma once
#include "cashier/BillQuery.h"
#include "core/forms/ListWindow.h"

class ListGrid;
class ListModel;
class QComboBox;
class QDateEdit;
class QLineEdit;

// "顾客消费查询": the bills of a period by one criterion; a click on a bill
// lists its service and product lines. Reads only.
class TForm_GK_QUERY : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_GK_QUERY(QWidget *parent = nullptr);

    QComboBox *criterionBox() const { return m_criterion; }
    QLineEdit *valueBox() const { return m_value; }
    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    ListModel *bills() const { return m_bills; }
    ListModel *serviceLines() const { return m_services; }
    ListModel *productLines() const { return m_products; }

    void search();             // "查询"
    void showLines(int row);   // a bill clicked

private:
    void clearLines();

    QComboBox *m_criterion;
    QLineEdit *m_value;
    QDateEdit *m_from;
    QDateEdit *m_to;
    ListModel *m_bills;
    ListModel *m_services;
    ListModel *m_products;
    ListGrid *m_serviceGrid;
    ListGrid *m_productGrid;
};
