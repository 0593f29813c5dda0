#pragma once
#include "catalogue/forms/ItemDialog.h"

// "产品设置": the dialog of a product, with its unit, shelf life, use, points
// base and stock limits.
class TForm_CPSET : public ItemDialog
{
    Q_OBJECT
public:
    TForm_CPSET(ListModel *model, int row, QWidget *parent = nullptr);
};
