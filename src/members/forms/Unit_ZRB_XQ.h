#pragma once
#include "members/forms/CardOpWindow.h"

class QDateEdit;
class QLabel;

// "会员卡续期": the card's validity starts again on the chosen day.
class TForm_HY_XQ : public CardOpWindow
{
    Q_OBJECT
public:
    explicit TForm_HY_XQ(QWidget *parent = nullptr);
    QDateEdit *startBox() const { return m_start; }
    QLabel *monthsLabel() const { return m_months; }
    // "续期".
    void act() override;

protected:
    void looked() override;

private:
    QDateEdit *m_start;
    QLabel *m_months;
};
