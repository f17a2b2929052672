/*
 * Follows logind's PrepareForSleep on the system bus and, while a delay is wanted, holds a sleep
 * delay inhibitor. The inhibitor is dropped once sleep begins so the computer can go down. It is
 * taken again on wake if setDelaySleep(true) is still in force.
 */
#include "platform/linux/LogindSleepWatcher.h"
#include "platform/Logging.h"

#include "platform/linux/LogindNames.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QLoggingCategory>

LogindSleepWatcher::LogindSleepWatcher(const QDBusConnection &systemBus, QObject *parent)
    : QObject(parent)
    , m_bus(systemBus)
{
    // Nothing is connected and no inhibitor is ever taken unless logind is registered on the bus.
    m_available = m_bus.isConnected() && m_bus.interface() &&
                  m_bus.interface()->isServiceRegistered(Logind::service).value();
    if (!m_available)
        return;
    m_bus.connect(Logind::service, Logind::managerPath, Logind::managerInterface,
                  QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

void LogindSleepWatcher::setDelaySleep(bool delay)
{
    m_delayWanted = delay;
    if (delay)
        takeInhibitor();
    else
        releaseInhibitor();
}

void LogindSleepWatcher::onPrepareForSleep(bool start)
{
    if (start) {
        qCInfo(lcSleep, "The computer is going to sleep");
        // The signal goes out before the inhibitor is released, so listeners are told while sleep
        // is still delayed.
        Q_EMIT sleeping();
        releaseInhibitor();
    } else {
        qCInfo(lcSleep, "The computer woke up");
        Q_EMIT woke();
        if (m_delayWanted)
            takeInhibitor();
    }
}

void LogindSleepWatcher::takeInhibitor()
{
    // Taking twice keeps the single descriptor already held.
    if (!m_available || m_inhibitor.isValid())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(Logind::service, Logind::managerPath,
                                                       Logind::managerInterface, QStringLiteral("Inhibit"));
    // Inhibit takes what, who, why and mode; "delay" postpones sleep until the returned descriptor
    // is closed.
    call << QStringLiteral("sleep") << QStringLiteral("Pendulo")
         << tr("Saving the running activity before the computer sleeps") << QStringLiteral("delay");
    const QDBusReply<QDBusUnixFileDescriptor> reply = m_bus.call(call);
    if (!reply.isValid()) {
        qCWarning(lcSleep, "No sleep delay: %s", qUtf8Printable(reply.error().message()));
        return;
    }
    m_inhibitor = reply.value();
}

void LogindSleepWatcher::releaseInhibitor()
{
    // Closing our copy of the descriptor ends the inhibitor.
    m_inhibitor = QDBusUnixFileDescriptor();
}
