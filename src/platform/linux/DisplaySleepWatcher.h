#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QTimer;
class X11Connection;

// Whether the displays sleep (power saving). On GNOME, X11 and Wayland alike, Mutter's DisplayConfig
// tells it with its PowerSaveMode property; on another X11 desktop the DPMS power level is read every
// few seconds. Elsewhere nothing tells it and the watcher is unavailable.
class DisplaySleepWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int dpmsPollMs = 5000;

    explicit DisplaySleepWatcher(const QDBusConnection &sessionBus, QObject *parent = nullptr);
    ~DisplaySleepWatcher() override;

    // "org.gnome.Mutter.DisplayConfig", "X11 DPMS", or empty when unavailable.
    QString backendName() const { return m_backend; }
    bool isAsleep() const { return m_asleep; }

    // Reads the DPMS state now (the timer does it every few seconds).
    void pollDpms();

Q_SIGNALS:
    void asleepChanged(bool asleep);

private Q_SLOTS:
    void onMutterPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                   const QStringList &invalidated);

private:
    bool startMutter();
    bool startDpms();
    void setAsleep(bool asleep);

    QDBusConnection m_bus;
    QString m_backend;
    std::unique_ptr<X11Connection> m_x11;
    QTimer *m_dpmsTimer = nullptr;
    bool m_asleep = false;
};
