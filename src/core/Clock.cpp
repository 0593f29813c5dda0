#include "core/Clock.h"

namespace {
QDateTime fixedNow;
}

QDateTime Clock::now()
{
    if (fixedNow.isValid()) return fixedNow;
    const QDateTime t = QDateTime::currentDateTime();
    // Stored times carry whole seconds.
    return t.addMSecs(-t.time().msec());
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setFixed(const QDateTime &when)
{
    fixedNow = when;
}

bool Clock::isFixed()
{
    return fixedNow.isValid();
}
