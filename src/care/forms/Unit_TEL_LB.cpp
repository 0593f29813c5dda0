/*
 * Opens the shared phone book window on the Receivers book.
 */
#include "care/forms/Unit_TEL_LB.h"

TForm_TEL_LB::TForm_TEL_LB(QWidget *parent)
    : PhoneBookWindow(QStringLiteral("电话号码设定"), PhoneBooks::Book::Receivers, parent)
{
}
