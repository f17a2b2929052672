/*
 * Runs the desktop program through one delegate that owns the main window, status item, activity
 * manager, tracking timers and commands. It builds its own idle detection, computer-event handling
 * and reminders where the caller supplies none. The constructor makes what needs no store;
 * applicationDidFinishLaunching then upgrades settings, builds the status item, creates the
 * manager on the store's main context and connects window and tray signals to the commands.
 * Settings changes, manager start and stop, and sync status feed small update methods that refresh
 * status text, menus, idle timer and reminders. Quitting goes through applicationShouldTerminate,
 * which stops tracking and defers to the store controller.
 */
#include "app/Pendulo_AppDelegate.h"
#include "platform/Logging.h"

#include "app/LaunchArguments.h"
#include "app/PdTaggedTextFieldCell.h"
#include "app/StatusTexts.h"
#include "app/UserGuide.h"
#include "app/controller/ComputerEventHandler.h"
#include "app/controller/GlobalHotKeyMonitor.h"
#include "app/controller/IdleDetection.h"
#include "app/controller/ReminderScheduler.h"
#include "app/controller/SecondaryWindows.h"
#include "app/controller/StatusItemController.h"
#include "app/controller/SyncScheduler.h"
#include "app/controller/TrackingCommands.h"
#include "app/controller/TrackingTimers.h"
#include "app/controller/UrlEventHandler.h"
#include "app/linux/WindowAttention.h"
#include "app/window/AboutDialog.h"
#include "app/window/EditActivityStartTimeWindowController.h"
#include "app/window/HotKeyRecorder.h"
#include "app/window/MainWindow.h"
#include "app/window/PDMainWindowStatusbarView.h"
#include "core/entities/Activity.h"
#include "core/settings/ComputerEventSettings.h"
#include "core/settings/NotificationSettings.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "core/tracking/ActivityManager.h"
#include "platform/Clock.h"
#include "platform/Notifications.h"
#include "platform/PdUserNotificationService.h"
#include "platform/UrlOpener.h"
#include "prefs/PrefPaneSyncDropboxViewController.h"
#include "prefs/PreferencesWindowController.h"
#include "reports/ReportTableModel.h"
#include "reports/ReportWindowController.h"
#include "widgets/ActivityTextView.h"

#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace {

// Set at launch and cleared by the destructor only if it still points at this delegate; shared()
// returns it.
Pendulo_AppDelegate *sharedDelegate = nullptr;

// Seconds before the first sync after launch, and milliseconds a finished sync's indicator stays
// before hideCurrentSync may clear it.
constexpr double firstSyncDelaySecs = 30.0;
constexpr int finishedSyncShownMs = 3000;

} // namespace

// Features given by the caller take precedence, and createOwnFeatures fills the remaining gaps
// from the platform. The clock and status item are required. m_window is built in the initializer
// list because createOwnFeatures and its hooks already use it.
Pendulo_AppDelegate::Pendulo_AppDelegate(PdSettings &settings, StoreController &storeController,
                                         const Platform &platform, const Features &features, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_storeController(storeController)
    , m_platform(platform)
    , m_features(features)
    , m_window(std::make_unique<MainWindow>())
    , m_urlHandler(std::make_unique<UrlEventHandler>(features.dropboxAuthorization))
{
    Q_ASSERT(platform.clock && platform.statusItem);
    m_urlHandler->setDropboxConnection(features.dropboxConnection);
    createOwnFeatures();
}

void Pendulo_AppDelegate::createOwnFeatures()
{
    // The hooks reach the manager through this lambda because it is only created later, in
    // createActivityManager; until then they get null.
    auto activityManager = [this] { return m_activityManager.get(); };
    // Each own feature is made only when none was supplied and what it needs exists. m_features
    // then points at the owned object, so later code treats supplied and owned features alike.
    if (!m_features.idleTimer && m_platform.idleTime) {
        IdleDetection::Hooks hooks;
        hooks.activityManager = activityManager;
        hooks.window = [this] { return m_window.get(); };
        // An open start-time sheet is dismissed before the idle answer changes the running
        // activity.
        hooks.beforeApplyingAnswer = [this] {
            if (m_editStartTimeWindow)
                m_editStartTimeWindow->reject();
        };
        m_ownIdleTimer = std::make_unique<IdleDetection>(*m_platform.idleTime, *m_platform.clock, m_settings,
                                                         std::move(hooks));
        m_features.idleTimer = m_ownIdleTimer.get();
    }
    if (!m_features.computerEvents && m_platform.computerEventSource) {
        // Computer events get the manager and whether the idle prompt is currently up.
        ComputerEventHandler::Hooks hooks{activityManager, [this] { return hasIdlePrompt(); }};
        m_ownComputerEvents = std::make_unique<ComputerEventHandler>(*m_platform.computerEventSource,
                                                                     m_settings, std::move(hooks));
        m_features.computerEvents = m_ownComputerEvents.get();
    }
    if (m_platform.notifications) {
        m_notificationService = std::make_unique<PdUserNotificationService>(*m_platform.notifications);
        // A click on a notification brings the main window to the front.
        connect(m_platform.notifications, &Notifications::clicked, this,
                &Pendulo_AppDelegate::userNotificationClicked);
    }
    // Reminders need the notification service. Without platform attention, the main window is
    // asked for attention instead.
    if (!m_features.reminders && m_notificationService) {
        Attention *attention = m_platform.attention;
        if (!attention) {
            m_ownAttention = std::make_unique<WindowAttention>(m_window.get());
            attention = m_ownAttention.get();
        }
        ReminderScheduler::Hooks hooks{activityManager, [this] { return m_window->isActiveWindow(); }};
        m_ownReminders = std::make_unique<ReminderScheduler>(m_settings, *m_notificationService, attention,
                                                             std::move(hooks));
        m_features.reminders = m_ownReminders.get();
    }
}

// Delegates with empty Features, so the delegate builds every feature the platform allows.
Pendulo_AppDelegate::Pendulo_AppDelegate(PdSettings &settings, StoreController &storeController,
                                         const Platform &platform)
    : Pendulo_AppDelegate(settings, storeController, platform, Features())
{}

// Windows working on the store's context go first, while the store controller still exists. Then
// the idle timer stops, computer events are unregistered only if launch completed, and the store
// controller drops its pointer to the manager about to be destroyed.
Pendulo_AppDelegate::~Pendulo_AppDelegate()
{
    // It works on the store's main context, which ends with the store controller.
    delete m_reportWindow.data();
    // Copies into the main store; its own temporary store goes with it.
    delete m_importWindow.data();
    delete m_preferencesWindow;
    if (m_features.idleTimer)
        m_features.idleTimer->stop();
    if (m_launched && m_features.computerEvents)
        m_features.computerEvents->unregisterForComputerEvents();
    m_storeController.setActivityManager(nullptr);
    if (sharedDelegate == this)
        sharedDelegate = nullptr;
}

Pendulo_AppDelegate *Pendulo_AppDelegate::shared()
{
    return sharedDelegate;
}

// Returns false only when the store has no main context. The order matters: the status item must
// exist before createActivityManager hands it the manager, and the commands must exist before the
// connections and the first stopTrack.
bool Pendulo_AppDelegate::applicationDidFinishLaunching(const QStringList &arguments)
{
    sharedDelegate = this;

    // The settings upgrade needs the keychain; without one no upgrade runs.
    if (m_settings.needsUpgrade() && m_platform.keychain)
        m_settings.upgrade(*m_platform.keychain);
    // Writing the autostart entry again at every launch mends one that was removed or points at a
    // program that moved.
    if (m_settings.startAtLogin())
        m_settings.setStartAtLogin(true);
    observeSettings();
    // "Dock" and "Dock & Statusbar" are a taskbar window here; nothing to switch on. The main window
    // may be closed while the program keeps tracking, so closing it must not end the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    registerGlobalHotKey();

    updateSyncMethodTitle();
    statusbarView()->setEditStartTimeButtonVisible(false);
    // The lambda builds the tray menu state afresh on each call, so it reflects tracking and the
    // idle prompt at that moment. Before the manager exists, tracking reads false and the list of
    // recent activities is empty.
    m_statusItem =
        std::make_unique<StatusItemController>(*m_platform.statusItem, m_settings, *m_platform.clock, [this] {
            TrayMenuState state;
            state.tracking = m_activityManager && m_activityManager->isTracking();
            state.syncMethod = m_settings.syncMethod();
            state.syncMenuTitle = m_syncMenuTitle;
            state.commandsEnabled = !hasIdlePrompt();
            state.recentActivities = recentActivities();
            return state;
        });
    setStatusBar();

    if (m_features.syncManager) {
        connect(m_features.syncManager, &SyncScheduler::syncOperationChanged, this,
                &Pendulo_AppDelegate::syncManagerSyncOperationChanged);
        // The first sync waits firstSyncDelaySecs, 30 s, after launch.
        m_features.syncManager->enqueueNextSyncWithDelay(firstSyncDelaySecs);
    }
    // Updates come from the package manager: no update check of our own.
    if (m_features.computerEvents)
        m_features.computerEvents->registerForComputerEvents();
    m_settings.registerDefaultsResource();

    // The last typed text is restored and focused before any tracking state is set.
    textView()->setActivityText(m_settings.lastActivityText());
    textView()->setFocus();

    // Without a store context launch stops here and m_launched stays false.
    if (!createActivityManager())
        return false;
    connectMainWindow();
    connectStatusItem();
    // Runs after the connections so any signal the stop emits reaches activityManagerStopped.
    m_commands->stopTrack();

    if (m_features.idleTimer) {
        connect(m_features.idleTimer, &IdleTimer::idlePromptChanged, this,
                &Pendulo_AppDelegate::updateCommandEnabling);
    }
    // From here on the destructor also unregisters computer events.
    m_launched = true;

    // Started at login, or living in the status area only: the window stays hidden.
    if (!LaunchArguments(arguments).isLaunchFromHelper() &&
        m_settings.appAppearance() != PdSettings::AppearanceStatusbar)
        showAndBringMainWindowToFront();
    textView()->setDefaultFont();
    return true;
}

// Reacts to changes made in this program and to those that `pendulo settings` makes while it runs.
void Pendulo_AppDelegate::observeSettings()
{
    // Builds a handler that resets reminders only when tracking matches. The not-tracking interval
    // matters only while stopped, and the reminder interval only while tracking.
    const auto resetRemindersWhile = [this](bool tracking) {
        return [this, tracking] {
            if (m_activityManager && m_activityManager->isTracking() == tracking)
                setBuggingTimer();
        };
    };
    const QHash<QString, std::function<void()>> reactions = {
        {QStringLiteral("notTrackingNotificationInterval"), resetRemindersWhile(false)},
        {QStringLiteral("reminderNotificationInterval"), resetRemindersWhile(true)},
        {QStringLiteral("statusbarType"), [this] { setStatusBar(); }},
        {QStringLiteral("appearance"), [this] { onAppearanceChanged(m_settings.appAppearance()); }},
        {QStringLiteral("syncMethod"), [this] { updateSyncMethodTitle(); }},
        {QStringLiteral("idleDetectionEnabled"), [this] { enableDisableIdleTimer(); }},
        {QStringLiteral("idleDetectionTimeout"), [this] { enableDisableIdleTimer(); }},
    };
    // The table is copied into the lambda; keys not listed in it are ignored.
    connect(&m_settings, &PdSettings::changed, this, [reactions](const QString &key) {
        if (const auto reaction = reactions.constFind(key); reaction != reactions.cend())
            (*reaction)();
    });
    // The shortcut is a pair of keys: one reaction when either or both change.
    connect(&m_settings, &PdSettings::globalHotKeyChanged, this, &Pendulo_AppDelegate::registerGlobalHotKey);
    // Called last, so every connection is in place before the first outside change is reported.
    m_settings.watchFile();
}

// Creates the manager on the store's main context and hands it to the store controller and the
// status item, then builds the timers and commands on top of it. Returns false without a context.
bool Pendulo_AppDelegate::createActivityManager()
{
    Context *context = m_storeController.mainContext();
    if (!context)
        return false;
    m_activityManager = std::make_unique<ActivityManager>(*context, m_settings, *m_platform.clock);
    m_storeController.setActivityManager(m_activityManager.get());
    m_statusItem->setActivityManager(m_activityManager.get());
    connect(m_activityManager.get(), &ActivityManager::activityManagerStarted, this,
            &Pendulo_AppDelegate::activityManagerStarted);
    connect(m_activityManager.get(), &ActivityManager::activityManagerStopped, this,
            &Pendulo_AppDelegate::activityManagerStopped);
    // Editing the running activity changes its elapsed time and the menu but not the tracking
    // state, so only these two refresh.
    connect(m_activityManager.get(), &ActivityManager::currentActivityEdited, this, [this] {
        updateTrackStatus();
        updateActivityMenu();
    });

    // The timers call back to refresh the status bar and the status item text.
    m_timers = std::make_unique<TrackingTimers>(
        *m_activityManager, *m_platform.clock, [this] { updateTrackStatus(); },
        [this] { m_statusItem->updateStatusItemText(); });
    // When the timers find the computer slept unnoticed, the activity ends at the last touch.
    m_timers->setSleptSinceLastTouch(
        [this](const QDateTime &lastTouch) { computerSleptUnnoticed(lastTouch); });
    m_commands = std::make_unique<TrackingCommands>(*m_activityManager, m_settings, *m_window, *m_timers);
    m_commands->setReminders(m_features.reminders);
    // The commands save an open edit sheet through handleCMDEnter, which prefers the supplied
    // windows feature over the report window.
    m_commands->setEditSheetSaver([this] { return handleCMDEnter(); });
    connect(m_commands.get(), &TrackingCommands::stoppedWithNothingRunning, this,
            &Pendulo_AppDelegate::activityManagerStopped);

    ActivityManager *manager = m_activityManager.get();
    // Project and task completion in the text field ask the manager for names matching the typed
    // prefix.
    textView()->setProjectNameProvider([manager](const QString &prefix, bool changeCase) {
        return manager->findProjectNames(prefix, changeCase);
    });
    textView()->setTaskNameProvider([manager](const QString &prefix, bool changeCase) {
        return manager->findTaskNames(prefix, changeCase);
    });
    m_window->setRecentActivitiesProvider([this] { return recentActivities(); });
    return true;
}

void Pendulo_AppDelegate::connectMainWindow()
{
    MainWindow *window = m_window.get();
    TrackingCommands *commands = m_commands.get();
    connect(window, &MainWindow::startRequested, commands, &TrackingCommands::startTrackMenu);
    connect(window, &MainWindow::updateRequested, commands, &TrackingCommands::updateTrack);
    connect(window, &MainWindow::stopRequested, commands, &TrackingCommands::stopTrack);
    connect(window, &MainWindow::recentActivityChosen, commands,
            &TrackingCommands::setPreviousActivityAndStart);
    connect(window, &MainWindow::previousActivityChosen, commands, &TrackingCommands::setPreviousActivity);
    connect(window, &MainWindow::activityTextEdited, commands, &TrackingCommands::onTextDidChange);
    connect(window, &MainWindow::reportRequested, this, &Pendulo_AppDelegate::showReport);
    connect(window, &MainWindow::importRequested, this, &Pendulo_AppDelegate::importActivities);
    connect(window, &MainWindow::syncRequested, this, &Pendulo_AppDelegate::onSyncAction);
    connect(window, &MainWindow::preferencesRequested, this, [this] { showPreferences(); });
    connect(window, &MainWindow::quitRequested, this, &Pendulo_AppDelegate::requestQuit);
    connect(window, &MainWindow::helpRequested, this, &Pendulo_AppDelegate::showOnlineHelp);
    connect(window, &MainWindow::privacyPolicyRequested, this, &Pendulo_AppDelegate::showPrivacyPolicy);
    connect(window, &MainWindow::aboutRequested, this, [this] { AboutDialog::open(m_window.get()); });
    connect(window, &MainWindow::editStartTimeRequested, this, &Pendulo_AppDelegate::onEditStartTimeButton);
    connect(window, &MainWindow::syncStatusClicked, this, &Pendulo_AppDelegate::onSyncStatusButton);
    // Only gaining focus matters: reminders and timers are told, and losing focus does nothing.
    connect(window, &MainWindow::activeChanged, this, [this](bool active) {
        if (!active)
            return;
        if (m_features.reminders)
            m_features.reminders->applicationWillBecomeActive();
        m_timers->mainWindowBecameActive();
    });
}

void Pendulo_AppDelegate::connectStatusItem()
{
    // Tray menu actions go to the same commands and delegate slots as the main window's.
    StatusItemPresenter &presenter = m_statusItem->presenter();
    TrackingCommands *commands = m_commands.get();
    connect(&presenter, &StatusItemPresenter::openRequested, this,
            &Pendulo_AppDelegate::showAndBringMainWindowToFront);
    connect(&presenter, &StatusItemPresenter::resumeRequested, commands,
            &TrackingCommands::setPreviousActivityAndStart);
    connect(&presenter, &StatusItemPresenter::stopRequested, commands, &TrackingCommands::stopTrack);
    connect(&presenter, &StatusItemPresenter::reportRequested, this, &Pendulo_AppDelegate::showReport);
    connect(&presenter, &StatusItemPresenter::importRequested, this, &Pendulo_AppDelegate::importActivities);
    connect(&presenter, &StatusItemPresenter::syncRequested, this, &Pendulo_AppDelegate::onSyncAction);
    connect(&presenter, &StatusItemPresenter::preferencesRequested, this, [this] { showPreferences(); });
    connect(&presenter, &StatusItemPresenter::quitRequested, this, &Pendulo_AppDelegate::requestQuit);
}

// ---- Reactions to the activity manager ----

void Pendulo_AppDelegate::activityManagerStarted()
{
    // Idle detection and reminders first follow the new tracking state, then the displays refresh,
    // the track timer restarts, and computer events learn of the change.
    enableDisableIdleTimer();
    setBuggingTimer();
    updateTrackStatus();
    updateActivityMenu();
    m_timers->restartTrackTimer();
    trackingChanged();
}

// Runs both for a real stop and for stoppedWithNothingRunning, so each step must also cope with
// nothing having run.
void Pendulo_AppDelegate::activityManagerStopped()
{
    setBuggingTimer();
    updateActivityMenu();
    m_commands->hideError();
    updateTrackStatus();
    enableDisableIdleTimer();
    // The start being edited belonged to the activity that just ended.
    if (m_editStartTimeWindow)
        m_editStartTimeWindow->reject();
    trackingChanged();
}

void Pendulo_AppDelegate::trackingChanged()
{
    // Passes the current tracking state, which is false while no manager exists.
    if (m_features.computerEvents)
        m_features.computerEvents->trackingChanged(m_activityManager && m_activityManager->isTracking());
}

void Pendulo_AppDelegate::computerSleptUnnoticed(const QDateTime &lastTouch)
{
    qCInfo(lcAppController, "The computer slept since %s: the activity ends there",
           qUtf8Printable(lastTouch.toString(Qt::ISODate)));
    // Ends the activity at the last touch rather than now, passing the sleep settings'
    // resumeTracking flag along.
    m_activityManager->stopCurrentActivityAt(lastTouch, m_settings.eventSleepSettings()->resumeTracking());
}

// Idle detection and reminders each take the tracking state, and a missing manager counts as not
// tracking.
void Pendulo_AppDelegate::enableDisableIdleTimer()
{
    if (m_features.idleTimer)
        m_features.idleTimer->enableDisableIdleTimer(m_activityManager && m_activityManager->isTracking());
}

void Pendulo_AppDelegate::setBuggingTimer()
{
    if (m_features.reminders)
        m_features.reminders->setBuggingTimer(m_activityManager && m_activityManager->isTracking());
}

// ---- Display ----

ActivityTextView *Pendulo_AppDelegate::textView() const
{
    return m_window->textView();
}

PDMainWindowStatusbarView *Pendulo_AppDelegate::statusbarView() const
{
    return m_window->statusbarView();
}

bool Pendulo_AppDelegate::hasIdlePrompt() const
{
    // True only with an idle detector that currently shows its prompt; commands are disabled while
    // it is up.
    return m_features.idleTimer && m_features.idleTimer->hasIdlePrompt();
}

void Pendulo_AppDelegate::updateTrackStatus()
{
    // With an activity running, the status shows the seconds since its start by the platform
    // clock, otherwise the not-tracking text. The start-time button shows only while something
    // runs.
    const Activity *activity = m_activityManager ? m_activityManager->currentActivity() : nullptr;
    if (activity) {
        const qint64 elapsed = StatusTexts::elapsedSeconds(activity->timeFrom(), m_platform.clock->now());
        statusbarView()->setStatusString(StatusTexts::trackingStatus(elapsed));
    } else {
        statusbarView()->setStatusString(StatusTexts::notTrackingStatus());
    }
    statusbarView()->setEditStartTimeButtonVisible(activity != nullptr);
    m_statusItem->updateStatusItemText();
}

void Pendulo_AppDelegate::updateActivityMenu()
{
    // Dereferences the manager without a check; it is only called from handlers connected after
    // the manager exists.
    m_window->setTrackingState(m_activityManager->isTracking(), m_settings.endCurrentActivityOnTrack());
}

void Pendulo_AppDelegate::updateCommandEnabling()
{
    m_window->setCommandsEnabled(!hasIdlePrompt());
    // The tray menu is refreshed too, since its commandsEnabled comes from the same prompt state.
    m_statusItem->presenter().refreshMenu();
}

void Pendulo_AppDelegate::showAndBringMainWindowToFront()
{
    // A minimised window is restored and a hidden one shown; raising and activating then bring it
    // to the front.
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// Flattens the manager's items into text and current-flag pairs for the window and tray. The list
// is empty before the manager exists.
RecentActivityList Pendulo_AppDelegate::recentActivities() const
{
    RecentActivityList list;
    if (!m_activityManager)
        return list;
    const QList<RecentActivityItem> items = m_activityManager->recentActivities();
    for (const RecentActivityItem &item : items)
        list.append({item.text(), item.isCurrent()});
    return list;
}

// ---- Status item and appearance ----

void Pendulo_AppDelegate::setStatusBar()
{
    m_statusItem->setStatusBar();
}

void Pendulo_AppDelegate::onAppearanceChanged(int appearance)
{
    setStatusBar();
    // Without a status item the window is the only way back into the program.
    if (appearance == PdSettings::AppearanceDock && m_window->isHidden())
        showAndBringMainWindowToFront();
}

// ---- Start time ----

EditActivityStartTimeWindowController *Pendulo_AppDelegate::editStartTimeWindow() const
{
    return m_editStartTimeWindow;
}

void Pendulo_AppDelegate::onEditStartTimeButton()
{
    // One sheet at a time and only while tracking. The pointer is kept so that a stop or an idle
    // answer can reject the sheet.
    if (!m_activityManager || !m_activityManager->isTracking() || m_editStartTimeWindow)
        return;
    Activity *activity = m_activityManager->currentActivity();
    auto *sheet =
        new EditActivityStartTimeWindowController(activity->timeFrom(), *m_platform.clock, m_window.get());
    // The captured activity is compared with the current one when the sheet is accepted. Then the
    // new start is set, the manager is touched, and the status is redrawn.
    connect(sheet, &QDialog::accepted, this, [this, sheet, activity] {
        // Only the activity the sheet was opened for; it may have ended meanwhile.
        if (m_activityManager->currentActivity() != activity)
            return;
        activity->setTimeFrom(sheet->startTime());
        m_activityManager->touchCurrentActivity();
        updateTrackStatus();
    });
    // Deleted on any close, whether accepted or rejected.
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    m_editStartTimeWindow = sheet;
    sheet->open();
}

// ---- Other windows and commands ----

ReportWindowController *Pendulo_AppDelegate::reportWindow() const
{
    return m_reportWindow;
}

// The supplied windows feature answers when present. Otherwise only an open report window can
// answer, and the result is false without one.
bool Pendulo_AppDelegate::handleCMDEnter()
{
    if (m_features.windows)
        return m_features.windows->handleCMDEnter();
    return m_reportWindow && m_reportWindow->handleCMDEnter();
}

void Pendulo_AppDelegate::showReport()
{
    // A supplied windows feature replaces the built-in report window entirely.
    if (m_features.windows) {
        m_features.windows->showReport();
        return;
    }
    if (!m_reportWindow) {
        Context *context = managedObjectContext();
        if (!context)
            return;
        // The report model and this cell must agree on the role number that carries tags, and this
        // is checked at compile time.
        static_assert(ReportTableModel::ActivityTagsRole == PdTaggedTextFieldCell::ActivityTagsRole);
        // A window of its own (no parent), deleted when closed; the next request makes a new one.
        auto *report = new ReportWindowController(*context, m_settings, *m_platform.clock);
        // The report draws activity text through the tagged cell, which has the report as parent.
        report->setActivityTextCell(new PdTaggedTextFieldCell(report));
        report->setActivityManager(m_activityManager.get());
        connect(report, &ReportWindowController::importRequested, this,
                &Pendulo_AppDelegate::importActivities);
        // The main window marks its report entry while the report is active and clears the mark
        // when the report is destroyed.
        connect(report, &ReportWindowController::activeChanged, m_window.get(),
                &MainWindow::setReportWindowMarked);
        connect(report, &QObject::destroyed, m_window.get(),
                [window = m_window.get()] { window->setReportWindowMarked(false); });
        m_reportWindow = report;
    }
    // An existing window is reused: it is only shown, raised and activated.
    m_reportWindow->show();
    m_reportWindow->raise();
    m_reportWindow->activateWindow();
}

ReportWindowController *Pendulo_AppDelegate::importWindow() const
{
    return m_importWindow;
}

void Pendulo_AppDelegate::importActivities()
{
    if (m_features.windows) {
        m_features.windows->importActivities();
        return;
    }
    // The import preview is given the main store for its temporary one. On failure the user gets
    // an error box that deletes itself on close, and no window is kept.
    if (!m_importWindow) {
        Context *context = managedObjectContext();
        if (!context)
            return;
        PdError error;
        // A window of its own, deleted when closed with its temporary store.
        ReportWindowController *preview =
            ReportWindowController::initAsImport(m_settings, *m_platform.clock, context->store(), &error);
        if (!preview) {
            qCWarning(lcAppController, "No import preview: %s", qUtf8Printable(error.toString()));
            auto *box = new QMessageBox(QMessageBox::Critical, tr("Import Activities"),
                                        tr("The temporary store for the import cannot be made."),
                                        QMessageBox::Ok, m_window.get());
            box->setInformativeText(error.description);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
            return;
        }
        preview->setActivityTextCell(new PdTaggedTextFieldCell(preview));
        m_importWindow = preview;
    }
    m_importWindow->show();
    m_importWindow->raise();
    m_importWindow->activateWindow();
}

void Pendulo_AppDelegate::showPreferences(int tabIndex)
{
    if (m_features.windows) {
        m_features.windows->showPreferences(tabIndex);
        return;
    }
    // The preferences window is made once with its services and kept; later calls only switch the
    // tab.
    if (!m_preferencesWindow) {
        PreferencesServices services;
        services.notificationsAvailable = m_platform.notificationsAvailable;
        // Preview notifications need the service; without it the call does nothing.
        services.showPreviewNotification = [this](int type) {
            if (m_notificationService)
                m_notificationService->showPreviewNotification(type);
        };
        // The recorder is told whether a global shortcut can be registered at all.
        services.makeHotKeyRecorder = [this](QWidget *parent) {
            auto *recorder = new HotKeyRecorder(m_settings, parent);
            recorder->setShortcutAvailable(canRegisterGlobalHotKey());
            return recorder;
        };
        // Without a keychain no Dropbox pane is offered, since its services carry that keychain.
        if (m_platform.keychain) {
            services.makeDropboxPane = [this](QWidget *parent) -> PrefPane * {
                PrefPaneSyncDropboxViewController::Services dropbox;
                dropbox.settings = &m_settings;
                dropbox.keychain = m_platform.keychain;
                dropbox.authorization = m_features.dropboxAuthorization;
                // Opening a link reports false when the platform has no URL opener.
                dropbox.openUrl = [this](const QUrl &url) {
                    return m_platform.urlOpener && m_platform.urlOpener->openUrl(url);
                };
                return new PrefPaneSyncDropboxViewController(dropbox, parent);
            };
        }
        // The window has no parent; the destructor deletes it.
        m_preferencesWindow = new PreferencesWindowController(m_settings, services);
    }
    m_preferencesWindow->showPreferencesWithTabIdx(tabIndex);
}

void Pendulo_AppDelegate::showInformation(const QString &title, const QString &text)
{
    // Not modal to the whole program: tracking and the status item keep working meanwhile.
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, m_window.get());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void Pendulo_AppDelegate::showOnlineHelp()
{
    // The help address is built from the program version, any installed guide and the current
    // network. Nothing opens without a URL opener.
    if (m_platform.urlOpener)
        m_platform.urlOpener->openUrl(
            UserGuide::address(onlineHelpBase, QCoreApplication::applicationVersion(),
                               UserGuide::installedGuide(), UserGuide::currentNetwork()));
}

void Pendulo_AppDelegate::showPrivacyPolicy()
{
    if (m_platform.urlOpener)
        m_platform.urlOpener->openUrl(privacyPolicyUrl);
}

void Pendulo_AppDelegate::onGlobalHotKey()
{
    // The idle prompt keeps the front until it is answered.
    if (hasIdlePrompt()) {
        m_features.idleTimer->bringPromptForward();
        return;
    }
    showAndBringMainWindowToFront();
}

void Pendulo_AppDelegate::userNotificationClicked()
{
    showAndBringMainWindowToFront();
}

// Clears every shortcut before registering the current one, so a changed or removed key leaves no
// old binding. Nothing is registered when no hot key is set, and nothing happens without a
// monitor.
void Pendulo_AppDelegate::registerGlobalHotKey()
{
    GlobalHotKeyMonitor *monitor = m_features.hotKeyMonitor;
    if (!monitor)
        return;
    monitor->unregisterAllShortcuts();
    if (const std::optional<PdSettings::GlobalHotKey> hotKey = m_settings.globalHotKey())
        monitor->registerShortcut(hotKey->keyCode, hotKey->modifierFlags, [this] { onGlobalHotKey(); });
}

// ---- Sync ----

void Pendulo_AppDelegate::updateSyncMethodTitle()
{
    // Any other method keeps the previous title, and the window gets the method either way.
    const int method = m_settings.syncMethod();
    if (method == PdSettings::SyncNone)
        m_syncMenuTitle = tr("Setup sync");
    else if (method == PdSettings::SyncDropbox)
        m_syncMenuTitle = tr("Sync to Dropbox");
    m_window->setSyncCommand(method, m_syncMenuTitle);
}

void Pendulo_AppDelegate::onSyncAction()
{
    // With no method chosen, the sync action opens the sync preferences tab instead.
    if (m_settings.syncMethod() == PdSettings::SyncNone)
        showPreferences(syncPreferencesTab);
    else if (m_features.syncManager)
        m_features.syncManager->startSync();
    else
        qCInfo(lcAppController, "No sync in this build");
}

// run identifies each sync. A started run is remembered, and a finished one is hidden after
// finishedSyncShownMs only if no newer run has started by then.
void Pendulo_AppDelegate::syncManagerSyncOperationChanged(unsigned status, int syncMethod, quint64 run)
{
    statusbarView()->setSyncStatus(status, syncMethod);
    if (status == PDMainWindowStatusbarView::SyncStarted) {
        m_currentSync = run;
    } else if (status == PDMainWindowStatusbarView::SyncFinished) {
        const std::optional<quint64> finished = m_currentSync;
        QTimer::singleShot(finishedSyncShownMs, this, [this, finished] { hideCurrentSync(finished); });
    }
}

// For example, run 4 finishes and run 5 starts within 3 s. m_currentSync is then 5, not 4, so the
// indicator stays.
void Pendulo_AppDelegate::hideCurrentSync(std::optional<quint64> run)
{
    // A run that started meanwhile keeps its indicator.
    if (!m_currentSync || m_currentSync == run)
        statusbarView()->setSyncStatus(PDMainWindowStatusbarView::SyncCancelled, 0);
}

// A click shows the remembered run's status. The indicator is cleared unless that run is still
// going, and it is cleared at once when no run is remembered or there is no sync manager.
void Pendulo_AppDelegate::onSyncStatusButton()
{
    if (m_currentSync && m_features.syncManager) {
        m_features.syncManager->showSyncStatus(*m_currentSync);
        if (m_features.syncManager->isRunning(*m_currentSync))
            return;
    }
    statusbarView()->setSyncStatus(PDMainWindowStatusbarView::SyncCancelled, 0);
}

// ---- Store ----

Context *Pendulo_AppDelegate::managedObjectContext()
{
    return m_storeController.mainContext();
}

// A failed save is only logged, and with no context nothing is saved.
void Pendulo_AppDelegate::saveContext()
{
    Context *context = managedObjectContext();
    if (!context)
        return;
    if (const PdError error = context->save().error())
        qCWarning(lcAppController, "Saving failed: %s", qUtf8Printable(error.toString()));
}

// ---- Second start and quitting ----

void Pendulo_AppDelegate::handleArguments(const QStringList &arguments)
{
    // A second launch hands its arguments here. Each penduloapp URL goes to the URL handler. The
    // window comes forward only when there are no URLs and the launch is not from the helper.
    const LaunchArguments launch(arguments);
    const QList<QUrl> urls = launch.penduloUrls();
    for (const QUrl &url : urls)
        m_urlHandler->handleUrl(url);
    if (urls.isEmpty() && !launch.isLaunchFromHelper())
        showAndBringMainWindowToFront();
}

void Pendulo_AppDelegate::requestQuit()
{
    // terminateApproved is emitted only for TerminateNow; any other reply emits nothing here.
    if (applicationShouldTerminate() == StoreController::TerminateReply::TerminateNow)
        Q_EMIT terminateApproved();
}

// Reads the text before tracking stops, removes the status item and stops tracking, then lets the
// store controller decide with that text. On cancel, setStatusBar puts the status item back.
StoreController::TerminateReply Pendulo_AppDelegate::applicationShouldTerminate()
{
    const QString text = textView()->activityText();
    if (m_statusItem)
        m_statusItem->removeStatusItem();
    if (m_commands)
        m_commands->stopTrack();
    const StoreController::TerminateReply reply = m_storeController.applicationShouldTerminate(text);
    if (reply == StoreController::TerminateReply::TerminateCancel && m_statusItem)
        setStatusBar();
    return reply;
}
