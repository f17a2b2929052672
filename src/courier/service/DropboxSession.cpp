/*
 * Sends a connection's requests with its current credentials and renews the access token at
 * Dropbox's token endpoint when needed. send wraps each call in a shared Request; start fails it
 * at once after a refusal or first waits for a renewal; dispatch adds the bearer header and posts;
 * handleResult renews once after an expiry answer, schedules a retry, or calls done. Concurrent
 * renewals share one token request through m_refreshWaiters, and finishRefresh records what
 * changed in m_update until takeCredentialsUpdate hands it out.
 */
#include "courier/service/DropboxSession.h"
#include "courier/protocol/CourierLogging.h"

#include "courier/protocol/DropboxConfig.h"
#include "courier/service/DropboxJson.h"

#include <QFile>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

struct DropboxSession::Request
{
    HttpEndpoint *endpoint = nullptr;
    QString path;
    HttpHeaders headers;
    QByteArray body;
    Auth auth = Auth::Bearer;
    HttpEndpoint::Completion done;
    QSharedPointer<QFile> target;
    // Answers received so far, counted before the retry policy is asked; waitedSeconds adds up the
    // scheduled waits against the policy's budget.
    int tries = 0;
    int waitedSeconds = 0;
    // Limits the renewal after an expired_access_token answer to one per request, so a token
    // Dropbox keeps calling expired does not loop.
    bool refreshedAfterExpiry = false;
};

namespace {

// Dropbox gives the error either as a plain string or as an object whose .tag names it; anything
// else gives an empty tag.
QString errorTag(const QByteArray &body)
{
    const QJsonValue error = DropboxJson::objectFromBody(body).value(QLatin1String("error"));
    return error.isString() ? error.toString() : error.toObject().value(QLatin1String(".tag")).toString();
}

// The token endpoint's own errors: {"error": "invalid_grant", "error_description": "..."}.
QString tokenErrorText(const HttpResult &result)
{
    const QJsonObject body = DropboxJson::objectFromBody(result.body);
    const QString description = body.value(QLatin1String("error_description")).toString();
    const QString error = body.value(QLatin1String("error")).toString();
    if (!description.isEmpty())
        return description;
    if (!error.isEmpty())
        return error;
    return DropboxJson::errorMessage(result);
}

struct Tokens
{
    QString accessToken;
    std::optional<QString> refreshToken;
    std::optional<QDateTime> expiresAt;
    std::optional<QString> accountId;
};

// expires_in is relative, so it is added to now: 14400 gives an expiry four hours after the answer
// arrived.
std::optional<Tokens> tokensFromBody(const QByteArray &body, const QDateTime &now)
{
    bool isObject = false;
    const QJsonObject object = DropboxJson::objectFromBody(body, &isObject);
    const QString token = object.value(QLatin1String("access_token")).toString();
    const QString type = object.value(QLatin1String("token_type")).toString();
    // A body that is not an object, lacks an access token, or names a token type other than bearer
    // (in any letter case) gives nothing.
    if (!isObject || token.isEmpty() || type.compare(QLatin1String("bearer"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    Tokens tokens;
    tokens.accessToken = token;
    const QString refresh = object.value(QLatin1String("refresh_token")).toString();
    // A renewal answer may omit refresh_token; leaving it unset lets finishRefresh keep the one it
    // has.
    if (!refresh.isEmpty())
        tokens.refreshToken = refresh;
    const QJsonValue expiresIn = object.value(QLatin1String("expires_in"));
    if (expiresIn.isDouble())
        tokens.expiresAt = now.addSecs(qint64(expiresIn.toDouble()));
    const QString account = object.value(QLatin1String("account_id")).toString();
    if (!account.isEmpty())
        tokens.accountId = account;
    return tokens;
}

} // namespace

DropboxSession::DropboxSession(HttpEndpoint &api, const QString &appKey, const DropboxRetryPolicy &policy,
                               QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_appKey(appKey)
    , m_policy(policy)
    , m_now([] { return QDateTime::currentDateTimeUtc(); })
{}

QString DropboxSession::authorizationRefusedMessage()
{
    return QStringLiteral("Dropbox no longer accepts Pendulo's access to this account. Connect with Dropbox "
                          "again in the preferences.");
}

void DropboxSession::setCredentials(const std::optional<QString> &accessToken,
                                    const std::optional<QString> &refreshToken,
                                    const std::optional<QDateTime> &expiresAt)
{
    m_accessToken = accessToken;
    m_refreshToken = refreshToken;
    // An expiry is kept only with a refresh token, as needsRefresh needs both; new credentials
    // also lift an earlier refusal, while m_update is left as it was.
    m_expiresAt = refreshToken ? expiresAt : std::nullopt;
    m_refused = false;
}

void DropboxSession::setAccessToken(const QString &token)
{
    m_accessToken = token;
}

CredentialsUpdate DropboxSession::takeCredentialsUpdate()
{
    return std::exchange(m_update, CredentialsUpdate{});
}

void DropboxSession::send(HttpEndpoint &endpoint, const QString &path, const HttpHeaders &headers,
                          const QByteArray &body, Auth auth, HttpEndpoint::Completion done,
                          QSharedPointer<QFile> target)
{
    auto request = std::make_shared<Request>();
    request->endpoint = &endpoint;
    request->path = path;
    request->headers = headers;
    request->body = body;
    request->auth = auth;
    request->done = std::move(done);
    request->target = std::move(target);
    start(request);
}

void DropboxSession::start(const std::shared_ptr<Request> &request)
{
    // After a refusal, bearer requests fail without reaching the network; the zero timer keeps
    // done from running inside send.
    if (request->auth == Auth::Bearer && m_refused) {
        QTimer::singleShot(0, this, [this, request] { request->done(refusedResult()); });
        return;
    }
    // Renews first when the token expires within RefreshMarginSeconds: with 300 s, a token that
    // expires in 299 s is renewed before this request goes.
    if (request->auth == Auth::Bearer && needsRefresh()) {
        refresh([this, request](const std::optional<HttpResult> &failure) {
            if (failure)
                request->done(*failure);
            else
                dispatch(request);
        });
        return;
    }
    dispatch(request);
}

void DropboxSession::dispatch(const std::shared_ptr<Request> &request)
{
    // Starts from the request's own headers on every try, so a resend after a renewal carries the
    // new token and never two Authorization headers.
    HttpHeaders headers = request->headers;
    if (request->auth == Auth::Bearer && m_accessToken)
        headers.emplaceBack(QByteArray("Authorization"),
                            QStringLiteral("Bearer %1").arg(*m_accessToken).toUtf8());
    auto done = [this, request](const HttpResult &result) { handleResult(request, result); };
    if (!request->target) {
        request->endpoint->post(request->path, headers, request->body, std::move(done));
        return;
    }
    // Empties the target before each try so a failed or retried download leaves no bytes of an
    // earlier response.
    request->target->resize(0);
    request->target->seek(0);
    request->endpoint->postToFile(request->path, headers, request->body, request->target, std::move(done));
}

void DropboxSession::handleResult(const std::shared_ptr<Request> &request, const HttpResult &result)
{
    ++request->tries;
    // Only a 401 whose error tag is expired_access_token, with a refresh token held, renews; other
    // 401s go on to the retry policy, which treats them as final.
    if (request->auth == Auth::Bearer && result.status == 401 && m_refreshToken &&
        !request->refreshedAfterExpiry && errorTag(result.body) == QLatin1String("expired_access_token")) {
        request->refreshedAfterExpiry = true;
        qCInfo(lcDropbox) << "The access token expired; renewing it";
        // On success the request goes straight to dispatch with the renewed token; a failed
        // renewal ends it with that failure.
        refresh([this, request](const std::optional<HttpResult> &failure) {
            if (failure)
                request->done(*failure);
            else
                dispatch(request);
        });
        return;
    }
    if (const std::optional<int> wait = m_policy.nextWait(result, request->tries, request->waitedSeconds)) {
        qCInfo(lcDropbox).noquote() << QStringLiteral("Dropbox answered %1 to %2; trying again in %3 s")
                                           .arg(result.status)
                                           .arg(request->path)
                                           .arg(*wait);
        request->waitedSeconds += *wait;
        QTimer::singleShot(*wait * m_policy.msPerSecond, this, [this, request] { dispatch(request); });
        return;
    }
    request->done(result);
}

bool DropboxSession::needsRefresh() const
{
    // True only with both a refresh token and an expiry, and when the expiry is at most
    // RefreshMarginSeconds away or already past.
    return m_refreshToken && m_expiresAt && m_now().secsTo(*m_expiresAt) <= RefreshMarginSeconds;
}

HttpResult DropboxSession::refusedResult() const
{
    HttpResult result;
    // A 401 with clientMessage set, so errorMessage shows the refusal text instead of a status
    // line.
    result.status = 401;
    result.clientMessage = authorizationRefusedMessage();
    return result;
}

void DropboxSession::postForm(const QList<std::pair<QString, QString>> &fields, HttpEndpoint::Completion done)
{
    QByteArrayList pairs;
    for (const auto &[name, value] : fields)
        pairs.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    const HttpHeaders headers{{"Content-Type", "application/x-www-form-urlencoded"}};
    // Goes straight to the endpoint: form posts carry no bearer header and are not retried by the
    // policy.
    m_api.post(tokenPath(), headers, pairs.join('&'), std::move(done));
}

void DropboxSession::refresh(RefreshDone done)
{
    m_refreshWaiters.push_back(std::move(done));
    // Only the first waiter sends the token request; later callers are answered by the same
    // finishRefresh.
    if (m_refreshWaiters.size() > 1)
        return; // joins the refresh under way
    postForm({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
              {QStringLiteral("refresh_token"), m_refreshToken.value_or(QString())},
              {QStringLiteral("client_id"), m_appKey}},
             [this](const HttpResult &result) { finishRefresh(result); });
}

void DropboxSession::finishRefresh(const HttpResult &result)
{
    std::optional<HttpResult> failure;
    // A successful status whose body is not a usable bearer token counts as a failure below.
    const std::optional<Tokens> tokens = result.success ? tokensFromBody(result.body, m_now()) : std::nullopt;
    if (tokens) {
        m_accessToken = tokens->accessToken;
        m_expiresAt = tokens->expiresAt;
        if (tokens->refreshToken)
            m_refreshToken = tokens->refreshToken;
        m_update.accessToken = m_accessToken;
        m_update.expiresAt = m_expiresAt;
        qCInfo(lcDropbox) << "Renewed the access token";
    } else if (result.status == 400 || result.status == 401) {
        qCWarning(lcDropbox).noquote() << "Dropbox refused the refresh token:" << tokenErrorText(result);
        m_refused = true;
        m_accessToken.reset();
        m_refreshToken.reset();
        m_expiresAt.reset();
        m_update = CredentialsUpdate{};
        m_update.authorizationRefused = true;
        failure = refusedResult();
    } else {
        // Other failures pass through as they are; a success with an unusable body gets its own
        // message so errorMessage does not describe a 200.
        failure = result;
        if (result.success)
            failure->clientMessage =
                QStringLiteral("Dropbox sent an invalid answer when the access token was "
                               "renewed");
    }
    // The list is swapped out before the calls, so a waiter that starts another renewal begins a
    // new round instead of being lost; an empty failure means the renewal worked.
    for (const RefreshDone &waiter : std::exchange(m_refreshWaiters, {}))
        waiter(failure);
}

void DropboxSession::exchangeCode(const QString &code, const QString &codeVerifier,
                                  const std::optional<QString> &redirectUri,
                                  std::function<void(const ExchangeCodeReply &)> reply)
{
    // Without an app key the exchange fails at once, still through a zero timer so reply never
    // runs inside the call.
    if (m_appKey.isEmpty()) {
        ExchangeCodeReply answer;
        answer.error = DropboxConfig::missingAppKeyMessage();
        QTimer::singleShot(0, this, [reply, answer] { reply(answer); });
        return;
    }
    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("client_id"), m_appKey},
        {QStringLiteral("code_verifier"), codeVerifier}};
    if (redirectUri)
        fields.append({QStringLiteral("redirect_uri"), *redirectUri});
    postForm(fields, [this, reply](const HttpResult &result) {
        ExchangeCodeReply answer;
        const std::optional<Tokens> tokens =
            result.success ? tokensFromBody(result.body, m_now()) : std::nullopt;
        // A refused exchange reports the token endpoint's own words; a success that does not parse
        // as bearer tokens reports an invalid answer.
        if (!result.success) {
            answer.error =
                QStringLiteral("Dropbox refused the authorisation: %1").arg(tokenErrorText(result));
        } else if (!tokens) {
            answer.error = QStringLiteral("Dropbox sent an invalid answer to the authorisation");
        } else {
            // setCredentials also clears any earlier refusal, and the reply carries the tokens as
            // the session now holds them, so an expiry without a refresh token comes back empty.
            setCredentials(tokens->accessToken, tokens->refreshToken, tokens->expiresAt);
            answer.accessToken = m_accessToken;
            answer.refreshToken = m_refreshToken;
            answer.expiresAt = m_expiresAt;
            answer.accountId = tokens->accountId;
        }
        reply(answer);
    });
}
