#pragma once
#include "care/CustomerRecords.h"

#include <QDialog>

class ListModel;

// The frame of the record dialogs the cashier opens for its current bill
// (perm, dye, body): the inputs, the one record of the bill, "保存" and
// "退出". A concrete dialog supplies the table, the list set-up and the form.
class BillRecordDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString BillNo MEMBER BillNo)
    Q_PROPERTY(QString CustName MEMBER CustName)
    Q_PROPERTY(QString CardNo MEMBER CardNo)
    Q_PROPERTY(QString CustSex MEMBER CustSex)
    Q_PROPERTY(QString CustType MEMBER CustType)
    Q_PROPERTY(QString CustTel MEMBER CustTel)
public:
    QString BillNo, CustName, CardNo, CustSex, CustType, CustTel;

    // Loads the bill's record and takes the customer; runs once, when the
    // dialog is first shown (tests call it directly).
    void prepare();
    // "保存": stamps the bill, writes, says "保存完成" and closes.
    void save();
    ListModel *model() const { return m_model; }
    int recordRow() const { return m_row; }

protected:
    BillRecordDialog(const QString &caption, const QString &table, QWidget *parent);
    // The list of the table (columns, new rows); called once.
    virtual void setupModel(ListModel &model) = 0;
    // Shows the record row in the form.
    virtual void showRecord(ListModel *model, int r) = 0;
    // Adds the "保存" / "退出" row under the form and the keyboard handling.
    void finishLayout(class QBoxLayout *layout);
    void showEvent(QShowEvent *event) override;

    QString m_table;
    ListModel *m_model = nullptr;
    int m_row = -1;
    bool m_prepared = false;
};
