#pragma once
#include "catalogue/forms/StockDocumentWindow.h"

// "产品入库": stock-in documents. Opened as "顾客退货" (ReturnMode 1) it
// starts a new customer return at once.
class TForm_KC_RK : public StockDocumentWindow
{
    Q_OBJECT
    Q_PROPERTY(int ReturnMode MEMBER ReturnMode)
public:
    explicit TForm_KC_RK(QWidget *parent = nullptr);

    int ReturnMode = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};
