/*
 * Finds which facility of this session serves each feature and picks the idle-time and shortcut
 * implementations. Most probes ask the session bus whether a service is registered or can be
 * started, and some then call it with a two-second blocking timeout for details. The tray probe
 * falls back to the X11 tray selection. detect gathers every result into Capability entries whose
 * backend is empty when nothing serves the feature.
 */
#include "platform/linux/DesktopCapabilities.h"
#include "platform/linux/PortalGlobalShortcut.h"
#include "platform/linux/X11GlobalShortcut.h"

#include "platform/ComputerEventSource.h"
#include "platform/IdleTime.h"
#include "platform/linux/MutterIdleTime.h"
#include "platform/linux/WaylandIdleTime.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11IdleTime.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

#include <xcb/xcb.h>

#include <cstdlib>

namespace DesktopCapabilities {

namespace {

// The namespace is not a QObject, so translations use the fixed context "DesktopCapabilities".
QString tr(const char *text)
{
    return QCoreApplication::translate("DesktopCapabilities", text);
}

// True when the name is registered now or, with activatable set, when the bus can start it on
// demand; false without a connected bus.
bool hasService(const QDBusConnection &bus, const QString &name, bool activatable = false)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(name).value())
        return true;
    return activatable && bus.interface()->activatableServiceNames().value().contains(name);
}

QString notificationsBackend(const QDBusConnection &bus)
{
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    if (!hasService(bus, service, true))
        return QString();
    const QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"), service,
                                       QStringLiteral("GetServerInformation"));
    // Blocks up to 2000 ms; an error or a short reply still counts the service as present and
    // names only the service.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 3)
        return service;
    const QVariantList info = reply.arguments();
    // GetServerInformation answers name, vendor, version and spec version, so this gives for
    // example "org.freedesktop.Notifications (<name> <version>)".
    return QStringLiteral("%1 (%2 %3)").arg(service, info.at(0).toString(), info.at(2).toString());
}

bool x11TrayPresent()
{
    X11Connection x11;
    if (!x11.isOpen())
        return false;
    const QByteArray atomName = QByteArrayLiteral("_NET_SYSTEM_TRAY_S0");
    // Interning with only-if-exists set returns XCB_ATOM_NONE when no client ever created the
    // atom, which already means no tray; each xcb reply is heap-allocated and freed with
    // std::free.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        x11.connection(), xcb_intern_atom(x11.connection(), 1, atomName.size(), atomName.constData()),
        nullptr);
    if (!atom)
        return false;
    bool owned = false;
    if (atom->atom != XCB_ATOM_NONE) {
        xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
            x11.connection(), xcb_get_selection_owner(x11.connection(), atom->atom), nullptr);
        // A tray is present only while some window owns the screen-0 tray selection.
        owned = owner && owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
    }
    std::free(atom);
    return owned;
}

QString trayBackend(const QDBusConnection &bus)
{
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    // A registered watcher is not enough: a StatusNotifierItem shows only when a host is
    // registered with it, otherwise the XEmbed tray is tried.
    if (hasService(bus, watcher)) {
        QDBusMessage get = QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << watcher << QStringLiteral("IsStatusNotifierHostRegistered");
        const QDBusReply<QDBusVariant> host = bus.call(get, QDBus::Block, 2000);
        if (host.isValid() && host.value().variant().toBool())
            return QStringLiteral("StatusNotifierItem (%1)").arg(watcher);
    }
    if (x11TrayPresent())
        return QStringLiteral("XEmbed system tray");
    return QString();
}

} // namespace

// For example, a missing tray gives "tray: unavailable on this desktop (the main window is the way
// in)".
QString Capability::line() const
{
    if (isAvailable())
        return QStringLiteral("%1: %2").arg(name, backend);
    QString text = QStringLiteral("%1: %2").arg(name, tr("unavailable on this desktop"));
    if (!missing.isEmpty())
        text += QStringLiteral(" (%1)").arg(missing);
    return text;
}

std::unique_ptr<IdleTime> makeIdleTime(Clock &clock, const QDBusConnection &sessionBus)
{
    // Each candidate is built before its probe and dropped if the probe fails; Mutter also needs
    // its service registered now, not merely activatable.
    auto mutter = std::make_unique<MutterIdleTime>(sessionBus);
    if (hasService(sessionBus, MutterIdleTime::service) && mutter->isAvailable())
        return mutter;
    auto wayland = std::make_unique<WaylandIdleTime>(clock);
    if (wayland->isAvailable())
        return wayland;
    auto x11 = std::make_unique<X11IdleTime>();
    if (x11->isAvailable())
        return x11;
    return nullptr;
}

bool hasNotificationService(const QDBusConnection &sessionBus)
{
    return hasService(sessionBus, QStringLiteral("org.freedesktop.Notifications"), true);
}

QList<Capability> detect(IdleTime *idleTime, const ComputerEventSource &events,
                         const QDBusConnection &sessionBus)
{
    // The shortcut is made only to read its backend name and is destroyed when detect returns.
    const std::unique_ptr<GlobalShortcut> shortcut = makeGlobalShortcut(sessionBus);
    // Each entry is name, backend, then what is lost without it; an empty backend marks it
    // unavailable.
    return {
        {tr("idle time"), idleTime ? idleTime->backendName() : QString(), tr("no idle prompt")},
        {tr("sleep"), events.backendName(ComputerEventKind::ComputerSleep),
         tr("after a suspend the activity still ends at its last save before it")},
        {tr("lock"), events.backendName(ComputerEventKind::ScreenLocked),
         tr("locking the screen changes nothing")},
        {tr("screensaver"), events.backendName(ComputerEventKind::Screensaver),
         tr("the screensaver changes nothing")},
        {tr("display sleep"), events.backendName(ComputerEventKind::ScreenSleep),
         tr("the displays' sleep changes nothing")},
        {tr("notifications"), notificationsBackend(sessionBus), tr("reminders only mark the taskbar entry")},
        {tr("tray"), trayBackend(sessionBus), tr("the main window is the way in")},
        {tr("global shortcut"), shortcut ? shortcut->backendName() : QString(),
         tr("bind `pendulo show main` or `pendulo toggle` in the desktop's keyboard settings")},
        {tr("keychain"),
         hasService(sessionBus, QStringLiteral("org.freedesktop.secrets"), true)
             ? QStringLiteral("Secret Service (org.freedesktop.secrets)")
             : QString(),
         tr("Dropbox cannot stay connected")},
    };
}

} // namespace DesktopCapabilities

std::unique_ptr<GlobalShortcut> DesktopCapabilities::makeGlobalShortcut(const QDBusConnection &sessionBus)
{
    // An X11 key grab is preferred; the desktop portal is asked only when
    // X11GlobalShortcut::create gives nothing.
    if (std::unique_ptr<X11GlobalShortcut> grab = X11GlobalShortcut::create())
        return grab;
    return PortalGlobalShortcut::create(sessionBus);
}
