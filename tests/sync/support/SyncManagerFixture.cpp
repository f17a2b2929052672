/*
 * Sets up the fixture's settings and store, and installs a hook on the shared remote that can
 * stall fetches. Dropbox is chosen as the sync method with an interval of 0. A failed store open
 * is kept for isReady/openError instead of aborting. The manager is built lazily, so tests can
 * change settings first.
 */
#include "SyncManagerFixture.h"

SyncManagerFixture::SyncManagerFixture()
    : m_settingsStore(m_folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)
    , m_settings(std::make_unique<PdSettings>(&m_settingsStore))
{
    m_settings->setSyncMethod(PdSettings::SyncDropbox);
    m_settings->setDropboxSyncInterval(0);
    PdError error;
    m_objects =
        ObjectStore::open(m_folder.filePath(QStringLiteral("storedata")), clock).valueReportingTo(&error);
    m_openError = error.description;
    // A held fetch waits on the run's own thread until the test lets it go.
    m_remote->setOperationHook([this](InMemoryRemote::Operation operation, const QString &) {
        if (operation == InMemoryRemote::Operation::Fetch && m_holdFetch) {
            m_fetchHeld = true;
            // Blocks the thread doing the fetch until releaseFetch or the destructor adds a
            // permit, or until 30 s pass.
            m_fetchGate.tryAcquire(1, 30000);
        }
    });
}

SyncManagerFixture::~SyncManagerFixture()
{
    // New fetches stop waiting, and ten permits free any fetch already stalled. This happens
    // before the manager is destroyed, so its run can end.
    m_holdFetch = false;
    m_fetchGate.release(10);
    m_manager.reset();
    m_remote->setOperationHook({});
}

PDSyncManager &SyncManagerFixture::manager()
{
    if (m_manager)
        return *m_manager;
    PDSyncManager::Dependencies dependencies;
    dependencies.makeContext = [this] { return m_objects->newContext(true); };
    dependencies.makeBackend = [this] {
        ++m_backendsMade;
        return std::make_shared<InMemoryBackend>(m_remote);
    };
    dependencies.cacheFolder = m_folder.filePath(QStringLiteral("cache"));
    m_manager = std::make_unique<PDSyncManager>(*m_settings, clock, std::move(dependencies));
    return *m_manager;
}
