#include "core/settings/PdSettings.h"
#include "platform/Logging.h"

#include "core/settings/ComputerEventSettings.h"
#include "core/settings/NotificationSettings.h"
#include "core/settings/OldKeyConversions.h"
#include "core/settings/SettingDescription.h"
#include "core/settings/SettingDescriptions.h"
#include "core/settings/SettingsFileWatcher.h"
#include "core/storage/PrivateFiles.h"
#include "platform/Keychain.h"
#include "platform/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QScopedValueRollback>
#include <QSettings>
#include <QTemporaryFile>

namespace {

using ReadAt = SettingDescription::ReadAt;
using Form = SettingDescription::Form;
namespace Keys = SettingDescriptions;

const QString NotTrackingNotificationPrefix = QStringLiteral("notTrackingNotification");
const QString ReminderNotificationPrefix = QStringLiteral("reminderNotification");

const QString DropboxKeychainTokenAccount = QStringLiteral("oauth2_token");
const QString DropboxKeychainOldTokenAccount = QStringLiteral("oauth_token");
const QString DropboxKeychainOldSecretAccount = QStringLiteral("oauth_token_secret");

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
    if (description.defaultValue.isValid())
        return false;
    if (description.form == Form::Text)
        return typed.toString().isNull();
    if (description.form == Form::Date)
        return !typed.toDateTime().isValid();
    return false;
}

// Why QSettings could not write `path`, as precisely as the file system tells.
QString describeWriteFailure(const QString &path, QSettings::Status status)
{
    const QFileInfo file(path);
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    if (status == QSettings::FormatError)
        return QCoreApplication::translate("PdSettings",
                                           "the settings file %1 is not in a format Pendulo can read")
            .arg(QDir::toNativeSeparators(path));
    if (file.isDir())
        return QCoreApplication::translate("PdSettings", "%1 is a folder")
            .arg(QDir::toNativeSeparators(path));
    if (!QFileInfo(file.absolutePath()).isDir())
        return QCoreApplication::translate("PdSettings", "cannot make the folder %1").arg(folder);
    QTemporaryFile probe(file.absolutePath() + QStringLiteral("/.pendulo-write-check-XXXXXX"));
    if (!probe.open())
        return QCoreApplication::translate("PdSettings", "cannot write to %1: %2")
            .arg(folder, probe.errorString());
    const QByteArray block(4096, ' ');
    if (probe.write(block) != block.size() || !probe.flush())
        return QCoreApplication::translate("PdSettings", "cannot write to %1: %2")
            .arg(folder, probe.errorString());
    return QCoreApplication::translate("PdSettings", "cannot write the settings file %1")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

PdSettings::PdSettings(QSettings *store, QObject *parent)
    : PdSettings(store, Platform{}, parent)
{}

PdSettings::PdSettings(QSettings *store, const Platform &platform, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_platform(platform)
    , m_notTrackingNotification(new NotificationSettings(this))
    , m_reminderNotification(new NotificationSettings(this))
    , m_eventSleepSettings(new ComputerEventSettings(ComputerEventSettings::ComputerSleep, this))
    , m_eventScreenSleepSettings(new ComputerEventSettings(ComputerEventSettings::ScreenSleep, this))
    , m_eventScreensaverSettings(new ComputerEventSettings(ComputerEventSettings::Screensaver, this))
    , m_eventScreenLockedSettings(new ComputerEventSettings(ComputerEventSettings::ScreenLocked, this))
{
    Q_ASSERT(store);
    observeNotification(m_notTrackingNotification, NotTrackingNotificationPrefix);
    observeNotification(m_reminderNotification, ReminderNotificationPrefix);
    observeComputerEvent(m_eventSleepSettings, QStringLiteral("eventSleep"));
    observeComputerEvent(m_eventScreenSleepSettings, QStringLiteral("eventScreenSleep"));
    observeComputerEvent(m_eventScreensaverSettings, QStringLiteral("eventScreensaver"));
    observeComputerEvent(m_eventScreenLockedSettings, QStringLiteral("eventScreenLocked"));
    convertOldKeys();
    readCreationValues();
    snapshotFile();
}

PdSettings::~PdSettings() = default;

// ---- Creation ----

void PdSettings::convertOldKeys()
{
    for (const OldKeyConversion &conversion : OldKeyConversions::all()) {
        if (!m_store->contains(conversion.trigger))
            continue;
        QVariantMap values;
        if (conversion.compute)
            values = conversion.compute([this](const QString &key) { return storedValue(key); });
        QStringList oldKeys = conversion.removed;
        for (const auto &[oldKey, newKey] : conversion.renames) {
            values.insert(newKey, describe(newKey).normalised(storedValue(oldKey)));
            oldKeys.append(oldKey);
        }
        // Every converted key is written, even with the value in use, so that a newer key left beside the
        // old one cannot override the conversion.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_store->setValue(it.key(), describe(it.key()).storedForm(it.value()));
        removeKeys(oldKeys);
        qCInfo(lcSettings) << "Converted the settings" << oldKeys << "of an older version";
    }
}

void PdSettings::readCreationValues()
{
    for (const SettingDescription &description : SettingDescriptions::all()) {
        if (description.readAt != ReadAt::Creation)
            continue;
        const QVariant typed = description.normalised(storedValue(description.key));
        if (const auto field = m_objectFields.constFind(description.key); field != m_objectFields.cend()) {
            const QScopedValueRollback applying(m_applyingFile, true);
            field->set(typed);
        } else if (description.setterWritesOnlyChanges) {
            // Through the setter from a zero in memory, so that a value out of range is normalised and a
            // normalised value other than zero is written back (a fresh file gets "appearance").
            m_creationValues.insert(description.key, 0);
            setValue(description.key, typed);
        } else {
            m_creationValues.insert(description.key, typed);
        }
    }
}

void PdSettings::addObjectField(const QString &key, std::function<QVariant()> get,
                                std::function<void(const QVariant &)> set)
{
    m_objectFields.insert(key, ObjectField{std::move(get), std::move(set)});
}

// The objects are the memory of their keys: every change the user makes through them is stored at once.
void PdSettings::observeNotification(NotificationSettings *notification, const QString &keyPrefix)
{
    const QString intervalKey = keyPrefix + Keys::IntervalSuffix;
    const QString displayKey = keyPrefix + Keys::DisplayNotificationSuffix;
    const QString bounceKey = keyPrefix + Keys::BounceDockSuffix;
    const QString repeatKey = keyPrefix + Keys::BounceDockRepeatSuffix;
    addObjectField(
        intervalKey, [notification] { return QVariant(notification->interval()); },
        [notification](const QVariant &v) { notification->setInterval(v.toInt()); });
    addObjectField(
        displayKey, [notification] { return QVariant(notification->displayNotification()); },
        [notification](const QVariant &v) { notification->setDisplayNotification(v.toBool()); });
    addObjectField(
        bounceKey, [notification] { return QVariant(notification->bounceDock()); },
        [notification](const QVariant &v) { notification->setBounceDock(v.toBool()); });
    addObjectField(
        repeatKey, [notification] { return QVariant(notification->bounceDockRepeat()); },
        [notification](const QVariant &v) { notification->setBounceDockRepeat(v.toBool()); });

    connect(notification, &NotificationSettings::intervalChanged, this,
            [this, intervalKey](int minutes) { objectFieldChanged(intervalKey, minutes); });
    connect(notification, &NotificationSettings::displayNotificationChanged, this,
            [this, displayKey](bool on) { objectFieldChanged(displayKey, on); });
    connect(notification, &NotificationSettings::bounceDockChanged, this,
            [this, bounceKey](bool on) { objectFieldChanged(bounceKey, on); });
    connect(notification, &NotificationSettings::bounceDockRepeatChanged, this,
            [this, repeatKey](bool on) { objectFieldChanged(repeatKey, on); });
}

void PdSettings::observeComputerEvent(ComputerEventSettings *event, const QString &keyPrefix)
{
    const QString stopKey = keyPrefix + Keys::StopTrackingSuffix;
    const QString resumeKey = keyPrefix + Keys::ResumeTrackingSuffix;
    addObjectField(
        stopKey, [event] { return QVariant(event->stopTracking()); },
        [event](const QVariant &v) { event->setStopTracking(v.toBool()); });
    addObjectField(
        resumeKey, [event] { return QVariant(event->resumeTracking()); },
        [event](const QVariant &v) { event->setResumeTracking(v.toBool()); });
    connect(event, &ComputerEventSettings::stopTrackingChanged, this,
            [this, stopKey](bool on) { objectFieldChanged(stopKey, on); });
    connect(event, &ComputerEventSettings::resumeTrackingChanged, this,
            [this, resumeKey](bool on) { objectFieldChanged(resumeKey, on); });
}

void PdSettings::objectFieldChanged(const QString &key, const QVariant &value)
{
    // A value that came from the file is in the file already.
    if (!m_applyingFile)
        writeValue(key, describe(key).storedForm(value));
    Q_EMIT changed(key);
}

// ---- Any setting of the table ----

QVariant PdSettings::value(const QString &key) const
{
    const SettingDescription *description = SettingDescriptions::find(key);
    if (!description)
        return {};
    if (const auto field = m_objectFields.constFind(key); field != m_objectFields.cend())
        return field->get();
    if (description->readAt == ReadAt::Creation)
        return m_creationValues.value(key);
    return accessValue(*description);
}

QVariant PdSettings::accessValue(const SettingDescription &description) const
{
    if (description.form == Form::OneZero)
        return boolForKey(description.key, description.defaultValue.toBool());
    return description.normalised(accessValue(description.key));
}

void PdSettings::setValue(const QString &key, const QVariant &typed)
{
    const SettingDescription *description = SettingDescriptions::find(key);
    if (!description || isHotKey(key))
        return;
    if (const auto field = m_objectFields.constFind(key); field != m_objectFields.cend()) {
        field->set(description->isNumber() ? description->normalised(typed) : typed);
        return;
    }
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
        if (description.setterIgnoresOutside && !(number && description.allows(*number)))
            return;
        typed = description.normalised(requested);
    } else if (description.isBoolean()) {
        typed = requested.toBool();
    }
    const QVariant previous = value(key);
    if (description.setterWritesOnlyChanges && previous == typed)
        return;
    if (description.readAt == ReadAt::Creation)
        m_creationValues.insert(key, typed);
    if (removedWhenNone(description, typed))
        removeKeys({key});
    else
        writeValue(key, description.storedForm(typed));
    if (description.form == Form::OneZero)
        m_boolCache.remove(key);
    if (previous != typed)
        announce(key, typed);
}

void PdSettings::announce(const QString &key, const QVariant &value)
{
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
    if (m_fileWatcher || m_store->fileName().isEmpty())
        return;
    m_fileWatcher = new SettingsFileWatcher(m_store->fileName(), this);
    connect(m_fileWatcher, &SettingsFileWatcher::changed, this, &PdSettings::reloadFile);
}

// The value a key read at creation takes from the file, with the rules its setter applies.
QVariant PdSettings::fileValueOnReload(const SettingDescription &description, const QVariant &stored) const
{
    const QVariant typed = description.normalised(stored);
    if (description.key == Keys::NotificationType)
        return availableNotificationType(typed.toInt());
    return typed;
}

void PdSettings::reloadFile()
{
    m_store->sync();
    bool hotKeyChanged = false;
    for (const SettingDescription &description : SettingDescriptions::all()) {
        const QString &key = description.key;
        const QVariant before = m_fileSnapshot.value(key);
        const QVariant now = storedValue(key);
        if (SettingDescription::sameStored(before, now))
            continue;
        m_fileSnapshot.insert(key, now);
        if (const auto field = m_objectFields.constFind(key); field != m_objectFields.cend()) {
            // The object announces the change, and its observers react.
            const QScopedValueRollback applying(m_applyingFile, true);
            field->set(description.normalised(now));
        } else if (description.readAt == ReadAt::Creation) {
            const QVariant typed = fileValueOnReload(description, now);
            if (typed == m_creationValues.value(key))
                continue;
            m_creationValues.insert(key, typed);
            hotKeyChanged = hotKeyChanged || isHotKey(key);
            announce(key, typed);
        } else {
            m_boolCache.remove(key);
            const QVariant defaultValue = m_registeredDefaults.value(key);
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

void PdSettings::snapshotFile()
{
    for (const SettingDescription &description : SettingDescriptions::all())
        m_fileSnapshot.insert(description.key, storedValue(description.key));
}

// ---- Values read at creation ----

int PdSettings::recentItemsCount() const
{
    return value(QStringLiteral("recentItemsCount")).toInt();
}

void PdSettings::setRecentItemsCount(int count)
{
    store(QStringLiteral("recentItemsCount"), count);
}

bool PdSettings::recentItemsOrderedByDate() const
{
    return value(QStringLiteral("recentItemsOrderedBy")).toString() != u"text";
}

void PdSettings::setRecentItemsOrderedByDate(bool byDate)
{
    store(QStringLiteral("recentItemsOrderedBy"), byDate ? QStringLiteral("date") : QStringLiteral("text"));
}

bool PdSettings::recentItemsExcludeInvoiced() const
{
    return value(QStringLiteral("recentItemsExcludeInvoiced")).toBool();
}

void PdSettings::setRecentItemsExcludeInvoiced(bool exclude)
{
    store(QStringLiteral("recentItemsExcludeInvoiced"), exclude);
}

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
    const bool registered =
        m_platform.loginItem && m_platform.loginItem->setEnabled(LoginHelperIdentifier, on);
    if (registered) {
        store(Keys::StartAtLogin, on);
        return;
    }
    qCWarning(lcSettings) << "The login item could not be" << (on ? "registered" : "removed");
    // While off, the wish is kept in the store so that the next launch tries again.
    if (!startAtLogin())
        writeValue(Keys::StartAtLogin, on);
}

std::optional<PdSettings::GlobalHotKey> PdSettings::globalHotKey() const
{
    const QVariant code = m_creationValues.value(Keys::GlobalHotKeyCode);
    const QVariant flags = m_creationValues.value(Keys::GlobalHotKeyFlags);
    if (!code.isValid() || !flags.isValid())
        return std::nullopt;
    return GlobalHotKey{code.toLongLong(), flags.toLongLong()};
}

void PdSettings::setGlobalHotKey(const std::optional<GlobalHotKey> &hotKey)
{
    const bool changedKey = hotKey != globalHotKey();
    const QVariant code = hotKey ? QVariant(hotKey->keyCode) : QVariant();
    const QVariant flags = hotKey ? QVariant(hotKey->modifierFlags) : QVariant();
    m_creationValues.insert(Keys::GlobalHotKeyCode, code);
    m_creationValues.insert(Keys::GlobalHotKeyFlags, flags);
    if (hotKey) {
        m_store->setValue(Keys::GlobalHotKeyFlags, flags);
        m_store->setValue(Keys::GlobalHotKeyCode, code);
        flush();
    } else {
        removeKeys({Keys::GlobalHotKeyFlags, Keys::GlobalHotKeyCode});
    }
    if (!changedKey)
        return;
    Q_EMIT changed(Keys::GlobalHotKeyCode);
    Q_EMIT changed(Keys::GlobalHotKeyFlags);
    Q_EMIT globalHotKeyChanged();
}

bool PdSettings::hideMainWindowOnStartTracking() const
{
    return value(QStringLiteral("hideMainWindowOnStartTracking")).toBool();
}

void PdSettings::setHideMainWindowOnStartTracking(bool on)
{
    store(QStringLiteral("hideMainWindowOnStartTracking"), on);
}

bool PdSettings::dontHideMainWindowOnStartTracking() const
{
    return value(QStringLiteral("dontHideMainWindowOnStartTracking")).toBool();
}

void PdSettings::setDontHideMainWindowOnStartTracking(bool on)
{
    store(QStringLiteral("dontHideMainWindowOnStartTracking"), on);
}

bool PdSettings::endCurrentActivityOnTrack() const
{
    return value(QStringLiteral("endCurrentActivityOnTrack")).toBool();
}

void PdSettings::setEndCurrentActivityOnTrack(bool on)
{
    store(QStringLiteral("endCurrentActivityOnTrack"), on);
}

double PdSettings::reportWindowSidebarWidth() const
{
    return value(Keys::ReportWindowSidebar).value<SidebarGeometry>().width;
}

bool PdSettings::reportWindowSidebarCollapsed() const
{
    return value(Keys::ReportWindowSidebar).value<SidebarGeometry>().collapsed;
}

void PdSettings::setReportWindowSidebarCollapsed(bool collapsed, double width)
{
    store(Keys::ReportWindowSidebar, QVariant::fromValue(SidebarGeometry{width, collapsed}));
}

// ---- Values read at each access ----

QString PdSettings::csvFieldSeparator() const
{
    return value(QStringLiteral("csvFieldSeparator")).toString();
}

void PdSettings::setCsvFieldSeparator(const QString &separator)
{
    store(QStringLiteral("csvFieldSeparator"), separator);
}

// Export formats: raw values for the export layer, which owns their stored form.
QVariant PdSettings::exportFormatValue(const QString &key) const
{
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

int PdSettings::defaultActivityExportFormat() const
{
    return value(QStringLiteral("default_activity_export_format")).toInt();
}

void PdSettings::setDefaultActivityExportFormat(int format)
{
    store(QStringLiteral("default_activity_export_format"), format);
}

bool PdSettings::reportSidebarProjectsVisible() const
{
    return value(QStringLiteral("report_sidebar_projects_visible")).toBool();
}

void PdSettings::setReportSidebarProjectsVisible(bool visible)
{
    store(QStringLiteral("report_sidebar_projects_visible"), visible);
}

bool PdSettings::reportSidebarTasksVisible() const
{
    return value(QStringLiteral("report_sidebar_tasks_visible")).toBool();
}

void PdSettings::setReportSidebarTasksVisible(bool visible)
{
    store(QStringLiteral("report_sidebar_tasks_visible"), visible);
}

bool PdSettings::reportSidebarProjectsOrdered() const
{
    return value(QStringLiteral("report_sidebar_projects_ordered")).toBool();
}

void PdSettings::setReportSidebarProjectsOrdered(bool ordered)
{
    store(QStringLiteral("report_sidebar_projects_ordered"), ordered);
}

bool PdSettings::reportSidebarTasksOrdered() const
{
    return value(QStringLiteral("report_sidebar_tasks_ordered")).toBool();
}

void PdSettings::setReportSidebarTasksOrdered(bool ordered)
{
    store(QStringLiteral("report_sidebar_tasks_ordered"), ordered);
}

bool PdSettings::reportSidebarDynamicItems() const
{
    return value(QStringLiteral("reportSidebarDynamicItems")).toBool();
}

void PdSettings::setReportSidebarDynamicItems(bool dynamic)
{
    store(QStringLiteral("reportSidebarDynamicItems"), dynamic);
}

int PdSettings::reportDurationFormat() const
{
    return value(QStringLiteral("report_duration_format")).toInt();
}

void PdSettings::setReportDurationFormat(int format)
{
    store(QStringLiteral("report_duration_format"), format);
}

bool PdSettings::reportFilterVisible() const
{
    return value(QStringLiteral("reportFilterVisible")).toBool();
}

void PdSettings::setReportFilterVisible(bool visible)
{
    store(QStringLiteral("reportFilterVisible"), visible);
}

bool PdSettings::reportFilterToolbarVisible() const
{
    return value(QStringLiteral("reportFilterToolbarVisible")).toBool();
}

void PdSettings::setReportFilterToolbarVisible(bool visible)
{
    store(QStringLiteral("reportFilterToolbarVisible"), visible);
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

int PdSettings::defaultIdleAction() const
{
    return value(QStringLiteral("defaultIdleAction")).toInt();
}

void PdSettings::setDefaultIdleAction(int action)
{
    store(QStringLiteral("defaultIdleAction"), action);
}

QString PdSettings::lastActivityText() const
{
    return value(QStringLiteral("lastActivityText")).toString();
}

void PdSettings::setLastActivityText(const QString &text)
{
    store(QStringLiteral("lastActivityText"), text);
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

QString PdSettings::dropboxAccountName() const
{
    return value(QStringLiteral("dropbox_account_name")).toString();
}

QString PdSettings::dropboxAccountID() const
{
    return value(QStringLiteral("dropbox_account_id")).toString();
}

void PdSettings::setDropboxConnectedAccountName(const QString &name, const QString &accountID)
{
    store(QStringLiteral("dropbox_account_name"), name);
    store(QStringLiteral("dropbox_account_id"), accountID);
}

QString PdSettings::dropboxHash() const
{
    return value(QStringLiteral("dropbox_hash")).toString();
}

void PdSettings::setDropboxHash(const QString &hash)
{
    store(QStringLiteral("dropbox_hash"), hash);
}

QDateTime PdSettings::dropboxSyncDate() const
{
    return value(QStringLiteral("dropbox_sync_date")).toDateTime();
}

void PdSettings::setDropboxSyncDate(const QDateTime &date)
{
    store(QStringLiteral("dropbox_sync_date"), date);
}

bool PdSettings::skipMigrations() const
{
    return value(QStringLiteral("skipMigrations")).toBool();
}

void PdSettings::setSkipMigrations(bool skip)
{
    store(QStringLiteral("skipMigrations"), skip);
}

// ---- Memory only ----

QDateTime PdSettings::lastSyncTime() const
{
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
    const auto cached = m_boolCache.constFind(key);
    if (cached != m_boolCache.constEnd())
        return *cached;
    const QVariant value = accessValue(key);
    const bool result = value.isValid() ? value.toString() == u"1" : defaultValue;
    m_boolCache.insert(key, result);
    return result;
}

void PdSettings::setBoolValue(bool value, const QString &key)
{
    if (const SettingDescription *description = SettingDescriptions::find(key);
        description && description->form == Form::OneZero) {
        store(key, value);
        return;
    }
    writeValue(key, value ? QStringLiteral("1") : QStringLiteral("0"));
    m_boolCache.remove(key);
}

// ---- Registered defaults ----

void PdSettings::registerDefaults(const QVariantMap &defaults)
{
    m_registeredDefaults.insert(defaults);
    m_boolCache.clear();
}

bool PdSettings::registerDefaultsResource()
{
    const QVariantMap defaults = defaultsResource();
    registerDefaults(defaults);
    return !defaults.isEmpty();
}

QVariantMap PdSettings::defaultsResource()
{
    return SettingDescriptions::shippedDefaults();
}

// ---- Upgrade ----

bool PdSettings::needsUpgrade() const
{
    return !m_store->contains(Keys::SyncMethod);
}

void PdSettings::upgrade(Keychain &keychain)
{
    if (!needsUpgrade())
        return;
    // Asking the keychain starts the desktop's secret store; only settings that show an earlier Dropbox
    // connection are worth that.
    const bool connected = hasDropboxTraces() && keychainHoldsDropboxAccount(keychain);
    qCInfo(lcSettings) << "Upgrading settings: sync method" << (connected ? "Dropbox" : "none");
    setSyncMethod(connected ? SyncDropbox : SyncNone);
}

bool PdSettings::hasDropboxTraces() const
{
    for (const char *key :
         {"dropbox_account_id", "dropbox_account_name", "dropbox_hash", "dropbox_sync_date"}) {
        if (m_store->contains(QLatin1String(key)))
            return true;
    }
    return false;
}

bool PdSettings::keychainHoldsDropboxAccount(Keychain &keychain)
{
    const auto filled = [&keychain](const QString &account) {
        const auto value = keychain.getGenericAccountPassword(account);
        return value && !value->isEmpty();
    };
    return filled(DropboxKeychainTokenAccount) ||
           (filled(DropboxKeychainOldTokenAccount) && filled(DropboxKeychainOldSecretAccount));
}

// ---- Store access ----

QVariant PdSettings::storedValue(const QString &key) const
{
    return m_store->value(key);
}

QVariant PdSettings::accessValue(const QString &key) const
{
    const QVariant value = m_store->value(key);
    return value.isValid() ? value : m_registeredDefaults.value(key);
}

void PdSettings::writeValue(const QString &key, const QVariant &value)
{
    m_store->setValue(key, value);
    m_fileSnapshot.insert(key, value);
    flush();
}

void PdSettings::removeKeys(const QStringList &keys)
{
    for (const QString &key : keys) {
        m_store->remove(key);
        m_fileSnapshot.remove(key);
    }
    flush();
}

void PdSettings::flush()
{
    m_store->sync();
    if (m_store->status() == QSettings::NoError) {
        m_writeError.clear();
        restrictFileToUser();
        return;
    }
    m_writeError = describeWriteFailure(m_store->fileName(), m_store->status());
    qCWarning(lcSettings) << "Cannot write the settings file:" << m_writeError;
}

// QSettings replaces the file with one made under the umask; the settings are the user's alone.
void PdSettings::restrictFileToUser()
{
    const QString fileName = m_store->fileName();
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    PrivateFiles::makeFolder(QFileInfo(fileName).absolutePath());
    PrivateFiles::restrictFile(fileName);
}

bool PdSettings::userNotificationsAvailable() const
{
    return !m_platform.userNotificationsAvailable || m_platform.userNotificationsAvailable();
}
