#pragma once
#include "core/Msg.h"

// Msg shown as message boxes with the caption "提示".
class MessageBoxMsg final : public Msg
{
public:
    void info(const QString &text) override;
    void warning(const QString &text) override;
    bool ask(const QString &text) override;
};
