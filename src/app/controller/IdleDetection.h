#pragma once

#include "app/controller/IdleTimer.h"
#include "app/window/IdleTimePromptWindowController.h"

#include <QDateTime>
#include <QPointer>

#include <functional>

class ActivityManager;
class Clock;
class IdleTime;
class PdSettings;
class QTimer;
class QWidget;

// Idle detection while an activity runs. The detector checks the desktop's idle time about one second
// after the threshold would be crossed if the user stayed away, never sooner than a second; when the
// threshold is reached the idle period counts from now minus the threshold, and a window-modal prompt
// over the main window asks what to do with it. The answer is applied to the running activity with that
// same start, however long the prompt waited.
class IdleDetection final : public IdleTimer
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<ActivityManager *()> activityManager;
        // The window the prompt belongs to.
        std::function<QWidget *()> window;
        // Runs before an answer changes the activity (the start-time sheet is ended).
        std::function<void()> beforeApplyingAnswer;
    };

    IdleDetection(IdleTime &idleTime, Clock &clock, PdSettings &settings, Hooks hooks,
                  QObject *parent = nullptr);
    ~IdleDetection() override;

    void enableDisableIdleTimer(bool tracking) override;
    void stop() override;
    bool hasIdlePrompt() const override { return !m_prompt.isNull(); }
    void bringPromptForward() override;

    // Arms or re-arms the detector with a threshold of `minutes`.
    void startWithIdleTime(int minutes);
    // Milliseconds until the next check.
    qint64 nextInterval();
    // The check the timer runs.
    void onTimer();

    bool isArmed() const { return m_idleTimer != nullptr; }
    QTimer *idleTimer() const { return m_idleTimer; }
    QDateTime idleFromDate() const { return m_idleFromDate; }
    IdleTimePromptWindowController *prompt() const { return m_prompt; }

private:
    qint64 currentIdleMs();
    void idleTimerDidBecomeIdle();
    void applyAnswer(int action, const QDateTime &idleFrom);

    IdleTime &m_idleTime;
    Clock &m_clock;
    PdSettings &m_settings;
    Hooks m_hooks;
    qint64 m_idleTimeMs = 0;
    QTimer *m_idleTimer = nullptr;
    QDateTime m_idleFromDate;
    QPointer<IdleTimePromptWindowController> m_prompt;
};
