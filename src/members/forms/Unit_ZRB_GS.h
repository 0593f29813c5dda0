#pragma once
#include "members/forms/CardOpWindow.h"

// "会员卡挂失": reports the active card lost.
class TForm_HYK_GS : public CardOpWindow
{
    Q_OBJECT
public:
    explicit TForm_HYK_GS(QWidget *parent = nullptr);
    // "挂失".
    void act() override;
};
