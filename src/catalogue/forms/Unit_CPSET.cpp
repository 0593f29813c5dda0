/*
 * Sets the shared item dialog up for a product row.
 */
#include "catalogue/forms/Unit_CPSET.h"

TForm_CPSET::TForm_CPSET(ListModel *model, int row, QWidget *parent)
    : ItemDialog(CatalogueItems::Kind::Product, model, row, QStringLiteral("产品设置"), parent)
{
}
