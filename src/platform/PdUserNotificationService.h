#pragma once

#include <QString>

class Notifications;

// The program's notifications with their texts, delivered only when the user's notification switch
// (the `appNotificationType` setting) is 2, "Enabled". A click on any of them is reported by the
// Notifications object underneath.
class PdUserNotificationService
{
public:
    static constexpr int enabledType = 2;

    explicit PdUserNotificationService(Notifications &notifications);

    static QString productName();                                 // "Pendulo"
    static QString activityReminderText(const QString &activity); // "Are you still working on: %@"
    static QString notTrackingText();                             // "Are you working on something?"
    static QString previewText();                                 // "Notification preview"

    // Delivers `text` when `type` is 2; any other type delivers nothing.
    void showNotification(int type, const QString &text);
    void showActivityReminderNotification(int type, const QString &activityText);
    void showNotTrackingNotification(int type);
    void showPreviewNotification(int type);
    // Delivered whatever the user's switch says.
    void showNotificationWithMessage(const QString &message);

    Notifications &notifications() const { return m_notifications; }

private:
    Notifications &m_notifications;
};
