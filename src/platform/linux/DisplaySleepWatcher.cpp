/*
 * Tracks whether the displays are in power saving and emits asleepChanged on each change. The
 * constructor tries Mutter's DisplayConfig first, reading PowerSaveMode once and then following
 * PropertiesChanged. Otherwise it uses X11 DPMS, polled by a timer. The first that works names the
 * backend; with neither, the backend stays empty and the state stays awake.
 */
#include "platform/linux/DisplaySleepWatcher.h"

#include "platform/linux/X11Connection.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QTimer>

#include <xcb/dpms.h>

#include <cstdlib>

namespace {

const QString mutterService = QStringLiteral("org.gnome.Mutter.DisplayConfig");
const QString mutterPath = QStringLiteral("/org/gnome/Mutter/DisplayConfig");
const QString mutterInterface = QStringLiteral("org.gnome.Mutter.DisplayConfig");
const QString powerSaveMode = QStringLiteral("PowerSaveMode");

// 0 on, 1 standby, 2 suspend, 3 off; -1 unknown.
bool isPowerSaving(int mode)
{
    // Unknown (-1) counts as awake, so mode 3 gives asleep and -1 does not.
    return mode > 0;
}

} // namespace

DisplaySleepWatcher::DisplaySleepWatcher(const QDBusConnection &sessionBus, QObject *parent)
    : QObject(parent)
    , m_bus(sessionBus)
{
    if (startMutter())
        m_backend = mutterService;
    else if (startDpms())
        m_backend = QStringLiteral("X11 DPMS");
}

DisplaySleepWatcher::~DisplaySleepWatcher() = default;

bool DisplaySleepWatcher::startMutter()
{
    // Only a running Mutter is used; the property read is synchronous, so isAsleep is right as
    // soon as the constructor returns.
    if (!m_bus.isConnected() || !m_bus.interface() ||
        !m_bus.interface()->isServiceRegistered(mutterService).value())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        mutterService, mutterPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << mutterInterface << powerSaveMode;
    const QDBusReply<QDBusVariant> reply = m_bus.call(get);
    if (!reply.isValid())
        return false;
    // Set directly rather than through setAsleep: this runs inside the constructor, so nothing is
    // connected to the signal yet.
    m_asleep = isPowerSaving(reply.value().variant().toInt());
    m_bus.connect(mutterService, mutterPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                  QStringLiteral("PropertiesChanged"), this,
                  SLOT(onMutterPropertiesChanged(QString, QVariantMap, QStringList)));
    return true;
}

bool DisplaySleepWatcher::startDpms()
{
    auto x11 = std::make_unique<X11Connection>();
    if (!x11->isOpen())
        return false;
    xcb_dpms_capable_reply_t *capable =
        xcb_dpms_capable_reply(x11->connection(), xcb_dpms_capable(x11->connection()), nullptr);
    const bool hasDpms = capable && capable->capable;
    std::free(capable);
    if (!hasDpms)
        return false;
    // The X11 connection is kept only once DPMS is known to be supported, because pollDpms reads
    // through it on every tick.
    m_x11 = std::move(x11);
    m_dpmsTimer = new QTimer(this);
    m_dpmsTimer->setInterval(dpmsPollMs);
    connect(m_dpmsTimer, &QTimer::timeout, this, &DisplaySleepWatcher::pollDpms);
    m_dpmsTimer->start();
    // An immediate read gives the starting state instead of waiting the first 5000 ms.
    pollDpms();
    return true;
}

void DisplaySleepWatcher::pollDpms()
{
    if (!m_x11)
        return;
    xcb_dpms_info_reply_t *info =
        xcb_dpms_info_reply(m_x11->connection(), xcb_dpms_info(m_x11->connection()), nullptr);
    // A failed query leaves the last known state in place.
    if (!info)
        return;
    // Asleep only while DPMS is enabled and its level is anything but on.
    const bool asleep = info->state && info->power_level != XCB_DPMS_DPMS_MODE_ON;
    std::free(info);
    setAsleep(asleep);
}

void DisplaySleepWatcher::onMutterPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                                    const QStringList &)
{
    if (interface == mutterInterface && changed.contains(powerSaveMode))
        setAsleep(isPowerSaving(changed.value(powerSaveMode).toInt()));
}

void DisplaySleepWatcher::setAsleep(bool asleep)
{
    // Repeated equal readings, as most DPMS ticks give, emit nothing.
    if (asleep == m_asleep)
        return;
    m_asleep = asleep;
    Q_EMIT asleepChanged(asleep);
}
