#pragma once
#include "catalogue/forms/CatalogueWindow.h"

// "服务项目设置": the service items under their service categories.
class TForm_BASE_FW : public CatalogueWindow
{
    Q_OBJECT
public:
    explicit TForm_BASE_FW(QWidget *parent = nullptr);
};
