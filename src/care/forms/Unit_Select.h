#pragma once
#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;

// The period of an extraction: mode 1 a service item ("消费项目：") and two
// dates, mode 2 the two dates with the whole months between them. The
// caption names the extraction.
class TForm_Select : public QDialog
{
    Q_OBJECT
public:
    TForm_Select(int mode, const QString &caption, QWidget *parent = nullptr);

    // Results of "确定".
    QDate FromDate, ToDate;
    QString ItemCode; // mode 1; empty when no item was chosen

    QComboBox *items() const { return m_items; }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }
    QLabel *monthsLabel() const { return m_months; }
    // "确定": takes the dates and the item; mode 1 without an item shows
    // "服务项目为空" (the extraction then finds nobody).
    void PressOK();

private:
    void showMonths();

    int m_mode;
    QComboBox *m_items = nullptr;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLabel *m_months = nullptr;
};
