/*
 * Exercises the preferences window and its panes against a real settings file under the test home.
 * The panes write through one QSettings, and a separate QSettings reads the file back to see what
 * other readers get. Controls are changed through operate(), which mimics user input so the panes'
 * handlers run, and are read back with shown(). Several tests run the built `pendulo settings`
 * command as a child process, so the command line and the window must agree on keys and value
 * forms in both directions, and an open window must follow reloadFile. The rest cover the export
 * field tables: saving on deactivation and on close, refusing a pane switch over an invalid row,
 * round-tripping every field code, drop positions, and the fixed leading XML rows.
 */
#include "TestHome.h"
#include "core/settings/PdSettings.h"
#include "export/ExportFormatSettings.h"
#include "prefs/ExportFieldTableEditor.h"
#include "prefs/ExportFieldTableModel.h"
#include "prefs/PrefPaneCSVViewController.h"
#include "prefs/PrefPaneExportViewController.h"
#include "prefs/PrefPaneGeneralViewController.h"
#include "prefs/PrefPaneSyncNoneViewController.h"
#include "prefs/PrefPaneSyncViewController.h"
#include "prefs/PrefPaneXMLViewController.h"
#include "prefs/PreferencesWindowController.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// init resets the test home before each test, so every test starts from a settings file at this
// path that has not been written yet.
QString settingsPath()
{
    return TestHome::configHome() + QStringLiteral("/Pendulo/Pendulo.conf");
}

// Runs the real `pendulo settings` on the test's settings file; returns what it printed.
QString penduloSettings(const QStringList &arguments)
{
    // A non-zero exit or no finish within 60 seconds returns "failed: " followed by stderr, which
    // callers check with startsWith. Otherwise the result is stdout, trimmed of its line end.
    QProcess process;
    process.start(QStringLiteral(PENDULO_BIN_DIR "/pendulo"),
                  QStringList{QStringLiteral("settings")} + arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The settings of the running program over the test's settings file.
struct SettingsFile
{
    // store is declared before settings, so the QSettings is built before PdSettings receives its
    // address; swapping the two members would hand PdSettings an object not yet constructed. The
    // platform defaults to a value-initialised Platform.
    explicit SettingsFile(PdSettings::Platform platform = {})
        : store(settingsPath(), QSettings::IniFormat)
        , settings(&store, platform)
    {}
    // What another reader of the file sees.
    static QVariant stored(const QString &key)
    {
        // Reads through its own QSettings object on the file rather than through the store the
        // panes write to. A key that was never written gives an invalid QVariant, which some tests
        // check with isValid.
        return QSettings(settingsPath(), QSettings::IniFormat).value(key);
    }

    QSettings store;
    PdSettings settings;
};

// Sets a control as the user would, so its handlers run.
void operate(QWidget *control, const QVariant &value)
{
    // A combo is matched on item data, not on text; a value no item carries fails the check with
    // the control's object name.
    if (auto *box = qobject_cast<QComboBox *>(control)) {
        const int index = box->findData(value);
        QVERIFY2(index >= 0, qPrintable(control->objectName()));
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, and the panes act on activated, so the signal
        // is emitted by hand.
        Q_EMIT box->activated(index);
    } else if (auto *check = qobject_cast<QCheckBox *>(control)) {
        // setChecked and setValue emit their change signals only when the value actually changes,
        // so setting a control to its current value runs no handler.
        check->setChecked(value.toBool());
    } else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        spin->setValue(value.toInt());
    } else {
        QFAIL("unknown control");
    }
}

// An editable combo, such as the CSV separator that takes "{TAB}", is read by its text; other
// combos by their item data, so the expected values are data codes. Any other widget gives an
// invalid QVariant.
QVariant shown(QWidget *control)
{
    if (auto *box = qobject_cast<QComboBox *>(control))
        return box->isEditable() ? QVariant(box->currentText()) : box->currentData();
    if (auto *check = qobject_cast<QCheckBox *>(control))
        return check->isChecked();
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        return spin->value();
    return QVariant();
}

// Builds one field for each Value entry in the menu of each type from xmlMenu, skipping entries of
// any other kind. Each field is named from the running count (p0, p1, …), so no two XML attributes
// share a name and the XML round trip is not refused.
QList<CSVTokenField> everyField(CSVTokenField::Mode mode)
{
    QList<CSVTokenField> fields;
    for (const ActivityTokenType &type : CSVTokenField::xmlMenu()) {
        for (const CSVTokenField::MenuItem &item : CSVTokenField(mode, type.valueType()).menu()) {
            if (item.kind != CSVTokenField::MenuItem::Kind::Value)
                continue;
            CSVTokenField field(mode, type.valueType(), item.value);
            field.setXmlPropertyName(QStringLiteral("p%1").arg(fields.size()));
            field.setShowShortDescription(true);
            fields.append(field);
        }
    }
    return fields;
}

} // namespace

class tst_PreferencesWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TestHome::reset(); }

    void appearanceEnablesTheStatusbarType_data()
    {
        QTest::addColumn<int>("appearance");
        QTest::addColumn<bool>("statusbarTypeEnabled");
        QTest::newRow("Dock") << 1 << false;
        QTest::newRow("Dock & Statusbar") << 2 << true;
        QTest::newRow("Statusbar") << 3 << true;
    }
    // Only appearance 1 leaves the statusbar type disabled.
    void appearanceEnablesTheStatusbarType()
    {
        QFETCH(int, appearance);
        QFETCH(bool, statusbarTypeEnabled);
        SettingsFile file;
        // The starting appearance always differs from the one chosen (3 for the row choosing 1,
        // otherwise 1), so choosing it is a real change and emits changed.
        file.settings.setAppAppearance(appearance == 1 ? 3 : 1);
        PrefPaneGeneralViewController pane(file.settings, {});
        QSignalSpy changed(&file.settings, &PdSettings::changed);

        operate(pane.findChild<QComboBox *>(QStringLiteral("appearance")), appearance);

        QCOMPARE(pane.statusbarTypeEnabled(), statusbarTypeEnabled);
        QCOMPARE(pane.findChild<QComboBox *>(QStringLiteral("statusbarType"))->isEnabled(),
                 statusbarTypeEnabled);
        QCOMPARE(SettingsFile::stored(QStringLiteral("appearance")).toInt(), appearance);
        // Each spy entry is the argument list of one changed emission, which here is the key name
        // alone.
        QVERIFY(changed.contains(QVariantList{QStringLiteral("appearance")}));
    }

    void enabledNotificationsNeedANotificationService_data()
    {
        QTest::addColumn<bool>("serviceRuns");
        QTest::addColumn<QVariantList>("offered");
        QTest::newRow("with a service") << true << QVariantList{0, 2};
        QTest::newRow("without a service") << false << QVariantList{0};
    }
    // With a running notification service the combo offers data 0 and 2; without one it offers
    // only 0. The preview starts disabled.
    void enabledNotificationsNeedANotificationService()
    {
        QFETCH(bool, serviceRuns);
        QFETCH(QVariantList, offered);
        SettingsFile file;
        PreferencesServices services;
        services.notificationsAvailable = [serviceRuns] { return serviceRuns; };
        QList<int> previews;
        services.showPreviewNotification = [&previews](int type) { previews.append(type); };
        PrefPaneGeneralViewController pane(file.settings, services);
        auto *choice = pane.findChild<QComboBox *>(QStringLiteral("notificationType"));

        QVariantList shownTypes;
        for (int i = 0; i < choice->count(); ++i)
            shownTypes.append(choice->itemData(i));
        QCOMPARE(shownTypes, offered);
        QVERIFY(!pane.notificationPreviewEnabled());

        if (serviceRuns) {
            operate(choice, 2);
            QCOMPARE(SettingsFile::stored(QStringLiteral("notificationType")).toInt(), 2);
            QVERIFY(pane.notificationPreviewEnabled());
            pane.findChild<QPushButton *>(QStringLiteral("previewNotification"))->click();
            operate(choice, 0);
            QVERIFY(!pane.notificationPreviewEnabled());
            // Called directly after switching back to 0, so the pane must record no preview. With
            // a service, previews ends up holding only the 2 from the button click; without one,
            // nothing at all.
            pane.previewNotification();
        }
        QCOMPARE(previews, serviceRuns ? QList<int>{2} : QList<int>{});
    }

    // reminderChoice and computerEvent choose which stored object the other controls edit.
    // Choosing reminder 1 writes the notTrackingNotification keys and leaves the
    // reminderNotification keys unwritten; choosing event 4 writes eventScreenLocked and leaves
    // eventSleep unwritten.
    void reminderAndEventControlsEditTheChosenObject()
    {
        SettingsFile file;
        PrefPaneGeneralViewController pane(file.settings, {});
        operate(pane.findChild<QComboBox *>(QStringLiteral("reminderChoice")), 1);
        operate(pane.findChild<QSpinBox *>(QStringLiteral("reminderInterval")), 45);
        operate(pane.findChild<QCheckBox *>(QStringLiteral("reminderAttention")), true);
        operate(pane.findChild<QComboBox *>(QStringLiteral("computerEvent")), 4);
        operate(pane.findChild<QCheckBox *>(QStringLiteral("eventResumeTracking")), true);

        QCOMPARE(SettingsFile::stored(QStringLiteral("notTrackingNotificationInterval")).toInt(), 45);
        QCOMPARE(SettingsFile::stored(QStringLiteral("notTrackingNotificationBounceDock")).toBool(), true);
        QVERIFY(!SettingsFile::stored(QStringLiteral("reminderNotificationInterval")).isValid());
        QCOMPARE(SettingsFile::stored(QStringLiteral("eventScreenLockedResumeTracking")).toBool(), true);
        QVERIFY(!SettingsFile::stored(QStringLiteral("eventSleepResumeTracking")).isValid());

        // Back on the other reminder the controls show its own values.
        operate(pane.findChild<QComboBox *>(QStringLiteral("reminderChoice")), 0);
        // Reminder 0 shows its own interval of 1, not the 45 just entered for reminder 1.
        QCOMPARE(pane.findChild<QSpinBox *>(QStringLiteral("reminderInterval"))->value(), 1);
        QVERIFY(!pane.findChild<QCheckBox *>(QStringLiteral("reminderAttention"))->isChecked());
    }

    // Each row: a key as `pendulo settings` takes it, its value, the control and what it shows.
    void controlsShowWhatTheCommandLineWrote_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("appearance") << "appearance"
                                    << "3"
                                    << "appearance" << QVariant(3);
        QTest::newRow("statusbarType") << "statusbarType"
                                       << "1"
                                       << "statusbarType" << QVariant(1);
        QTest::newRow("recent count") << "recentItemsCount"
                                      << "25"
                                      << "recentItemsCount" << QVariant(25);
        // The command line takes the word "text" for this order, while the combo's item data for
        // it is 0.
        QTest::newRow("recent order") << "recentItemsOrderedBy"
                                      << "text"
                                      << "recentItemsOrder" << QVariant(0);
        QTest::newRow("exclude invoiced") << "recentItemsExcludeInvoiced"
                                          << "true"
                                          << "recentItemsExcludeInvoiced" << QVariant(true);
        QTest::newRow("idle on") << "idleDetectionEnabled"
                                 << "1"
                                 << "idleDetection" << QVariant(true);
        QTest::newRow("idle timeout") << "idleDetectionTimeout"
                                      << "30"
                                      << "idleInterval" << QVariant(30);
        QTest::newRow("idle action") << "defaultIdleAction"
                                     << "2"
                                     << "idleAction" << QVariant(2);
        QTest::newRow("hide window") << "hideMainWindowOnStartTracking"
                                     << "true"
                                     << "hideMainWindowOnStartTracking" << QVariant(true);
        QTest::newRow("keep window") << "dontHideMainWindowOnStartTracking"
                                     << "true"
                                     << "dontHideMainWindowOnStartTracking" << QVariant(true);
        QTest::newRow("end current") << "endCurrentActivityOnTrack"
                                     << "true"
                                     << "endCurrentActivityOnTrack" << QVariant(true);
        QTest::newRow("reminder interval") << "reminderNotificationInterval"
                                           << "45"
                                           << "reminderInterval" << QVariant(45);
        QTest::newRow("reminder notification") << "reminderNotificationDisplayNotification"
                                               << "true"
                                               << "reminderNotification" << QVariant(true);
        QTest::newRow("sleep stop") << "eventSleepStopTracking"
                                    << "true"
                                    << "eventStopTracking" << QVariant(true);
        // The separator combo is editable, so the expected value is its text.
        QTest::newRow("separator") << "csvFieldSeparator"
                                   << "{TAB}"
                                   << "csvSeparator" << QVariant("{TAB}");
        QTest::newRow("sync method") << "syncMethod"
                                     << "1"
                                     << "syncMethod" << QVariant(1);
    }
    // The value is written through the real command before the window exists, so the window must
    // read it from the file when it is built.
    void controlsShowWhatTheCommandLineWrote()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, control);
        QFETCH(QVariant, expected);
        QVERIFY(!penduloSettings({key, value}).startsWith(QStringLiteral("failed")));
        SettingsFile file;
        PreferencesWindowController window(file.settings);
        QWidget *widget = window.findChild<QWidget *>(control);
        QVERIFY(widget);
        QCOMPARE(shown(widget), expected);
    }

    // The window is built first and the file then changes under it. reloadFile must push the new
    // values into the open panes: the statusbar type becomes enabled under appearance 3, and sync
    // method 1 swaps in the Dropbox slot.
    void anOpenWindowFollowsTheCommandLine()
    {
        SettingsFile file;
        PreferencesWindowController window(file.settings);
        QVERIFY(!window.generalPane()->statusbarTypeEnabled());
        QVERIFY(!penduloSettings({QStringLiteral("appearance"), QStringLiteral("3")})
                     .startsWith(QLatin1String("failed")));
        QVERIFY(!penduloSettings({QStringLiteral("syncMethod"), QStringLiteral("1")})
                     .startsWith(QLatin1String("failed")));
        QVERIFY(!penduloSettings({QStringLiteral("idleDetectionTimeout"), QStringLiteral("33")})
                     .startsWith(QLatin1String("failed")));

        file.settings.reloadFile();

        QCOMPARE(shown(window.findChild<QComboBox *>(QStringLiteral("appearance"))), QVariant(3));
        QVERIFY(window.generalPane()->statusbarTypeEnabled());
        QCOMPARE(shown(window.findChild<QSpinBox *>(QStringLiteral("idleInterval"))), QVariant(33));
        QCOMPARE(shown(window.findChild<QComboBox *>(QStringLiteral("syncMethod"))), QVariant(1));
        QCOMPARE(window.syncPane()->hostedPane()->objectName(), QStringLiteral("dropboxPaneSlot"));
    }

    // Columns: a control, the data it is set to, the key the command reads, and the exact text
    // printed. Booleans print as "true", and recent order 0 prints as "text".
    void theCommandLineReadsWhatControlsWrote_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("printed");
        QTest::newRow("appearance") << "appearance" << QVariant(2) << "appearance"
                                    << "2";
        QTest::newRow("statusbarType") << "statusbarType" << QVariant(2) << "statusbarType"
                                       << "2";
        QTest::newRow("recent count") << "recentItemsCount" << QVariant(7) << "recentItemsCount"
                                      << "7";
        QTest::newRow("recent order") << "recentItemsOrder" << QVariant(0) << "recentItemsOrderedBy"
                                      << "text";
        QTest::newRow("idle on") << "idleDetection" << QVariant(true) << "idleDetectionEnabled"
                                 << "true";
        QTest::newRow("idle timeout") << "idleInterval" << QVariant(42) << "idleDetectionTimeout"
                                      << "42";
        QTest::newRow("idle action") << "idleAction" << QVariant(2) << "defaultIdleAction"
                                     << "2";
        QTest::newRow("end current") << "endCurrentActivityOnTrack" << QVariant(true)
                                     << "endCurrentActivityOnTrack"
                                     << "true";
        QTest::newRow("reminder repeat")
            << "reminderRepeat" << QVariant(true) << "reminderNotificationBounceDockRepeat"
            << "true";
        QTest::newRow("sleep resume") << "eventResumeTracking" << QVariant(true) << "eventSleepResumeTracking"
                                      << "true";
        QTest::newRow("sync method") << "syncMethod" << QVariant(1) << "syncMethod"
                                     << "1";
    }
    void theCommandLineReadsWhatControlsWrote()
    {
        QFETCH(QString, control);
        QFETCH(QVariant, value);
        QFETCH(QString, key);
        QFETCH(QString, printed);
        SettingsFile file;
        {
            PreferencesWindowController window(file.settings);
            QWidget *widget = window.findChild<QWidget *>(control);
            QVERIFY(widget);
            // Some controls start disabled; under the default settings statusbarType is, as
            // anOpenWindowFollowsTheCommandLine shows. So each control is enabled before it is
            // operated.
            widget->setEnabled(true);
            operate(widget, value);
        }
        QCOMPARE(penduloSettings({key}), printed);
    }

    // Choosing method 0 must write the file and emit syncMethodChanged exactly once, with no
    // separate save step. It must also replace the hosted Dropbox pane, leaving a single PrefPane
    // among the sync pane's descendants, so the old pane cannot merely be hidden.
    void switchingToNoSyncWritesAtOnceAndSwapsThePane()
    {
        SettingsFile file;
        file.settings.setSyncMethod(PdSettings::SyncDropbox);
        PreferencesWindowController window(file.settings);
        PrefPaneSyncViewController *sync = window.syncPane();
        QCOMPARE(sync->hostedPane()->objectName(), QStringLiteral("dropboxPaneSlot"));
        QSignalSpy changed(&file.settings, &PdSettings::syncMethodChanged);

        operate(sync->findChild<QComboBox *>(QStringLiteral("syncMethod")), 0);

        QCOMPARE(SettingsFile::stored(QStringLiteral("syncMethod")).toInt(), 0);
        QCOMPARE(changed.size(), 1);
        QVERIFY(qobject_cast<PrefPaneSyncNoneViewController *>(sync->hostedPane()));
        QCOMPARE(sync->findChildren<PrefPane *>().size(), 1);
    }

    // The added CSV row and the typed separator exist only in the pane until the preferences
    // window loses activation to another window. That deactivation alone must write both to the
    // file.
    void aFormatBeingEditedIsSavedWhenAnotherWindowIsActivated()
    {
        SettingsFile file;
        auto *window = new PreferencesWindowController(file.settings);
        window->showPreferencesWithTabIdx(PreferencesWindowController::ExportPane);
        QApplication::setActiveWindow(window);
        PrefPaneCSVViewController *csv = window->exportPane()->csvPane();
        csv->fieldEditor()->addField();
        csv->separatorChoice()->setEditText(QStringLiteral("{TAB}"));
        QWidget other;
        other.show();

        QApplication::setActiveWindow(&other);

        QCOMPARE(SettingsFile::stored(QStringLiteral("csvFieldSeparator")).toString(),
                 QStringLiteral("{TAB}"));
        // A second SettingsFile rereads the file, so the format checked is what was stored.
        SettingsFile reread;
        const QList<CSVTokenField> stored = ExportFormatSettings(reread.settings).getCSVFormat();
        // The default CSV rows plus the one added; the added row's value is the project name.
        QCOMPARE(stored.size(), ExportFormatSettings::getDefaultCSVFormat().size() + 1);
        QCOMPARE(stored.last().tokenValue().value(), int(ActivityTokenValue::ProjectName));
        delete window;
    }

    // Closing must save and also delete the window, which the QPointer shows by turning null. The
    // reread XML format has 5 rows: the 4 default rows plus the one added.
    void closingSavesAndDeletesTheWindow()
    {
        SettingsFile file;
        QPointer<PreferencesWindowController> window = new PreferencesWindowController(file.settings);
        window->showPreferencesWithTabIdx(PreferencesWindowController::ExportPane);
        window->exportPane()->xmlPane()->fieldEditor()->addField();
        QVERIFY(window->close());
        QTRY_VERIFY(window.isNull());
        SettingsFile reread;
        QCOMPARE(ExportFormatSettings(reread.settings).getXMLFormat().size(), 5);
    }

    // A stored row that no choice can give, or two XML attributes of one name.
    void anInvalidRowKeepsTheUserOnThePane_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("tab");
        // The tab column is the export sub-tab expected to come forward: 0 for the CSV row, 1 for
        // the XML rows.
        QTest::newRow("CSV value outside its type")
            << "csv_row_format"
            << R"([{"tokenMode":0,"tokenType":100,"tokenValue":401}])" << 0;
        QTest::newRow("XML name twice")
            << "xml_properties"
            << R"([{"tokenMode":1,"tokenType":400,"tokenValue":400,"xmlPropertyName":"a"},)"
               R"({"tokenMode":1,"tokenType":400,"tokenValue":401,"xmlPropertyName":"a"}])"
            << 1;
    }
    void anInvalidRowKeepsTheUserOnThePane()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, tab);
        // Written straight into the file before the window is built, since no control would
        // produce such a row.
        QSettings(settingsPath(), QSettings::IniFormat).setValue(key, stored);
        SettingsFile file;
        PreferencesWindowController window(file.settings);
        QVERIFY(window.showTabAtIndex(PreferencesWindowController::ExportPane));
        // Starts on the other sub-tab, so bringing the faulty one forward is a real change.
        window.exportPane()->tabs()->setCurrentIndex(1 - tab);

        // The switch is refused: the window stays on the export pane, its list row stays in step,
        // the sub-tab holding the bad row comes forward, and its fieldProblem label is shown.
        QVERIFY(!window.showTabAtIndex(PreferencesWindowController::SyncPane));
        QCOMPARE(window.selectedTabIdx(), int(PreferencesWindowController::ExportPane));
        QCOMPARE(window.paneList()->currentRow(), int(PreferencesWindowController::ExportPane));
        QCOMPARE(window.exportPane()->tabs()->currentIndex(), tab);
        auto *problem =
            window.exportPane()->tabs()->widget(tab)->findChild<QLabel *>(QStringLiteral("fieldProblem"));
        QVERIFY(!problem->isHidden());

        // Removing the row lets the user go on.
        ExportFieldTableEditor *editor =
            window.exportPane()->tabs()->widget(tab)->findChild<ExportFieldTableEditor *>();
        // The last row is removed: for CSV it is the only stored row, and for XML it is the second
        // of the two rows named "a".
        editor->model()->removeFields({editor->model()->rowCount() - 1});
        QVERIFY(window.showTabAtIndex(PreferencesWindowController::SyncPane));
    }

    void formatPanesRoundTripEveryFieldCode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("CSV") << int(CSVTokenField::CSVMode);
        QTest::newRow("XML") << int(CSVTokenField::XMLMode);
    }
    // Each field is typed into its Name, Type and Value cells through setData, as an edit would.
    // CSV starts from an empty list and XML from the default rows, which stay; so on reread the
    // default XML rows are cut off with mid before the lists are compared.
    void formatPanesRoundTripEveryFieldCode()
    {
        QFETCH(int, mode);
        const bool csv = mode == CSVTokenField::CSVMode;
        const QList<CSVTokenField> every = everyField(CSVTokenField::Mode(mode));
        {
            SettingsFile file;
            PrefPaneExportViewController pane(file.settings);
            ExportFieldTableEditor *editor =
                csv ? pane.csvPane()->fieldEditor() : pane.xmlPane()->fieldEditor();
            ExportFieldTableModel *model = editor->model();
            editor->setFields(csv ? QList<CSVTokenField>() : ExportFormatSettings::getDefaultXMLFormat());
            // Entered through the cells, as the user does.
            for (const CSVTokenField &field : every) {
                const int row = model->appendField();
                if (!csv)
                    model->setData(model->index(row, model->section(ExportFieldTableModel::NameColumn)),
                                   field.xmlPropertyName(), Qt::EditRole);
                model->setData(model->index(row, model->section(ExportFieldTableModel::TypeColumn)),
                               field.tokenType().valueType(), Qt::EditRole);
                model->setData(model->index(row, model->section(ExportFieldTableModel::ValueColumn)),
                               field.tokenValue().value(), Qt::EditRole);
            }
            // canSwap must accept every entered row; the distinct p0, p1, … names keep XML rows
            // from clashing.
            QVERIFY(pane.canSwap());
            // Saving here, and the end of the block destroying the pane and the first store, come
            // before the reread below.
            pane.saveSettings();
        }
        SettingsFile reread;
        PrefPaneExportViewController pane(reread.settings);
        QList<CSVTokenField> shownFields =
            csv ? pane.csvPane()->fieldEditor()->fields() : pane.xmlPane()->fieldEditor()->fields();
        if (!csv)
            shownFields = shownFields.mid(ExportFormatSettings::getDefaultXMLFormat().size());
        QCOMPARE(shownFields.size(), every.size());
        for (int i = 0; i < every.size(); ++i) {
            QCOMPARE(shownFields.at(i).tokenType().valueType(), every.at(i).tokenType().valueType());
            QCOMPARE(shownFields.at(i).tokenValue().value(), every.at(i).tokenValue().value());
            QCOMPARE(shownFields.at(i).xmlPropertyName(), every.at(i).xmlPropertyName());
        }
    }

    // Dragging row `from` onto row `to` puts it before the row that was there.
    void draggedRowsLandBeforeTheTarget_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("down") << 0 << 3 << QList<int>{120, 300, 111, 401, 400, 404};
        QTest::newRow("up") << 4 << 1 << QList<int>{111, 400, 120, 300, 401, 404};
        QTest::newRow("to the end") << 1 << 6 << QList<int>{111, 300, 401, 400, 404, 120};
        QTest::newRow("onto itself") << 2 << 2 << QList<int>{111, 120, 300, 401, 400, 404};
    }
    // The default CSV order is 111, 120, 300, 401, 400, 404, as the "onto itself" row shows. For
    // "down", row 0 (111) dropped on row 3 lands before 401, giving 120, 300, 111, 401. For "to
    // the end", row 6 lies past the last row, so 120 goes last.
    void draggedRowsLandBeforeTheTarget()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, order);
        ExportFieldTableModel model(CSVTokenField::CSVMode);
        model.setFields(ExportFormatSettings::getDefaultCSVFormat());
        // QAbstractItemModel::mimeData hands back a new object owned by the caller, so unique_ptr
        // deletes it.
        std::unique_ptr<QMimeData> drag(model.mimeData({model.index(from, 0)}));
        // An invalid parent with row `to` means "insert before row `to`" in the flat list.
        model.dropMimeData(drag.get(), Qt::MoveAction, to, 0, QModelIndex());
        QList<int> codes;
        for (const CSVTokenField &field : model.fields())
            codes.append(field.tokenValue().value());
        QCOMPARE(codes, order);
    }

    // The four default XML rows are fixed: their cells are not editable and removeFields leaves
    // them in place. On the appended row, whose name starts as "prop", "from" is refused. "  start
    // time " is stored trimmed, with its inner space turned into a hyphen. Removing rows 0 to 4
    // therefore drops only the appended row, and the default list is left.
    void fixedXmlFieldsStay()
    {
        ExportFieldTableModel model(CSVTokenField::XMLMode);
        model.setFields(ExportFormatSettings::getDefaultXMLFormat());
        model.appendField();
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(4, 0), QStringLiteral("from"), Qt::EditRole));
        QCOMPARE(model.field(4).xmlPropertyName(), QStringLiteral("prop"));
        QVERIFY(model.setData(model.index(4, 0), QStringLiteral("  start time "), Qt::EditRole));
        QCOMPARE(model.field(4).xmlPropertyName(), QStringLiteral("start-time"));
        model.removeFields({0, 1, 2, 3, 4});
        QCOMPARE(model.fields(), ExportFormatSettings::getDefaultXMLFormat());
    }
};

QTEST_MAIN(tst_PreferencesWindow)
#include "tst_PreferencesWindow.moc"
