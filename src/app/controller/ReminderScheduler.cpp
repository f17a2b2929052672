/*
 * Runs one repeating reminder timer whose settings depend on the tracking state: the tracking
 * reminder or the not-tracking one. Each tick, unless the main window is active, shows the
 * notification for the state at that moment and may request the user's attention. The number of a
 * repeating request is kept so that stopDockBouncing can cancel it.
 */
#include "app/controller/ReminderScheduler.h"

#include "core/entities/Activity.h"
#include "core/settings/NotificationSettings.h"
#include "core/settings/PdSettings.h"
#include "core/tracking/ActivityManager.h"
#include "platform/Attention.h"
#include "platform/PdUserNotificationService.h"

#include <QTimer>

ReminderScheduler::ReminderScheduler(PdSettings &settings, PdUserNotificationService &notifications,
                                     Attention *attention, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_notifications(notifications)
    , m_attention(attention)
    , m_hooks(std::move(hooks))
{}

NotificationSettings *ReminderScheduler::configuration(bool tracking) const
{
    return tracking ? m_settings.reminderNotification() : m_settings.notTrackingNotification();
}

bool ReminderScheduler::isTracking() const
{
    const ActivityManager *manager = m_hooks.activityManager ? m_hooks.activityManager() : nullptr;
    return manager && manager->isTracking();
}

void ReminderScheduler::setBuggingTimer(bool tracking)
{
    // Removing the old timer first keeps at most one timer, and a disabled reminder leaves none.
    stopBuggingTimer();
    const NotificationSettings *reminder = configuration(tracking);
    if (!reminder->enabled())
        return;
    m_buggingTimer = new QTimer(this);
    // The interval is set in minutes: 15 gives 900000 ms.
    m_buggingTimer->setInterval(reminder->interval() * 60 * 1000);
    connect(m_buggingTimer, &QTimer::timeout, this, &ReminderScheduler::performBugging);
    m_buggingTimer->start();
}

void ReminderScheduler::stopBuggingTimer()
{
    delete m_buggingTimer;
    m_buggingTimer = nullptr;
}

void ReminderScheduler::performBugging()
{
    if (m_hooks.mainWindowIsActive && m_hooks.mainWindowIsActive())
        return;
    // The state is read again at each tick, so the configuration used here can differ from the one
    // that set the interval.
    const bool tracking = isTracking();
    const NotificationSettings *reminder = configuration(tracking);

    if (reminder->displayNotification()) {
        const int type = m_settings.appNotificationType();
        if (tracking)
            m_notifications.showActivityReminderNotification(
                type, m_hooks.activityManager()->currentActivity()->text());
        else
            m_notifications.showNotTrackingNotification(type);
    }
    if (!reminder->bounceDock() || !m_attention)
        return;
    if (reminder->bounceDockRepeat()) {
        // A request still open goes first, so that none is left behind without its number.
        stopDockBouncing();
        m_bouncerUserRequest = m_attention->requestAttention(Attention::Kind::UntilActivated);
    } else {
        // A one-off request keeps no number, so there is nothing to cancel later.
        m_bouncerUserRequest = -1;
        m_attention->requestAttention(Attention::Kind::Once);
    }
}

void ReminderScheduler::stopDockBouncing()
{
    // -1 means no repeating request is open.
    if (m_bouncerUserRequest == -1)
        return;
    if (m_attention)
        m_attention->cancelAttentionRequest(m_bouncerUserRequest);
    m_bouncerUserRequest = -1;
}

void ReminderScheduler::applicationWillBecomeActive()
{
    // Forgets the number without cancelling, so a later stopDockBouncing makes no cancel call.
    m_bouncerUserRequest = -1;
}
