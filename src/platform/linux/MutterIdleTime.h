#pragma once

#include "platform/IdleTime.h"

#include <QDBusConnection>

// The idle time from GNOME's compositor, org.gnome.Mutter.IdleMonitor (X11 and Wayland sessions).
class MutterIdleTime final : public IdleTime
{
public:
    static inline const QString service = QStringLiteral("org.gnome.Mutter.IdleMonitor");

    explicit MutterIdleTime(const QDBusConnection &sessionBus = QDBusConnection::sessionBus());

    // Whether the monitor answers on the bus.
    bool isAvailable();

    std::optional<qint64> idleMilliseconds() override;
    QString backendName() const override { return service; }

private:
    QDBusConnection m_bus;
};
