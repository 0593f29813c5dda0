#include "core/Clock.h"

#include <limits>

namespace {
QDateTime fixedNow;
}

QDateTime Clock::now()
{
    if (fixedNow.isValid()) return fixedNow;
    // Stored times carry whole seconds. The local time of a second is worked
    // out once (it asks the time zone): NOW() of a statement asks per row.
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local QDateTime local;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        local = QDateTime::fromSecsSinceEpoch(now);
        second = now;
    }
    return local;
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setFixed(const QDateTime &when)
{
    fixedNow = when;
}
