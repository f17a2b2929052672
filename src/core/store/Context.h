#pragma once

#include "core/PdError.h"
#include "core/PdResult.h"
#include "core/store/ObjectId.h"
#include "core/store/SaveNotification.h"
#include "core/store/StatementCache.h"
#include "core/store/TagNames.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

class Activity;
class DeletedActivity;
class ObjectStore;
class PDSyncFile;
class Project;
class StoredObject;
class TagEntity;
class Task;

// One fetch: an SQL condition and order over the entity's table columns (see docs/store.md), with `?`
// placeholders bound to `arguments`.
struct FetchRequest
{
    QString where;
    QVariantList arguments;
    QString orderBy;
    int limit = -1;
};

// A scratch pad of stored objects: an identity map of the records it has loaded plus the pending
// inserts, updates and deletes, written by save() in one SQLite transaction or not at all. A context
// and its objects are used on one thread only: the main context on the main thread, a private context
// on one worker thread.
class Context
{
public:
    enum class Kind
    {
        Main,       // the store's main context, main thread
        MainThread, // another context on the main thread, sharing the main connection
        Private,    // a context with its own connection, for one worker thread
    };

    ~Context();
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    ObjectStore &store() const { return m_store; }
    Kind kind() const { return m_kind; }
    bool isMainContext() const { return m_kind == Kind::Main; }
    // The current time of the store's clock.
    QDateTime now() const;
    qint64 nowMSecsSinceEpoch() const;

    // New objects, pending until the next save.
    Activity *insertActivity();
    Project *insertProject();
    Task *insertTask();
    DeletedActivity *insertDeletedActivity();
    PDSyncFile *insertSyncFile();

    // Marks an object for deletion (runs its prepare-for-deletion hook now). An unsaved new object is
    // simply dropped.
    void deleteObject(StoredObject *object);

    // Before-save hooks, validation, then one transaction. On failure nothing is written, the pending
    // changes stay, and the error says why.
    PdResult<void> save();
    // Tells the store's listeners about records written past this context's objects (a bulk copy), as
    // a save tells them about its own.
    void announceWritten(SaveNotification written);
    // Drops every pending change: new objects become invalid, changed and deleted ones are re-read.
    void rollback();
    bool hasChanges() const;
    // Re-reads an object without pending changes from the store; drops it when its record is gone.
    void refreshObject(StoredObject *object);

    // The object of this context for an identity, loaded when needed; null when the record is gone.
    StoredObject *objectWithId(const ObjectId &id);
    template <class T> T *objectWithId(const ObjectId &id)
    {
        return id.entity == T::entityType ? static_cast<T *>(objectWithId(id)) : nullptr;
    }

    // Saved records matching the request (objects already loaded keep their pending changes; objects
    // marked for deletion are left out; unsaved new objects are not searched).
    template <class T> PdResult<QList<T *>> fetch(const FetchRequest &request = {})
    {
        PdResult<QList<StoredObject *>> objects = fetchObjects(T::entityType, request);
        if (!objects)
            return objects.error();
        QList<T *> result;
        result.reserve(objects->size());
        for (StoredObject *object : std::as_const(*objects))
            result.append(static_cast<T *>(object));
        return result;
    }
    PdResult<qint64> count(EntityType entity, const QString &where = {}, const QVariantList &arguments = {});

    // Case-insensitive (Unicode case folding) lookup of a project or task by name, including unsaved
    // new ones; null when none exists.
    Project *projectNamed(const QString &name);
    Task *taskNamed(const QString &name);
    // Find-or-create: the record with that name, its stored name set to `name` exactly; a new record
    // with its initial position when none exists. Two contexts creating the same name concurrently end
    // up with one record: the later save adopts the earlier one's row.
    Project *findOrCreateProject(const QString &name);
    Task *findOrCreateTask(const QString &name);

    // The saved activity with that uid, or null. Several records may share a uid; the first by row id.
    Activity *activityWithUid(const QString &uid);

    // Merges another context's save into this one: drops deleted objects, refreshes changed objects
    // that have no pending changes; this context's own pending changes win.
    void mergeChanges(const SaveNotification &notification);

    // The context's SQLite connection, for store queries outside the entity fetches (report rows).
    // Only on the context's thread.
    SQLite::Database &database() const { return *m_database; }

    // Objects loaded for an entity (for tests and merging).
    QList<StoredObject *> registeredObjects(EntityType entity) const;

private:
    friend class ObjectStore;
    friend class StoredObject;
    friend class Activity;
    friend class TagEntity;
    friend class TagNames;
    friend class ContextWriter;

    Context(ObjectStore &store, Kind kind, SQLite::Database *sharedDatabase);

    StoredObject *adopt(std::unique_ptr<StoredObject> object);
    // A new object of the entity, pending until the next save.
    StoredObject *insertObject(EntityType entity);
    StoredObject *loadedOrNew(EntityType entity, qint64 rowId, const QVariantList &values);
    PdResult<QList<StoredObject *>> fetchObjects(EntityType entity, const FetchRequest &request);
    StatementCache::Lease statement(std::string_view sql);
    std::optional<qint64> maxTagPosition(EntityType entity) { return m_tagNames.maxPosition(entity); }
    QList<qint64> taskRowIdsOfActivity(qint64 activityRowId);
    // The objects that may refer to others: every loaded one and the pending new ones.
    QList<StoredObject *> referringObjects() const;

    void markUpdated(StoredObject *object);
    bool readRow(StoredObject *object);
    void drop(StoredObject *object);
    void replaceObject(StoredObject *from, StoredObject *to);
    void runWillSaveHooks();
    PdError validatePending();
    SaveNotification finishSave(const QList<StoredObject *> &adopted);

    ObjectStore &m_store;
    Kind m_kind;
    std::unique_ptr<SQLite::Database> m_ownDatabase;
    SQLite::Database *m_database = nullptr;
    StatementCache m_statements; // declared after the connection, so it goes first

    std::vector<std::unique_ptr<StoredObject>> m_objects; // every object ever made here, owned
    QHash<ObjectId, StoredObject *> m_registered;         // saved records by identity
    QList<StoredObject *> m_inserted;
    QList<StoredObject *> m_updated;
    QList<StoredObject *> m_deleted;
    TagNames m_tagNames{*this};
};
