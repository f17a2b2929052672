/*
 * Tracks in-memory objects over one SQLite connection as a unit of work. Fetched objects are
 * registered by ObjectId, one per row, and new, changed and deleted objects wait in three pending
 * lists until save. save runs the willSave hooks and validates, then writes the lists through
 * ContextWriter in its own transaction or in a savepoint inside the caller's. finishSave then
 * marks them clean, and the store announces the change. Other contexts' announcements reach
 * mergeChanges, which drops or re-reads registered objects. The context owns its objects until it
 * is destroyed; leaving it only makes them invalid.
 */
#include "core/store/Context.h"
#include "platform/Logging.h"

#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/entities/PDSyncFile.h"
#include "core/entities/Project.h"
#include "core/entities/Task.h"
#include "core/store/ContextWriter.h"
#include "core/store/EntityTable.h"
#include "core/store/ObjectStore.h"
#include "core/store/SqlValues.h"
#include "core/store/StoreErrors.h"

#include "platform/Clock.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace {

PdError readFailure(const std::exception &e)
{
    return PdError::make(StoreErrors::domain, StoreErrors::codeFor(e, StoreErrors::FetchFailed),
                         QCoreApplication::translate("Context", "Reading the store failed: %1")
                             .arg(QString::fromUtf8(e.what())));
}

// Values start at firstColumn because column 0 of each select is the row id.
QVariantList readValues(SQLite::Statement &query, int firstColumn, int count)
{
    QVariantList values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(SqlValues::read(query.getColumn(firstColumn + i)));
    return values;
}

// Tags are the records other objects refer to; only their going concerns the others.
bool isReferenced(EntityType entity)
{
    return EntityTable::of(entity).isUniqueByNameKey;
}

} // namespace

// Any value not listed, like SyncFile itself, falls through to "SyncFile".
QString entityName(EntityType entity)
{
    switch (entity) {
    case EntityType::Activity:
        return QStringLiteral("Activity");
    case EntityType::Project:
        return QStringLiteral("Project");
    case EntityType::Task:
        return QStringLiteral("Task");
    case EntityType::DeletedActivity:
        return QStringLiteral("DeletedActivity");
    case EntityType::SyncFile:
        break;
    }
    return QStringLiteral("SyncFile");
}

QSet<ObjectId> SaveNotification::ofEntity(const QSet<ObjectId> &ids, EntityType entity)
{
    QSet<ObjectId> result;
    for (const ObjectId &id : ids) {
        if (id.entity == entity)
            result.insert(id);
    }
    return result;
}

void StoredObject::willChange()
{
    // Every change of an object passes through markUpdated, which ignores objects that are not
    // clean.
    m_context->markUpdated(this);
}

Context::Context(ObjectStore &store, Kind kind, SQLite::Database *sharedDatabase)
    : m_store(store)
    , m_kind(kind)
    , m_database(sharedDatabase)
{}

Context::~Context() = default;

QDateTime Context::now() const
{
    return m_store.clock().now();
}

qint64 Context::nowMSecsSinceEpoch() const
{
    return m_store.clock().nowMSecsSinceEpoch();
}

StoredObject *Context::adopt(std::unique_ptr<StoredObject> object)
{
    // The unique_ptr stays in m_objects for the context's life, so the returned pointer stays
    // valid even after the object is dropped.
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
}

StoredObject *Context::insertObject(EntityType entity)
{
    // A new object has no row id and is not registered until finishSave. A new tag is noted with
    // the name lookup, so find-or-create by name sees it before the save.
    StoredObject *object = adopt(EntityTable::of(entity).make(this));
    object->m_state = StoredObject::State::Inserted;
    m_inserted.append(object);
    if (isReferenced(entity))
        m_tagNames.notePending(object);
    object->awakeFromInsert();
    return object;
}

Activity *Context::insertActivity()
{
    return static_cast<Activity *>(insertObject(EntityType::Activity));
}

Project *Context::insertProject()
{
    return static_cast<Project *>(insertObject(EntityType::Project));
}

Task *Context::insertTask()
{
    return static_cast<Task *>(insertObject(EntityType::Task));
}

DeletedActivity *Context::insertDeletedActivity()
{
    return static_cast<DeletedActivity *>(insertObject(EntityType::DeletedActivity));
}

PDSyncFile *Context::insertSyncFile()
{
    return static_cast<PDSyncFile *>(insertObject(EntityType::SyncFile));
}

void Context::markUpdated(StoredObject *object)
{
    // Only clean objects move. An inserted one is written whole anyway, a deleted one stays
    // deleted, and a second change adds no duplicate.
    if (object->m_state != StoredObject::State::Clean)
        return;
    object->m_state = StoredObject::State::Updated;
    m_updated.append(object);
    if (isReferenced(object->entity()))
        m_tagNames.notePending(object);
}

void Context::deleteObject(StoredObject *object)
{
    // Null, foreign and already deleted objects are ignored.
    if (!object || object->m_context != this || object->isDeleted())
        return;
    object->prepareForDeletion();
    // An unsaved insert has no row to delete, so it leaves the context outright.
    if (object->m_state == StoredObject::State::Inserted) {
        drop(object);
        return;
    }
    // Keeps a deleted object from also being written as an update.
    m_updated.removeOne(object);
    object->m_state = StoredObject::State::Deleted;
    m_deleted.append(object);
}

bool Context::hasChanges() const
{
    return !m_inserted.isEmpty() || !m_updated.isEmpty() || !m_deleted.isEmpty();
}

StoredObject *Context::loadedOrNew(EntityType entity, qint64 rowId, const QVariantList &values)
{
    const ObjectId id{entity, rowId};
    // Keeps one object per row in each context. A registered object is reused and refreshed from
    // the row only while clean, so pending edits are not overwritten.
    if (StoredObject *loaded = m_registered.value(id)) {
        if (loaded->m_state == StoredObject::State::Clean) {
            loaded->setColumnValues(values);
            loaded->awakeFromFetch();
        }
        return loaded;
    }
    StoredObject *object = adopt(EntityTable::of(entity).make(this));
    object->m_rowId = rowId;
    object->setColumnValues(values);
    m_registered.insert(id, object);
    object->awakeFromFetch();
    return object;
}

StoredObject *Context::objectWithId(const ObjectId &id)
{
    // A registered object is answered without a query, even one pending deletion. Otherwise one
    // row is fetched, and a failure or a missing row gives null.
    if (id.isNull())
        return nullptr;
    if (StoredObject *loaded = m_registered.value(id))
        return loaded;
    const PdResult<QList<StoredObject *>> found =
        fetchObjects(id.entity, {QStringLiteral("id = ?"), {QVariant::fromValue(id.rowId)}, {}, 1});
    return found ? found->value(0) : nullptr;
}

PdResult<QList<StoredObject *>> Context::fetchObjects(EntityType entity, const FetchRequest &request)
{
    // No limit is appended when it is negative. Rows pending deletion are still registered through
    // loadedOrNew but left out of the result.
    QList<StoredObject *> result;
    QString sql = EntityTable::of(entity).select;
    if (!request.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + request.where;
    if (!request.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + request.orderBy;
    if (request.limit >= 0)
        sql += QStringLiteral(" LIMIT %1").arg(request.limit);
    const int columnCount = static_cast<int>(EntityTable::of(entity).columns.size());
    try {
        StatementCache::Lease query = statement(sql.toStdString());
        SqlValues::bindAll(*query, request.arguments);
        while (query->executeStep()) {
            StoredObject *object =
                loadedOrNew(entity, query->getColumn(0).getInt64(), readValues(*query, 1, columnCount));
            if (!object->isDeleted())
                result.append(object);
        }
    } catch (const std::exception &e) {
        qCWarning(lcStore, "Fetching %s failed: %s", EntityTable::of(entity).name, e.what());
        return readFailure(e);
    }
    return result;
}

PdResult<qint64> Context::count(EntityType entity, const QString &where, const QVariantList &arguments)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(EntityTable::of(entity).name));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    try {
        // A fresh statement, not the cache; COUNT always yields one row.
        SQLite::Statement query(*m_database, sql.toStdString());
        SqlValues::bindAll(query, arguments);
        query.executeStep();
        return qint64(query.getColumn(0).getInt64());
    } catch (const std::exception &e) {
        qCWarning(lcStore, "Counting %s failed: %s", EntityTable::of(entity).name, e.what());
        return readFailure(e);
    }
}

StatementCache::Lease Context::statement(std::string_view sql)
{
    return m_statements.acquire(*m_database, sql);
}

Project *Context::projectNamed(const QString &name)
{
    return static_cast<Project *>(m_tagNames.named(EntityType::Project, name));
}

Task *Context::taskNamed(const QString &name)
{
    return static_cast<Task *>(m_tagNames.named(EntityType::Task, name));
}

Project *Context::findOrCreateProject(const QString &name)
{
    return static_cast<Project *>(m_tagNames.findOrCreate(EntityType::Project, name));
}

Task *Context::findOrCreateTask(const QString &name)
{
    return static_cast<Task *>(m_tagNames.findOrCreate(EntityType::Task, name));
}

QList<qint64> Context::taskRowIdsOfActivity(qint64 activityRowId)
{
    QList<qint64> rowIds;
    // Row id 0 is an unsaved activity, which has no links. A read failure is logged and answers
    // what was read so far.
    if (activityRowId == 0)
        return rowIds;
    try {
        StatementCache::Lease query =
            statement("SELECT task_id FROM activity_task WHERE activity_id = ? ORDER BY task_id");
        query->bind(1, static_cast<int64_t>(activityRowId));
        while (query->executeStep())
            rowIds.append(query->getColumn(0).getInt64());
    } catch (const std::exception &e) {
        qCWarning(lcStore, "Reading the tasks of an activity failed: %s", e.what());
    }
    return rowIds;
}

Activity *Context::activityWithUid(const QString &uid)
{
    // A read failure counts as no match; among several matches the lowest id wins.
    return fetch<Activity>({QStringLiteral("uid = ?"), {uid}, QStringLiteral("id"), 1}).valueOr({}).value(0);
}

QList<StoredObject *> Context::registeredObjects(EntityType entity) const
{
    // Holds only registered objects, so unsaved inserts are left out.
    QList<StoredObject *> objects;
    for (auto it = m_registered.cbegin(); it != m_registered.cend(); ++it) {
        if (it.key().entity == entity)
            objects.append(it.value());
    }
    return objects;
}

// Answers false when the row is gone or reading fails; awakeFromFetch runs only after the values
// are set.
bool Context::readRow(StoredObject *object)
{
    const EntityType entity = object->entity();
    const int columnCount = static_cast<int>(EntityTable::of(entity).columns.size());
    try {
        StatementCache::Lease query = statement(EntityTable::of(entity).selectById);
        query->bind(1, static_cast<int64_t>(object->m_rowId));
        if (!query->executeStep())
            return false;
        object->setColumnValues(readValues(*query, 1, columnCount));
    } catch (const std::exception &e) {
        qCWarning(lcStore, "Re-reading a %s failed: %s", EntityTable::of(entity).name, e.what());
        return false;
    }
    object->awakeFromFetch();
    return true;
}

void Context::refreshObject(StoredObject *object)
{
    // Inserted objects have no row, and invalid ones are gone, so neither is refreshed.
    if (!object || object->m_context != this || object->m_state == StoredObject::State::Inserted ||
        object->m_state == StoredObject::State::Invalid)
        return;
    // Any pending update or deletion is discarded, and a row that no longer exists drops the
    // object.
    m_updated.removeOne(object);
    m_deleted.removeOne(object);
    object->m_state = StoredObject::State::Clean;
    if (!readRow(object))
        drop(object);
}

// Takes an object out of the context for good: unregistered, no pending change, forgotten by the
// activities that referred to it, invalid. The memory stays until the context goes, so pointers held
// elsewhere never dangle.
void Context::drop(StoredObject *object)
{
    if (object->m_state == StoredObject::State::Invalid)
        return;
    const ObjectId id = object->objectId();
    // Unregisters only when the id maps to this very object, so another object registered under
    // that id stays.
    if (!id.isNull() && m_registered.value(id) == object)
        m_registered.remove(id);
    m_inserted.removeOne(object);
    m_updated.removeOne(object);
    m_deleted.removeOne(object);
    object->m_state = StoredObject::State::Invalid;
    // Dropping a tag clears the references to it in registered and unsaved objects.
    if (isReferenced(object->entity())) {
        for (StoredObject *referring : referringObjects())
            referring->forgetRelated(object);
    }
}

QList<StoredObject *> Context::referringObjects() const
{
    // Unsaved inserts are not registered, so they are added to reach every object that may refer
    // to a tag.
    QList<StoredObject *> objects = m_registered.values();
    objects.append(m_inserted);
    return objects;
}

void Context::replaceObject(StoredObject *from, StoredObject *to)
{
    // References to from are redirected before it turns invalid. Its registration is left for
    // finishSave to overwrite.
    for (StoredObject *referring : referringObjects())
        referring->replaceRelated(from, to);
    m_inserted.removeOne(from);
    m_updated.removeOne(from);
    m_deleted.removeOne(from);
    from->m_state = StoredObject::State::Invalid;
}

void Context::rollback()
{
    // Works on copies because drop and refreshObject edit the lists being walked. Inserts vanish,
    // and changed or deleted objects are re-read from their rows.
    const QList<StoredObject *> inserted = m_inserted;
    for (StoredObject *object : inserted)
        drop(object);
    const QList<StoredObject *> changed = m_updated + m_deleted;
    for (StoredObject *object : changed)
        refreshObject(object);
}

void Context::mergeChanges(const SaveNotification &notification)
{
    // A deletion elsewhere drops the object even with local changes. An update elsewhere refreshes
    // only clean objects, so local edits survive.
    for (const ObjectId &id : notification.deleted) {
        if (StoredObject *object = m_registered.value(id))
            drop(object);
    }
    for (const ObjectId &id : notification.updated) {
        StoredObject *object = m_registered.value(id);
        if (object && object->m_state == StoredObject::State::Clean)
            refreshObject(object);
    }
}

void Context::runWillSaveHooks()
{
    m_tagNames.beginSaveHooks();
    // Copied first, so objects a hook inserts get no hook in this pass.
    const QList<StoredObject *> changed = m_inserted + m_updated;
    for (StoredObject *object : changed) {
        if (!object->isDeleted())
            object->willSave();
    }
    m_tagNames.endSaveHooks();
}

PdError Context::validatePending()
{
    PdError pending;
    // All objects are validated so every error is reported: the first alone, and later ones
    // combined with it.
    const QList<StoredObject *> changed = m_inserted + m_updated;
    for (StoredObject *object : changed) {
        const PdError error = object->validateForSave();
        if (error)
            pending = pending ? StoreErrors::combineValidationErrors(error, pending) : error;
    }
    return pending;
}

PdResult<void> Context::save()
{
    if (!hasChanges())
        return PdResult<void>::success();
    // A refusing store fails the save before any hook runs. Hooks run before validation so the
    // values they derive are validated too.
    if (const PdError refusal = m_store.writeRefusal())
        return refusal;
    runWillSaveHooks();
    if (const PdError invalid = validatePending())
        return invalid;
    QList<StoredObject *> adopted;
    ContextWriter writer(*this);
    try {
        // A nonzero answer means no transaction is open, so the save opens its own IMMEDIATE one
        // and takes the write lock at once.
        if (sqlite3_get_autocommit(m_database->getHandle())) {
            SQLite::Transaction transaction(*m_database, SQLite::TransactionBehavior::IMMEDIATE);
            adopted = writer.writePending(m_inserted, m_updated, m_deleted);
            transaction.commit();
        } else {
            // Inside a transaction of the caller (a large import saved a batch at a time): a savepoint
            // undoes this save alone, and the caller's commit or rollback decides for all of them.
            m_database->exec("SAVEPOINT context_save");
            try {
                adopted = writer.writePending(m_inserted, m_updated, m_deleted);
            } catch (...) {
                m_database->exec("ROLLBACK TO context_save");
                m_database->exec("RELEASE context_save");
                // Releasing after the rollback lets the caller's transaction go on; the rethrow
                // reaches the handler below.
                throw;
            }
            m_database->exec("RELEASE context_save");
        }
    } catch (const std::exception &e) {
        // Row ids the writer assigned are cleared because their rows were undone. The pending
        // lists stay, so the save can be retried or rolled back.
        for (StoredObject *object : std::as_const(m_inserted))
            object->m_rowId = 0;
        // ContextWriter::ObjectGone maps to ObjectGone; any other exception gets the code codeFor
        // chooses, given SaveFailed.
        const bool gone = dynamic_cast<const ContextWriter::ObjectGone *>(&e) != nullptr;
        qCWarning(lcStore, "Saving to %s failed: %s", qUtf8Printable(m_store.filePath()), e.what());
        return PdError::make(
            StoreErrors::domain,
            gone ? StoreErrors::ObjectGone : StoreErrors::codeFor(e, StoreErrors::SaveFailed),
            QCoreApplication::translate("Context", "The changes could not be saved to “%1”: %2")
                .arg(m_store.filePath(), QString::fromUtf8(e.what())));
    }
    const SaveNotification notification = finishSave(adopted);
    m_store.announceSave(notification);
    return PdResult<void>::success();
}

void Context::announceWritten(SaveNotification written)
{
    // For writes done outside save, such as a bulk copy. Nothing is announced when empty, and this
    // context is named as the source.
    if (written.isEmpty())
        return;
    written.source = this;
    m_store.announceSave(written);
}

SaveNotification Context::finishSave(const QList<StoredObject *> &adopted)
{
    SaveNotification notification;
    notification.source = this;
    // Snapshotted and cleared first, because replaceObject and drop edit these lists.
    const QList<StoredObject *> inserted = m_inserted;
    const QList<StoredObject *> updated = m_updated;
    const QList<StoredObject *> deleted = m_deleted;
    m_inserted.clear();
    m_updated.clear();
    m_deleted.clear();
    m_tagNames.clearPending();
    for (StoredObject *object : inserted) {
        const ObjectId id = object->objectId();
        object->m_state = StoredObject::State::Clean;
        // An insert the writer adopted onto an existing row is announced as an update and re-read
        // from that row. An object registered earlier under that id is replaced by it in every
        // reference.
        if (adopted.contains(object)) {
            StoredObject *earlier = m_registered.value(id);
            if (earlier && earlier != object)
                replaceObject(earlier, object);
            m_registered.insert(id, object);
            readRow(object);
            notification.updated.insert(id);
        } else {
            m_registered.insert(id, object);
            notification.inserted.insert(id);
        }
    }
    for (StoredObject *object : updated) {
        object->m_state = StoredObject::State::Clean;
        notification.updated.insert(object->objectId());
    }
    for (StoredObject *object : deleted) {
        // The id is taken before drop makes the object invalid.
        notification.deleted.insert(object->objectId());
        drop(object);
    }
    // didSave runs last, once every object is clean and registered.
    for (StoredObject *object : inserted + updated)
        object->didSave();
    return notification;
}
