/*
 * Builds the desktop program from its pieces, with fake platform services and an in-memory remote
 * behind the Dropbox backend, and checks how sync is wired into it. Program holds everything in
 * declaration order, because the settings, the store controller and the platform struct refer to
 * members declared before them. makeSync has to run before launch, since launch hands the
 * scheduler to the delegate. The tests cover the cross-process sync lock, the status-bar indicator
 * and the status window over a run, the first automatic run, skipping while another holder has the
 * lock, opening the sync preferences when no method is set, and a Dropbox return address whose
 * code cannot be exchanged.
 */
#include "InMemoryBackend.h"
#include "TestHome.h"
#include "app/Pendulo_AppDelegate.h"
#include "app/controller/DesktopSyncScheduler.h"
#include "app/window/MainWindow.h"
#include "app/window/PDMainWindowStatusbarView.h"
#include "app/window/PDSyncStatusWindowController.h"
#include "core/settings/PdSettings.h"
#include "core/storage/ErrorPresenter.h"
#include "core/store/ObjectStore.h"
#include "platform/fakes/FakeClock.h"
#include "platform/fakes/FakeKeychain.h"
#include "platform/fakes/FakeLoginItem.h"
#include "platform/fakes/FakeNotifications.h"
#include "platform/fakes/FakeStatusItem.h"
#include "prefs/PreferencesWindowController.h"
#include "sync/DropboxAuthorization.h"
#include "sync/DropboxConnection.h"
#include "sync/PDDropboxSyncBackend.h"
#include "sync/SyncLock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

#include <memory>

namespace {

class IgnoringErrorPresenter final : public ErrorPresenter
{
public:
    // Shows nothing and returns false for every error.
    bool presentError(const PdError &) override { return false; }
};

// The desktop program as DesktopController puts it together, with the in-memory remote for Dropbox.
struct Program
{
    explicit Program(FakeClock &clock)
        : qsettings(TestHome::configHome() + QStringLiteral("/Pendulo/Pendulo.conf"), QSettings::IniFormat)
        , settings(&qsettings, PdSettings::Platform{&loginItem, {}})
        , storeController(settings, clock, errorPresenter)
        , remote(std::make_shared<InMemoryRemote>())
    {
        // These are pointers into this Program, so the struct must not outlive it.
        platform.clock = &clock;
        platform.statusItem = &tray;
        platform.keychain = &keychain;
    }

    DesktopSyncScheduler &makeSync(FakeClock &clock)
    {
        PDSyncManager::Dependencies dependencies;
        dependencies.makeContext = [this]() -> std::unique_ptr<Context> {
            ObjectStore *store = storeController.store();
            // No context while the store controller has no open store.
            return store ? store->newContext(true) : nullptr;
        };
        dependencies.makeBackend = [this] {
            // Counts backends so a test can tell whether a run really started; a skipped run makes
            // none.
            ++backendsMade;
            return std::make_shared<InMemoryBackend>(remote);
        };
        dependencies.cacheFolder = TestHome::cacheHome() + QStringLiteral("/sync");
        // The scheduler gets the application files directory, the same one that lockIsFree and the
        // other SyncLock objects use.
        sync = std::make_unique<DesktopSyncScheduler>(settings, clock, std::move(dependencies),
                                                      StoreController::applicationFilesDirectory());
        // Keeps the text of each inform call and ignores the title.
        sync->setInform([this](const QString &, const QString &text) { informed.append(text); });
        return *sync;
    }

    Pendulo_AppDelegate &launch(Pendulo_AppDelegate::Features features = {})
    {
        // Passes on whatever makeSync made, which is null if makeSync was never called.
        features.syncManager = sync.get();
        delegate = std::make_unique<Pendulo_AppDelegate>(settings, storeController, platform, features);
        // QVERIFY returns from the enclosing function on failure and so needs a void function; the
        // lambda called at once provides one, and launch still returns after a failure, which is
        // only recorded.
        [&] { QVERIFY(delegate->applicationDidFinishLaunching({})); }();
        return *delegate;
    }

    // Valid only after launch, since it goes through the delegate.
    unsigned indicator() const { return delegate->statusbarView()->syncStatus(); }

    // Members are initialized in this order: loginItem before settings, errorPresenter before
    // storeController, and the delegate last, so it is destroyed first, before the scheduler.
    FakeLoginItem loginItem;
    QSettings qsettings;
    PdSettings settings;
    IgnoringErrorPresenter errorPresenter;
    StoreController storeController;
    FakeStatusItem tray;
    FakeKeychain keychain;
    Pendulo_AppDelegate::Platform platform;
    std::shared_ptr<InMemoryRemote> remote;
    int backendsMade = 0;
    QStringList informed;
    std::unique_ptr<DesktopSyncScheduler> sync;
    std::unique_ptr<Pendulo_AppDelegate> delegate;
};

bool lockIsFree()
{
    // Taking the lock on a new object succeeds only when no one else holds it.
    SyncLock probe(StoreController::applicationFilesDirectory());
    return probe.tryLock();
}

} // namespace

class TestSyncWiring : public QObject
{
    Q_OBJECT

private:
    FakeClock m_clock;
    std::unique_ptr<Program> m_program;

private Q_SLOTS:
    void init()
    {
        // Clears the test home so settings and store files from earlier tests are gone.
        TestHome::reset();
        m_clock.setNow(QDateTime(QDate(2016, 3, 14), QTime(9, 0)));
        m_program = std::make_unique<Program>(m_clock);
        m_program->settings.setSyncMethod(PdSettings::SyncDropbox);
        m_program->settings.setDropboxSyncInterval(0);
    }

    void cleanup() { m_program.reset(); }

    void holdsTheSyncLockFromLaunchToQuit()
    {
        Program &program = *m_program;
        QVERIFY(lockIsFree());
        program.makeSync(m_clock);
        Pendulo_AppDelegate &app = program.launch();
        QVERIFY(program.sync->holdsLock());
        // From launch onward the scheduler holds the lock, so any other taker fails.
        QVERIFY(!lockIsFree());

        // Quit, then the delegate and the scheduler are destroyed in that order before the lock is
        // checked free again.
        app.requestQuit();
        program.delegate.reset();
        program.sync.reset();
        QVERIFY(lockIsFree());
    }

    void indicatorFollowsTheRuns_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<unsigned>("ending");

        QTest::newRow("finished") << QString() << unsigned(PDMainWindowStatusbarView::SyncFinished);
        QTest::newRow("failed") << QStringLiteral("Server said no")
                                << unsigned(PDMainWindowStatusbarView::SyncFailed);
    }

    void indicatorFollowsTheRuns()
    {
        QFETCH(QString, failure);
        QFETCH(unsigned, ending);
        Program &program = *m_program;
        if (!failure.isEmpty())
            program.remote->injectFailure(InMemoryRemote::Operation::Fetch, failure);
        program.makeSync(m_clock);
        Pendulo_AppDelegate &app = program.launch();

        app.onSyncAction();
        // Right after the action the indicator shows started and isRunning(1) is true.
        QCOMPARE(program.indicator(), unsigned(PDMainWindowStatusbarView::SyncStarted));
        QVERIFY(program.sync->isRunning(1));
        QTRY_COMPARE_WITH_TIMEOUT(program.indicator(), ending, 30000);
        QVERIFY(!program.sync->isRunning(1));
        // Exactly one backend, so the one action made exactly one run.
        QCOMPARE(program.backendsMade, 1);

        // The indicator's button opens the run's status window and puts the indicator away.
        app.onSyncStatusButton();
        PDSyncStatusWindowController *window = program.sync->statusWindow();
        QVERIFY(window && window->isVisible());
        QVERIFY(!window->isSpinning());
        if (!failure.isEmpty()) {
            // Opened after the end: the run's last message, which names the cause.
            QCOMPARE(window->statusText(), failure);
            window->onDetailsButton();
            QVERIFY2(window->detailsText().contains(failure), qPrintable(window->detailsText()));
        }
        // A failure reaches the user only through the indicator and the window; inform was never
        // called.
        QVERIFY(program.informed.isEmpty());
        QCOMPARE(program.indicator(), unsigned(PDMainWindowStatusbarView::SyncCancelled));
        window->onCloseButton();
        // After closing, the scheduler no longer returns a window.
        QTRY_VERIFY(!program.sync->statusWindow());
    }

    void firstRunFollowsTheLaunch()
    {
        Program &program = *m_program;
        program.settings.setDropboxSyncInterval(3); // hourly
        program.makeSync(m_clock);
        program.launch();
        const std::optional<QDateTime> first = program.sync->manager().nextAutoSyncTime();
        QVERIFY(first);
        // The first automatic run is planned 30 seconds after launch, not a full interval later.
        QCOMPARE(*first, m_clock.now().addSecs(30));
    }

    void runsWaitWhileAnotherProgramSyncs()
    {
        Program &program = *m_program;
        // The lock is taken before the program starts, as a second running copy would take it.
        SyncLock other(StoreController::applicationFilesDirectory());
        QVERIFY(other.tryLock());
        program.makeSync(m_clock);
        Pendulo_AppDelegate &app = program.launch();
        // Launch still succeeds without the lock.
        QVERIFY(!program.sync->holdsLock());

        // The program runs, but its sync is skipped, with the reason shown and on the indicator.
        app.onSyncAction();
        QCOMPARE(program.backendsMade, 0);
        // The expected message is built from this test's own process id, since the other lock
        // holder here lives in the same process.
        QCOMPARE(program.informed,
                 QStringList{DesktopSyncScheduler::lockedMessage(QCoreApplication::applicationPid())});
        QTRY_COMPARE(program.indicator(), unsigned(PDMainWindowStatusbarView::SyncFailed));

        // Once the other program is done, the next sync takes the lock and runs.
        other.unlock();
        app.onSyncAction();
        // The lock is taken at this later action, not only at launch.
        QVERIFY(program.sync->holdsLock());
        QCOMPARE(program.backendsMade, 1);
        QTRY_COMPARE_WITH_TIMEOUT(program.indicator(), unsigned(PDMainWindowStatusbarView::SyncFinished),
                                  30000);
    }

    void setupSyncOpensTheSyncPreferences()
    {
        Program &program = *m_program;
        // With no sync method the action cannot run a sync and opens the preferences instead.
        program.settings.setSyncMethod(PdSettings::SyncNone);
        program.makeSync(m_clock);
        Pendulo_AppDelegate &app = program.launch();

        app.onSyncAction();
        QCOMPARE(program.backendsMade, 0);
        PreferencesWindowController *preferences = nullptr;
        // The window is found among the visible top-level widgets.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<PreferencesWindowController *>(widget);
                window && window->isVisible())
                preferences = window;
        }
        QVERIFY(preferences);
        // It must open on the sync pane.
        QCOMPARE(preferences->selectedTabIdx(), int(PreferencesWindowController::SyncPane));
        preferences->close();
    }

    void dropboxAddressConnectsTheAccount()
    {
        Program &program = *m_program;
        // The authorize address uses a reserved .invalid host, which never resolves.
        DropboxAuthorization authorization(QUrl(QStringLiteral("https://dropbox.invalid/authorize")),
                                           QStringLiteral("key"));
        QVERIFY(authorization.authorizationUrl());
        FakeNotifications notifications;
        DropboxConnection connection(authorization, program.settings, program.keychain, notifications);
        Pendulo_AppDelegate::Features features;
        features.dropboxAuthorization = &authorization;
        features.dropboxConnection = &connection;
        program.makeSync(m_clock);
        Pendulo_AppDelegate &app = program.launch(features);

        // The code goes to the Dropbox service, which cannot exchange it here (no application key in
        // this test's environment): the user hears why, and nothing is stored.
        qunsetenv("PENDULO_DROPBOX_APP_KEY");
        // The address carries the pending state, and handling it clears that state.
        app.handleArguments(
            {QStringLiteral("penduloapp://dropbox?code=code-7&state=") + authorization.pendingState()});
        QVERIFY(authorization.pendingState().isEmpty());
        QTRY_COMPARE(notifications.shown.size(), 1);
        QVERIFY2(notifications.shown.constFirst().second.startsWith(
                     QStringLiteral("Could not connect with Dropbox: ")),
                 qPrintable(notifications.shown.constFirst().second));
        // No token ended up in the keychain.
        QVERIFY(program.keychain.items().isEmpty());
    }
};

QTEST_MAIN(TestSyncWiring)
#include "tst_SyncWiring.moc"
