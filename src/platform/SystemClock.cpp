#include "platform/SystemClock.h"

#include <QElapsedTimer>

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::nowMSecsSinceEpoch() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

qint64 Clock::awakeMilliseconds() const
{
    // QElapsedTimer reads CLOCK_MONOTONIC on Linux, which does not count time spent suspended.
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}
