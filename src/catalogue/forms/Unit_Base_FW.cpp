/*
 * Fixes the kind and caption; the behaviour comes from CatalogueWindow.
 */
#include "catalogue/forms/Unit_Base_FW.h"

TForm_BASE_FW::TForm_BASE_FW(QWidget *parent)
    : CatalogueWindow(CatalogueItems::Kind::Service, QStringLiteral("服务项目设置"), parent)
{
}
