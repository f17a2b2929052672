/*
 * Setters for one reminder's options. Each returns early when the value is unchanged, so a signal
 * fires only on a real change. Fields that feed enabled() change inside changeAffectingEnabled,
 * which compares enabled() before and after and emits enabledChanged only when it flips.
 */
#include "core/settings/NotificationSettings.h"

#include <algorithm>

NotificationSettings::NotificationSettings(QObject *parent)
    : QObject(parent)
{}

template <typename Change> void NotificationSettings::changeAffectingEnabled(Change change)
{
    const bool wasEnabled = enabled();
    change();
    if (enabled() != wasEnabled)
        Q_EMIT enabledChanged(enabled());
}

void NotificationSettings::setInterval(int minutes)
{
    // Example: 0 becomes 1 and 500 becomes 120; the comparison runs after clamping, so
    // setInterval(500) while already at 120 emits nothing.
    const int clamped = std::clamp(minutes, MinInterval, MaxInterval);
    if (clamped == m_interval)
        return;
    changeAffectingEnabled([&] { m_interval = clamped; });
    Q_EMIT intervalChanged(m_interval);
}

void NotificationSettings::setDisplayNotification(bool on)
{
    if (on == m_displayNotification)
        return;
    changeAffectingEnabled([&] { m_displayNotification = on; });
    Q_EMIT displayNotificationChanged(on);
}

void NotificationSettings::setBounceDock(bool on)
{
    if (on == m_bounceDock)
        return;
    changeAffectingEnabled([&] { m_bounceDock = on; });
    Q_EMIT bounceDockChanged(on);
}

void NotificationSettings::setBounceDockRepeat(bool on)
{
    if (on == m_bounceDockRepeat)
        return;
    m_bounceDockRepeat = on;
    Q_EMIT bounceDockRepeatChanged(on);
}
