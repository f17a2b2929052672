/*
 * Turns a returned Dropbox address into a connected account. The authorisation object checks the
 * address and hands back the code, a code exchange owned here trades it for tokens, and the result
 * becomes a desktop notification.
 */
#include "sync/DropboxConnection.h"

#include "sync/DropboxAuthorization.h"
#include "sync/DropboxCodeExchange.h"

#include "platform/Notifications.h"

#include <QCoreApplication>

DropboxConnection::DropboxConnection(DropboxAuthorization &authorization, PdSettings &settings,
                                     Keychain &keychain, Notifications &notifications)
    : m_authorization(authorization)
    , m_settings(settings)
    , m_keychain(keychain)
    , m_notifications(notifications)
{}

DropboxConnection::~DropboxConnection() = default;

bool DropboxConnection::handleRedirect(const QUrl &url)
{
    const std::optional<DropboxAuthorizationCode> code = m_authorization.handleRedirect(url);
    if (!code)
        return false;
    // A redirect that arrives while an exchange is running replaces it, and the unique_ptr
    // destroys the earlier exchange.
    m_exchange = std::make_unique<DropboxCodeExchange>(m_settings, m_keychain);
    m_exchange->start(*code, [this](const std::optional<QString> &error) {
        // Releasing first leaves m_exchange null, so isConnecting() is already false when the
        // notification shows.
        m_exchange.release()->deleteLater(); // this call runs inside the exchange's own event
        if (error)
            m_notifications.show(
                QStringLiteral("Dropbox"),
                QCoreApplication::translate("DropboxConnection", "Could not connect with Dropbox: %1")
                    .arg(*error));
        else
            m_notifications.show(QStringLiteral("Dropbox"),
                                 QCoreApplication::translate("DropboxConnection", "Connected with Dropbox"));
    });
    return true;
}
