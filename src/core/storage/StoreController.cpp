/*
 * Opens the application's single object store on the first request and hands out its contexts.
 * Every failure is reported through the ErrorPresenter. The store lives in
 * <GenericDataLocation>/Pendulo/db. Opening makes that folder if it is missing, moves a store of
 * the earlier layout into it, and runs the migration steps to model versions 3, 4 and 5 unless the
 * settings skip them. It then opens the store and applies the sidebar ordering settings. Only one
 * open is attempted, so after a failure store() returns null. On quit, unsaved main-context
 * changes are saved, and the user may be asked whether to quit anyway.
 */
#include "core/storage/StoreController.h"
#include "core/storage/PrivateFiles.h"

#include "core/settings/PdSettings.h"
#include "core/storage/ErrorPresenter.h"
#include "core/storage/PdMigrationManager.h"
#include "core/storage/QuitConfirmation.h"
#include "core/storage/StorageErrors.h"
#include "core/store/ObjectStore.h"
#include "core/tracking/ActivityManager.h"
#include "platform/Clock.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

StoreController::StoreController(PdSettings &settings, Clock &clock, ErrorPresenter &errorPresenter,
                                 QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clock(clock)
    , m_errorPresenter(errorPresenter)
    , m_model(StoreModel::current())
{}

StoreController::~StoreController() = default;

QString StoreController::applicationFilesDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Pendulo");
}

QString StoreController::databaseDirectory()
{
    return applicationFilesDirectory() + QStringLiteral("/db");
}

QString StoreController::storeFilePath()
{
    return databaseDirectory() + QLatin1Char('/') + storeFileName;
}

ObjectStore *StoreController::store()
{
    // The flag guards the open, not m_store: after a failure m_store stays null and the open is
    // never retried.
    if (!m_openAttempted) {
        m_openAttempted = true;
        m_store = openStore();
    }
    return m_store.get();
}

Context *StoreController::mainContext()
{
    ObjectStore *opened = store();
    if (opened)
        return &opened->mainContext();
    // Said once: the main context is asked for all the time, and the opening failure was shown already.
    if (!m_mainContextFailurePresented) {
        m_mainContextFailurePresented = true;
        present(StorageErrors::storeNotInitialized());
    }
    return nullptr;
}

// Unlike mainContext, this presents the not-initialized error on every failed call.
std::unique_ptr<Context> StoreController::newManagedObjectContext(bool privateQueue)
{
    ObjectStore *opened = store();
    if (!opened) {
        present(StorageErrors::storeNotInitialized());
        return nullptr;
    }
    return opened->newContext(privateQueue);
}

std::unique_ptr<ObjectStore> StoreController::openStore()
{
    // With no valid model the open fails silently for the user; only a warning is logged.
    if (!m_model.isValid()) {
        qCWarning(lcStorage).noquote()
            << QStringLiteral("%1:%2 No model to generate a store from")
                   .arg(QStringLiteral("StoreController"), QStringLiteral("store"));
        return nullptr;
    }
    // The db folder is checked and made first, since the migration steps and the open both work
    // inside it.
    if (!prepareDatabaseFolder())
        return nullptr;

    if (m_settings.skipMigrations())
        qCInfo(lcStorage, "Skipping migrations");
    else if (!runMigrations())
        return nullptr;

    // A failed open is presented to the user and also logged with the store path.
    PdResult<std::unique_ptr<ObjectStore>> opened = ObjectStore::open(storeFilePath(), m_clock);
    if (!opened) {
        const PdError &error = opened.error();
        present(error);
        qCWarning(lcStorage).noquote()
            << QStringLiteral("Error occurred while adding store coordinator: %1; %2")
                   .arg(storeFilePath(), error.description);
        return nullptr;
    }
    std::unique_ptr<ObjectStore> store = std::move(opened).value();
    // The sidebar ordering choices from the settings are set before any caller gets a context.
    store->setOrderedByHand(EntityType::Project, m_settings.reportSidebarProjectsOrdered());
    store->setOrderedByHand(EntityType::Task, m_settings.reportSidebarTasksOrdered());
    return store;
}

bool StoreController::prepareDatabaseFolder()
{
    const QString dbDir = databaseDirectory();
    const QFileInfo info(dbDir);
    if (!info.exists()) {
        // makeFolder also makes missing parents, such as the Pendulo folder, and restricts the new
        // db folder to its owner.
        if (!PrivateFiles::makeFolder(dbDir)) {
            present(StorageErrors::file(
                StorageErrors::CreateFolderFailed,
                QCoreApplication::translate("StoreController", "Could not create the folder %1.")
                    .arg(dbDir)));
            return false;
        }
        return true;
    }
    // A file in place of the db folder stops the open; nothing is moved or deleted.
    if (!info.isDir()) {
        const PdError error = StorageErrors::folderIsFile(dbDir);
        qCWarning(lcStorage).noquote() << error.description;
        present(error);
        return false;
    }
    return true;
}

bool StoreController::runMigrations()
{
    // m_migrating is true for the length of the migration and is cleared on both the failing and
    // the finishing path.
    m_migrating = true;
    PdError error;
    if (!PdMigrationManager::migrateStore(storeFileName, applicationFilesDirectory(), &error)) {
        m_migrating = false;
        present(error);
        return false;
    }

    PdMigrationManager manager(m_model, PdMigrationManager::sqliteStoreType, databaseDirectory(),
                               storeFileName, m_clock);
    // The steps run in order, and each one does nothing when the store is already at its version,
    // so a version 4 store only goes through step 5. After the first error the manager stops every
    // later step, so one check of error() afterwards covers all three. Step 3 is inferred from the
    // models, while steps 4 and 5 use the shipped mapping models.
    manager.migrateToVersion(3, false);
    manager.migrateToVersion(4, true);
    manager.migrateToVersion(5, true);
    m_migrating = false;

    error = manager.error();
    if (error) {
        present(error);
        qCWarning(lcStorage).noquote()
            << QStringLiteral("Error occurred while trying to migrating store: %1; %2")
                   .arg(storeFilePath(), error.description);
        return false;
    }
    return true;
}

void StoreController::checkStoreInBackground()
{
    // The check runs only if the store opened, and only once.
    if (!m_store || m_backgroundCheckStarted)
        return;
    m_backgroundCheckStarted = true;
    // A problem reported when the check finishes is presented; a clean result shows nothing.
    connect(m_store.get(), &ObjectStore::backgroundCheckFinished, this, [this](const PdError &problem) {
        if (problem)
            present(problem);
    });
    m_store->checkIntegrityInBackground();
}

void StoreController::present(const PdError &error)
{
    // Recorded before showing, so m_lastError holds the latest presented error.
    m_lastError = error;
    m_errorPresenter.presentError(error);
}

StoreController::TerminateReply StoreController::applicationShouldTerminate(const QString &activityText)
{
    // The activity text is saved and tracking is stopped first, so both happen even when the quit
    // is later cancelled.
    m_settings.setLastActivityText(activityText);
    if (m_activityManager && m_activityManager->isTracking())
        m_activityManager->stopTrack();

    if (!m_store)
        return TerminateReply::TerminateNow;
    // Pending edits are committed into the context before checking for changes; a refusal cancels
    // the quit.
    if (m_quitConfirmation && !m_quitConfirmation->commitEditing())
        return TerminateReply::TerminateCancel;

    Context &context = m_store->mainContext();
    if (!context.hasChanges())
        return TerminateReply::TerminateNow;

    const PdError error = context.save().error();
    if (!error)
        return TerminateReply::TerminateNow;

    m_lastError = error;
    // A true result from the presenter cancels the quit. Otherwise the user is asked whether to
    // quit and lose the unsaved changes.
    if (m_errorPresenter.presentError(error))
        return TerminateReply::TerminateCancel;
    if (!m_quitConfirmation)
        return TerminateReply::TerminateCancel; // nobody to ask: keep the unsaved changes
    const QuitQuestion question{
        QCoreApplication::translate("StoreController",
                                    "Could not save changes while quitting.  Quit anyway?"),
        QCoreApplication::translate(
            "StoreController",
            "Quitting now will lose any changes you have made since the last successful save"),
        QCoreApplication::translate("StoreController", "Quit anyway"),
        QCoreApplication::translate("StoreController", "Cancel")};
    // Confirming quits and drops the changes; declining keeps the application running.
    return m_quitConfirmation->confirmQuit(question) ? TerminateReply::TerminateNow
                                                     : TerminateReply::TerminateCancel;
}
