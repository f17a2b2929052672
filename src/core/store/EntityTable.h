#pragma once

#include "core/store/ObjectId.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class Context;
class StoredObject;

// How an entity is stored: its table, its columns (without id, in the order of the entity's
// columnValues()) and how to make an object of it. Each entity describes its own table (a static
// storedTable()); the store registers them (EntityTable::of), so a context works on StoredObject alone.
class EntityTable
{
public:
    using Factory = std::unique_ptr<StoredObject> (*)(Context *context);

    EntityTable(EntityType entity, const char *tableName, const QStringList &tableColumns, Factory factory);

    // The registered table of an entity.
    static const EntityTable &of(EntityType entity);

    std::unique_ptr<StoredObject> make(Context *context) const { return m_factory(context); }

    EntityType entity;
    const char *name;
    QStringList columns;
    // Whether records are unique by their "name_key" column (the tags).
    bool isUniqueByNameKey = false;

    // Statements over the table: "SELECT id, <columns> FROM <table>" (to be extended), and by row id.
    QString select;
    std::string insert; // a clash on name_key inserts nothing
    std::string update;
    std::string remove;
    std::string selectById;

private:
    Factory m_factory;
};
