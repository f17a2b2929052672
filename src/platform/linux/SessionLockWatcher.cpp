/*
 * Follows logind's LockedHint for one login session on the system bus. The constructor finds the
 * session's object path, reads the hint once, and only then subscribes to PropertiesChanged on
 * that path. If either step fails the path is left empty, which is what isAvailable reports. Later
 * changes arrive either with the new value or as an invalidated name, and then the property is
 * read again.
 */
#include "platform/linux/SessionLockWatcher.h"

#include "platform/linux/LogindNames.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

const QString lockedHint = QStringLiteral("LockedHint");

} // namespace

SessionLockWatcher::SessionLockWatcher(const QDBusConnection &systemBus, const QString &sessionId,
                                       QObject *parent)
    : QObject(parent)
    , m_bus(systemBus)
{
    // Without a connection the watcher stays unavailable and unlocked.
    if (!m_bus.isConnected())
        return;
    const QString path = findSessionPath(sessionId);
    if (path.isEmpty())
        return;
    m_sessionPath = path;
    bool ok = false;
    m_locked = readLockedHint(&ok);
    // A session whose hint cannot be read is treated as not found: the path is cleared and no
    // signal is subscribed.
    if (!ok) {
        m_sessionPath.clear();
        return;
    }
    m_bus.connect(Logind::service, m_sessionPath, Logind::propertiesInterface,
                  QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
}

QString SessionLockWatcher::findSessionPath(const QString &sessionId) const
{
    QString id = sessionId;
    // An explicit id wins; otherwise the session variable of this process is used.
    if (id.isEmpty())
        id = qEnvironmentVariable("XDG_SESSION_ID");
    // With XDG_SESSION_ID "3" the candidates are "3" then "auto"; without any id only "auto" is
    // asked.
    const QStringList candidates =
        id.isEmpty() ? QStringList{QStringLiteral("auto")} : QStringList{id, QStringLiteral("auto")};
    for (const QString &candidate : candidates) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            Logind::service, Logind::managerPath, Logind::managerInterface, QStringLiteral("GetSession"));
        call << candidate;
        // A blocking call with the connection's default timeout; a failure moves on to the next
        // candidate.
        const QDBusReply<QDBusObjectPath> reply = m_bus.call(call);
        if (reply.isValid())
            return reply.value().path();
    }
    return QString();
}

bool SessionLockWatcher::readLockedHint(bool *ok) const
{
    QDBusMessage get = QDBusMessage::createMethodCall(Logind::service, m_sessionPath,
                                                      Logind::propertiesInterface, QStringLiteral("Get"));
    get << Logind::sessionInterface << lockedHint;
    const QDBusReply<QDBusVariant> reply = m_bus.call(get);
    *ok = reply.isValid() && reply.value().variant().canConvert<bool>();
    return *ok && reply.value().variant().toBool();
}

void SessionLockWatcher::onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                             const QStringList &invalidated)
{
    if (interface != Logind::sessionInterface)
        return;
    if (changed.contains(lockedHint)) {
        // The new value comes with the signal, so no call is needed.
        setLocked(changed.value(lockedHint).toBool());
    } else if (invalidated.contains(lockedHint)) {
        bool ok = false;
        const bool locked = readLockedHint(&ok);
        if (ok)
            setLocked(locked);
    }
}

void SessionLockWatcher::setLocked(bool locked)
{
    // Emits only on a real change.
    if (locked == m_locked)
        return;
    m_locked = locked;
    Q_EMIT lockedChanged(locked);
}
