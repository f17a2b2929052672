#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class ComputerEventSettings;
class Keychain;
class LoginItem;
class NotificationSettings;
class QSettings;
class SettingsStorage;
class SettingsFileWatcher;
class SettingsObjectFields;
struct SettingDescription;

// Typed access to the user's preferences in a QSettings store. The keys, their stored forms, defaults and
// normalisation come from the one table of settings (SettingDescriptions); every key is listed in
// docs/settings.md. The typed accessors below are the settings' public face; the code of their own is
// only where a setting has behaviour (the login item, the notification availability rule, the hot key
// pair, the one-time sync upgrade, the export formats).
//
// Some values are read once when the object is made ("creation" keys: a setter updates memory and store),
// the others at each access. Registered defaults (registerDefaults(), the shipped defaults) apply to the
// access keys only. Every setter flushes the store at once, and every change of a value is announced with
// changed(key). With watchFile(), changes that other programs make to the file are read within moments:
// creation values are refreshed in memory and each changed key is announced. Main thread only, except
// lastSyncTime().
class PdSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int appAppearance READ appAppearance WRITE setAppAppearance NOTIFY appAppearanceChanged)
    Q_PROPERTY(
        int appStatusbarType READ appStatusbarType WRITE setAppStatusbarType NOTIFY appStatusbarTypeChanged)
    Q_PROPERTY(int appNotificationType READ appNotificationType WRITE setAppNotificationType NOTIFY
                   appNotificationTypeChanged)
    Q_PROPERTY(int syncMethod READ syncMethod WRITE setSyncMethod NOTIFY syncMethodChanged)
    Q_PROPERTY(int dropboxSyncInterval READ dropboxSyncInterval WRITE setDropboxSyncInterval NOTIFY
                   dropboxSyncIntervalChanged)

public:
    // What the settings need of the desktop.
    struct Platform
    {
        // Registers the login helper; without one, setStartAtLogin() fails as a refused request does.
        LoginItem *loginItem = nullptr;
        // Whether the desktop shows user notifications; unset means it does.
        std::function<bool()> userNotificationsAvailable;
    };

    // A global keyboard shortcut: key code and modifier flags as the shortcut recorder gives them.
    struct GlobalHotKey
    {
        qint64 keyCode = 0;
        qint64 modifierFlags = 0;
        friend bool operator==(const GlobalHotKey &, const GlobalHotKey &) = default;
    };

    // Where the program shows itself.
    enum Appearance
    {
        AppearanceDock = 1,
        AppearanceDockAndStatusbar = 2,
        AppearanceStatusbar = 3
    };
    // Content of the status item.
    enum StatusbarType
    {
        StatusbarIcon = 0,
        StatusbarTimer = 1,
        StatusbarIconAndTimer = 2
    };
    enum NotificationType
    {
        NotificationsDisabled = 0,
        NotificationsEnabled = 2
    };
    enum SyncMethod
    {
        SyncNone = 0,
        SyncDropbox = 1
    };
    enum IdleAction
    {
        IdleSubtractAndStop = 1,
        IdleSubtractAndContinue = 2
    };

    static inline const QString LoginHelperIdentifier = QStringLiteral("com.penduloapp.PenduloHelper");

    explicit PdSettings(QSettings *store, QObject *parent = nullptr);
    PdSettings(QSettings *store, const Platform &platform, QObject *parent = nullptr);
    ~PdSettings() override;

    void setLoginItem(LoginItem *loginItem) { m_platform.loginItem = loginItem; }

    // ---- Values read once at creation ----

    // Length of the recent-activities list, 0..50.
    int recentItemsCount() const { return value(QStringLiteral("recentItemsCount")).toInt(); }
    void setRecentItemsCount(int count) { store(QStringLiteral("recentItemsCount"), count); }
    bool recentItemsOrderedByDate() const
    {
        return value(QStringLiteral("recentItemsOrderedBy")).toString() != u"text";
    }
    void setRecentItemsOrderedByDate(bool byDate)
    {
        store(QStringLiteral("recentItemsOrderedBy"),
              byDate ? QStringLiteral("date") : QStringLiteral("text"));
    }
    bool recentItemsExcludeInvoiced() const
    {
        return value(QStringLiteral("recentItemsExcludeInvoiced")).toBool();
    }
    void setRecentItemsExcludeInvoiced(bool exclude)
    {
        store(QStringLiteral("recentItemsExcludeInvoiced"), exclude);
    }

    // 1 Dock, 2 Dock & Statusbar, 3 Statusbar; anything else becomes 1.
    int appAppearance() const;
    void setAppAppearance(int appearance);
    // 0 Icon, 1 Timer, 2 Icon & Timer; anything else becomes 0.
    int appStatusbarType() const;
    void setAppStatusbarType(int type);
    // 0 Disabled, 2 Enabled. A requested 2 becomes 0 when the desktop has no user notifications; any
    // value other than 0 and 2 becomes 2 (or 0 without user notifications).
    int appNotificationType() const;
    void setAppNotificationType(int type);

    bool startAtLogin() const;
    // Registers or removes the login helper. When the desktop refuses: nothing changes while the value
    // is on; while it is off the requested value is stored (so the next launch asks again) but the value
    // stays off.
    void setStartAtLogin(bool on);

    bool hasGlobalHotKey() const { return globalHotKey().has_value(); }
    std::optional<GlobalHotKey> globalHotKey() const;
    // Nothing clears the shortcut.
    void setGlobalHotKey(const std::optional<GlobalHotKey> &hotKey);

    bool hideMainWindowOnStartTracking() const
    {
        return value(QStringLiteral("hideMainWindowOnStartTracking")).toBool();
    }
    void setHideMainWindowOnStartTracking(bool on)
    {
        store(QStringLiteral("hideMainWindowOnStartTracking"), on);
    }
    bool dontHideMainWindowOnStartTracking() const
    {
        return value(QStringLiteral("dontHideMainWindowOnStartTracking")).toBool();
    }
    void setDontHideMainWindowOnStartTracking(bool on)
    {
        store(QStringLiteral("dontHideMainWindowOnStartTracking"), on);
    }
    bool endCurrentActivityOnTrack() const
    {
        return value(QStringLiteral("endCurrentActivityOnTrack")).toBool();
    }
    void setEndCurrentActivityOnTrack(bool on) { store(QStringLiteral("endCurrentActivityOnTrack"), on); }

    double reportWindowSidebarWidth() const;
    bool reportWindowSidebarCollapsed() const;
    void setReportWindowSidebarCollapsed(bool collapsed, double width);

    // The notice while nothing is tracked and the reminder while an activity runs. Their fields are
    // stored as soon as they change.
    NotificationSettings *notTrackingNotification() const;
    NotificationSettings *reminderNotification() const;

    // Stop and resume tracking on computer events.
    ComputerEventSettings *eventSleepSettings() const;
    ComputerEventSettings *eventScreenSleepSettings() const;
    ComputerEventSettings *eventScreensaverSettings() const;
    ComputerEventSettings *eventScreenLockedSettings() const;

    // ---- Values read from the store at each access ----

    QString csvFieldSeparator() const { return value(QStringLiteral("csvFieldSeparator")).toString(); }
    void setCsvFieldSeparator(const QString &separator)
    {
        store(QStringLiteral("csvFieldSeparator"), separator);
    }

    // Export formats: the raw values of "csv_row_format" and "xml_properties" (the keys below only). The
    // export layer gives them meaning (ExportFormatSettings: getCSVFormat, setCSVFormat, getXMLFormat,
    // setXMLFormat and the defaults). Invalid when the key is absent; registered defaults apply.
    static inline const QString CsvRowFormatKey = QStringLiteral("csv_row_format");
    static inline const QString XmlPropertiesKey = QStringLiteral("xml_properties");
    QVariant exportFormatValue(const QString &key) const;
    void setExportFormatValue(const QString &key, const QVariant &value);

    // 0 CSV, 1 XML; anything else reads as 0.
    int defaultActivityExportFormat() const
    {
        return value(QStringLiteral("default_activity_export_format")).toInt();
    }
    void setDefaultActivityExportFormat(int format)
    {
        store(QStringLiteral("default_activity_export_format"), format);
    }

    bool reportSidebarProjectsVisible() const
    {
        return value(QStringLiteral("report_sidebar_projects_visible")).toBool();
    }
    void setReportSidebarProjectsVisible(bool visible)
    {
        store(QStringLiteral("report_sidebar_projects_visible"), visible);
    }
    bool reportSidebarTasksVisible() const
    {
        return value(QStringLiteral("report_sidebar_tasks_visible")).toBool();
    }
    void setReportSidebarTasksVisible(bool visible)
    {
        store(QStringLiteral("report_sidebar_tasks_visible"), visible);
    }
    bool reportSidebarProjectsOrdered() const
    {
        return value(QStringLiteral("report_sidebar_projects_ordered")).toBool();
    }
    void setReportSidebarProjectsOrdered(bool ordered)
    {
        store(QStringLiteral("report_sidebar_projects_ordered"), ordered);
    }
    bool reportSidebarTasksOrdered() const
    {
        return value(QStringLiteral("report_sidebar_tasks_ordered")).toBool();
    }
    void setReportSidebarTasksOrdered(bool ordered)
    {
        store(QStringLiteral("report_sidebar_tasks_ordered"), ordered);
    }
    bool reportSidebarDynamicItems() const
    {
        return value(QStringLiteral("reportSidebarDynamicItems")).toBool();
    }
    void setReportSidebarDynamicItems(bool dynamic)
    {
        store(QStringLiteral("reportSidebarDynamicItems"), dynamic);
    }

    // 0 hours:minutes:seconds, 1 minutes, 2 decimal hours; anything else reads as 0.
    int reportDurationFormat() const { return value(QStringLiteral("report_duration_format")).toInt(); }
    void setReportDurationFormat(int format) { store(QStringLiteral("report_duration_format"), format); }
    bool reportFilterVisible() const { return value(QStringLiteral("reportFilterVisible")).toBool(); }
    void setReportFilterVisible(bool visible) { store(QStringLiteral("reportFilterVisible"), visible); }
    bool reportFilterToolbarVisible() const
    {
        return value(QStringLiteral("reportFilterToolbarVisible")).toBool();
    }
    void setReportFilterToolbarVisible(bool visible)
    {
        store(QStringLiteral("reportFilterToolbarVisible"), visible);
    }

    bool idleTimeoutDetection() const;
    void setIdleTimeoutDetection(bool on);
    // Minutes, 1..60; anything else reads (and is set) as 15.
    int idleTimeoutInterval() const;
    void setIdleTimeoutInterval(int minutes);
    // 1 or 2; setting any other value is ignored.
    int defaultIdleAction() const { return value(QStringLiteral("defaultIdleAction")).toInt(); }
    void setDefaultIdleAction(int action) { store(QStringLiteral("defaultIdleAction"), action); }

    QString lastActivityText() const { return value(QStringLiteral("lastActivityText")).toString(); }
    void setLastActivityText(const QString &text) { store(QStringLiteral("lastActivityText"), text); }

    // 0 no sync, 1 Dropbox; anything else reads as 0.
    int syncMethod() const;
    void setSyncMethod(int method);
    // 0 manually, 1 every 15 minutes, 2 every 30 minutes, 3 every hour; anything else reads as 0.
    int dropboxSyncInterval() const;
    void setDropboxSyncInterval(int interval);

    // A null text stands for "none" and removes the key.
    QString dropboxAccountName() const { return value(QStringLiteral("dropbox_account_name")).toString(); }
    QString dropboxAccountID() const { return value(QStringLiteral("dropbox_account_id")).toString(); }
    void setDropboxConnectedAccountName(const QString &name, const QString &accountID);
    QString dropboxHash() const { return value(QStringLiteral("dropbox_hash")).toString(); }
    void setDropboxHash(const QString &hash) { store(QStringLiteral("dropbox_hash"), hash); }
    // Invalid when none is stored.
    QDateTime dropboxSyncDate() const { return value(QStringLiteral("dropbox_sync_date")).toDateTime(); }
    void setDropboxSyncDate(const QDateTime &date) { store(QStringLiteral("dropbox_sync_date"), date); }

    // Opening the store skips model migrations when on.
    bool skipMigrations() const { return value(QStringLiteral("skipMigrations")).toBool(); }
    void setSkipMigrations(bool skip) { store(QStringLiteral("skipMigrations"), skip); }

    // ---- Any setting of the table, by key ----

    // The typed, normalised value (int, bool, QString, QDateTime, SidebarGeometry, or the raw export
    // format): from memory for values read at creation, else from the store. Invalid for an unknown key
    // and for an absent key without a default.
    QVariant value(const QString &key) const;
    // Sets the value through the typed setter of its key, so that its normalisation and behaviour apply.
    // Unknown keys and the keys only the program sets (the hot key pair) are left alone.
    void setValue(const QString &key, const QVariant &typed);

    // Why the last write did not reach the settings file ("cannot write to ..."); empty when it did.
    QString writeError() const;

    // Follows changes that other programs (such as `pendulo settings`) make to the settings file.
    void watchFile();
    // Reads the file again and announces every setting whose value changed; watchFile() calls it.
    void reloadFile();

    // ---- Memory only ----

    // When the last sync run ended; invalid until one has. Safe to use from any thread.
    QDateTime lastSyncTime() const;
    void setLastSyncTime(const QDateTime &time);

    // ---- Booleans stored as the texts "1" and "0" ----

    // True exactly when the stored text is "1"; an absent key gives the registered default, else
    // `defaultValue`. Results are cached until the key is set through setBoolValue().
    bool boolForKey(const QString &key, bool defaultValue) const;
    void setBoolValue(bool value, const QString &key);

    // ---- Registered defaults ----

    // Adds defaults for keys read at each access; values read at creation never see them.
    void registerDefaults(const QVariantMap &defaults);
    // Registers the defaults shipped with the program. Returns whether there were any.
    bool registerDefaultsResource();
    // The shipped defaults ("Pendulo-Defaults"): the default of every setting of the table marked as
    // shipped, in its stored form.
    static QVariantMap defaultsResource();

    // ---- Upgrade of older stores ----

    // True while "syncMethod" has never been stored.
    bool needsUpgrade() const;
    // Stores the sync method once: Dropbox when the keychain holds a Dropbox account, none otherwise.
    // The keychain is asked only when the settings show an earlier Dropbox connection (an account, a
    // cursor or a sync date), so that a launch without Dropbox never starts the secret store.
    void upgrade(Keychain &keychain);
    bool hasDropboxTraces() const;
    // A Dropbox account counts as connected with a non-empty "oauth2_token", or with both a non-empty
    // "oauth_token" and "oauth_token_secret".
    static bool keychainHoldsDropboxAccount(Keychain &keychain);

Q_SIGNALS:
    // A setting of the table changed, through a setter or in the file (see watchFile()).
    void changed(const QString &key);
    // Idle detection was switched on or off, or its timeout changed ("PdIdleDetectionChanged").
    void idleDetectionChanged(PdSettings *settings);
    void appAppearanceChanged(int appearance);
    void appStatusbarTypeChanged(int type);
    void appNotificationTypeChanged(int type);
    void startAtLoginChanged(bool on);
    void globalHotKeyChanged();
    void syncMethodChanged(int method);
    void dropboxSyncIntervalChanged(int interval);

private:
    void readCreationValues();
    void objectFieldChanged(const QString &key, const QVariant &value, bool fromFile);

    // The typed setter shared by the settings without behaviour of their own.
    void store(const QString &key, const QVariant &requested);
    // Announces a changed value: changed(key) and the signal of the key's own, if any.
    void announce(const QString &key, const QVariant &value);
    QVariant accessValue(const SettingDescription &description) const;
    int availableNotificationType(int type) const;
    QVariant fileValueOnReload(const SettingDescription &description, const QVariant &stored) const;
    bool userNotificationsAvailable() const;

    std::unique_ptr<SettingsStorage> m_file;
    Platform m_platform;
    // The values read at creation, by key (the notification and computer-event fields live in their
    // objects).
    QHash<QString, QVariant> m_creationValues;
    SettingsObjectFields *m_objectFields;
    SettingsFileWatcher *m_fileWatcher = nullptr;

    mutable QMutex m_lastSyncTimeMutex;
    QDateTime m_lastSyncTime;
};
