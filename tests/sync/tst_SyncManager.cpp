/*
 * Checks how PDSyncManager decides when the next automatic sync runs, how a run reports itself
 * through syncOperationChanged, what it writes back to PdSettings, and that SyncLock lets one
 * holder at a time use a store folder. Before every test, init resets a fake clock, an INI-backed
 * settings file, a freshly created object store and an in-memory remote. manager() then builds a
 * manager whose backends all talk to that one remote, so failures injected on it reach every run.
 * Tests wait for a run's final status with QTRY macros, which keep the event loop running until it
 * arrives.
 */
#include "sync/PDSyncManager.h"

#include "InMemoryBackend.h"
#include "core/settings/PdSettings.h"
#include "core/store/ObjectStore.h"
#include "platform/fakes/FakeClock.h"
#include "sync/PDSyncService.h"
#include "sync/SyncLock.h"

#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <optional>

namespace {

// Sentinel for rows where the last sync never happened; computesTheWait turns it into an invalid
// QDateTime instead of an offset.
constexpr int Never = std::numeric_limits<int>::min();

} // namespace

class TestSyncManager : public QObject
{
    Q_OBJECT

private:
    // Holds settings.ini, storedata, the cache folder and the lock folder; one directory serves
    // every test, so init clears what a previous test left.
    QTemporaryDir m_folder;
    // Its time stays fixed unless a test advances it, so expected times can be computed from
    // m_clock.now() after a run.
    FakeClock m_clock;
    std::unique_ptr<QSettings> m_store;
    std::unique_ptr<PdSettings> m_settings;
    std::unique_ptr<ObjectStore> m_objects;
    // Shared by every backend a manager makes, so failures injected here reach the run.
    std::shared_ptr<InMemoryRemote> m_remote;
    // Counts makeBackend calls; a refused or ignored start leaves it unchanged.
    int m_backendsMade = 0;

    std::unique_ptr<PDSyncManager> manager()
    {
        PDSyncManager::Dependencies dependencies;
        dependencies.makeContext = [this] { return m_objects->newContext(true); };
        // Each call counts one backend, which tests use to prove how many runs actually started.
        dependencies.makeBackend = [this] {
            ++m_backendsMade;
            return std::make_shared<InMemoryBackend>(m_remote);
        };
        dependencies.cacheFolder = m_folder.filePath(QStringLiteral("cache"));
        return std::make_unique<PDSyncManager>(*m_settings, m_clock, std::move(dependencies));
    }

    // Reduces the spy's records to the status, the second of the signal's (manager, status, run)
    // arguments, so a whole run compares as a list such as {Started, Finished}.
    static QList<int> statuses(const QSignalSpy &spy)
    {
        QList<int> list;
        for (const QList<QVariant> &arguments : spy)
            list << arguments.at(1).toInt();
        return list;
    }

private Q_SLOTS:
    void init()
    {
        // A fixed start time keeps the expected schedule times exact.
        m_clock.setNow(QDateTime(QDate(2016, 3, 14), QTime(9, 0)));
        m_store = std::make_unique<QSettings>(m_folder.filePath(QStringLiteral("settings.ini")),
                                              QSettings::IniFormat);
        // Drops keys written by the previous test into the same file.
        m_store->clear();
        m_settings = std::make_unique<PdSettings>(m_store.get());
        m_settings->setSyncMethod(PdSettings::SyncDropbox);
        // Interval 0 means manual syncing, so nothing is scheduled unless a test sets an interval.
        m_settings->setDropboxSyncInterval(0);
        // The old store is released before its file is removed, so the removal and the reopen
        // below start from an empty store.
        m_objects.reset();
        QFile::remove(m_folder.filePath(QStringLiteral("storedata")));
        PdError error;
        m_objects = ObjectStore::open(m_folder.filePath(QStringLiteral("storedata")), m_clock)
                        .valueReportingTo(&error);
        QVERIFY2(m_objects, qPrintable(error.description));
        m_remote = std::make_shared<InMemoryRemote>();
        m_backendsMade = 0;
    }

    // Interval codes: 1 is 15 min, 2 is 30 min, 3 is an hour, 0 is manual. The wait is the rest of
    // the period plus the delay, e.g. 30 min with the last sync 10 min ago gives 1800 − 600 = 1200
    // s, or 1230 s with a delay of 30. Overdue, future, never-synced and manual cases fall back to
    // the delay alone, and a negative delay counts as 0.
    void computesTheWait_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("secondsSinceLastSync"); // negative: in the future
        QTest::addColumn<double>("delay");
        QTest::addColumn<double>("wait");

        QTest::newRow("30 min, 10 min ago") << 2 << 600 << 0.0 << 1200.0;
        QTest::newRow("30 min, 10 min ago, delay") << 2 << 600 << 30.0 << 1230.0;
        QTest::newRow("hour, 2 h ago") << 3 << 7200 << 0.0 << 0.0;
        QTest::newRow("15 min, exactly a period ago") << 1 << 900 << 0.0 << 0.0;
        QTest::newRow("15 min, just now") << 1 << 0 << 5.0 << 905.0;
        QTest::newRow("last sync in the future") << 1 << -600 << 30.0 << 30.0;
        QTest::newRow("never synced") << 3 << Never << 30.0 << 30.0;
        QTest::newRow("manually") << 0 << 60 << 30.0 << 30.0;
        QTest::newRow("negative delay ignored") << 2 << 600 << -50.0 << 1200.0;
    }

    void computesTheWait()
    {
        QFETCH(int, interval);
        QFETCH(int, secondsSinceLastSync);
        QFETCH(double, delay);
        QFETCH(double, wait);
        const QDateTime now = m_clock.now();
        // Never maps to an invalid time; other offsets count back from now, negative ones landing
        // in the future.
        const QDateTime last =
            secondsSinceLastSync == Never ? QDateTime() : now.addSecs(-secondsSinceLastSync);
        QCOMPARE(PDSyncManager::getNextSyncIntervalWithLastSyncTime(last, interval, delay, now), wait);
    }

    void schedulesTheNextRun_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("interval");
        QTest::addColumn<double>("delay");
        QTest::addColumn<int>("expectedWait"); // -1: nothing scheduled

        // The last sync is 600 s back, so the 30-minute row waits 1200 + 30 s. Interval 0 or
        // method 0 schedules nothing, even though the bare wait computation still returns the
        // delay for a manual interval.
        QTest::newRow("30 min") << 1 << 2 << 30.0 << 1230;
        QTest::newRow("manually") << 1 << 0 << 30.0 << -1;
        QTest::newRow("don't sync") << 0 << 2 << 30.0 << -1;
    }

    void schedulesTheNextRun()
    {
        QFETCH(int, method);
        QFETCH(int, interval);
        QFETCH(double, delay);
        QFETCH(int, expectedWait);
        m_settings->setSyncMethod(method);
        m_settings->setDropboxSyncInterval(interval);
        m_settings->setLastSyncTime(m_clock.now().addSecs(-600));
        auto syncs = manager();
        QSignalSpy changes(syncs.get(), &PDSyncManager::syncOperationChanged);

        syncs->enqueueNextSyncWithDelay(delay);
        if (expectedWait < 0)
            QCOMPARE(syncs->nextAutoSyncTime(), std::nullopt);
        else
            QCOMPARE(syncs->nextAutoSyncTime(), m_clock.now().addSecs(expectedWait));
        // Scheduling alone emits no status change.
        QVERIFY(changes.isEmpty());

        // Scheduling again replaces the timer.
        m_clock.advanceSecs(60);
        // After 60 more seconds the last sync is 660 s old, so a fresh schedule with no delay
        // replaces the old one at 1800 − 660 = 1140 s from now.
        syncs->enqueueNextSyncWithDelay(0);
        if (expectedWait >= 0)
            QCOMPARE(syncs->nextAutoSyncTime(), m_clock.now().addSecs(1800 - 660));
        syncs->cancelScheduledSync();
        QCOMPARE(syncs->nextAutoSyncTime(), std::nullopt);
    }

    void aDueRunStartsAtOnceAndRecordsItsEnd()
    {
        m_settings->setDropboxSyncInterval(3);
        m_settings->setLastSyncTime(m_clock.now().addSecs(-7200));
        auto syncs = manager();
        QSignalSpy changes(syncs.get(), &PDSyncManager::syncOperationChanged);

        // The last sync is two hours old against an hour's interval, so the wait is 0 and Started
        // is already emitted when enqueue returns.
        syncs->enqueueNextSyncWithDelay(0);
        QCOMPARE(statuses(changes), QList<int>{PDSyncManager::Started});
        QVERIFY(syncs->currentSyncService());
        // A second command while the run is going is ignored.
        syncs->startSync();
        QTRY_COMPARE_WITH_TIMEOUT(statuses(changes),
                                  (QList<int>{PDSyncManager::Started, PDSyncManager::Finished}), 30000);
        // One backend proves the startSync during the run did not start a second one.
        QCOMPARE(m_backendsMade, 1);
        QCOMPARE(syncs->currentSyncService(), nullptr);
        // The fake clock did not move, so both dates equal the same now.
        QCOMPARE(m_settings->dropboxSyncDate(), m_clock.now());
        QCOMPARE(m_settings->lastSyncTime(), m_clock.now());
        // The next automatic run follows the interval from the end of this one.
        QCOMPARE(syncs->nextAutoSyncTime(), m_clock.now().addSecs(3600));
    }

    void aFailedRunLeavesTheSyncDate()
    {
        // Every fetch on the remote now fails with this message, which the run reports as its
        // progress text.
        m_remote->injectFailure(InMemoryRemote::Operation::Fetch, QStringLiteral("Server said no"));
        auto syncs = manager();
        QSignalSpy changes(syncs.get(), &PDSyncManager::syncOperationChanged);
        PDSyncService *failedRun = nullptr;
        QString failure;
        // The run and its message are captured inside the handler, during the Failed emission,
        // because afterwards the manager no longer holds a current run.
        connect(syncs.get(), &PDSyncManager::syncOperationChanged, this,
                [&](PDSyncManager *, int status, PDSyncService *run) {
                    if (status == PDSyncManager::Failed) {
                        failedRun = run;
                        failure = run->currentProgressMessage();
                    }
                });

        syncs->startSync();
        QTRY_COMPARE_WITH_TIMEOUT(statuses(changes),
                                  (QList<int>{PDSyncManager::Started, PDSyncManager::Failed}), 30000);
        QVERIFY(failedRun);
        QCOMPARE(failure, QStringLiteral("Server said no"));
        // A failed run still stamps lastSyncTime but leaves dropboxSyncDate unset.
        QVERIFY(!m_settings->dropboxSyncDate().isValid());
        QCOMPARE(m_settings->lastSyncTime(), m_clock.now());
        // "Manually": nothing scheduled after the run.
        QCOMPARE(syncs->nextAutoSyncTime(), std::nullopt);
    }

    void aCancelledRunIsReported()
    {
        auto syncs = manager();
        QSignalSpy changes(syncs.get(), &PDSyncManager::syncOperationChanged);
        // The run exists as soon as startSync returns, so it can be cancelled before it finishes.
        syncs->startSync();
        QVERIFY(syncs->currentSyncService());
        syncs->currentSyncService()->cancel();
        QTRY_COMPARE_WITH_TIMEOUT(statuses(changes),
                                  (QList<int>{PDSyncManager::Started, PDSyncManager::Cancelled}), 30000);
        QCOMPARE(syncs->currentSyncService(), nullptr);
        QVERIFY(!m_settings->dropboxSyncDate().isValid());
    }

    void withoutSyncNothingRuns()
    {
        m_settings->setSyncMethod(PdSettings::SyncNone);
        auto syncs = manager();
        QSignalSpy changes(syncs.get(), &PDSyncManager::syncOperationChanged);
        // With SyncNone, startSync makes no backend, no run and no signal.
        syncs->startSync();
        QCOMPARE(syncs->currentSyncService(), nullptr);
        QCOMPARE(m_backendsMade, 0);
        QVERIFY(changes.isEmpty());
    }

    void changingTheIntervalReschedules()
    {
        // No enqueue call is made here: the manager reacts to settings changes by itself. An unset
        // last sync counts a full period, unlike computesTheWait's never-synced row, which yields
        // only the delay.
        auto syncs = manager();
        QSignalSpy changes(syncs.get(), &PDSyncManager::syncOperationChanged);
        // No run yet since the start: a whole period from now.
        m_settings->setDropboxSyncInterval(3);
        QCOMPARE(syncs->nextAutoSyncTime(), m_clock.now().addSecs(3600));
        // After a run ten minutes ago: the rest of the new period.
        m_settings->setLastSyncTime(m_clock.now().addSecs(-600));
        m_settings->setDropboxSyncInterval(2);
        // 1800 − 600 = 1200 s remain of the new 30-minute period.
        QCOMPARE(syncs->nextAutoSyncTime(), m_clock.now().addSecs(1200));
        m_settings->setDropboxSyncInterval(0);
        QCOMPARE(syncs->nextAutoSyncTime(), std::nullopt);
        // Rescheduling emits no status change.
        QVERIFY(changes.isEmpty());
    }

    void theTimerStartsARun()
    {
        m_settings->setDropboxSyncInterval(1);
        // 50 ms of the 15 minutes are left.
        m_settings->setLastSyncTime(m_clock.now().addMSecs(-(900 * 1000 - 50)));
        auto syncs = manager();
        QSignalSpy changes(syncs.get(), &PDSyncManager::syncOperationChanged);
        // The fake clock is never advanced here, so the run comes from the scheduled timer firing
        // while QTRY spins the event loop.
        syncs->enqueueNextSyncWithDelay(0);
        QVERIFY(syncs->nextAutoSyncTime());
        QVERIFY(changes.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(statuses(changes),
                                  (QList<int>{PDSyncManager::Started, PDSyncManager::Finished}), 30000);

        // Choosing "don't sync" leaves a scheduled timer, whose run then does nothing.
        m_settings->setLastSyncTime(m_clock.now().addMSecs(-(900 * 1000 - 50)));
        // The setting just above restores the 50 ms margin, which the finished run had pushed out
        // to a full 15 minutes by stamping lastSyncTime.
        syncs->enqueueNextSyncWithDelay(0);
        m_settings->setSyncMethod(PdSettings::SyncNone);
        QTRY_COMPARE(syncs->nextAutoSyncTime(), std::nullopt);
        // Gives the timer time to fire; the count staying at 2 shows its run started nothing.
        QTest::qWait(50);
        QCOMPARE(changes.size(), 2);
    }

    void oneProgramAtATimeHoldsTheSyncLock()
    {
        const QString folder = m_folder.filePath(QStringLiteral("store-folder"));
        // Two lock objects on the same folder, as two programs would hold them.
        SyncLock desktop(folder);
        SyncLock commandLine(folder);
        QVERIFY(desktop.tryLock());
        QVERIFY(!commandLine.tryLock());
        // The refused lock reports the holder's pid, here this test process.
        QCOMPARE(commandLine.holderProcessId(), QCoreApplication::applicationPid());
        desktop.unlock();
        QVERIFY(commandLine.tryLock());
        commandLine.unlock();

        // The lock of a process that has ended is taken over.
        QProcess ended;
        ended.start(QStringLiteral("true"));
        QVERIFY(ended.waitForStarted());
        // The pid is read while the process runs; after waitForFinished it belongs to a process
        // that has ended.
        const qint64 deadPid = ended.processId();
        QVERIFY(ended.waitForFinished());
        QFile stale(SyncLock::lockFilePath(folder));
        QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Writes a lock record with the ended pid and this machine's host name; tryLock is
        // expected to take it over since its holder is gone.
        stale.write(
            QStringLiteral("%1\npendulo\n%2\n").arg(deadPid).arg(QSysInfo::machineHostName()).toUtf8());
        stale.close();
        QVERIFY(desktop.tryLock());
    }
};

QTEST_GUILESS_MAIN(TestSyncManager)
#include "tst_SyncManager.moc"
