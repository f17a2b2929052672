#pragma once

#include "platform/Attention.h"

#include <QList>
#include <QSet>

// Keeps the open attention requests so that a test can see whether one is pending.
class FakeAttention final : public Attention
{
public:
    qint64 requestAttention(Kind kind) override
    {
        const qint64 request = ++m_last;
        requests.append(kind);
        if (kind == Kind::UntilActivated)
            pending.insert(request);
        return request;
    }
    void cancelAttentionRequest(qint64 request) override
    {
        pending.remove(request);
        cancelled.append(request);
    }
    // The program was activated: the desktop ends every request.
    void activate() { pending.clear(); }

    QList<Kind> requests;
    QSet<qint64> pending;
    QList<qint64> cancelled;

private:
    qint64 m_last = 0;
};
