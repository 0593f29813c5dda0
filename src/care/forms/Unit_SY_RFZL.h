#pragma once
#include "care/forms/HairBillDialog.h"

// "染发资料管理" for the cashier's current bill, with the inputs of
// TForm_SY_TFZL.
class TForm_SY_RFZL : public HairBillDialog
{
    Q_OBJECT
public:
    explicit TForm_SY_RFZL(QWidget *parent = nullptr) : HairBillDialog(HairRecords::Kind::Dye, parent) {}
};
