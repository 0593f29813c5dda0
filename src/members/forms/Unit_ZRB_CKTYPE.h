#pragma once
#include "members/forms/CardOpWindow.h"

class QComboBox;

// "会员卡类型更改": moves an active main card to another enabled type after
// the administrator's authorisation; balance, points, counts and dates stay.
class TForm_HYK_CTYPE : public CardOpWindow
{
    Q_OBJECT
public:
    explicit TForm_HYK_CTYPE(QWidget *parent = nullptr);
    QComboBox *typeBox() const { return m_type; }
    // "更改".
    void act() override;

private:
    QComboBox *m_type;
};
