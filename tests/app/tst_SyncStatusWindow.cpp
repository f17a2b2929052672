// The sync status window over real runs of the sync manager on the in-memory backend: a run held at its
// fetch shows its progress and can be cancelled from the window; ended runs show their outcome and log.

#include "app/window/PDSyncStatusWindowController.h"

#include "InMemoryBackend.h"
#include "core/settings/PdSettings.h"
#include "core/store/ObjectStore.h"
#include "platform/fakes/FakeClock.h"
#include "sync/PDSyncManager.h"
#include "sync/PDSyncService.h"

#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

// init gives each test a new settings file, object store, in-memory remote and sync manager; the
// fetch hook, the semaphore and the two flags let a test stop a run on its worker thread at the
// fetch step.
class TestSyncStatusWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    // A fixed clock, so the store and the manager see the same time in every run.
    FakeClock m_clock{QDateTime(QDate(2016, 3, 14), QTime(9, 0))};
    std::unique_ptr<QSettings> m_store;
    std::unique_ptr<PdSettings> m_settings;
    std::unique_ptr<ObjectStore> m_objects;
    std::shared_ptr<InMemoryRemote> m_remote;
    std::unique_ptr<PDSyncManager> m_manager;
    // Each release lets one held fetch continue; a held fetch waits on it for at most 30 seconds.
    QSemaphore m_fetchGate;
    // Read on the run's thread, hence atomic: whether the next fetch should block.
    std::atomic<bool> m_holdFetch = false;
    // Set on the run's thread once a fetch is really blocked, so the test knows the run is under
    // way.
    std::atomic<bool> m_fetchHeld = false;

    static QPushButton *button(PDSyncStatusWindowController &window, const char *name)
    {
        // Looks a button up by object name; the result is null if the window has no such child.
        return window.findChild<QPushButton *>(QLatin1String(name));
    }

    // Starts a run and waits for its end; the run's outcome as the manager told it.
    int runToTheEnd()
    {
        // The spy exists before startSync, so the first change cannot be missed.
        QSignalSpy changes(m_manager.get(), &PDSyncManager::syncOperationChanged);
        m_manager->startSync();
        // Two changes are expected, the start and the end; on timeout the function returns 0.
        if (!QTest::qWaitFor([&] { return changes.size() >= 2; }, 30000))
            return 0;
        // The second argument of the second change is the run's outcome code.
        return changes.at(1).at(1).toInt();
    }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<QSettings>(m_folder.filePath(QStringLiteral("settings.ini")),
                                              QSettings::IniFormat);
        // The settings file sits in the folder shared by all tests, so clear drops values an
        // earlier test wrote.
        m_store->clear();
        m_settings = std::make_unique<PdSettings>(m_store.get());
        m_settings->setSyncMethod(PdSettings::SyncDropbox);
        m_settings->setDropboxSyncInterval(0);
        // The old store is closed before its file is removed and opened again.
        m_objects.reset();
        QFile::remove(m_folder.filePath(QStringLiteral("storedata")));
        PdError error;
        m_objects = ObjectStore::open(m_folder.filePath(QStringLiteral("storedata")), m_clock)
                        .valueReportingTo(&error);
        QVERIFY2(m_objects, qPrintable(error.description));
        m_remote = std::make_shared<InMemoryRemote>();
        m_holdFetch = false;
        m_fetchHeld = false;
        // A held fetch waits on the run's own thread until the test lets it go.
        m_remote->setOperationHook([this](InMemoryRemote::Operation operation, const QString &) {
            if (operation == InMemoryRemote::Operation::Fetch && m_holdFetch) {
                m_fetchHeld = true;
                // The 30-second limit keeps a test that never releases from hanging for good.
                m_fetchGate.tryAcquire(1, 30000);
            }
        });
        PDSyncManager::Dependencies dependencies;
        // Each run gets its own context and a new backend over the same remote, so remote data
        // persists across runs within one test.
        dependencies.makeContext = [this] { return m_objects->newContext(true); };
        dependencies.makeBackend = [this] { return std::make_shared<InMemoryBackend>(m_remote); };
        dependencies.cacheFolder = m_folder.filePath(QStringLiteral("cache"));
        m_manager = std::make_unique<PDSyncManager>(*m_settings, m_clock, std::move(dependencies));
    }

    void cleanup()
    {
        // Permits are released first so any held fetch can return before the manager is destroyed;
        // the leftovers are then taken back so the next test starts with none.
        m_fetchGate.release(10);
        m_manager.reset();
        m_fetchGate.acquire(m_fetchGate.available());
    }

    void withoutARunItWaits()
    {
        PDSyncStatusWindowController window;
        // Without a service the window shows its waiting state: spinning, with Cancel shown but
        // disabled.
        window.setSyncService(nullptr);
        QCOMPARE(window.statusText(), QStringLiteral("Initializing sync service..."));
        QVERIFY(window.isSpinning());
        QCOMPARE(button(window, "syncCancelButton")->text(), QStringLiteral("Cancel"));
        QVERIFY(!button(window, "syncCancelButton")->isEnabled());
    }

    void cancelFromTheWindow()
    {
        // Set before startSync so the run's first fetch blocks.
        m_holdFetch = true;
        QSignalSpy changes(m_manager.get(), &PDSyncManager::syncOperationChanged);
        m_manager->startSync();
        auto *window = new PDSyncStatusWindowController;
        // The window deletes itself on Close, which turns the QPointer null; that is how the test
        // sees it closed.
        QPointer<PDSyncStatusWindowController> guard(window);
        window->setSyncService(m_manager->sharedCurrentSyncService());
        window->show();
        QVERIFY(window->isSpinning());
        // Cancelling a run that has not begun ends it at once; this case wants one under way.
        QTRY_VERIFY_WITH_TIMEOUT(m_fetchHeld, 30000);
        QPushButton *cancel = button(*window, "syncCancelButton");
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QVERIFY(cancel->isEnabled());
        // The details button stays hidden while the run is active.
        QVERIFY(button(*window, "syncDetailsButton")->isHidden());

        cancel->click();
        // The text changes at once on the click, before the run has noticed.
        QCOMPARE(window->statusText(), QStringLiteral("Cancelling sync operation..."));
        QVERIFY(!cancel->isEnabled());
        // Only now is the fetch let go, so the run can see the cancel request and end.
        m_fetchGate.release();

        QTRY_COMPARE_WITH_TIMEOUT(window->statusText(), QStringLiteral("Operation cancelled."), 30000);
        QVERIFY(!window->isSpinning());
        QCOMPARE(cancel->text(), QStringLiteral("Close"));
        QVERIFY(cancel->isEnabled());
        QTRY_COMPARE(changes.size(), 2);
        QCOMPARE(changes.at(1).at(1).toInt(), int(PDSyncManager::Cancelled));

        button(*window, "syncDetailsButton")->click();
        // Clicking details hides its button and fills the details with the log, which includes the
        // cancelling message.
        QVERIFY(button(*window, "syncDetailsButton")->isHidden());
        QVERIFY2(window->detailsText().contains(QStringLiteral("Cancelling sync operation...")),
                 qPrintable(window->detailsText()));

        // Close closes, and the next run goes through.
        cancel->click();
        QTRY_VERIFY(!guard);
        // Fetches no longer block, so the follow-up run ends on its own.
        m_holdFetch = false;
        QCOMPARE(runToTheEnd(), int(PDSyncManager::Finished));
    }

    void endedRunsShowTheirOutcome_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("status");
        // An empty status means the window should show the run's own final progress message.
        QTest::newRow("finished") << QString() << QString();
        QTest::newRow("failed") << QStringLiteral("Server said no")
                                << QStringLiteral("Failure. Error occurred");
    }

    void endedRunsShowTheirOutcome()
    {
        QFETCH(QString, failure);
        QFETCH(QString, status);
        if (!failure.isEmpty())
            m_remote->injectFailure(InMemoryRemote::Operation::Fetch, failure);
        // A window that watches the whole run, and one opened after the end.
        m_manager->startSync();
        PDSyncStatusWindowController watching;
        const std::shared_ptr<PDSyncService> run = m_manager->sharedCurrentSyncService();
        watching.setSyncService(run);
        // The watching window stops spinning when the run has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!watching.isSpinning(), 30000);
        PDSyncStatusWindowController later;
        later.setSyncService(run);

        // For a finished run the expected text is read from the service; for a failure it is the
        // fixed failure text.
        const QString expected = status.isEmpty() ? run->currentProgressMessage() : status;
        QVERIFY(!expected.isEmpty());
        QCOMPARE(watching.statusText(), expected);
        QCOMPARE(button(watching, "syncCancelButton")->text(), QStringLiteral("Close"));
        QVERIFY(!button(watching, "syncDetailsButton")->isHidden());
        QVERIFY(!later.isSpinning());
        // Opened after the end: the run's last message (for a failure, its cause).
        QCOMPARE(later.statusText(), failure.isEmpty() ? expected : failure);
        QCOMPARE(button(later, "syncCancelButton")->text(), QStringLiteral("Close"));

        watching.onDetailsButton();
        // The details text is the activity log exactly, with nothing added or cut.
        QCOMPARE(watching.detailsText(), run->activityLog());
        if (!failure.isEmpty())
            QVERIFY(watching.detailsText().contains(failure));
    }
};

QTEST_MAIN(TestSyncStatusWindow)
#include "tst_SyncStatusWindow.moc"
