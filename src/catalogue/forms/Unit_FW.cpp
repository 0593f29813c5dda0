/*
 * Sets the shared item dialog up for a service item row.
 */
#include "catalogue/forms/Unit_FW.h"

TForm_FW::TForm_FW(ListModel *model, int row, QWidget *parent)
    : ItemDialog(CatalogueItems::Kind::Service, model, row, QStringLiteral("服务项目设置"), parent)
{
}
