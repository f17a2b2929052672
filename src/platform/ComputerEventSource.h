#pragma once

#include <QObject>
#include <QString>

// The four computer events that can stop tracking. The values are those of the stored settings.
enum class ComputerEventKind
{
    ComputerSleep = 1,
    ScreenSleep = 2,
    Screensaver = 3,
    ScreenLocked = 4
};

// Reports when the computer goes to sleep and wakes, the displays sleep and wake, the screensaver starts
// and stops and the screen is locked and unlocked. Each start is reported once until its end.
class ComputerEventSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The facility that reports this event in this session; empty when nothing does.
    virtual QString backendName(ComputerEventKind kind) const = 0;

    // While set, the computer waits before it sleeps until the handlers of `eventStarted` for the sleep
    // have returned, so that what they save reaches the disk first.
    virtual void setDelaySleep(bool delay) = 0;

Q_SIGNALS:
    void eventStarted(ComputerEventKind kind);
    void eventEnded(ComputerEventKind kind);
};
