#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// The screensaver through the ActiveChanged signal of org.gnome.ScreenSaver (GNOME) and
// org.freedesktop.ScreenSaver (KDE Plasma, Xfce and others), from whichever desktop sends it.
class ScreenSaverWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ScreenSaverWatcher(const QDBusConnection &sessionBus, QObject *parent = nullptr);

    // The service that answers on the bus now, or empty when none does.
    QString serviceName() const;
    bool isActive() const { return m_active; }

Q_SIGNALS:
    void activeChanged(bool active);

private Q_SLOTS:
    void onActiveChanged(bool active);

private:
    QDBusConnection m_bus;
    bool m_active = false;
};
