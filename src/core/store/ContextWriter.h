#pragma once

#include <QList>
#include <QStringList>

#include <stdexcept>
#include <string>

namespace SQLite {
class Database;
}

class Activity;
class Context;
class StoredObject;
class TagEntity;

// Writes a context's pending changes as SQL, inside the transaction (or savepoint) of its save: the
// deletions, then the inserts and updates of each entity in an order that lets records refer to those
// written before them, with the task links of the activities. Throws on a failure; the save then rolls
// back.
class ContextWriter
{
public:
    // The record an object with pending changes was to update is gone.
    struct ObjectGone : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    explicit ContextWriter(Context &context)
        : m_context(context)
    {}

    // Writes every pending change. Answers the inserted tags that met a record of the same name and
    // took over its row.
    QList<StoredObject *> writePending(const QList<StoredObject *> &inserted,
                                       const QList<StoredObject *> &updated,
                                       const QList<StoredObject *> &deleted);

    // Drops the indexes of the activities and their task links, but `kept`, and answers the statements
    // that make them again. Throws what SQLite throws.
    static QStringList dropActivityIndexes(SQLite::Database &database, const QString &kept = QString());

private:
    QStringList dropActivityIndexesForBulkInsert(const QList<StoredObject *> &inserted);
    void writeObject(StoredObject *object, QList<StoredObject *> &adopted);
    void adoptConflictingTag(TagEntity *tag, const char *tableName);
    void writeTaskLinks(Activity *activity);
    static const std::string &linkStatement(qsizetype count);

    Context &m_context;
};
