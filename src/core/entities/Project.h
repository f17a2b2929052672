#pragma once

#include "core/store/EntityTable.h"

#include "core/store/TagEntity.h"

// A project tag ("@name" in activity texts) as a shared record.
class Project : public TagEntity
{
public:
    static constexpr EntityType entityType = EntityType::Project;
    // The table, columns and factory of the entity, as the store registers them.
    static const EntityTable &storedTable();
    EntityType entity() const override { return entityType; }

private:
    explicit Project(Context *context)
        : TagEntity(context)
    {}
};
