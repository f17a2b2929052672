/*
 * Stores the tombstone of a deleted activity: its uid, deletion time and sync flag. Each setter
 * marks a change only on a real difference, and rows map in storedTable's column order.
 */
#include "core/entities/DeletedActivity.h"

#include "core/entities/Activity.h"
#include "core/store/Context.h"
#include "core/store/SqlValues.h"

void DeletedActivity::setUid(const QString &uid)
{
    if (uid == m_uid)
        return;
    willChange();
    m_uid = uid;
}

void DeletedActivity::setDeletedAt(const QDateTime &deletedAt)
{
    // Validity is compared as well, so a change between a valid and an invalid time is never taken
    // for equality.
    if (deletedAt == m_deletedAt && deletedAt.isValid() == m_deletedAt.isValid())
        return;
    willChange();
    m_deletedAt = deletedAt;
}

void DeletedActivity::setSynced(bool synced)
{
    if (synced == m_synced)
        return;
    willChange();
    m_synced = synced;
}

const EntityTable &DeletedActivity::storedTable()
{
    static const EntityTable table{
        EntityType::DeletedActivity,
        "deleted_activity",
        {"uid", "deleted_at", "is_synced"},
        [](Context *context) { return std::unique_ptr<StoredObject>(new DeletedActivity(context)); }};
    return table;
}

DeletedActivity *DeletedActivity::deleteActivity(Activity *activity, Context &context)
{
    DeletedActivity *tombstone = context.insertDeletedActivity();
    // The uid is read before the activity is deleted; a uid still pending is made here.
    tombstone->setUid(activity->uid());
    tombstone->setDeletedAt(context.now());
    tombstone->setSynced(false);
    context.deleteObject(activity);
    return tombstone;
}

QVariantList DeletedActivity::columnValues() const
{
    // A null uid is written as an empty string rather than as SQL NULL.
    return {m_uid.isNull() ? QStringLiteral("") : m_uid, SqlValues::fromDate(m_deletedAt), m_synced};
}

void DeletedActivity::setColumnValues(const QVariantList &values)
{
    m_uid = SqlValues::toText(values.at(0));
    m_deletedAt = SqlValues::toDate(values.at(1));
    m_synced = values.at(2).toLongLong() != 0;
}
