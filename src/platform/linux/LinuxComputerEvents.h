#pragma once

#include "platform/ComputerEventSource.h"

#include <QDBusConnection>
#include <QHash>

class DisplaySleepWatcher;
class LogindSleepWatcher;
class ScreenSaverWatcher;
class SessionLockWatcher;

// The buses the desktop's services are reached on; tests give private ones.
struct DesktopBuses
{
    QDBusConnection system = QDBusConnection::systemBus();
    QDBusConnection session = QDBusConnection::sessionBus();
    QString sessionId; // the logind session; empty: this process's own
};

// The computer events of a Linux desktop:
// - sleep and wake: logind's PrepareForSleep, with a delay inhibitor while a delay is wanted;
// - screen lock: the logind session's LockedHint; without a logind session, the screensaver's
//   ActiveChanged stands in for it;
// - screensaver: ActiveChanged of org.gnome.ScreenSaver or org.freedesktop.ScreenSaver;
// - display sleep: Mutter's PowerSaveMode, else X11 DPMS, else unavailable.
class LinuxComputerEvents final : public ComputerEventSource
{
    Q_OBJECT

public:
    explicit LinuxComputerEvents(const DesktopBuses &buses = DesktopBuses(), QObject *parent = nullptr);
    ~LinuxComputerEvents() override;

    QString backendName(ComputerEventKind kind) const override;
    void setDelaySleep(bool delay) override;

    bool holdsSleepInhibitor() const;

private:
    // Reports a start or an end once per change.
    void report(ComputerEventKind kind, bool active);

    LogindSleepWatcher *m_sleep;
    SessionLockWatcher *m_lock;
    ScreenSaverWatcher *m_screenSaver;
    DisplaySleepWatcher *m_display;
    QHash<int, bool> m_active;
};
