#pragma once
#include "cashier/HeldBills.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class QLabel;
class QLineEdit;
class QTableWidget;

// "合并收银单": the cashier collects open walk-in bills by their manual
// numbers, to settle them with the current bill. Inputs, set before the
// dialog is shown: MainBillAmount (the current bill's M_YS), MergedManualNos
// (its SDNOS, usually empty) and MainManualNo (its M_SDNO). Outputs, read
// after OK ("结单"): MergeNumbers and rows(), each collected bill with its
// manual number, amount, bill number, bed and hand tag.
class TForm_HD : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(double MainBillAmount MEMBER MainBillAmount)
    Q_PROPERTY(QString MergedManualNos MEMBER MergedManualNos)
    Q_PROPERTY(QString MainManualNo MEMBER MainManualNo)
    Q_PROPERTY(QStringList MergeNumbers MEMBER MergeNumbers)
public:
    explicit TForm_HD(QWidget *parent = nullptr);

    double MainBillAmount = 0;
    QString MergedManualNos;
    QString MainManualNo;
    QStringList MergeNumbers;
    const QList<BillMerge::Row> &rows() const;

    // Lists the bills of MergedManualNos; runs once, when the dialog is first
    // shown (tests call it directly).
    void prepare();
    void addTyped();     // "加入" and Enter in the box
    void removeCurrent(); // "删除"

    QLineEdit *numberBox() const { return m_number; }
    QTableWidget *table() const { return m_table; }
    QLabel *totalLabel() const { return m_total; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    QLineEdit *m_number;
    QTableWidget *m_table;
    QLabel *m_total;
    std::optional<BillMerge> m_merge;
};
