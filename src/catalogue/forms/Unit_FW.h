#pragma once
#include "catalogue/forms/ItemDialog.h"

// "服务项目设置": the dialog of a service item (title band "服务项目").
class TForm_FW : public ItemDialog
{
    Q_OBJECT
public:
    TForm_FW(ListModel *model, int row, QWidget *parent = nullptr);
};
