#pragma once
#include "catalogue/forms/StockDocumentWindow.h"

// "库存盘点": stocktaking documents and their adjustment ("调帐").
class TForm_KC_PD : public StockDocumentWindow
{
    Q_OBJECT
public:
    explicit TForm_KC_PD(QWidget *parent = nullptr);
};
