#pragma once
#include "care/forms/BillRecordDialog.h"

#include <QHash>

class CustomerBox;
class QLineEdit;

// "美体资料管理": the body measurements of the cashier's current bill.
// Inputs as TForm_SY_TFZL: BillNo, CustName, CardNo, CustSex, CustType, CustTel.
class TForm_SY_MTZL : public BillRecordDialog
{
    Q_OBJECT
public:
    explicit TForm_SY_MTZL(QWidget *parent = nullptr);
    CustomerBox *customer() const { return m_customer; }
    QLineEdit *box(const QString &field) const { return m_boxes.value(field); }

protected:
    void setupModel(ListModel &model) override;
    void showRecord(ListModel *model, int r) override;

private:
    CustomerBox *m_customer;
    QHash<QString, QLineEdit *> m_boxes;
    bool m_loading = false;
};
