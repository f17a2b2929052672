/*
 * Registers the project and task tables and implements the setters and column mapping shared by
 * both tag kinds. Each storedTable returns one function-local static EntityTable, holding the
 * table name, the four stored columns in order and a factory for new objects. A setter returns
 * early on an unchanged value and calls willChange before it assigns.
 */
#include "core/store/TagEntity.h"

#include "core/entities/Project.h"
#include "core/entities/Task.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "core/store/SqlValues.h"

const EntityTable &Project::storedTable()
{
    static const EntityTable table{
        EntityType::Project, "project", {"name", "name_key", "position", "visible"}, [](Context *context) {
            return std::unique_ptr<StoredObject>(new Project(context));
        }};
    return table;
}

const EntityTable &Task::storedTable()
{
    static const EntityTable table{
        EntityType::Task, "task", {"name", "name_key", "position", "visible"}, [](Context *context) {
            return std::unique_ptr<StoredObject>(new Task(context));
        }};
    return table;
}

void TagEntity::setName(const QString &name)
{
    // A null name and an empty name count as different here, so setting an empty name on a null
    // one still marks a change.
    if (name == m_name && name.isNull() == m_name.isNull())
        return;
    willChange();
    m_name = name;
    // Keeps the context's pending-name index current, so lookups under the new key find this tag.
    context()->m_tagNames.noteRenamed(this);
}

void TagEntity::setPosition(std::optional<qint64> position)
{
    if (position == m_position)
        return;
    willChange();
    m_position = position;
}

void TagEntity::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    willChange();
    m_visible = visible;
}

void TagEntity::setInitialPosition()
{
    if (!context()->store().isOrderedByHand(entity()) || m_position)
        return;
    const std::optional<qint64> highest = context()->maxTagPosition(entity());
    setPosition(highest ? *highest + 1 : 0);
}

QVariantList TagEntity::columnValues() const
{
    // A null name is stored as empty text. The name_key column is written from nameKey but never
    // read back, since it follows from the name.
    return {m_name.isNull() ? QStringLiteral("") : m_name, nameKey(),
            m_position ? QVariant::fromValue(*m_position) : QVariant(), m_visible};
}

void TagEntity::setColumnValues(const QVariantList &values)
{
    m_name = SqlValues::toText(values.at(0));
    m_position = values.at(2).isValid() ? std::optional<qint64>(values.at(2).toLongLong()) : std::nullopt;
    // A missing visible value reads as visible.
    m_visible = values.at(3).isValid() ? values.at(3).toLongLong() != 0 : true;
}
