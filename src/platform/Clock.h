#pragma once

#include <QDateTime>

// The one source of "now". Code above the platform layer asks a Clock instead of reading the wall clock,
// so tests can move time instead of sleeping.
class Clock
{
public:
    virtual ~Clock() = default;

    // The current moment in local time.
    virtual QDateTime now() const = 0;
    // The same moment in milliseconds since 1970 (UTC), without a trip through the local time zone.
    virtual qint64 nowMSecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }

    // Milliseconds on a clock that only moves while the computer is awake: it stands still during
    // suspend and ignores changes of the wall clock. Only differences between readings mean anything.
    virtual qint64 awakeMilliseconds() const;

    // The clock of the real world, shared by the whole process.
    static Clock &system();
};
