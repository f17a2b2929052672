#pragma once

#include "core/PdError.h"

#include <QString>
#include <QUrl>

#include <optional>

// What Dropbox hands back when the user allows Pendulo access to their account: a one-time code, and
// what the exchange of that code for tokens needs besides: the verifier whose challenge the
// authorisation page got, and the return address the page was given (none when the user pastes the
// code).
struct DropboxAuthorizationCode
{
    QString code;
    QString codeVerifier;
    std::optional<QString> redirectUri;

    bool operator==(const DropboxAuthorizationCode &) const = default;
};

// Connecting a Dropbox account with the authorisation code flow and PKCE: the address of Dropbox's
// authorisation page, which the user opens in the web browser, asks for a code
// ("token_access_type=offline", so that the exchange also gives a refresh token) with the S256 challenge
// of a new random verifier, and the browser comes back to "penduloapp://dropbox?code=...&state=...".
// Each request carries a new random "state" value; only a returned address that carries it back is
// accepted, once, so that an address made up elsewhere can never connect an account. The verifier never
// leaves this object until the code is exchanged.
class DropboxAuthorization
{
public:
    // The build's authorisation page and application key (PENDULO_DROPBOX_APP_KEY replaces the key).
    DropboxAuthorization();
    DropboxAuthorization(const QUrl &authorizePage, const QString &appKey);

    static QUrl redirectUrl(); // "penduloapp://dropbox"
    static QString missingAppKeyMessage();

    enum class Return
    {
        ToPendulo, // the browser comes back to redirectUrl()
        PastedCode // the page shows the code, which the user pastes (no return address)
    };

    // A new authorisation address with a new state and verifier, which replace the previous ones. Fails
    // when the build has no application key.
    std::optional<QUrl> authorizationUrl(PdError *error = nullptr, Return back = Return::ToPendulo);
    // The state value of the last request; empty before the first one and after it has been answered.
    QString pendingState() const { return m_pendingState; }

    // The code of a returned address that answers the pending request, which it ends. Any other address
    // gives nothing and leaves the request pending.
    std::optional<DropboxAuthorizationCode> handleRedirect(const QUrl &url);
    // A code the user pasted, for a request made with Return::PastedCode; ends the request.
    std::optional<DropboxAuthorizationCode> takePastedCode(const QString &code);

    // The authorisation page's address for the key, state and challenge, with the return address when
    // there is one.
    static QUrl buildAuthorizationUrl(const QUrl &authorizePage, const QString &appKey, const QString &state,
                                      const QString &codeChallenge, const std::optional<QUrl> &redirect);
    // The code of a returned address: our scheme and host, a non-empty "code" and the expected state in
    // its query. Nothing for anything else (also for an answer that says the user refused).
    static std::optional<QString> parseRedirect(const QUrl &url, const QString &expectedState);
    // A random, unguessable value of 43 URL-safe characters (used for the state and the verifier).
    static QString newState();
    static QString newCodeVerifier() { return newState(); }
    // BASE64URL(SHA-256(verifier)) without padding.
    static QString codeChallenge(const QString &verifier);

private:
    QUrl m_authorizePage;
    QString m_appKey;
    QString m_pendingState;
    QString m_pendingVerifier;
    Return m_pendingReturn = Return::ToPendulo;
};
