/*
 * Schedules and starts sync runs, one at a time. startSync builds a PDSyncService from the
 * injected factories, queues its sync() on a long-lived queue thread, and listens for its finish,
 * error and cancel signals. Each of those ends goes through syncFinished, which drops the shared
 * run, stamps the last sync time and calls enqueueNextSyncWithDelay, so the next automatic run
 * counts from the end of the latest one. The one-shot timer and m_nextSyncTime are set together in
 * enqueueNextSyncWithDelay and cleared together in cancelScheduledSync. A non-null
 * m_currentSyncService is what keeps a second run from starting.
 */
#include "sync/PDSyncManager.h"

#include "platform/Logging.h"
#include "sync/PDSyncService.h"
#include "sync/PDSyncServiceBackend.h"

#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "platform/Clock.h"

#include <QThread>
#include <QTimer>

#include <cmath>

PDSyncManager::PDSyncManager(PdSettings &settings, Clock &clock, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clock(clock)
    , m_dependencies(std::move(dependencies))
{
    // Only the interval key reschedules here; a change of any other setting, the sync method
    // included, leaves the timer as it is.
    connect(&m_settings, &PdSettings::changed, this, [this](const QString &key) {
        if (key == QLatin1String("dropboxSyncInterval"))
            syncIntervalChanged();
    });
}

void PDSyncManager::syncIntervalChanged()
{
    // A run going on schedules the next one when it ends.
    if (m_currentSyncService)
        return;
    // Counted from the last run; with none since the start, a whole period from now rather than a run at
    // once.
    const bool synced = m_settings.lastSyncTime().isValid();
    // Example with interval 2 and a last sync 600 s ago: a delay of 0 gives 1800 − 600 = 1200 s.
    // With no last sync, the invalid time adds no remainder, so the wait is just the 1800 s passed
    // as delay.
    enqueueNextSyncWithDelay(synced ? 0.0 : double(syncIntervalPeriod(m_settings.dropboxSyncInterval())));
}

PDSyncManager::~PDSyncManager()
{
    // Drops a pending timer so that no new run can be started while the manager is torn down.
    cancelScheduledSync();
    if (m_currentSyncService) {
        // Disconnected before cancel(), which may emit the cancelled signal synchronously on this
        // thread; otherwise runCancelled would reschedule from a manager being destroyed.
        disconnect(m_currentSyncService.get(), nullptr, this, nullptr);
        m_currentSyncService->cancel();
    }
    if (m_syncQueue) {
        // The queue thread's event loop is stopped and joined before its worker and the thread
        // object are deleted.
        m_syncQueue->quit();
        m_syncQueue->wait();
        delete m_syncQueueWorker;
        delete m_syncQueue;
    }
    m_currentSyncService.reset();
}

qint64 PDSyncManager::syncIntervalPeriod(int syncInterval)
{
    // Maps the setting to seconds: 1 is 15 minutes, 2 is 30 and 3 is an hour. Any other value
    // gives 0, which enqueueNextSyncWithDelay treats as no automatic sync.
    switch (syncInterval) {
    case 1:
        return 900;
    case 2:
        return 1800;
    case 3:
        return 3600;
    default:
        return 0;
    }
}

double PDSyncManager::getNextSyncIntervalWithLastSyncTime(const QDateTime &lastSyncTime, int syncInterval,
                                                          double delay, const QDateTime &now)
{
    double wait = 0;
    const qint64 period = syncIntervalPeriod(syncInterval);
    // Example: period 900 and a last sync 300 s before now give elapsed 300 and wait 600. A last
    // sync in the future or more than 900 s back leaves the wait at 0, i.e. due now, before the
    // delay is added.
    if (lastSyncTime.isValid() && period > 0) {
        const double elapsed = double(lastSyncTime.msecsTo(now)) / 1000.0;
        if (elapsed >= 0 && elapsed <= double(period))
            wait = std::max(0.0, double(period) - elapsed);
    }
    // A negative delay is ignored rather than subtracted.
    if (delay > 0)
        wait += delay;
    return wait;
}

void PDSyncManager::startSync()
{
    if (m_currentSyncService)
        return;
    // The queue thread is created on the first call and reused by every later run. Its worker
    // object only gives queued calls a receiver on that thread.
    if (!m_syncQueue) {
        m_syncQueue = new QThread;
        m_syncQueue->setObjectName(QStringLiteral("com.penduloapp.SyncQueue"));
        m_syncQueueWorker = new QObject;
        m_syncQueueWorker->moveToThread(m_syncQueue);
        m_syncQueue->start();
    }
    if (m_settings.syncMethod() != PdSettings::SyncDropbox)
        return;

    std::shared_ptr<PDSyncServiceBackend> backend = m_dependencies.makeBackend();
    // Without a context factory there is no context, and the run is skipped just like a missing
    // backend.
    std::unique_ptr<Context> context = m_dependencies.makeContext ? m_dependencies.makeContext() : nullptr;
    if (!backend || !context) {
        qCWarning(lcSync) << "No sync run: the backend or the store is not available";
        return;
    }
    const ObjectId current =
        m_dependencies.currentActivityID ? m_dependencies.currentActivityID() : ObjectId();
    // The run reports the sync date through this manager, so it gets no settings of its own. It is
    // deleted on this thread once both this manager and the queue have let go of it.
    auto *run = new PDSyncService(std::move(backend), current, std::move(context));
    m_currentSyncService =
        std::shared_ptr<PDSyncService>(run, [](PDSyncService *service) { service->deleteLater(); });
    if (!m_dependencies.cacheFolder.isEmpty())
        run->setLocalCacheFolder(m_dependencies.cacheFolder);

    connect(run, &PDSyncService::syncServiceFinish, this,
            [this](PDSyncService *service) { runFinished(service); });
    connect(run, &PDSyncService::syncServiceError, this,
            [this](PDSyncService *service) { runFailed(service); });
    connect(run, &PDSyncService::syncServiceCancelled, this,
            [this](PDSyncService *service) { runCancelled(service); });

    // Emitted before sync() is queued, and the run's end signals reach this thread queued, so
    // Started comes before any end of the same run.
    Q_EMIT syncOperationChanged(this, Started, run);
    // The lambda holds its own shared reference, so the run outlives the manager dropping it while
    // sync() runs on the queue thread.
    QMetaObject::invokeMethod(
        m_syncQueueWorker, [service = m_currentSyncService] { service->sync(); }, Qt::QueuedConnection);
}

void PDSyncManager::runFinished(PDSyncService *service)
{
    // Signals from a run that is no longer the current one are ignored.
    if (service != m_currentSyncService.get())
        return;
    // Only a finished run stamps the sync date; failed and cancelled runs only set the last sync
    // time in syncFinished.
    m_settings.setDropboxSyncDate(m_clock.now());
    // syncFinished resets m_currentSyncService. This copy keeps the run alive, so the pointer
    // emitted below is still readable by observers.
    const std::shared_ptr<PDSyncService> keep = m_currentSyncService;
    syncFinished();
    Q_EMIT syncOperationChanged(this, Finished, service);
}

void PDSyncManager::runFailed(PDSyncService *service)
{
    if (service != m_currentSyncService.get())
        return;
    const std::shared_ptr<PDSyncService> keep = m_currentSyncService;
    syncFinished();
    Q_EMIT syncOperationChanged(this, Failed, service);
}

void PDSyncManager::runCancelled(PDSyncService *service)
{
    if (service != m_currentSyncService.get())
        return;
    const std::shared_ptr<PDSyncService> keep = m_currentSyncService;
    syncFinished();
    Q_EMIT syncOperationChanged(this, Cancelled, service);
}

void PDSyncManager::syncFinished()
{
    disconnect(m_currentSyncService.get(), nullptr, this, nullptr);
    m_currentSyncService.reset();
    // enqueueNextSyncWithDelay returns before cancelling when the method is "don't sync", so the
    // old timer is dropped here.
    cancelScheduledSync();
    // The end of every run counts as the last sync, whatever its outcome. With interval 1, the
    // rescheduling below then waits about 900 s, so a failing run is retried only after a full
    // period.
    m_settings.setLastSyncTime(m_clock.now());
    enqueueNextSyncWithDelay(0);
}

void PDSyncManager::enqueueNextSyncWithDelay(double delay)
{
    if (m_settings.syncMethod() == PdSettings::SyncNone)
        return;
    cancelScheduledSync();
    const int interval = m_settings.dropboxSyncInterval();
    // The old timer was already cancelled above, so "Manually" leaves nothing scheduled.
    if (syncIntervalPeriod(interval) == 0)
        return;
    const QDateTime now = m_clock.now();
    const double wait = getNextSyncIntervalWithLastSyncTime(m_settings.lastSyncTime(), interval, delay, now);
    // A wait of 0 means no remainder and no delay, so the run starts at once rather than on a
    // zero-length timer.
    if (wait <= 0) {
        startSync();
        return;
    }
    // Rounded up so the timer never fires before the computed time, e.g. 600.0004 s becomes 600001
    // ms.
    const qint64 milliseconds = qint64(std::ceil(wait * 1000.0));
    m_nextSyncTime = now.addMSecs(milliseconds);
    m_nextSyncTimer = new QTimer(this);
    m_nextSyncTimer->setSingleShot(true);
    // The fired timer is dropped first, so nextAutoSyncTime reports nothing while the run started
    // by it goes on.
    connect(m_nextSyncTimer, &QTimer::timeout, this, [this] {
        cancelScheduledSync();
        startSync();
    });
    m_nextSyncTimer->start(std::chrono::milliseconds(milliseconds));
}

void PDSyncManager::cancelScheduledSync()
{
    if (!m_nextSyncTimer)
        return;
    m_nextSyncTimer->stop();
    // Uses deleteLater rather than delete, because this is also called from the timer's own
    // timeout handler.
    m_nextSyncTimer->deleteLater();
    m_nextSyncTimer = nullptr;
    m_nextSyncTime = QDateTime();
}

std::optional<QDateTime> PDSyncManager::nextAutoSyncTime() const
{
    // A stopped timer has no due time, even while the pointer is still set.
    if (!m_nextSyncTimer || !m_nextSyncTimer->isActive())
        return std::nullopt;
    return m_nextSyncTime;
}
