/*
 * Keeps the local tombstones (DeletedActivity records) in step with the remote "deleted.json"
 * index. needsMerge decides from the stored record and the unsynced tombstones whether a
 * downloaded index must be merged. merge then reads that index, applies its entries and records
 * its revision and hash. prepareUpload hashes the local tombstones and writes a new deleted.json
 * into the cache folder only when the hash differs from the recorded one; after the upload,
 * recordUpload marks the uploaded tombstones synced and records the new revision. A storage
 * failure after changes rolls the context back.
 */
#include "sync/SyncDeletedIndex.h"

#include "platform/Logging.h"
#include "sync/ActivityHashItem.h"
#include "sync/SyncFailure.h"
#include "sync/SyncJson.h"
#include "sync/SyncStoreMerge.h"

#include "core/entities/DeletedActivity.h"
#include "core/entities/PDSyncFile.h"
#include "core/store/Context.h"
#include "core/store/SyncRecords.h"

#include <QCoreApplication>

SyncDeletedIndex::SyncDeletedIndex(Context &context, const SyncCacheFolder &cacheFolder, qint64 syncMethod,
                                   Log log)
    : m_context(context)
    , m_cacheFolder(cacheFolder)
    , m_syncMethod(syncMethod)
    , m_log(std::move(log))
{}

PdResult<bool> SyncDeletedIndex::needsMerge(std::optional<PDTmpSyncFile> &remote)
{
    const PdResult<QList<PDSyncFile *>> records = SyncRecords(m_context).deletedIndexRecords();
    if (!records)
        return SyncFailure::storage(QStringLiteral("4"), records.error());
    bool merged = false;
    if (remote && !records->isEmpty()) {
        const PDSyncFile *record = records->first();
        // Counts as merged only when both composed revisions exist and are equal, so a remote
        // without a revision always needs a merge. When merged, a missing remote hash is filled
        // from the record.
        merged = !remote->revision().isNull() && remote->revision() == record->revision();
        if (merged && remote->activityHash().isNull())
            remote->setActivityHash(record->activityHash());
    }
    const PdResult<qint64> unsynced = SyncRecords(m_context).countUnsyncedTombstones();
    if (!unsynced)
        return SyncFailure::storage(QStringLiteral("4.1"), unsynced.error());
    // Example: matching revision and 0 unsynced tombstones gives false; matching revision and 2
    // unsynced gives true; no remote file always gives false.
    return remote.has_value() && (!merged || *unsynced > 0);
}

PdResult<void> SyncDeletedIndex::merge(PDTmpSyncFile remote, const QString &path)
{
    const SyncJson::DeletedIndex index = SyncJson::readDeletedIndexAt(path, m_log);
    if (!index.error.isEmpty())
        return SyncFailure::message(
            QCoreApplication::translate("SyncDeletedIndex", "Failed to read deleted items! %1")
                .arg(index.error));
    SyncStoreMerge merge(m_context);
    // Tombstones from the file are taken over first, then applied. Either failure returns at once
    // without a rollback here.
    if (const PdResult<void> taken = merge.takeOverTombstones(index.entries); !taken)
        return taken;
    if (const PdResult<void> applied = merge.applyTombstones(); !applied)
        return applied;
    // The recorded hash covers the file's entries; prepareUpload later compares it with the hash
    // of the local tombstones.
    remote.setActivityHash(ActivityHashItem::hashForItems(index.entries));
    PdError error;
    // Storing the record and saving share one error, so a failure in either rolls back the record
    // together with the merged tombstones.
    if (const PdResult<void> stored = remote.store(m_context); !stored)
        error = stored.error();
    else
        error = m_context.save().error();
    if (!error)
        return {};
    m_context.rollback();
    return SyncFailure::storage(QStringLiteral("26"), error);
}

PdResult<PDTmpSyncFile> SyncDeletedIndex::recordedFile()
{
    const PdResult<QList<PDSyncFile *>> records = SyncRecords(m_context).deletedIndexRecords();
    if (!records)
        return SyncFailure::storage(QString(), records.error());
    if (!records->isEmpty()) {
        // With no record, or a record whose name is not recognised, this falls back to an index
        // file with no revision and no hash.
        if (std::optional<PDTmpSyncFile> file = PDTmpSyncFile::fromSyncFile(records->first(), m_syncMethod))
            return *file;
    }
    return PDTmpSyncFile::deletedIndexFile(m_syncMethod);
}

PdResult<std::optional<SyncDeletedIndex::Upload>> SyncDeletedIndex::prepareUpload()
{
    const PdResult<QList<DeletedActivity *>> tombstones = SyncRecords(m_context).allTombstones();
    if (!tombstones)
        return SyncFailure::storage(QStringLiteral("13"), tombstones.error());
    QList<ActivityHashItem> items;
    items.reserve(tombstones->size());
    for (const DeletedActivity *tombstone : *tombstones)
        items.append(ActivityHashItem(tombstone->uid(), tombstone->deletedAt()));
    const QString hash = ActivityHashItem::hashForItems(items);

    PdResult<PDTmpSyncFile> recorded = recordedFile();
    if (!recorded)
        return recorded.error();
    // A missing recorded hash counts as the hash of an empty list. Example: no tombstones and no
    // record give equal hashes, so nothing is uploaded.
    if (recorded->activityHash().isNull())
        recorded->setActivityHash(ActivityHashItem::hashForItems({}));
    if (recorded->activityHash() == hash) {
        qCDebug(lcSync, "Deleted activities not changed, not uploading ...");
        return std::optional<Upload>();
    }
    Upload upload;
    upload.path = m_cacheFolder.filePath(QStringLiteral("deleted.json"));
    QString description;
    if (!SyncJson::writeFile(upload.path, SyncJson::deletedIndexJson(*tombstones), &description))
        return SyncFailure::message(
            QCoreApplication::translate("SyncDeletedIndex",
                                        "Failed to write data to local deleted.json file: %1")
                .arg(description));
    // Carries the recorded revision value, so the upload replaces exactly that remote version; a
    // null value makes the backend create the file.
    upload.file = PDTmpSyncFile::deletedIndexFile(m_syncMethod, recorded->revisionValue());
    upload.file.setActivityHash(hash);
    // The object ids of the written tombstones are kept so that recordUpload marks only those as
    // synced.
    for (const DeletedActivity *tombstone : *tombstones)
        upload.tombstones.append(tombstone->objectId());
    return std::optional<Upload>(upload);
}

PdResult<void> SyncDeletedIndex::recordUpload(const Upload &upload, const QString &newRevisionValue)
{
    const PdResult<QList<DeletedActivity *>> unsynced = SyncRecords(m_context).unsyncedTombstones();
    if (!unsynced)
        return SyncFailure::storage(QStringLiteral("15"), unsynced.error());
    // Only the tombstones the uploaded file holds: one made here during the upload is still unsynced.
    for (DeletedActivity *tombstone : *unsynced) {
        if (upload.tombstones.contains(tombstone->objectId()))
            tombstone->setSynced(true);
    }
    // The synced flags are saved before the record is written. If the later save fails, the
    // rollback cannot undo these flags.
    PdError error = m_context.save().error();
    if (error) {
        m_context.rollback();
        return SyncFailure::storage(QStringLiteral("16"), error);
    }
    // The record gets the revision returned by the upload and the hash computed in prepareUpload.
    PDTmpSyncFile recorded = PDTmpSyncFile::deletedIndexFile(m_syncMethod, newRevisionValue);
    recorded.setActivityHash(upload.file.activityHash());
    if (const PdResult<void> stored = recorded.store(m_context); !stored)
        error = stored.error();
    else
        error = m_context.save().error();
    if (!error)
        return {};
    m_context.rollback();
    return SyncFailure::storage(QStringLiteral("17"), error);
}
