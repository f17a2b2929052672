#pragma once

#include "StoreGenerator.h"

#include "core/settings/PdSettings.h"
#include "core/store/ObjectStore.h"
#include "platform/fakes/FakeClock.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

class Context;

// What the benchmarks over a generated store start from: a private copy of the cached store (so that
// benchmarks may write to it) opened with a fake clock, settings in a file of their own, and a
// temporary folder for other files. Aborts the program when the store cannot be copied or opened.
class GeneratedStore
{
public:
    // The clock stands at `now`; by default in the last days of the generated data.
    explicit GeneratedStore(const StoreGenerator::Parameters &parameters = {},
                            const QDateTime &now = StoreGenerator::endOfData().addDays(-3));

    ObjectStore &store() { return *m_store; }
    Context &context() { return m_store->mainContext(); }
    FakeClock &clock() { return m_clock; }
    PdSettings &settings() { return m_settings; }
    QString storePath() const { return m_store->filePath(); }
    // A file in the temporary folder.
    QString filePath(const QString &name) const { return m_folder.filePath(name); }
    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    FakeClock m_clock;
    QSettings m_settingsFile;
    PdSettings m_settings;
    std::unique_ptr<ObjectStore> m_store;
};
