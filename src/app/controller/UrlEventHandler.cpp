/*
 * Accepts only addresses whose host matches the Dropbox redirect. It hands them to the connection
 * when one exists, else to a pending authorisation. The result says whether the address was
 * consumed.
 */
#include "app/controller/UrlEventHandler.h"
#include "platform/Logging.h"

#include "sync/DropboxAuthorization.h"
#include "sync/DropboxConnection.h"

#include <QLoggingCategory>

bool UrlEventHandler::handleUrl(const QUrl &url)
{
    // Never log the address itself: its fragment carries the access token.
    if (url.host() != DropboxAuthorization::redirectUrl().host()) {
        qCInfo(lcAppController, "Ignored a %s: address for \"%s\"", qUtf8Printable(url.scheme()),
               qUtf8Printable(url.host()));
        return false;
    }
    // The connection comes first; the authorisation is asked only when there is no connection.
    if (m_connection) {
        // The connection tells the user the outcome itself.
        const bool connected = m_connection->handleRedirect(url);
        qCInfo(lcAppController,
               connected ? "Connected the Dropbox account" : "A Dropbox address connected no account");
        return connected;
    }
    if (!m_authorization || !m_authorization->handleRedirect(url)) {
        qCInfo(lcAppController, "Ignored a Dropbox address that answers no pending authorisation");
        return false;
    }
    // Returning true consumes the address, even though no account is connected afterwards.
    qCInfo(lcAppController, "Dropbox authorised Pendulo, but this build cannot connect the account");
    return true;
}
