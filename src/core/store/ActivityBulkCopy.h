#pragma once

#include "core/store/SaveNotification.h"

#include <QString>

class Context;

// Copies every activity of another store file, with its project and tasks, into a store that holds no
// activities and no tombstones, in a few SQL statements rather than object by object: the first import
// into a new store. The source is a store this program filled through its contexts (an import store), so
// its rows carry the values derived from their text already (year and month, project, task links).
//
// The copy matches a copy object by object, with two differences that nothing relies on: row ids keep the
// source's gaps, and a project or task spelled differently by several activities keeps the spelling the
// source store holds (the one the import preview shows) rather than that of the last activity copied.
class ActivityBulkCopy
{
public:
    // Attaches the source file to the target context's connection, outside any transaction; detaches
    // when destroyed.
    ActivityBulkCopy(Context &target, const QString &sourceFilePath);
    ~ActivityBulkCopy();
    ActivityBulkCopy(const ActivityBulkCopy &) = delete;
    ActivityBulkCopy &operator=(const ActivityBulkCopy &) = delete;

    bool isAttached() const { return m_attached; }

    // Whether every source activity may be copied as it stands: a uid of its own, a start and an end at
    // least a whole second apart, both within the years the store accepts. When not, the caller copies
    // object by object, which refuses what is wrong with the store's own error. Throws what SQLite throws.
    bool sourceIsCopyable() const;

    // Inside the caller's transaction, into a store holding no activities and no tombstones: inserts the
    // projects and tasks the activities refer to (or renames stored ones to the source's spelling), the
    // activities with the target clock's time as creation and modification time, and their task links.
    // Answers how many activities were copied and fills `written` with what changed, for announcing after
    // the commit. Throws what SQLite throws.
    int copy(SaveNotification &written);

private:
    void copyTags(EntityType entity, SaveNotification &written);
    qint64 copyActivities(SaveNotification &written);
    void copyTaskLinks(qint64 rowIdOffset);

    Context &m_target;
    bool m_attached = false;
};
