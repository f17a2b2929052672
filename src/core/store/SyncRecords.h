#pragma once

#include "core/PdResult.h"
#include "core/store/ObjectId.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

class Activity;
class Context;
class DeletedActivity;
struct FetchRequest;
class PDMonthDateRange;
class PDSyncFile;

// What a month's hash and the activity rules read of an activity, without loading the activity.
struct ActivityStamp
{
    QString uid;
    QDateTime modifiedAt;
    QDateTime timeFrom;
    QDateTime timeTo;
};

// The records a sync run reads, as named queries over a context: the sync file records (one per month
// file and one for the deleted index), the deleted activities (tombstones) and the activities by uid and
// by month. Every query answers its records, or the store's error.
class SyncRecords
{
public:
    explicit SyncRecords(Context &context)
        : m_context(context)
    {}

    // The name of the deleted index's record.
    static QString deletedIndexName();

    // Sync file records.
    PdResult<QList<PDSyncFile *>> allSyncFiles();
    PdResult<QList<PDSyncFile *>> monthFileRecords(); // all but the deleted index, by name
    PdResult<QList<PDSyncFile *>> syncFilesNamed(const QString &name);
    PdResult<QList<PDSyncFile *>> deletedIndexRecords();
    // Records of the file with that name at that revision (given either way it is written).
    PdResult<qint64> countFilesAtRevision(const QString &name, const QString &revision,
                                          const QString &revisionValue);
    PdResult<qint64> countFilesWithHash(const QString &name, const QString &activityHash);

    // Deleted activities.
    PdResult<QList<DeletedActivity *>> allTombstones();
    PdResult<QList<DeletedActivity *>> unsyncedTombstones();
    PdResult<qint64> countUnsyncedTombstones();
    PdResult<QList<DeletedActivity *>> tombstonesWithUid(const QString &uid);
    PdResult<QList<DeletedActivity *>> tombstonesWithUids(const QVariantList &uids);

    // Activities.
    PdResult<QList<Activity *>> activitiesWithUid(const QString &uid);
    PdResult<QList<Activity *>> activitiesWithUids(const QVariantList &uids);
    // The months (year * 100 + month) that hold activities, in order.
    PdResult<QList<int>> monthsWithActivities();
    // The activities that start in the month, by modification time, leaving out `excluded` (when set).
    PdResult<QList<Activity *>> activitiesOfMonth(const PDMonthDateRange &month, const ObjectId &excluded);
    // The same activities as activitiesOfMonth, in the same order, read as stamps straight from the
    // store: pending changes of loaded objects are not seen, so use it only on a context without them.
    PdResult<QList<ActivityStamp>> activityStampsOfMonth(const PDMonthDateRange &month,
                                                         const ObjectId &excluded);
    PdResult<qint64> countActivitiesOfMonth(const PDMonthDateRange &month);

private:
    template <class T> PdResult<QList<T *>> fetch(const FetchRequest &request);
    PdResult<qint64> count(EntityType entity, const QString &where, const QVariantList &arguments);

    Context &m_context;
};
