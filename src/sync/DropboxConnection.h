#pragma once

#include <QUrl>

#include <memory>

class DropboxAuthorization;
class DropboxCodeExchange;
class Keychain;
class Notifications;
class PdSettings;

// Finishes connecting a Dropbox account when the browser hands back the address Dropbox redirected to.
// The application shell passes every "penduloapp://dropbox?..." address it receives to handleRedirect().
class DropboxConnection
{
public:
    // All four must outlive this object. `authorization` is the one whose address the user opened.
    DropboxConnection(DropboxAuthorization &authorization, PdSettings &settings, Keychain &keychain,
                      Notifications &notifications);
    ~DropboxConnection();

    // An address that answers our pending request has its code exchanged for tokens by the Dropbox
    // service in the background; the account is then connected (tokens in the keychain, account in the
    // settings) and the user told "Connected with Dropbox", or why it failed. Returns whether the
    // address answered our request; any other address is ignored.
    bool handleRedirect(const QUrl &url);
    // Whether an exchange is under way.
    bool isConnecting() const { return m_exchange != nullptr; }

private:
    DropboxAuthorization &m_authorization;
    PdSettings &m_settings;
    Keychain &m_keychain;
    Notifications &m_notifications;
    std::unique_ptr<DropboxCodeExchange> m_exchange;
};
