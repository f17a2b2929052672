/*
 * Copies the cached store into the object's temporary folder and opens it on the fake clock,
 * aborting the program when either step fails.
 */
#include "GeneratedStore.h"

#include "core/store/Context.h"

// The initialisers follow the header's member order, so m_folder already exists when its path is
// used here.
GeneratedStore::GeneratedStore(const StoreGenerator::Parameters &parameters, const QDateTime &now)
    : m_clock(now)
    , m_settingsFile(m_folder.filePath(QStringLiteral("Pendulo.conf")), QSettings::IniFormat)
    , m_settings(&m_settingsFile)
{
    const QString path = m_folder.filePath(QStringLiteral("storedata"));
    if (!StoreGenerator::copyCachedStore(parameters, path))
        qFatal("Copying the generated store failed");
    PdError error;
    m_store = ObjectStore::open(path, m_clock).valueReportingTo(&error);
    if (!m_store)
        qFatal("Opening the generated store failed: %s", qPrintable(error.description));
}
