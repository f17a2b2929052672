/*
 * Implements the sync run's named queries on top of the context. Most methods build a FetchRequest
 * (where clause, its bound arguments, an order and -1 as last field) and pass it to Context::fetch
 * or Context::count, so records come back as the context's objects. The month queries share one
 * half-open time_from range, from the month's dateFrom to monthEnd. Only activityStampsOfMonth
 * runs its own SQLite statement on the context's database, and it turns any thrown exception into
 * a store error.
 */
#include "core/store/SyncRecords.h"

#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/entities/PDSyncFile.h"
#include "core/store/Context.h"
#include "core/store/SqlValues.h"
#include "core/store/StoreErrors.h"
#include "core/time/PDMonthDateRange.h"
#include "platform/Logging.h"

#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>

namespace {

// Order columns: by id or by name.
const QString byId = QStringLiteral("id");
const QString byName = QStringLiteral("name");

// Builds the comma-separated placeholder list of an IN clause, reserving two characters per entry:
// a count of 3 gives "?,?,?".
QString placeholders(qsizetype count)
{
    QString list;
    list.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        list.append(i == 0 ? QStringLiteral("?") : QStringLiteral(",?"));
    return list;
}

// The same list must be bound as arguments so that the placeholder count matches: two uids give
// "uid IN (?,?)".
QString uidIn(const QVariantList &uids)
{
    return QStringLiteral("uid IN (%1)").arg(placeholders(uids.size()));
}

// The end of a month for queries: the first moment of the next month. The month's last whole second
// (23:59:59) as inclusive bound would leave out an activity starting within that second's fraction.
QDateTime monthEnd(const PDMonthDateRange &month)
{
    // For example, a dateTo of 2016-03-31 23:59:59 becomes 2016-04-01 00:00:00, which
    // startsInMonth uses as its exclusive upper bound.
    return month.dateTo().addSecs(1);
}

// Takes two arguments, the month's start and monthEnd. All three month queries use it, so they
// select the same rows.
const QString startsInMonth = QStringLiteral("time_from >= ? AND time_from < ?");

} // namespace

template <class T> PdResult<QList<T *>> SyncRecords::fetch(const FetchRequest &request)
{
    return m_context.fetch<T>(request);
}

PdResult<qint64> SyncRecords::count(EntityType entity, const QString &where, const QVariantList &arguments)
{
    return m_context.count(entity, where, arguments);
}

QString SyncRecords::deletedIndexName()
{
    return QStringLiteral("deleted");
}

PdResult<QList<PDSyncFile *>> SyncRecords::allSyncFiles()
{
    // An empty where with no arguments matches every sync file record.
    return fetch<PDSyncFile>({QString(), {}, byName, -1});
}

PdResult<QList<PDSyncFile *>> SyncRecords::monthFileRecords()
{
    // Leaves out the deleted index's record, leaving one record per month file.
    return fetch<PDSyncFile>({QStringLiteral("name != ?"), {deletedIndexName()}, byName, -1});
}

PdResult<QList<PDSyncFile *>> SyncRecords::syncFilesNamed(const QString &name)
{
    // Several records may share a name; they come ordered by id.
    return fetch<PDSyncFile>({QStringLiteral("name = ?"), {name}, byId, -1});
}

PdResult<QList<PDSyncFile *>> SyncRecords::deletedIndexRecords()
{
    return syncFilesNamed(deletedIndexName());
}

PdResult<qint64> SyncRecords::countFilesAtRevision(const QString &name, const QString &revision,
                                                   const QString &revisionValue)
{
    // Both spellings of the revision are bound, so a record counts if it matches either one.
    return count(EntityType::SyncFile, QStringLiteral("name = ? AND (revision = ? OR revision = ?)"),
                 {name, revision, revisionValue});
}

PdResult<qint64> SyncRecords::countFilesWithHash(const QString &name, const QString &activityHash)
{
    return count(EntityType::SyncFile, QStringLiteral("name = ? AND activity_hash = ?"),
                 {name, activityHash});
}

PdResult<QList<DeletedActivity *>> SyncRecords::allTombstones()
{
    return fetch<DeletedActivity>({QString(), {}, byId, -1});
}

PdResult<QList<DeletedActivity *>> SyncRecords::unsyncedTombstones()
{
    // The bool false is bound as the is_synced argument.
    return fetch<DeletedActivity>({QStringLiteral("is_synced = ?"), {false}, byId, -1});
}

PdResult<qint64> SyncRecords::countUnsyncedTombstones()
{
    return count(EntityType::DeletedActivity, QStringLiteral("is_synced = ?"), {false});
}

PdResult<QList<DeletedActivity *>> SyncRecords::tombstonesWithUid(const QString &uid)
{
    return fetch<DeletedActivity>({QStringLiteral("uid = ?"), {uid}, byId, -1});
}

PdResult<QList<DeletedActivity *>> SyncRecords::tombstonesWithUids(const QVariantList &uids)
{
    // The uids serve twice: as the bound values and, through uidIn, as the placeholder count.
    return fetch<DeletedActivity>({uidIn(uids), uids, byId, -1});
}

PdResult<QList<Activity *>> SyncRecords::activitiesWithUid(const QString &uid)
{
    return fetch<Activity>({QStringLiteral("uid = ?"), {uid}, byId, -1});
}

PdResult<QList<Activity *>> SyncRecords::activitiesWithUids(const QVariantList &uids)
{
    return fetch<Activity>({uidIn(uids), uids, byId, -1});
}

PdResult<QList<int>> SyncRecords::monthsWithActivities()
{
    // One activity per distinct month gives the months that hold activities.
    const PdResult<QList<Activity *>> perMonth =
        fetch<Activity>({QStringLiteral("id IN (SELECT MIN(id) FROM activity GROUP BY year_month)"),
                         {},
                         QStringLiteral("year_month"),
                         -1});
    // A fetch failure is passed on as this query's error.
    if (!perMonth)
        return perMonth.error();
    QList<int> months;
    months.reserve(perMonth->size());
    // The fetch is ordered by year_month, so the months come out ascending, for example 201602
    // before 201603.
    for (const Activity *activity : *perMonth)
        months.append(activity->yearMonth());
    return months;
}

PdResult<QList<Activity *>> SyncRecords::activitiesOfMonth(const PDMonthDateRange &month,
                                                           const ObjectId &excluded)
{
    // Ordering by modified_at and then id keeps ties in a fixed order, and activityStampsOfMonth
    // repeats that order.
    FetchRequest request{
        startsInMonth, {month.dateFrom(), monthEnd(month)}, QStringLiteral("modified_at, id"), -1};
    // A null excluded id adds nothing. Otherwise its rowId is bound after the two month bounds,
    // matching the appended placeholder.
    if (!excluded.isNull()) {
        request.where += QStringLiteral(" AND id != ?");
        request.arguments.append(excluded.rowId);
    }
    return fetch<Activity>(request);
}

PdResult<QList<ActivityStamp>> SyncRecords::activityStampsOfMonth(const PDMonthDateRange &month,
                                                                  const ObjectId &excluded)
{
    // Repeats the where clause and order of activitiesOfMonth by hand, but reads four columns
    // without loading objects.
    QString sql =
        QStringLiteral("SELECT uid, modified_at, time_from, time_to FROM activity WHERE ") + startsInMonth;
    QVariantList arguments{month.dateFrom(), monthEnd(month)};
    if (!excluded.isNull()) {
        sql += QStringLiteral(" AND id != ?");
        arguments.append(excluded.rowId);
    }
    sql += QStringLiteral(" ORDER BY modified_at, id");
    QList<ActivityStamp> stamps;
    try {
        // Creating, binding and stepping the statement can throw; the catch below handles all of
        // these.
        SQLite::Statement query(m_context.database(), sql.toStdString());
        SqlValues::bindAll(query, arguments);
        while (query.executeStep()) {
            // The column indexes follow the SELECT list: uid, modified_at, time_from, time_to.
            stamps.append({SqlValues::toText(SqlValues::read(query.getColumn(0))),
                           SqlValues::toDate(SqlValues::read(query.getColumn(1))),
                           SqlValues::toDate(SqlValues::read(query.getColumn(2))),
                           SqlValues::toDate(SqlValues::read(query.getColumn(3)))});
        }
    } catch (const std::exception &e) {
        qCWarning(lcStore, "Reading the activity stamps of a month failed: %s", e.what());
        // The error code is derived from the exception, with FetchFailed as the fallback, and the
        // message carries the exception's text.
        return PdError::make(StoreErrors::domain, StoreErrors::codeFor(e, StoreErrors::FetchFailed),
                             QCoreApplication::translate("Context", "Reading the store failed: %1")
                                 .arg(QString::fromUtf8(e.what())));
    }
    return stamps;
}

PdResult<qint64> SyncRecords::countActivitiesOfMonth(const PDMonthDateRange &month)
{
    return count(EntityType::Activity, startsInMonth, {month.dateFrom(), monthEnd(month)});
}
