#pragma once
#include "core/forms/Keyboard.h"

// The older name of EnterMovesFocus::install.
inline void InstallEnterAsTab(QWidget *window)
{
    EnterMovesFocus::install(window);
}
