/*
 * Gathers in one place what a command needs: the user's native settings store, the settings object
 * over it, the export formats and a store controller that opens the store on demand. A store that
 * fails to open becomes a one-line reason built from the last error the recording presenter kept.
 */
#include "cli/CliSession.h"

#include "core/store/ObjectStore.h"

#include <QDir>

namespace {

PdSettings::Platform settingsPlatform(LoginItem *loginItem)
{
    PdSettings::Platform platform;
    platform.loginItem = loginItem;
    return platform;
}

} // namespace

// The initialisers rely on member order: m_settings needs m_store and m_loginItem, and the
// controller needs the settings, clock and presenter, all declared before it.
CliSession::CliSession()
    : m_store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pendulo"),
              QStringLiteral("Pendulo"))
    , m_settings(&m_store, settingsPlatform(&m_loginItem))
    , m_exportFormats(m_settings)
    , m_storeController(m_settings, m_clock, m_errorPresenter)
{
    m_settings.registerDefaultsResource();
}

ObjectStore *CliSession::store(QString *error)
{
    ObjectStore *opened = m_storeController.store();
    // A null `error` asks for no message; an error that tests false falls back to "unknown error".
    if (!opened && error) {
        const PdError &reason = m_errorPresenter.lastError;
        *error = QStringLiteral("cannot open the store %1: %2")
                     .arg(QDir::toNativeSeparators(StoreController::storeFilePath()),
                          reason ? reason.description : QStringLiteral("unknown error"));
    }
    return opened;
}

Context *CliSession::mainContext(QString *error)
{
    ObjectStore *opened = store(error);
    // Null stays null, so callers only need to check the pointer.
    return opened ? &opened->mainContext() : nullptr;
}
