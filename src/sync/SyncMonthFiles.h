#pragma once

#include "core/PdResult.h"
#include "core/store/ObjectId.h"
#include "core/store/SyncRecords.h"
#include "core/time/PDMonthDateRange.h"
#include "core/time/PDMonthYearRange.h"
#include "sync/PDTmpSyncFile.h"
#include "sync/SyncCacheFolder.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Activity;
class Context;

// The month files of a sync run, in and out of the store: merging a downloaded month file, choosing the
// months to write, writing a month's file and recording what was uploaded. Works on the run's context
// and cache folder; every failure is an error whose description is the message the run reports.
class SyncMonthFiles
{
public:
    using Log = std::function<void(const QString &message)>;

    SyncMonthFiles(Context &context, const SyncCacheFolder &cacheFolder, qint64 syncMethod,
                   const ObjectId &currentActivityID, Log log);

    // The month files recorded in the store (those of this sync method).
    PdResult<QList<PDTmpSyncFile>> recordedFiles();

    // Applies the month file at `path` to the store and records the file with the month's hash (saved).
    PdResult<void> merge(PDTmpSyncFile file, const QString &path);

    // The months to write: those recorded and those that hold activities.
    PdResult<PDMonthYearRange> monthsToExport();

    // What writing a month comes to: nothing (unchanged), the removal of its file (no activities left),
    // or the upload of the file written to `path`.
    struct Export
    {
        enum class Action
        {
            Skip,
            DeleteRemote,
            Upload,
        };
        Action action = Action::Skip;
        QString hash;
        QString path;
        std::optional<PDTmpSyncFile> replaced; // the recorded file an upload replaces
    };
    // `recorded` are the month files recorded when the export began; a month whose file goes is taken
    // out of it.
    PdResult<Export> prepareExport(const PDMonthDateRange &month, QList<PDTmpSyncFile> &recorded);
    // Records an uploaded month file (saved).
    PdResult<void> recordUpload(const PDMonthDateRange &month, const QString &hash,
                                const QString &newRevisionValue);

    // Forgets the file of a month left without activities once the remote file is deleted (saved).
    PdResult<void> forgetDeletedMonth(const PDTmpSyncFile &file);

    // The recorded month files whose month holds no activity any more.
    PdResult<QList<PDTmpSyncFile>> filesOfEmptyMonths();
    // Forgets such a file once the remote one is deleted: its copy and its record (saved).
    PdResult<void> forgetCleanedUpFile(const PDTmpSyncFile &file);

    // Elements of month files and activities of the store left out for breaking the activity rules.
    int skippedElements() const { return m_skippedElements; }

private:
    PdResult<QList<ActivityStamp>> monthStamps(const PDMonthDateRange &month);
    QList<ActivityStamp> writableStamps(const QList<ActivityStamp> &stamps);
    static QList<Activity *> writableActivities(const QList<Activity *> &activities);
    PdResult<void> saveOrRollBack(const QString &place);

    Context &m_context;
    SyncCacheFolder m_cacheFolder;
    qint64 m_syncMethod = 0;
    ObjectId m_currentActivityID;
    Log m_log;
    int m_skippedElements = 0;
};
