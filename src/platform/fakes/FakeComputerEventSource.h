#pragma once

#include "platform/ComputerEventSource.h"

#include <QList>

// Computer events a test sends with start() and end(); remembers whether sleep is delayed.
class FakeComputerEventSource final : public ComputerEventSource
{
    Q_OBJECT

public:
    using ComputerEventSource::ComputerEventSource;

    QString backendName(ComputerEventKind) const override { return QStringLiteral("fake"); }
    void setDelaySleep(bool delay) override
    {
        delaySleep = delay;
        delayChanges.append(delay);
    }

    void start(ComputerEventKind kind) { Q_EMIT eventStarted(kind); }
    void end(ComputerEventKind kind) { Q_EMIT eventEnded(kind); }

    bool delaySleep = false;
    QList<bool> delayChanges;
};
