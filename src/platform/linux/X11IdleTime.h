#pragma once

#include "platform/IdleTime.h"

#include <memory>

class X11Connection;

// The idle time of a real X11 session from the X server's MIT-SCREEN-SAVER extension.
class X11IdleTime final : public IdleTime
{
public:
    X11IdleTime();
    ~X11IdleTime() override;

    // An X11 session whose server has the extension.
    bool isAvailable() const { return m_available; }

    std::optional<qint64> idleMilliseconds() override;
    QString backendName() const override { return QStringLiteral("X11 MIT-SCREEN-SAVER"); }

private:
    std::unique_ptr<X11Connection> m_x11;
    bool m_available = false;
};
