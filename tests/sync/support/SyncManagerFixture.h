#pragma once

#include "InMemoryBackend.h"
#include "core/settings/PdSettings.h"
#include "core/store/ObjectStore.h"
#include "platform/fakes/FakeClock.h"
#include "sync/PDSyncManager.h"

#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

// A sync manager as the desktop program has one, over a new store and settings in a temporary folder and
// the in-memory remote, set to sync with Dropbox manually, on 14 March 2016 at 9:00. A fetch can be held
// on the run's own thread, so that a test sees a run under way.
class SyncManagerFixture
{
public:
    SyncManagerFixture();
    // Lets held fetches go, so that the manager can end its run.
    ~SyncManagerFixture();
    SyncManagerFixture(const SyncManagerFixture &) = delete;
    SyncManagerFixture &operator=(const SyncManagerFixture &) = delete;

    // False when the store could not be opened (the reason in `openError`).
    bool isReady() const { return m_objects != nullptr; }
    QString openError() const { return m_openError; }

    // The manager over the store and the remote, made at the first call (it reads the settings then).
    PDSyncManager &manager();
    // How many backends the manager's runs made.
    int backendsMade() const { return m_backendsMade; }
    // A path in the temporary folder.
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

    // From now on every fetch waits until released (or 30 s), and says when it has begun to wait.
    void holdFetches(bool hold) { m_holdFetch = hold; }
    bool isFetchHeld() const { return m_fetchHeld; }
    void releaseFetch() { m_fetchGate.release(); }

    FakeClock clock;
    PdSettings &settings() { return *m_settings; }
    ObjectStore &objects() { return *m_objects; }
    InMemoryRemote &remote() { return *m_remote; }

private:
    QTemporaryDir m_folder;
    QSettings m_settingsStore;
    std::unique_ptr<PdSettings> m_settings;
    std::unique_ptr<ObjectStore> m_objects;
    QString m_openError;
    std::shared_ptr<InMemoryRemote> m_remote = std::make_shared<InMemoryRemote>();
    int m_backendsMade = 0;
    QSemaphore m_fetchGate;
    std::atomic<bool> m_holdFetch = false;
    std::atomic<bool> m_fetchHeld = false;
    std::unique_ptr<PDSyncManager> m_manager;
};
