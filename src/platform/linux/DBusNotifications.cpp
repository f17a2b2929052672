/*
 * Shows desktop notifications over D-Bus and turns a click on one of them into the clicked signal.
 * show sends Notify asynchronously and, once the reply arrives, records the returned id in m_ids.
 * ActionInvoked counts only for a recorded id, and NotificationClosed removes one. closeAll asks
 * the service to close every recorded id and then forgets them all.
 */
#include "platform/linux/DBusNotifications.h"
#include "platform/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");
const QString desktopEntry = QStringLiteral("com.penduloapp.Pendulo");

} // namespace

DBusNotifications::DBusNotifications(const QDBusConnection &bus, QObject *parent)
    : Notifications(parent)
    , m_bus(bus)
{
    // QtDBus connects bus signals by slot signature only.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

void DBusNotifications::show(const QString &title, const QString &body)
{
    // The arguments follow the Notify signature: application name, replaces id 0 for a new
    // notification, icon, summary, body, pairs of action key and label, hints, and an expiry of -1
    // that leaves the timeout to the server.
    QDBusMessage notify = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), desktopEntry}};
    notify << QStringLiteral("Pendulo") << uint(0) << desktopEntry << title << body
           << QStringList{defaultAction, tr("Open")} << hints << int(-1);

    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    // The id is known only once the reply arrives, so a click before that is ignored; a failed
    // call is logged and leaves m_ids unchanged.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        QDBusPendingReply<uint> reply = *call;
        if (reply.isError())
            qCWarning(lcNotifications) << "Notification not shown:" << reply.error().message();
        else
            m_ids.insert(reply.value());
        call->deleteLater();
    });
}

void DBusNotifications::closeAll()
{
    for (uint id : std::as_const(m_ids)) {
        QDBusMessage close =
            QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
        close << id;
        m_bus.asyncCall(close);
    }
    m_ids.clear();
}

void DBusNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    if (actionKey == defaultAction && m_ids.contains(id))
        Q_EMIT clicked();
}

void DBusNotifications::onNotificationClosed(uint id, uint)
{
    m_ids.remove(id);
}
