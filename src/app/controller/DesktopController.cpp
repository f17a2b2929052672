#include "app/controller/DesktopController.h"

#include "app/Pendulo_AppDelegate.h"
#include "app/controller/DesktopSyncScheduler.h"
#include "app/controller/MessageBoxErrorPresenter.h"
#include "app/controller/MessageBoxQuitConfirmation.h"
#include "app/controller/ShortcutHotKeyMonitor.h"
#include "app/dbus/TrackingService.h"
#include "app/linux/DesktopUrlOpener.h"
#include "app/linux/TrayStatusItem.h"
#include "app/window/MainWindow.h"
#include "core/entities/Activity.h"
#include "core/settings/PdSettings.h"
#include "core/store/ObjectStore.h"
#include "core/tracking/ActivityManager.h"
#include "platform/Clock.h"
#include "platform/GlobalShortcut.h"
#include "platform/IdleTime.h"
#include "platform/linux/DBusNotifications.h"
#include "platform/linux/DesktopCapabilities.h"
#include "platform/linux/LinuxComputerEvents.h"
#include "platform/linux/PdKeychain.h"
#include "platform/linux/SingleInstance.h"
#include "platform/linux/TerminationSignals.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "sync/DropboxAuthorization.h"
#include "sync/DropboxConnection.h"
#include "sync/PDDropboxSyncBackend.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

namespace DesktopController {

namespace {

// The helper next to this program (a build folder or an installation), else the one in PATH.
QString helperProgram()
{
    const QString sibling = QCoreApplication::applicationDirPath() + QStringLiteral("/pendulo-helper");
    return QFileInfo(sibling).isExecutable() ? sibling : QStringLiteral("pendulo-helper");
}

// Runs on the store the controller opened, as the Dropbox backend, never exporting the activity
// being tracked.
PDSyncManager::Dependencies syncDependencies(StoreController &storeController, PdSettings &settings,
                                             Keychain &keychain)
{
    PDSyncManager::Dependencies dependencies;
    dependencies.makeContext = [&storeController]() -> std::unique_ptr<Context> {
        ObjectStore *store = storeController.store();
        return store ? store->newContext(true) : nullptr;
    };
    dependencies.makeBackend = [&settings, &keychain] {
        return std::make_shared<PDDropboxSyncBackend>(settings, keychain);
    };
    dependencies.currentActivityID = [] {
        const Pendulo_AppDelegate *delegate = Pendulo_AppDelegate::shared();
        const Activity *current = delegate && delegate->activityManager()
                                      ? delegate->activityManager()->currentActivity()
                                      : nullptr;
        return current ? current->objectId() : ObjectId();
    };
    return dependencies;
}

constexpr std::chrono::seconds BackgroundCheckDelay{5};

} // namespace

int run(SingleInstance &instance, TerminationSignals &termination, const QStringList &arguments)
{
    QSettings userSettings; // ~/.config/Pendulo/Pendulo.conf
    XdgAutostartLoginItem loginItem(helperProgram());
    PdSettings::Platform settingsPlatform;
    settingsPlatform.loginItem = &loginItem;
    PdSettings settings(&userSettings, settingsPlatform);

    Clock &clock = Clock::system();
    MessageBoxErrorPresenter errorPresenter;
    MessageBoxQuitConfirmation quitConfirmation;
    StoreController storeController(settings, clock, errorPresenter);
    storeController.setQuitConfirmation(&quitConfirmation);

    TrayStatusItem tray;
    PdKeychain keychain;
    DesktopUrlOpener urlOpener;
    DropboxAuthorization dropboxAuthorization;
    DBusNotifications notifications;
    DropboxConnection dropboxConnection(dropboxAuthorization, settings, keychain, notifications);
    // Holds the store's sync lock until the program ends.
    DesktopSyncScheduler sync(settings, clock, syncDependencies(storeController, settings, keychain),
                              StoreController::applicationFilesDirectory());

    Pendulo_AppDelegate::Platform platform;
    platform.clock = &clock;
    platform.statusItem = &tray;
    platform.keychain = &keychain;
    platform.urlOpener = &urlOpener;
    platform.notifications = &notifications;
    LinuxComputerEvents computerEvents;
    const std::unique_ptr<IdleTime> idleTime = DesktopCapabilities::makeIdleTime(clock);
    platform.computerEventSource = &computerEvents;
    platform.idleTime = idleTime.get();
    platform.notificationsAvailable = [] { return DesktopCapabilities::hasNotificationService(); };
    Pendulo_AppDelegate::Features features;
    features.dropboxAuthorization = &dropboxAuthorization;
    features.dropboxConnection = &dropboxConnection;
    features.syncManager = &sync;
    // Without a grab or the portal the user binds `pendulo show main` in the desktop's own settings.
    const std::unique_ptr<GlobalShortcut> globalShortcut = DesktopCapabilities::makeGlobalShortcut();
    std::unique_ptr<ShortcutHotKeyMonitor> hotKeyMonitor;
    if (globalShortcut) {
        hotKeyMonitor = std::make_unique<ShortcutHotKeyMonitor>(*globalShortcut);
        features.hotKeyMonitor = hotKeyMonitor.get();
    }
    Pendulo_AppDelegate delegate(settings, storeController, platform, features);
    errorPresenter.setParent(delegate.window());
    quitConfirmation.setParent(delegate.window());
    sync.setInform(
        [&delegate](const QString &title, const QString &text) { delegate.showInformation(title, text); });

    // Dropbox refused the stored authorisation during a run: the account is disconnected; say so.
    QObject::connect(
        PdDropboxAuthNotifier::instance(), &PdDropboxAuthNotifier::pdDropboxAuthorizationRefused, &delegate,
        [&notifications](const QString &message) { notifications.show(QStringLiteral("Dropbox"), message); });
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &delegate,
                     &Pendulo_AppDelegate::handleArguments);
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &delegate,
                     &Pendulo_AppDelegate::requestQuit);
    QObject::connect(&delegate, &Pendulo_AppDelegate::terminateApproved, qApp, &QCoreApplication::quit);

    if (!delegate.applicationDidFinishLaunching(arguments))
        return 1;
    // Opening skipped the store's full integrity check after a clean close; it runs once now, out of the
    // way of start-up, and damage it finds is shown and stops all writing.
    QTimer::singleShot(BackgroundCheckDelay, &storeController, &StoreController::checkStoreInBackground);
    // Scripts, status bars and the command line's tracking verbs reach the program here.
    TrackingService trackingService(delegate, clock);
    trackingService.registerOn(QDBusConnection::sessionBus());
    return QApplication::exec();
}

} // namespace DesktopController
