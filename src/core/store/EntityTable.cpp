/*
 * Turns each entity's table name and column list into its SQL statements once, and maps an entity
 * type to its table. The constructor derives every statement from the same column order, so values
 * bound by position line up across select, insert and update. of() collects the five storedTable()
 * descriptions on first use into an array indexed by the entity's numeric value.
 */
#include "core/store/EntityTable.h"

#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/entities/PDSyncFile.h"
#include "core/entities/Project.h"
#include "core/entities/Task.h"

#include <array>

EntityTable::EntityTable(EntityType tableEntity, const char *tableName, const QStringList &tableColumns,
                         Factory factory)
    : entity(tableEntity)
    , name(tableName)
    , columns(tableColumns)
    , isUniqueByNameKey(tableColumns.contains(QStringLiteral("name_key")))
    , m_factory(factory)
{
    const QLatin1String table(name);
    const QString list = columns.join(QStringLiteral(", "));
    QStringList placeholders;
    QStringList assignments;
    for (const QString &column : columns) {
        placeholders.append(QStringLiteral("?"));
        // For columns a and b of table t, update becomes "UPDATE t SET a = ?, b = ? WHERE id = ?",
        // so the row id is bound third, after all column values.
        assignments.append(column + QStringLiteral(" = ?"));
    }
    select = QStringLiteral("SELECT id, %1 FROM %2").arg(list, table);
    QString insertText = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, list, placeholders.join(QStringLiteral(", ")));
    // Another context may have created the same name since this one looked: take over its row.
    if (isUniqueByNameKey)
        insertText += QStringLiteral(" ON CONFLICT(name_key) DO NOTHING");
    // With the conflict clause, a clashing insert changes no row, which the writer reads as a
    // record to adopt.
    insert = insertText.toStdString();
    update = QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                 .arg(table, assignments.join(QStringLiteral(", ")))
                 .toStdString();
    remove = QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table).toStdString();
    selectById = (select + QStringLiteral(" WHERE id = ?")).toStdString();
}

// The store's entities, registered by the table each describes.
const EntityTable &EntityTable::of(EntityType entity)
{
    static const std::array<const EntityTable *, 5> registered = [] {
        std::array<const EntityTable *, 5> tables{};
        for (const EntityTable *table :
             {&Activity::storedTable(), &Project::storedTable(), &Task::storedTable(),
              &DeletedActivity::storedTable(), &PDSyncFile::storedTable()})
            tables.at(static_cast<size_t>(table->entity)) = table;
        return tables;
    }();
    return *registered.at(static_cast<size_t>(entity));
}
