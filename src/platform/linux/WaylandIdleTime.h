#pragma once

#include "platform/IdleTime.h"

#include <QObject>

class Clock;
class QSocketNotifier;
struct ext_idle_notification_v1;
struct ext_idle_notifier_v1;
struct wl_display;
struct wl_registry;
struct wl_seat;

// The idle time on Wayland compositors that offer ext-idle-notify-v1 (KDE Plasma, wlroots compositors),
// over a Wayland connection of our own. The compositor reports "idled" once the seat had no input for
// `notifyAfterMs` and "resumed" at the next input, so the idle time is the time since "idled" plus that
// delay; below the delay it reads 0.
class WaylandIdleTime final : public QObject, public IdleTime
{
    Q_OBJECT

public:
    static constexpr int defaultNotifyAfterMs = 5000;

    // Connects to the compositor named by WAYLAND_DISPLAY (or `displayName`).
    explicit WaylandIdleTime(Clock &clock, int notifyAfterMs = defaultNotifyAfterMs,
                             const QString &displayName = QString(), QObject *parent = nullptr);
    ~WaylandIdleTime() override;

    // A compositor was reached and it offers the protocol and a seat.
    bool isAvailable() const { return m_notification != nullptr; }

    std::optional<qint64> idleMilliseconds() override;
    QString backendName() const override { return QStringLiteral("Wayland ext-idle-notify-v1"); }

    // The protocol's two events.
    void onIdled();
    void onResumed();
    bool isIdle() const { return m_idle; }
    // The idle time the events so far give, read on the awake clock.
    qint64 idleMillisecondsFromEvents() const;

    // Reads and handles what the compositor sent, without waiting.
    void dispatchPending();

    // Called for each global the compositor announces.
    void onGlobal(wl_registry *registry, uint32_t name, const char *interface, uint32_t version);

private:
    void disconnectFromCompositor();

    Clock &m_clock;
    const int m_notifyAfterMs;
    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    ext_idle_notifier_v1 *m_notifier = nullptr;
    ext_idle_notification_v1 *m_notification = nullptr;
    QSocketNotifier *m_socket = nullptr;
    bool m_idle = false;
    qint64 m_idledAtMs = 0;
};
