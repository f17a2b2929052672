/*
 * Measures user idle time on Wayland over a private compositor connection. The constructor binds
 * the seat and idle notifier that the registry announces, asks for one idle notification with the
 * chosen timeout, and watches the connection socket. Events handled in dispatchPending call
 * onIdled and onResumed, which keep m_idle and the awake-clock time of the last idled event.
 * idleMilliseconds drains pending events first, so its answer includes input up to the call. Any
 * failure releases everything through disconnectFromCompositor, after which isAvailable is false.
 */
#include "platform/linux/WaylandIdleTime.h"
#include "platform/Logging.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "platform/Clock.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <poll.h>
#include <wayland-client.h>

#include <cstring>

namespace {

void handleGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    static_cast<WaylandIdleTime *>(data)->onGlobal(registry, name, interface, version);
}

void handleGlobalRemove(void *, wl_registry *, uint32_t)
{}

const wl_registry_listener registryListener{handleGlobal, handleGlobalRemove};

void handleIdled(void *data, ext_idle_notification_v1 *)
{
    static_cast<WaylandIdleTime *>(data)->onIdled();
}

void handleResumed(void *data, ext_idle_notification_v1 *)
{
    static_cast<WaylandIdleTime *>(data)->onResumed();
}

const ext_idle_notification_v1_listener notificationListener{handleIdled, handleResumed};

} // namespace

WaylandIdleTime::WaylandIdleTime(Clock &clock, int notifyAfterMs, const QString &displayName, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_notifyAfterMs(notifyAfterMs)
{
    // With neither a given display name nor WAYLAND_DISPLAY there is no compositor to reach, so
    // the object stays unavailable.
    if (displayName.isEmpty() && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    const QByteArray name = displayName.toLocal8Bit();
    // A null name lets libwayland choose the display from WAYLAND_DISPLAY.
    m_display = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (!m_display)
        return;
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);
    // One roundtrip makes the compositor send its globals, so onGlobal has already bound the seat
    // and notifier when the check below runs.
    wl_display_roundtrip(m_display);
    if (!m_seat || !m_notifier) {
        qCInfo(lcWaylandIdle, "The compositor offers no ext-idle-notify-v1");
        disconnectFromCompositor();
        return;
    }
    m_notification =
        ext_idle_notifier_v1_get_idle_notification(m_notifier, uint32_t(m_notifyAfterMs), m_seat);
    ext_idle_notification_v1_add_listener(m_notification, &notificationListener, this);
    wl_display_flush(m_display);
    m_socket = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    connect(m_socket, &QSocketNotifier::activated, this, &WaylandIdleTime::dispatchPending);
}

WaylandIdleTime::~WaylandIdleTime()
{
    disconnectFromCompositor();
}

void WaylandIdleTime::onGlobal(wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    // Only the first seat and the first notifier are bound, each at version 1; later announcements
    // of the same interface are ignored.
    if (!m_seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        m_seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!m_notifier && std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
        m_notifier = static_cast<ext_idle_notifier_v1 *>(
            wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
}

void WaylandIdleTime::disconnectFromCompositor()
{
    delete m_socket;
    m_socket = nullptr;
    if (m_notification)
        ext_idle_notification_v1_destroy(m_notification);
    if (m_notifier)
        ext_idle_notifier_v1_destroy(m_notifier);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_display)
        wl_display_disconnect(m_display);
    m_notification = nullptr;
    m_notifier = nullptr;
    m_seat = nullptr;
    m_registry = nullptr;
    m_display = nullptr;
}

void WaylandIdleTime::dispatchPending()
{
    if (!m_display)
        return;
    // prepare_read fails while events are queued, so those are dispatched first. The socket is
    // then polled with a zero timeout, so this never blocks, and the read is either done or
    // cancelled, as the prepare call requires.
    while (wl_display_prepare_read(m_display) != 0)
        wl_display_dispatch_pending(m_display);
    wl_display_flush(m_display);
    pollfd readable{wl_display_get_fd(m_display), POLLIN, 0};
    if (poll(&readable, 1, 0) > 0)
        wl_display_read_events(m_display);
    else
        wl_display_cancel_read(m_display);
    // A negative result means the connection broke; everything is released, so later calls return
    // nullopt.
    if (wl_display_dispatch_pending(m_display) < 0) {
        qCWarning(lcWaylandIdle, "The Wayland connection failed; no idle time from now on");
        disconnectFromCompositor();
    }
}

void WaylandIdleTime::onIdled()
{
    m_idle = true;
    m_idledAtMs = m_clock.awakeMilliseconds();
}

void WaylandIdleTime::onResumed()
{
    m_idle = false;
}

std::optional<qint64> WaylandIdleTime::idleMilliseconds()
{
    dispatchPending();
    if (!isAvailable())
        return std::nullopt;
    return idleMillisecondsFromEvents();
}

qint64 WaylandIdleTime::idleMillisecondsFromEvents() const
{
    // Example: notifyAfterMs 5000, idled at awake time 100000 and now 103000 gives 3000 + 5000 =
    // 8000 ms. Before an idled event, or after resumed, it reads 0.
    return m_idle ? m_clock.awakeMilliseconds() - m_idledAtMs + m_notifyAfterMs : 0;
}
