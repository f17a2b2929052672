#pragma once

#include "core/PdResult.h"
#include "core/store/ObjectId.h"
#include "sync/PDTmpSyncFile.h"
#include "sync/SyncCacheFolder.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Context;

// The deleted index of a sync run ("deleted.json", the deleted activities of every computer), in and
// out of the store: whether the remote index needs merging, merging it, writing the local one and
// recording its upload. Every failure is an error whose description is the message the run reports.
class SyncDeletedIndex
{
public:
    using Log = std::function<void(const QString &message)>;

    SyncDeletedIndex(Context &context, const SyncCacheFolder &cacheFolder, qint64 syncMethod, Log log);

    // Whether the remote index must be downloaded and merged: it is there, and it is not the revision
    // merged last or this computer has deletions it has not uploaded. Gives the remote index the hash
    // recorded for it when it is the revision merged last.
    PdResult<bool> needsMerge(std::optional<PDTmpSyncFile> &remote);
    // Merges the downloaded index at `path` and records it (saved).
    PdResult<void> merge(PDTmpSyncFile remote, const QString &path);

    // The local index to upload when it differs from the one recorded: written to `path`, with the
    // tombstones it holds. Nothing when it is unchanged.
    struct Upload
    {
        PDTmpSyncFile file = PDTmpSyncFile::deletedIndexFile();
        QString path;
        QList<ObjectId> tombstones;
    };
    PdResult<std::optional<Upload>> prepareUpload();
    // Marks the uploaded tombstones synced and records the new revision (saved).
    PdResult<void> recordUpload(const Upload &upload, const QString &newRevisionValue);

private:
    PdResult<PDTmpSyncFile> recordedFile();

    Context &m_context;
    SyncCacheFolder m_cacheFolder;
    qint64 m_syncMethod = 0;
    Log m_log;
};
