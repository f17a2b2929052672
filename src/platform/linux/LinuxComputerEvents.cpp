/*
 * Merges four watchers into one stream of eventStarted and eventEnded per ComputerEventKind. Each
 * watcher signal goes through report, which keeps the last state per kind in m_active and emits
 * only when that state flips. The watchers are children of this object and are deleted with it.
 */
#include "platform/linux/LinuxComputerEvents.h"

#include "platform/linux/DisplaySleepWatcher.h"
#include "platform/linux/LogindSleepWatcher.h"
#include "platform/linux/ScreenSaverWatcher.h"
#include "platform/linux/SessionLockWatcher.h"

LinuxComputerEvents::LinuxComputerEvents(const DesktopBuses &buses, QObject *parent)
    : ComputerEventSource(parent)
    , m_sleep(new LogindSleepWatcher(buses.system, this))
    , m_lock(new SessionLockWatcher(buses.system, buses.sessionId, this))
    , m_screenSaver(new ScreenSaverWatcher(buses.session, this))
    , m_display(new DisplaySleepWatcher(buses.session, this))
{
    connect(m_sleep, &LogindSleepWatcher::sleeping, this,
            [this] { report(ComputerEventKind::ComputerSleep, true); });
    connect(m_sleep, &LogindSleepWatcher::woke, this,
            [this] { report(ComputerEventKind::ComputerSleep, false); });
    connect(m_lock, &SessionLockWatcher::lockedChanged, this,
            [this](bool locked) { report(ComputerEventKind::ScreenLocked, locked); });
    // Without logind's lock hint, the screensaver turning on or off is also reported as the screen
    // locking or unlocking.
    connect(m_screenSaver, &ScreenSaverWatcher::activeChanged, this, [this](bool active) {
        report(ComputerEventKind::Screensaver, active);
        if (!m_lock->isAvailable())
            report(ComputerEventKind::ScreenLocked, active);
    });
    connect(m_display, &DisplaySleepWatcher::asleepChanged, this,
            [this](bool asleep) { report(ComputerEventKind::ScreenSleep, asleep); });
    // Seeding with the current lock and display states keeps report from announcing a state that
    // already held before construction; the other kinds start as false, inserted by report on
    // first use.
    m_active.insert(int(ComputerEventKind::ScreenLocked), m_lock->isLocked());
    m_active.insert(int(ComputerEventKind::ScreenSleep), m_display->isAsleep());
}

LinuxComputerEvents::~LinuxComputerEvents() = default;

QString LinuxComputerEvents::backendName(ComputerEventKind kind) const
{
    switch (kind) {
    case ComputerEventKind::ComputerSleep:
        return m_sleep->isAvailable() ? QStringLiteral("logind PrepareForSleep") : QString();
    case ComputerEventKind::ScreenLocked:
        if (m_lock->isAvailable())
            return QStringLiteral("logind session LockedHint");
        // Mirrors the fallback in the constructor: the screensaver's ActiveChanged then serves as
        // the lock source.
        if (!m_screenSaver->serviceName().isEmpty())
            return m_screenSaver->serviceName() + QStringLiteral(" ActiveChanged");
        return QString();
    case ComputerEventKind::Screensaver: {
        const QString service = m_screenSaver->serviceName();
        return service.isEmpty() ? QString() : service + QStringLiteral(" ActiveChanged");
    }
    case ComputerEventKind::ScreenSleep:
        return m_display->backendName();
    }
    return QString();
}

void LinuxComputerEvents::setDelaySleep(bool delay)
{
    m_sleep->setDelaySleep(delay);
}

bool LinuxComputerEvents::holdsSleepInhibitor() const
{
    return m_sleep->holdsInhibitor();
}

void LinuxComputerEvents::report(ComputerEventKind kind, bool active)
{
    // operator[] inserts false for an unseen kind, so a first woke() with no sleep reported before
    // emits nothing, while a first sleeping() emits eventStarted.
    bool &current = m_active[int(kind)];
    if (current == active)
        return;
    current = active;
    if (active)
        Q_EMIT eventStarted(kind);
    else
        Q_EMIT eventEnded(kind);
}
