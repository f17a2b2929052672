#pragma once

#include "core/store/ObjectId.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class Context;
class StoredObject;

// Name lookup of a context's projects and tasks (the tags): case-insensitive by name key, pending
// objects before stored ones, so that a name given twice before a save makes one record. Keeps an
// index of the pending tags by key and, while the before-save hooks run, of the stored tags found, so
// that thousands of activities naming the same project read it once.
class TagNames
{
public:
    explicit TagNames(Context &context)
        : m_context(context)
    {}

    // The tag with that name (pending or stored), or null.
    StoredObject *named(EntityType entity, const QString &name);
    // The tag with that name, its stored name set to `name` exactly; a new one when none exists.
    StoredObject *findOrCreate(EntityType entity, const QString &name);
    // The highest place in the sidebar order among stored and pending tags.
    std::optional<qint64> maxPosition(EntityType entity);

    // The context's bookkeeping: a tag became pending (inserted or changed); a pending tag was renamed.
    void notePending(StoredObject *tag);
    void noteRenamed(StoredObject *tag);
    // Around the before-save hooks, the stored tags found are remembered.
    void beginSaveHooks();
    void endSaveHooks();
    // The pending tags were saved.
    void clearPending();

private:
    QList<StoredObject *> pendingTags(EntityType entity);
    QHash<QString, StoredObject *> &pendingIndex(EntityType entity);
    void rebuildPendingIndex();
    StoredObject *pendingNamed(EntityType entity, const QString &key);
    StoredObject *storedNamed(EntityType entity, const QString &key);

    Context &m_context;
    // The projects and tasks among the context's pending objects (entries whose object is no longer
    // pending are skipped when read), so lookups during a large save do not scan every pending activity.
    QList<StoredObject *> m_pendingTags;
    // Those pending tags by name key. An entry may be stale (saved, dropped or renamed since); a stale
    // hit rebuilds the index from m_pendingTags.
    QHash<QString, StoredObject *> m_pendingProjectsByKey;
    QHash<QString, StoredObject *> m_pendingTasksByKey;
    bool m_saveHooksRunning = false;
    QHash<QString, StoredObject *> m_storedProjectsByKey;
    QHash<QString, StoredObject *> m_storedTasksByKey;
};
