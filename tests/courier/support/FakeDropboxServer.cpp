/*
 * Runs an HTTP server on the loopback interface that imitates the Dropbox API for tests: the OAuth
 * 2 code and refresh flows, the OAuth 1 token upgrade, account details, and folder listing, folder
 * creation, deletion, upload and download. All state sits in State behind one mutex. Public
 * methods seed accounts, tokens and files, plan failures or canned answers, and read back recorded
 * requests, while handlers run on the server's threads. Each call is recorded, may then be
 * answered by a canned reply or a planned failure, and otherwise passes token and argument checks
 * before reaching its route handler. Files are kept per account by lower-case path, and a global
 * sequence number lets listing cursors report later changes.
 */
#include "FakeDropboxServer.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

// One file or folder. A deleted entry stays in the map so a later continue listing can report it.
struct Node
{
    // True for folders; folders have no content, rev or modified time.
    bool folder = false;
    bool deleted = false;
    // The path with its original case, as last written.
    QString displayPath;
    // Random "id:" value set when the node is first made and kept across content changes.
    QString id;
    // Hex revision from newRevision, renewed on each content change; empty for folders.
    QString rev;
    QByteArray content;
    // Value of the shared counter at the node's last change; continue listings report nodes above
    // the cursor's value.
    qint64 sequence = 0;
    // UTC time of the last content change, reported as both client and server time.
    QDateTime modified;
};

struct Account
{
    QString id;
    QString displayName;
    // A std::map keeps paths sorted, so listings come out ordered by lower-case path.
    std::map<QString, Node> nodes; // by lower-case path
};

// Saved state behind one cursor key: what the listing covers, how far changes have been reported,
// and any entries not yet paged out.
struct Cursor
{
    // A cursor is only accepted from the account it was made for.
    QString accountId;
    QString folder; // lower case, "" for the root
    bool recursive = false;
    // Read when the first listing is built; change reports include deletions either way.
    bool includeDeleted = false;
    // The shared counter at the time the listing was built; later changes have a higher sequence.
    qint64 since = 0;
    QJsonArray pending; // entries of the listing still to page out
};

// One queued failure; it applies to requests of `route`, or to any route when `route` is empty.
struct PlannedFailure
{
    FakeDropboxServer::Failure failure;
    // Number of matching requests still to fail.
    int remaining;
    QString route;
    // Used only by the Slow kind, as the pause before normal handling.
    int delayMs;
};

// The answer to one request, built under the lock and written out by the route callback.
struct Reply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    // Makes the callback announce a body and then cut it short, instead of sending `body`.
    bool dropConnection = false;
};

QString lower(const QString &path)
{
    // Only Qt's case mapping; no other normalization of paths.
    return path.toLower();
}

QString parentOf(const QString &path)
{
    // "/a/b" gives "/a" and "/a" gives "", the root.
    return path.section(QLatin1Char('/'), 0, -2);
}

QString nameOf(const QString &path)
{
    // "/a/b.txt" gives "b.txt".
    return path.section(QLatin1Char('/'), -1);
}

QByteArray json(const QJsonObject &object)
{
    // Dropbox answers with spaces; clients must not depend on any formatting.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QByteArray headerSafeJson(const QJsonObject &object)
{
    QByteArray safe;
    for (const QChar c : QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))) {
        if (c.unicode() < 0x7F)
            safe.append(char(c.unicode()));
        else
            safe.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toLatin1());
    }
    return safe;
}

// The service's plain-text error form, used for malformed requests; its body names the route, for
// example: Error in call to API function "files/upload": …
Reply textError(int status, const QString &route, const QString &detail)
{
    Reply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = QStringLiteral("Error in call to API function \"%1\": %2").arg(route, detail).toUtf8();
    return reply;
}

// The JSON error form, with error_summary and a structured error object; used for route errors
// such as 409 and for token errors.
Reply jsonError(int status, const QString &summary, const QJsonObject &error)
{
    Reply reply;
    reply.status = status;
    reply.body = json({{QStringLiteral("error_summary"), summary}, {QStringLiteral("error"), error}});
    return reply;
}

// {".tag": tag}, the form of every union value here.
QJsonObject tagged(const QString &tag)
{
    return {{QStringLiteral(".tag"), tag}};
}

// For example nested("path", "not_found") gives {".tag": "path", "path": {".tag": "not_found"}}.
QJsonObject nested(const QString &outer, const QString &inner)
{
    return {{QStringLiteral(".tag"), outer}, {outer, tagged(inner)}};
}

QString percentDecoded(const QString &text)
{
    // Decodes %XX sequences as UTF-8; used on OAuth 1 header values.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

QString percentEncoded(const QString &text)
{
    // UTF-8 bytes percent-encoded with letters, digits and "-._~" left as they are, the encoding
    // the OAuth 1 signature base string needs.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

} // namespace

struct FakeDropboxServer::State
{
    // Mutable so the const query methods can lock it; guards every field below.
    mutable std::mutex mutex;
    httplib::Server server;
    std::thread thread;
    // The port bound by start(); it is also part of the OAuth 1 signature base string.
    int port = 0;

    std::map<QString, Account> accounts;
    std::map<QString, QString> tokens; // token -> account id
    // Kept apart from tokens, so an expired token still has an owner and gets expired_access_token
    // rather than invalid_access_token.
    std::map<QString, bool> expired;
    std::map<QString, std::pair<QString, QString>> oauth1Tokens; // token -> (secret, account id)
    // When empty, client_id is not checked by authorize or oauth2Token, and an OAuth 1 consumer
    // key must be empty to match.
    QString appKey;
    QString appSecret;
    // Every page ever given out stays here under its own key until forgetCursors.
    std::map<QString, Cursor> cursors;
    // One counter across all accounts, bumped by each folder made, file written or path deleted.
    qint64 sequence = 0;
    // Incremented before each use, so revisions grow in order.
    qint64 revisionCounter = 0x3b9aca00;
    // At least 1, as setPageSize enforces.
    int pageSize = 500;
    // One-shot: only the next valid continue gets the reset error, and the flag then clears.
    bool resetNextContinue = false;
    // While set, every continue is refused as an invalid cursor.
    bool cursorsRejected = false;
    struct IssuedCode
    {
        QString accountId;
        QString challenge;
        QString redirectUri;
    };
    // A code is erased on its first exchange, whether or not the exchange succeeds.
    std::map<QString, IssuedCode> codes;      // code -> what it was issued for
    std::map<QString, QString> refreshTokens; // refresh token -> account id
    // Only tokens issued through oauth2/token; expireIssuedAccessTokens expires these and no
    // others.
    std::vector<QString> issuedAccessTokens;
    QString lastRefreshToken;
    // Only reported as expires_in; tokens never expire by time here.
    int accessTokenLifetime = 14400;
    int retryAfterSeconds = 300;
    bool retryAfterInHeader = true;
    bool retryAfterInBody = true;
    // Checked in order; the first entry whose route matches is used.
    std::deque<PlannedFailure> failures;
    // Served ahead of any planned failure, each to one request of exactly its route.
    std::deque<std::pair<QString, Reply>> cannedAnswers;
    // Every request reaching a route callback, in arrival order, including those answered by a
    // failure or a canned reply.
    QList<Request> requests;

    // Records the request, then answers it; runs on the server's threads.
    Reply handle(const QString &endpoint, const QString &route, const httplib::Request &request);
    // Called with the mutex held; uses up one request of the first matching plan.
    std::optional<PlannedFailure> takeFailure(const QString &route);

    // Each handler runs with the mutex held.
    Reply getCurrentAccount(Account &account);
    Reply tokenFromOAuth1(const QString &route, const httplib::Request &request);
    Reply oauth2Token(const httplib::Request &request);
    Reply issueTokens(const QString &accountId, bool withRefreshToken);
    Reply listFolder(Account &account, const QString &route, const QJsonObject &arguments);
    Reply listFolderContinue(Account &account, const QString &route, const QJsonObject &arguments);
    Reply createFolder(Account &account, const QString &route, const QJsonObject &arguments);
    Reply deletePath(Account &account, const QString &route, const QJsonObject &arguments);
    Reply upload(Account &account, const QString &route, const QJsonObject &arguments,
                 const QByteArray &data);
    Reply download(Account &account, const QString &route, const QJsonObject &arguments);

    // Pages out up to pageSize entries and stores the rest of the cursor under a key.
    Reply page(const QString &cursorKey, Cursor cursor);
    QString newRevision()
    {
        // The counter in hex, left-padded with zeros to 12 digits.
        return QString::number(++revisionCounter, 16).rightJustified(12, QLatin1Char('0'));
    }
    // Creates missing parent folders; returns the stored node.
    Node &writeFile(Account &account, const QString &path, const QByteArray &content);
    // Creates `path` and all its missing parents.
    void makeFolders(Account &account, const QString &path);
    // Marks the path and everything below it as deleted.
    void markDeleted(Account &account, const QString &pathLower);
    // The JSON a route returns for a node; `withTag` adds the file or folder tag used in listings.
    QJsonObject metadata(const Node &node, bool withTag) const;
    // Null when no account has that id.
    Account *accountFor(const QString &accountId);
};

namespace {

// Members each route accepts; Dropbox rejects anything else with a 400.
const std::map<QString, QStringList> &knownFields()
{
    // Every route that parses a JSON argument object must have an entry here, since handle looks
    // the route up with at().
    static const std::map<QString, QStringList> fields{
        {QStringLiteral("files/list_folder"),
         {"path", "recursive", "include_media_info", "include_deleted", "include_has_explicit_shared_members",
          "include_mounted_folders", "include_non_downloadable_files", "limit"}},
        {QStringLiteral("files/list_folder/continue"), {"cursor"}},
        {QStringLiteral("files/create_folder"), {"path", "autorename"}},
        {QStringLiteral("files/delete"), {"path", "parent_rev"}},
        {QStringLiteral("files/upload"),
         {"path", "mode", "autorename", "client_modified", "mute", "property_groups", "strict_conflict"}},
        {QStringLiteral("files/download"), {"path", "rev"}},
    };
    return fields;
}

bool isNoArgumentRoute(const QString &route)
{
    // These two take no argument object; a body must be empty or null.
    return route == QLatin1String("users/get_current_account") ||
           route == QLatin1String("auth/token/from_oauth1");
}

bool isApiRoute(const QString &route)
{
    // The prefix test admits both files/list_folder and files/list_folder/continue.
    return isNoArgumentRoute(route) || route.startsWith(QLatin1String("files/list_folder")) ||
           route == QLatin1String("files/create_folder") || route == QLatin1String("files/delete");
}

bool isContentRoute(const QString &route)
{
    // The only routes served on the content endpoint; their arguments travel in a header.
    return route == QLatin1String("files/upload") || route == QLatin1String("files/download");
}

} // namespace

FakeDropboxServer::FakeDropboxServer()
    : d(std::make_unique<State>())
{
    // A short keep-alive timeout keeps idle connections from holding up stop().
    d->server.set_keep_alive_timeout(1);
    d->server.set_tcp_nodelay(
        true); // answers are written in pieces; do not let them wait for acknowledgements
    // The token route lives under /api/oauth2/token, outside the /2/ prefix the other routes
    // share.
    d->server.Post("/api/oauth2/token", [this](const httplib::Request &request, httplib::Response &response) {
        const Reply reply = d->handle(QStringLiteral("api"), QStringLiteral("oauth2/token"), request);
        response.status = reply.status;
        for (const auto &[name, value] : reply.headers)
            response.set_header(name, value);
        response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    });
    // For "/content/2/files/upload", match 1 is "content" and match 2 is "files/upload".
    d->server.Post(R"(/(api|content)/2/(.+))",
                   [this](const httplib::Request &request, httplib::Response &response) {
                       const QString endpoint = QString::fromStdString(request.matches[1].str());
                       const QString route = QString::fromStdString(request.matches[2].str());
                       Reply reply = d->handle(endpoint, route, request);
                       response.status = reply.status;
                       for (const auto &[name, value] : reply.headers)
                           response.set_header(name, value);
                       if (reply.dropConnection) {
                           // Announce more than is sent, then give up: the client sees the connection close
                           // mid-answer.
                           response.set_content_provider(1024, "application/json",
                                                         [](size_t offset, size_t, httplib::DataSink &sink) {
                                                             // Writes 6 bytes of the 1024 announced, then returns
                                                             // false, which makes the library abandon the answer.
                                                             if (offset == 0)
                                                                 sink.write("{\"entr", 6);
                                                             return false;
                                                         });
                           return;
                       }
                       response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
                   });
}

FakeDropboxServer::~FakeDropboxServer()
{
    stop();
}

bool FakeDropboxServer::start()
{
    // Port 0 would let the system choose; bind_to_any_port returns the chosen port, or a value of
    // 0 or less on failure.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        return false;
    // Requests are handled off the caller's thread, so the test thread can keep driving the
    // client.
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // A stop before the listening thread runs would be lost and leave that thread waiting forever.
    for (int waited = 0; !d->server.is_running(); ++waited) {
        // After about 5000 one-millisecond waits the server is stopped and the thread joined, so
        // no thread is left behind.
        if (waited == 5000) {
            d->server.stop();
            d->thread.join();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void FakeDropboxServer::stop()
{
    // Skipping an unjoinable thread makes stop() safe to call twice and after a failed start,
    // since the destructor calls it too.
    if (!d->thread.joinable())
        return;
    d->server.stop();
    d->thread.join();
}

int FakeDropboxServer::port() const
{
    return d->port;
}

QString FakeDropboxServer::apiBaseUrl() const
{
    // Valid only after start(), since it carries the bound port.
    return QStringLiteral("http://127.0.0.1:%1/api/2/").arg(d->port);
}

QString FakeDropboxServer::contentBaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/content/2/").arg(d->port);
}

void FakeDropboxServer::exportEnvironment() const
{
    // Call after start() so the variables carry the real port.
    qputenv("PENDULO_DROPBOX_API_URL", apiBaseUrl().toUtf8());
    qputenv("PENDULO_DROPBOX_CONTENT_URL", contentBaseUrl().toUtf8());
}

void FakeDropboxServer::addAccount(const QString &accountId, const QString &displayName)
{
    std::lock_guard lock(d->mutex);
    // operator[] creates the account or renames an existing one; files already stored are kept.
    Account &account = d->accounts[accountId];
    account.id = accountId;
    account.displayName = displayName;
}

void FakeDropboxServer::addToken(const QString &token, const QString &accountId)
{
    std::lock_guard lock(d->mutex);
    d->tokens[token] = accountId;
    // Adding a token again clears its expiry.
    d->expired.erase(token);
}

void FakeDropboxServer::expireToken(const QString &token)
{
    std::lock_guard lock(d->mutex);
    // The token stays known to its account, but requests with it get expired_access_token.
    d->expired[token] = true;
}

void FakeDropboxServer::revokeToken(const QString &token)
{
    std::lock_guard lock(d->mutex);
    // Requests with the token then get invalid_access_token.
    d->tokens.erase(token);
}

bool FakeDropboxServer::isTokenValid(const QString &token) const
{
    std::lock_guard lock(d->mutex);
    // A token counts as valid only when it is known and not expired.
    return d->tokens.count(token) && !d->expired.count(token);
}

void FakeDropboxServer::setAppCredentials(const QString &appKey, const QString &appSecret)
{
    std::lock_guard lock(d->mutex);
    d->appKey = appKey;
    d->appSecret = appSecret;
}

// Plays the user approving the authorization page: it checks the query of the authorization URL
// and returns where the browser would be sent, carrying either a new code or an error.
QString FakeDropboxServer::authorize(const QString &authorizationUrl, const QString &accountId)
{
    const QUrlQuery query{QUrl(authorizationUrl)};
    const QString redirectUri = query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    const auto back = [&](const QList<std::pair<QString, QString>> &items) {
        // Without a redirect URI, the value of the first item is returned bare: the code itself,
        // or the error name.
        if (redirectUri.isEmpty())
            return items.constFirst().second;
        QUrl url(redirectUri);
        QUrlQuery answer;
        for (const auto &[name, value] : items)
            answer.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        // The state parameter is echoed unchanged when present.
        if (!state.isEmpty())
            answer.addQueryItem(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(state)));
        url.setQuery(answer);
        return url.toString(QUrl::FullyEncoded);
    };
    std::lock_guard lock(d->mutex);
    // Requires the configured client id when one is set, response_type code, and a non-empty S256
    // PKCE challenge.
    if ((!d->appKey.isEmpty() && query.queryItemValue(QStringLiteral("client_id")) != d->appKey) ||
        query.queryItemValue(QStringLiteral("response_type")) != QLatin1String("code") ||
        query.queryItemValue(QStringLiteral("code_challenge_method")) != QLatin1String("S256") ||
        query.queryItemValue(QStringLiteral("code_challenge")).isEmpty())
        return back({{QStringLiteral("error"), QStringLiteral("invalid_request")}});
    const QString code = QStringLiteral("code-") + QUuid::createUuid().toString(QUuid::Id128);
    // Remembered for the exchange: the account, the challenge and the redirect URI, which
    // oauth2Token requires to be sent again unchanged.
    d->codes[code] = {accountId, query.queryItemValue(QStringLiteral("code_challenge")), redirectUri};
    return back({{QStringLiteral("code"), code}});
}

void FakeDropboxServer::setAccessTokenLifetime(int seconds)
{
    std::lock_guard lock(d->mutex);
    d->accessTokenLifetime = seconds;
}

void FakeDropboxServer::expireIssuedAccessTokens()
{
    std::lock_guard lock(d->mutex);
    // Tokens added with addToken or upgraded from OAuth 1 are not in this list and are unaffected.
    for (const QString &token : d->issuedAccessTokens)
        d->expired[token] = true;
}

void FakeDropboxServer::revokeRefreshToken(const QString &refreshToken)
{
    std::lock_guard lock(d->mutex);
    // A later refresh with this token gets invalid_grant; access tokens already issued stay valid.
    d->refreshTokens.erase(refreshToken);
}

QString FakeDropboxServer::lastIssuedAccessToken() const
{
    std::lock_guard lock(d->mutex);
    // The most recent one issued, including by refresh; empty if none.
    return d->issuedAccessTokens.empty() ? QString() : d->issuedAccessTokens.back();
}

QString FakeDropboxServer::lastIssuedRefreshToken() const
{
    std::lock_guard lock(d->mutex);
    return d->lastRefreshToken;
}

void FakeDropboxServer::setRetryAfter(int seconds, bool inHeader, bool inBody)
{
    std::lock_guard lock(d->mutex);
    // Used only by the RateLimited failure; the header and body each carry the seconds when
    // enabled.
    d->retryAfterSeconds = seconds;
    d->retryAfterInHeader = inHeader;
    d->retryAfterInBody = inBody;
}

void FakeDropboxServer::addOAuth1Token(const QString &token, const QString &tokenSecret,
                                       const QString &accountId)
{
    std::lock_guard lock(d->mutex);
    // The secret signs the upgrade request; the account receives the new bearer token.
    d->oauth1Tokens[token] = {tokenSecret, accountId};
}

QString FakeDropboxServer::putFile(const QString &accountId, const QString &path, const QByteArray &content)
{
    std::lock_guard lock(d->mutex);
    Account *account = d->accountFor(accountId);
    // Returns the new revision, or the unchanged one when the content is identical; empty when the
    // account is unknown.
    return account ? d->writeFile(*account, path, content).rev : QString();
}

void FakeDropboxServer::createFolder(const QString &accountId, const QString &path)
{
    std::lock_guard lock(d->mutex);
    if (Account *account = d->accountFor(accountId))
        d->makeFolders(*account, path);
}

void FakeDropboxServer::deletePath(const QString &accountId, const QString &path)
{
    std::lock_guard lock(d->mutex);
    if (Account *account = d->accountFor(accountId))
        d->markDeleted(*account, lower(path));
}

std::optional<QByteArray> FakeDropboxServer::fileContent(const QString &accountId, const QString &path) const
{
    std::lock_guard lock(d->mutex);
    const auto account = d->accounts.find(accountId);
    if (account == d->accounts.end())
        return std::nullopt;
    const auto node = account->second.nodes.find(lower(path));
    // Deleted nodes and folders have no content to give.
    if (node == account->second.nodes.end() || node->second.deleted || node->second.folder)
        return std::nullopt;
    return node->second.content;
}

QString FakeDropboxServer::fileRevision(const QString &accountId, const QString &path) const
{
    std::lock_guard lock(d->mutex);
    const auto account = d->accounts.find(accountId);
    if (account == d->accounts.end())
        return {};
    const auto node = account->second.nodes.find(lower(path));
    // A folder is found but has no revision, so an empty string comes back.
    if (node == account->second.nodes.end() || node->second.deleted)
        return {};
    return node->second.rev;
}

bool FakeDropboxServer::folderExists(const QString &accountId, const QString &path) const
{
    std::lock_guard lock(d->mutex);
    const auto account = d->accounts.find(accountId);
    if (account == d->accounts.end())
        return false;
    const auto node = account->second.nodes.find(lower(path));
    // Only a live folder counts; a file or a deleted entry at the path does not.
    return node != account->second.nodes.end() && node->second.folder && !node->second.deleted;
}

void FakeDropboxServer::setPageSize(int entriesPerPage)
{
    std::lock_guard lock(d->mutex);
    // Values below 1 are raised to 1, so a page always holds at least one entry when any are
    // pending.
    d->pageSize = qMax(1, entriesPerPage);
}

void FakeDropboxServer::forgetCursors()
{
    std::lock_guard lock(d->mutex);
    // Every later continue with an old cursor gets the invalid-cursor error.
    d->cursors.clear();
}

void FakeDropboxServer::resetNextContinue()
{
    std::lock_guard lock(d->mutex);
    d->resetNextContinue = true;
}

void FakeDropboxServer::setCursorsRejected(bool rejected)
{
    std::lock_guard lock(d->mutex);
    d->cursorsRejected = rejected;
}

void FakeDropboxServer::failNextRequests(Failure failure, int count, const QString &route, int delayMs)
{
    std::lock_guard lock(d->mutex);
    // For example failNextRequests(RateLimited, 2, "files/upload", 0) makes the next two uploads
    // get 429 and leaves other routes alone.
    d->failures.push_back({failure, count, route, delayMs});
}

void FakeDropboxServer::answerNextRequest(const QString &route, int status, const QByteArray &body,
                                          const QByteArray &contentType)
{
    std::lock_guard lock(d->mutex);
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    // Served once, before any planned failure, to the next request of exactly this route.
    d->cannedAnswers.emplace_back(route, reply);
}

void FakeDropboxServer::clearFailures()
{
    std::lock_guard lock(d->mutex);
    d->failures.clear();
}

QList<FakeDropboxServer::Request> FakeDropboxServer::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

QList<FakeDropboxServer::Request> FakeDropboxServer::requestsFor(const QString &route) const
{
    QList<Request> matching;
    // Copies under the lock through requests(), then filters outside it.
    for (const Request &request : requests()) {
        if (request.route == route)
            matching.append(request);
    }
    return matching;
}

void FakeDropboxServer::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->requests.clear();
}

// ---- request handling ----

std::optional<PlannedFailure> FakeDropboxServer::State::takeFailure(const QString &route)
{
    // An entry with an empty route matches every route.
    for (auto it = failures.begin(); it != failures.end(); ++it) {
        if (!it->route.isEmpty() && it->route != route)
            continue;
        PlannedFailure taken = *it;
        // Decrements before erasing, so a count of 0 or less still fails one request before its
        // entry is removed.
        if (--it->remaining <= 0)
            failures.erase(it);
        return taken;
    }
    return std::nullopt;
}

Account *FakeDropboxServer::State::accountFor(const QString &accountId)
{
    const auto found = accounts.find(accountId);
    return found == accounts.end() ? nullptr : &found->second;
}

Reply FakeDropboxServer::State::handle(const QString &endpoint, const QString &route,
                                       const httplib::Request &request)
{
    std::optional<PlannedFailure> failure;
    {
        std::lock_guard lock(mutex);
        Request recorded;
        recorded.endpoint = endpoint;
        recorded.route = route;
        for (const auto &[name, value] : request.headers)
            recorded.headers.insert(QByteArray::fromStdString(name).toLower(),
                                    QByteArray::fromStdString(value));
        recorded.body = QByteArray::fromStdString(request.body);
        requests.append(recorded);
        // A canned reply bypasses every check below, including the token check.
        for (auto it = cannedAnswers.begin(); it != cannedAnswers.end(); ++it) {
            if (it->first == route) {
                const Reply canned = it->second;
                cannedAnswers.erase(it);
                return canned;
            }
        }
        failure = takeFailure(route);
    }
    if (failure) {
        switch (failure->failure) {
        case Failure::ServiceUnavailable: {
            Reply reply;
            reply.status = 503;
            reply.contentType = "text/plain; charset=utf-8";
            reply.body = "Service Unavailable";
            return reply;
        }
        case Failure::RateLimited: {
            // Locked again here to read the retry settings, since the earlier lock has ended.
            std::lock_guard lock(mutex);
            QJsonObject error{{QStringLiteral("reason"), tagged(QStringLiteral("too_many_requests"))}};
            if (retryAfterInBody)
                error.insert(QStringLiteral("retry_after"), retryAfterSeconds);
            Reply reply = jsonError(429, QStringLiteral("too_many_requests/.."), error);
            if (retryAfterInHeader)
                reply.headers.emplace_back("Retry-After", std::to_string(retryAfterSeconds));
            return reply;
        }
        case Failure::DropConnection: {
            Reply reply;
            reply.dropConnection = true;
            return reply;
        }
        // After the pause the request is handled normally.
        case Failure::Slow:
            std::this_thread::sleep_for(std::chrono::milliseconds(failure->delayMs));
            break;
        }
    }

    // An unknown route, or a known one on the wrong endpoint, gets the plain-text 404.
    if ((endpoint == QLatin1String("api") && !isApiRoute(route) && route != QLatin1String("oauth2/token")) ||
        (endpoint == QLatin1String("content") && !isContentRoute(route))) {
        Reply reply = textError(404, route, QStringLiteral("Unknown API function"));
        return reply;
    }

    // Held for the rest of the request, covering the handlers as the declarations require.
    std::lock_guard lock(mutex);
    if (route == QLatin1String("auth/token/from_oauth1"))
        return tokenFromOAuth1(route, request);
    if (route == QLatin1String("oauth2/token"))
        return oauth2Token(request);

    // Bearer token.
    const QString authorization = QString::fromStdString(request.get_header_value("Authorization"));
    // Requires "Bearer " followed by at least one character.
    if (!authorization.startsWith(QLatin1String("Bearer ")) || authorization.size() <= 7)
        return textError(400, route, QStringLiteral("The given OAuth 2 access token is malformed."));
    const QString token = authorization.mid(7);
    const auto owner = tokens.find(token);
    // The order of checks gives unknown tokens invalid_access_token and known but expired ones
    // expired_access_token.
    if (owner == tokens.end())
        return jsonError(401, QStringLiteral("invalid_access_token/.."),
                         tagged(QStringLiteral("invalid_access_token")));
    if (expired.count(token))
        return jsonError(401, QStringLiteral("expired_access_token/."),
                         tagged(QStringLiteral("expired_access_token")));
    Account *account = accountFor(owner->second);
    // A token whose account was never added is treated as invalid.
    if (!account)
        return jsonError(401, QStringLiteral("invalid_access_token/.."),
                         tagged(QStringLiteral("invalid_access_token")));

    // Arguments: a JSON body on the API endpoint, the Dropbox-API-Arg header on the content endpoint.
    QByteArray argumentText;
    if (endpoint == QLatin1String("api")) {
        const QString contentType = QString::fromStdString(request.get_header_value("Content-Type"));
        // An empty body is accepted with any content type.
        if (!request.body.empty() && !contentType.startsWith(QLatin1String("application/json")))
            return textError(400, route,
                             QStringLiteral("Bad HTTP \"Content-Type\" header: \"%1\". Expecting one of "
                                            "\"application/json\", \"application/json; charset=utf-8\", "
                                            "\"text/plain; charset=dropbox-cors-hack\".")
                                 .arg(contentType));
        argumentText = QByteArray::fromStdString(request.body);
    } else {
        argumentText = QByteArray::fromStdString(request.get_header_value("Dropbox-API-Arg"));
        for (const char c : argumentText) {
            if (uchar(c) >= 0x7F)
                return textError(
                    400, route,
                    QStringLiteral("HTTP header \"Dropbox-API-Arg\": could not decode input as JSON"));
        }
    }

    // The OAuth 1 route returned earlier, so only users/get_current_account gets here.
    if (isNoArgumentRoute(route)) {
        if (!argumentText.isEmpty() && argumentText.trimmed() != "null")
            return textError(400, route, QStringLiteral("request body: expected null, got value"));
        return getCurrentAccount(*account);
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(argumentText, &parseError);
    // The argument must be a JSON object; an array, a plain value or an empty body fails.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return textError(400, route, QStringLiteral("request body: could not decode input as JSON"));
    const QJsonObject arguments = document.object();
    // Any member outside the route's list is refused, naming that member.
    const QStringList &allowed = knownFields().at(route);
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        if (!allowed.contains(it.key()))
            return textError(400, route, QStringLiteral("request body: unknown field '%1'").arg(it.key()));
    }
    if (arguments.contains(QLatin1String("path"))) {
        const QString path = arguments.value(QLatin1String("path")).toString();
        // "/" is refused, an empty path means the root, and any other path must start with '/'.
        if (path == QLatin1String("/") || (!path.isEmpty() && !path.startsWith(QLatin1Char('/'))))
            return textError(400, route,
                             QStringLiteral("request body: path: '%1' did not match pattern "
                                            "'(/(.|[\\r\\n])*)?|id:.*|(ns:[0-9]+(/.*)?)'")
                                 .arg(path));
    }

    if (route == QLatin1String("files/list_folder"))
        return listFolder(*account, route, arguments);
    if (route == QLatin1String("files/list_folder/continue"))
        return listFolderContinue(*account, route, arguments);
    if (route == QLatin1String("files/create_folder"))
        return createFolder(*account, route, arguments);
    if (route == QLatin1String("files/delete"))
        return deletePath(*account, route, arguments);
    if (route == QLatin1String("files/upload"))
        return upload(*account, route, arguments, QByteArray::fromStdString(request.body));
    // Upload returned above, so the only content route left is files/download.
    return download(*account, route, arguments);
}

Reply FakeDropboxServer::State::getCurrentAccount(Account &account)
{
    // Split at spaces: "A B C" gives given name "A" and surname "B"; "C" appears only in
    // display_name.
    const QStringList names = account.displayName.split(QLatin1Char(' '));
    Reply reply;
    reply.body = json({
        {QStringLiteral("account_id"), account.id},
        {QStringLiteral("name"),
         QJsonObject{{QStringLiteral("given_name"), names.first()},
                     {QStringLiteral("surname"), names.size() > 1 ? names.at(1) : QString()},
                     {QStringLiteral("familiar_name"), names.first()},
                     {QStringLiteral("display_name"), account.displayName}}},
        {QStringLiteral("email"), QStringLiteral("user@example.com")},
        {QStringLiteral("email_verified"), false},
        {QStringLiteral("disabled"), false},
        {QStringLiteral("country"), QStringLiteral("DE")},
        {QStringLiteral("locale"), QStringLiteral("en")},
        {QStringLiteral("is_paired"), false},
        {QStringLiteral("account_type"), tagged(QStringLiteral("basic"))},
    });
    return reply;
}

// The older form of the call: signed with OAuth 1.0, answering {"access_token", "token_type"}.
Reply FakeDropboxServer::State::tokenFromOAuth1(const QString &route, const httplib::Request &request)
{
    const QString header = QString::fromStdString(request.get_header_value("Authorization"));
    // The same 401 answer serves every failed check, whether of a parameter or of the signature.
    const Reply invalid = jsonError(401, QStringLiteral("invalid_access_token/.."),
                                    tagged(QStringLiteral("invalid_access_token")));
    if (!header.startsWith(QLatin1String("OAuth ")))
        return textError(400, route, QStringLiteral("Missing OAuth 1.0 authorization"));
    // Sorted by name, so the loop below builds the base string's parameters in the order the
    // signature needs.
    std::map<QString, QString> parameters; // sorted by name
    // "OAuth k1=\"v1\", k2=\"v2\"" is split at commas; each value must be wrapped in double quotes
    // and is percent-decoded.
    for (const QString &field : header.mid(6).split(QLatin1Char(','))) {
        const QString name = field.section(QLatin1Char('='), 0, 0).trimmed();
        QString value = field.section(QLatin1Char('='), 1);
        if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
            return textError(400, route, QStringLiteral("Malformed OAuth 1.0 authorization"));
        parameters[name] = percentDecoded(value.mid(1, value.size() - 2));
    }
    const QString signature = parameters[QStringLiteral("oauth_signature")];
    // The signature is not part of the string it signs.
    parameters.erase(QStringLiteral("oauth_signature"));
    // operator[] inserts an empty value for a missing name, and that empty value then fails the
    // checks below.
    const auto oauth1 = oauth1Tokens.find(parameters[QStringLiteral("oauth_token")]);
    if (parameters[QStringLiteral("oauth_consumer_key")] != appKey || oauth1 == oauth1Tokens.end() ||
        parameters[QStringLiteral("oauth_signature_method")] != QLatin1String("HMAC-SHA1") ||
        parameters[QStringLiteral("oauth_version")] != QLatin1String("1.0") ||
        parameters[QStringLiteral("oauth_nonce")].isEmpty() ||
        parameters[QStringLiteral("oauth_timestamp")].isEmpty())
        return invalid;

    QStringList pairs;
    for (const auto &[name, value] : parameters)
        pairs.append(name + QLatin1Char('=') + percentEncoded(value));
    // The signed URL uses the bound port and the route, as a client addressing this server would
    // sign it.
    const QString url = QStringLiteral("http://127.0.0.1:%1/api/2/%2").arg(port).arg(route);
    const QString base =
        QStringLiteral("POST&%1&%2").arg(percentEncoded(url), percentEncoded(pairs.join(QLatin1Char('&'))));
    // The signing key is the app secret and the token secret joined by '&'; the expected signature
    // is the Base64 HMAC-SHA1 of the base string.
    const QByteArray key = (appSecret + QLatin1Char('&') + oauth1->second.first).toUtf8();
    const QByteArray expected =
        QMessageAuthenticationCode::hash(base.toUtf8(), key, QCryptographicHash::Sha1).toBase64();
    if (expected != signature.toLatin1())
        return invalid;

    // The new bearer token is not added to issuedAccessTokens, so expireIssuedAccessTokens leaves
    // it alone.
    const QString newToken = QStringLiteral("upgraded-") + QUuid::createUuid().toString(QUuid::Id128);
    tokens[newToken] = oauth1->second.second;
    Reply reply;
    reply.body = json({{QStringLiteral("access_token"), newToken},
                       {QStringLiteral("token_type"), QStringLiteral("bearer")},
                       {QStringLiteral("uid"), QStringLiteral("12345")}});
    return reply;
}

Reply FakeDropboxServer::State::issueTokens(const QString &accountId, bool withRefreshToken)
{
    // A fresh random token each time, known at once for bearer checks.
    const QString accessToken = QStringLiteral("sl.") + QUuid::createUuid().toString(QUuid::Id128);
    tokens[accessToken] = accountId;
    issuedAccessTokens.push_back(accessToken);
    QJsonObject answer{{QStringLiteral("access_token"), accessToken},
                       {QStringLiteral("token_type"), QStringLiteral("bearer")},
                       {QStringLiteral("expires_in"), accessTokenLifetime},
                       {QStringLiteral("scope"), QStringLiteral("files.content.read files.content.write")},
                       {QStringLiteral("uid"), QStringLiteral("12345")},
                       {QStringLiteral("account_id"), accountId}};
    if (withRefreshToken) {
        // Replaces lastRefreshToken, but earlier refresh tokens stay valid until revoked.
        lastRefreshToken = QStringLiteral("refresh-") + QUuid::createUuid().toString(QUuid::Id128);
        refreshTokens[lastRefreshToken] = accountId;
        answer.insert(QStringLiteral("refresh_token"), lastRefreshToken);
    }
    Reply reply;
    reply.body = json(answer);
    return reply;
}

Reply FakeDropboxServer::State::oauth2Token(const httplib::Request &request)
{
    const auto field = [&request](const char *name) {
        // httplib puts the fields of a form-encoded body into the request's params.
        return QString::fromStdString(request.get_param_value(name));
    };
    const auto invalidGrant = [](const QString &description) {
        Reply reply;
        reply.status = 400;
        reply.body = json({{QStringLiteral("error"), QStringLiteral("invalid_grant")},
                           {QStringLiteral("error_description"), description}});
        return reply;
    };
    const QString contentType = QString::fromStdString(request.get_header_value("Content-Type"));
    if (!contentType.startsWith(QLatin1String("application/x-www-form-urlencoded")))
        return textError(400, QStringLiteral("oauth2/token"), QStringLiteral("expected a form body"));
    // The client id is checked before the grant type, so a wrong one gives invalid_client whatever
    // the grant.
    if (!appKey.isEmpty() && field("client_id") != appKey) {
        Reply reply;
        reply.status = 400;
        reply.body = json({{QStringLiteral("error"), QStringLiteral("invalid_client")},
                           {QStringLiteral("error_description"), QStringLiteral("Invalid client_id")}});
        return reply;
    }
    const QString grantType = field("grant_type");
    if (grantType == QLatin1String("authorization_code")) {
        const auto issued = codes.find(field("code"));
        if (issued == codes.end())
            return invalidGrant(QStringLiteral("code doesn't exist or has expired"));
        const IssuedCode code = issued->second;
        codes.erase(issued); // a code is good for one try only
        // PKCE S256: the challenge is the unpadded base64url SHA-256 of the verifier, compared
        // with the challenge given to authorize.
        const QByteArray challenge =
            QCryptographicHash::hash(field("code_verifier").toUtf8(), QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        if (field("code_verifier").isEmpty() || QString::fromLatin1(challenge) != code.challenge)
            return invalidGrant(QStringLiteral("invalid code verifier"));
        // The redirect URI must equal the one given to authorize, including empty when none was
        // given.
        if (field("redirect_uri") != code.redirectUri)
            return invalidGrant(QStringLiteral("redirect_uri mismatch"));
        // Only the code exchange issues a refresh token.
        return issueTokens(code.accountId, true);
    }
    if (grantType == QLatin1String("refresh_token")) {
        const auto owner = refreshTokens.find(field("refresh_token"));
        if (owner == refreshTokens.end())
            return invalidGrant(QStringLiteral("refresh token is invalid or revoked"));
        // A refresh issues a new access token only; the refresh token stays the same.
        return issueTokens(owner->second, false);
    }
    Reply reply;
    reply.status = 400;
    // Any other grant type, including a missing one, gets unsupported_grant_type.
    reply.body = json({{QStringLiteral("error"), QStringLiteral("unsupported_grant_type")}});
    return reply;
}

QJsonObject FakeDropboxServer::State::metadata(const Node &node, bool withTag) const
{
    QJsonObject object{{QStringLiteral("name"), nameOf(node.displayPath)},
                       {QStringLiteral("path_lower"), lower(node.displayPath)},
                       {QStringLiteral("path_display"), node.displayPath}};
    // A deleted entry carries only its name and paths, and is tagged whatever withTag says.
    if (node.deleted) {
        object.insert(QStringLiteral(".tag"), QStringLiteral("deleted"));
        return object;
    }
    object.insert(QStringLiteral("id"), node.id);
    if (!node.folder) {
        const QString time = node.modified.toString(Qt::ISODate);
        object.insert(QStringLiteral("client_modified"), time);
        object.insert(QStringLiteral("server_modified"), time);
        object.insert(QStringLiteral("rev"), node.rev);
        object.insert(QStringLiteral("size"), node.content.size());
        object.insert(QStringLiteral("is_downloadable"), true);
        // A SHA-256 hex digest of the whole content.
        object.insert(
            QStringLiteral("content_hash"),
            QString::fromLatin1(QCryptographicHash::hash(node.content, QCryptographicHash::Sha256).toHex()));
    }
    // Listing entries carry the tag; single results from create, upload and download do not.
    if (withTag)
        object.insert(QStringLiteral(".tag"),
                      node.folder ? QStringLiteral("folder") : QStringLiteral("file"));
    return object;
}

void FakeDropboxServer::State::makeFolders(Account &account, const QString &path)
{
    // The empty root path ends the recursion.
    if (path.isEmpty())
        return;
    // Parents are made first, so "/a/b" creates "/a" and then "/a/b".
    makeFolders(account, parentOf(path));
    Node &node = account.nodes[lower(path)];
    // A live folder is kept with its id and sequence, so it is not reported as changed again.
    if (node.folder && !node.deleted && !node.id.isEmpty())
        return;
    // Anything else at the path, whether a new entry, a deleted one or a file, is replaced by a
    // fresh folder with a new id.
    node = Node{};
    node.folder = true;
    node.displayPath = path;
    node.id = QStringLiteral("id:") + QUuid::createUuid().toString(QUuid::Id128).left(22);
    node.sequence = ++sequence;
}

Node &FakeDropboxServer::State::writeFile(Account &account, const QString &path, const QByteArray &content)
{
    makeFolders(account, parentOf(path));
    Node &node = account.nodes[lower(path)];
    // Only a live file counts as existing; a deleted node or a folder at the path is replaced.
    const bool existed = !node.deleted && !node.id.isEmpty() && !node.folder;
    if (existed && node.content == content)
        return node; // identical content: nothing is written, the revision stays
    if (!existed) {
        node = Node{};
        // A new or recreated file gets a new id; rewriting a live file keeps its id.
        node.id = QStringLiteral("id:") + QUuid::createUuid().toString(QUuid::Id128).left(22);
    }
    node.displayPath = path;
    node.content = content;
    node.rev = newRevision();
    node.modified = QDateTime::currentDateTimeUtc();
    node.sequence = ++sequence;
    return node;
}

void FakeDropboxServer::State::markDeleted(Account &account, const QString &pathLower)
{
    for (auto &[path, node] : account.nodes) {
        // The '/' in the prefix stops "/a" from also matching "/ab".
        if ((path == pathLower || path.startsWith(pathLower + QLatin1Char('/'))) && !node.deleted) {
            // Nodes already deleted keep their sequence, so they are not reported a second time.
            node.deleted = true;
            node.sequence = ++sequence;
        }
    }
}

// The cursor is taken by value, and whatever is left after this page is stored with the new key.
Reply FakeDropboxServer::State::page(const QString &cursorKey, Cursor cursor)
{
    QJsonArray entries;
    while (!cursor.pending.isEmpty() && entries.size() < pageSize) {
        entries.append(cursor.pending.first());
        cursor.pending.removeFirst();
    }
    const bool hasMore = !cursor.pending.isEmpty();
    // Every caller shown passes an empty key, so each page gets a new key. Earlier cursors stay
    // stored with their own state, so a client can repeat a continue.
    const QString key =
        cursorKey.isEmpty() ? QStringLiteral("AAF") + QUuid::createUuid().toString(QUuid::Id128) : cursorKey;
    cursors[key] = cursor;
    Reply reply;
    reply.body = json({{QStringLiteral("entries"), entries},
                       {QStringLiteral("cursor"), key},
                       {QStringLiteral("has_more"), hasMore}});
    return reply;
}

Reply FakeDropboxServer::State::listFolder(Account &account, const QString &route,
                                           const QJsonObject &arguments)
{
    // An empty path means the root, which needs no node.
    const QString folder = lower(arguments.value(QLatin1String("path")).toString());
    if (!folder.isEmpty()) {
        const auto node = account.nodes.find(folder);
        if (node == account.nodes.end() || node->second.deleted)
            return jsonError(409, QStringLiteral("path/not_found/.."),
                             nested(QStringLiteral("path"), QStringLiteral("not_found")));
        if (!node->second.folder)
            return jsonError(409, QStringLiteral("path/not_folder/.."),
                             nested(QStringLiteral("path"), QStringLiteral("not_folder")));
    }
    Cursor cursor;
    cursor.accountId = account.id;
    cursor.folder = folder;
    cursor.recursive = arguments.value(QLatin1String("recursive")).toBool();
    cursor.includeDeleted = arguments.value(QLatin1String("include_deleted")).toBool();
    // Taken before the listing, so a continue reports only changes made after this call.
    cursor.since = sequence;
    for (const auto &[path, node] : account.nodes) {
        const bool inside =
            cursor.recursive ? path.startsWith(folder + QLatin1Char('/')) : parentOf(path) == folder;
        if (inside && (!node.deleted || cursor.includeDeleted))
            cursor.pending.append(metadata(node, true));
    }
    Q_UNUSED(route);
    return page({}, cursor);
}

Reply FakeDropboxServer::State::listFolderContinue(Account &account, const QString &route,
                                                   const QJsonObject &arguments)
{
    const QString key = arguments.value(QLatin1String("cursor")).toString();
    const auto found = cursors.find(key);
    // A cursor from another account, a forgotten one, or any cursor while rejection is on gets the
    // same 400.
    if (cursorsRejected || found == cursors.end() || found->second.accountId != account.id)
        return textError(400, route, QStringLiteral("Invalid \"cursor\" parameter: Invalid cursor"));
    // The reset is checked only after the cursor proves valid.
    if (resetNextContinue) {
        resetNextContinue = false;
        return jsonError(409, QStringLiteral("reset/..."), tagged(QStringLiteral("reset")));
    }
    Cursor cursor = found->second;
    // An unfinished listing is paged out first; new changes are looked for only once it is empty.
    if (cursor.pending.isEmpty()) {
        // Changes since the cursor, oldest first; deletions as "deleted" entries.
        std::vector<const Node *> changed;
        for (const auto &[path, node] : account.nodes) {
            const bool inside = cursor.recursive ? path.startsWith(cursor.folder + QLatin1Char('/'))
                                                 : parentOf(path) == cursor.folder;
            // Deletions are reported here whatever include_deleted said. For example, with since
            // 7, a folder deleted at 8 and a file written at 9, the entries come out in that
            // order.
            if (inside && node.sequence > cursor.since)
                changed.push_back(&node);
        }
        std::sort(changed.begin(), changed.end(),
                  [](const Node *a, const Node *b) { return a->sequence < b->sequence; });
        for (const Node *node : changed)
            cursor.pending.append(metadata(*node, true));
        // Changes found now will not be reported again by later continues from this state.
        cursor.since = sequence;
    }
    return page({}, cursor);
}

Reply FakeDropboxServer::State::createFolder(Account &account, const QString &route,
                                             const QJsonObject &arguments)
{
    Q_UNUSED(route);
    const QString path = arguments.value(QLatin1String("path")).toString();
    const auto existing = account.nodes.find(lower(path));
    // Any live node at the path conflicts; the answer names whether it is a file or a folder.
    if (existing != account.nodes.end() && !existing->second.deleted) {
        const QString kind = existing->second.folder ? QStringLiteral("folder") : QStringLiteral("file");
        return jsonError(
            409, QStringLiteral("path/conflict/%1/..").arg(kind),
            {{QStringLiteral(".tag"), QStringLiteral("path")},
             {QStringLiteral("path"), QJsonObject{{QStringLiteral(".tag"), QStringLiteral("conflict")},
                                                  {QStringLiteral("conflict"), tagged(kind)}}}});
    }
    makeFolders(account, path);
    Reply reply;
    // Missing parents are created too; the answer is the new folder's metadata without a tag.
    reply.body = json(metadata(account.nodes[lower(path)], false));
    return reply;
}

Reply FakeDropboxServer::State::deletePath(Account &account, const QString &route,
                                           const QJsonObject &arguments)
{
    Q_UNUSED(route);
    const QString path = lower(arguments.value(QLatin1String("path")).toString());
    const auto existing = account.nodes.find(path);
    if (existing == account.nodes.end() || existing->second.deleted)
        return jsonError(409, QStringLiteral("path_lookup/not_found/."),
                         nested(QStringLiteral("path_lookup"), QStringLiteral("not_found")));
    // Taken before the deletion, so the answer shows the entry as it was, tagged as a file or
    // folder.
    const QJsonObject before = metadata(existing->second, true);
    markDeleted(account, path);
    Reply reply;
    reply.body = json(before);
    return reply;
}

Reply FakeDropboxServer::State::upload(Account &account, const QString &route, const QJsonObject &arguments,
                                       const QByteArray &data)
{
    Q_UNUSED(route);
    const QString path = arguments.value(QLatin1String("path")).toString();
    const QJsonValue mode = arguments.value(QLatin1String("mode"));
    const auto existing = account.nodes.find(lower(path));
    // A deleted node counts as absent, so uploading over it creates a new file.
    const Node *current =
        existing != account.nodes.end() && !existing->second.deleted ? &existing->second : nullptr;

    auto conflict = [](const QString &kind) {
        Reply reply = jsonError(
            409, QStringLiteral("path/conflict/%1/.").arg(kind),
            {{QStringLiteral(".tag"), QStringLiteral("path")},
             {QStringLiteral("reason"), QJsonObject{{QStringLiteral(".tag"), QStringLiteral("conflict")},
                                                    {QStringLiteral("conflict"), tagged(kind)}}},
             {QStringLiteral("upload_session_id"), QStringLiteral("pid_upload_session:ABCD")}});
        return reply;
    };
    // Writing over a live folder is refused in every mode.
    if (current && current->folder)
        return conflict(QStringLiteral("folder"));

    // The mode comes as a string ("add", "overwrite") or as an object such as {".tag": "update",
    // "update": rev}.
    const QString modeTag =
        mode.isString() ? mode.toString() : mode.toObject().value(QLatin1String(".tag")).toString();
    // Add is the default: it refuses different content but accepts identical content, which
    // writeFile leaves with its revision.
    if (modeTag.isEmpty() || modeTag == QLatin1String("add")) {
        if (current && current->content != data)
            return conflict(QStringLiteral("file"));
    } else if (modeTag == QLatin1String("update")) {
        // Update succeeds only when a live file has exactly the given revision.
        const QString rev = mode.toObject().value(QLatin1String("update")).toString();
        if (!current || current->rev != rev)
            return conflict(QStringLiteral("file"));
    } else if (modeTag != QLatin1String("overwrite")) {
        return textError(
            400, route,
            QStringLiteral("HTTP header \"Dropbox-API-Arg\": mode: unknown tag '%1'").arg(modeTag));
    }
    Reply reply;
    // Missing parent folders are created by writeFile.
    reply.body = json(metadata(writeFile(account, path, data), false));
    return reply;
}

Reply FakeDropboxServer::State::download(Account &account, const QString &route, const QJsonObject &arguments)
{
    Q_UNUSED(route);
    const QString path = lower(arguments.value(QLatin1String("path")).toString());
    const auto existing = account.nodes.find(path);
    if (existing == account.nodes.end() || existing->second.deleted)
        return jsonError(409, QStringLiteral("path/not_found/..."),
                         nested(QStringLiteral("path"), QStringLiteral("not_found")));
    if (existing->second.folder)
        return jsonError(409, QStringLiteral("path/not_file/..."),
                         nested(QStringLiteral("path"), QStringLiteral("not_file")));
    Reply reply;
    reply.contentType = "application/octet-stream";
    // The raw content is the body; its metadata travels in the Dropbox-API-Result header, made
    // ASCII by headerSafeJson.
    reply.body = existing->second.content;
    reply.headers.emplace_back("Dropbox-API-Result",
                               headerSafeJson(metadata(existing->second, false)).toStdString());
    return reply;
}
