/*
 * Builds the program's table of setting descriptions once and serves lookups over it. makeTable
 * appends the entries section by section. It uses creationSwitch, oneZero and syncState for common
 * shapes, and addReminder and addComputerEvent to add the same group of keys under several
 * prefixes. all() keeps the table as a function-local static built on first call. find() indexes
 * it by key with pointers into that static list, which stays valid because nothing modifies the
 * table afterwards. shippedDefaults turns each shipped entry's default into its stored form.
 */
#include "core/settings/SettingDescriptions.h"

#include <QHash>

namespace {

using D = SettingDescription;
using Form = D::Form;
using Limit = D::Limit;
using ReadAt = D::ReadAt;

// A boolean read at creation, false unless set.
D creationSwitch(const QString &key, const QString &meaning)
{
    // Fields not named keep the header's defaults: limit None, not shipped, not program-only.
    return {.key = key,
            .form = Form::Boolean,
            .readAt = ReadAt::Creation,
            .defaultValue = false,
            .meaning = meaning};
}

// A "1"/"0" boolean read at access; its default is shipped.
D oneZero(const QString &key, bool defaultValue, const QString &meaning)
{
    // readAt stays at the header's Access. Because the entry is shipped, shippedDefaults writes
    // its default as "1" or "0".
    return {
        .key = key, .form = Form::OneZero, .defaultValue = defaultValue, .shipped = true, .meaning = meaning};
}

// A text that only connecting and syncing change; absent means none.
D syncState(const QString &key, Form form, const QString &meaning)
{
    // No defaultValue is given, so an absent Text key reads as an invalid QVariant and an absent
    // Date key reads as an invalid QDateTime. The entry is not shipped.
    return {.key = key,
            .form = form,
            .programOnly = true,
            .valuesText = "set by connecting and syncing",
            .meaning = meaning};
}

// Appends four entries whose keys are prefix plus the namespace suffixes. The interval is clamped,
// so 0 reads as 1 and 500 reads as 120.
void addReminder(QList<D> &table, const QString &prefix, const QString &which)
{
    using namespace SettingDescriptions;
    table.append({.key = prefix + IntervalSuffix,
                  .form = Form::Integer,
                  .readAt = ReadAt::Creation,
                  .defaultValue = 1,
                  .limit = Limit::Clamp,
                  .minimum = 1,
                  .maximum = 120,
                  .valuesText = "minutes, 1..120",
                  .meaning = "Minutes between " + which + "s"});
    table.append(
        creationSwitch(prefix + DisplayNotificationSuffix, "Show a desktop notification as " + which));
    table.append(
        creationSwitch(prefix + BounceDockSuffix, "Ask for attention (taskbar urgency) as " + which));
    table.append(creationSwitch(prefix + BounceDockRepeatSuffix,
                                "Keep asking until Pendulo is brought to the front, as " + which));
}

// Appends two creation switches per event, one to stop tracking and one to resume it.
void addComputerEvent(QList<D> &table, const QString &prefix, const QString &event)
{
    using namespace SettingDescriptions;
    table.append(creationSwitch(prefix + StopTrackingSuffix, "Stop tracking when " + event));
    table.append(
        creationSwitch(prefix + ResumeTrackingSuffix, "Resume the stopped activity when " + event + " ends"));
}

QList<D> makeTable()
{
    using namespace SettingDescriptions;
    // Entries keep their append order in all(). If a key appeared twice, find would return the
    // later entry, because QHash::insert replaces.
    QList<D> t;

    // General
    t.append({.key = Appearance,
              .form = Form::Integer,
              .readAt = ReadAt::Creation,
              .defaultValue = 1,
              .limit = Limit::Choices,
              .choices = {{1, "Dock"}, {2, "Dock & Statusbar"}, {3, "Statusbar"}},
              .setterWritesOnlyChanges = true,
              .meaning = "Where Pendulo shows itself: a taskbar window, the window and a tray icon, or the "
                         "tray icon only"});
    t.append({.key = StatusbarType,
              .form = Form::Integer,
              .readAt = ReadAt::Creation,
              .defaultValue = 0,
              .limit = Limit::Choices,
              .choices = {{0, "Icon"}, {1, "Timer"}, {2, "Icon & Timer"}},
              .setterWritesOnlyChanges = true,
              .meaning = "What the tray icon shows"});
    // Any other readable number, such as 1, reads as outside (2, Enabled), while unreadable text
    // reads as the default 0.
    t.append({.key = NotificationType,
              .form = Form::Integer,
              .readAt = ReadAt::Creation,
              .defaultValue = 0,
              .limit = Limit::Choices,
              .choices = {{0, "Disabled"}, {2, "Enabled"}},
              .outside = 2,
              .setterWritesOnlyChanges = true,
              .meaning = "Desktop notifications; Enabled reads as Disabled without a notification service"});
    t.append(creationSwitch(StartAtLogin, "Start Pendulo at login"));
    // No limit and no default: a readable number is returned unchecked as qint64, and an absent
    // key is invalid.
    t.append({.key = GlobalHotKeyCode,
              .form = Form::Integer,
              .readAt = ReadAt::Creation,
              .programOnly = true,
              .valuesText = "set in the preferences",
              .meaning = "Key code of the global shortcut; a shortcut exists only with both keys"});
    t.append({.key = GlobalHotKeyFlags,
              .form = Form::Integer,
              .readAt = ReadAt::Creation,
              .programOnly = true,
              .valuesText = "set in the preferences",
              .meaning = "Modifier flags of the global shortcut; a shortcut exists only with both keys"});
    t.append(
        creationSwitch("hideMainWindowOnStartTracking", "Hide the main window after starting an activity"));
    t.append(creationSwitch("dontHideMainWindowOnStartTracking",
                            "Keep the main window after starting an activity"));
    t.append(creationSwitch("endCurrentActivityOnTrack",
                            "Starting while tracking first stops the running activity"));
    // The empty-string default is shipped, so shippedDefaults stores "" for this key.
    t.append({.key = "lastActivityText",
              .form = Form::Text,
              .defaultValue = QStringLiteral(""),
              .shipped = true,
              .valuesText = "text",
              .meaning = "Text of the entry field when Pendulo last quit"});
    t.append({.key = "skipMigrations",
              .form = Form::Boolean,
              .defaultValue = false,
              .shipped = true,
              .meaning = "Open the store without upgrading an older store format (for diagnosis)"});

    // Recent activities
    t.append({.key = "recentItemsCount",
              .form = Form::Integer,
              .readAt = ReadAt::Creation,
              .defaultValue = 10,
              .limit = Limit::Clamp,
              .minimum = 0,
              .maximum = 50,
              .meaning = "Length of the recent-activities list"});
    // textChoices only constrain the command line. normalised keeps any text for a Text form.
    t.append({.key = "recentItemsOrderedBy",
              .form = Form::Text,
              .readAt = ReadAt::Creation,
              .defaultValue = QStringLiteral("date"),
              .textChoices = {"date", "text"},
              .valuesText = "date|text",
              .meaning = "Order of the recent list; any text but \"text\" orders by date"});
    t.append(
        creationSwitch("recentItemsExcludeInvoiced", "Leave invoiced activities out of the recent list"));

    // Reminders and computer events
    addReminder(t, "notTrackingNotification", "the notice while nothing is tracked");
    addReminder(t, "reminderNotification", "the reminder while an activity runs");
    addComputerEvent(t, "eventSleep", "the computer sleeps");
    addComputerEvent(t, "eventScreenSleep", "the screen sleeps");
    addComputerEvent(t, "eventScreensaver", "the screensaver starts");
    addComputerEvent(t, "eventScreenLocked", "the screen is locked");

    // Report window
    t.append({.key = ReportWindowSidebar,
              .form = Form::Geometry,
              .readAt = ReadAt::Creation,
              .valuesText = "WIDTH, YES|NO (collapsed)",
              .meaning = "Report sidebar width in pixels and whether it is collapsed"});
    t.append(oneZero("report_sidebar_projects_visible", true, "Projects group of the sidebar expanded"));
    t.append(oneZero("report_sidebar_tasks_visible", true, "Tasks group of the sidebar expanded"));
    t.append(
        oneZero("report_sidebar_projects_ordered", false, "Projects in the user's order instead of by name"));
    t.append(oneZero("report_sidebar_tasks_ordered", false, "Tasks in the user's order instead of by name"));
    t.append(oneZero("reportSidebarDynamicItems", false,
                     "Sidebar lists only projects and tasks of the shown period"));
    // QtState without a default: an absent key stays an invalid QVariant.
    t.append({.key = "reportWindowGeometry",
              .form = Form::QtState,
              .programOnly = true,
              .valuesText = "unreadable values are ignored",
              .meaning = "Size and place of the report window, written when it closes"});
    t.append(
        {.key = "reportTableHeaderState",
         .form = Form::QtState,
         .programOnly = true,
         .valuesText = "unreadable values are ignored; the activity column is always shown",
         .meaning = "Widths, order and visibility of the report's columns, written when the window closes"});
    // As DecimalText, the shipped default 0 is stored as the text "0".
    t.append({.key = "report_duration_format",
              .form = Form::DecimalText,
              .defaultValue = 0,
              .limit = Limit::Choices,
              .choices = {{0, "hours:minutes:seconds"}, {1, "minutes"}, {2, "decimal hours"}},
              .shipped = true,
              .meaning = "Duration format of reports"});
    t.append({.key = "reportFilterVisible",
              .form = Form::Boolean,
              .defaultValue = false,
              .shipped = true,
              .meaning = "Report filter shown"});
    t.append({.key = "reportFilterToolbarVisible",
              .form = Form::Boolean,
              .defaultValue = true,
              .shipped = true,
              .meaning = "Report filter toolbar shown"});

    // Idle detection
    t.append(oneZero(IdleDetectionEnabled, false, "Ask what to do after idle time"));
    // Range with no outside value: a stored "90" reads as the default 15, and the shipped form is
    // "15".
    t.append({.key = IdleDetectionTimeout,
              .form = Form::DecimalText,
              .defaultValue = 15,
              .limit = Limit::Range,
              .minimum = 1,
              .maximum = 60,
              .setterWritesOnlyChanges = true,
              .shipped = true,
              .valuesText = "minutes, 1..60",
              .meaning = "Idle minutes before the question"});
    // Reading a stored 3 gives the default 1; the typed setter ignores such a value instead.
    t.append({.key = "defaultIdleAction",
              .form = Form::Integer,
              .defaultValue = 1,
              .limit = Limit::Choices,
              .choices = {{1, "subtract and stop"}, {2, "subtract and continue"}},
              .setterIgnoresOutside = true,
              .shipped = true,
              .meaning = "Preselected answer to the idle question"});

    // Export
    t.append({.key = "csvFieldSeparator",
              .form = Form::Text,
              .defaultValue = QStringLiteral(";"),
              .shipped = true,
              .valuesText = "text; {TAB} for a tab",
              .meaning = "CSV field separator"});
    // FieldList values pass through normalised and storedForm unchanged; with no default, an
    // absent key is invalid.
    t.append({.key = CsvRowFormat,
              .form = Form::FieldList,
              .valuesText = "field codes, e.g. 111, 120, 300; \"default\"",
              .meaning = "CSV columns (see the export formats)"});
    t.append({.key = XmlProperties,
              .form = Form::FieldList,
              .valuesText = "NAME=CODE, ...; empty for none",
              .meaning = "XML attributes added to the fixed ones (see the export formats)"});
    t.append({.key = "default_activity_export_format",
              .form = Form::Integer,
              .defaultValue = 0,
              .limit = Limit::Choices,
              .choices = {{0, "CSV"}, {1, "XML"}},
              .shipped = true,
              .meaning = "Last export format"});

    // Sync. A file without "syncMethod" comes from an older version, so its default is never shipped.
    t.append({.key = SyncMethod,
              .form = Form::Integer,
              .defaultValue = 0,
              .limit = Limit::Choices,
              .choices = {{0, "no sync"}, {1, "Dropbox"}},
              .meaning = "How activities are synced"});
    // The choices are codes 0 to 3, and any other number reads as the default 0.
    t.append(
        {.key = DropboxSyncInterval,
         .form = Form::Integer,
         .defaultValue = 0,
         .limit = Limit::Choices,
         .choices = {{0, "manually"}, {1, "every 15 minutes"}, {2, "every 30 minutes"}, {3, "every hour"}},
         .shipped = true,
         .meaning = "When Pendulo syncs by itself"});
    t.append(syncState("dropbox_account_name", Form::Text, "Name of the connected Dropbox account"));
    t.append(syncState("dropbox_account_id", Form::Text, "Identity of the connected Dropbox account"));
    t.append(syncState("dropbox_hash", Form::Text, "Dropbox change cursor of the last sync"));
    // The time is stored as UTC ISO text with milliseconds and read back in local time.
    t.append(syncState("dropbox_sync_date", Form::Date, "Time of the last successful sync"));
    return t;
}

} // namespace

const QList<SettingDescription> &SettingDescriptions::all()
{
    // The function-local static is built once on first use, and C++ makes that initialisation
    // thread-safe.
    static const QList<SettingDescription> table = makeTable();
    return table;
}

const SettingDescription *SettingDescriptions::find(const QString &key)
{
    // The index is built once over all(). Its pointers stay valid because the static table is
    // never modified.
    static const QHash<QString, const SettingDescription *> byKey = [] {
        QHash<QString, const SettingDescription *> index;
        for (const SettingDescription &description : all())
            index.insert(description.key, &description);
        return index;
    }();
    // An unknown key gives a null pointer, the value-initialised default of QHash::value.
    return byKey.value(key);
}

QVariantMap SettingDescriptions::shippedDefaults()
{
    QVariantMap defaults;
    for (const SettingDescription &description : all()) {
        // Only shipped entries are included. For example, IdleDetectionTimeout gives "15", oneZero
        // true gives "1", and lastActivityText gives "".
        if (description.shipped)
            defaults.insert(description.key, description.storedForm(description.defaultValue));
    }
    return defaults;
}
