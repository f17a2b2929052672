#pragma once

#include "core/store/EntityTable.h"

#include "core/store/TagEntity.h"

// A task tag ("#name" in activity texts) as a shared record.
class Task : public TagEntity
{
public:
    static constexpr EntityType entityType = EntityType::Task;
    // The table, columns and factory of the entity, as the store registers them.
    static const EntityTable &storedTable();
    EntityType entity() const override { return entityType; }

private:
    explicit Task(Context *context)
        : TagEntity(context)
    {}
};
