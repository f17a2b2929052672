#pragma once

#include "platform/IdleTime.h"

// An idle time that a test sets; nothing means the desktop does not tell.
class FakeIdleTime final : public IdleTime
{
public:
    std::optional<qint64> idleMilliseconds() override
    {
        ++queries;
        return idle;
    }
    QString backendName() const override { return QStringLiteral("fake"); }

    void setIdleSecs(qint64 seconds) { idle = seconds * 1000; }

    std::optional<qint64> idle = 0;
    int queries = 0;
};
