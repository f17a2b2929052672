/*
 * Trades an authorisation code for tokens and then looks up the account, both through one service
 * connection, with the second request made inside the first reply. Only when both succeed does
 * PDDropboxSyncBackend store the tokens and the account. Every outcome ends in finish(), which
 * reports to the caller's callback at most once.
 */
#include "sync/DropboxCodeExchange.h"
#include "platform/Logging.h"

#include "courier/protocol/CloudCourierConnection.h"
#include "sync/PDDropboxSyncBackend.h"

#include <QCoreApplication>
#include <QLoggingCategory>

DropboxCodeExchange::DropboxCodeExchange(PdSettings &settings, Keychain &keychain, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_keychain(keychain)
{}

DropboxCodeExchange::~DropboxCodeExchange()
{
    // This is null when start() never ran, and deleting null does nothing.
    delete m_connection;
}

void DropboxCodeExchange::start(const DropboxAuthorizationCode &code, Done done)
{
    m_done = std::move(done);
    m_connection = new CloudCourierConnection;
    m_connection->syncInitWithSyncRoot(PDDropboxSyncBackend::syncFolder, std::nullopt);
    m_connection->exchangeCode(
        code.code, code.codeVerifier, code.redirectUri, [this](const ExchangeCodeReply &tokens) {
            if (tokens.connectionError) {
                finish(tokens.connectionError->message());
                return;
            }
            // A reply without an access token counts as a failure even when it names no error;
            // Dropbox's own message is used ahead of the generic one.
            if (tokens.error || !tokens.accessToken) {
                finish(tokens.error.value_or(
                    QCoreApplication::translate("DropboxCodeExchange", "Dropbox gave no access token")));
                return;
            }
            // The token reply is captured by copy because it is needed again once the account
            // reply arrives.
            m_connection->getAccountInfoWithReply([this, tokens](const AccountInfoReply &account) {
                if (account.connectionError || account.error) {
                    finish(QCoreApplication::translate("DropboxCodeExchange",
                                                       "Failed to retrieve Dropbox account info: %1")
                               .arg(account.connectionError ? account.connectionError->message()
                                                            : *account.error));
                    return;
                }
                m_accountName = account.displayName.value_or(QString());
                PDDropboxSyncBackend backend(m_settings, m_keychain);
                // The account id from the account lookup comes first; the one from the token reply
                // is the fallback, and after that an empty string.
                if (!backend.connectDropboxAccountWithName(
                        m_accountName, account.accountId.value_or(tokens.accountId.value_or(QString())),
                        *tokens.accessToken, tokens.refreshToken, tokens.expiresAt)) {
                    finish(QCoreApplication::translate(
                        "DropboxCodeExchange", "The Dropbox tokens could not be stored in the keychain"));
                    return;
                }
                finish(std::nullopt);
            });
        });
}

// Every path through start() ends here; m_done is emptied on the first call, so any later call
// only logs.
void DropboxCodeExchange::finish(const std::optional<QString> &error)
{
    if (error)
        qCWarning(lcSync).noquote() << "Connecting the Dropbox account failed:" << *error;
    // Out of the service connection's reply first, so that `done` may delete this object.
    if (Done done = std::exchange(m_done, nullptr))
        QMetaObject::invokeMethod(
            this, [done, error] { done(error); }, Qt::QueuedConnection);
}
