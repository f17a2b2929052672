/*
 * Moves activities between the store and per-month JSON files in the cache folder, in three
 * phases. Merging reads a downloaded month file, applies it through SyncStoreMerge, and records
 * the file with a hash of what it held. Export collects the months to visit; for each month,
 * prepareExport hashes the writable activities and then skips the month, writes a file to upload,
 * or marks the remote file for deletion, after which recordUpload records the new revision.
 * Clean-up finds recorded files of months without activities and forgets them. Each step saves the
 * shared Context itself, and m_skippedElements counts left-out elements across all steps.
 */
#include "sync/SyncMonthFiles.h"

#include "sync/ActivityHashItem.h"
#include "sync/SyncFailure.h"
#include "sync/SyncJson.h"
#include "sync/SyncStoreMerge.h"

#include "core/entities/Activity.h"
#include "core/entities/ActivityRules.h"
#include "core/entities/PDSyncFile.h"
#include "core/store/Context.h"
#include "core/store/SyncRecords.h"

#include <algorithm>

#include <QCoreApplication>

SyncMonthFiles::SyncMonthFiles(Context &context, const SyncCacheFolder &cacheFolder, qint64 syncMethod,
                               const ObjectId &currentActivityID, Log log)
    : m_context(context)
    , m_cacheFolder(cacheFolder)
    , m_syncMethod(syncMethod)
    , m_currentActivityID(currentActivityID)
    , m_log(std::move(log))
{}

// Records that fromSyncFile cannot turn into a file of this sync method are dropped without a
// message.
PdResult<QList<PDTmpSyncFile>> SyncMonthFiles::recordedFiles()
{
    const PdResult<QList<PDSyncFile *>> records = SyncRecords(m_context).monthFileRecords();
    if (!records)
        return SyncFailure::storage(QString(), records.error());
    QList<PDTmpSyncFile> files;
    for (const PDSyncFile *record : *records) {
        if (std::optional<PDTmpSyncFile> file = PDTmpSyncFile::fromSyncFile(record, m_syncMethod))
            files.append(*file);
    }
    return files;
}

PdResult<void> SyncMonthFiles::saveOrRollBack(const QString &place)
{
    // save() is called once and its error kept. A failed save is rolled back so its unsaved
    // changes are not carried into the next step's save. The place code goes into the storage
    // message as it stands.
    const PdError error = m_context.save().error();
    if (!error)
        return {};
    m_context.rollback();
    return SyncFailure::storage(place, error);
}

// ---- Merge ----

PdResult<void> SyncMonthFiles::merge(PDTmpSyncFile file, const QString &path)
{
    const SyncJson::MonthFile content = SyncJson::readMonthFileAt(path);
    // A rejected file changes nothing in the store.
    if (!content.ok())
        return SyncFailure::message(
            QCoreApplication::translate("SyncMonthFiles", "Failed to merge data from file: %1. %2")
                .arg(file.name(), content.error));
    for (const QString &skipped : content.skipped)
        m_log(QCoreApplication::translate("SyncMonthFiles", "Skipped in %1: %2").arg(file.name(), skipped));
    // The count keeps growing over every merged file and every export of the run.
    m_skippedElements += int(content.skipped.size());
    QList<ActivityHashItem> hashItems;
    if (const PdResult<void> applied =
            SyncStoreMerge(m_context).applyMonthFile(content.activities, &hashItems);
        !applied) {
        // Changes the merge made before failing are discarded, so no later save can store them.
        m_context.rollback();
        return applied;
    }
    // The merged activities are saved before the file record is stored. A failure while storing
    // the record then rolls back only the record and leaves the activities in place.
    if (PdResult<void> saved = saveOrRollBack(QStringLiteral("25")); !saved)
        return saved;
    // A file with elements left out records no hash of its own: the month then differs from what this
    // computer would write, and the repaired month is uploaded for all computers.
    file.setActivityHash(content.skipped.isEmpty() ? ActivityHashItem::hashForItems(hashItems)
                                                   : QStringLiteral("repair"));
    if (const PdResult<void> stored = file.store(m_context); !stored) {
        m_context.rollback();
        return SyncFailure::storage(QStringLiteral("26"), stored.error());
    }
    return saveOrRollBack(QStringLiteral("26"));
}

// ---- Export ----

PdResult<PDMonthYearRange> SyncMonthFiles::monthsToExport()
{
    // The months visited are the union of months with a recorded file and months holding
    // activities. Including recorded months means a month emptied since the last upload is still
    // visited, so prepareExport can mark its remote file for deletion.
    PDMonthYearRange range;
    const PdResult<QList<PDTmpSyncFile>> files = recordedFiles();
    if (!files)
        return files.error();
    for (const PDTmpSyncFile &file : *files)
        range.addYear(static_cast<uint>(file.year()), static_cast<uint>(file.month()));

    const PdResult<QList<int>> months = SyncRecords(m_context).monthsWithActivities();
    if (!months)
        return SyncFailure::storage(QStringLiteral("18"), months.error());
    for (const int value : *months) {
        // Each value is taken apart as year times 100 plus month: 202403 gives year 2024 and month
        // 3. std::max clamps negative parts to 0 before the unsigned cast.
        const int year = value / 100;
        range.addYear(static_cast<uint>(std::max(year, 0)),
                      static_cast<uint>(std::max(value - 100 * year, 0)));
    }
    return range;
}

namespace {

bool isWritable(const QString &uid, const QDateTime &from, const QDateTime &to, QString *broken = nullptr)
{
    // A null violation string marks the activity as writable. The optional broken pointer receives
    // the string either way.
    const QString violation = ActivityRules::violation(uid, from, to);
    if (broken)
        *broken = violation;
    return violation.isNull();
}

// Only uid and modifiedAt enter the hash, the same pair hashOfActivities uses, so stamps and
// loaded activities of the same month hash alike.
QString hashOfStamps(const QList<ActivityStamp> &stamps)
{
    QList<ActivityHashItem> items;
    items.reserve(stamps.size());
    for (const ActivityStamp &stamp : stamps)
        items.append(ActivityHashItem(stamp.uid, stamp.modifiedAt));
    return ActivityHashItem::hashForItems(items);
}

QString hashOfActivities(const QList<Activity *> &activities)
{
    QList<ActivityHashItem> items;
    items.reserve(activities.size());
    for (const Activity *activity : activities)
        items.append(ActivityHashItem(activity->uid(), activity->modifiedAt()));
    return ActivityHashItem::hashForItems(items);
}

} // namespace

// Most months are unchanged, and their hash needs only each activity's uid and times: those are read
// without loading the activities. Loaded objects with unsaved changes differ from the store, so then
// the stamps come from the objects.
PdResult<QList<ActivityStamp>> SyncMonthFiles::monthStamps(const PDMonthDateRange &month)
{
    if (!m_context.hasChanges())
        return SyncRecords(m_context).activityStampsOfMonth(month, m_currentActivityID);
    const PdResult<QList<Activity *>> stored =
        SyncRecords(m_context).activitiesOfMonth(month, m_currentActivityID);
    if (!stored)
        return stored.error();
    QList<ActivityStamp> stamps;
    stamps.reserve(stored->size());
    for (const Activity *activity : *stored)
        stamps.append({activity->uid(), activity->modifiedAt(), activity->timeFrom(), activity->timeTo()});
    return stamps;
}

// The activities that every reader accepts: one that breaks the activity rules (stored before they
// applied) stays here and is never written.
QList<ActivityStamp> SyncMonthFiles::writableStamps(const QList<ActivityStamp> &stamps)
{
    QList<ActivityStamp> writable;
    writable.reserve(stamps.size());
    for (const ActivityStamp &stamp : stamps) {
        QString broken;
        // Each activity left out is logged and counted once, here.
        if (isWritable(stamp.uid, stamp.timeFrom, stamp.timeTo, &broken)) {
            writable.append(stamp);
            continue;
        }
        m_log(QCoreApplication::translate("SyncMonthFiles", "Not exported: activity %1: %2")
                  .arg(stamp.uid, broken));
        ++m_skippedElements;
    }
    return writable;
}

// The same choice over loaded activities; writableStamps has reported the ones left out.
QList<Activity *> SyncMonthFiles::writableActivities(const QList<Activity *> &activities)
{
    QList<Activity *> writable;
    writable.reserve(activities.size());
    for (Activity *activity : activities) {
        if (isWritable(activity->uid(), activity->timeFrom(), activity->timeTo()))
            writable.append(activity);
    }
    return writable;
}

PdResult<SyncMonthFiles::Export> SyncMonthFiles::prepareExport(const PDMonthDateRange &month,
                                                               QList<PDTmpSyncFile> &recorded)
{
    // There are three outcomes. A default Export means there is nothing to do. DeleteRemote means
    // the month has no writable activities but has a recorded file. Upload, with a written file,
    // means no file record of the month's name carries the computed hash.
    const QString name = month.name();
    const PdResult<QList<ActivityStamp>> stored = monthStamps(month);
    if (!stored)
        return SyncFailure::storage(QStringLiteral("20"), stored.error());
    const QList<ActivityStamp> stamps = writableStamps(*stored);
    m_log(QCoreApplication::translate("SyncMonthFiles", "Number of activities for: %1 %2")
              .arg(name)
              .arg(stamps.size()));

    Export result;
    if (stamps.isEmpty()) {
        // The match is erased from the caller's list, so that list no longer holds it.
        const auto recordedFile =
            std::find_if(recorded.begin(), recorded.end(), [&month](const PDTmpSyncFile &file) {
                return file.year() == month.year() && file.month() == month.month();
            });
        if (recordedFile == recorded.end())
            return result;
        result.action = Export::Action::DeleteRemote;
        result.replaced = *recordedFile;
        recorded.erase(recordedFile);
        return result;
    }

    result.hash = hashOfStamps(stamps);
    // A record with this month name and the same hash means the month is unchanged, so nothing is
    // written.
    const PdResult<qint64> unchanged = SyncRecords(m_context).countFilesWithHash(name, result.hash);
    if (!unchanged)
        return SyncFailure::storage(QStringLiteral("21"), unchanged.error());
    if (*unchanged > 0) {
        m_log(QCoreApplication::translate("SyncMonthFiles", "Nothing changed for %1. Skipping.").arg(name));
        return result;
    }

    m_log(QCoreApplication::translate("SyncMonthFiles", "Exporting activities for %1").arg(name));
    // The activities are loaded only when the month needs a file, and they are filtered by the
    // same rules as the stamps.
    const PdResult<QList<Activity *>> loaded =
        SyncRecords(m_context).activitiesOfMonth(month, m_currentActivityID);
    if (!loaded)
        return SyncFailure::storage(QStringLiteral("20"), loaded.error());
    const QList<Activity *> activities = writableActivities(*loaded);
    // The hash recorded with the file is the hash of what the file holds.
    result.hash = hashOfActivities(activities);
    // The file is named after the month, placed in the cache folder, and written through the
    // atomic writeFile before any upload.
    result.path = m_cacheFolder.filePath(name + QStringLiteral(".json"));
    QString description;
    if (!SyncJson::writeFile(result.path, SyncJson::monthFileJson(activities), &description))
        return SyncFailure::message(
            QCoreApplication::translate("SyncMonthFiles", "Failed to write json data file %1! %2")
                .arg(result.path, description));
    const PdResult<QList<PDSyncFile *>> named = SyncRecords(m_context).syncFilesNamed(name);
    if (!named)
        return SyncFailure::storage(QStringLiteral("22"), named.error());
    // With several records of that name, the first is taken; with none, replaced stays empty.
    if (!named->isEmpty())
        result.replaced = PDTmpSyncFile::fromSyncFile(named->first(), m_syncMethod);
    result.action = Export::Action::Upload;
    return result;
}

PdResult<void> SyncMonthFiles::recordUpload(const PDMonthDateRange &month, const QString &hash,
                                            const QString &newRevisionValue)
{
    // The record is built fresh from the month, the sync method and the revision the upload
    // returned, together with the hash prepareExport computed.
    PDTmpSyncFile file(month.year(), month.month(), m_syncMethod, newRevisionValue);
    file.setActivityHash(hash);
    if (const PdResult<void> stored = file.store(m_context); !stored) {
        m_context.rollback();
        return SyncFailure::storage(QStringLiteral("23"), stored.error());
    }
    return saveOrRollBack(QStringLiteral("23"));
}

PdResult<void> SyncMonthFiles::forgetDeletedMonth(const PDTmpSyncFile &file)
{
    // Saved at once, so that the store never keeps a record of a remote file that is gone.
    if (!file.remove(m_context))
        return SyncFailure::message(
            QCoreApplication::translate("SyncMonthFiles", "Failed to cleanup cache file in local storage!"));
    const PdError error = m_context.save().error();
    if (error)
        return SyncFailure::storage(QString(), error);
    return {};
}

// ---- Clean-up ----

PdResult<QList<PDTmpSyncFile>> SyncMonthFiles::filesOfEmptyMonths()
{
    // Records of another sync method, or whose year and month form no valid month, are skipped.
    const PdResult<QList<PDSyncFile *>> records = SyncRecords(m_context).monthFileRecords();
    if (!records)
        return SyncFailure::storage(QStringLiteral("27"), records.error());
    QList<PDTmpSyncFile> empty;
    for (const PDSyncFile *record : *records) {
        const std::optional<PDTmpSyncFile> file = PDTmpSyncFile::fromSyncFile(record, m_syncMethod);
        if (!file)
            continue;
        const std::optional<PDMonthDateRange> month =
            PDMonthDateRange::withYear(static_cast<uint>(file->year()), static_cast<uint>(file->month()));
        if (!month)
            continue;
        const PdResult<qint64> count = SyncRecords(m_context).countActivitiesOfMonth(*month);
        if (!count)
            return SyncFailure::storage(QStringLiteral("28"), count.error());
        // Only year, month, sync method and revision are carried into the returned file.
        if (*count == 0)
            empty.append(PDTmpSyncFile(file->year(), file->month(), m_syncMethod, file->revisionValue()));
    }
    return empty;
}

PdResult<void> SyncMonthFiles::forgetCleanedUpFile(const PDTmpSyncFile &file)
{
    // removeFile signals success with a null string. If removal fails, the store record is left as
    // it was.
    const QString failure = m_cacheFolder.removeFile(file.fileName());
    if (!failure.isNull())
        return SyncFailure::message(failure);
    if (!file.remove(m_context))
        return SyncFailure::message(
            QCoreApplication::translate("SyncMonthFiles", "Failed to cleanup file in local storage!"));
    // The record's removal is saved here, or rolled back together with the other unsaved changes
    // if the save fails.
    return saveOrRollBack(QStringLiteral("29"));
}
