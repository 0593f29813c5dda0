#pragma once
#include "care/forms/HairBillDialog.h"

// "烫发资料管理" for the cashier's current bill. Inputs: BillNo, CustName,
// CardNo, CustSex, CustType ("1001" member, "1002" walk-in), CustTel.
class TForm_SY_TFZL : public HairBillDialog
{
    Q_OBJECT
public:
    explicit TForm_SY_TFZL(QWidget *parent = nullptr) : HairBillDialog(HairRecords::Kind::Perm, parent) {}
};
