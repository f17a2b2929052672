/*
 * Asks the desktop's idle monitor over the session bus how long the user has been idle, and counts
 * the monitor as available only when that same query succeeds.
 */
#include "platform/linux/MutterIdleTime.h"

#include <QDBusMessage>
#include <QDBusReply>

MutterIdleTime::MutterIdleTime(const QDBusConnection &sessionBus)
    : m_bus(sessionBus)
{}

bool MutterIdleTime::isAvailable()
{
    // Each check makes a real blocking bus call.
    return idleMilliseconds().has_value();
}

std::optional<qint64> MutterIdleTime::idleMilliseconds()
{
    if (!m_bus.isConnected())
        return std::nullopt;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
        QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"));
    // Waits at most 2000 ms, so a missing or hung monitor cannot stall the caller; an error or
    // timeout gives nullopt.
    const QDBusReply<qulonglong> reply = m_bus.call(call, QDBus::Block, 2000);
    if (!reply.isValid())
        return std::nullopt;
    return qint64(reply.value());
}
