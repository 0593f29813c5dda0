#pragma once
#include "catalogue/forms/StockDocumentWindow.h"

// "产品出库": stock-out documents, with the receiver of the goods.
class TForm_KC_CK : public StockDocumentWindow
{
    Q_OBJECT
public:
    explicit TForm_KC_CK(QWidget *parent = nullptr);
};
