/*
 * Builds the program's notification texts and passes them to the shared Notifications object, with
 * the product name as title. Every show method funnels through showNotification, which drops the
 * request unless the caller's type equals enabledType. showNotificationWithMessage passes
 * enabledType itself, so its message is delivered whatever the setting.
 */
#include "platform/PdUserNotificationService.h"

#include "platform/Notifications.h"

#include <QCoreApplication>

PdUserNotificationService::PdUserNotificationService(Notifications &notifications)
    : m_notifications(notifications)
{}

QString PdUserNotificationService::productName()
{
    // The title is not translated, unlike the body texts.
    return QStringLiteral("Pendulo");
}

QString PdUserNotificationService::activityReminderText(const QString &activity)
{
    // The activity text replaces %1 in the translated sentence.
    return QCoreApplication::translate("PdUserNotificationService", "Are you still working on: %1")
        .arg(activity);
}

QString PdUserNotificationService::notTrackingText()
{
    return QCoreApplication::translate("PdUserNotificationService", "Are you working on something?");
}

QString PdUserNotificationService::previewText()
{
    return QCoreApplication::translate("PdUserNotificationService", "Notification preview");
}

void PdUserNotificationService::showNotification(int type, const QString &text)
{
    // Any other type is dropped without a trace or a return value.
    if (type == enabledType)
        m_notifications.show(productName(), text);
}

void PdUserNotificationService::showActivityReminderNotification(int type, const QString &activityText)
{
    showNotification(type, activityReminderText(activityText));
}

void PdUserNotificationService::showNotTrackingNotification(int type)
{
    showNotification(type, notTrackingText());
}

void PdUserNotificationService::showPreviewNotification(int type)
{
    showNotification(type, previewText());
}

void PdUserNotificationService::showNotificationWithMessage(const QString &message)
{
    showNotification(enabledType, message);
}
