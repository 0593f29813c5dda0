/*
 * Sets the shared catalogue window up for products under its own title.
 */
#include "catalogue/forms/Unit_CP.h"

TForm_CP::TForm_CP(QWidget *parent) : CatalogueWindow(CatalogueItems::Kind::Product, QStringLiteral("产品信息设置"), parent)
{
}
