#pragma once
#include "members/forms/CardOpWindow.h"

class QLabel;
class QLineEdit;

// "会员卡补卡": gives an active or lost card a new card number (and inner
// number) and makes it active.
class TForm_HY_BK : public CardOpWindow
{
    Q_OBJECT
public:
    explicit TForm_HY_BK(QWidget *parent = nullptr);
    QLineEdit *newNumberField() const { return m_newNo; }
    QLineEdit *innerNumberField() const { return m_icNo; }
    QLabel *infoLine() const { return m_info; }
    // Enter in the new-number field: says whether the number is free.
    void checkNewNumber();
    // "补卡".
    void act() override;

protected:
    void looked() override;

private:
    void showLine(const QString &text, bool warning);

    QLineEdit *m_newNo, *m_icNo;
    QLabel *m_info;
};
