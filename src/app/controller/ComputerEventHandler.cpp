/*
 * Turns the source's computer events into tracking changes. Registering connects the source's
 * start and end signals, which are mapped to their kind's settings and passed to
 * computerEventDidStart and computerEventDidStop. A qualifying start stops the running activity
 * and records the event's number, plus its text when resuming is on. Only the end carrying that
 * number clears the record and may start the text again. While registered, trackingChanged
 * forwards the tracking state to the source's sleep delay.
 */
#include "app/controller/ComputerEventHandler.h"
#include "platform/Logging.h"

#include "core/entities/Activity.h"
#include "core/settings/ComputerEventSettings.h"
#include "core/settings/PdSettings.h"
#include "core/tracking/ActivityManager.h"

#include <QLoggingCategory>

ComputerEventHandler::ComputerEventHandler(ComputerEventSource &source, PdSettings &settings, Hooks hooks,
                                           QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_settings(settings)
    , m_hooks(std::move(hooks))
{}

void ComputerEventHandler::registerForComputerEvents()
{
    // Registering twice would connect the signals twice and run each handler twice per event.
    if (m_registered)
        return;
    m_registered = true;
    connect(&m_source, &ComputerEventSource::eventStarted, this, &ComputerEventHandler::onEventStarted);
    connect(&m_source, &ComputerEventSource::eventEnded, this, &ComputerEventHandler::onEventEnded);
}

void ComputerEventHandler::unregisterForComputerEvents()
{
    // Disconnects every signal of the source from this object and lets the computer sleep at once,
    // whatever the tracking state.
    m_registered = false;
    disconnect(&m_source, nullptr, this, nullptr);
    m_source.setDelaySleep(false);
}

void ComputerEventHandler::trackingChanged(bool tracking)
{
    // After unregistering, tracking changes no longer hold the computer awake.
    if (m_registered)
        m_source.setDelaySleep(tracking);
}

ComputerEventSettings *ComputerEventHandler::settingsFor(ComputerEventKind kind) const
{
    switch (kind) {
    case ComputerEventKind::ComputerSleep:
        return m_settings.eventSleepSettings();
    case ComputerEventKind::ScreenSleep:
        return m_settings.eventScreenSleepSettings();
    case ComputerEventKind::Screensaver:
        return m_settings.eventScreensaverSettings();
    case ComputerEventKind::ScreenLocked:
        return m_settings.eventScreenLockedSettings();
    }
    // A kind outside the four listed yields null, and its event is ignored.
    return nullptr;
}

void ComputerEventHandler::onEventStarted(ComputerEventKind kind)
{
    if (const ComputerEventSettings *event = settingsFor(kind))
        computerEventDidStart(*event);
}

void ComputerEventHandler::onEventEnded(ComputerEventKind kind)
{
    if (const ComputerEventSettings *event = settingsFor(kind))
        computerEventDidStop(*event);
}

void ComputerEventHandler::computerEventDidStart(const ComputerEventSettings &event)
{
    ActivityManager *manager = m_hooks.activityManager ? m_hooks.activityManager() : nullptr;
    const bool idlePrompt = m_hooks.hasIdlePrompt && m_hooks.hasIdlePrompt();
    // Only one event is held at a time: an event that starts while another is remembered changes
    // nothing.
    if (m_currentComputerEvent != 0 || !manager || !manager->isTracking() || idlePrompt ||
        !event.stopTracking())
        return;
    m_currentComputerEvent = event.computerEvent();
    // Left null when resuming is off, which later keeps the end from starting anything.
    if (event.resumeTracking())
        m_resumeSleepActivity = manager->currentActivity()->text();
    qCInfo(lcComputerEvents, "Computer event %d: tracking stopped", event.computerEvent());
    manager->stopTrack();
}

void ComputerEventHandler::computerEventDidStop(const ComputerEventSettings &event)
{
    if (event.computerEvent() != m_currentComputerEvent)
        return;
    // The record is cleared before any check, so the end always frees the handler for the next
    // event, even when nothing resumes.
    const QString text = m_resumeSleepActivity;
    m_resumeSleepActivity.clear();
    m_currentComputerEvent = 0;
    if (!event.stopTracking() || !event.resumeTracking() || text.isNull())
        return;
    ActivityManager *manager = m_hooks.activityManager ? m_hooks.activityManager() : nullptr;
    // Something started by hand meanwhile is what the user works on now: it is not ended for the resume.
    if (!manager || manager->isTracking())
        return;
    // A null result means the activity started; otherwise it holds the reason it was refused.
    const QString refused = manager->startTrack(text);
    if (!refused.isNull())
        qCInfo(lcComputerEvents, "Resuming after computer event %d refused: %s", event.computerEvent(),
               qUtf8Printable(refused));
}
