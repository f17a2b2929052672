#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>

class ActivityManager;
class Clock;
class QTimer;

// The controller's two repeating timers: the 30-second touch that moves the running activity's end
// forward (so a crash loses at most half a minute), and the 1-second refresh of the status line, which
// starts the first time the main window becomes active and then runs for good.
//
// A touch that comes much later by the wall clock than by the awake clock follows a suspend that no
// sleep notification reported: the running activity is not stretched over the gap but handed to
// `sleptSinceLastTouch` with the moment of the last touch.
class TrackingTimers : public QObject
{
    Q_OBJECT

public:
    static constexpr int touchIntervalMs = 30000;
    static constexpr int counterIntervalMs = 1000;
    // Wall-clock time beyond the awake time since the last touch that counts as a suspend.
    static constexpr qint64 sleepGapMs = 2 * touchIntervalMs;

    using SleptSinceLastTouch = std::function<void(const QDateTime &lastTouch)>;

    // `updateTrackStatus` refreshes the status line and the status item; `updateStatusItemText` only
    // the status item.
    TrackingTimers(ActivityManager &activityManager, Clock &clock, std::function<void()> updateTrackStatus,
                   std::function<void()> updateStatusItemText, QObject *parent = nullptr);

    void setSleptSinceLastTouch(SleptSinceLastTouch handler) { m_sleptSinceLastTouch = std::move(handler); }

    // A new touch timer for the activity that just started; replaces any earlier one.
    void restartTrackTimer();
    // Drops the touch timer (stopping tracking).
    void dropTrackTimer();
    // The touch: extends the running activity to now, saves, and refreshes the status item; after an
    // unreported suspend it hands the activity to the sleep handler instead.
    void touchActivity();

    // Called when the main window becomes active: the first call refreshes at once and starts the
    // 1-second refresh.
    void mainWindowBecameActive();

    QTimer *trackTimer() const { return m_trackTimer; }
    QTimer *counterTimer() const { return m_counterTimer; }

private:
    void rememberTouch();
    // True when the computer slept since the last touch.
    bool sleptSinceLastTouch() const;

    ActivityManager &m_activityManager;
    Clock &m_clock;
    SleptSinceLastTouch m_sleptSinceLastTouch;
    QDateTime m_lastTouch;
    qint64 m_lastTouchAwakeMs = 0;
    std::function<void()> m_updateTrackStatus;
    std::function<void()> m_updateStatusItemText;
    QTimer *m_trackTimer = nullptr;
    QTimer *m_counterTimer = nullptr;
};
