#pragma once
#include "members/forms/CardOpWindow.h"

// "会员卡激活": makes a lost card, found by its card number only, active again.
class TForm_HYK_QXGS : public CardOpWindow
{
    Q_OBJECT
public:
    explicit TForm_HYK_QXGS(QWidget *parent = nullptr);
    // "激活".
    void act() override;
};
