/*
 * Runs the dropbox verb: it checks the action and its options, then connects an account, reports
 * the connection or disconnects it, working on the session's settings and the desktop keychain. A
 * connect goes through the browser, through a pasted code or with a given token; a token is first
 * checked with Dropbox before anything is stored. One session and one keychain are made per run
 * and shared by whichever action runs.
 */
#include "cli/DropboxCommand.h"

#include "cli/CliSession.h"
#include "cli/CliStatus.h"
#include "cli/DropboxConnectFlow.h"
#include "cli/VerbArguments.h"

#include "courier/protocol/CloudCourierConnection.h"
#include "platform/linux/PdKeychain.h"
#include "sync/PDDropboxSyncBackend.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>

namespace {

const QString Verb = QStringLiteral("dropbox");

// Asks Dropbox who the token belongs to, through a service connection of its own, so that a token
// Dropbox refuses is never stored.
AccountInfoReply accountOfToken(const QString &token)
{
    CloudCourierConnection connection;
    connection.syncInitWithSyncRoot(PDDropboxSyncBackend::syncFolder, token);
    AccountInfoReply answer;
    // The local event loop makes the asynchronous request synchronous: exec() returns once the
    // callback has copied the reply and quit the loop, which is also why capturing by reference
    // holds.
    QEventLoop loop;
    connection.getAccountInfoWithReply([&](const AccountInfoReply &reply) {
        answer = reply;
        loop.quit();
    });
    loop.exec();
    return answer;
}

int connect(CliSession &session, PdKeychain &keychain, const QString &token)
{
    // A blank or whitespace-only token is a usage error; the trimmed token is what gets checked
    // and stored.
    if (token.trimmed().isEmpty())
        return CliStatus::fail(Verb, QStringLiteral("--token needs a token"), CliStatus::UsageError);
    const AccountInfoReply reply = accountOfToken(token.trimmed());
    // A connection error is checked before a refusal from Dropbox; both are failures with status 1
    // rather than usage errors.
    if (reply.connectionError)
        return CliStatus::fail(Verb, reply.connectionError->message(), CliStatus::Failure);
    if (reply.error)
        return CliStatus::fail(Verb, QStringLiteral("Dropbox refused the token: %1").arg(*reply.error),
                               CliStatus::Failure);

    // A reply without a name or an id stores and prints empty strings instead of failing.
    const QString name = reply.displayName.value_or(QString());
    const QString accountID = reply.accountId.value_or(QString());
    PDDropboxSyncBackend backend(session.settings(), keychain);
    // The sync method becomes Dropbox only once the keychain has taken the token, so a failed
    // store leaves the earlier method in place.
    if (!backend.connectDropboxAccountWithName(name, accountID, token.trimmed()))
        return CliStatus::fail(
            Verb,
            QStringLiteral("the token could not be stored in the keychain: %1").arg(keychain.lastError()),
            CliStatus::Failure);
    session.settings().setSyncMethod(PdSettings::SyncDropbox);
    CliStatus::print(QStringLiteral("Connected with Dropbox as %1 (%2)\n").arg(name, accountID));
    return CliStatus::Success;
}

int status(CliSession &session, PdKeychain &keychain)
{
    PdSettings &settings = session.settings();
    QString text;
    // The connection is read from the keychain, not the settings; a keychain error is shown too,
    // so an unreachable keychain is not mistaken for no connection.
    if (!PDDropboxSyncBackend::isDropboxConnected(keychain)) {
        text = QStringLiteral("Dropbox status: not connected\nLast sync date: not synced yet\n");
        if (!keychain.lastError().isEmpty())
            text += QStringLiteral("Keychain: %1\n").arg(keychain.lastError());
    } else {
        const QString name = settings.dropboxAccountName();
        text = name.isEmpty() ? QStringLiteral("Dropbox status: connected\n")
                              : QStringLiteral("Dropbox status: connected with %1\n").arg(name);
        if (!settings.dropboxAccountID().isEmpty())
            text += QStringLiteral("Account id: %1\n").arg(settings.dropboxAccountID());
        // An invalid date means no sync has finished yet; otherwise the date and time are shown in
        // the system locale's long date and short time forms.
        const QDateTime date = settings.dropboxSyncDate();
        const QLocale locale;
        text += date.isValid() ? QStringLiteral("Last sync date: %1 %2\n")
                                     .arg(locale.toString(date.date(), QLocale::LongFormat),
                                          locale.toString(date.time(), QLocale::ShortFormat))
                               : QStringLiteral("Last sync date: not synced yet\n");
    }
    // Any method other than Dropbox is shown as don't sync.
    text += settings.syncMethod() == PdSettings::SyncDropbox ? QStringLiteral("Sync method: Dropbox\n")
                                                             : QStringLiteral("Sync method: don't sync\n");
    CliStatus::print(text);
    return CliStatus::Success;
}

int disconnect(CliSession &session, PdKeychain &keychain)
{
    // Success is judged by asking the keychain again afterwards; tokens still present make it a
    // failure carrying the keychain's reason.
    PDDropboxSyncBackend(session.settings(), keychain).disconnectDropbox();
    if (PDDropboxSyncBackend::isDropboxConnected(keychain))
        return CliStatus::fail(
            Verb, QStringLiteral("the keychain items could not be deleted: %1").arg(keychain.lastError()),
            CliStatus::Failure);
    CliStatus::print(QStringLiteral("Disconnected from Dropbox\n"));
    return CliStatus::Success;
}

} // namespace

int DropboxCommand::run(const QStringList &arguments)
{
    VerbArguments verb(Verb, QStringLiteral("connect [--code | --token TOKEN] | status | disconnect"),
                       QStringLiteral("Connects Pendulo with a Dropbox account, shows the connection, or "
                                      "disconnects."));
    verb.parser().addPositionalArgument(QStringLiteral("ACTION"),
                                        QStringLiteral("connect, status or disconnect."));
    verb.parser().addOption(QCommandLineOption(
        QStringLiteral("token"),
        QStringLiteral("A long-lived access token generated for Pendulo's Dropbox application."),
        QStringLiteral("TOKEN")));
    verb.parser().addOption(QCommandLineOption(
        QStringLiteral("code"),
        QStringLiteral("Paste the code Dropbox's page shows instead of waiting for the browser's return.")));
    verb.setHelpEpilogue(QStringLiteral(
        "\nconnect opens Dropbox's authorisation page in the web browser and waits until Dropbox sends the\n"
        "browser back to Pendulo; with --code it reads the code that the page shows from standard input\n"
        "(for machines whose browser cannot return to Pendulo). The tokens are kept in the desktop's\n"
        "secret store (Secret Service or KWallet), never in a file, and the sync method becomes Dropbox.\n"
        "--token stores a long-lived token instead, once Dropbox accepts it. disconnect deletes the tokens\n"
        "and forgets the account.\n"
        "\nExamples:\n"
        "  pendulo dropbox connect\n"
        "  pendulo dropbox connect --code\n"
        "  pendulo dropbox status\n"));

    // Options are parsed before the action is checked, so --help works without an action.
    if (const std::optional<int> status = verb.parse(arguments))
        return *status;
    if (const std::optional<int> status = verb.expectPositional(1, 1))
        return *status;

    // expectPositional(1, 1) has ensured exactly one positional argument, so constFirst() always
    // has an element.
    const QString action = verb.parser().positionalArguments().constFirst();
    // The session and keychain are made only after the arguments check out, so a usage error opens
    // no settings and no keychain.
    CliSession session;
    PdKeychain keychain;
    const bool withToken = verb.parser().isSet(QStringLiteral("token"));
    const bool withCode = verb.parser().isSet(QStringLiteral("code"));
    if (action == u"connect") {
        // Only one way of connecting may be chosen; without either flag the browser flow runs.
        if (withToken && withCode)
            return CliStatus::fail(Verb, QStringLiteral("--code and --token exclude each other"),
                                   CliStatus::UsageError);
        if (withToken)
            return connect(session, keychain, verb.parser().value(QStringLiteral("token")));
        if (withCode) {
            // --code reads the pasted code from standard input through this stream.
            QTextStream input(stdin);
            return DropboxConnectFlow::connectWithPastedCode(session, keychain, input);
        }
        return DropboxConnectFlow::connectThroughBrowser(session, keychain);
    }
    // For any other action a leftover --token or --code is a usage error naming the flag, reported
    // even before an unknown action would be.
    if (withToken || withCode)
        return CliStatus::fail(Verb,
                               QStringLiteral("--%1 belongs to connect").arg(withToken ? "token" : "code"),
                               CliStatus::UsageError);
    if (action == u"status")
        return status(session, keychain);
    if (action == u"disconnect")
        return disconnect(session, keychain);
    // Any action that is not connect, status or disconnect is a usage error quoting the word.
    return CliStatus::fail(Verb, QStringLiteral("'%1' is not connect, status or disconnect").arg(action),
                           CliStatus::UsageError);
}
