/*
 * Tests PdSettings, which wraps a QSettings INI file, by building a fresh store file in a
 * temporary directory for each test and then checking the values read back, the exact text written
 * to disk, and the signals sent. Two name-keyed tables of getter and setter lambdas let the
 * data-driven tests name a property or a change in plain text. The tests cover several areas:
 * reading values once at creation versus on each access, normalising out-of-range input,
 * converting old key names, and choosing a sync method during upgrade from keychain contents.
 * Others cover login-item handling, watching the file for changes by another writer, and the sync
 * time that lives only in memory.
 */
#include "TestHome.h"
#include "core/settings/ComputerEventSettings.h"
#include "core/settings/DropboxSyncIntervalCollection.h"
#include "core/settings/NotificationSettings.h"
#include "core/settings/PdSettings.h"
#include "core/settings/SettingDescriptions.h"
#include "platform/fakes/FakeKeychain.h"
#include "platform/fakes/FakeLoginItem.h"
#include "platform/linux/XdgAutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QTest>
#include <QThread>
#include <sys/stat.h>

#include <functional>
#include <memory>

namespace {

using Getter = std::function<QVariant(const PdSettings &)>;

// Every getter the tables below refer to, by name.
const QHash<QString, Getter> &getters()
{
    // Built once on first call and shared by every data row. Each lambda wraps its getter's result
    // in a QVariant so the row's expected QVariant can be compared directly. A row that names a
    // key missing here fails the QVERIFY2 in the reading test rather than calling an empty
    // std::function.
    static const QHash<QString, Getter> all = {
        {"recentItemsCount", [](const PdSettings &s) { return QVariant(s.recentItemsCount()); }},
        {"recentItemsOrderedByDate",
         [](const PdSettings &s) { return QVariant(s.recentItemsOrderedByDate()); }},
        {"recentItemsExcludeInvoiced",
         [](const PdSettings &s) { return QVariant(s.recentItemsExcludeInvoiced()); }},
        {"appAppearance", [](const PdSettings &s) { return QVariant(s.appAppearance()); }},
        {"appStatusbarType", [](const PdSettings &s) { return QVariant(s.appStatusbarType()); }},
        {"appNotificationType", [](const PdSettings &s) { return QVariant(s.appNotificationType()); }},
        {"startAtLogin", [](const PdSettings &s) { return QVariant(s.startAtLogin()); }},
        {"hasGlobalHotKey", [](const PdSettings &s) { return QVariant(s.hasGlobalHotKey()); }},
        {"globalHotKeyCode", [](const PdSettings &s) { return QVariant(s.globalHotKey()->keyCode); }},
        {"hideMainWindowOnStartTracking",
         [](const PdSettings &s) { return QVariant(s.hideMainWindowOnStartTracking()); }},
        {"dontHideMainWindowOnStartTracking",
         [](const PdSettings &s) { return QVariant(s.dontHideMainWindowOnStartTracking()); }},
        {"endCurrentActivityOnTrack",
         [](const PdSettings &s) { return QVariant(s.endCurrentActivityOnTrack()); }},
        {"notTrackingInterval",
         [](const PdSettings &s) { return QVariant(s.notTrackingNotification()->interval()); }},
        {"reminderBounceDockRepeat",
         [](const PdSettings &s) { return QVariant(s.reminderNotification()->bounceDockRepeat()); }},
        {"screenLockedResume",
         [](const PdSettings &s) { return QVariant(s.eventScreenLockedSettings()->resumeTracking()); }},
        {"sleepStop", [](const PdSettings &s) { return QVariant(s.eventSleepSettings()->stopTracking()); }},
        {"csvFieldSeparator", [](const PdSettings &s) { return QVariant(s.csvFieldSeparator()); }},
        {"defaultActivityExportFormat",
         [](const PdSettings &s) { return QVariant(s.defaultActivityExportFormat()); }},
        {"reportSidebarProjectsVisible",
         [](const PdSettings &s) { return QVariant(s.reportSidebarProjectsVisible()); }},
        {"reportSidebarTasksVisible",
         [](const PdSettings &s) { return QVariant(s.reportSidebarTasksVisible()); }},
        {"reportSidebarProjectsOrdered",
         [](const PdSettings &s) { return QVariant(s.reportSidebarProjectsOrdered()); }},
        {"reportSidebarTasksOrdered",
         [](const PdSettings &s) { return QVariant(s.reportSidebarTasksOrdered()); }},
        {"reportSidebarDynamicItems",
         [](const PdSettings &s) { return QVariant(s.reportSidebarDynamicItems()); }},
        {"reportDurationFormat", [](const PdSettings &s) { return QVariant(s.reportDurationFormat()); }},
        {"reportFilterVisible", [](const PdSettings &s) { return QVariant(s.reportFilterVisible()); }},
        {"reportFilterToolbarVisible",
         [](const PdSettings &s) { return QVariant(s.reportFilterToolbarVisible()); }},
        {"idleTimeoutDetection", [](const PdSettings &s) { return QVariant(s.idleTimeoutDetection()); }},
        {"idleTimeoutInterval", [](const PdSettings &s) { return QVariant(s.idleTimeoutInterval()); }},
        {"defaultIdleAction", [](const PdSettings &s) { return QVariant(s.defaultIdleAction()); }},
        {"lastActivityText", [](const PdSettings &s) { return QVariant(s.lastActivityText()); }},
        {"syncMethod", [](const PdSettings &s) { return QVariant(s.syncMethod()); }},
        {"dropboxSyncInterval", [](const PdSettings &s) { return QVariant(s.dropboxSyncInterval()); }},
        {"dropboxAccountName", [](const PdSettings &s) { return QVariant(s.dropboxAccountName()); }},
        {"dropboxSyncDate", [](const PdSettings &s) { return QVariant(s.dropboxSyncDate()); }},
        {"skipMigrations", [](const PdSettings &s) { return QVariant(s.skipMigrations()); }},
    };
    return all;
}

using Setter = std::function<void(PdSettings &)>;

// Named changes applied through PdSettings setters, shared by the disk-writing test and the signal
// test. Several entries deliberately pass out-of-range or already-in-use values so those tests can
// check what gets written or announced in that case.
const QHash<QString, Setter> &setters()
{
    static const QHash<QString, Setter> all = {
        {"idleDetection on", [](PdSettings &s) { s.setIdleTimeoutDetection(true); }},
        {"tasks hidden", [](PdSettings &s) { s.setReportSidebarTasksVisible(false); }},
        {"idle timeout 30", [](PdSettings &s) { s.setIdleTimeoutInterval(30); }},
        {"idle timeout 90", [](PdSettings &s) { s.setIdleTimeoutInterval(90); }},
        {"duration format 2", [](PdSettings &s) { s.setReportDurationFormat(2); }},
        {"filter visible", [](PdSettings &s) { s.setReportFilterVisible(true); }},
        {"recent by text", [](PdSettings &s) { s.setRecentItemsOrderedByDate(false); }},
        {"recent count 99", [](PdSettings &s) { s.setRecentItemsCount(99); }},
        {"sidebar collapsed", [](PdSettings &s) { s.setReportWindowSidebarCollapsed(true, 180); }},
        {"sidebar open", [](PdSettings &s) { s.setReportWindowSidebarCollapsed(false, 212.5); }},
        {"reminder interval 500", [](PdSettings &s) { s.reminderNotification()->setInterval(500); }},
        {"reminder bounce", [](PdSettings &s) { s.reminderNotification()->setBounceDock(true); }},
        {"screensaver stop", [](PdSettings &s) { s.eventScreensaverSettings()->setStopTracking(true); }},
        {"idle action 3", [](PdSettings &s) { s.setDefaultIdleAction(3); }},
        {"idle action 2", [](PdSettings &s) { s.setDefaultIdleAction(2); }},
        {"hot key",
         [](PdSettings &s) {
             // The two numbers are carried through unchanged. The disk test expects them back
             // verbatim as the globalHotKeyCode and globalHotKeyFlags lines.
             s.setGlobalHotKey(PdSettings::GlobalHotKey{40, 1048840});
         }},
        {"no hot key", [](PdSettings &s) { s.setGlobalHotKey(std::nullopt); }},
        {"sync date",
         [](PdSettings &s) { s.setDropboxSyncDate(QDateTime(QDate(2016, 3, 14), QTime(9, 0, 0, 250))); }},
        {"account without id",
         [](PdSettings &s) { s.setDropboxConnectedAccountName(QStringLiteral("Ann"), QString()); }},
        {"appearance 7", [](PdSettings &s) { s.setAppAppearance(7); }},
        {"last text",
         [](PdSettings &s) { s.setLastActivityText(QStringLiteral("Write offer @Acme #sales")); }},
    };
    return all;
}

} // namespace

// Test fixture. Each test gets its own temporary directory from init(). Tests that need a store
// call storeWith() to create the INI file that PdSettings reads and writes, and valueOnDisk() to
// look at the raw file without going through QSettings.
class TestPdSettings : public QObject
{
    Q_OBJECT

private:
    // Recreated in init() and destroyed in cleanup(), so no file carries over between tests or
    // data rows.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The QSettings object handed to PdSettings. Several tests replace it with a new object on the
    // same path to simulate a later launch reading the file from scratch.
    std::unique_ptr<QSettings> m_store;

    // Every PdSettings under test uses this single file inside the per-test directory.
    QString storePath() const { return m_dir->filePath(QStringLiteral("Pendulo.conf")); }

    // A fresh store file holding `values`.
    QSettings &storeWith(const QVariantMap &values = {})
    {
        // The old QSettings is destroyed first. QSettings writes unsaved changes when it is
        // destroyed, so doing this after the remove could bring the old file back.
        m_store.reset();
        // Starts from an empty file even when the same test calls storeWith() more than once.
        QFile::remove(storePath());
        m_store = std::make_unique<QSettings>(storePath(), QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_store->setValue(it.key(), it.value());
        // Flushes the seeded values, so a second QSettings on the same path or valueOnDisk() sees
        // them straight away.
        m_store->sync();
        return *m_store;
    }

    // What a script reading the file sees for `key`; a null text when the key is not in the file.
    QString valueOnDisk(const QString &key) const
    {
        // Reads the INI text directly. This checks the exact stored form, such as "1" versus
        // "true" or quoted text, which QSettings::value would hide by converting it.
        QFile file(storePath());
        // A missing file gives a null QString, the same as a missing key. Rows that expect
        // QString() rely on that.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Including '=' in the prefix stops one key matching a longer key that starts with it. For
        // example, "recentItemsCount=" does not match "recentItemsCountX=5". Keys in groups other
        // than General are not handled, because the line is matched as it stands.
        const QString prefix = key + QLatin1Char('=');
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        }
        return {};
    }

private Q_SLOTS:
    // Runs before each test function and before each data row, so every row starts in an empty
    // directory.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Closes the store before removing the directory, so no pending write goes to a deleted path.
    void cleanup()
    {
        m_store.reset();
        m_dir.reset();
    }

    // Each row seeds the file with raw stored values, names a getter from the table, and gives the
    // value PdSettings must report. The rows pin down the defaults for absent keys, how
    // out-of-range values are handled (clamped or reset to the default), and which text forms
    // count as true.
    void readsStoredFormsWithDefaultsAndNormalisation_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("getter");
        QTest::addColumn<QVariant>("expected");

        // The row name doubles as the QTest data tag shown in failure output.
        const auto row = [](const char *name, const QVariantMap &stored, const char *getter,
                            const QVariant &expected) {
            QTest::newRow(name) << stored << QString::fromLatin1(getter) << expected;
        };
        // Values read at creation.
        row("recent count absent", {}, "recentItemsCount", 10);
        // Values inside the allowed range pass through unchanged.
        row("recent count 25", {{"recentItemsCount", 25}}, "recentItemsCount", 25);
        // Values above the range are clamped, not reset: 80 becomes 50. The next rows show -3
        // clamped to 0, while text that is not a number falls back to the default of 10.
        row("recent count 80", {{"recentItemsCount", 80}}, "recentItemsCount", 50);
        row("recent count -3", {{"recentItemsCount", -3}}, "recentItemsCount", 0);
        // The text is too large for an int and is clamped to the upper bound rather than treated
        // as unparsable.
        row("recent count huge", {{"recentItemsCount", "99999999999"}}, "recentItemsCount", 50);
        row("recent count not a number", {{"recentItemsCount", "many"}}, "recentItemsCount", 10);
        row("recent order absent", {}, "recentItemsOrderedByDate", true);
        // Only the exact lower-case text switches ordering away from date. The next row shows that
        // "Text" leaves the default of true in place.
        row("recent order text", {{"recentItemsOrderedBy", "text"}}, "recentItemsOrderedByDate", false);
        row("recent order Text", {{"recentItemsOrderedBy", "Text"}}, "recentItemsOrderedByDate", true);
        row("exclude invoiced absent", {}, "recentItemsExcludeInvoiced", false);
        row("exclude invoiced", {{"recentItemsExcludeInvoiced", true}}, "recentItemsExcludeInvoiced", true);
        row("appearance absent", {}, "appAppearance", 1);
        row("appearance 3", {{"appearance", 3}}, "appAppearance", 3);
        // Appearance values outside the range tested here, 0 and 4, fall back to 1 instead of
        // being clamped.
        row("appearance 0", {{"appearance", 0}}, "appAppearance", 1);
        row("appearance 4", {{"appearance", 4}}, "appAppearance", 1);
        row("statusbar absent", {}, "appStatusbarType", 0);
        row("statusbar 2", {{"statusbarType", 2}}, "appStatusbarType", 2);
        // A statusbar type of 3 is out of range and falls back to 0.
        row("statusbar 3", {{"statusbarType", 3}}, "appStatusbarType", 0);
        row("notification type absent", {}, "appNotificationType", 0);
        row("notification type 2", {{"notificationType", 2}}, "appNotificationType", 2);
        // A stored 1 is reported as 2. This is a remapping, not a range check, because 0 and 2
        // pass through unchanged.
        row("notification type 1", {{"notificationType", 1}}, "appNotificationType", 2);
        row("start at login absent", {}, "startAtLogin", false);
        row("start at login", {{"startAtLogin", true}}, "startAtLogin", true);
        row("hot key absent", {}, "hasGlobalHotKey", false);
        // A hot key counts as present only when both the code and the flags are stored. Either key
        // alone reads as no hot key.
        row("hot key code only", {{"globalHotKeyCode", 40}}, "hasGlobalHotKey", false);
        row("hot key flags only", {{"globalHotKeyFlags", 256}}, "hasGlobalHotKey", false);
        row("hot key", {{"globalHotKeyCode", 40}, {"globalHotKeyFlags", 256}}, "globalHotKeyCode", 40);
        row("hide window", {{"hideMainWindowOnStartTracking", true}}, "hideMainWindowOnStartTracking", true);
        // The text "true" is accepted as true for this flag. The one-zero flags further down do
        // not accept it.
        row("don't hide window", {{"dontHideMainWindowOnStartTracking", "true"}},
            "dontHideMainWindowOnStartTracking", true);
        row("end current absent", {}, "endCurrentActivityOnTrack", false);
        row("end current", {{"endCurrentActivityOnTrack", true}}, "endCurrentActivityOnTrack", true);
        row("not tracking interval absent", {}, "notTrackingInterval", 1);
        // The not-tracking interval is clamped to the range 1 to 120: 0 becomes 1 and 121 becomes
        // 120.
        row("not tracking interval 0", {{"notTrackingNotificationInterval", 0}}, "notTrackingInterval", 1);
        row("not tracking interval 121", {{"notTrackingNotificationInterval", 121}}, "notTrackingInterval",
            120);
        row("not tracking interval 30", {{"notTrackingNotificationInterval", 30}}, "notTrackingInterval", 30);
        row("reminder repeat", {{"reminderNotificationBounceDockRepeat", true}}, "reminderBounceDockRepeat",
            true);
        row("screen locked resume", {{"eventScreenLockedResumeTracking", true}}, "screenLockedResume", true);
        row("sleep stop absent", {}, "sleepStop", false);
        // Text that does not read as true gives false, matching the default.
        row("sleep stop written by hand as no", {{"eventSleepStopTracking", "no"}}, "sleepStop", false);

        // Values read at each access.
        row("separator absent", {}, "csvFieldSeparator", ";");
        row("separator tab", {{"csvFieldSeparator", "{TAB}"}}, "csvFieldSeparator", "{TAB}");
        row("export format absent", {}, "defaultActivityExportFormat", 0);
        row("export format xml", {{"default_activity_export_format", 1}}, "defaultActivityExportFormat", 1);
        // An export format of 5 is out of range and resets to 0. The value 1 is accepted.
        row("export format 5", {{"default_activity_export_format", 5}}, "defaultActivityExportFormat", 0);
        row("projects visible absent", {}, "reportSidebarProjectsVisible", true);
        row("projects visible 0", {{"report_sidebar_projects_visible", "0"}}, "reportSidebarProjectsVisible",
            false);
        row("tasks visible absent", {}, "reportSidebarTasksVisible", true);
        // These sidebar keys accept only "1" as true. Both "yes" and "true" read as false, even
        // though the default when the key is absent is true.
        row("tasks visible yes", {{"report_sidebar_tasks_visible", "yes"}}, "reportSidebarTasksVisible",
            false);
        row("tasks visible true", {{"report_sidebar_tasks_visible", "true"}}, "reportSidebarTasksVisible",
            false);
        row("tasks visible 1", {{"report_sidebar_tasks_visible", "1"}}, "reportSidebarTasksVisible", true);
        row("projects ordered absent", {}, "reportSidebarProjectsOrdered", false);
        row("projects ordered 1", {{"report_sidebar_projects_ordered", "1"}}, "reportSidebarProjectsOrdered",
            true);
        row("tasks ordered 1", {{"report_sidebar_tasks_ordered", "1"}}, "reportSidebarTasksOrdered", true);
        row("dynamic items absent", {}, "reportSidebarDynamicItems", false);
        row("dynamic items 1", {{"reportSidebarDynamicItems", "1"}}, "reportSidebarDynamicItems", true);
        row("duration format absent", {}, "reportDurationFormat", 0);
        row("duration format 2", {{"report_duration_format", "2"}}, "reportDurationFormat", 2);
        row("duration format 3", {{"report_duration_format", "3"}}, "reportDurationFormat", 0);
        row("filter absent", {}, "reportFilterVisible", false);
        row("filter visible", {{"reportFilterVisible", true}}, "reportFilterVisible", true);
        row("filter toolbar absent", {}, "reportFilterToolbarVisible", true);
        row("filter toolbar hidden", {{"reportFilterToolbarVisible", false}}, "reportFilterToolbarVisible",
            false);
        row("idle detection absent", {}, "idleTimeoutDetection", false);
        row("idle detection 1", {{"idleDetectionEnabled", "1"}}, "idleTimeoutDetection", true);
        row("idle timeout absent", {}, "idleTimeoutInterval", 15);
        // The idle timeout accepts 1 to 60. Anything outside that range, 0 and 61 here, resets to
        // the default of 15 instead of being clamped to the nearest bound.
        row("idle timeout 0", {{"idleDetectionTimeout", "0"}}, "idleTimeoutInterval", 15);
        row("idle timeout 1", {{"idleDetectionTimeout", "1"}}, "idleTimeoutInterval", 1);
        row("idle timeout 60", {{"idleDetectionTimeout", "60"}}, "idleTimeoutInterval", 60);
        row("idle timeout 61", {{"idleDetectionTimeout", "61"}}, "idleTimeoutInterval", 15);
        row("idle action absent", {}, "defaultIdleAction", 1);
        row("idle action 2", {{"defaultIdleAction", 2}}, "defaultIdleAction", 2);
        // An idle action of 3 is refused and reads as the default 1. The setter test below shows
        // the same value is not written either.
        row("idle action 3", {{"defaultIdleAction", 3}}, "defaultIdleAction", 1);
        row("last text absent", {}, "lastActivityText", "");
        row("last text with separators", {{"lastActivityText", "Call \"Bob\"; @Acme #sales, = done"}},
            "lastActivityText", "Call \"Bob\"; @Acme #sales, = done");
        row("sync method absent", {}, "syncMethod", 0);
        row("sync method 1", {{"syncMethod", 1}}, "syncMethod", 1);
        // A sync method of 2 and a sync interval of 4 are both out of range and fall back to 0.
        row("sync method 2", {{"syncMethod", 2}}, "syncMethod", 0);
        row("sync interval 3", {{"dropboxSyncInterval", 3}}, "dropboxSyncInterval", 3);
        row("sync interval 4", {{"dropboxSyncInterval", 4}}, "dropboxSyncInterval", 0);
        row("account name absent", {}, "dropboxAccountName", QString());
        row("sync date", {{"dropbox_sync_date", "2016-03-14T08:00:00.250Z"}}, "dropboxSyncDate",
            QDateTime(QDate(2016, 3, 14), QTime(9, 0, 0, 250)));
        // Text that does not parse as a date-time gives an invalid QDateTime, not an error.
        row("sync date garbage", {{"dropbox_sync_date", "yesterday"}}, "dropboxSyncDate", QDateTime());
        row("skip migrations absent", {}, "skipMigrations", false);
        row("skip migrations", {{"skipMigrations", true}}, "skipMigrations", true);
    }

    // Seeds the file, then reopens it with a brand-new QSettings, so PdSettings reads only what
    // actually reached the disk.
    void readsStoredFormsWithDefaultsAndNormalisation()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, getter);
        QFETCH(QVariant, expected);

        // The QSettings created here is replaced on the next line. It only serves to write the
        // file.
        storeWith(stored);
        // Read back from the file, as a later launch does.
        m_store = std::make_unique<QSettings>(storePath(), QSettings::IniFormat);
        // Values read at creation are taken in this constructor, which is why the store must be
        // ready before this line.
        const PdSettings settings(m_store.get());
        QVERIFY2(getters().contains(getter), qPrintable(getter));
        QCOMPARE(getters().value(getter)(settings), expected);
    }

    // Each row applies one named setter to a store seeded with the optional stored values, then
    // checks the raw text of one key in the file. A null onDisk means the key must be absent.
    void settersWriteStoredFormsToDisk_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("setter");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("onDisk");

        // stored is last and defaults to empty, so most rows start from a fresh file.
        const auto row = [](const char *setter, const char *key, const QString &onDisk,
                            const QVariantMap &stored = {}) {
            QTest::newRow(setter) << stored << QString::fromLatin1(setter) << QString::fromLatin1(key)
                                  << onDisk;
        };
        // One-zero flags are written as "1" or "0", while ordinary bools such as
        // reportFilterVisible are written as "true". Readers of the file depend on each key
        // keeping its form.
        row("idleDetection on", "idleDetectionEnabled", "1");
        row("tasks hidden", "report_sidebar_tasks_visible", "0");
        row("idle timeout 30", "idleDetectionTimeout", "30");
        // Normalised to 15, the value in use already: nothing is written.
        row("idle timeout 90", "idleDetectionTimeout", QString());
        row("duration format 2", "report_duration_format", "2");
        row("filter visible", "reportFilterVisible", "true");
        row("recent by text", "recentItemsOrderedBy", "text");
        // The setter clamps before writing. A request for 99 stores 50, the same bound the reader
        // applies.
        row("recent count 99", "recentItemsCount", "50");
        // The sidebar is stored as quoted text holding the width with six decimals and YES or NO.
        // For example, collapsed at 180 gives "180.000000, YES".
        row("sidebar collapsed", "reportWindowSidebar", "\"180.000000, YES\"");
        row("sidebar open", "reportWindowSidebar", "\"212.500000, NO\"");
        // A requested interval of 500 is stored as 120, the upper bound also used when reading.
        row("reminder interval 500", "reminderNotificationInterval", "120");
        row("reminder bounce", "reminderNotificationBounceDock", "true");
        row("screensaver stop", "eventScreensaverStopTracking", "true");
        // A refused idle action writes nothing at all, not even the default.
        row("idle action 3", "defaultIdleAction", QString());
        row("idle action 2", "defaultIdleAction", "2");
        row("hot key", "globalHotKeyCode", "40");
        row("hot key", "globalHotKeyFlags", "1048840");
        // Removing the hot key deletes the flags key that was seeded beforehand.
        row("no hot key", "globalHotKeyFlags", QString(),
            {{"globalHotKeyCode", 40}, {"globalHotKeyFlags", 256}});
        row("sync date", "dropbox_sync_date", "2016-03-14T08:00:00.250Z");
        // Setting the account name with an empty id writes the name. The next row checks that it
        // removes the previously stored id.
        row("account without id", "dropbox_account_name", "Ann", {{"dropbox_account_id", "dbid:1"}});
        row("account without id", "dropbox_account_id", QString(), {{"dropbox_account_id", "dbid:1"}});
        // An out-of-range appearance is written as the default 1, replacing the stored 2 rather
        // than leaving it.
        row("appearance 7", "appearance", "1", {{"appearance", 2}});
        row("last text", "lastActivityText", "Write offer @Acme #sales");
    }

    // The row name selects the setter, so two rows with the same name check two different keys
    // after the same change.
    void settersWriteStoredFormsToDisk()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, setter);
        QFETCH(QString, key);
        QFETCH(QString, onDisk);

        // Seeding happens before construction, because construction itself may write keys such as
        // appearance.
        PdSettings settings(&storeWith(stored));
        QVERIFY2(setters().contains(setter), qPrintable(setter));
        setters().value(setter)(settings);
        // Every setter flushes at once: the file holds the value without a further sync.
        QCOMPARE(valueOnDisk(key), onDisk);
    }

    // Sets a common permissive umask, then expects the file to be readable and writable by its
    // owner only, whatever umask the test process had.
    void settingsFileIsTheUsersAloneWhateverTheUmask()
    {
        // The previous umask is restored straight after the write, so later tests are not
        // affected.
        const mode_t previous = ::umask(022);
        PdSettings settings(&storeWith());
        settings.setValue(QStringLiteral("recentItemsCount"), 5);
        ::umask(previous);
        QCOMPARE(valueOnDisk(QStringLiteral("recentItemsCount")), QStringLiteral("5"));
        // The comparison is exact, so any group or other permission bit makes it fail.
        QCOMPARE(QFile::permissions(storePath()),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    // Creating PdSettings on an empty store writes appearance and nothing else. Other defaults
    // stay implicit.
    void freshStoreGetsAppearanceWrittenOnly()
    {
        const PdSettings settings(&storeWith());
        QCOMPARE(valueOnDisk(QStringLiteral("appearance")), QStringLiteral("1"));
        // allKeys() is checked rather than the file text, so a key written with any value would
        // also be caught.
        QCOMPARE(m_store->allKeys(), QStringList{QStringLiteral("appearance")});
    }

    // Changes made directly to the QSettings after construction: the creation values keep what
    // they read at construction, while the access values read the store again each time.
    void creationValuesIgnoreLaterStoreChangesAccessValuesSeeThem()
    {
        QSettings &store = storeWith();
        PdSettings settings(&store);
        store.setValue(QStringLiteral("recentItemsCount"), 5);
        store.setValue(QStringLiteral("endCurrentActivityOnTrack"), true);
        store.setValue(QStringLiteral("idleDetectionTimeout"), QStringLiteral("30"));
        store.setValue(QStringLiteral("lastActivityText"), QStringLiteral("Call Bob"));

        // recentItemsCount and endCurrentActivityOnTrack keep their construction-time values, so
        // the direct store writes above are not seen.
        QCOMPARE(settings.recentItemsCount(), 10);
        QCOMPARE(settings.endCurrentActivityOnTrack(), false);
        // The idle timeout and last text are read at each access, so they show the values just
        // written.
        QCOMPARE(settings.idleTimeoutInterval(), 30);
        QCOMPARE(settings.lastActivityText(), QStringLiteral("Call Bob"));

        // A setter of a creation value updates memory and store.
        settings.setRecentItemsCount(7);
        QCOMPARE(settings.recentItemsCount(), 7);
        // A second PdSettings on the same store reads 7, which proves the setter also wrote the
        // store.
        QCOMPARE(PdSettings(&store).recentItemsCount(), 7);
    }

    // Bool values read through the cache stay as first read until they are set through PdSettings.
    // Direct writes to the store are not seen.
    void boolCacheHoldsUntilSetThroughSettings()
    {
        QSettings &store = storeWith({{"reportSidebarDynamicItems", "1"}});
        PdSettings settings(&store);
        QCOMPARE(settings.reportSidebarDynamicItems(), true);
        store.setValue(QStringLiteral("reportSidebarDynamicItems"), QStringLiteral("0"));
        QCOMPARE(settings.reportSidebarDynamicItems(), true);

        settings.setReportSidebarDynamicItems(false);
        QCOMPARE(settings.reportSidebarDynamicItems(), false);
        // boolForKey caches the first answer even for an absent key. The default given on the
        // first call, true here, sticks, and the next call's default of false is ignored.
        QCOMPARE(settings.boolForKey(QStringLiteral("someOtherFlag"), true), true);
        QCOMPARE(settings.boolForKey(QStringLiteral("someOtherFlag"), false), true); // cached
    }

    // Each row stores only the old status_bar_type key, sometimes beside newer keys, and gives the
    // appearance and statusbar type it must turn into. For example, 1 becomes appearance 1 with
    // statusbar 2, and 7 becomes appearance 2 with statusbar 2.
    void convertsOldStatusBarType_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<int>("appearance");
        QTest::addColumn<int>("statusbarType");

        QTest::newRow("1") << QVariantMap{{"status_bar_type", 1}} << 1 << 2;
        QTest::newRow("2") << QVariantMap{{"status_bar_type", 2}} << 2 << 0;
        QTest::newRow("3 without appearance") << QVariantMap{{"status_bar_type", 3}} << 2 << 1;
        QTest::newRow("7") << QVariantMap{{"status_bar_type", 7}} << 2 << 2;
        // When the old key is present, its conversion wins over newer keys already in the file:
        // the stored appearance 3 and statusbar type 1 are replaced.
        QTest::newRow("2 beside a newer type")
            << QVariantMap{{"status_bar_type", 2}, {"statusbarType", 1}, {"appearance", 3}} << 2 << 0;
    }

    // The conversion happens during construction. The old key is deleted and both new keys are
    // written, even when they end up with the same values as before.
    void convertsOldStatusBarType()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(int, appearance);
        QFETCH(int, statusbarType);

        const PdSettings settings(&storeWith(stored));
        QCOMPARE(settings.appAppearance(), appearance);
        QCOMPARE(settings.appStatusbarType(), statusbarType);
        QCOMPARE(valueOnDisk(QStringLiteral("status_bar_type")), QString());
        QCOMPARE(valueOnDisk(QStringLiteral("appearance")), QString::number(appearance));
        QCOMPARE(valueOnDisk(QStringLiteral("statusbarType")), QString::number(statusbarType));
    }

    // Old snake_case notification keys are copied to the new camelCase keys at construction and
    // then removed. The old "use_growl" value becomes displayNotification.
    void convertsOldNotificationKeys()
    {
        const QVariantMap old = {
            {"notification_not_tracking_interval", 5},
            {"notification_not_tracking_use_growl", true},
            {"notification_not_tracking_bounce_dock", false},
            {"notification_not_tracking_bounce_dock_repeat", true},
            {"notification_reminder_interval", 30},
            {"notification_reminder_use_growl", false},
            {"notification_reminder_bounce_dock", true},
            {"notification_reminder_bounce_dock_repeat", false},
        };
        const PdSettings settings(&storeWith(old));

        QCOMPARE(settings.notTrackingNotification()->interval(), 5);
        // The not-tracking use_growl of true shows up as displayNotification, and the reminder's
        // false shows up as false further down.
        QCOMPARE(settings.notTrackingNotification()->displayNotification(), true);
        QCOMPARE(settings.notTrackingNotification()->bounceDockRepeat(), true);
        QCOMPARE(settings.reminderNotification()->interval(), 30);
        QCOMPARE(settings.reminderNotification()->bounceDock(), true);
        QCOMPARE(settings.reminderNotification()->displayNotification(), false);

        QCOMPARE(valueOnDisk(QStringLiteral("notTrackingNotificationInterval")), QStringLiteral("5"));
        QCOMPARE(valueOnDisk(QStringLiteral("notTrackingNotificationDisplayNotification")),
                 QStringLiteral("true"));
        QCOMPARE(valueOnDisk(QStringLiteral("reminderNotificationInterval")), QStringLiteral("30"));
        QCOMPARE(valueOnDisk(QStringLiteral("reminderNotificationBounceDock")), QStringLiteral("true"));
        // None of the old keys may remain in the store once the conversion is done.
        for (auto it = old.cbegin(); it != old.cend(); ++it)
            QVERIFY2(!m_store->contains(it.key()), qPrintable(it.key()));
    }

    // Old intervals are clamped during conversion to the same range of 1 to 120: 500 becomes 120
    // and 0 becomes 1. The clamped value is what gets written.
    void clampsOldNotificationIntervals()
    {
        const PdSettings settings(
            &storeWith({{"notification_not_tracking_interval", 500}, {"notification_reminder_interval", 0}}));
        QCOMPARE(settings.notTrackingNotification()->interval(), 120);
        QCOMPARE(settings.reminderNotification()->interval(), 1);
        QCOMPARE(valueOnDisk(QStringLiteral("notTrackingNotificationInterval")), QStringLiteral("120"));
    }

    // Parsing the "width, YES/NO" text. An absent key, an empty string, or a missing number gives
    // width 0 and not collapsed.
    void parsesReportWindowSidebar_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("collapsed");

        QTest::newRow("absent") << QVariant() << 0.0 << false;
        QTest::newRow("collapsed") << QVariant("180.000000, YES") << 180.0 << true;
        QTest::newRow("width only") << QVariant("180.000000") << 180.0 << false;
        QTest::newRow("open") << QVariant("212.500000, NO") << 212.5 << false;
        QTest::newRow("no spaces") << QVariant("95.5,YES") << 95.5 << true;
        // Only upper-case YES counts as collapsed.
        QTest::newRow("lower-case yes") << QVariant("180.000000, yes") << 180.0 << false;
        // Without a number, the YES is ignored too: the pair reads as width 0, not collapsed.
        QTest::newRow("no number") << QVariant("wide, YES") << 0.0 << false;
        QTest::newRow("empty") << QVariant("") << 0.0 << false;
    }

    void parsesReportWindowSidebar()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, width);
        QFETCH(bool, collapsed);

        QVariantMap values;
        // The "absent" row passes an invalid QVariant, so the key is left out of the file rather
        // than stored empty.
        if (stored.isValid())
            values.insert(QStringLiteral("reportWindowSidebar"), stored);
        const PdSettings settings(&storeWith(values));
        QCOMPARE(settings.reportWindowSidebarWidth(), width);
        QCOMPARE(settings.reportWindowSidebarCollapsed(), collapsed);
    }

    // What the sidebar setter writes reads back the same in a new PdSettings on the same store,
    // including a width with a fractional part.
    void sidebarGeometrySurvivesRestart()
    {
        QSettings &store = storeWith();
        // A temporary PdSettings does the write and is destroyed at the end of the statement,
        // before the restarted one reads.
        PdSettings(&store).setReportWindowSidebarCollapsed(true, 233.25);
        const PdSettings restarted(&store);
        QCOMPARE(restarted.reportWindowSidebarWidth(), 233.25);
        QCOMPARE(restarted.reportWindowSidebarCollapsed(), true);
    }

    // The upgrade sets syncMethod to 1 only when the keychain holds a non-empty oauth2 token, or a
    // non-empty oauth1 token together with a non-empty secret. Otherwise it sets 0.
    void upgradeChoosesSyncMethodFromKeychain_data()
    {
        QTest::addColumn<QVariantMap>("items");
        QTest::addColumn<bool>("keychainFails");
        QTest::addColumn<int>("syncMethod");

        QTest::newRow("empty keychain") << QVariantMap{} << false << 0;
        QTest::newRow("oauth2 token") << QVariantMap{{"oauth2_token", "abc"}} << false << 1;
        QTest::newRow("empty oauth2 token") << QVariantMap{{"oauth2_token", ""}} << false << 0;
        QTest::newRow("oauth1 token and secret")
            << QVariantMap{{"oauth_token", "t"}, {"oauth_token_secret", "s"}} << false << 1;
        QTest::newRow("oauth1 token without secret") << QVariantMap{{"oauth_token", "t"}} << false << 0;
        QTest::newRow("oauth1 token with empty secret")
            << QVariantMap{{"oauth_token", "t"}, {"oauth_token_secret", ""}} << false << 0;
        // A keychain that fails gives 0 even though it holds a usable token.
        QTest::newRow("unreadable keychain") << QVariantMap{{"oauth2_token", "abc"}} << true << 0;
    }

    // A stored dropbox_account_id marks the store as needing the upgrade. The fake keychain is
    // filled and switched to failing mode as the row asks before upgrade() reads it.
    void upgradeChoosesSyncMethodFromKeychain()
    {
        QFETCH(QVariantMap, items);
        QFETCH(bool, keychainFails);
        QFETCH(int, syncMethod);

        FakeKeychain keychain;
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            keychain.setItem(it.key(), it.value().toString());
        keychain.setFailing(keychainFails);

        PdSettings settings(&storeWith({{"dropbox_account_id", "dbid:1"}}));
        // Registered defaults do not count as a stored sync method.
        settings.registerDefaults({{"syncMethod", 1}});
        // needsUpgrade() is still true after a default was registered for syncMethod. Only a
        // stored value clears it.
        QVERIFY(settings.needsUpgrade());
        settings.upgrade(keychain);
        QVERIFY(!settings.needsUpgrade());
        QCOMPARE(settings.syncMethod(), syncMethod);
        // The chosen method is written to disk as a number, including 0.
        QCOMPARE(valueOnDisk(QStringLiteral("syncMethod")), QString::number(syncMethod));
    }

    // With no trace of a Dropbox account in the store, upgrade() sets syncMethod 0 without making
    // any keychain call. A stored dropbox_sync_date alone counts as a trace.
    void upgradeWithoutDropboxTracesLeavesTheKeychainAlone()
    {
        // Counts the calls: any of them would start the desktop's secret store.
        class CountingKeychain final : public Keychain
        {
        public:
            int calls = 0;
            QString service() const override { return QStringLiteral("test"); }
            bool saveGenericPassword(const QString &, const QString &) override { return ++calls, true; }
            std::optional<QString> getGenericAccountPassword(const QString &) override
            {
                ++calls;
                return QStringLiteral("token");
            }
            bool deleteGenericPasswordForAccount(const QString &) override { return ++calls, true; }
        };
        // This keychain returns a token for every account, so any lookup would select sync method
        // 1.
        CountingKeychain keychain;
        {
            // Inside a scope so this PdSettings is gone before storeWith() replaces the store for
            // the second part.
            PdSettings settings(&storeWith({{"idleDetectionTimeout", "45"}}));
            settings.upgrade(keychain);
            QCOMPARE(keychain.calls, 0);
            QCOMPARE(settings.syncMethod(), 0);
            QVERIFY(!settings.needsUpgrade());
        }

        // Here the upgrade does query the keychain, and the token it finds sets sync method 1.
        PdSettings traced(&storeWith({{"dropbox_sync_date", "2016-03-14T09:00:00"}}));
        traced.upgrade(keychain);
        QVERIFY(keychain.calls > 0);
        QCOMPARE(traced.syncMethod(), 1);
    }

    // A stored syncMethod, even 0, means no upgrade is needed. upgrade() then keeps the value even
    // though the keychain has a token.
    void upgradeKeepsAStoredSyncMethod()
    {
        FakeKeychain keychain;
        keychain.setItem(QStringLiteral("oauth2_token"), QStringLiteral("abc"));
        PdSettings settings(&storeWith({{"syncMethod", 0}}));
        QVERIFY(!settings.needsUpgrade());
        settings.upgrade(keychain);
        QCOMPARE(settings.syncMethod(), 0);
    }

    // Defaults registered after construction change only the values read at each access. Values
    // read at creation keep their built-in defaults, and a value already in the store still wins.
    void registeredDefaultsApplyToAccessValuesOnly()
    {
        PdSettings settings(&storeWith({{"idleDetectionTimeout", "45"}}));
        QCOMPARE(settings.reportSidebarTasksVisible(), true);
        settings.registerDefaults({
            {"recentItemsCount", 5},
            {"appearance", 3},
            {"endCurrentActivityOnTrack", true},
            {"report_sidebar_tasks_visible", "0"},
            {"csvFieldSeparator", ","},
            {"idleDetectionTimeout", "30"},
            {"syncMethod", 1},
        });

        // recentItemsCount, appearance and endCurrentActivityOnTrack were read at construction, so
        // the registered 5, 3 and true have no effect.
        QCOMPARE(settings.recentItemsCount(), 10);
        QCOMPARE(settings.appAppearance(), 1);
        QCOMPARE(settings.endCurrentActivityOnTrack(), false);
        QCOMPARE(settings.reportSidebarTasksVisible(), false); // an earlier cached read does not hide it
        QCOMPARE(settings.csvFieldSeparator(), QStringLiteral(","));
        // The store holds 45, so the registered 30 is ignored.
        QCOMPARE(settings.idleTimeoutInterval(), 45); // a stored value wins
        QCOMPARE(settings.syncMethod(), 1);
        // Registering defaults does not write them into the file.
        QVERIFY(!m_store->contains(QStringLiteral("csvFieldSeparator")));
    }

    // The shipped defaults resource must not name any key read at creation, nor any notification
    // or event key. Registering it must change no getter's result compared with an empty store.
    void shippedDefaultsMatchCodeDefaultsAndSkipCreationKeys()
    {
        const QVariantMap shipped = PdSettings::defaultsResource();
        QVERIFY(!shipped.isEmpty());
        const QStringList creationKeys = {
            "recentItemsCount", "recentItemsOrderedBy", "recentItemsExcludeInvoiced", "appearance",
            "statusbarType", "notificationType", "startAtLogin", "globalHotKeyFlags", "globalHotKeyCode",
            "hideMainWindowOnStartTracking", "dontHideMainWindowOnStartTracking", "endCurrentActivityOnTrack",
            "reportWindowSidebar",
            // Absent on purpose: its absence is what marks a store that needs the upgrade.
            "syncMethod"};
        for (const QString &key : creationKeys)
            QVERIFY2(!shipped.contains(key), qPrintable(key));
        for (auto it = shipped.cbegin(); it != shipped.cend(); ++it) {
            QVERIFY2(!it.key().startsWith(QStringLiteral("notTracking")) &&
                         !it.key().startsWith(u"reminder") && !it.key().startsWith(u"event"),
                     qPrintable(it.key()));
        }

        // On an empty store, registering the shipped defaults changes no value.
        PdSettings plain(&storeWith());
        // A second file in the same directory, so the plain and the registered PdSettings do not
        // share a store.
        QSettings otherStore(m_dir->filePath(QStringLiteral("other.conf")), QSettings::IniFormat);
        PdSettings registered(&otherStore);
        QVERIFY(registered.registerDefaultsResource());
        // getters() returns a reference to the static table, so the iterators from both calls
        // belong to the same hash.
        for (auto it = getters().cbegin(); it != getters().cend(); ++it) {
            // Skipped because neither store holds a hot key, so this getter has no code to read.
            if (it.key() == u"globalHotKeyCode")
                continue;
            QVERIFY2(it.value()(plain) == it.value()(registered), qPrintable(it.key()));
        }
        // The shipped defaults leave out syncMethod, so a store with only the defaults registered
        // still reports that it needs the upgrade.
        QVERIFY(registered.needsUpgrade());
    }

    // When notifications are available, a request of 0 or 2 is kept and any other value becomes 2.
    // When they are unavailable, every request becomes 0.
    void notificationTypeFollowsAvailability_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");

        QTest::newRow("0") << true << 0 << 0;
        QTest::newRow("2") << true << 2 << 2;
        QTest::newRow("5 becomes 2") << true << 5 << 2;
        QTest::newRow("2 without notifications") << false << 2 << 0;
        QTest::newRow("5 without notifications") << false << 5 << 0;
    }

    // The availability check is supplied through Platform, so the test does not depend on the
    // desktop it runs on.
    void notificationTypeFollowsAvailability()
    {
        QFETCH(bool, available);
        QFETCH(int, requested);
        QFETCH(int, expected);

        PdSettings::Platform platform;
        platform.userNotificationsAvailable = [available] { return available; };
        PdSettings settings(&storeWith(), platform);
        QSignalSpy changed(&settings, &PdSettings::appNotificationTypeChanged);
        settings.setAppNotificationType(requested);
        QCOMPARE(settings.appNotificationType(), expected);
        // The type starts at 0, so a result of 0 is no change: no signal is sent and the key is
        // never written, which is why the next check expects a null value.
        QCOMPARE(changed.count(), expected != 0 ? 1 : 0);
        QCOMPARE(valueOnDisk(QStringLiteral("notificationType")),
                 expected != 0 ? QString::number(expected) : QString());
    }

    // idleDetectionChanged is sent only when the detection flag or the effective timeout actually
    // changes. Setting the current value, including the default 15, sends nothing.
    void idleChangesAnnounceOnlyRealChanges()
    {
        PdSettings settings(&storeWith());
        QSignalSpy changed(&settings, &PdSettings::idleDetectionChanged);

        settings.setIdleTimeoutInterval(15); // the default in use
        settings.setIdleTimeoutDetection(false);
        QCOMPARE(changed.count(), 0);

        settings.setIdleTimeoutDetection(true);
        settings.setIdleTimeoutInterval(30);
        QCOMPARE(changed.count(), 2);
        // The signal carries the PdSettings that changed as its first argument.
        QCOMPARE(changed.at(0).at(0).value<PdSettings *>(), &settings);

        settings.setIdleTimeoutDetection(true);
        settings.setIdleTimeoutInterval(30);
        // A request for 0 is normalised to 15, which differs from the current 30, so it counts as
        // a real change. That is the third signal.
        settings.setIdleTimeoutInterval(0); // normalised to 15: a change
        QCOMPARE(changed.count(), 3);
        QCOMPARE(settings.idleTimeoutInterval(), 15);
    }

    // Each observed property sends its signal only on a real change. Setting the same value twice,
    // or setting the value already in use, adds no further signal.
    void observedPropertiesAnnounceChanges()
    {
        PdSettings settings(&storeWith());
        QSignalSpy appearance(&settings, &PdSettings::appAppearanceChanged);
        QSignalSpy statusbar(&settings, &PdSettings::appStatusbarTypeChanged);
        QSignalSpy hotKey(&settings, &PdSettings::globalHotKeyChanged);
        QSignalSpy syncMethod(&settings, &PdSettings::syncMethodChanged);
        QSignalSpy syncInterval(&settings, &PdSettings::dropboxSyncIntervalChanged);
        QSignalSpy reminderInterval(settings.reminderNotification(), &NotificationSettings::intervalChanged);

        // Appearance already starts at 1 on a fresh store, so this call sends nothing and the
        // single appearance signal comes from the 3.
        settings.setAppAppearance(1); // unchanged
        settings.setAppAppearance(3);
        settings.setAppStatusbarType(2);
        settings.setGlobalHotKey(PdSettings::GlobalHotKey{40, 256});
        settings.setGlobalHotKey(PdSettings::GlobalHotKey{40, 256});
        settings.setSyncMethod(1);
        settings.setSyncMethod(1);
        settings.setDropboxSyncInterval(2);
        settings.reminderNotification()->setInterval(10);
        settings.reminderNotification()->setInterval(10);

        QCOMPARE(appearance.count(), 1);
        QCOMPARE(appearance.at(0).at(0).toInt(), 3);
        QCOMPARE(statusbar.count(), 1);
        QCOMPARE(hotKey.count(), 1);
        QCOMPARE(syncMethod.count(), 1);
        QCOMPARE(syncInterval.count(), 1);
        QCOMPARE(syncInterval.at(0).at(0).toInt(), 2);
        QCOMPARE(reminderInterval.count(), 1);
    }

    // Each row gives the stored state, whether the login-item service refuses, the requested
    // state, and the expected in-memory state and raw file text.
    void startAtLoginThroughLoginItem_data()
    {
        QTest::addColumn<bool>("storedOn");
        QTest::addColumn<bool>("serviceFails");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<bool>("expectedOn");
        QTest::addColumn<QString>("expectedOnDisk");

        QTest::newRow("switch on") << false << false << true << true << "true";
        QTest::newRow("switch off") << true << false << false << false << "false";
        // When the service refuses, the in-memory state stays as it was. The file text expected in
        // these two rows is "true" in both, which the final check in the test reads back.
        QTest::newRow("refused while on") << true << true << false << true << "true";
        QTest::newRow("refused while off") << false << true << true << false << "true";
    }

    // A Platform with a fake login item records each request as "+" or "-" followed by the
    // helper's identifier. Exactly one request is expected per setStartAtLogin call, whether or
    // not it succeeds.
    void startAtLoginThroughLoginItem()
    {
        QFETCH(bool, storedOn);
        QFETCH(bool, serviceFails);
        QFETCH(bool, requested);
        QFETCH(bool, expectedOn);
        QFETCH(QString, expectedOnDisk);

        FakeLoginItem loginItem;
        loginItem.setFailing(serviceFails);
        // The second Platform member is left empty, so the other platform check is not supplied
        // here.
        PdSettings settings(&storeWith({{"startAtLogin", storedOn}}), PdSettings::Platform{&loginItem, {}});
        settings.setStartAtLogin(requested);

        QCOMPARE(loginItem.requests(),
                 QStringList{(requested ? "+" : "-") + QStringLiteral("com.penduloapp.PenduloHelper")});
        QCOMPARE(settings.startAtLogin(), expectedOn);
        QCOMPARE(valueOnDisk(QStringLiteral("startAtLogin")), expectedOnDisk);
        // The next launch reads the stored wish.
        QCOMPARE(PdSettings(m_store.get()).startAtLogin(), expectedOnDisk == u"true");
    }

    // Uses the XDG autostart login item against a test home: switching on creates a .desktop entry
    // in the autostart folder, and switching off removes it.
    void startAtLoginWritesAndRemovesAutostartEntry()
    {
        // Points the config home at a clean test location so the real user's autostart folder is
        // never touched.
        TestHome::reset();
        const QString entry =
            TestHome::configHome() + QStringLiteral("/autostart/com.penduloapp.PenduloHelper.desktop");
        XdgAutostartLoginItem loginItem;
        PdSettings settings(&storeWith(), PdSettings::Platform{&loginItem, {}});

        settings.setStartAtLogin(true);
        QVERIFY(QFile::exists(entry));
        QVERIFY(settings.startAtLogin());
        settings.setStartAtLogin(false);
        QVERIFY(!QFile::exists(entry));
        QVERIFY(!settings.startAtLogin());

        // An autostart folder that cannot be made: the desktop refused, the value stays off.
        QVERIFY(QDir(TestHome::configHome() + QStringLiteral("/autostart")).removeRecursively());
        // A plain file placed where the autostart folder should be, so the folder cannot be
        // created and the next request fails.
        QFile blocker(TestHome::configHome() + QStringLiteral("/autostart"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        settings.setStartAtLogin(true);
        // After the failure the in-memory value stays off, while the file still holds true.
        QVERIFY(!settings.startAtLogin());
        QCOMPARE(valueOnDisk(QStringLiteral("startAtLogin")), QStringLiteral("true"));
    }

    // A notification counts as enabled only when it displays a notification or bounces the dock.
    // Repeat on its own does not enable it.
    void notificationEnabledNeedsAnAction_data()
    {
        QTest::addColumn<bool>("display");
        QTest::addColumn<bool>("bounce");
        QTest::addColumn<bool>("enabled");

        QTest::newRow("nothing") << false << false << false;
        QTest::newRow("notification") << true << false << true;
        QTest::newRow("bounce") << false << true << true;
    }

    // A standalone NotificationSettings, not attached to any PdSettings. It starts with nothing
    // enabled, so enabledChanged fires once exactly when the result is enabled.
    void notificationEnabledNeedsAnAction()
    {
        QFETCH(bool, display);
        QFETCH(bool, bounce);
        QFETCH(bool, enabled);

        NotificationSettings notification;
        QSignalSpy enabledChanged(&notification, &NotificationSettings::enabledChanged);
        notification.setDisplayNotification(display);
        notification.setBounceDock(bounce);
        // Setting repeat is applied in every row, and the "nothing" row proves that it does not
        // count as an action.
        notification.setBounceDockRepeat(true);
        QCOMPARE(notification.enabled(), enabled);
        QCOMPARE(enabledChanged.count(), enabled ? 1 : 0);
    }

    // Checks the sync interval items in display order with their values and descriptions. The item
    // at index 1 is a separator.
    void syncIntervalItemsInDisplayOrder()
    {
        const QList<PDFixedCollectionItem> items = DropboxSyncIntervalCollection::displayItems();
        QStringList shown;
        for (const PDFixedCollectionItem &item : items)
            shown.append(QStringLiteral("%1 %2").arg(item.value()).arg(item.description()));
        QCOMPARE(shown, (QStringList{"0 Manually", "9999 ---", "1 Every 15 minutes", "2 Every 30 minutes",
                                     "3 Every hour"}));
        QVERIFY(items.at(1).isSeparator());
        // The same value with different text is not a separator, so being a separator depends on
        // more than the value.
        QVERIFY(!PDFixedCollectionItem::withValue(9999, QStringLiteral("Other")).isSeparator());
    }

    // A value other than the default, of every setting that the command line may set, survives a restart.
    void everySettingOfTheTableSurvivesARestart()
    {
        using Form = SettingDescription::Form;
        // For every setting in the description table that can be stored, picks a value that
        // differs from its default based on the setting's form. It then writes that value through
        // PdSettings and reads it back through a new PdSettings on a freshly opened file.
        for (const SettingDescription &description : SettingDescriptions::all()) {
            // Program-only settings and field lists are skipped, so every remaining form needs one
            // of the branches below.
            if (description.programOnly || description.form == Form::FieldList)
                continue;
            QVariant other;
            if (description.isBoolean())
                other = !description.defaultValue.toBool();
            else if (!description.choices.isEmpty())
                other = int(description.choices.constLast().value);
            else if (description.isNumber())
                other = int(description.maximum);
            else if (!description.textChoices.isEmpty())
                other = description.textChoices.constLast();
            else if (description.form == Form::Geometry)
                other = QVariant::fromValue(SidebarGeometry{180.5, true});
            else if (description.form == Form::QtState)
                other = QByteArray("\x01\xd9state", 7);
            else
                other = QStringLiteral("Call \"Bob\"; @Acme, = done");
            // Guards against a chosen value equal to the default, which would pass the comparison
            // even if nothing was stored.
            QVERIFY2(other != description.defaultValue, qPrintable(description.key));

            // The fake login item means that writing startAtLogin does not reach the real desktop.
            PdSettings::Platform platform;
            FakeLoginItem loginItem;
            platform.loginItem = &loginItem;
            // storeWith() gives each description an empty file, so no earlier key affects this
            // one.
            PdSettings(&storeWith(), platform).setValue(description.key, other);
            // Reopening the file makes the read below rely only on what reached the disk.
            m_store = std::make_unique<QSettings>(storePath(), QSettings::IniFormat);
            QCOMPARE(PdSettings(m_store.get()).value(description.key), other);
        }
    }

    // Every change made through a setter is announced once with its key; a setter that changes nothing
    // announces nothing.
    void settersAnnounceChangedKeys_data()
    {
        // The keys each named setter must announce through changed, in order. An empty list means
        // the setter changed nothing on a fresh store.
        QTest::addColumn<QString>("setter");
        QTest::addColumn<QStringList>("keys");

        QTest::newRow("hot key") << "hot key" << QStringList{"globalHotKeyCode", "globalHotKeyFlags"};
        QTest::newRow("no hot key") << "no hot key" << QStringList{};
        QTest::newRow("reminder interval")
            << "reminder interval 500" << QStringList{"reminderNotificationInterval"};
        QTest::newRow("screensaver") << "screensaver stop" << QStringList{"eventScreensaverStopTracking"};
        QTest::newRow("idle timeout in use") << "idle timeout 90" << QStringList{};
        QTest::newRow("idle action refused") << "idle action 3" << QStringList{};
        QTest::newRow("sidebar") << "sidebar collapsed" << QStringList{"reportWindowSidebar"};
        QTest::newRow("sync date") << "sync date" << QStringList{"dropbox_sync_date"};
        QTest::newRow("one-zero flag") << "tasks hidden" << QStringList{"report_sidebar_tasks_visible"};
    }

    // Each row runs on a fresh store, so "no hot key" and "idle timeout 90" find nothing to
    // change, and a refused idle action announces nothing.
    void settersAnnounceChangedKeys()
    {
        QFETCH(QString, setter);
        QFETCH(QStringList, keys);

        PdSettings settings(&storeWith());
        // changed carries the key as its first argument. One signal is expected per key written,
        // for example two for a hot key.
        QSignalSpy changed(&settings, &PdSettings::changed);
        setters().value(setter)(settings);
        QStringList announced;
        for (const QList<QVariant> &signal : std::as_const(changed))
            announced.append(signal.at(0).toString());
        QCOMPARE(announced, keys);
    }

    // `pendulo settings` in another process writes the file; the running program takes the change over.
    void followsChangesWrittenToTheFileByAnotherWriter()
    {
        // Another QSettings writes the same file while the PdSettings watches it. Every key whose
        // effective value changes must be announced exactly once, in the order listed below, along
        // with the matching specific signals.
        QSettings &store = storeWith({{"report_sidebar_tasks_visible", "1"}, {"appearance", 1}});
        PdSettings settings(&store);
        // Watching must start before the other writer touches the file, or the change is not
        // picked up.
        settings.watchFile();
        QVERIFY(settings.reportSidebarTasksVisible()); // remembered once read
        QSignalSpy changed(&settings, &PdSettings::changed);
        QSignalSpy appearance(&settings, &PdSettings::appAppearanceChanged);
        QSignalSpy hotKey(&settings, &PdSettings::globalHotKeyChanged);
        QSignalSpy idle(&settings, &PdSettings::idleDetectionChanged);
        QSignalSpy reminderInterval(settings.reminderNotification(), &NotificationSettings::intervalChanged);

        // A change made here is announced once, not again when the file tells of it.
        settings.setAppStatusbarType(2);
        {
            QSettings writer(storePath(), QSettings::IniFormat);
            writer.setValue(QStringLiteral("appearance"), 3);
            writer.setValue(QStringLiteral("reminderNotificationInterval"), 30);
            writer.setValue(QStringLiteral("idleDetectionTimeout"), QStringLiteral("45"));
            writer.setValue(QStringLiteral("report_sidebar_tasks_visible"), QStringLiteral("0"));
            writer.setValue(QStringLiteral("globalHotKeyCode"), 40);
            writer.setValue(QStringLiteral("globalHotKeyFlags"), 256);
            writer.setValue(QStringLiteral("endCurrentActivityOnTrack"), true);
            writer.setValue(QStringLiteral("lastActivityText"), QString()); // "" as before: no change
            writer.sync();
            QCOMPARE(writer.status(), QSettings::NoError);
        }
        // statusbarType comes first because it was set here before the other writer ran.
        // lastActivityText is missing because the empty text it wrote equals the value already in
        // use.
        const QStringList expected = {"statusbarType",
                                      "appearance",
                                      "globalHotKeyCode",
                                      "globalHotKeyFlags",
                                      "endCurrentActivityOnTrack",
                                      "reminderNotificationInterval",
                                      "report_sidebar_tasks_visible",
                                      "idleDetectionTimeout"};
        // File-change notices arrive through the event loop, so the loop waits until every
        // expected key is announced or a two-second wait passes with no new signal.
        while (changed.count() < expected.size() && changed.wait(2000)) {
        }
        QStringList announced;
        for (const QList<QVariant> &signal : std::as_const(changed))
            announced.append(signal.at(0).toString());
        QCOMPARE(announced, expected);

        QCOMPARE(settings.appAppearance(), 3);
        QCOMPARE(appearance.count(), 1);
        QCOMPARE(settings.reminderNotification()->interval(), 30);
        QCOMPARE(reminderInterval.count(), 1);
        QCOMPARE(settings.globalHotKey(), (PdSettings::GlobalHotKey{40, 256}));
        QCOMPARE(hotKey.count(), 1);
        QCOMPARE(idle.count(), 1);
        QCOMPARE(settings.idleTimeoutInterval(), 45);
        QVERIFY(!settings.reportSidebarTasksVisible());
        QVERIFY(settings.endCurrentActivityOnTrack());
        // The values that came from the file are not written back.
        QCOMPARE(valueOnDisk(QStringLiteral("reminderNotificationInterval")), QStringLiteral("30"));

        // The writer replaced the file: the new one is watched too.
        changed.clear();
        {
            // Written again after the first round. The check that follows expects this later
            // change to be noticed as well.
            QSettings writer(storePath(), QSettings::IniFormat);
            writer.setValue(QStringLiteral("appearance"), 9); // out of range: the default
            writer.sync();
        }
        // An appearance of 9 is read as the default 1. That still differs from the 3 in use, so it
        // is announced.
        QVERIFY(changed.wait(2000));
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("appearance"));
        QCOMPARE(settings.appAppearance(), 1);
    }

    // lastSyncTime is kept only in memory, and one thread may set it while another reads. A reader
    // must see either the invalid initial value or one of the values that was set, never a torn
    // value.
    void lastSyncTimeIsMemoryOnlyAndSharedAcrossThreads()
    {
        PdSettings settings(&storeWith());
        QVERIFY(!settings.lastSyncTime().isValid());
        const QDateTime base(QDate(2016, 3, 14), QTime(9, 0));
        // The lambda captures settings and base by reference. They outlive the thread because
        // wait() below finishes before the function returns.
        std::unique_ptr<QThread> writer(QThread::create([&] {
            for (int i = 0; i < 2000; ++i)
                settings.setLastSyncTime(base.addSecs(i));
        }));
        writer->start();
        for (int i = 0; i < 2000; ++i) {
            const QDateTime seen = settings.lastSyncTime();
            // The writer only ever sets times between base and base plus 1999 seconds, so any
            // other valid value means a read was corrupted.
            QVERIFY(!seen.isValid() || (seen >= base && seen <= base.addSecs(1999)));
        }
        QVERIFY(writer->wait(10000));
        QCOMPARE(settings.lastSyncTime(), base.addSecs(1999));
        // appearance is in the file because construction writes it. The next check proves that no
        // key containing "ync" was written, so the sync time never reached the store.
        QVERIFY(!valueOnDisk(QStringLiteral("appearance")).isNull());            // the file exists ...
        QVERIFY(!m_store->allKeys().join(u' ').contains(QStringLiteral("ync"))); // ... without a sync time
    }
};

// Uses a core application with no GUI, which is enough for the signal spies and the file watching
// that rely on the event loop.
QTEST_GUILESS_MAIN(TestPdSettings)
#include "tst_PdSettings.moc"
