#pragma once

#include "core/PdError.h"
#include "core/PdResult.h"
#include "core/store/Context.h"
#include "core/store/ObjectId.h"
#include "core/store/SaveNotification.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class Clock;
class SessionMarker;

// The store file and its contexts. Opened on the main thread; the main context and the merging of
// other contexts' saves live there. Every context made here must be destroyed before the store.
class ObjectStore : public QObject
{
    Q_OBJECT

public:
    // Opens a model-version-5 store, creating the schema when the file is absent or empty. A file that
    // is not SQLite, belongs to another program, is damaged or has another version fails with an error
    // naming it and stays untouched. SQLite's full integrity check runs only when the store was not
    // closed cleanly last time (see SessionMarker), so opening costs the same at any size. The clock
    // gives "now" to new records and tombstones.
    static PdResult<std::unique_ptr<ObjectStore>> open(const QString &filePath);
    static PdResult<std::unique_ptr<ObjectStore>> open(const QString &filePath, Clock &clock);
    ~ObjectStore() override;

    // How many full integrity checks opening stores (and checks in the background) have run in this
    // process.
    static int integrityChecksRun();

    // Runs SQLite's full integrity check on a worker thread over a read-only connection of its own, once
    // per store. When it is done, backgroundCheckFinished() tells the result on this store's thread; damage
    // found makes the store refuse every later save first. Main thread.
    void checkIntegrityInBackground();
    // From now on saves fail with `reason` (and the connections write nothing), and every later opener
    // of the file runs the full check. Main thread.
    void refuseWrites(const PdError &reason);
    // Why saves are refused; no error while they are not. Safe from any thread.
    PdError writeRefusal() const;

    QString filePath() const { return m_filePath; }
    Clock &clock() const { return m_clock; }

    // The context of the main thread (the thread that opened the store).
    Context &mainContext() { return *m_mainContext; }
    // A new context: a private one has its own connection and is then used on one worker thread only;
    // otherwise it works on the main thread over the main connection. Null when a private connection
    // cannot be opened.
    std::unique_ptr<Context> newContext(bool privateQueue);

    // While suspended (a migration runs), saves of other contexts are not merged into the main context.
    void setMergingSuspended(bool suspended) { m_mergingSuspended = suspended; }
    bool isMergingSuspended() const { return m_mergingSuspended; }

    // Whether the report sidebar orders projects / tasks by hand; new records then get the next
    // position. The application keeps these in step with its settings. Safe from any thread.
    void setOrderedByHand(EntityType entity, bool ordered);
    bool isOrderedByHand(EntityType entity) const;

    // A store whose file is thrown away after use (the import preview): commits skip the flush to disk.
    // Main thread, before other contexts are made.
    void setScratch(bool scratch);

Q_SIGNALS:
    // After every successful save of any context of this store; emitted on the saving context's thread.
    void saved(const SaveNotification &notification);
    // After another context's save was merged into the main context (main thread).
    void mainContextMerged(const SaveNotification &notification);
    // The check of checkIntegrityInBackground() is done: `problem` says what is damaged (the store
    // refuses writes by now), no error when the store is sound.
    void backgroundCheckFinished(const PdError &problem);

private:
    friend class Context;

    ObjectStore(const QString &filePath, std::unique_ptr<SQLite::Database> database, Clock &clock);
    std::unique_ptr<SQLite::Database> openConnection() const;
    void announceSave(const SaveNotification &notification);
    void mergeIntoMainContext(const SaveNotification &notification);
    void finishBackgroundCheck(const PdError &problem);

    QString m_filePath;
    Clock &m_clock;
    std::unique_ptr<SQLite::Database> m_database;
    std::unique_ptr<Context> m_mainContext;
    std::atomic<bool> m_mergingSuspended = false;
    std::atomic<bool> m_projectsOrderedByHand = false;
    std::atomic<bool> m_tasksOrderedByHand = false;
    bool m_scratch = false;
    std::unique_ptr<SessionMarker> m_session;
    mutable QMutex m_refusalMutex;
    PdError m_writeRefusal;
    std::thread m_backgroundCheck;
    std::atomic<void *> m_backgroundConnection = nullptr; // the sqlite3 handle, to interrupt it
};
