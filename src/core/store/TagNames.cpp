/*
 * Finds a context's projects and tasks by case-folded name key, checking pending objects before
 * querying the store. The context reports pending tags through notePending and renames through
 * noteRenamed. Index entries can go stale, so each hit is checked, and a stale hit rebuilds the
 * index. Between beginSaveHooks and endSaveHooks, stored tags found by a query are cached per key,
 * and endSaveHooks drops that cache.
 */
#include "core/store/TagNames.h"

#include "platform/Logging.h"

#include "core/store/Context.h"
#include "core/store/EntityTable.h"
#include "core/store/TagEntity.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <QSet>

namespace {

// Deleted objects do not count as pending, so their names are free again.
bool isPending(const StoredObject *object)
{
    return object->state() == StoredObject::State::Inserted ||
           object->state() == StoredObject::State::Updated;
}

// Whether an index entry still names a pending tag with that key.
bool isPendingTagWithKey(const StoredObject *object, const QString &key)
{
    // The static_cast relies on index entries coming only from notePending and noteRenamed, which
    // receive tags.
    return isPending(object) && static_cast<const TagEntity *>(object)->nameKey() == key;
}

} // namespace

void TagNames::notePending(StoredObject *tag)
{
    m_pendingTags.append(tag);
    noteRenamed(tag);
}

// Notes a pending tag under its current name key; an earlier pending tag with that key keeps its place.
void TagNames::noteRenamed(StoredObject *tag)
{
    const QString key = static_cast<TagEntity *>(tag)->nameKey();
    StoredObject *&entry = pendingIndex(tag->entity())[key];
    // Replaces an entry only when it is empty or stale. With pending tags "Work" and then "work",
    // the first one keeps the key and is the one lookups return.
    if (!entry || !isPendingTagWithKey(entry, key))
        entry = tag;
}

void TagNames::beginSaveHooks()
{
    m_saveHooksRunning = true;
}

void TagNames::endSaveHooks()
{
    m_saveHooksRunning = false;
    // The cache is valid only while the hooks run, so it is cleared here.
    m_storedProjectsByKey.clear();
    m_storedTasksByKey.clear();
}

void TagNames::clearPending()
{
    m_pendingTags.clear();
    m_pendingProjectsByKey.clear();
    m_pendingTasksByKey.clear();
}

QList<StoredObject *> TagNames::pendingTags(EntityType entity)
{
    // Drop entries that were saved, refreshed, dropped or deleted since they were noted.
    m_pendingTags.removeIf([](const StoredObject *object) { return !isPending(object); });
    QList<StoredObject *> result;
    // A tag noted more than once is listed once, at its first place.
    QSet<StoredObject *> seen;
    for (StoredObject *object : std::as_const(m_pendingTags)) {
        if (object->entity() == entity && !seen.contains(object)) {
            seen.insert(object);
            result.append(object);
        }
    }
    return result;
}

QHash<QString, StoredObject *> &TagNames::pendingIndex(EntityType entity)
{
    return entity == EntityType::Project ? m_pendingProjectsByKey : m_pendingTasksByKey;
}

void TagNames::rebuildPendingIndex()
{
    m_pendingProjectsByKey.clear();
    m_pendingTasksByKey.clear();
    for (EntityType entity : {EntityType::Project, EntityType::Task}) {
        for (StoredObject *tag : pendingTags(entity))
            noteRenamed(tag);
    }
}

StoredObject *TagNames::pendingNamed(EntityType entity, const QString &key)
{
    const QHash<QString, StoredObject *> &index = pendingIndex(entity);
    StoredObject *entry = index.value(key);
    // A hit is used only if its object is still pending under this key. A stale hit rebuilds the
    // index and tries once more.
    if (!entry || isPendingTagWithKey(entry, key))
        return entry;
    rebuildPendingIndex();
    return pendingIndex(entity).value(key);
}

StoredObject *TagNames::storedNamed(EntityType entity, const QString &key)
{
    QHash<QString, StoredObject *> &found =
        entity == EntityType::Project ? m_storedProjectsByKey : m_storedTasksByKey;
    if (m_saveHooksRunning) {
        StoredObject *known = found.value(key);
        // A cached hit is used only while it is not deleted and still carries this key.
        if (known && !known->isDeleted() && static_cast<TagEntity *>(known)->nameKey() == key)
            return known;
    }
    // A failed fetch counts as no match through valueOr.
    const QList<StoredObject *> stored =
        m_context.fetchObjects(entity, {QStringLiteral("name_key = ?"), {key}, QStringLiteral("id"), -1})
            .valueOr({});
    for (StoredObject *object : stored) {
        // The key is checked again on each returned object, because its current name can differ
        // from the stored row it matched.
        if (static_cast<TagEntity *>(object)->nameKey() == key) {
            if (m_saveHooksRunning)
                found.insert(key, object);
            return object;
        }
    }
    return nullptr;
}

StoredObject *TagNames::named(EntityType entity, const QString &name)
{
    const QString key = TagEntity::nameKeyFor(name);
    // Pending objects first: their names may differ from the stored ones.
    if (StoredObject *pending = pendingNamed(entity, key))
        return pending;
    return storedNamed(entity, key);
}

StoredObject *TagNames::findOrCreate(EntityType entity, const QString &name)
{
    if (StoredObject *found = named(entity, name)) {
        auto *tag = static_cast<TagEntity *>(found);
        // Only a different spelling is written, so "work" finding "Work" renames it to "work" and
        // marks it changed.
        if (tag->name() != name)
            tag->setName(name);
        return found;
    }
    auto *created = static_cast<TagEntity *>(m_context.insertObject(entity));
    created->setInitialPosition();
    created->setName(name);
    return created;
}

std::optional<qint64> TagNames::maxPosition(EntityType entity)
{
    std::optional<qint64> highest;
    try {
        StatementCache::Lease query =
            m_context.statement(QStringLiteral("SELECT MAX(position) FROM %1")
                                    .arg(QLatin1String(EntityTable::of(entity).name))
                                    .toStdString());
        // MAX over an empty table or over all-null positions gives NULL, which leaves highest
        // empty.
        if (query->executeStep() && !query->getColumn(0).isNull())
            highest = query->getColumn(0).getInt64();
    } catch (const std::exception &e) {
        // A failed query is only logged, and then only pending positions count.
        qCWarning(lcStore, "Reading the highest position failed: %s", e.what());
    }
    // Pending tags can hold positions that are not saved yet and are higher than any stored one.
    for (StoredObject *object : pendingTags(entity)) {
        const std::optional<qint64> position = static_cast<TagEntity *>(object)->position();
        if (position && (!highest || *position > *highest))
            highest = position;
    }
    return highest;
}
