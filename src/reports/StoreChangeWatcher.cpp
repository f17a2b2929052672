#include "reports/StoreChangeWatcher.h"

#include "core/store/Context.h"
#include "core/store/ObjectStore.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStoreWatch, "pendulo.reports.storewatch")

StoreChangeWatcher::StoreChangeWatcher(Context &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    // Saves may be announced on a worker thread and while the saving context is still busy; the
    // queued connection runs the reaction later on this thread.
    ObjectStore &store = context.store();
    connect(&store, &ObjectStore::saved, this, &StoreChangeWatcher::scheduleChanged, Qt::QueuedConnection);
    connect(&store, &ObjectStore::mainContextMerged, this, &StoreChangeWatcher::scheduleChanged,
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
            Q_EMIT storeChanged();
        },
        Qt::QueuedConnection);
}
