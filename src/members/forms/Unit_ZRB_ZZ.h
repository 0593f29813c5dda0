#pragma once
#include "members/forms/CardOpWindow.h"

class QLineEdit;

// "会员卡转帐": moves money from one stored-value card to another member's.
class TForm_HYK_ZZ : public CardOpWindow
{
    Q_OBJECT
public:
    explicit TForm_HYK_ZZ(QWidget *parent = nullptr);
    CardQueryFrame *receiver() const { return m_to; }
    QLineEdit *amountField() const { return m_amount; }
    // "转帐".
    void act() override;

protected:
    void looked() override;

private:
    void receiverLooked();
    void setReceiverEnabled(bool on);

    CardQueryFrame *m_to;
    QLineEdit *m_amount;
};
