#include "sync/PDSyncManager.h"

#include "SyncManagerFixture.h"
#include "sync/PDSyncService.h"
#include "sync/SyncLock.h"

#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

#include <limits>
#include <optional>

namespace {

constexpr int Never = std::numeric_limits<int>::min();

} // namespace

class TestSyncManager : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SyncManagerFixture> m_sync;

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
        m_sync = std::make_unique<SyncManagerFixture>();
        QVERIFY2(m_sync->isReady(), qPrintable(m_sync->openError()));
    }

    void cleanup() { m_sync.reset(); }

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
        const QDateTime now = m_sync->clock.now();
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
        m_sync->settings().setSyncMethod(method);
        m_sync->settings().setDropboxSyncInterval(interval);
        m_sync->settings().setLastSyncTime(m_sync->clock.now().addSecs(-600));
        PDSyncManager &syncs = m_sync->manager();
        QSignalSpy changes(&syncs, &PDSyncManager::syncOperationChanged);

        syncs.enqueueNextSyncWithDelay(delay);
        if (expectedWait < 0)
            QCOMPARE(syncs.nextAutoSyncTime(), std::nullopt);
        else
            QCOMPARE(syncs.nextAutoSyncTime(), m_sync->clock.now().addSecs(expectedWait));
        QVERIFY(changes.isEmpty());

        // Scheduling again replaces the timer.
        m_sync->clock.advanceSecs(60);
        syncs.enqueueNextSyncWithDelay(0);
        if (expectedWait >= 0)
            QCOMPARE(syncs.nextAutoSyncTime(), m_sync->clock.now().addSecs(1800 - 660));
        syncs.cancelScheduledSync();
        QCOMPARE(syncs.nextAutoSyncTime(), std::nullopt);
    }

    void aDueRunStartsAtOnceAndRecordsItsEnd()
    {
        m_sync->settings().setDropboxSyncInterval(3);
        m_sync->settings().setLastSyncTime(m_sync->clock.now().addSecs(-7200));
        PDSyncManager &syncs = m_sync->manager();
        QSignalSpy changes(&syncs, &PDSyncManager::syncOperationChanged);

        syncs.enqueueNextSyncWithDelay(0);
        QCOMPARE(statuses(changes), QList<int>{PDSyncManager::Started});
        QVERIFY(syncs.currentSyncService());
        // A second command while the run is going is ignored.
        syncs.startSync();
        QTRY_COMPARE_WITH_TIMEOUT(statuses(changes),
                                  (QList<int>{PDSyncManager::Started, PDSyncManager::Finished}), 30000);
        QCOMPARE(m_sync->backendsMade(), 1);
        QCOMPARE(syncs.currentSyncService(), nullptr);
        QCOMPARE(m_sync->settings().dropboxSyncDate(), m_sync->clock.now());
        QCOMPARE(m_sync->settings().lastSyncTime(), m_sync->clock.now());
        // The next automatic run follows the interval from the end of this one.
        QCOMPARE(syncs.nextAutoSyncTime(), m_sync->clock.now().addSecs(3600));
    }

    void aFailedRunLeavesTheSyncDate()
    {
        m_sync->remote().injectFailure(InMemoryRemote::Operation::Fetch, QStringLiteral("Server said no"));
        PDSyncManager &syncs = m_sync->manager();
        QSignalSpy changes(&syncs, &PDSyncManager::syncOperationChanged);
        PDSyncService *failedRun = nullptr;
        QString failure;
        connect(&syncs, &PDSyncManager::syncOperationChanged, this,
                [&](PDSyncManager *, int status, PDSyncService *run) {
                    if (status == PDSyncManager::Failed) {
                        failedRun = run;
                        failure = run->currentProgressMessage();
                    }
                });

        syncs.startSync();
        QTRY_COMPARE_WITH_TIMEOUT(statuses(changes),
                                  (QList<int>{PDSyncManager::Started, PDSyncManager::Failed}), 30000);
        QVERIFY(failedRun);
        QCOMPARE(failure, QStringLiteral("Server said no"));
        QVERIFY(!m_sync->settings().dropboxSyncDate().isValid());
        QCOMPARE(m_sync->settings().lastSyncTime(), m_sync->clock.now());
        // "Manually": nothing scheduled after the run.
        QCOMPARE(syncs.nextAutoSyncTime(), std::nullopt);
    }

    void aCancelledRunIsReported()
    {
        PDSyncManager &syncs = m_sync->manager();
        QSignalSpy changes(&syncs, &PDSyncManager::syncOperationChanged);
        syncs.startSync();
        QVERIFY(syncs.currentSyncService());
        syncs.currentSyncService()->cancel();
        QTRY_COMPARE_WITH_TIMEOUT(statuses(changes),
                                  (QList<int>{PDSyncManager::Started, PDSyncManager::Cancelled}), 30000);
        QCOMPARE(syncs.currentSyncService(), nullptr);
        QVERIFY(!m_sync->settings().dropboxSyncDate().isValid());
    }

    void withoutSyncNothingRuns()
    {
        m_sync->settings().setSyncMethod(PdSettings::SyncNone);
        PDSyncManager &syncs = m_sync->manager();
        QSignalSpy changes(&syncs, &PDSyncManager::syncOperationChanged);
        syncs.startSync();
        QCOMPARE(syncs.currentSyncService(), nullptr);
        QCOMPARE(m_sync->backendsMade(), 0);
        QVERIFY(changes.isEmpty());
    }

    void changingTheIntervalReschedules()
    {
        PDSyncManager &syncs = m_sync->manager();
        QSignalSpy changes(&syncs, &PDSyncManager::syncOperationChanged);
        // No run yet since the start: a whole period from now.
        m_sync->settings().setDropboxSyncInterval(3);
        QCOMPARE(syncs.nextAutoSyncTime(), m_sync->clock.now().addSecs(3600));
        // After a run ten minutes ago: the rest of the new period.
        m_sync->settings().setLastSyncTime(m_sync->clock.now().addSecs(-600));
        m_sync->settings().setDropboxSyncInterval(2);
        QCOMPARE(syncs.nextAutoSyncTime(), m_sync->clock.now().addSecs(1200));
        m_sync->settings().setDropboxSyncInterval(0);
        QCOMPARE(syncs.nextAutoSyncTime(), std::nullopt);
        QVERIFY(changes.isEmpty());
    }

    void theTimerStartsARun()
    {
        m_sync->settings().setDropboxSyncInterval(1);
        // 50 ms of the 15 minutes are left.
        m_sync->settings().setLastSyncTime(m_sync->clock.now().addMSecs(-(900 * 1000 - 50)));
        PDSyncManager &syncs = m_sync->manager();
        QSignalSpy changes(&syncs, &PDSyncManager::syncOperationChanged);
        syncs.enqueueNextSyncWithDelay(0);
        QVERIFY(syncs.nextAutoSyncTime());
        QVERIFY(changes.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(statuses(changes),
                                  (QList<int>{PDSyncManager::Started, PDSyncManager::Finished}), 30000);

        // Choosing "don't sync" leaves a scheduled timer, whose run then does nothing.
        m_sync->settings().setLastSyncTime(m_sync->clock.now().addMSecs(-(900 * 1000 - 50)));
        syncs.enqueueNextSyncWithDelay(0);
        m_sync->settings().setSyncMethod(PdSettings::SyncNone);
        QTRY_COMPARE(syncs.nextAutoSyncTime(), std::nullopt);
        QTest::qWait(50);
        QCOMPARE(changes.size(), 2);
    }

    void oneProgramAtATimeHoldsTheSyncLock()
    {
        const QString folder = m_sync->filePath(QStringLiteral("store-folder"));
        SyncLock desktop(folder);
        SyncLock commandLine(folder);
        QVERIFY(desktop.tryLock());
        QVERIFY(!commandLine.tryLock());
        QCOMPARE(commandLine.holderProcessId(), QCoreApplication::applicationPid());
        desktop.unlock();
        QVERIFY(commandLine.tryLock());
        commandLine.unlock();

        // The lock of a process that has ended is taken over.
        QProcess ended;
        ended.start(QStringLiteral("true"));
        QVERIFY(ended.waitForStarted());
        const qint64 deadPid = ended.processId();
        QVERIFY(ended.waitForFinished());
        QFile stale(SyncLock::lockFilePath(folder));
        QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write(
            QStringLiteral("%1\npendulo\n%2\n").arg(deadPid).arg(QSysInfo::machineHostName()).toUtf8());
        stale.close();
        QVERIFY(desktop.tryLock());
    }
};

QTEST_GUILESS_MAIN(TestSyncManager)
#include "tst_SyncManager.moc"
