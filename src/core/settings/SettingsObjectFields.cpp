/*
 * Maps flat settings keys onto the six settings objects this class owns, so callers can read, set
 * and observe their fields by key. The constructor registers a getter and setter per field in
 * m_fields, under a key made of a prefix and a suffix, and connects each field's change signal to
 * announce(). setValue() and applyFromFile() both go through the stored setter. When the object
 * reports a change, announce() forwards it as fieldChanged() with the current m_applyingFile flag,
 * which lets listeners tell a value read from the file from one set by the user.
 */
#include "core/settings/SettingsObjectFields.h"

#include "core/settings/ComputerEventSettings.h"
#include "core/settings/NotificationSettings.h"
#include "core/settings/SettingDescriptions.h"

#include <QScopedValueRollback>

namespace Keys = SettingDescriptions;

// Each object is created as a child of this one, so it lives exactly as long as this object and
// the raw pointers captured by the field lambdas stay valid.
SettingsObjectFields::SettingsObjectFields(QObject *parent)
    : QObject(parent)
    , m_notTrackingNotification(new NotificationSettings(this))
    , m_reminderNotification(new NotificationSettings(this))
    , m_eventSleepSettings(new ComputerEventSettings(ComputerEventSettings::ComputerSleep, this))
    , m_eventScreenSleepSettings(new ComputerEventSettings(ComputerEventSettings::ScreenSleep, this))
    , m_eventScreensaverSettings(new ComputerEventSettings(ComputerEventSettings::Screensaver, this))
    , m_eventScreenLockedSettings(new ComputerEventSettings(ComputerEventSettings::ScreenLocked, this))
{
    // The prefixes here, joined with the suffixes of SettingDescriptions, form the table keys,
    // e.g. "notTrackingNotification" + "Interval" gives "notTrackingNotificationInterval".
    observeNotification(m_notTrackingNotification, QStringLiteral("notTrackingNotification"));
    observeNotification(m_reminderNotification, QStringLiteral("reminderNotification"));
    observeComputerEvent(m_eventSleepSettings, QStringLiteral("eventSleep"));
    observeComputerEvent(m_eventScreenSleepSettings, QStringLiteral("eventScreenSleep"));
    observeComputerEvent(m_eventScreensaverSettings, QStringLiteral("eventScreensaver"));
    observeComputerEvent(m_eventScreenLockedSettings, QStringLiteral("eventScreenLocked"));
}

// An unknown key gives an invalid QVariant, which callers can tell apart from any field value
// because every getter wraps a valid int or bool.
QVariant SettingsObjectFields::value(const QString &key) const
{
    const auto field = m_fields.constFind(key);
    return field != m_fields.cend() ? field->get() : QVariant();
}

// A key that is no field is ignored. The setter converts with toInt() or toBool(), so a value of
// another type is coerced rather than rejected; e.g. the text "1" becomes true.
void SettingsObjectFields::setValue(const QString &key, const QVariant &typed)
{
    if (const auto field = m_fields.constFind(key); field != m_fields.cend())
        field->set(typed);
}

void SettingsObjectFields::applyFromFile(const QString &key, const QVariant &typed)
{
    // The rollback restores the previous value of m_applyingFile on return, even when calls nest,
    // so only announcements raised inside this setValue() carry fromFile true.
    const QScopedValueRollback applying(m_applyingFile, true);
    setValue(key, typed);
}

void SettingsObjectFields::addField(const QString &key, std::function<QVariant()> get,
                                    std::function<void(const QVariant &)> set)
{
    // A second registration under the same key replaces the first, as QHash::insert overwrites.
    m_fields.insert(key, Field{std::move(get), std::move(set)});
}

void SettingsObjectFields::announce(const QString &key, const QVariant &value)
{
    // The flag is read at emission time, so a change counts as fromFile only when the object emits
    // its signal before the setter in applyFromFile() returns.
    Q_EMIT fieldChanged(key, value, m_applyingFile);
}

// The four keys are computed once and captured by value in both the field lambdas and the signal
// lambdas, so reading, writing and announcing all use the same string.
void SettingsObjectFields::observeNotification(NotificationSettings *notification, const QString &keyPrefix)
{
    const QString intervalKey = keyPrefix + Keys::IntervalSuffix;
    const QString displayKey = keyPrefix + Keys::DisplayNotificationSuffix;
    const QString bounceKey = keyPrefix + Keys::BounceDockSuffix;
    const QString repeatKey = keyPrefix + Keys::BounceDockRepeatSuffix;
    addField(
        intervalKey, [notification] { return QVariant(notification->interval()); },
        [notification](const QVariant &v) { notification->setInterval(v.toInt()); });
    addField(
        displayKey, [notification] { return QVariant(notification->displayNotification()); },
        [notification](const QVariant &v) { notification->setDisplayNotification(v.toBool()); });
    addField(
        bounceKey, [notification] { return QVariant(notification->bounceDock()); },
        [notification](const QVariant &v) { notification->setBounceDock(v.toBool()); });
    addField(
        repeatKey, [notification] { return QVariant(notification->bounceDockRepeat()); },
        [notification](const QVariant &v) { notification->setBounceDockRepeat(v.toBool()); });

    // These connections use this object as context, so they end when it is destroyed; the int or
    // bool argument is wrapped as the announced QVariant.
    connect(notification, &NotificationSettings::intervalChanged, this,
            [this, intervalKey](int minutes) { announce(intervalKey, minutes); });
    connect(notification, &NotificationSettings::displayNotificationChanged, this,
            [this, displayKey](bool on) { announce(displayKey, on); });
    connect(notification, &NotificationSettings::bounceDockChanged, this,
            [this, bounceKey](bool on) { announce(bounceKey, on); });
    connect(notification, &NotificationSettings::bounceDockRepeatChanged, this,
            [this, repeatKey](bool on) { announce(repeatKey, on); });
}

// Same pattern as observeNotification() with two boolean fields, e.g. prefix "eventSleep" gives
// "eventSleepStopTracking" and "eventSleepResumeTracking".
void SettingsObjectFields::observeComputerEvent(ComputerEventSettings *event, const QString &keyPrefix)
{
    const QString stopKey = keyPrefix + Keys::StopTrackingSuffix;
    const QString resumeKey = keyPrefix + Keys::ResumeTrackingSuffix;
    addField(
        stopKey, [event] { return QVariant(event->stopTracking()); },
        [event](const QVariant &v) { event->setStopTracking(v.toBool()); });
    addField(
        resumeKey, [event] { return QVariant(event->resumeTracking()); },
        [event](const QVariant &v) { event->setResumeTracking(v.toBool()); });
    connect(event, &ComputerEventSettings::stopTrackingChanged, this,
            [this, stopKey](bool on) { announce(stopKey, on); });
    connect(event, &ComputerEventSettings::resumeTrackingChanged, this,
            [this, resumeKey](bool on) { announce(resumeKey, on); });
}
