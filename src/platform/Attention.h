#pragma once

#include <QtGlobal>

// Asks for the user's attention: the taskbar entry is marked urgent, once or until the program is
// activated or the request is cancelled.
class Attention
{
public:
    enum class Kind
    {
        Once,           // a short mark
        UntilActivated, // stays until the program is activated or the request is cancelled
    };

    virtual ~Attention() = default;

    // Returns the request's number, or -1 when attention cannot be requested.
    virtual qint64 requestAttention(Kind kind) = 0;
    virtual void cancelAttentionRequest(qint64 request) = 0;
};
