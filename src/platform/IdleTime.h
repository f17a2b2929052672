#pragma once

#include <QString>

#include <optional>

// How long the user has not touched the keyboard, the mouse or a touch screen.
class IdleTime
{
public:
    virtual ~IdleTime() = default;

    // Milliseconds since the last input event; nothing when the desktop does not tell.
    virtual std::optional<qint64> idleMilliseconds() = 0;

    // The facility that answers, for example "org.gnome.Mutter.IdleMonitor".
    virtual QString backendName() const = 0;
};
