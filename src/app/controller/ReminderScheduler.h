#pragma once

#include "app/controller/Reminders.h"

#include <QObject>

#include <functional>

class ActivityManager;
class Attention;
class NotificationSettings;
class PdSettings;
class PdUserNotificationService;
class QTimer;

// The reminders: one repeating timer for the current tracking state (the activity reminder while an
// activity runs, the not-tracking reminder otherwise), re-armed by every start, stop, update and change
// of the interval in force, so the first reminder comes one full interval later. A reminder does nothing
// while the main window is the active one; otherwise it shows a notification and asks for attention,
// once or until the program is activated, as the reminder's settings say.
class ReminderScheduler final : public QObject, public Reminders
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<ActivityManager *()> activityManager;
        std::function<bool()> mainWindowIsActive;
    };

    ReminderScheduler(PdSettings &settings, PdUserNotificationService &notifications, Attention *attention,
                      Hooks hooks, QObject *parent = nullptr);

    void setAttention(Attention *attention) { m_attention = attention; }

    void setBuggingTimer(bool tracking) override;
    void stopDockBouncing() override;
    void applicationWillBecomeActive() override;

    void stopBuggingTimer();
    // One reminder.
    void performBugging();

    QTimer *buggingTimer() const { return m_buggingTimer; }
    // The open repeating attention request; -1 when none.
    qint64 bouncerUserRequest() const { return m_bouncerUserRequest; }

private:
    bool isTracking() const;
    NotificationSettings *configuration(bool tracking) const;

    PdSettings &m_settings;
    PdUserNotificationService &m_notifications;
    Attention *m_attention;
    Hooks m_hooks;
    QTimer *m_buggingTimer = nullptr;
    qint64 m_bouncerUserRequest = -1;
};
