#include "core/store/SyncRecords.h"

#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/entities/PDSyncFile.h"
#include "core/store/Context.h"
#include "core/time/PDMonthDateRange.h"

namespace {

const QString byId = QStringLiteral("id");
const QString byName = QStringLiteral("name");

QString placeholders(qsizetype count)
{
    QString list;
    list.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        list.append(i == 0 ? QStringLiteral("?") : QStringLiteral(",?"));
    return list;
}

QString uidIn(const QVariantList &uids)
{
    return QStringLiteral("uid IN (%1)").arg(placeholders(uids.size()));
}

// The end of a month for queries: the first moment of the next month. The month's last whole second
// (23:59:59) as inclusive bound would leave out an activity starting within that second's fraction.
QDateTime monthEnd(const PDMonthDateRange &month)
{
    return month.dateTo().addSecs(1);
}

const QString startsInMonth = QStringLiteral("time_from >= ? AND time_from < ?");

} // namespace

QString SyncRecords::deletedIndexName()
{
    return QStringLiteral("deleted");
}

QList<PDSyncFile *> SyncRecords::allSyncFiles(PdError *error)
{
    return m_context.fetch<PDSyncFile>({QString(), {}, byName, -1}, error);
}

QList<PDSyncFile *> SyncRecords::monthFileRecords(PdError *error)
{
    return m_context.fetch<PDSyncFile>({QStringLiteral("name != ?"), {deletedIndexName()}, byName, -1},
                                       error);
}

QList<PDSyncFile *> SyncRecords::syncFilesNamed(const QString &name, PdError *error)
{
    return m_context.fetch<PDSyncFile>({QStringLiteral("name = ?"), {name}, byId, -1}, error);
}

QList<PDSyncFile *> SyncRecords::deletedIndexRecords(PdError *error)
{
    return syncFilesNamed(deletedIndexName(), error);
}

qint64 SyncRecords::countFilesAtRevision(const QString &name, const QString &revision,
                                         const QString &revisionValue, PdError *error)
{
    return m_context.count(EntityType::SyncFile,
                           QStringLiteral("name = ? AND (revision = ? OR revision = ?)"),
                           {name, revision, revisionValue}, error);
}

qint64 SyncRecords::countFilesWithHash(const QString &name, const QString &activityHash, PdError *error)
{
    return m_context.count(EntityType::SyncFile, QStringLiteral("name = ? AND activity_hash = ?"),
                           {name, activityHash}, error);
}

QList<DeletedActivity *> SyncRecords::allTombstones(PdError *error)
{
    return m_context.fetch<DeletedActivity>({QString(), {}, byId, -1}, error);
}

QList<DeletedActivity *> SyncRecords::unsyncedTombstones(PdError *error)
{
    return m_context.fetch<DeletedActivity>({QStringLiteral("is_synced = ?"), {false}, byId, -1}, error);
}

qint64 SyncRecords::countUnsyncedTombstones(PdError *error)
{
    return m_context.count(EntityType::DeletedActivity, QStringLiteral("is_synced = ?"), {false}, error);
}

QList<DeletedActivity *> SyncRecords::tombstonesWithUid(const QString &uid, PdError *error)
{
    return m_context.fetch<DeletedActivity>({QStringLiteral("uid = ?"), {uid}, byId, -1}, error);
}

QList<DeletedActivity *> SyncRecords::tombstonesWithUids(const QVariantList &uids, PdError *error)
{
    return m_context.fetch<DeletedActivity>({uidIn(uids), uids, byId, -1}, error);
}

QList<Activity *> SyncRecords::activitiesWithUid(const QString &uid, PdError *error)
{
    return m_context.fetch<Activity>({QStringLiteral("uid = ?"), {uid}, byId, -1}, error);
}

QList<Activity *> SyncRecords::activitiesWithUids(const QVariantList &uids, PdError *error)
{
    return m_context.fetch<Activity>({uidIn(uids), uids, byId, -1}, error);
}

QList<int> SyncRecords::monthsWithActivities(PdError *error)
{
    // One activity per distinct month gives the months that hold activities.
    const QList<Activity *> perMonth =
        m_context.fetch<Activity>({QStringLiteral("id IN (SELECT MIN(id) FROM activity GROUP BY year_month)"),
                                   {},
                                   QStringLiteral("year_month"),
                                   -1},
                                  error);
    QList<int> months;
    months.reserve(perMonth.size());
    for (const Activity *activity : perMonth)
        months.append(activity->yearMonth());
    return months;
}

QList<Activity *> SyncRecords::activitiesOfMonth(const PDMonthDateRange &month, const ObjectId &excluded,
                                                 PdError *error)
{
    FetchRequest request{
        startsInMonth, {month.dateFrom(), monthEnd(month)}, QStringLiteral("modified_at, id"), -1};
    if (!excluded.isNull()) {
        request.where += QStringLiteral(" AND id != ?");
        request.arguments.append(excluded.rowId);
    }
    return m_context.fetch<Activity>(request, error);
}

qint64 SyncRecords::countActivitiesOfMonth(const PDMonthDateRange &month, PdError *error)
{
    return m_context.count(EntityType::Activity, startsInMonth, {month.dateFrom(), monthEnd(month)}, error);
}
