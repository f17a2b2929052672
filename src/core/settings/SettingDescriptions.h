#pragma once

#include "core/settings/SettingDescription.h"

#include <QList>
#include <QVariantMap>

// The table of every setting in the settings file, in the order the command line lists them.
namespace SettingDescriptions {

const QList<SettingDescription> &all();
// The setting of `key`, matched exactly; null when there is none.
const SettingDescription *find(const QString &key);
// The defaults shipped with the program: key → default in its stored form, for the settings marked
// `shipped`.
QVariantMap shippedDefaults();

// Keys that the settings object gives behaviour of its own.
inline const QString Appearance = QStringLiteral("appearance");
inline const QString StatusbarType = QStringLiteral("statusbarType");
inline const QString NotificationType = QStringLiteral("notificationType");
inline const QString StartAtLogin = QStringLiteral("startAtLogin");
inline const QString GlobalHotKeyCode = QStringLiteral("globalHotKeyCode");
inline const QString GlobalHotKeyFlags = QStringLiteral("globalHotKeyFlags");
inline const QString ReportWindowSidebar = QStringLiteral("reportWindowSidebar");
inline const QString IdleDetectionEnabled = QStringLiteral("idleDetectionEnabled");
inline const QString IdleDetectionTimeout = QStringLiteral("idleDetectionTimeout");
inline const QString SyncMethod = QStringLiteral("syncMethod");
inline const QString DropboxSyncInterval = QStringLiteral("dropboxSyncInterval");
inline const QString CsvRowFormat = QStringLiteral("csv_row_format");
inline const QString XmlProperties = QStringLiteral("xml_properties");

// The reminder ("notTrackingNotification", "reminderNotification") and computer-event ("eventSleep", ...)
// keys are their prefix followed by one of these.
inline const QString IntervalSuffix = QStringLiteral("Interval");
inline const QString DisplayNotificationSuffix = QStringLiteral("DisplayNotification");
inline const QString BounceDockSuffix = QStringLiteral("BounceDock");
inline const QString BounceDockRepeatSuffix = QStringLiteral("BounceDockRepeat");
inline const QString StopTrackingSuffix = QStringLiteral("StopTracking");
inline const QString ResumeTrackingSuffix = QStringLiteral("ResumeTracking");

} // namespace SettingDescriptions
