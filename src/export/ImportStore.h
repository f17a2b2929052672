#pragma once

#include "core/PdError.h"

#include <QString>
#include <QStringList>

#include <memory>

class Clock;
class Context;
class ObjectStore;

// The separate store an XML file is read into before its activities are copied into the main store: a
// store in a new unique file "pendulo.PID.XXXXXX" in the temporary folder. The file is kept afterwards
// unless removal is asked for.
class ImportStore
{
public:
    explicit ImportStore(Clock &clock);
    ~ImportStore();
    ImportStore(const ImportStore &) = delete;
    ImportStore &operator=(const ImportStore &) = delete;

    // Makes the temporary file and opens the store on it, once. False (with the reason in `error`) when
    // the file cannot be made or the store cannot be opened; a later call tries again.
    bool ensurePersistentStore(PdError *error = nullptr);

    // Null / empty until ensurePersistentStore() succeeded.
    ObjectStore *store() const { return m_store.get(); }
    Context *importManagedObjectContext() const;
    QString filePath() const { return m_filePath; }

    // Removes the import stores (with their companions) in the folder (the temporary folder when empty)
    // whose process has ended, as one killed during an import leaves them; answers how many. Making a new
    // import store does this first.
    static int removeStaleFiles(const QString &folder = {});

    // While an empty store fills, SQLite would keep every secondary index of the activities up to date
    // row by row; building them once at the end is several times cheaper. These drop them when the
    // store holds no activity (all but the uid index, which finds the activity a repeated uid replaces)
    // and answer the statements that rebuild them; rebuildIndexes() answers the reason it failed, empty
    // on success. Dropping is skipped when it fails: the read is only slower.
    static QStringList dropIndexesWhileEmpty(ObjectStore &store);
    static QString rebuildIndexes(ObjectStore &store, const QStringList &statements);

    // Remove the store file and its companions when this object goes away (off by default).
    void setRemoveFilesOnDestruction(bool remove) { m_removeFiles = remove; }

private:
    Clock &m_clock;
    QString m_filePath;
    std::unique_ptr<ObjectStore> m_store;
    bool m_removeFiles = false;
};
