/*
 * Arms a single-shot timer from the settings while tracking and checks the desktop's idle time
 * each time it fires. Once the threshold is reached, it deletes the timer and opens the idle
 * prompt. The prompt's answer is applied to the running activity, and the detector is then
 * re-armed or stopped according to the tracking state.
 */
#include "app/controller/IdleDetection.h"

#include "app/window/IdleTimePromptWindowController.h"
#include "core/settings/PdSettings.h"
#include "core/tracking/ActivityManager.h"
#include "platform/Clock.h"
#include "platform/IdleTime.h"

#include <QTimer>
#include <QWidget>

namespace {

constexpr qint64 minimumIntervalMs = 1000;

} // namespace

IdleDetection::IdleDetection(IdleTime &idleTime, Clock &clock, PdSettings &settings, Hooks hooks,
                             QObject *parent)
    : IdleTimer(parent)
    , m_idleTime(idleTime)
    , m_clock(clock)
    , m_settings(settings)
    , m_hooks(std::move(hooks))
{}

IdleDetection::~IdleDetection()
{
    delete m_prompt.data();
}

void IdleDetection::enableDisableIdleTimer(bool tracking)
{
    // While the prompt waits the detector stays off; the answer arms it again.
    if (hasIdlePrompt())
        return;
    if (tracking && m_settings.idleTimeoutDetection())
        startWithIdleTime(m_settings.idleTimeoutInterval());
    else
        stop();
}

void IdleDetection::stop()
{
    delete m_idleTimer;
    m_idleTimer = nullptr;
    m_idleFromDate = QDateTime();
}

void IdleDetection::startWithIdleTime(int minutes)
{
    // A threshold of 5 minutes gives 300000 ms.
    m_idleTimeMs = qint64(minutes) * 60 * 1000;
    if (!m_idleTimer) {
        m_idleTimer = new QTimer(this);
        m_idleTimer->setSingleShot(true);
        connect(m_idleTimer, &QTimer::timeout, this, &IdleDetection::onTimer);
    }
    m_idleTimer->start(int(nextInterval()));
}

qint64 IdleDetection::currentIdleMs()
{
    // A desktop that does not tell counts as busy: no prompt rather than a wrong one.
    return m_idleTime.idleMilliseconds().value_or(0);
}

qint64 IdleDetection::nextInterval()
{
    // With a 300000 ms threshold and 120000 ms already idle, the next check comes in 181000 ms;
    // once past the threshold it comes after the 1000 ms floor.
    const qint64 remaining = m_idleTimeMs - currentIdleMs() + minimumIntervalMs;
    return remaining > 0 ? remaining : minimumIntervalMs;
}

void IdleDetection::onTimer()
{
    // A timeout delivered after stop() finds no timer and does nothing.
    if (!m_idleTimer)
        return;
    // The user came back before the threshold: wait again, counting from the new idle time.
    if (currentIdleMs() < m_idleTimeMs) {
        m_idleTimer->start(int(nextInterval()));
        return;
    }
    // The idle period starts when the user went quiet, which is now minus the threshold, not when
    // the check ran.
    m_idleFromDate = m_clock.now().addMSecs(-m_idleTimeMs);
    delete m_idleTimer;
    m_idleTimer = nullptr;
    idleTimerDidBecomeIdle();
}

void IdleDetection::idleTimerDidBecomeIdle()
{
    const QDateTime idleFrom = m_idleFromDate;
    QWidget *window = m_hooks.window ? m_hooks.window() : nullptr;
    auto *prompt = new IdleTimePromptWindowController(idleFrom, m_settings, m_clock, window);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    connect(prompt, &QDialog::finished, this,
            [this, idleFrom](int action) { applyAnswer(action, idleFrom); });
    // Set before the signal, so listeners already see hasIdlePrompt() as true.
    m_prompt = prompt;
    Q_EMIT idlePromptChanged(true);
    // open() shows the prompt window-modally and returns at once; the answer arrives through
    // finished.
    prompt->open();
    prompt->raise();
    prompt->activateWindow();
}

void IdleDetection::bringPromptForward()
{
    if (!m_prompt)
        return;
    m_prompt->show();
    m_prompt->raise();
    m_prompt->activateWindow();
}

void IdleDetection::applyAnswer(int action, const QDateTime &idleFrom)
{
    // Cleared first: while m_prompt is set, enableDisableIdleTimer below would return without
    // arming.
    m_prompt = nullptr;
    ActivityManager *manager = m_hooks.activityManager ? m_hooks.activityManager() : nullptr;
    // Action 0 leaves the activity as it is.
    if (action != 0 && manager && manager->isTracking()) {
        if (m_hooks.beforeApplyingAnswer)
            m_hooks.beforeApplyingAnswer();
        manager->stopCurrentActivityAt(idleFrom, action == PdSettings::IdleSubtractAndContinue);
    }
    Q_EMIT idlePromptChanged(false);
    // Re-armed from the state after the answer, which may have ended tracking.
    enableDisableIdleTimer(manager && manager->isTracking());
}
