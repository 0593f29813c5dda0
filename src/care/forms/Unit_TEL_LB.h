#pragma once
#include "care/forms/Unit_TEL.h"

// "电话号码设定": the receivers of the daily business figures; deleting does
// not ask.
class TForm_TEL_LB : public PhoneBookWindow
{
    Q_OBJECT
public:
    explicit TForm_TEL_LB(QWidget *parent = nullptr);
};
