/*
 * Routes message calls through one switchable pointer that starts at a silent object.
 */
#include "core/Msg.h"

namespace {
class SilentMsg final : public Msg
{
public:
    void info(const QString &) override {}
    void warning(const QString &) override {}
    bool ask(const QString &) override { return false; }
};

SilentMsg silent;
Msg *current = &silent;
} // namespace

Msg &Msg::instance()
{
    return *current;
}

void Msg::install(Msg *msg)
{
    // Only the address is kept, so `msg` must stay alive until replaced.
    current = msg ? msg : &silent;
}
