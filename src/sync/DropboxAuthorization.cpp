/*
 * Runs the browser half of Dropbox's authorisation code flow with PKCE. authorizationUrl() keeps a
 * new state, verifier and way back, and sends the page only the state and the verifier's SHA-256
 * challenge. handleRedirect() or takePastedCode() then checks an answer against that pending
 * request, returns the code with the verifier and clears the pair so it serves only once.
 */
#include "sync/DropboxAuthorization.h"
#include "platform/Logging.h"

#include "courier/protocol/DropboxConfig.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <array>

namespace {

const QString RedirectScheme = QStringLiteral("penduloapp");
const QString RedirectHost = QStringLiteral("dropbox");

// URL-safe Base64 ('-' and '_' in place of '+' and '/') with the '=' padding left off, so the
// value goes into a query unchanged.
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

DropboxAuthorization::DropboxAuthorization()
    : DropboxAuthorization(QUrl(QStringLiteral(PENDULO_DROPBOX_AUTHORIZE_URL)), DropboxConfig::appKey())
{}

DropboxAuthorization::DropboxAuthorization(const QUrl &authorizePage, const QString &appKey)
    : m_authorizePage(authorizePage)
    , m_appKey(appKey)
{}

QUrl DropboxAuthorization::redirectUrl()
{
    return QUrl(RedirectScheme + QStringLiteral("://") + RedirectHost);
}

QString DropboxAuthorization::missingAppKeyMessage()
{
    return QCoreApplication::translate(
        "DropboxAuthorization",
        "This build of Pendulo has no Dropbox application key, so it cannot connect to "
        "Dropbox.");
}

std::optional<QUrl> DropboxAuthorization::authorizationUrl(PdError *error, Return back)
{
    // This is checked before anything is replaced, so a failing call leaves an earlier pending
    // request usable.
    if (m_appKey.isEmpty()) {
        if (error)
            *error = PdError::make(QStringLiteral("PdDropboxAuthorization"), 1, missingAppKeyMessage());
        return std::nullopt;
    }
    m_pendingState = newState();
    m_pendingVerifier = newCodeVerifier();
    m_pendingReturn = back;
    // Only Return::ToPendulo sends a redirect_uri; without one the page shows the code for
    // pasting.
    return buildAuthorizationUrl(m_authorizePage, m_appKey, m_pendingState, codeChallenge(m_pendingVerifier),
                                 back == Return::ToPendulo ? std::optional(redirectUrl()) : std::nullopt);
}

std::optional<DropboxAuthorizationCode> DropboxAuthorization::handleRedirect(const QUrl &url)
{
    // If the request was meant for pasting, or no verifier is pending (none asked for yet, or
    // already answered), every address fails before it is parsed.
    const std::optional<QString> code = m_pendingReturn == Return::ToPendulo && !m_pendingVerifier.isEmpty()
                                            ? parseRedirect(url, m_pendingState)
                                            : std::nullopt;
    if (!code) {
        qCWarning(lcSync) << "Ignoring a returned Dropbox address that does not answer our request";
        return std::nullopt;
    }
    // The redirect URI goes along with the code because it is the same address
    // buildAuthorizationUrl() put in the request.
    DropboxAuthorizationCode result{*code, m_pendingVerifier, redirectUrl().toString()};
    // Clearing both ends the request: if the same address arrives again, it meets an empty
    // verifier and is ignored.
    m_pendingState.clear();
    m_pendingVerifier.clear();
    return result;
}

std::optional<DropboxAuthorizationCode> DropboxAuthorization::takePastedCode(const QString &code)
{
    if (m_pendingReturn != Return::PastedCode || m_pendingVerifier.isEmpty() || code.trimmed().isEmpty())
        return std::nullopt;
    DropboxAuthorizationCode result{code.trimmed(), m_pendingVerifier, std::nullopt};
    m_pendingState.clear();
    m_pendingVerifier.clear();
    return result;
}

QUrl DropboxAuthorization::buildAuthorizationUrl(const QUrl &authorizePage, const QString &appKey,
                                                 const QString &state, const QString &codeChallenge,
                                                 const std::optional<QUrl> &redirect)
{
    QUrlQuery query(authorizePage);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("client_id"), appKey);
    if (redirect)
        query.addQueryItem(QStringLiteral("redirect_uri"), redirect->toString());
    query.addQueryItem(QStringLiteral("state"), state);
    query.addQueryItem(QStringLiteral("token_access_type"), QStringLiteral("offline"));
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    QUrl url = authorizePage;
    url.setQuery(query);
    return url;
}

std::optional<QString> DropboxAuthorization::parseRedirect(const QUrl &url, const QString &expectedState)
{
    // An empty expected state means nothing is pending; without this check, an address with no
    // state item would match it, because a missing item reads as empty.
    if (url.scheme() != RedirectScheme || url.host() != RedirectHost || expectedState.isEmpty())
        return std::nullopt;
    const QUrlQuery query(url);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty() || query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != expectedState)
        return std::nullopt;
    return code;
}

QString DropboxAuthorization::newState()
{
    // Eight 32-bit words make 32 bytes; their Base64 is 44 characters ending in one '=', which
    // base64Url drops, leaving 43.
    std::array<quint32, 8> words; // 256 bits
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return base64Url(QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words)));
}

QString DropboxAuthorization::codeChallenge(const QString &verifier)
{
    // The verifier is URL-safe Base64, so Latin-1 keeps its bytes; the 32-byte digest again
    // encodes to 43 characters.
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}
