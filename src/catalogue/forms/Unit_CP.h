#pragma once
#include "catalogue/forms/CatalogueWindow.h"

// "产品信息设置": the products under their product categories, in the sale
// store or the consumables store.
class TForm_CP : public CatalogueWindow
{
    Q_OBJECT
public:
    explicit TForm_CP(QWidget *parent = nullptr);
};
