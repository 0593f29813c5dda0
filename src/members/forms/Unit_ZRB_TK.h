#pragma once
#include "members/forms/CardOpWindow.h"

// "会员销卡": removes an active main card with its member, affiliated cards
// and count rows, after the debt test, the questions and the authorisation.
class TForm_HY_TK : public CardOpWindow
{
    Q_OBJECT
public:
    explicit TForm_HY_TK(QWidget *parent = nullptr);
    // "销卡".
    void act() override;
};
