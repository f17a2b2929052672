/*
 * Wraps a PDSyncManager so that every run needs the store's sync lock: the backend factory handed
 * to the manager first checks or takes the lock and returns no backend when another process holds
 * it. The manager's status signals are re-emitted with run numbers, each start taking the next
 * one. A refused run is reported later on the event loop as a failed run with its own number and
 * no service. showSyncStatus and isRunning accept these numbers, and the last run's service and
 * message decide what the user sees.
 */
#include "app/controller/DesktopSyncScheduler.h"
#include "platform/Logging.h"

#include "app/window/PDSyncStatusWindowController.h"
#include "core/settings/PdSettings.h"
#include "sync/PDSyncService.h"
#include "sync/PDSyncServiceBackend.h"

#include <QLoggingCategory>
#include <QTimer>

DesktopSyncScheduler::DesktopSyncScheduler(PdSettings &settings, Clock &clock,
                                           PDSyncManager::Dependencies dependencies,
                                           const QString &storeFolder, QObject *parent)
    : SyncScheduler(parent)
    , m_settings(settings)
    , m_lock(storeFolder)
    , m_manager(settings, clock, lockedDependencies(std::move(dependencies)))
{
    // A lock held elsewhere at start-up is only logged; each later run tries to take it again.
    if (!ensureLock())
        qCWarning(lcAppController, "%s", qUtf8Printable(m_lastMessage));
    connect(&m_manager, &PDSyncManager::syncOperationChanged, this,
            [this](PDSyncManager *, int status, PDSyncService *service) {
                onSyncOperationChanged(status, service);
            });
}

DesktopSyncScheduler::~DesktopSyncScheduler()
{
    delete m_statusWindow;
    m_manager.cancelScheduledSync();
    m_lock.unlock();
}

PDSyncManager::Dependencies DesktopSyncScheduler::lockedDependencies(PDSyncManager::Dependencies dependencies)
{
    // Every run, scheduled or asked for, first needs the lock.
    auto makeBackend = std::move(dependencies.makeBackend);
    dependencies.makeBackend = [this, makeBackend]() -> std::shared_ptr<PDSyncServiceBackend> {
        if (ensureLock())
            return makeBackend ? makeBackend() : nullptr;
        // One report per refusal: m_skipped stays set until the queued reportSkippedRun clears it,
        // and the zero delay keeps the report out of the manager's own call.
        if (!m_skipped) {
            m_skipped = true;
            QTimer::singleShot(0, this, &DesktopSyncScheduler::reportSkippedRun);
        }
        return nullptr;
    };
    return dependencies;
}

QString DesktopSyncScheduler::lockedMessage(qint64 holderProcessId)
{
    // A holder number of 0 leaves this part out; 4321 gives "Another Pendulo program (process
    // 4321) is syncing this store...".
    const QString holder = holderProcessId ? tr(" (process %1)").arg(holderProcessId) : QString();
    return tr("Another Pendulo program%1 is syncing this store. Pendulo syncs again once it has "
              "finished.")
        .arg(holder);
}

bool DesktopSyncScheduler::ensureLock()
{
    if (m_lock.isLocked() || m_lock.tryLock())
        return true;
    m_lastMessage = lockedMessage(m_lock.holderProcessId());
    return false;
}

void DesktopSyncScheduler::enqueueNextSyncWithDelay(double seconds)
{
    m_manager.enqueueNextSyncWithDelay(seconds);
}

void DesktopSyncScheduler::startSync()
{
    m_manager.startSync();
    // m_skipped is still set only when a backend was refused and its queued report has not run
    // yet; the user is then told the recorded reason.
    if (!m_skipped)
        return;
    if (m_inform)
        m_inform(tr("Sync"), m_lastMessage);
}

void DesktopSyncScheduler::reportSkippedRun()
{
    m_skipped = false;
    // With no service kept, showSyncStatus for this run shows the message instead of the window.
    m_lastService.reset();
    qCWarning(lcAppController, "Sync skipped: %s", qUtf8Printable(m_lastMessage));
    Q_EMIT syncOperationChanged(PDSyncManager::Failed, m_settings.syncMethod(), ++m_lastRun);
    // The manager schedules the next run only after a run; try again after another interval.
    m_manager.enqueueNextSyncWithDelay(
        double(PDSyncManager::syncIntervalPeriod(m_settings.dropboxSyncInterval())));
}

void DesktopSyncScheduler::onSyncOperationChanged(int status, PDSyncService *service)
{
    if (status == PDSyncManager::Started) {
        // Only a start takes a new number; the finish or failure that follows reports under the
        // same number.
        m_currentRun = ++m_lastRun;
        m_lastService = m_manager.sharedCurrentSyncService();
    } else if (status == PDSyncManager::Finished)
        m_lastMessage = service ? service->currentProgressMessage() : QString();
    else if (status == PDSyncManager::Failed)
        m_lastMessage = service ? service->currentProgressMessage() : tr("The sync failed.");
    const int method = service ? int(service->syncMethod()) : m_settings.syncMethod();
    // Captured before the reset below, so the end is reported under the run's number while
    // isRunning(run) already returns false.
    const quint64 run = m_currentRun;
    if (status != PDSyncManager::Started)
        m_currentRun = 0;
    Q_EMIT syncOperationChanged(unsigned(status), method, run);
}

void DesktopSyncScheduler::showSyncStatus(quint64 run)
{
    // Only the latest run can be shown; older numbers are ignored.
    if (run != m_lastRun)
        return;
    if (!m_lastService) {
        // A run skipped for the lock never started: its reason in a short message.
        if (m_inform && !m_lastMessage.isEmpty())
            m_inform(tr("Sync"), m_lastMessage);
        return;
    }
    if (!m_statusWindow)
        m_statusWindow = new PDSyncStatusWindowController;
    // The window is reused and switches service only when a newer run has taken over.
    if (m_statusWindow->syncService() != m_lastService.get())
        m_statusWindow->setSyncService(m_lastService);
    m_statusWindow->show();
    m_statusWindow->raise();
    m_statusWindow->activateWindow();
}

PDSyncStatusWindowController *DesktopSyncScheduler::statusWindow() const
{
    return m_statusWindow.data();
}

bool DesktopSyncScheduler::isRunning(quint64 run) const
{
    // Run 0 is never running, and a number counts only while the manager still has a service.
    return run != 0 && run == m_currentRun && m_manager.currentSyncService() != nullptr;
}
