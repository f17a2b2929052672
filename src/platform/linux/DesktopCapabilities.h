#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>

#include <memory>

class Clock;
class ComputerEventSource;
class GlobalShortcut;
class IdleTime;

// What this desktop session offers Pendulo and through which facility: the idle time, the computer
// events, notifications, the tray and the keychain. `pendulo doctor` prints it; the preferences can
// show the same.
namespace DesktopCapabilities {

struct Capability
{
    QString name;    // "idle time"
    QString backend; // "org.gnome.Mutter.IdleMonitor"; empty when nothing serves it
    QString missing; // what is lost without it

    bool isAvailable() const { return !backend.isEmpty(); }
    // "idle time: org.gnome.Mutter.IdleMonitor" or "idle time: unavailable on this desktop (...)"
    QString line() const;
};

// The first idle-time facility that answers: Mutter's IdleMonitor, then ext-idle-notify-v1 on Wayland,
// then MIT-SCREEN-SAVER on a real X11 session. Null when none does.
std::unique_ptr<IdleTime> makeIdleTime(Clock &clock,
                                       const QDBusConnection &sessionBus = QDBusConnection::sessionBus());

// Whether a notification service runs or can be started on the session bus.
bool hasNotificationService(const QDBusConnection &sessionBus = QDBusConnection::sessionBus());

// The global shortcut: a key grab on a real X11 session, else the desktop portal's GlobalShortcuts.
// Null when neither is offered (GNOME on Wayland before the portal): the user then binds a command.
std::unique_ptr<GlobalShortcut>
makeGlobalShortcut(const QDBusConnection &sessionBus = QDBusConnection::sessionBus());

// Every capability, in a fixed order. `idleTime` and `events` are the ones the program uses.
QList<Capability> detect(IdleTime *idleTime, const ComputerEventSource &events,
                         const QDBusConnection &sessionBus = QDBusConnection::sessionBus());

} // namespace DesktopCapabilities
