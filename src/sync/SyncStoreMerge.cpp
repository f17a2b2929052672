/*
 * Merges what a sync folder holds into the store. applyMonthFile turns a month file's records into
 * inserted or updated activities while honouring local tombstones, and fills the hash items of the
 * records it keeps. takeOverTombstones turns deleted-index entries into synced tombstones.
 * applyTombstones lets each tombstone remove the activities it outranks. SyncMergePolicy settles
 * every conflict by comparing modification and deletion times. applyMonthFile leaves its changes
 * pending; the other two save, and on a failed query or save they roll the context back and return
 * a storage error with its own code.
 */
#include "sync/SyncStoreMerge.h"

#include "sync/SyncFailure.h"

#include "platform/Logging.h"
#include "sync/ActivityHashItem.h"
#include "sync/SyncJson.h"
#include "sync/SyncMergePolicy.h"

#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/store/Context.h"
#include "core/store/SyncRecords.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace {

// Uids looked up in one query while merging a month file.
constexpr qsizetype uidsPerQuery = 400;

// Copies every field of the record onto the activity, uid included, so a newly inserted activity
// and an updated one end up with the same values.
void applyRecord(Activity *activity, const SyncActivityRecord &record)
{
    activity->setUid(record.uid);
    activity->setTimeFrom(record.timeFrom);
    activity->setTimeTo(record.timeTo);
    activity->setCreatedAt(record.createdAt);
    activity->setModifiedAt(record.modifiedAt);
    activity->setText(record.text);
    activity->setInvoiced(record.isInvoiced);
}
} // namespace

// Applies the elements in file order; the records of their uids are read a batch at a time.
PdResult<void> SyncStoreMerge::applyMonthFile(const QList<SyncActivityRecord> &records,
                                              QList<ActivityHashItem> *hashItems)
{
    // Both maps outlive a single batch, so a tombstone or activity found, or inserted, for an
    // earlier batch is still known when its uid turns up again later in the file.
    QHash<QString, QList<DeletedActivity *>> tombstonesByUid;
    QHash<QString, Activity *> activityByUid;
    hashItems->reserve(records.size());
    // Example: 900 records are read as [0,400), [400,800) and [800,900), with one tombstone query
    // and one activity query per batch.
    for (qsizetype start = 0; start < records.size(); start += uidsPerQuery) {
        const qsizetype end = std::min(records.size(), start + uidsPerQuery);
        QVariantList uids;
        for (qsizetype i = start; i < end; ++i)
            uids.append(records.at(i).uid);
        const PdResult<QList<DeletedActivity *>> tombstones = SyncRecords(m_context).tombstonesWithUids(uids);
        if (!tombstones)
            return SyncFailure::message(
                QCoreApplication::translate("SyncStoreMerge", "Failed to check if activity is deleted"));
        // A uid repeated across batches would return the same tombstone again; the check keeps
        // each one listed once.
        for (DeletedActivity *tombstone : *tombstones) {
            QList<DeletedActivity *> &known = tombstonesByUid[tombstone->uid()];
            if (!known.contains(tombstone))
                known.append(tombstone);
        }
        const PdResult<QList<Activity *>> activities = SyncRecords(m_context).activitiesWithUids(uids);
        if (!activities)
            return SyncFailure::message(
                QCoreApplication::translate("SyncStoreMerge", "Failed to process activity!"));
        // Only the first activity the store returns for a uid is kept, and later ones with that
        // uid are left alone by this merge.
        for (Activity *activity : *activities) {
            if (!activityByUid.contains(activity->uid()))
                activityByUid.insert(activity->uid(), activity);
        }

        for (qsizetype i = start; i < end; ++i) {
            const SyncActivityRecord &record = records.at(i);
            bool markedDeleted = false;
            QList<DeletedActivity *> &tombstonesOfUid = tombstonesByUid[record.uid];
            // Each tombstone that the record's edit outranks is deleted and dropped from the map.
            // Any tombstone that outranks the edit keeps the record out of the store.
            for (auto it = tombstonesOfUid.begin(); it != tombstonesOfUid.end();) {
                if (SyncMergePolicy::editOutranksDeletion(record.modifiedAt, (*it)->deletedAt())) {
                    m_context.deleteObject(*it);
                    it = tombstonesOfUid.erase(it);
                } else {
                    markedDeleted = true;
                    ++it;
                }
            }
            // A skipped record adds no hash item, so the month's hash covers only the records that
            // were kept.
            if (markedDeleted) {
                qCDebug(lcSync, "Activity (UID: %s) is marked as deleted, skipping",
                        qUtf8Printable(record.uid));
                continue;
            }
            // The hash item is added before the local comparison, so it reflects the file's record
            // even when the local activity wins.
            hashItems->append(ActivityHashItem(record.uid, record.modifiedAt));
            // Only a remote win overwrites the local activity; otherwise the local edit stands
            // unchanged.
            if (Activity *local = activityByUid.value(record.uid)) {
                if (SyncMergePolicy::editAgainstEdit(local->modifiedAt(), record.modifiedAt) ==
                    SyncMergePolicy::Winner::Remote)
                    applyRecord(local, record);
                continue;
            }
            Activity *inserted = m_context.insertActivity();
            applyRecord(inserted, record);
            // Registering the new activity makes a later record with the same uid update it
            // instead of inserting a second one.
            activityByUid.insert(record.uid, inserted);
        }
    }
    // Nothing is saved here; the caller saves or rolls back.
    return {};
}

PdResult<void> SyncStoreMerge::takeOverTombstones(const QList<ActivityHashItem> &entries)
{
    // For each entry, the local tombstones that lose are deleted. A winning local deletion keeps
    // its own tombstone, and a later local edit stops the deletion. Otherwise a synced tombstone
    // is made with the entry's time.
    for (const ActivityHashItem &entry : entries) {
        const PdResult<QList<DeletedActivity *>> local =
            SyncRecords(m_context).tombstonesWithUid(entry.uid());
        if (!local) {
            m_context.rollback();
            return SyncFailure::storage(QStringLiteral("7"), local.error());
        }
        // Losing tombstones are deleted even when another one wins; the winner alone then stands
        // for the deletion.
        bool localIsLater = false;
        for (DeletedActivity *tombstone : *local) {
            if (SyncMergePolicy::deletionAgainstDeletion(tombstone->deletedAt(), entry.modifiedAt()) ==
                SyncMergePolicy::Winner::Local)
                localIsLater = true;
            else
                m_context.deleteObject(tombstone);
        }
        if (localIsLater)
            continue;
        const PdResult<QList<Activity *>> activities = SyncRecords(m_context).activitiesWithUid(entry.uid());
        if (!activities) {
            m_context.rollback();
            return SyncFailure::storage(QStringLiteral("8"), activities.error());
        }
        // One activity with this uid edited after the entry's time is enough to keep all of them,
        // and then no tombstone is made.
        const bool editedLater =
            std::any_of(activities->begin(), activities->end(), [&](const Activity *activity) {
                return SyncMergePolicy::editOutranksDeletion(activity->modifiedAt(), entry.modifiedAt());
            });
        if (editedLater)
            continue;
        DeletedActivity *tombstone = m_context.insertDeletedActivity();
        tombstone->setUid(entry.uid());
        tombstone->setDeletedAt(entry.modifiedAt());
        // Marked as synced since it mirrors an entry already in the deleted index.
        tombstone->setSynced(true);
    }
    // One save covers every entry; a failure rolls the context back before the error is returned.
    const PdError error = m_context.save().error();
    if (error) {
        m_context.rollback();
        return SyncFailure::storage(QStringLiteral("9"), error);
    }
    return {};
}

PdResult<void> SyncStoreMerge::applyTombstones()
{
    const PdResult<QList<DeletedActivity *>> tombstones = SyncRecords(m_context).allTombstones();
    if (!tombstones)
        return SyncFailure::storage(QStringLiteral("10"), tombstones.error());
    // For each tombstone, every activity with its uid that the tombstone outranks is deleted. If
    // even one activity was edited later, the tombstone itself goes and that activity stays.
    for (DeletedActivity *tombstone : *tombstones) {
        const PdResult<QList<Activity *>> activities =
            SyncRecords(m_context).activitiesWithUid(tombstone->uid());
        if (!activities) {
            m_context.rollback();
            return SyncFailure::storage(QStringLiteral("11"), activities.error());
        }
        bool outranked = false;
        for (Activity *activity : *activities) {
            if (SyncMergePolicy::editOutranksDeletion(activity->modifiedAt(), tombstone->deletedAt()))
                outranked = true;
            else
                m_context.deleteObject(activity);
        }
        // The older activities with this uid were already deleted in the loop above, even though
        // the tombstone is now removed.
        if (outranked)
            m_context.deleteObject(tombstone);
    }
    const PdError error = m_context.save().error();
    if (error) {
        m_context.rollback();
        return SyncFailure::storage(QStringLiteral("12"), error);
    }
    return {};
}
