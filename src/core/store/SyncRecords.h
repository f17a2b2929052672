#pragma once

#include "core/PdError.h"
#include "core/store/ObjectId.h"

#include <QList>
#include <QString>
#include <QVariantList>

class Activity;
class Context;
class DeletedActivity;
class PDMonthDateRange;
class PDSyncFile;

// The records a sync run reads, as named queries over a context: the sync file records (one per month
// file and one for the deleted index), the deleted activities (tombstones) and the activities by uid and
// by month. Every query sets `error` when it fails; lists are then empty and counts -1.
class SyncRecords
{
public:
    explicit SyncRecords(Context &context)
        : m_context(context)
    {}

    // The name of the deleted index's record.
    static QString deletedIndexName();

    // Sync file records.
    QList<PDSyncFile *> allSyncFiles(PdError *error);
    QList<PDSyncFile *> monthFileRecords(PdError *error); // all but the deleted index, by name
    QList<PDSyncFile *> syncFilesNamed(const QString &name, PdError *error);
    QList<PDSyncFile *> deletedIndexRecords(PdError *error);
    // Records of the file with that name at that revision (given either way it is written).
    qint64 countFilesAtRevision(const QString &name, const QString &revision, const QString &revisionValue,
                                PdError *error);
    qint64 countFilesWithHash(const QString &name, const QString &activityHash, PdError *error);

    // Deleted activities.
    QList<DeletedActivity *> allTombstones(PdError *error);
    QList<DeletedActivity *> unsyncedTombstones(PdError *error);
    qint64 countUnsyncedTombstones(PdError *error);
    QList<DeletedActivity *> tombstonesWithUid(const QString &uid, PdError *error);
    QList<DeletedActivity *> tombstonesWithUids(const QVariantList &uids, PdError *error);

    // Activities.
    QList<Activity *> activitiesWithUid(const QString &uid, PdError *error);
    QList<Activity *> activitiesWithUids(const QVariantList &uids, PdError *error);
    // The months (year * 100 + month) that hold activities, in order.
    QList<int> monthsWithActivities(PdError *error);
    // The activities that start in the month, by modification time, leaving out `excluded` (when set).
    QList<Activity *> activitiesOfMonth(const PDMonthDateRange &month, const ObjectId &excluded,
                                        PdError *error);
    qint64 countActivitiesOfMonth(const PDMonthDateRange &month, PdError *error);

private:
    Context &m_context;
};
