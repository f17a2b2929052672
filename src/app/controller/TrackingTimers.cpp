/*
 * Runs two timers. The touch timer extends the running activity every 30 seconds. The counter
 * refreshes the status display every second. The Clock gives both wall time and awake time, so a
 * touch can tell that a suspend happened since the one before.
 */
#include "app/controller/TrackingTimers.h"

#include "core/tracking/ActivityManager.h"
#include "platform/Clock.h"

#include <QTimer>

TrackingTimers::TrackingTimers(ActivityManager &activityManager, Clock &clock,
                               std::function<void()> updateTrackStatus,
                               std::function<void()> updateStatusItemText, QObject *parent)
    : QObject(parent)
    , m_activityManager(activityManager)
    , m_clock(clock)
    , m_updateTrackStatus(std::move(updateTrackStatus))
    , m_updateStatusItemText(std::move(updateStatusItemText))
{}

void TrackingTimers::restartTrackTimer()
{
    dropTrackTimer();
    // Qt timers keep firing while a modal dialog runs its own event loop, as the touch must.
    m_trackTimer = new QTimer(this);
    m_trackTimer->setInterval(touchIntervalMs);
    connect(m_trackTimer, &QTimer::timeout, this, &TrackingTimers::touchActivity);
    m_trackTimer->start();
    // Sets the baseline, so the first tick measures from the start and not from an older touch.
    rememberTouch();
}

void TrackingTimers::rememberTouch()
{
    m_lastTouch = m_clock.now();
    m_lastTouchAwakeMs = m_clock.awakeMilliseconds();
}

bool TrackingTimers::sleptSinceLastTouch() const
{
    if (!m_lastTouch.isValid())
        return false;
    const qint64 wallMs = m_lastTouch.msecsTo(m_clock.now());
    const qint64 awakeMs = m_clock.awakeMilliseconds() - m_lastTouchAwakeMs;
    // Example: the wall clock moved 600000 ms while awake time moved 30000 ms; the gap of 570000
    // is above 60000, so this counts as sleep. A normal tick gives a gap near zero.
    return wallMs - awakeMs > sleepGapMs;
}

void TrackingTimers::dropTrackTimer()
{
    delete m_trackTimer;
    m_trackTimer = nullptr;
}

void TrackingTimers::touchActivity()
{
    // Without a sleep handler, every touch extends the activity, even across a gap.
    if (m_activityManager.isTracking() && m_sleptSinceLastTouch && sleptSinceLastTouch()) {
        // Copied before rememberTouch overwrites it, so the handler gets the touch from before the
        // gap.
        const QDateTime lastTouch = m_lastTouch;
        rememberTouch();
        m_sleptSinceLastTouch(lastTouch);
        return;
    }
    rememberTouch();
    m_activityManager.touchCurrentActivity();
    if (m_updateStatusItemText)
        m_updateStatusItemText();
}

void TrackingTimers::mainWindowBecameActive()
{
    // Only the first call creates the counter; later activations do nothing, not even an immediate
    // refresh.
    if (m_counterTimer)
        return;
    if (m_updateTrackStatus)
        m_updateTrackStatus();
    m_counterTimer = new QTimer(this);
    m_counterTimer->setInterval(counterIntervalMs);
    connect(m_counterTimer, &QTimer::timeout, this, [this] {
        if (m_updateTrackStatus)
            m_updateTrackStatus();
    });
    m_counterTimer->start();
}
