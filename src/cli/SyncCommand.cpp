/*
 * Runs one sync from the command line. It refuses when the sync method is not Dropbox, when
 * another process holds the sync lock, or when the store will not open. It then builds a
 * PDSyncManager whose contexts come from the store and whose backend is a Dropbox backend reading
 * the keychain. It starts the sync and prints progress lines while a local event loop waits for
 * the manager to report an outcome. The outcome becomes exit status 0 or 1.
 */
#include "cli/SyncCommand.h"

#include "cli/CliSession.h"
#include "cli/CliStatus.h"
#include "cli/VerbArguments.h"

#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "platform/linux/PdKeychain.h"
#include "sync/PDDropboxSyncBackend.h"
#include "sync/PDSyncManager.h"
#include "sync/PDSyncService.h"
#include "sync/SyncLock.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

const QString Verb = QStringLiteral("sync");

} // namespace

int SyncCommand::run(const QStringList &arguments)
{
    VerbArguments verb(Verb, QString(),
                       QStringLiteral("Runs one sync with the configured method and shows its progress."));
    verb.setHelpEpilogue(QStringLiteral(
        "\nConnect an account first with 'pendulo dropbox connect'. While the desktop program runs it\n"
        "syncs the store itself, and this command refuses to start a second run.\n"
        "\nExit status: 0 synced, 1 the run failed.\n"));
    // Ends here on --help or a malformed command line, with the status the parser chose.
    if (const std::optional<int> status = verb.parse(arguments))
        return *status;
    // The verb takes no positional arguments.
    if (const std::optional<int> status = verb.expectPositional(0, 0))
        return *status;

    CliSession session;
    // Checked before the lock is taken or the store opened, so a switched-off sync touches
    // neither.
    if (session.settings().syncMethod() != PdSettings::SyncDropbox)
        return CliStatus::fail(Verb,
                               QStringLiteral("sync is switched off; connect Dropbox with 'pendulo dropbox "
                                              "connect' or choose Dropbox in the preferences"),
                               CliStatus::Failure);

    // The lock object stays in scope until run returns, so it spans the whole sync.
    SyncLock lock(StoreController::applicationFilesDirectory());
    if (!lock.tryLock()) {
        const qint64 holder = lock.holderProcessId();
        return CliStatus::fail(Verb,
                               QStringLiteral("another Pendulo program%1 is syncing this store; it syncs "
                                              "on its own, try again once it has quit")
                                   .arg(holder ? QStringLiteral(" (process %1)").arg(holder) : QString()),
                               CliStatus::Failure);
    }

    QString error;
    ObjectStore *store = session.store(&error);
    if (!store)
        return CliStatus::fail(Verb, error, CliStatus::Failure);

    PdKeychain keychain;
    PDSyncManager::Dependencies dependencies;
    dependencies.makeContext = [store] { return store->newContext(true); };
    // Captures session and keychain by reference; both are declared before the manager and so
    // outlive it.
    dependencies.makeBackend = [&] {
        return std::make_shared<PDDropboxSyncBackend>(session.settings(), keychain);
    };
    PDSyncManager manager(session.settings(), session.clock(), std::move(dependencies));

    // -1 means no outcome has been reported yet.
    int outcome = -1;
    QString message;
    QEventLoop loop;
    QObject::connect(&manager, &PDSyncManager::syncOperationChanged,
                     [&](PDSyncManager *, int status, PDSyncService *service) {
                         // Started only hooks the run's progress and error signals; the loop keeps
                         // waiting.
                         if (status == PDSyncManager::Started) {
                             QObject::connect(service, &PDSyncService::syncServiceProgress,
                                              [](PDSyncService *, const QString &progress) {
                                                  CliStatus::print(progress + QLatin1Char('\n'));
                                              });
                             QObject::connect(service, &PDSyncService::syncServiceError,
                                              [&message](PDSyncService *run, const QString &title) {
                                                  // A later error overwrites an earlier one, so only
                                                  // the last title survives, with the service's
                                                  // progress text at that moment.
                                                  message = QStringLiteral("%1: %2").arg(
                                                      title, run->currentProgressMessage());
                                              });
                             return;
                         }
                         // Any status other than Started is the outcome and ends the wait.
                         outcome = status;
                         if (status == PDSyncManager::Finished)
                             message = service->currentProgressMessage();
                         loop.quit();
                     });
    manager.startSync();
    // startSync can report its outcome before returning, or create no service at all; then nothing
    // would quit the loop, so it runs only while still waiting on a live service.
    if (outcome < 0 && manager.currentSyncService())
        loop.exec();
    // Settings written by the run's threads arrive as queued calls; let them land before leaving.
    QCoreApplication::processEvents();

    if (outcome == PDSyncManager::Finished) {
        CliStatus::print(message + QLatin1Char('\n'));
        return CliStatus::Success;
    }
    if (outcome == PDSyncManager::Cancelled)
        return CliStatus::fail(Verb, QStringLiteral("the sync run was cancelled"), CliStatus::Failure);
    // Also reached with outcome -1: the captured error is shown if there is one, otherwise a
    // generic failure.
    return CliStatus::fail(Verb, message.isEmpty() ? QStringLiteral("the sync run could not start") : message,
                           CliStatus::Failure);
}
