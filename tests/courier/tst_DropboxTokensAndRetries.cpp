// The service's credentials and retries through its real process: the code exchange of the
// authorisation, access tokens renewed with the refresh token, a refused refresh token, and requests
// Dropbox turns away for the moment (429, 503). A second of waiting lasts a millisecond here.

#include "FakeDropboxServer.h"
#include "courier/protocol/CloudCourierConnection.h"

#include <QCryptographicHash>
#include <QTest>
#include <QUrlQuery>

namespace {

const QString Account = QStringLiteral("dbid:AAH4f99T0taONIb-OurWxbNQ6ywGRopQngc");
const QString AppKey = QStringLiteral("abcdefghijklmno");
// 52 characters, within the 43 to 128 that PKCE allows for a code verifier.
const QString Verifier = QStringLiteral("verifier-0123456789-0123456789-0123456789-0123456789");
// The redirect is optional at authorisation; rows without it act as a code the user copies by
// hand.
const QString Redirect = QStringLiteral("penduloapp://dropbox");
// The upper bound for any single awaited reply, kept well above the retry waits that init scales
// down.
constexpr int ReplyTimeoutMs = 15000;

// Turns a callback API into a blocking call: start gets a callback that stores each reply, the
// event loop spins until one arrives, and the first reply is returned. The list is held by a
// shared_ptr because the connection may keep the callback after this returns; a missing reply
// aborts the whole test run through qFatal.
template <typename Reply, typename Start> Reply await(Start start)
{
    auto received = std::make_shared<QList<Reply>>();
    start([received](const Reply &reply) { received->append(reply); });
    if (!QTest::qWaitFor([&] { return !received->isEmpty(); }, ReplyTimeoutMs))
        qFatal("No reply within %d ms", ReplyTimeoutMs);
    return received->first();
}

// Builds the address a client would open, with a PKCE S256 challenge: the unpadded base64url
// SHA-256 of the verifier. The server later checks the verifier sent with the code against this
// challenge, which is what the 'other verifier' row relies on.
QString authorizationUrl(const QString &verifier, const std::optional<QString> &redirect)
{
    const QByteArray challenge =
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), AppKey);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    // Without a redirect, the code is not sent back to an address.
    if (redirect)
        query.addQueryItem(QStringLiteral("redirect_uri"), *redirect);
    query.addQueryItem(QStringLiteral("state"), QStringLiteral("s1"));
    QUrl url(QStringLiteral("https://www.dropbox.com/oauth2/authorize"));
    url.setQuery(query);
    return url.toString();
}

// Takes the code parameter from the address the fake server redirected to; when no redirect was
// given, callers use the server's answer as the code itself.
QString codeOf(const QString &returned)
{
    return QUrlQuery(QUrl(returned)).queryItemValue(QStringLiteral("code"));
}

} // namespace

class TestDropboxTokensAndRetries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void codeExchange_data();
    void codeExchange();
    void expiredAccessTokenIsRenewedOnce();
    void accessTokenIsRenewedBeforeItExpires();
    void refusedRefreshTokenEndsTheAuthorization();
    void longLivedTokenIsNeverRenewed();
    void transientAnswersAreRetried_data();
    void transientAnswersAreRetried();

private:
    // A connection whose credentials changes are collected in m_updates.
    CloudCourierConnection *connect(const std::optional<QString> &token = std::nullopt,
                                    const std::optional<QString> &refreshToken = std::nullopt,
                                    const std::optional<QDateTime> &expiry = std::nullopt);
    // Tokens from a full authorisation on a connection of their own.
    ExchangeCodeReply authorizedTokens();

    // Created fresh for each test in init, so tokens, requests and forced failures don't carry
    // over from one test to the next.
    std::unique_ptr<FakeDropboxServer> m_server;
    std::unique_ptr<CloudCourierConnection> m_connection;
    // Every credentials change the connection reported through its handler, in order; cleared in
    // init.
    QList<CredentialsUpdate> m_updates;
};

void TestDropboxTokensAndRetries::init()
{
    m_server = std::make_unique<FakeDropboxServer>();
    QVERIFY(m_server->start());
    m_server->exportEnvironment();
    m_server->setAppCredentials(AppKey, QStringLiteral("secretsecretsec"));
    m_server->addAccount(Account, QStringLiteral("Franz Ferdinand (Personal)"));
    // Must match the key given to the server; codeExchange checks it as client_id in the token
    // request body.
    qputenv("PENDULO_DROPBOX_APP_KEY", AppKey.toUtf8());
    qputenv("PENDULO_COURIER_RETRY_MS_PER_SECOND", "1");
    m_updates.clear();
}

void TestDropboxTokensAndRetries::cleanup()
{
    // The connection goes first, so it is gone before the server it talks to stops.
    m_connection.reset();
    m_server.reset();
}

CloudCourierConnection *TestDropboxTokensAndRetries::connect(const std::optional<QString> &token,
                                                             const std::optional<QString> &refreshToken,
                                                             const std::optional<QDateTime> &expiry)
{
    // Replaces any earlier connection; the handler is set before syncInitWithSyncRoot, so nothing
    // reported from then on is missed.
    m_connection = std::make_unique<CloudCourierConnection>();
    m_connection->setCredentialsHandler(
        [this](const CredentialsUpdate &update) { m_updates.append(update); });
    m_connection->syncInitWithSyncRoot(QStringLiteral("sync"), token, refreshToken, expiry);
    return m_connection.get();
}

// Uses a local connection with no credentials handler, so the exchange adds nothing to m_updates
// and leaves m_connection alone.
ExchangeCodeReply TestDropboxTokensAndRetries::authorizedTokens()
{
    CloudCourierConnection connection;
    connection.syncInitWithSyncRoot(QStringLiteral("sync"), std::nullopt);
    const QString code = codeOf(m_server->authorize(authorizationUrl(Verifier, Redirect), Account));
    return await<ExchangeCodeReply>(
        [&](auto done) { connection.exchangeCode(code, Verifier, Redirect, done); });
}

// The authorisation always uses Verifier, so 'forged' fails the PKCE check; in 'redirect differs'
// the authorisation has a redirect but the exchange has none.
void TestDropboxTokensAndRetries::codeExchange_data()
{
    QTest::addColumn<QString>("verifier");
    QTest::addColumn<bool>("withRedirect");
    QTest::addColumn<bool>("exchangeRedirect");
    QTest::addColumn<QString>("error");
    QTest::newRow("returned to Pendulo") << Verifier << true << true << "";
    QTest::newRow("pasted code") << Verifier << false << false << "";
    QTest::newRow("other verifier") << QStringLiteral("forged") << true << true
                                    << "Dropbox refused the authorisation: invalid code verifier";
    QTest::newRow("redirect differs")
        << Verifier << true << false << "Dropbox refused the authorisation: redirect_uri mismatch";
}

void TestDropboxTokensAndRetries::codeExchange()
{
    QFETCH(QString, verifier);
    QFETCH(bool, withRedirect);
    QFETCH(bool, exchangeRedirect);
    QFETCH(QString, error);
    // With no redirect, the fake server's reply is the code itself, as a user would paste it.
    const std::optional<QString> redirect = withRedirect ? std::optional(Redirect) : std::nullopt;
    const QString returned = m_server->authorize(authorizationUrl(Verifier, redirect), Account);
    const QString code = withRedirect ? codeOf(returned) : returned;
    QVERIFY(!code.isEmpty());

    CloudCourierConnection *courier = connect();
    const auto exchanged = await<ExchangeCodeReply>([&](auto done) {
        courier->exchangeCode(code, verifier, exchangeRedirect ? std::optional(Redirect) : std::nullopt,
                              done);
    });
    QCOMPARE(exchanged.error.value_or(QString()), error);
    // The last token request must carry the app key and the authorization_code grant, whether or
    // not the exchange succeeded.
    const FakeDropboxServer::Request request =
        m_server->requestsFor(QStringLiteral("oauth2/token")).constLast();
    QVERIFY(request.body.contains("client_id=" + AppKey.toUtf8()));
    QVERIFY(request.body.contains("grant_type=authorization_code"));
    if (!error.isEmpty()) {
        // A refused exchange yields neither token.
        QVERIFY(!exchanged.accessToken && !exchanged.refreshToken);
        return;
    }
    QCOMPARE(exchanged.accessToken, m_server->lastIssuedAccessToken());
    QCOMPARE(exchanged.refreshToken, m_server->lastIssuedRefreshToken());
    QCOMPARE(exchanged.accountId, Account);
    QVERIFY(exchanged.expiresAt);
    // The expiry must be about 14400 s (four hours) from now; 60 s of slack covers the time the
    // test has taken.
    QVERIFY(qAbs(QDateTime::currentDateTimeUtc().secsTo(*exchanged.expiresAt) - 14400) < 60);

    // The service keeps the tokens for the calls that follow; a code is good only once.
    const auto account = await<AccountInfoReply>([&](auto done) { courier->getAccountInfoWithReply(done); });
    QCOMPARE(account.accountId, Account);
    // The same code and verifier again, with the redirect used at authorisation, so reuse of the
    // code is the only reason left to refuse.
    const auto again =
        await<ExchangeCodeReply>([&](auto done) { courier->exchangeCode(code, verifier, redirect, done); });
    QVERIFY(again.error);
}

void TestDropboxTokensAndRetries::expiredAccessTokenIsRenewedOnce()
{
    // The tokens come from a full authorisation, so a refresh token is there to renew with.
    const ExchangeCodeReply tokens = authorizedTokens();
    QVERIFY(tokens.refreshToken);
    CloudCourierConnection *courier = connect(tokens.accessToken, tokens.refreshToken, tokens.expiresAt);
    QCOMPARE(await<AccountInfoReply>([&](auto done) { courier->getAccountInfoWithReply(done); }).accountId,
             Account);
    // A valid token needs no renewal, so no credentials change is reported.
    QVERIFY(m_updates.isEmpty());

    // Dropbox says the token expired in the middle of the session: renewed, and the request goes again.
    m_server->expireIssuedAccessTokens();
    // Cleared so that the counts below cover only the request made after expiry.
    m_server->clearRequests();
    const auto reply = await<AccountInfoReply>([&](auto done) { courier->getAccountInfoWithReply(done); });
    QCOMPARE(reply.accountId, Account);
    QVERIFY(!reply.error);
    // One refresh and two account requests: the one refused as expired and its repeat with the new
    // token.
    QCOMPARE(m_server->requestsFor(QStringLiteral("oauth2/token")).size(), 1);
    QCOMPARE(m_server->requestsFor(QStringLiteral("users/get_current_account")).size(), 2);
    QCOMPARE(m_updates.size(), 1);
    QCOMPARE(m_updates.first().accessToken, m_server->lastIssuedAccessToken());
    QVERIFY(m_updates.first().expiresAt);
    QVERIFY(!m_updates.first().authorizationRefused);
    // The reported token is the one the server just issued, and the server still accepts it.
    QVERIFY(m_server->isTokenValid(*m_updates.first().accessToken));

    // A renewed token that Dropbox still calls expired is not renewed in a loop.
    m_server->setAccessTokenLifetime(14400);
    // Two forced 401s in a row: the first triggers one renewal, and the second hits the repeat; a
    // loop would show more than one token request below.
    m_server->answerNextRequest(
        QStringLiteral("users/get_current_account"), 401,
        R"({"error_summary": "expired_access_token/.", "error": {".tag": "expired_access_token"}})");
    m_server->answerNextRequest(
        QStringLiteral("users/get_current_account"), 401,
        R"({"error_summary": "expired_access_token/.", "error": {".tag": "expired_access_token"}})");
    m_server->clearRequests();
    const auto twice = await<AccountInfoReply>([&](auto done) { courier->getAccountInfoWithReply(done); });
    QVERIFY2(twice.error && twice.error->startsWith("Dropbox access revoked or access token expired (401)"),
             qPrintable(twice.error.value_or("(none)")));
    // Only one refresh in this round, so the second expired answer went back as the error.
    QCOMPARE(m_server->requestsFor(QStringLiteral("oauth2/token")).size(), 1);
}

void TestDropboxTokensAndRetries::accessTokenIsRenewedBeforeItExpires()
{
    const ExchangeCodeReply tokens = authorizedTokens();
    // Two minutes left: within the margin, so the service renews before it sends anything.
    CloudCourierConnection *courier =
        connect(tokens.accessToken, tokens.refreshToken, QDateTime::currentDateTimeUtc().addSecs(120));
    m_server->clearRequests();
    const auto reply = await<AccountInfoReply>([&](auto done) { courier->getAccountInfoWithReply(done); });
    QCOMPARE(reply.accountId, Account);
    const QList<FakeDropboxServer::Request> requests = m_server->requests();
    // Exactly two requests: the refresh grant first, then the account request with the new bearer
    // token, so the old token is never tried.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].route, QStringLiteral("oauth2/token"));
    QVERIFY(requests[0].body.contains("grant_type=refresh_token"));
    QCOMPARE(requests[1].headers.value("authorization"),
             "Bearer " + m_server->lastIssuedAccessToken().toUtf8());
    // The renewal is reported once through the handler.
    QCOMPARE(m_updates.size(), 1);
}

void TestDropboxTokensAndRetries::refusedRefreshTokenEndsTheAuthorization()
{
    const ExchangeCodeReply tokens = authorizedTokens();
    CloudCourierConnection *courier = connect(tokens.accessToken, tokens.refreshToken, tokens.expiresAt);
    // With the refresh token revoked and the access tokens expired, the first request must fail
    // and its renewal must be refused.
    m_server->revokeRefreshToken(*tokens.refreshToken);
    m_server->expireIssuedAccessTokens();

    const auto reply =
        await<ChangesReply>([&](auto done) { courier->syncGetChangesForCursor(std::nullopt, done); });
    QCOMPARE(reply.error,
             QStringLiteral("Dropbox no longer accepts Pendulo's access to this account. Connect with "
                            "Dropbox again in the preferences."));
    // A single update marks the authorisation refused and carries no access token.
    QCOMPARE(m_updates.size(), 1);
    QVERIFY(m_updates.first().authorizationRefused);
    QVERIFY(!m_updates.first().accessToken);

    // Nothing more goes to Dropbox for this account.
    m_server->clearRequests();
    const auto later = await<AccountInfoReply>([&](auto done) { courier->getAccountInfoWithReply(done); });
    QVERIFY(later.error);
    // The later call fails without any request reaching the server.
    QVERIFY(m_server->requests().isEmpty());
}

void TestDropboxTokensAndRetries::longLivedTokenIsNeverRenewed()
{
    // The token has no refresh token and has already expired; the connection gets no refresh token
    // or expiry either, so nothing can renew it and the 401 goes back as the error.
    m_server->addToken(QStringLiteral("long-lived"), Account);
    m_server->expireToken(QStringLiteral("long-lived"));
    CloudCourierConnection *courier = connect(QStringLiteral("long-lived"));
    const auto reply = await<AccountInfoReply>([&](auto done) { courier->getAccountInfoWithReply(done); });
    QVERIFY2(reply.error && reply.error->startsWith("Dropbox access revoked or access token expired (401)"),
             qPrintable(reply.error.value_or("(none)")));
    QVERIFY(m_server->requestsFor(QStringLiteral("oauth2/token")).isEmpty());
    QVERIFY(m_updates.isEmpty());
}

// Each row gives the failure kind, how many requests fail before success, the retry hint in
// seconds and where the server puts it, how many list_folder requests reach the server, and the
// error (empty for success). Two failures give three requests and success, while three failures
// give three requests and the error.
void TestDropboxTokensAndRetries::transientAnswersAreRetried_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("retryAfter");
    QTest::addColumn<bool>("inHeader");
    QTest::addColumn<bool>("inBody");
    QTest::addColumn<int>("requestsSent");
    QTest::addColumn<QString>("error");
    const int limited = int(FakeDropboxServer::Failure::RateLimited);
    const int unavailable = int(FakeDropboxServer::Failure::ServiceUnavailable);
    QTest::newRow("429, Retry-After header") << limited << 1 << 5 << true << false << 2 << "";
    QTest::newRow("429, retry_after in the body") << limited << 1 << 5 << false << true << 2 << "";
    // With no hint, the request is still repeated.
    QTest::newRow("429 twice, no hint") << limited << 2 << 0 << false << false << 3 << "";
    QTest::newRow("503 twice") << unavailable << 2 << 0 << false << false << 3 << "";
    // The hint is given in both the header and the body.
    QTest::newRow("429 on every try") << limited << 3 << 30 << true << true << 3
                                      << "Dropbox asked to wait 30 seconds before more requests (too many "
                                         "requests). Please sync again later.";
    // The expected two requests fit a two-minute cap on the total wait: one 70 s wait is taken,
    // and a second would make 140 s.
    QTest::newRow("waits beyond two minutes") << limited << 3 << 70 << true << false << 2
                                              << "Dropbox asked to wait 70 seconds before more requests (too "
                                                 "many requests). Please sync again later.";
}

void TestDropboxTokensAndRetries::transientAnswersAreRetried()
{
    QFETCH(int, failure);
    QFETCH(int, count);
    QFETCH(int, retryAfter);
    QFETCH(bool, inHeader);
    QFETCH(bool, inBody);
    QFETCH(int, requestsSent);
    QFETCH(QString, error);
    // A plain token with no refresh token, so no renewal mixes into the request counts.
    m_server->addToken(QStringLiteral("token"), Account);
    // One file under the sync root, which a successful listing returns as its single entry.
    m_server->putFile(Account, QStringLiteral("/sync/2016-03.json"), "[]");
    m_server->setRetryAfter(retryAfter, inHeader, inBody);
    // Only files/list_folder fails, count times in a row.
    m_server->failNextRequests(FakeDropboxServer::Failure(failure), count,
                               QStringLiteral("files/list_folder"));

    CloudCourierConnection *courier = connect(QStringLiteral("token"));
    const auto reply =
        await<ChangesReply>([&](auto done) { courier->syncGetChangesForCursor(std::nullopt, done); });
    QCOMPARE(reply.error.value_or(QString()), error);
    QCOMPARE(m_server->requestsFor(QStringLiteral("files/list_folder")).size(), requestsSent);
    if (error.isEmpty())
        QCOMPARE(reply.entries.value_or(QJsonArray()).size(), 1);
}

QTEST_GUILESS_MAIN(TestDropboxTokensAndRetries)
#include "tst_DropboxTokensAndRetries.moc"
