#pragma once

#include "core/store/ObjectId.h"
#include "core/store/SaveNotification.h"

#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QTimer>

// What changed since the last signal: the activities this window's context saved as updates, or
// (`anything`) changes whose extent is not known here (inserts, deletes, projects and tasks, other
// contexts and processes).
struct StoreChanges
{
    bool anything = false;
    QSet<ObjectId> updatedActivities;
};
Q_DECLARE_METATYPE(StoreChanges)

class Context;

// Tells when the activities of a store may have changed: after a save of any of its contexts in this
// process and, within a poll interval, after another process (the command line, a sync run) committed
// to the file. Several changes within one turn of the event loop give one signal, always emitted from
// the event loop, never inside a save.
class StoreChangeWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultPollIntervalMs = 1000;

    // `context` is a main-thread context of the store; it must outlive the watcher.
    explicit StoreChangeWatcher(Context &context, QObject *parent = nullptr);

    void setPollInterval(int milliseconds) { m_poll.setInterval(milliseconds); }
    // Compares SQLite's data version of the context's connection with the last one seen; a difference
    // means another connection committed.
    void checkDataVersion();

Q_SIGNALS:
    void storeChanged(const StoreChanges &changes);

private:
    void contextSaved(const SaveNotification &notification);
    void scheduleChanged();
    qint64 dataVersion() const;

    Context &m_context;
    QTimer m_poll;
    qint64 m_dataVersion = -1;
    bool m_changePending = false;
    StoreChanges m_changes;
};
