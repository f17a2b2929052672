/*
 * Keeps the user's preferences in a settings file behind typed accessors, driven by the table of
 * setting descriptions. Each key is served from one of three places: the notification and
 * computer-event objects, a memory hash of values read at creation, or the file at each access.
 * Setters funnel into store(), which normalises, writes the file and announces a change; keys with
 * behaviour (login item, notification type, hot key pair) pass through their own code first. The
 * constructor converts old keys, loads creation values and then snapshots the file, and
 * reloadFile() takes each key's before-and-now change from the reread file to refresh memory and
 * announce differences.
 */
#include "core/settings/PdSettings.h"
#include "platform/Logging.h"

#include "core/settings/SettingDescription.h"
#include "core/settings/SettingDescriptions.h"
#include "core/settings/SettingsFileWatcher.h"
#include "core/settings/SettingsObjectFields.h"
#include "core/settings/SettingsStorage.h"
#include "core/settings/SyncMethodUpgrade.h"
#include "platform/LoginItem.h"

#include <QLoggingCategory>
#include <QMutexLocker>

namespace {

using ReadAt = SettingDescription::ReadAt;
using Form = SettingDescription::Form;
namespace Keys = SettingDescriptions;

// Used only for keys the caller knows are in the table; a missing key trips the assertion, whose
// message is the key.
const SettingDescription &describe(const QString &key)
{
    const SettingDescription *description = SettingDescriptions::find(key);
    Q_ASSERT_X(description, "PdSettings", qPrintable(key));
    return *description;
}

bool isHotKey(const QString &key)
{
    return key == Keys::GlobalHotKeyCode || key == Keys::GlobalHotKeyFlags;
}

// A setting that "none" removes from the file rather than storing an empty value.
bool removedWhenNone(const SettingDescription &description, const QVariant &typed)
{
    // Keys with a default are always written, never removed. A text counts as none only when it is
    // a null string, so an empty but non-null text is stored; a date counts as none when invalid;
    // other forms are never removed.
    if (description.defaultValue.isValid())
        return false;
    if (description.form == Form::Text)
        return typed.toString().isNull();
    if (description.form == Form::Date)
        return !typed.toDateTime().isValid();
    return false;
}

} // namespace

PdSettings::PdSettings(QSettings *store, QObject *parent)
    : PdSettings(store, Platform{}, parent)
{}

PdSettings::PdSettings(QSettings *store, const Platform &platform, QObject *parent)
    : QObject(parent)
    , m_file(std::make_unique<SettingsStorage>(store))
    , m_platform(platform)
    , m_objectFields(new SettingsObjectFields(this))
{
    // Connected before anything is read, so any fieldChanged emitted while creation values are
    // applied already reaches objectFieldChanged.
    connect(m_objectFields, &SettingsObjectFields::fieldChanged, this, &PdSettings::objectFieldChanged);
    // Old keys are converted before any read, so creation values and object fields see the current
    // key names.
    m_file->convertOldKeys();
    readCreationValues();
    // Runs last, after the conversion and any write-back made while reading creation values.
    m_file->snapshot();
}

PdSettings::~PdSettings() = default;

// ---- Creation ----

void PdSettings::readCreationValues()
{
    // Only creation keys are read here; the others are read from the file on each call to value().
    for (const SettingDescription &description : SettingDescriptions::all()) {
        if (description.readAt != ReadAt::Creation)
            continue;
        const QVariant typed = description.normalised(m_file->storedValue(description.key));
        if (m_objectFields->contains(description.key)) {
            // The same call reloadFile() uses for object fields changed in the file.
            m_objectFields->applyFromFile(description.key, typed);
        } else if (description.setterWritesOnlyChanges) {
            // Through the setter from a zero in memory, so that a value out of range is normalised and a
            // normalised value other than zero is written back (a fresh file gets "appearance").
            m_creationValues.insert(description.key, 0);
            // If such a key is startAtLogin or the notification type, setValue routes it through
            // its behaviour setter, so the login item or the availability rule applies at creation
            // too. Nothing outside can be connected to this object yet, so the announcements made
            // here reach no one.
            setValue(description.key, typed);
        } else {
            // Other creation keys are kept as read, without any write-back.
            m_creationValues.insert(description.key, typed);
        }
    }
}

// The objects are the memory of their keys: every change the user makes through them is stored at once.
void PdSettings::objectFieldChanged(const QString &key, const QVariant &value, bool fromFile)
{
    // A value that came from the file is in the file already.
    if (!fromFile)
        m_file->writeValue(key, describe(key).storedForm(value));
    // Emitted for changes from the file as well, so object fields changed by another program are
    // announced through this path.
    Q_EMIT changed(key);
}

// ---- Any setting of the table ----

QVariant PdSettings::value(const QString &key) const
{
    const SettingDescription *description = SettingDescriptions::find(key);
    if (!description)
        return {};
    // Object fields are checked before readAt, so a key held by an object is never looked up in
    // m_creationValues.
    if (m_objectFields->contains(key))
        return m_objectFields->value(key);
    // Memory only; after creation the file is consulted for these keys only by reloadFile().
    if (description->readAt == ReadAt::Creation)
        return m_creationValues.value(key);
    return accessValue(*description);
}

QVariant PdSettings::accessValue(const SettingDescription &description) const
{
    // OneZero booleans go through the cached "1"/"0" reader with the description's default as
    // fallback; every other form is read from the file and normalised on each call.
    if (description.form == Form::OneZero)
        return boolForKey(description.key, description.defaultValue.toBool());
    return description.normalised(m_file->accessValue(description.key));
}

void PdSettings::setValue(const QString &key, const QVariant &typed)
{
    const SettingDescription *description = SettingDescriptions::find(key);
    // Hot key halves are refused here; setGlobalHotKey() writes both halves together.
    if (!description || isHotKey(key))
        return;
    if (m_objectFields->contains(key)) {
        // Numbers are normalised before they reach the object; other values are passed as given.
        m_objectFields->setValue(key, description->isNumber() ? description->normalised(typed) : typed);
        return;
    }
    // These two keys need their behaviour (the login item, the availability rule) and do not go
    // straight to store().
    if (key == Keys::StartAtLogin)
        setStartAtLogin(typed.toBool());
    else if (key == Keys::NotificationType)
        setAppNotificationType(typed.toInt());
    else
        store(key, typed);
}

void PdSettings::store(const QString &key, const QVariant &requested)
{
    const SettingDescription &description = describe(key);
    QVariant typed = requested;
    if (description.isNumber()) {
        const auto number = SettingDescription::integerValue(requested);
        // With setterIgnoresOutside, a request that is not an integer or not allowed returns
        // before any write or signal; otherwise the number is normalised and stored in that form.
        if (description.setterIgnoresOutside && !(number && description.allows(*number)))
            return;
        typed = description.normalised(requested);
    } else if (description.isBoolean()) {
        // Booleans are coerced with toBool(), so the comparison below sees a bool whatever type
        // was passed.
        typed = requested.toBool();
    }
    // Read through value(), so for a creation key this is the memory copy, not the file.
    const QVariant previous = value(key);
    // Only keys marked setterWritesOnlyChanges skip an unchanged write; the others are rewritten
    // every time but still announced only on a change.
    if (description.setterWritesOnlyChanges && previous == typed)
        return;
    // Memory is updated before the file and the announcement, so observers reading value() in
    // their slots see the new value.
    if (description.readAt == ReadAt::Creation)
        m_creationValues.insert(key, typed);
    if (removedWhenNone(description, typed))
        m_file->removeKeys({key});
    else
        m_file->writeValue(key, description.storedForm(typed));
    // Drops the cached "1"/"0" reading so the next boolForKey() reads the new text.
    if (description.form == Form::OneZero)
        m_file->forgetBool(key);
    if (previous != typed)
        announce(key, typed);
}

void PdSettings::announce(const QString &key, const QVariant &value)
{
    // changed(key) always comes first, then at most one key-specific signal; both idle keys share
    // idleDetectionChanged, which carries this object rather than a value.
    Q_EMIT changed(key);
    if (key == Keys::Appearance)
        Q_EMIT appAppearanceChanged(value.toInt());
    else if (key == Keys::StatusbarType)
        Q_EMIT appStatusbarTypeChanged(value.toInt());
    else if (key == Keys::NotificationType)
        Q_EMIT appNotificationTypeChanged(value.toInt());
    else if (key == Keys::StartAtLogin)
        Q_EMIT startAtLoginChanged(value.toBool());
    else if (key == Keys::IdleDetectionEnabled || key == Keys::IdleDetectionTimeout)
        Q_EMIT idleDetectionChanged(this);
    else if (key == Keys::SyncMethod)
        Q_EMIT syncMethodChanged(value.toInt());
    else if (key == Keys::DropboxSyncInterval)
        Q_EMIT dropboxSyncIntervalChanged(value.toInt());
}

// ---- Changes made by other programs ----

void PdSettings::watchFile()
{
    // Runs at most once, and not at all when the store has no file name.
    if (m_fileWatcher || m_file->fileName().isEmpty())
        return;
    m_fileWatcher = new SettingsFileWatcher(m_file->fileName(), this);
    connect(m_fileWatcher, &SettingsFileWatcher::changed, this, &PdSettings::reloadFile);
}

// The value a key read at creation takes from the file, with the rules its setter applies.
QVariant PdSettings::fileValueOnReload(const SettingDescription &description, const QVariant &stored) const
{
    const QVariant typed = description.normalised(stored);
    // Example: a file edit to notification type 2 reads as 0 when the desktop has no user
    // notifications, the result setAppNotificationType(2) would store; other keys are only
    // normalised.
    if (description.key == Keys::NotificationType)
        return availableNotificationType(typed.toInt());
    return typed;
}

void PdSettings::reloadFile()
{
    // Reread first so the changes taken below reflect the current file contents.
    m_file->reread();
    bool hotKeyChanged = false;
    for (const SettingDescription &description : SettingDescriptions::all()) {
        const QString &key = description.key;
        const std::optional<SettingsStorage::Change> change = m_file->takeChange(key);
        // Keys with no change from takeChange are skipped.
        if (!change)
            continue;
        const auto &[before, now] = *change;
        if (m_objectFields->contains(key)) {
            // The object announces the change, and its observers react.
            m_objectFields->applyFromFile(key, description.normalised(now));
        } else if (description.readAt == ReadAt::Creation) {
            const QVariant typed = fileValueOnReload(description, now);
            // Two stored forms that normalise to the value already in memory cause no
            // announcement.
            if (typed == m_creationValues.value(key))
                continue;
            m_creationValues.insert(key, typed);
            // Hot key halves only set a flag, so globalHotKeyChanged fires once after the loop
            // even when both code and flags changed.
            hotKeyChanged = hotKeyChanged || isHotKey(key);
            announce(key, typed);
        } else {
            // Access keys are not kept in memory; only the "1"/"0" cache needs dropping.
            m_file->forgetBool(key);
            const QVariant defaultValue = m_file->registeredDefault(key);
            // Both sides substitute the registered default for an absent value before normalising.
            // Example: default 15, before absent, now "15": both read 15 and nothing is announced.
            const auto read = [&](const QVariant &stored) {
                return description.normalised(stored.isValid() ? stored : defaultValue);
            };
            if (read(before) != read(now))
                announce(key, read(now));
        }
    }
    if (hotKeyChanged)
        Q_EMIT globalHotKeyChanged();
}

// ---- Values read at creation ----

int PdSettings::appAppearance() const
{
    return value(Keys::Appearance).toInt();
}

void PdSettings::setAppAppearance(int appearance)
{
    store(Keys::Appearance, appearance);
}

int PdSettings::appStatusbarType() const
{
    return value(Keys::StatusbarType).toInt();
}

void PdSettings::setAppStatusbarType(int type)
{
    store(Keys::StatusbarType, type);
}

int PdSettings::appNotificationType() const
{
    return value(Keys::NotificationType).toInt();
}

int PdSettings::availableNotificationType(int type) const
{
    // 0 stays 0; any other request becomes 2 when user notifications are available and 0
    // otherwise. Example: 5 gives 2 with notifications, 0 without.
    if (type == NotificationsDisabled)
        return NotificationsDisabled;
    return userNotificationsAvailable() ? NotificationsEnabled : NotificationsDisabled;
}

void PdSettings::setAppNotificationType(int type)
{
    store(Keys::NotificationType, availableNotificationType(type));
}

bool PdSettings::startAtLogin() const
{
    return value(Keys::StartAtLogin).toBool();
}

void PdSettings::setStartAtLogin(bool on)
{
    // Without a login item the request counts as refused, the same as setEnabled returning false.
    const bool registered =
        m_platform.loginItem && m_platform.loginItem->setEnabled(LoginHelperIdentifier, on);
    if (registered) {
        // Only a successful registration reaches store(), which updates memory and announces.
        store(Keys::StartAtLogin, on);
        return;
    }
    // Example: on refused while the value is off writes true to the file only, and memory and
    // signals keep reporting off; refused while on writes nothing.
    qCWarning(lcSettings) << "The login item could not be" << (on ? "registered" : "removed");
    // While off, the wish is kept in the store so that the next launch tries again.
    if (!startAtLogin())
        m_file->writeValue(Keys::StartAtLogin, on);
}

std::optional<PdSettings::GlobalHotKey> PdSettings::globalHotKey() const
{
    const QVariant code = m_creationValues.value(Keys::GlobalHotKeyCode);
    const QVariant flags = m_creationValues.value(Keys::GlobalHotKeyFlags);
    // Read from memory only; both halves must be valid, so a half-stored pair counts as no hot
    // key.
    if (!code.isValid() || !flags.isValid())
        return std::nullopt;
    return GlobalHotKey{code.toLongLong(), flags.toLongLong()};
}

void PdSettings::setGlobalHotKey(const std::optional<GlobalHotKey> &hotKey)
{
    // Compared before memory is overwritten. The file is written even when the key is unchanged,
    // but signals fire only on a change.
    const bool changedKey = hotKey != globalHotKey();
    const QVariant code = hotKey ? QVariant(hotKey->keyCode) : QVariant();
    const QVariant flags = hotKey ? QVariant(hotKey->modifierFlags) : QVariant();
    m_creationValues.insert(Keys::GlobalHotKeyCode, code);
    m_creationValues.insert(Keys::GlobalHotKeyFlags, flags);
    // Both halves are written in one call, or removed in one call.
    if (hotKey)
        m_file->writeValues({{Keys::GlobalHotKeyFlags, flags}, {Keys::GlobalHotKeyCode, code}});
    else
        m_file->removeKeys({Keys::GlobalHotKeyFlags, Keys::GlobalHotKeyCode});
    if (!changedKey)
        return;
    Q_EMIT changed(Keys::GlobalHotKeyCode);
    Q_EMIT changed(Keys::GlobalHotKeyFlags);
    Q_EMIT globalHotKeyChanged();
}

double PdSettings::reportWindowSidebarWidth() const
{
    // An absent or unconvertible value yields a default-constructed SidebarGeometry.
    return value(Keys::ReportWindowSidebar).value<SidebarGeometry>().width;
}

bool PdSettings::reportWindowSidebarCollapsed() const
{
    return value(Keys::ReportWindowSidebar).value<SidebarGeometry>().collapsed;
}

void PdSettings::setReportWindowSidebarCollapsed(bool collapsed, double width)
{
    // Width and collapsed state form one stored value, so the width passed here replaces the
    // stored width even when only collapsed changes.
    store(Keys::ReportWindowSidebar, QVariant::fromValue(SidebarGeometry{width, collapsed}));
}

// ---- Values read at each access ----

// Export formats: raw values for the export layer, which owns their stored form.
QVariant PdSettings::exportFormatValue(const QString &key) const
{
    // Any other key gives an invalid QVariant here and is ignored by the setter, so these
    // accessors cannot reach other settings.
    if (key != CsvRowFormatKey && key != XmlPropertiesKey)
        return QVariant();
    return value(key);
}

void PdSettings::setExportFormatValue(const QString &key, const QVariant &value)
{
    if (key != CsvRowFormatKey && key != XmlPropertiesKey)
        return;
    store(key, value);
}

bool PdSettings::idleTimeoutDetection() const
{
    return value(Keys::IdleDetectionEnabled).toBool();
}

void PdSettings::setIdleTimeoutDetection(bool on)
{
    store(Keys::IdleDetectionEnabled, on);
}

int PdSettings::idleTimeoutInterval() const
{
    return value(Keys::IdleDetectionTimeout).toInt();
}

void PdSettings::setIdleTimeoutInterval(int minutes)
{
    store(Keys::IdleDetectionTimeout, minutes);
}

int PdSettings::syncMethod() const
{
    return value(Keys::SyncMethod).toInt();
}

void PdSettings::setSyncMethod(int method)
{
    store(Keys::SyncMethod, method);
}

int PdSettings::dropboxSyncInterval() const
{
    return value(Keys::DropboxSyncInterval).toInt();
}

void PdSettings::setDropboxSyncInterval(int interval)
{
    store(Keys::DropboxSyncInterval, interval);
}

void PdSettings::setDropboxConnectedAccountName(const QString &name, const QString &accountID)
{
    // Each half is stored on its own, with its own announcement and its own removal rule.
    store(QStringLiteral("dropbox_account_name"), name);
    store(QStringLiteral("dropbox_account_id"), accountID);
}

// ---- Memory only ----

QDateTime PdSettings::lastSyncTime() const
{
    // The mutex lets any thread read and set this value; it is never written to the file.
    QMutexLocker locker(&m_lastSyncTimeMutex);
    return m_lastSyncTime;
}

void PdSettings::setLastSyncTime(const QDateTime &time)
{
    QMutexLocker locker(&m_lastSyncTimeMutex);
    m_lastSyncTime = time;
}

// ---- "1"/"0" booleans ----

bool PdSettings::boolForKey(const QString &key, bool defaultValue) const
{
    return m_file->boolForKey(key, defaultValue);
}

void PdSettings::setBoolValue(bool value, const QString &key)
{
    // Described OneZero keys go through store() for normalisation and announcement.
    if (const SettingDescription *description = SettingDescriptions::find(key);
        description && description->form == Form::OneZero) {
        store(key, value);
        return;
    }
    // Other keys are written raw, without announcement; dropping the cache makes the next
    // boolForKey() read the new text.
    m_file->writeValue(key, value ? QStringLiteral("1") : QStringLiteral("0"));
    m_file->forgetBool(key);
}

// ---- Registered defaults ----

void PdSettings::registerDefaults(const QVariantMap &defaults)
{
    m_file->registerDefaults(defaults);
}

bool PdSettings::registerDefaultsResource()
{
    const QVariantMap defaults = defaultsResource();
    registerDefaults(defaults);
    // Registers even an empty map; the result only reports whether the shipped defaults held
    // anything.
    return !defaults.isEmpty();
}

QVariantMap PdSettings::defaultsResource()
{
    return SettingDescriptions::shippedDefaults();
}

// ---- Upgrade ----

bool PdSettings::needsUpgrade() const
{
    return SyncMethodUpgrade::needed(*m_file);
}

void PdSettings::upgrade(Keychain &keychain)
{
    // Returns before the keychain is touched when no upgrade is due.
    if (!needsUpgrade())
        return;
    const bool connected = SyncMethodUpgrade::choosesDropbox(*m_file, keychain);
    qCInfo(lcSettings) << "Upgrading settings: sync method" << (connected ? "Dropbox" : "none");
    // Goes through the normal setter, so store() applies its rules and syncMethodChanged fires
    // when the value differs.
    setSyncMethod(connected ? SyncDropbox : SyncNone);
}

bool PdSettings::hasDropboxTraces() const
{
    return SyncMethodUpgrade::hasDropboxTraces(*m_file);
}

bool PdSettings::keychainHoldsDropboxAccount(Keychain &keychain)
{
    return SyncMethodUpgrade::keychainHoldsDropboxAccount(keychain);
}

// ---- Parts ----

QString PdSettings::writeError() const
{
    return m_file->writeError();
}

NotificationSettings *PdSettings::notTrackingNotification() const
{
    return m_objectFields->notTrackingNotification();
}

NotificationSettings *PdSettings::reminderNotification() const
{
    return m_objectFields->reminderNotification();
}

ComputerEventSettings *PdSettings::eventSleepSettings() const
{
    return m_objectFields->eventSleepSettings();
}

ComputerEventSettings *PdSettings::eventScreenSleepSettings() const
{
    return m_objectFields->eventScreenSleepSettings();
}

ComputerEventSettings *PdSettings::eventScreensaverSettings() const
{
    return m_objectFields->eventScreensaverSettings();
}

ComputerEventSettings *PdSettings::eventScreenLockedSettings() const
{
    return m_objectFields->eventScreenLockedSettings();
}

bool PdSettings::userNotificationsAvailable() const
{
    // An unset callback counts as available, so without it a requested type 2 is kept.
    return !m_platform.userNotificationsAvailable || m_platform.userNotificationsAvailable();
}
