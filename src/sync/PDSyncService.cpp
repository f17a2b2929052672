#include "sync/PDSyncService.h"

#include "platform/Logging.h"
#include "sync/ActivityHashItem.h"
#include "sync/SyncJson.h"
#include "sync/SyncStoreMerge.h"

#include "core/entities/Activity.h"
#include "core/entities/ActivityRules.h"
#include "core/entities/DeletedActivity.h"
#include "core/entities/PDSyncFile.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "core/store/SyncRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

// Lets completions reach the worker thread only while the run exists.
struct PDSyncService::Gate
{
    QMutex mutex;
    QObject *worker = nullptr;
};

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
    , m_gate(std::make_shared<Gate>())
{
    Q_ASSERT(m_context);
    m_thread.setObjectName(QStringLiteral("SyncRun"));
    m_worker->moveToThread(&m_thread);
    m_gate->worker = m_worker.get();

    // The handlers and completions may run on any thread, even after this run is gone: they only
    // post to the worker, through the gate.
    m_syncBackend->setErrorHandler(
        [post = poster(), this](const QString &message) { post([this, message] { reportError(message); }); });
    m_syncBackend->setProgressHandler([post = poster(), this](const QString &message) {
        post([this, message] { delegateNotifyProgress(message); });
    });
    m_syncBackend->setActivityLogHandler(
        [post = poster(), this](const QString &message) { post([this, message] { logMessage(message); }); });
}

PDSyncService::~PDSyncService()
{
    {
        QMutexLocker lock(&m_gate->mutex);
        m_gate->worker = nullptr;
    }
    m_syncBackend->setErrorHandler({});
    m_syncBackend->setProgressHandler({});
    m_syncBackend->setActivityLogHandler({});
    m_thread.quit();
    m_thread.wait();
    m_worker.reset();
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

PDSyncService::Poster PDSyncService::poster() const
{
    return [gate = m_gate](std::function<void()> step) {
        QMutexLocker lock(&gate->mutex);
        if (gate->worker)
            QMetaObject::invokeMethod(gate->worker, std::move(step), Qt::QueuedConnection);
    };
}

void PDSyncService::post(std::function<void()> step) const
{
    poster()(std::move(step));
}

void PDSyncService::emitOnOwnerThread(std::function<void()> emission)
{
    QMetaObject::invokeMethod(this, std::move(emission), Qt::QueuedConnection);
}

// ---- Reporting ----

void PDSyncService::logMessage(const QString &message)
{
    m_log.append(message);
}

void PDSyncService::delegateNotifyProgress(const QString &message)
{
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
    if (!details.isNull())
        logMessage(details);
    qCWarning(lcSync).noquote() << "Sync failed:" << details;
    if (m_ended) {
        // A second message about the same failure (for example the file whose merge failed): logged,
        // but observers hear of the failure once.
        return;
    }
    m_ended = true;
    m_syncStatus = Failed;
    emitOnOwnerThread([this, title] { Q_EMIT syncServiceError(this, title); });
}

void PDSyncService::reportStorageError(const QString &format, const PdError &error)
{
    reportError(format.arg(error.description));
}

void PDSyncService::delegateNotifyCanceled()
{
    m_ended = true;
    m_syncStatus = Cancelled;
    const QString message = QStringLiteral("Sync. operation cancelled");
    m_log.setCurrent(message);
    logMessage(message);
    emitOnOwnerThread([this] { Q_EMIT syncServiceCancelled(this); });
}

bool PDSyncService::returnAndCancel()
{
    if (m_syncStatus != Cancelled)
        return false;
    delegateNotifyCanceled();
    return true;
}

bool PDSyncService::saveMOC()
{
    PdError error;
    if (m_context->save(&error))
        return true;
    reportStorageError(QStringLiteral("Local storage error: %1"), error);
    return false;
}

void PDSyncService::cancel()
{
    logMessage(QStringLiteral("Cancelling sync operation..."));
    int running = Running;
    if (m_syncStatus.compare_exchange_strong(running, Cancelled))
        return;
    if (QThread::currentThread() == thread())
        Q_EMIT syncServiceCancelled(this);
    else
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT syncServiceCancelled(this); }, Qt::BlockingQueuedConnection);
}

// ---- Start, cache folder, fetch ----

void PDSyncService::sync()
{
    int notStarted = NotStarted;
    if (!m_syncStatus.compare_exchange_strong(notStarted, Running))
        return;
    m_thread.start();
    post([this] { startRun(); });
}

void PDSyncService::startRun()
{
    if (!prepareLocalCache())
        return;
    m_syncBackend->initializeBackend([post = poster(), this] { post([this] { fetchChanges(); }); });
}

bool PDSyncService::prepareLocalCache()
{
    const QString failure = m_cacheFolder.prepare();
    if (failure.isNull())
        return true;
    reportError(failure);
    return false;
}

SyncRecords PDSyncService::syncRecords() const
{
    return SyncRecords(*m_context);
}

QString PDSyncService::cachePath(const QString &fileName) const
{
    return m_cacheFolder.filePath(fileName);
}

bool PDSyncService::ensureCacheFiles()
{
    PdError error;
    const QList<PDSyncFile *> records = syncRecords().allSyncFiles(&error);
    if (error) {
        reportStorageError(QStringLiteral("Local storage error: %1"), error);
        return false;
    }
    const QString expectedPrefix = PDTmpSyncFile::revisionPrefix(m_syncMethod);
    qint64 deleted = 0;
    for (PDSyncFile *record : records) {
        if (!record->hasRevisionPrefix(expectedPrefix)) {
            m_context->deleteObject(record);
            ++deleted;
        }
    }
    if (!saveMOC())
        return false;
    qCDebug(lcSync, "Deleted %lld items from cache", static_cast<long long>(deleted));
    return true;
}

std::optional<QList<PDTmpSyncFile>> PDSyncService::getAllSyncFiles()
{
    PdError error;
    const QList<PDSyncFile *> records = syncRecords().monthFileRecords(&error);
    if (error) {
        reportStorageError(QStringLiteral("Local storage error: %1"), error);
        return std::nullopt;
    }
    QList<PDTmpSyncFile> files;
    for (const PDSyncFile *record : records) {
        if (std::optional<PDTmpSyncFile> file = PDTmpSyncFile::fromSyncFile(record, m_syncMethod))
            files.append(*file);
    }
    return files;
}

void PDSyncService::fetchChanges()
{
    if (!ensureCacheFiles())
        return;
    const std::optional<QList<PDTmpSyncFile>> localFiles = getAllSyncFiles();
    if (!localFiles)
        return;
    if (localFiles->isEmpty()) {
        qCDebug(lcSync, "No cached files, clear savepoint for sync backend");
        m_syncBackend->deleteSavepoint();
    }
    m_syncBackend->fetchChangesWithLocalCache(
        *localFiles,
        [post = poster(), this](const std::optional<QList<PDTmpSyncFile>> &files, bool fullFetch) {
            post([this, files, fullFetch] { fetchedChanges(files, fullFetch); });
        });
}

void PDSyncService::fetchedChanges(const std::optional<QList<PDTmpSyncFile>> &files, bool fullFetch)
{
    qCDebug(lcSync, "Fetched: %lld items; Did full fetch: %s",
            static_cast<long long>(files ? files->size() : 0), fullFetch ? "yes" : "no");
    std::optional<PDTmpSyncFile> deletedIndex;
    if (!processRemoteChanges(files, fullFetch, &deletedIndex))
        return;
    fetchDeletedActivities(deletedIndex);
}

bool PDSyncService::processRemoteChanges(const std::optional<QList<PDTmpSyncFile>> &files, bool fullFetch,
                                         std::optional<PDTmpSyncFile> *deletedIndex)
{
    m_filesToMerge.clear();
    if (!files)
        return true;
    bool removedAny = false;
    for (const PDTmpSyncFile &file : *files) {
        if (!file.wasDeleted()) {
            m_filesToMerge.append(file);
            continue;
        }
        PdError error;
        if (!file.remove(*m_context, &error)) {
            reportStorageError(QStringLiteral("Local storage error: %1"), error);
            return false;
        }
        removedAny = true;
    }
    if (removedAny && !saveMOC())
        return false;

    const auto index = std::find_if(m_filesToMerge.begin(), m_filesToMerge.end(),
                                    [](const PDTmpSyncFile &file) { return file.isDeletedIndexFile(); });
    if (index != m_filesToMerge.end()) {
        *deletedIndex = *index;
        m_filesToMerge.erase(index);
    }
    std::stable_sort(m_filesToMerge.begin(), m_filesToMerge.end(),
                     [](const PDTmpSyncFile &a, const PDTmpSyncFile &b) {
                         return std::pair(a.year(), a.month()) < std::pair(b.year(), b.month());
                     });
    if (!fullFetch)
        return true;

    // A full listing names every remote file: records of files that are gone go too.
    PdError error;
    const QList<PDSyncFile *> records = syncRecords().allSyncFiles(&error);
    if (error) {
        reportStorageError(QStringLiteral("Local storage error (3): %1"), error);
        return false;
    }
    for (PDSyncFile *record : records) {
        const bool isDeletedIndex = record->name() == SyncRecords::deletedIndexName();
        const std::optional<PDTmpSyncFile> recorded = PDTmpSyncFile::fromSyncFile(record, m_syncMethod);
        const bool listed = std::any_of(files->begin(), files->end(), [&](const PDTmpSyncFile &file) {
            if (file.wasDeleted())
                return false;
            if (isDeletedIndex)
                return file.isDeletedIndexFile();
            return recorded && !file.isDeletedIndexFile() && file.year() == recorded->year() &&
                   file.month() == recorded->month();
        });
        if (listed)
            continue;
        const QString copy = cachePath(record->name() + QStringLiteral(".json"));
        m_context->deleteObject(record);
        QFile::remove(copy);
    }
    return saveMOC();
}

// ---- Month merge ----

void PDSyncService::mergeNextFile()
{
    while (true) {
        if (m_filesToMerge.isEmpty()) {
            uploadChanges();
            return;
        }
        const PDTmpSyncFile file = m_filesToMerge.takeFirst();
        if (returnAndCancel())
            return;
        delegateNotifyProgress(QStringLiteral("Merging data from %1.json").arg(file.name()));
        PdError error;
        const qint64 matching =
            syncRecords().countFilesAtRevision(file.name(), file.revision(), file.revisionValue(), &error);
        if (matching < 0) {
            reportStorageError(QStringLiteral("Local storage error (24): %1"), error);
            return;
        }
        if (matching > 0) {
            logMessage(QStringLiteral("Nothing to update, skipping file %1").arg(file.name()));
            continue;
        }
        std::optional<PDTmpSyncFile> expected;
        if (!file.revisionValue().isNull())
            expected = file;
        m_syncBackend->downloadFileWithName(
            file.fileName(), expected, cachePath(file.fileName()),
            [post = poster(), this, file](bool exists) {
                post([this, file, exists] { downloadedMonthFile(file, exists); });
            });
        return;
    }
}

void PDSyncService::downloadedMonthFile(const PDTmpSyncFile &file, bool exists)
{
    // mergeJSONFile reports its own failure, naming the file and the reason.
    if (exists && !mergeJSONFile(file, cachePath(file.fileName())))
        return;
    mergeNextFile();
}

bool PDSyncService::mergeJSONFile(PDTmpSyncFile file, const QString &path)
{
    const SyncJson::MonthFile content = SyncJson::readMonthFileAt(path);
    if (!content.ok()) {
        reportError(QStringLiteral("Failed to merge data from file: %1. %2").arg(file.name(), content.error));
        return false;
    }
    for (const QString &skipped : content.skipped)
        logMessage(QStringLiteral("Skipped in %1: %2").arg(file.name(), skipped));
    m_skippedElements += int(content.skipped.size());
    QList<ActivityHashItem> hashItems;
    const QString failure = SyncStoreMerge(*m_context).applyMonthFile(content.activities, &hashItems);
    if (!failure.isNull()) {
        m_context->rollback();
        reportError(failure);
        return false;
    }
    PdError error;
    if (!m_context->save(&error)) {
        m_context->rollback();
        reportStorageError(QStringLiteral("Local storage error (25): %1"), error);
        return false;
    }
    // A file with elements left out records no hash of its own: the month then differs from what this
    // computer would write, and the repaired month is uploaded for all computers.
    file.setActivityHash(content.skipped.isEmpty() ? ActivityHashItem::hashForItems(hashItems)
                                                   : QStringLiteral("repair"));
    if (!file.store(*m_context, &error) || !m_context->save(&error)) {
        m_context->rollback();
        reportStorageError(QStringLiteral("Local storage error (26): %1"), error);
        return false;
    }
    return true;
}

// ---- Deleted activities: download and merge ----

void PDSyncService::fetchDeletedActivities(std::optional<PDTmpSyncFile> remote)
{
    if (returnAndCancel())
        return;
    const std::optional<bool> download = shouldFetchDeletedActivities(remote);
    if (!download)
        return;
    if (!*download) {
        mergeNextFile();
        return;
    }
    const PDTmpSyncFile file = *remote;
    std::optional<PDTmpSyncFile> expected;
    if (!file.revisionValue().isNull())
        expected = file;
    const QString path = cachePath(file.fileName());
    m_syncBackend->downloadFileWithName(file.fileName(), expected, path,
                                        [post = poster(), this, file, path](bool exists) {
                                            post([this, file, path, exists] {
                                                if (exists)
                                                    mergeDeletedActivitiesJSON(file, path);
                                                else
                                                    mergeNextFile();
                                            });
                                        });
}

std::optional<bool> PDSyncService::shouldFetchDeletedActivities(std::optional<PDTmpSyncFile> &remote)
{
    PdError error;
    const QList<PDSyncFile *> records = syncRecords().deletedIndexRecords(&error);
    if (error) {
        reportStorageError(QStringLiteral("Local storage error (4): %1"), error);
        return std::nullopt;
    }
    bool merged = false;
    if (remote && !records.isEmpty()) {
        const PDSyncFile *record = records.first();
        merged = !remote->revision().isNull() && remote->revision() == record->revision();
        if (merged && remote->activityHash().isNull())
            remote->setActivityHash(record->activityHash());
    }
    const qint64 unsynced = syncRecords().countUnsyncedTombstones(&error);
    if (unsynced < 0) {
        reportStorageError(QStringLiteral("Local storage error (4.1): %1"), error);
        return std::nullopt;
    }
    delegateNotifyProgress(QStringLiteral("Processing deleted activities..."));
    return remote.has_value() && (!merged || unsynced > 0);
}

void PDSyncService::mergeDeletedActivitiesJSON(PDTmpSyncFile remote, const QString &path)
{
    if (returnAndCancel())
        return;
    const SyncJson::DeletedIndex index =
        SyncJson::readDeletedIndexAt(path, [this](const QString &line) { logMessage(line); });
    if (!index.error.isEmpty()) {
        reportError(QStringLiteral("Failed to read deleted items! %1").arg(index.error));
        return;
    }
    SyncStoreMerge merge(*m_context);
    QString failure = merge.takeOverTombstones(index.entries);
    if (failure.isNull())
        failure = merge.applyTombstones();
    if (!failure.isNull()) {
        reportError(failure);
        return;
    }
    remote.setActivityHash(ActivityHashItem::hashForItems(index.entries));
    PdError error;
    if (!remote.store(*m_context, &error) || !m_context->save(&error)) {
        m_context->rollback();
        reportStorageError(QStringLiteral("Local storage error (26): %1"), error);
        return;
    }
    mergeNextFile();
}

// ---- Deleted activities: upload ----

std::optional<PDTmpSyncFile> PDSyncService::getDeletedSyncFile()
{
    PdError error;
    const QList<PDSyncFile *> records = syncRecords().deletedIndexRecords(&error);
    if (error) {
        reportStorageError(QStringLiteral("Local storage error: %1"), error);
        return std::nullopt;
    }
    if (!records.isEmpty()) {
        if (std::optional<PDTmpSyncFile> file = PDTmpSyncFile::fromSyncFile(records.first(), m_syncMethod))
            return file;
    }
    return PDTmpSyncFile::deletedIndexFile(m_syncMethod);
}

bool PDSyncService::shouldUploadDeletedFile(std::optional<PDTmpSyncFile> *file, QString *path,
                                            QList<ObjectId> *uploadedTombstones)
{
    file->reset();
    path->clear();
    PdError error;
    const QList<DeletedActivity *> tombstones = syncRecords().allTombstones(&error);
    if (error) {
        reportStorageError(QStringLiteral("Local storage error (13): %1"), error);
        return false;
    }
    QList<ActivityHashItem> items;
    items.reserve(tombstones.size());
    for (const DeletedActivity *tombstone : tombstones)
        items.append(ActivityHashItem(tombstone->uid(), tombstone->deletedAt()));
    const QString hash = ActivityHashItem::hashForItems(items);

    std::optional<PDTmpSyncFile> recorded = getDeletedSyncFile();
    if (!recorded)
        return false;
    if (recorded->activityHash().isNull())
        recorded->setActivityHash(ActivityHashItem::hashForItems({}));
    if (recorded->activityHash() == hash) {
        qCDebug(lcSync, "Deleted activities not changed, not uploading ...");
        return true;
    }
    const QString localPath = cachePath(QStringLiteral("deleted.json"));
    QString description;
    if (!SyncJson::writeFile(localPath, SyncJson::deletedIndexJson(tombstones), &description)) {
        reportError(QStringLiteral("Failed to write data to local deleted.json file: %1").arg(description));
        return false;
    }
    PDTmpSyncFile upload = PDTmpSyncFile::deletedIndexFile(m_syncMethod, recorded->revisionValue());
    upload.setActivityHash(hash);
    *file = upload;
    *path = localPath;
    for (const DeletedActivity *tombstone : tombstones)
        uploadedTombstones->append(tombstone->objectId());
    return true;
}

void PDSyncService::uploadedDeletedFile(const PDTmpSyncFile &file, const QString &newRevisionValue,
                                        const QList<ObjectId> &uploadedTombstones)
{
    PdError error;
    const QList<DeletedActivity *> unsynced = syncRecords().unsyncedTombstones(&error);
    if (error) {
        reportStorageError(QStringLiteral("Local storage error (15): %1"), error);
        return;
    }
    // Only the tombstones the uploaded file holds: one made here during the upload is still unsynced.
    for (DeletedActivity *tombstone : unsynced) {
        if (uploadedTombstones.contains(tombstone->objectId()))
            tombstone->setSynced(true);
    }
    if (!m_context->save(&error)) {
        m_context->rollback();
        reportStorageError(QStringLiteral("Local storage error (16): %1"), error);
        return;
    }
    PDTmpSyncFile recorded = PDTmpSyncFile::deletedIndexFile(m_syncMethod, newRevisionValue);
    recorded.setActivityHash(file.activityHash());
    if (!recorded.store(*m_context, &error) || !m_context->save(&error)) {
        m_context->rollback();
        reportStorageError(QStringLiteral("Local storage error (17): %1"), error);
        return;
    }
    uploadActivities();
}

// ---- Export and upload ----

// The activities that every reader accepts: one that breaks the activity rules (stored before they
// applied) stays here and is never written.
QList<Activity *> PDSyncService::writableActivities(const QList<Activity *> &activities)
{
    QList<Activity *> writable;
    writable.reserve(activities.size());
    for (Activity *activity : activities) {
        const QString broken =
            ActivityRules::violation(activity->uid(), activity->timeFrom(), activity->timeTo());
        if (broken.isNull()) {
            writable.append(activity);
            continue;
        }
        logMessage(QStringLiteral("Not exported: activity %1: %2").arg(activity->uid(), broken));
        ++m_skippedElements;
    }
    return writable;
}

void PDSyncService::uploadChanges()
{
    m_syncBackend->saveSavepoint();
    const std::optional<QList<PDTmpSyncFile>> files = getAllSyncFiles();
    if (!files)
        return;
    m_storeFileCacheAfterMerge = *files;
    if (returnAndCancel())
        return;
    std::optional<PDTmpSyncFile> deletedFile;
    QString path;
    QList<ObjectId> uploadedTombstones;
    if (!shouldUploadDeletedFile(&deletedFile, &path, &uploadedTombstones))
        return;
    if (!deletedFile) {
        uploadActivities();
        return;
    }
    const PDTmpSyncFile file = *deletedFile;
    m_syncBackend->uploadFile(
        path, file, [post = poster(), this, file, uploadedTombstones](const QString &newRevisionValue) {
            post([this, file, newRevisionValue, uploadedTombstones] {
                uploadedDeletedFile(file, newRevisionValue, uploadedTombstones);
            });
        });
}

void PDSyncService::uploadActivities()
{
    m_exportRange = PDMonthYearRange();
    const std::optional<QList<PDTmpSyncFile>> files = getAllSyncFiles();
    if (!files)
        return;
    for (const PDTmpSyncFile &file : *files)
        m_exportRange.addYear(static_cast<uint>(file.year()), static_cast<uint>(file.month()));

    PdError error;
    const QList<int> months = syncRecords().monthsWithActivities(&error);
    if (error) {
        reportStorageError(QStringLiteral("Local storage error (18): %1"), error);
        return;
    }
    for (const int value : months) {
        const int year = value / 100;
        m_exportRange.addYear(static_cast<uint>(std::max(year, 0)),
                              static_cast<uint>(std::max(value - 100 * year, 0)));
    }
    if (!m_exportRange.hasItems()) {
        delegateNotifySuccess();
        return;
    }
    exportNextFile();
}

void PDSyncService::exportNextFile()
{
    while (true) {
        if (returnAndCancel())
            return;
        const std::optional<PDMonthDateRange> next = m_exportRange.nextMonth();
        if (!next) {
            cleanupFiles();
            return;
        }
        m_currentMonth = *next;
        const QString name = m_currentMonth.name();
        delegateNotifyProgress(QStringLiteral("Exporting activities for: %1").arg(name));

        PdError error;
        const QList<Activity *> activities =
            writableActivities(syncRecords().activitiesOfMonth(m_currentMonth, m_currentActivityID, &error));
        if (error) {
            reportStorageError(QStringLiteral("Local storage error (20): %1"), error);
            return;
        }
        logMessage(QStringLiteral("Number of activities for: %1 %2").arg(name).arg(activities.size()));

        if (activities.isEmpty()) {
            const auto recorded = std::find_if(
                m_storeFileCacheAfterMerge.begin(), m_storeFileCacheAfterMerge.end(),
                [this](const PDTmpSyncFile &file) {
                    return file.year() == m_currentMonth.year() && file.month() == m_currentMonth.month();
                });
            if (recorded == m_storeFileCacheAfterMerge.end())
                continue;
            const PDTmpSyncFile file = *recorded;
            m_storeFileCacheAfterMerge.erase(recorded);
            m_syncBackend->deleteFile(
                file, [post = poster(), this, file] { post([this, file] { deletedEmptyMonth(file); }); });
            return;
        }

        QList<ActivityHashItem> items;
        items.reserve(activities.size());
        for (const Activity *activity : activities)
            items.append(ActivityHashItem(activity->uid(), activity->modifiedAt()));
        const QString hash = ActivityHashItem::hashForItems(items);
        const qint64 unchanged = syncRecords().countFilesWithHash(name, hash, &error);
        if (unchanged < 0) {
            reportStorageError(QStringLiteral("Local storage error (21): %1"), error);
            return;
        }
        if (unchanged > 0) {
            logMessage(QStringLiteral("Nothing changed for %1. Skipping.").arg(name));
            continue;
        }

        logMessage(QStringLiteral("Exporting activities for %1").arg(name));
        const QString path = cachePath(name + QStringLiteral(".json"));
        QString description;
        if (!SyncJson::writeFile(path, SyncJson::monthFileJson(activities), &description)) {
            reportError(QStringLiteral("Failed to write json data file %1! %2").arg(path, description));
            return;
        }
        const QList<PDSyncFile *> named = syncRecords().syncFilesNamed(name, &error);
        if (error) {
            reportStorageError(QStringLiteral("Local storage error (22): %1"), error);
            return;
        }
        std::optional<PDTmpSyncFile> replaced;
        if (!named.isEmpty())
            replaced = PDTmpSyncFile::fromSyncFile(named.first(), m_syncMethod);
        const PDMonthDateRange month = m_currentMonth;
        m_syncBackend->uploadFile(path, replaced,
                                  [post = poster(), this, month, hash](const QString &newRevisionValue) {
                                      post([this, month, hash, newRevisionValue] {
                                          uploadedMonthFile(month, hash, newRevisionValue);
                                      });
                                  });
        return;
    }
}

void PDSyncService::uploadedMonthFile(const PDMonthDateRange &month, const QString &hash,
                                      const QString &newRevisionValue)
{
    PDTmpSyncFile file(month.year(), month.month(), m_syncMethod, newRevisionValue);
    file.setActivityHash(hash);
    PdError error;
    if (!file.store(*m_context, &error) || !m_context->save(&error)) {
        m_context->rollback();
        reportStorageError(QStringLiteral("Local storage error (23): %1"), error);
        return;
    }
    exportNextFile();
}

void PDSyncService::deletedEmptyMonth(const PDTmpSyncFile &file)
{
    // Saved at once, so that the store never keeps a record of a remote file that is gone.
    if (!file.remove(*m_context)) {
        reportError(QStringLiteral("Failed to cleanup cache file in local storage!"));
        return;
    }
    if (!saveMOC())
        return;
    exportNextFile();
}

// ---- Clean-up and completion ----

void PDSyncService::cleanupFiles()
{
    delegateNotifyProgress(QStringLiteral("Cleaning up files ..."));
    PdError error;
    const QList<PDSyncFile *> records = syncRecords().monthFileRecords(&error);
    if (error) {
        reportStorageError(QStringLiteral("Local storage error (27): %1"), error);
        return;
    }
    m_filesToCleanup.clear();
    for (const PDSyncFile *record : records) {
        const std::optional<PDTmpSyncFile> file = PDTmpSyncFile::fromSyncFile(record, m_syncMethod);
        if (!file)
            continue;
        const std::optional<PDMonthDateRange> month =
            PDMonthDateRange::withYear(static_cast<uint>(file->year()), static_cast<uint>(file->month()));
        if (!month)
            continue;
        const qint64 count = syncRecords().countActivitiesOfMonth(*month, &error);
        if (count < 0) {
            reportStorageError(QStringLiteral("Local storage error (28): %1"), error);
            return;
        }
        if (count == 0)
            m_filesToCleanup.append(
                PDTmpSyncFile(file->year(), file->month(), m_syncMethod, file->revisionValue()));
    }
    cleanupNextFile();
}

void PDSyncService::cleanupNextFile()
{
    if (m_filesToCleanup.isEmpty()) {
        delegateNotifySuccess();
        return;
    }
    const PDTmpSyncFile file = m_filesToCleanup.takeFirst();
    m_syncBackend->deleteFile(file,
                              [post = poster(), this, file] { post([this, file] { cleanedUpFile(file); }); });
}

void PDSyncService::cleanedUpFile(const PDTmpSyncFile &file)
{
    const QString failure = m_cacheFolder.removeFile(file.fileName());
    if (!failure.isNull()) {
        reportError(failure);
        return;
    }
    if (!file.remove(*m_context)) {
        reportError(QStringLiteral("Failed to cleanup file in local storage!"));
        return;
    }
    PdError error;
    if (!m_context->save(&error)) {
        m_context->rollback();
        reportStorageError(QStringLiteral("Local storage error (29): %1"), error);
        return;
    }
    cleanupNextFile();
}

void PDSyncService::delegateNotifySuccess()
{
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
    cleanupCachesDir();
    const QString message = QStringLiteral("Sync operation completed!");
    m_log.setCurrent(message);
    if (m_skippedElements > 0)
        logMessage(
            QStringLiteral("Skipped %1 activities that break the activity rules").arg(m_skippedElements));
    logMessage(QStringLiteral("Sync completed!"));
    m_ended = true;
    m_syncStatus = Completed;
    emitOnOwnerThread([this, message] { Q_EMIT syncServiceFinish(this, message); });
}

void PDSyncService::cleanupCachesDir()
{
    PdError error;
    const QList<PDSyncFile *> records = syncRecords().allSyncFiles(&error);
    if (error)
        return;
    QSet<QString> kept;
    for (const PDSyncFile *record : records)
        kept.insert(record->name() + QStringLiteral(".json"));
    m_cacheFolder.keepOnly(kept);
}
