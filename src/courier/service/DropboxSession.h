#pragma once

#include "courier/protocol/CloudCourierProtocol.h"
#include "courier/service/DropboxRetryPolicy.h"
#include "courier/service/HttpEndpoint.h"

#include <QDateTime>
#include <QObject>
#include <QSharedPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFile;

// The credentials of one connection and the sending of its requests. A request that needs the account
// carries the bearer header; with a refresh token, the access token is renewed at Dropbox's token
// endpoint shortly before it expires and once more when Dropbox answers "expired_access_token", and the
// request then goes again. A refresh token Dropbox refuses ends the authorisation: every later request
// fails with `authorizationRefusedMessage` until new credentials come. Requests turned away for the
// moment (429, 503) are sent again as the retry policy allows.
//
// What changed in the credentials (a new access token, or the refusal) is kept until the service passes
// it on to Pendulo with the next reply (`takeCredentialsUpdate`).
class DropboxSession : public QObject
{
    Q_OBJECT

public:
    enum class Auth
    {
        Bearer, // the request acts for the account
        None,   // the request authenticates itself (or not at all)
    };

    // `api` is the endpoint whose "../oauth2/token" is the token endpoint.
    DropboxSession(HttpEndpoint &api, const QString &appKey, const DropboxRetryPolicy &policy,
                   QObject *parent = nullptr);

    void setCredentials(const std::optional<QString> &accessToken, const std::optional<QString> &refreshToken,
                        const std::optional<QDateTime> &expiresAt);
    std::optional<QString> accessToken() const { return m_accessToken; }
    std::optional<QString> refreshToken() const { return m_refreshToken; }
    std::optional<QDateTime> expiresAt() const { return m_expiresAt; }
    // The access token after a successful token upgrade (which gives a long-lived token).
    void setAccessToken(const QString &token);

    // "now" of the expiry checks; the system's UTC time unless replaced.
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

    // Sends a POST. With a `target`, a successful response's body goes into that file (emptied before
    // every try).
    void send(HttpEndpoint &endpoint, const QString &path, const HttpHeaders &headers, const QByteArray &body,
              Auth auth, HttpEndpoint::Completion done, QSharedPointer<QFile> target = {});

    // Trades an authorisation code for tokens, which this session keeps on success.
    void exchangeCode(const QString &code, const QString &codeVerifier,
                      const std::optional<QString> &redirectUri,
                      std::function<void(const ExchangeCodeReply &)> reply);

    // What changed since the last call, which it forgets.
    CredentialsUpdate takeCredentialsUpdate();

    static QString authorizationRefusedMessage();
    static QString tokenPath() { return QStringLiteral("../oauth2/token"); }
    // Renew this long before the access token expires.
    static constexpr int RefreshMarginSeconds = 300;

private:
    struct Request;
    using RefreshDone = std::function<void(const std::optional<HttpResult> &failure)>;

    void start(const std::shared_ptr<Request> &request);
    void dispatch(const std::shared_ptr<Request> &request);
    void handleResult(const std::shared_ptr<Request> &request, const HttpResult &result);
    bool needsRefresh() const;
    void refresh(RefreshDone done);
    void finishRefresh(const HttpResult &result);
    HttpResult refusedResult() const;
    void postForm(const QList<std::pair<QString, QString>> &fields, HttpEndpoint::Completion done);

    HttpEndpoint &m_api;
    QString m_appKey;
    DropboxRetryPolicy m_policy;
    std::function<QDateTime()> m_now;

    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    std::optional<QDateTime> m_expiresAt;
    bool m_refused = false;
    CredentialsUpdate m_update;
    std::vector<RefreshDone> m_refreshWaiters; // non-empty while a refresh is under way
};
