#include "core/store/ContextWriter.h"

#include "core/entities/Activity.h"
#include "core/entities/Task.h"
#include "core/store/Context.h"
#include "core/store/EntityTable.h"
#include "core/store/SqlValues.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <array>
#include <string>

#include <QCoreApplication>
#include <QVarLengthArray>

QList<StoredObject *> ContextWriter::writePending(const QList<StoredObject *> &inserted,
                                                  const QList<StoredObject *> &updated,
                                                  const QList<StoredObject *> &deleted)
{
    // Deletions first (a tag deleted here and created again under the same name must not clash),
    // then tags before the activities that refer to them.
    static const EntityType order[] = {EntityType::Project, EntityType::Task, EntityType::Activity,
                                       EntityType::DeletedActivity, EntityType::SyncFile};
    QList<StoredObject *> adopted;
    for (StoredObject *object : deleted)
        writeObject(object, adopted);
    for (EntityType entity : order) {
        const QStringList rebuilt =
            entity == EntityType::Activity ? dropActivityIndexesForBulkInsert(inserted) : QStringList();
        for (StoredObject *object : inserted) {
            if (object->entity() == entity)
                writeObject(object, adopted);
        }
        for (StoredObject *object : updated) {
            if (object->entity() == entity)
                writeObject(object, adopted);
        }
        for (const QString &index : rebuilt)
            m_context.database().exec(index.toStdString());
    }
    return adopted;
}

// A save inserting many activities into a table that holds fewer (an import into a new store) drops the
// indexes of the activities and their task links and answers the statements that make them again:
// building an index once from all rows is much cheaper than inserting every row into it. Inside the
// save's transaction, so a failed save keeps them.
QStringList ContextWriter::dropActivityIndexesForBulkInsert(const QList<StoredObject *> &inserted)
{
    constexpr qsizetype BulkInsertSize = 5000;
    const qsizetype inserts = std::count_if(inserted.cbegin(), inserted.cend(), [](const StoredObject *o) {
        return o->entity() == EntityType::Activity;
    });
    if (inserts < BulkInsertSize)
        return {};
    const PdResult<qint64> stored = m_context.count(EntityType::Activity);
    if (!stored || *stored > inserts)
        return {};
    return dropActivityIndexes(m_context.database());
}

QStringList ContextWriter::dropActivityIndexes(SQLite::Database &database, const QString &kept)
{
    QStringList names;
    QStringList statements;
    {
        SQLite::Statement indexes(
            database, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                      "tbl_name IN ('activity', 'activity_task') AND sql IS NOT NULL AND name <> ?");
        indexes.bind(1, kept.toStdString());
        while (indexes.executeStep()) {
            names.append(QString::fromUtf8(indexes.getColumn(0).getText()));
            statements.append(QString::fromUtf8(indexes.getColumn(1).getText()));
        }
    }
    for (const QString &name : std::as_const(names))
        database.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name).toStdString());
    return statements;
}

void ContextWriter::writeObject(StoredObject *object, QList<StoredObject *> &adopted)
{
    const EntityTable &table = EntityTable::of(object->entity());
    SQLite::Database &database = m_context.database();
    switch (object->m_state) {
    case StoredObject::State::Deleted: {
        StatementCache::Lease remove = m_context.statement(table.remove);
        remove->bind(1, static_cast<int64_t>(object->m_rowId));
        remove->exec();
        return;
    }
    case StoredObject::State::Inserted: {
        StatementCache::Lease insert = m_context.statement(table.insert);
        SqlValues::bindAll(*insert, object->columnValues());
        insert->exec();
        if (database.getChanges() > 0) {
            object->m_rowId = database.getLastInsertRowid();
        } else {
            adoptConflictingTag(static_cast<TagEntity *>(object), table.name);
            adopted.append(object);
        }
        break;
    }
    case StoredObject::State::Updated: {
        StatementCache::Lease update = m_context.statement(table.update);
        const QVariantList values = object->columnValues();
        SqlValues::bindAll(*update, values);
        update->bind(static_cast<int>(values.size()) + 1, static_cast<int64_t>(object->m_rowId));
        update->exec();
        if (database.getChanges() == 0)
            throw ObjectGone(QCoreApplication::translate("ContextWriter", "the %1 record %2 no longer exists")
                                 .arg(QLatin1String(table.name))
                                 .arg(object->m_rowId)
                                 .toStdString());
        break;
    }
    default:
        return;
    }
    if (object->entity() == EntityType::Activity)
        writeTaskLinks(static_cast<Activity *>(object));
}

// An insert of a tag met a record with the same name key: the new object takes over that row and its
// name.
void ContextWriter::adoptConflictingTag(TagEntity *tag, const char *tableName)
{
    const QLatin1String table(tableName);
    StatementCache::Lease existing =
        m_context.statement(QStringLiteral("SELECT id FROM %1 WHERE name_key = ?").arg(table).toStdString());
    existing->bind(1, tag->nameKey().toStdString());
    if (!existing->executeStep())
        throw std::runtime_error("a conflicting name vanished");
    tag->m_rowId = existing->getColumn(0).getInt64();
    StatementCache::Lease rename =
        m_context.statement(QStringLiteral("UPDATE %1 SET name = ? WHERE id = ?").arg(table).toStdString());
    rename->bind(1, tag->name().toStdString());
    rename->bind(2, static_cast<int64_t>(tag->m_rowId));
    rename->exec();
}

void ContextWriter::writeTaskLinks(Activity *activity)
{
    if (!activity->tasksNeedWriting())
        return;
    const int64_t activityRowId = activity->m_rowId;
    // Row ids are never reused, so a just-inserted activity has no links to clear.
    if (activity->m_state != StoredObject::State::Inserted) {
        StatementCache::Lease clear = m_context.statement("DELETE FROM activity_task WHERE activity_id = ?");
        clear->bind(1, activityRowId);
        clear->exec();
    }
    QVarLengthArray<int64_t, 8> taskRowIds;
    for (const Task *task : activity->tasks()) {
        if (!task->isDeleted() && task->m_rowId != 0)
            taskRowIds.append(task->m_rowId);
    }
    // One statement per few links: an import writes hundreds of thousands of them.
    constexpr qsizetype LinksPerStatement = 8;
    for (qsizetype first = 0; first < taskRowIds.size(); first += LinksPerStatement) {
        const qsizetype count = std::min(LinksPerStatement, taskRowIds.size() - first);
        StatementCache::Lease link = m_context.statement(linkStatement(count));
        for (qsizetype i = 0; i < count; ++i) {
            link->bind(int(2 * i + 1), activityRowId);
            link->bind(int(2 * i + 2), taskRowIds.at(first + i));
        }
        link->exec();
    }
}

// "INSERT OR IGNORE" of `count` task links, made once per count.
const std::string &ContextWriter::linkStatement(qsizetype count)
{
    static const std::array<std::string, 9> statements = [] {
        std::array<std::string, 9> made;
        for (std::size_t n = 1; n < made.size(); ++n) {
            made[n] = "INSERT OR IGNORE INTO activity_task (activity_id, task_id) VALUES (?, ?)";
            for (std::size_t i = 1; i < n; ++i)
                made[n] += ", (?, ?)";
        }
        return made;
    }();
    return statements.at(std::size_t(count));
}
