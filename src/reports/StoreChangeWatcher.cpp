#include "reports/StoreChangeWatcher.h"
#include "platform/Logging.h"

#include "core/store/Context.h"
#include "core/store/ObjectStore.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QLoggingCategory>

#include <utility>

StoreChangeWatcher::StoreChangeWatcher(Context &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    // Saves may be announced on a worker thread and while the saving context is still busy; the
    // queued connection runs the reaction later on this thread.
    ObjectStore &store = context.store();
    connect(&store, &ObjectStore::saved, this, &StoreChangeWatcher::contextSaved, Qt::QueuedConnection);
    connect(
        &store, &ObjectStore::mainContextMerged, this,
        [this] {
            m_changes.anything = true;
            scheduleChanged();
        },
        Qt::QueuedConnection);

    m_dataVersion = dataVersion();
    m_poll.setInterval(defaultPollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &StoreChangeWatcher::checkDataVersion);
    m_poll.start();
}

qint64 StoreChangeWatcher::dataVersion() const
{
    try {
        SQLite::Statement query(m_context.database(), "PRAGMA data_version");
        if (query.executeStep())
            return query.getColumn(0).getInt64();
    } catch (const std::exception &e) {
        qCWarning(lcStoreWatch, "Reading the store's data version failed: %s", e.what());
    }
    return -1;
}

void StoreChangeWatcher::checkDataVersion()
{
    const qint64 version = dataVersion();
    if (version == m_dataVersion)
        return;
    m_dataVersion = version;
    m_changes.anything = true;
    scheduleChanged();
}

void StoreChangeWatcher::contextSaved(const SaveNotification &notification)
{
    // Only this context's own updates of activities are known in full: their objects here hold the
    // saved values. (The running activity's regular update is one of them.)
    const bool ownActivityUpdates =
        notification.source == &m_context && notification.inserted.isEmpty() &&
        notification.deleted.isEmpty() &&
        SaveNotification::ofEntity(notification.updated, EntityType::Activity).size() ==
            notification.updated.size();
    if (ownActivityUpdates)
        m_changes.updatedActivities.unite(notification.updated);
    else
        m_changes.anything = true;
    scheduleChanged();
}

void StoreChangeWatcher::scheduleChanged()
{
    if (m_changePending)
        return;
    m_changePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_changePending = false;
            Q_EMIT storeChanged(std::exchange(m_changes, StoreChanges()));
        },
        Qt::QueuedConnection);
}
