#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The screen lock as logind knows it: the LockedHint property of this login session, which the desktop
// sets while its lock screen is up.
class SessionLockWatcher : public QObject
{
    Q_OBJECT

public:
    // `sessionId` empty: this process's session (XDG_SESSION_ID, else logind's "auto").
    explicit SessionLockWatcher(const QDBusConnection &systemBus, const QString &sessionId = QString(),
                                QObject *parent = nullptr);

    // Whether the session was found and tells its lock state.
    bool isAvailable() const { return !m_sessionPath.isEmpty(); }
    bool isLocked() const { return m_locked; }
    QString sessionPath() const { return m_sessionPath; }

Q_SIGNALS:
    void lockedChanged(bool locked);

private Q_SLOTS:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                             const QStringList &invalidated);

private:
    QString findSessionPath(const QString &sessionId) const;
    bool readLockedHint(bool *ok) const;
    void setLocked(bool locked);

    QDBusConnection m_bus;
    QString m_sessionPath;
    bool m_locked = false;
};
