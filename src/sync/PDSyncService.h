#pragma once

#include "core/PdResult.h"
#include "core/store/ObjectId.h"
#include "core/time/PDMonthYearRange.h"
#include "sync/PDSyncServiceBackend.h"
#include "sync/PDTmpSyncFile.h"
#include "sync/SyncCacheFolder.h"
#include "sync/SyncRunLog.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Context;
class PdSettings;
class SyncDeletedIndex;
class SyncMonthFiles;
class SyncStepRelay;

// One sync run: merges the remote files that changed into the store and writes back the months that
// changed here. Made for one run and dropped afterwards.
//
// The run is a fixed list of steps (see Step), worked through on a worker thread of its own with a
// private store context. A step either ends at once, or starts a backend operation whose completion (on
// any thread) is carried back to the worker by a queued connection with the worker as receiver context,
// so that a completion arriving after the run is gone is dropped by Qt. Cancellation is looked at and
// failures end the run in one place, the step loop (runSteps). Observers connect to the four signals,
// which are always emitted on the thread that owns this object (the main thread).
class PDSyncService : public QObject
{
    Q_OBJECT

public:
    enum SyncStatus
    {
        NotStarted = 0,
        Running = 1,
        Cancelled = 2, // or a cancel request seen by no step yet
        Failed = 3,
        Completed = 4,
    };

    // `context` must be a private context of the store (ObjectStore::newContext(true)); the run uses
    // it on its worker thread and destroys it with itself. `currentActivityID` is the activity being
    // tracked (null when none): it is never exported. `settings` receives the time of a successful
    // Dropbox sync; it may be null.
    PDSyncService(std::shared_ptr<PDSyncServiceBackend> backend, const ObjectId &currentActivityID,
                  std::unique_ptr<Context> context, PdSettings *settings = nullptr,
                  QObject *parent = nullptr);
    ~PDSyncService() override;

    // "Pendulo/<prefix>-sync" in the user's cache folder (XDG_CACHE_HOME, usually ~/.cache).
    static QString defaultCacheFolder(const QString &cachePrefix);
    QString localCacheFolder() const { return m_cacheFolder.path(); }
    // Another cache folder (before sync()); several computers in one test process each have one.
    void setLocalCacheFolder(const QString &folder) { m_cacheFolder = SyncCacheFolder(folder); }

    // Starts the run (once).
    void sync();
    // Requests cancellation: a running run stops at the next step that checks; a run that is not
    // running only tells its observers, before this returns.
    void cancel();

    SyncStatus syncStatus() const { return static_cast<SyncStatus>(m_syncStatus.load()); }
    QString currentProgressMessage() const;
    // Every message of the run, one per line.
    QString activityLog() const;
    QStringList activityLogLines() const;
    qint64 syncMethod() const { return m_syncMethod; }

    // Delivered on the owning (main) thread, after the store saves of the run have been announced.
    Q_SIGNAL void syncServiceProgress(PDSyncService *service, const QString &message);
    Q_SIGNAL void syncServiceFinish(PDSyncService *service, const QString &message);
    Q_SIGNAL void syncServiceError(PDSyncService *service, const QString &title);
    Q_SIGNAL void syncServiceCancelled(PDSyncService *service);

private:
    // The steps of a run, in order.
    enum class Step
    {
        PrepareCache,
        ConnectBackend,
        FetchChanges,
        MergeDeletedIndex,
        MergeMonthFiles,
        UploadDeletedIndex,
        ExportMonths,
        CleanUpFiles,
        Done,
    };
    // How a step ended: done (the next step follows), again (the same step once more, for the next file
    // or month), waiting for a backend completion, or failed (reported).
    enum class Outcome
    {
        Done,
        Again,
        Waiting,
        Failed,
        Finished, // the steps left have nothing to do
    };

    // Reporting.
    void logMessage(const QString &message);
    void delegateNotifyProgress(const QString &message);
    void delegateNotifyError(const QString &title, const QString &details);
    void reportError(const QString &details)
    {
        delegateNotifyError(QCoreApplication::translate("PDSyncService", "Error occurred"), details);
    }
    Outcome fail(const PdError &error);
    void delegateNotifyCanceled();
    void delegateNotifySuccess();
    void emitOnOwnerThread(std::function<void()> emission);

    // The step loop, on the worker thread.
    void runSteps(Outcome outcome);
    Outcome runStep(Step step);
    // Runs `work` on the worker thread (from any thread); dropped once the run is gone.
    using StepSender = std::function<void(std::function<void()> work)>;
    StepSender stepSender() const;
    Outcome doneOr(const PdResult<void> &result);
    Outcome againOr(const PdResult<void> &result);
    static bool isCancellable(Step step);
    bool returnAndCancel();

    // The steps.
    Outcome prepareCache();
    Outcome connectBackend();
    Outcome fetchChanges();
    Outcome mergeDeletedIndex();
    Outcome mergeNextMonthFile();
    Outcome uploadDeletedIndex();
    Outcome exportNextMonth();
    Outcome cleanUpNextFile();

    // Parts of the fetch.
    Outcome fetchedChanges(const std::optional<QList<PDTmpSyncFile>> &files, bool fullFetch);
    PdResult<void> forgetForeignRecords();
    PdResult<void> takeRemoteChanges(const std::optional<QList<PDTmpSyncFile>> &files, bool fullFetch);
    PdResult<void> forgetUnlistedFiles(const QList<PDTmpSyncFile> &listed);
    PdResult<void> saveMOC(const QString &place = QString());
    void cleanupCachesDir();

    std::shared_ptr<PDSyncServiceBackend> m_syncBackend;
    ObjectId m_currentActivityID;
    std::unique_ptr<Context> m_context;
    QPointer<PdSettings> m_settings;
    qint64 m_syncMethod = 0;
    SyncCacheFolder m_cacheFolder;

    std::atomic<int> m_syncStatus = NotStarted;
    // A cancel before the run started: the run then never starts.
    QMutex m_startMutex;
    bool m_cancelledBeforeStart = false;
    SyncRunLog m_log;

    QThread m_thread;
    std::unique_ptr<QObject> m_worker;
    std::shared_ptr<SyncStepRelay> m_relay;

    // Worker thread only.
    bool m_ended = false;
    Step m_step = Step::PrepareCache;
    std::unique_ptr<SyncMonthFiles> m_monthFiles;
    std::unique_ptr<SyncDeletedIndex> m_deletedIndex;
    std::optional<PDTmpSyncFile> m_remoteDeletedIndex;
    QList<PDTmpSyncFile> m_filesToMerge;
    QList<PDTmpSyncFile> m_storeFileCacheAfterMerge;
    PDMonthYearRange m_exportRange;
    bool m_exportStarted = false;
    QList<PDTmpSyncFile> m_filesToCleanup;
    bool m_cleanupStarted = false;
};
