#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class ComputerEventSettings;
class NotificationSettings;

// The settings whose memory is an object of their own: the two notifications and the four computer
// events. Each field of those objects is a key of the settings table; every change of a field is
// announced with fieldChanged(), and `fromFile` tells whether it came from the settings file (which then
// holds it already) or from the user.
class SettingsObjectFields : public QObject
{
    Q_OBJECT

public:
    explicit SettingsObjectFields(QObject *parent = nullptr);

    NotificationSettings *notTrackingNotification() const { return m_notTrackingNotification; }
    NotificationSettings *reminderNotification() const { return m_reminderNotification; }
    ComputerEventSettings *eventSleepSettings() const { return m_eventSleepSettings; }
    ComputerEventSettings *eventScreenSleepSettings() const { return m_eventScreenSleepSettings; }
    ComputerEventSettings *eventScreensaverSettings() const { return m_eventScreensaverSettings; }
    ComputerEventSettings *eventScreenLockedSettings() const { return m_eventScreenLockedSettings; }

    bool contains(const QString &key) const { return m_fields.contains(key); }
    // The field's value; invalid for a key that is no field.
    QVariant value(const QString &key) const;
    // Sets a field as the user does: the change is announced with `fromFile` false.
    void setValue(const QString &key, const QVariant &typed);
    // Sets a field to the value the settings file holds.
    void applyFromFile(const QString &key, const QVariant &typed);

Q_SIGNALS:
    void fieldChanged(const QString &key, const QVariant &value, bool fromFile);

private:
    struct Field
    {
        std::function<QVariant()> get;
        std::function<void(const QVariant &)> set;
    };

    void observeNotification(NotificationSettings *notification, const QString &keyPrefix);
    void observeComputerEvent(ComputerEventSettings *event, const QString &keyPrefix);
    void addField(const QString &key, std::function<QVariant()> get,
                  std::function<void(const QVariant &)> set);
    void announce(const QString &key, const QVariant &value);

    NotificationSettings *m_notTrackingNotification;
    NotificationSettings *m_reminderNotification;
    ComputerEventSettings *m_eventSleepSettings;
    ComputerEventSettings *m_eventScreenSleepSettings;
    ComputerEventSettings *m_eventScreensaverSettings;
    ComputerEventSettings *m_eventScreenLockedSettings;
    QHash<QString, Field> m_fields;
    // Set while values read from the file are handed to the objects.
    bool m_applyingFile = false;
};
