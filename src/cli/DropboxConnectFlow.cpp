/*
 * Gets a Dropbox authorisation code on the command line in one of two ways, then passes it to a
 * shared exchange step. connectThroughBrowser claims the single-instance channel, prints and opens
 * the authorisation page, and waits in a local event loop until a forwarded argument yields a code
 * or the timeout passes. connectWithPastedCode prints the page and reads the code from one line of
 * input. Both then call exchange, which blocks on another event loop until DropboxCodeExchange
 * reports back. Only on success does it switch the sync method to Dropbox.
 */
#include "cli/DropboxConnectFlow.h"

#include "cli/CliSession.h"
#include "cli/CliStatus.h"

#include "core/settings/PdSettings.h"
#include "platform/linux/SingleInstance.h"
#include "sync/DropboxAuthorization.h"
#include "sync/DropboxCodeExchange.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace {

const QString Verb = QStringLiteral("dropbox");

// Opens the address in the user's browser when there is one; the address is printed either way.
void openInBrowser(const QUrl &url)
{
    // xdg-open passes the address to the desktop's default handler, and the detached process is
    // not waited for.
    QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

int exchange(CliSession &session, Keychain &keychain, const DropboxAuthorizationCode &code)
{
    DropboxCodeExchange exchange(session.settings(), keychain);
    std::optional<QString> failure;
    QEventLoop loop;
    // The callback stores the error, where nothing means success, and quits the loop, so exec
    // below returns only once the exchange has finished.
    exchange.start(code, [&](const std::optional<QString> &error) {
        failure = error;
        loop.quit();
    });
    loop.exec();
    if (failure)
        return CliStatus::fail(Verb, QStringLiteral("could not connect with Dropbox: %1").arg(*failure),
                               CliStatus::Failure);
    // Switched only here, after the exchange reported no error.
    session.settings().setSyncMethod(PdSettings::SyncDropbox);
    const QString name = exchange.accountName();
    CliStatus::print(name.isEmpty() ? QStringLiteral("Connected with Dropbox\n")
                                    : QStringLiteral("Connected with Dropbox as %1\n").arg(name));
    return CliStatus::Success;
}

} // namespace

int DropboxConnectFlow::connectThroughBrowser(CliSession &session, Keychain &keychain)
{
    DropboxAuthorization authorization;
    SingleInstance instance;
    // The browser's return reaches whichever Pendulo holds the channel; a running desktop program would
    // get it without the verifier that only this program knows.
    if (instance.isOtherInstanceRunning() || instance.claim({}) != SingleInstance::Claim::Primary)
        return CliStatus::fail(Verb,
                               QStringLiteral("Pendulo is running: choose \"Connect with Dropbox\" in its "
                                              "preferences (Sync), or use connect --code"),
                               CliStatus::Failure);
    PdError error;
    const std::optional<QUrl> page = authorization.authorizationUrl(&error);
    if (!page)
        return CliStatus::fail(Verb, error.description, CliStatus::Failure);

    CliStatus::print(QStringLiteral("Allow Pendulo access to your Dropbox on this page (it opens in your web "
                                    "browser):\n%1\nWaiting for Dropbox to send you back to Pendulo...\n")
                         .arg(page->toString(QUrl::FullyEncoded)));
    openInBrowser(*page);

    std::optional<DropboxAuthorizationCode> code;
    QEventLoop loop;
    // Each forwarded argument is tried until one gives a code. Arguments that are not a Dropbox
    // return leave the loop running, so another start of pendulo does not end the wait.
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &loop, [&](const QStringList &arguments) {
        for (const QString &argument : arguments) {
            if (!code)
                code = authorization.handleRedirect(QUrl(argument));
        }
        if (code)
            loop.quit();
    });
    // With ReturnTimeoutSeconds at 600, the timer fires after 600000 ms and the message reads 10
    // minutes; leaving the loop this way keeps code empty.
    QTimer::singleShot(ReturnTimeoutSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!code)
        return CliStatus::fail(
            Verb,
            QStringLiteral("Dropbox did not send you back within %1 minutes").arg(ReturnTimeoutSeconds / 60),
            CliStatus::Failure);
    return exchange(session, keychain, *code);
}

int DropboxConnectFlow::connectWithPastedCode(CliSession &session, Keychain &keychain, QTextStream &input)
{
    DropboxAuthorization authorization;
    PdError error;
    // PastedCode asks for a page that shows the code for the user to copy, so this path needs no
    // single-instance channel.
    const std::optional<QUrl> page =
        authorization.authorizationUrl(&error, DropboxAuthorization::Return::PastedCode);
    if (!page)
        return CliStatus::fail(Verb, error.description, CliStatus::Failure);
    CliStatus::print(
        QStringLiteral("Open this page, allow Pendulo access to your Dropbox, and paste the code "
                       "it shows:\n%1\nCode: ")
            .arg(page->toString(QUrl::FullyEncoded)));
    // Only one line is read; when takePastedCode gives nothing, it counts as a usage error.
    const std::optional<DropboxAuthorizationCode> code = authorization.takePastedCode(input.readLine());
    if (!code)
        return CliStatus::fail(Verb, QStringLiteral("no code was given"), CliStatus::UsageError);
    return exchange(session, keychain, *code);
}
