/*
 * Follows the screensaver through ActiveChanged signals for three service, path and interface
 * names, from any sender, and keeps the last state, emitting activeChanged only when it really
 * changes. serviceName checks the same names in list order and returns the first service
 * registered now.
 */
#include "platform/linux/ScreenSaverWatcher.h"

#include <QDBusConnectionInterface>

namespace {

struct ScreenSaverName
{
    QString service;
    QString path;
    QString interface;
};

// Order matters: serviceName returns the first registered service, and the freedesktop service
// appears twice because it is watched on two paths.
const QList<ScreenSaverName> &names()
{
    static const QList<ScreenSaverName> list{
        {QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"),
         QStringLiteral("org.gnome.ScreenSaver")},
        {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
         QStringLiteral("org.freedesktop.ScreenSaver")},
        {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/ScreenSaver"),
         QStringLiteral("org.freedesktop.ScreenSaver")},
    };
    return list;
}

} // namespace

ScreenSaverWatcher::ScreenSaverWatcher(const QDBusConnection &sessionBus, QObject *parent)
    : QObject(parent)
    , m_bus(sessionBus)
{
    // Without a connection no signal is subscribed and the state stays inactive.
    if (!m_bus.isConnected())
        return;
    // Any sender: the service may start after us, and KDE sends the signal on two paths.
    for (const ScreenSaverName &name : names())
        m_bus.connect(QString(), name.path, name.interface, QStringLiteral("ActiveChanged"), this,
                      SLOT(onActiveChanged(bool)));
}

QString ScreenSaverWatcher::serviceName() const
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return QString();
    for (const ScreenSaverName &name : names()) {
        if (m_bus.interface()->isServiceRegistered(name.service).value())
            return name.service;
    }
    return QString();
}

void ScreenSaverWatcher::onActiveChanged(bool active)
{
    // The same change can arrive from more than one path or service; repeats are dropped here.
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged(active);
}
