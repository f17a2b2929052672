/*
 * Runs one sync as a fixed sequence of steps on a thread owned by the run. sync() starts that
 * thread and sends runSteps to it; runSteps calls each step's method and moves on according to the
 * Outcome it returns. A step that waits for the backend returns Waiting and hands over a
 * completion, which sends the next runSteps call back to the worker through the shared
 * SyncStepRelay. The status is an atomic shared with the owning thread: cancel() switches Running
 * to Cancelled, and the loop checks for that before each cancellable step. Success, failure and
 * cancellation each set m_ended and post their signal to the owning thread with emitOnOwnerThread.
 */
#include "sync/PDSyncService.h"

#include "platform/Logging.h"
#include "sync/SyncDeletedIndex.h"
#include "sync/SyncFailure.h"
#include "sync/SyncMonthFiles.h"
#include "sync/SyncStepRelay.h"

#include "core/entities/PDSyncFile.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "core/store/SyncRecords.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

PDSyncService::PDSyncService(std::shared_ptr<PDSyncServiceBackend> backend, const ObjectId &currentActivityID,
                             std::unique_ptr<Context> context, PdSettings *settings, QObject *parent)
    : QObject(parent)
    , m_syncBackend(std::move(backend))
    , m_currentActivityID(currentActivityID)
    , m_context(std::move(context))
    , m_settings(settings)
    , m_syncMethod(m_syncBackend->syncMethod())
    , m_cacheFolder(SyncCacheFolder::defaultPath(m_syncBackend->cachePrefix()))
    , m_worker(std::make_unique<QObject>())
    , m_relay(std::make_shared<SyncStepRelay>())
{
    // Every step and the destructor dereference the context, so a run needs one from the start.
    Q_ASSERT(m_context);
    m_thread.setObjectName(QStringLiteral("SyncRun"));
    m_worker->moveToThread(&m_thread);
    // The relay belongs to no thread: the last completion holding it may end on any thread.
    m_relay->moveToThread(nullptr);
    // The worker is the receiver context, so each step sent through the relay runs on the worker
    // thread, whichever thread emitted stepSent.
    connect(
        m_relay.get(), &SyncStepRelay::stepSent, m_worker.get(),
        [](const SyncStepRelay::Step &step) { step(); }, Qt::QueuedConnection);

    // The handlers may run on any thread, even after this run is gone: they only send steps.
    m_syncBackend->setErrorHandler([send = stepSender(), this](const QString &message) {
        // A backend error sets m_ended on the worker thread, so runSteps stops at its next loop
        // check, even if the step it waits for still completes.
        send([this, message] { reportError(message); });
    });
    m_syncBackend->setProgressHandler([send = stepSender(), this](const QString &message) {
        send([this, message] { delegateNotifyProgress(message); });
    });
    m_syncBackend->setActivityLogHandler([send = stepSender(), this](const QString &message) {
        send([this, message] { logMessage(message); });
    });
}

PDSyncService::~PDSyncService()
{
    // The backend is shared and may outlive this run, so its handlers are cleared before anything
    // else is taken down.
    m_syncBackend->setErrorHandler({});
    m_syncBackend->setProgressHandler({});
    m_syncBackend->setActivityLogHandler({});
    // The worker thread is stopped and joined before any worker-thread state is destroyed, so no
    // step is running while the helpers and the context below go.
    m_thread.quit();
    m_thread.wait();
    // Steps sent from now on find no receiver; those queued and not run go with the worker.
    m_worker.reset();
    m_monthFiles.reset();
    m_deletedIndex.reset();
    // The month files and the deleted index are built on the context in prepareCache, so they are
    // released before it.
    m_context.reset();
}

QString PDSyncService::defaultCacheFolder(const QString &cachePrefix)
{
    return SyncCacheFolder::defaultPath(cachePrefix);
}

QString PDSyncService::currentProgressMessage() const
{
    return m_log.current();
}

QString PDSyncService::activityLog() const
{
    return activityLogLines().join(QLatin1Char('\n'));
}

QStringList PDSyncService::activityLogLines() const
{
    return m_log.lines();
}

PDSyncService::StepSender PDSyncService::stepSender() const
{
    // Each sender holds the relay by shared pointer, so a completion that arrives after the run is
    // deleted still has a live relay to emit on. The queued step then finds no worker and is
    // dropped.
    return [relay = m_relay](std::function<void()> work) { Q_EMIT relay->stepSent(work); };
}

void PDSyncService::emitOnOwnerThread(std::function<void()> emission)
{
    // Queued to this object's thread, so observers receive the signal there and never on the
    // worker thread.
    QMetaObject::invokeMethod(this, std::move(emission), Qt::QueuedConnection);
}

// ---- Reporting ----

void PDSyncService::logMessage(const QString &message)
{
    m_log.append(message);
}

void PDSyncService::delegateNotifyProgress(const QString &message)
{
    // The latest progress line becomes the current message, and it is also appended to the full
    // log.
    m_log.setCurrent(message);
    logMessage(message);
    emitOnOwnerThread([this, message] { Q_EMIT syncServiceProgress(this, message); });
}

void PDSyncService::delegateNotifyError(const QString &title, const QString &details)
{
    // Observers read the message when the error signal arrives: it stays the first cause.
    if (!m_ended)
        m_log.setCurrent(details);
    logMessage(title);
    // A null details string adds no second line; an empty one is still logged.
    if (!details.isNull())
        logMessage(details);
    qCWarning(lcSync).noquote() << "Sync failed:" << details;
    if (m_ended) {
        // A second message about the same failure (for example the file whose merge failed): logged,
        // but observers hear of the failure once.
        return;
    }
    // The status becomes Failed, so a later cancel() no longer finds the run Running. m_ended
    // stops the step loop.
    m_ended = true;
    m_syncStatus = Failed;
    emitOnOwnerThread([this, title] { Q_EMIT syncServiceError(this, title); });
}

PDSyncService::Outcome PDSyncService::fail(const PdError &error)
{
    // A step failure is reported with the generic title and the error's description as details.
    reportError(error.description);
    return Outcome::Failed;
}

PDSyncService::Outcome PDSyncService::doneOr(const PdResult<void> &result)
{
    // A success moves to the next step and a failure ends the run. againOr differs only in
    // repeating the same step.
    return result ? Outcome::Done : fail(result.error());
}

PDSyncService::Outcome PDSyncService::againOr(const PdResult<void> &result)
{
    return result ? Outcome::Again : fail(result.error());
}

void PDSyncService::delegateNotifyCanceled()
{
    m_ended = true;
    m_syncStatus = Cancelled;
    const QString message = QCoreApplication::translate("PDSyncService", "Sync. operation cancelled");
    m_log.setCurrent(message);
    logMessage(message);
    emitOnOwnerThread([this] { Q_EMIT syncServiceCancelled(this); });
}

bool PDSyncService::returnAndCancel()
{
    // Only the status set by cancel() counts. A cancel that arrives during a Waiting step takes
    // effect when the completion re-enters runSteps.
    if (m_syncStatus != Cancelled)
        return false;
    delegateNotifyCanceled();
    return true;
}

void PDSyncService::delegateNotifySuccess()
{
    // The date is stamped only for Dropbox runs that were given settings. The write is queued to
    // the settings object's thread and skipped if the settings are gone by then.
    if (m_syncMethod == PDTmpSyncFile::syncMethodDropbox && m_settings) {
        const QDateTime now = m_context->now();
        QPointer<PdSettings> settings = m_settings;
        QMetaObject::invokeMethod(
            m_settings.data(),
            [settings, now] {
                if (settings)
                    settings->setDropboxSyncDate(now);
            },
            Qt::QueuedConnection);
    }
    // Removes cache files that have no record in the store before the success is announced.
    cleanupCachesDir();
    const QString message = QCoreApplication::translate("PDSyncService", "Sync operation completed!");
    m_log.setCurrent(message);
    const int skipped = m_monthFiles ? m_monthFiles->skippedElements() : 0;
    if (skipped > 0)
        logMessage(QCoreApplication::translate("PDSyncService",
                                               "Skipped %1 activities that break the activity rules")
                       .arg(skipped));
    logMessage(QCoreApplication::translate("PDSyncService", "Sync completed!"));
    m_ended = true;
    m_syncStatus = Completed;
    emitOnOwnerThread([this, message] { Q_EMIT syncServiceFinish(this, message); });
}

// ---- Start and cancel ----

void PDSyncService::sync()
{
    // The mutex pairs with cancel(): a cancel that finds the run NotStarted marks it under the
    // same lock, so sync() either starts the run completely or not at all.
    QMutexLocker lock(&m_startMutex);
    if (m_cancelledBeforeStart)
        return;
    int notStarted = NotStarted;
    // Only the first call moves NotStarted to Running. A second sync(), or one after the run has
    // ended, does nothing.
    if (!m_syncStatus.compare_exchange_strong(notStarted, Running))
        return;
    m_thread.start();
    // The first call is sent as Again, so runSteps runs the current step, PrepareCache, without
    // moving past it.
    stepSender()([this] { runSteps(Outcome::Again); });
}

void PDSyncService::cancel()
{
    logMessage(QCoreApplication::translate("PDSyncService", "Cancelling sync operation..."));
    {
        QMutexLocker lock(&m_startMutex);
        int running = Running;
        // A running run is only marked here. The step loop notices the mark and emits the
        // cancelled signal itself, through emitOnOwnerThread.
        if (m_syncStatus.compare_exchange_strong(running, Cancelled))
            return;
        // A run cancelled before it started never starts: its observers have been told it ended.
        if (running == NotStarted)
            m_cancelledBeforeStart = true;
    }
    // A run that was not running is reported as cancelled at once. From another thread the call
    // blocks until the owning thread has emitted the signal.
    if (QThread::currentThread() == thread())
        Q_EMIT syncServiceCancelled(this);
    else
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT syncServiceCancelled(this); }, Qt::BlockingQueuedConnection);
}

// ---- The step loop ----

// The clean-up only tidies after a run that has written everything: it runs to its end.
bool PDSyncService::isCancellable(Step step)
{
    return step != Step::CleanUpFiles;
}

void PDSyncService::runSteps(Outcome outcome)
{
    // m_ended is set by every end, including an error reported by a backend handler between steps.
    while (!m_ended) {
        switch (outcome) {
        case Outcome::Waiting:
        case Outcome::Failed:
            return;
        // Finished jumps straight to Done. For example, when there are no months to export, the
        // clean-up step never runs.
        case Outcome::Finished:
            m_step = Step::Done;
            break;
        case Outcome::Done:
            // The Step order is the run order, so Done advances by one, e.g. from
            // MergeDeletedIndex to MergeMonthFiles.
            m_step = Step(int(m_step) + 1);
            break;
        case Outcome::Again:
            break;
        }
        if (m_step == Step::Done) {
            delegateNotifySuccess();
            return;
        }
        // Checked before a step runs and not while it waits, so CleanUpFiles, once reached, always
        // runs to its end.
        if (isCancellable(m_step) && returnAndCancel())
            return;
        outcome = runStep(m_step);
    }
}

PDSyncService::Outcome PDSyncService::runStep(Step step)
{
    switch (step) {
    case Step::PrepareCache:
        return prepareCache();
    case Step::ConnectBackend:
        return connectBackend();
    case Step::FetchChanges:
        return fetchChanges();
    case Step::MergeDeletedIndex:
        return mergeDeletedIndex();
    case Step::MergeMonthFiles:
        return mergeNextMonthFile();
    case Step::UploadDeletedIndex:
        return uploadDeletedIndex();
    case Step::ExportMonths:
        return exportNextMonth();
    case Step::CleanUpFiles:
        return cleanUpNextFile();
    case Step::Done:
        break;
    }
    // runSteps never passes Done here, because it ends the run on Done first.
    return Outcome::Finished;
}

// ---- Cache folder, backend, fetch ----

PDSyncService::Outcome PDSyncService::prepareCache()
{
    // A non-null string from prepare() is its failure message.
    const QString failure = m_cacheFolder.prepare();
    if (!failure.isNull())
        return fail(SyncFailure::message(failure));
    const auto log = [this](const QString &message) { logMessage(message); };
    // Both helpers are built on the worker thread once the cache folder exists, and every later
    // step uses them.
    m_monthFiles =
        std::make_unique<SyncMonthFiles>(*m_context, m_cacheFolder, m_syncMethod, m_currentActivityID, log);
    m_deletedIndex = std::make_unique<SyncDeletedIndex>(*m_context, m_cacheFolder, m_syncMethod, log);
    return Outcome::Done;
}

PDSyncService::Outcome PDSyncService::connectBackend()
{
    // The backend's completion re-enters the loop with Done, which moves on to FetchChanges.
    m_syncBackend->initializeBackend(
        [send = stepSender(), this] { send([this] { runSteps(Outcome::Done); }); });
    return Outcome::Waiting;
}

PdResult<void> PDSyncService::saveMOC(const QString &place)
{
    const PdError error = m_context->save().error();
    if (!error)
        return {};
    return SyncFailure::storage(place, error);
}

// Records of another sync method's files go: their revisions mean nothing to this backend.
PdResult<void> PDSyncService::forgetForeignRecords()
{
    const PdResult<QList<PDSyncFile *>> records = SyncRecords(*m_context).allSyncFiles();
    if (!records)
        return SyncFailure::storage(QString(), records.error());
    const QString expectedPrefix = PDTmpSyncFile::revisionPrefix(m_syncMethod);
    qint64 deleted = 0;
    for (PDSyncFile *record : *records) {
        // A record whose revision lacks the prefix of this run's sync method is deleted. One save
        // below covers all the deletions.
        if (!record->hasRevisionPrefix(expectedPrefix)) {
            m_context->deleteObject(record);
            ++deleted;
        }
    }
    if (PdResult<void> saved = saveMOC(); !saved)
        return saved;
    qCDebug(lcSync, "Deleted %lld items from cache", static_cast<long long>(deleted));
    return {};
}

PDSyncService::Outcome PDSyncService::fetchChanges()
{
    if (const PdResult<void> forgotten = forgetForeignRecords(); !forgotten)
        return fail(forgotten.error());
    const PdResult<QList<PDTmpSyncFile>> localFiles = m_monthFiles->recordedFiles();
    if (!localFiles)
        return fail(localFiles.error());
    if (localFiles->isEmpty()) {
        qCDebug(lcSync, "No cached files, clear savepoint for sync backend");
        m_syncBackend->deleteSavepoint();
    }
    // The completion carries an optional file list and whether the listing was complete. Both are
    // turned into an outcome by fetchedChanges on the worker thread.
    m_syncBackend->fetchChangesWithLocalCache(
        *localFiles,
        [send = stepSender(), this](const std::optional<QList<PDTmpSyncFile>> &files, bool fullFetch) {
            send([this, files, fullFetch] { runSteps(fetchedChanges(files, fullFetch)); });
        });
    return Outcome::Waiting;
}

PDSyncService::Outcome PDSyncService::fetchedChanges(const std::optional<QList<PDTmpSyncFile>> &files,
                                                     bool fullFetch)
{
    qCDebug(lcSync, "Fetched: %lld items; Did full fetch: %s",
            static_cast<long long>(files ? files->size() : 0), fullFetch ? "yes" : "no");
    return doneOr(takeRemoteChanges(files, fullFetch));
}

// Forgets the files deleted remotely and queues the changed month files by month; the deleted index is
// kept apart.
PdResult<void> PDSyncService::takeRemoteChanges(const std::optional<QList<PDTmpSyncFile>> &files,
                                                bool fullFetch)
{
    m_filesToMerge.clear();
    m_remoteDeletedIndex.reset();
    // A fetch with no list leaves nothing to merge and removes no records, whatever fullFetch
    // says.
    if (!files)
        return {};
    bool removedAny = false;
    for (const PDTmpSyncFile &file : *files) {
        // Changed files are queued for merging, while files deleted remotely lose their store
        // record now.
        if (!file.wasDeleted()) {
            m_filesToMerge.append(file);
            continue;
        }
        if (const PdResult<void> removed = file.remove(*m_context); !removed)
            return SyncFailure::storage(QString(), removed.error());
        removedAny = true;
    }
    // A single save covers all removals, and none is made when nothing was removed.
    if (removedAny) {
        if (PdResult<void> saved = saveMOC(); !saved)
            return saved;
    }

    // The first deleted-index file found is taken out of the list, because it is merged by its own
    // step before the month files.
    const auto index = std::find_if(m_filesToMerge.begin(), m_filesToMerge.end(),
                                    [](const PDTmpSyncFile &file) { return file.isDeletedIndexFile(); });
    if (index != m_filesToMerge.end()) {
        m_remoteDeletedIndex = *index;
        m_filesToMerge.erase(index);
    }
    // Sorted by year, then month, oldest first. The sort is stable, so files of the same month
    // keep their listing order.
    std::stable_sort(m_filesToMerge.begin(), m_filesToMerge.end(),
                     [](const PDTmpSyncFile &a, const PDTmpSyncFile &b) {
                         return std::pair(a.year(), a.month()) < std::pair(b.year(), b.month());
                     });
    // Only a full listing can show that a file is gone, so records are pruned only then. The
    // pruning is checked against all the files fetched, not only those queued for merging.
    return fullFetch ? forgetUnlistedFiles(*files) : PdResult<void>();
}

// A full listing names every remote file: records of files that are gone go too.
PdResult<void> PDSyncService::forgetUnlistedFiles(const QList<PDTmpSyncFile> &listed)
{
    const PdResult<QList<PDSyncFile *>> records = SyncRecords(*m_context).allSyncFiles();
    if (!records)
        return SyncFailure::storage(QStringLiteral("3"), records.error());
    for (PDSyncFile *record : *records) {
        // A month record counts as listed when a listed month file has its year and month; the
        // deleted-index record counts as listed when any deleted-index file is listed.
        const bool isDeletedIndex = record->name() == SyncRecords::deletedIndexName();
        const std::optional<PDTmpSyncFile> recorded = PDTmpSyncFile::fromSyncFile(record, m_syncMethod);
        const bool isListed = std::any_of(listed.begin(), listed.end(), [&](const PDTmpSyncFile &file) {
            // A file marked deleted never counts as listed, so its record is removed as well.
            if (file.wasDeleted())
                return false;
            if (isDeletedIndex)
                return file.isDeletedIndexFile();
            // A record that can't be read as a month file of this method matches nothing and is
            // removed.
            return recorded && !file.isDeletedIndexFile() && file.year() == recorded->year() &&
                   file.month() == recorded->month();
        });
        if (isListed)
            continue;
        // The path of the cached copy is taken before the record is deleted, because it is built
        // from the record's name.
        const QString copy = m_cacheFolder.filePath(record->name() + QStringLiteral(".json"));
        m_context->deleteObject(record);
        QFile::remove(copy);
    }
    return saveMOC();
}

// ---- Merge ----

PDSyncService::Outcome PDSyncService::mergeDeletedIndex()
{
    std::optional<PDTmpSyncFile> remote = m_remoteDeletedIndex;
    const PdResult<bool> needed = m_deletedIndex->needsMerge(remote);
    if (!needed)
        return fail(needed.error());
    delegateNotifyProgress(QCoreApplication::translate("PDSyncService", "Processing deleted activities..."));
    if (!*needed)
        return Outcome::Done;
    const PDTmpSyncFile file = *remote;
    std::optional<PDTmpSyncFile> expected;
    if (!file.revisionValue().isNull())
        expected = file;
    const QString path = m_cacheFolder.filePath(file.fileName());
    m_syncBackend->downloadFileWithName(
        file.fileName(), expected, path, [send = stepSender(), this, file, path](bool exists) {
            send([this, file, path, exists] {
                // When the file no longer exists remotely, the step ends as Done without a merge.
                runSteps(exists ? doneOr(m_deletedIndex->merge(file, path)) : Outcome::Done);
            });
        });
    return Outcome::Waiting;
}

PDSyncService::Outcome PDSyncService::mergeNextMonthFile()
{
    if (m_filesToMerge.isEmpty()) {
        // Everything listed is merged: the next fetch starts after this listing.
        m_syncBackend->saveSavepoint();
        return Outcome::Done;
    }
    const PDTmpSyncFile file = m_filesToMerge.takeFirst();
    delegateNotifyProgress(
        QCoreApplication::translate("PDSyncService", "Merging data from %1.json").arg(file.name()));
    const PdResult<qint64> matching =
        SyncRecords(*m_context).countFilesAtRevision(file.name(), file.revision(), file.revisionValue());
    if (!matching)
        return fail(SyncFailure::storage(QStringLiteral("24"), matching.error()));
    // A record already at the listed revision means this file was merged before, so the next file
    // follows without a download.
    if (*matching > 0) {
        logMessage(QCoreApplication::translate("PDSyncService", "Nothing to update, skipping file %1")
                       .arg(file.name()));
        return Outcome::Again;
    }
    std::optional<PDTmpSyncFile> expected;
    if (!file.revisionValue().isNull())
        expected = file;
    const QString path = m_cacheFolder.filePath(file.fileName());
    m_syncBackend->downloadFileWithName(
        file.fileName(), expected, path, [send = stepSender(), this, file, path](bool exists) {
            // The merge reports its own failure, naming the file and the reason.
            send([this, file, path, exists] {
                // Again takes the next queued file. A file missing remotely is skipped the same
                // way. Once the queue is empty, the savepoint is saved.
                runSteps(exists ? againOr(m_monthFiles->merge(file, path)) : Outcome::Again);
            });
        });
    return Outcome::Waiting;
}

// ---- Upload ----

PDSyncService::Outcome PDSyncService::uploadDeletedIndex()
{
    const PdResult<QList<PDTmpSyncFile>> files = m_monthFiles->recordedFiles();
    if (!files)
        return fail(files.error());
    // The recorded files are captured after all merges and before any export; each month's export
    // is planned against this snapshot.
    m_storeFileCacheAfterMerge = *files;
    const PdResult<std::optional<SyncDeletedIndex::Upload>> upload = m_deletedIndex->prepareUpload();
    if (!upload)
        return fail(upload.error());
    // An empty optional means the deleted index has nothing to upload.
    if (!upload->has_value())
        return Outcome::Done;
    const SyncDeletedIndex::Upload index = **upload;
    m_syncBackend->uploadFile(index.path, index.file,
                              [send = stepSender(), this, index](const QString &newRevisionValue) {
                                  send([this, index, newRevisionValue] {
                                      runSteps(doneOr(m_deletedIndex->recordUpload(index, newRevisionValue)));
                                  });
                              });
    return Outcome::Waiting;
}

PDSyncService::Outcome PDSyncService::exportNextMonth()
{
    // The month range is computed once, on the first call. Each later call takes only its next
    // month.
    if (!m_exportStarted) {
        m_exportStarted = true;
        const PdResult<PDMonthYearRange> range = m_monthFiles->monthsToExport();
        if (!range)
            return fail(range.error());
        m_exportRange = *range;
        // An empty range returns Finished, so the run ends without the clean-up step.
        if (!m_exportRange.hasItems())
            return Outcome::Finished;
    }
    const std::optional<PDMonthDateRange> month = m_exportRange.nextMonth();
    // Once every month has been taken, the loop advances to CleanUpFiles.
    if (!month)
        return Outcome::Done;
    delegateNotifyProgress(
        QCoreApplication::translate("PDSyncService", "Exporting activities for: %1").arg(month->name()));
    const PdResult<SyncMonthFiles::Export> planned =
        m_monthFiles->prepareExport(*month, m_storeFileCacheAfterMerge);
    if (!planned)
        return fail(planned.error());
    // Whether a month is skipped, deleted remotely or uploaded, the step repeats for the next
    // month, at once or when the backend completes.
    switch (planned->action) {
    case SyncMonthFiles::Export::Action::Skip:
        return Outcome::Again;
    case SyncMonthFiles::Export::Action::DeleteRemote: {
        // For DeleteRemote, `replaced` holds the remote file to delete.
        const PDTmpSyncFile file = *planned->replaced;
        m_syncBackend->deleteFile(file, [send = stepSender(), this, file] {
            send([this, file] { runSteps(againOr(m_monthFiles->forgetDeletedMonth(file))); });
        });
        return Outcome::Waiting;
    }
    case SyncMonthFiles::Export::Action::Upload:
        break;
    }
    // The month and hash are copied out, because `planned` is local and gone by the time the
    // completion runs.
    const PDMonthDateRange uploaded = *month;
    const QString hash = planned->hash;
    m_syncBackend->uploadFile(
        planned->path, planned->replaced,
        [send = stepSender(), this, uploaded, hash](const QString &newRevisionValue) {
            send([this, uploaded, hash, newRevisionValue] {
                runSteps(againOr(m_monthFiles->recordUpload(uploaded, hash, newRevisionValue)));
            });
        });
    return Outcome::Waiting;
}

// ---- Clean-up ----

PDSyncService::Outcome PDSyncService::cleanUpNextFile()
{
    // The files to delete are listed once, on the first call; each later call deletes one of them.
    if (!m_cleanupStarted) {
        m_cleanupStarted = true;
        delegateNotifyProgress(QCoreApplication::translate("PDSyncService", "Cleaning up files ..."));
        const PdResult<QList<PDTmpSyncFile>> files = m_monthFiles->filesOfEmptyMonths();
        if (!files)
            return fail(files.error());
        m_filesToCleanup = *files;
    }
    if (m_filesToCleanup.isEmpty())
        return Outcome::Done;
    // Files are deleted one at a time, each waiting for the backend before the next.
    const PDTmpSyncFile file = m_filesToCleanup.takeFirst();
    m_syncBackend->deleteFile(file, [send = stepSender(), this, file] {
        send([this, file] { runSteps(againOr(m_monthFiles->forgetCleanedUpFile(file))); });
    });
    return Outcome::Waiting;
}

void PDSyncService::cleanupCachesDir()
{
    // When the records can't be read, the cache folder is left as it is.
    const PdResult<QList<PDSyncFile *>> records = SyncRecords(*m_context).allSyncFiles();
    if (!records)
        return;
    QSet<QString> kept;
    // The set holds the cached file name of each record: its name plus ".json".
    for (const PDSyncFile *record : *records)
        kept.insert(record->name() + QStringLiteral(".json"));
    m_cacheFolder.keepOnly(kept);
}
