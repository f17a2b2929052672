/*
 * Carries out the Dropbox operations for one courier connection over HTTP: account info, code
 * exchange, token upgrade, change listing, and file upload, download and delete. Every request
 * goes through the DropboxSession. JSON calls go to the API endpoint via postJson, and file
 * transfers go to the content endpoint. Each operation turns the HTTP result into a reply struct
 * and passes it to its callback. syncInitWithSyncRoot sets the sync root that remotePath and
 * listings use. Listing follows has_more cursors page by page and handles some failures by
 * restarting, creating the folder or keeping the cursor.
 */
#include "courier/service/DropboxClient.h"
#include "courier/protocol/CourierLogging.h"

#include "courier/protocol/DropboxConfig.h"
#include "courier/service/DropboxJson.h"
#include "courier/service/DropboxSession.h"
#include "courier/service/OAuth1Signature.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTemporaryFile>
#include <QUuid>

namespace {

const QString GetCurrentAccountPath = QStringLiteral("users/get_current_account");
const QString TokenFromOAuth1Path = QStringLiteral("auth/token/from_oauth1");
const QString ListFolderPath = QStringLiteral("files/list_folder");
const QString ListFolderContinuePath = QStringLiteral("files/list_folder/continue");
const QString CreateFolderPath = QStringLiteral("files/create_folder");
const QString DeletePath = QStringLiteral("files/delete");
const QString UploadPath = QStringLiteral("files/upload");
const QString DownloadPath = QStringLiteral("files/download");

QJsonObject jsonObjectMember(const QJsonObject &object, const QString &key)
{
    return object.value(key).toObject();
}

QString tagOf(const QJsonObject &object)
{
    return object.value(QLatin1String(".tag")).toString();
}

// {"error": {".tag": outer, outer: {".tag": inner}}}
bool hasNestedErrorTag(const QByteArray &body, const QString &outer, const QString &inner)
{
    // A missing level yields an empty object and an empty tag, so a body of another shape simply
    // fails the match.
    const QJsonObject error = jsonObjectMember(DropboxJson::objectFromBody(body), QStringLiteral("error"));
    return tagOf(error) == outer && tagOf(jsonObjectMember(error, outer)) == inner;
}

} // namespace

DropboxClient::Configuration DropboxClient::Configuration::fromBuildAndEnvironment()
{
    Configuration configuration;
    // Each URL error is stored beside its URL and handed to the matching HttpEndpoint by the
    // constructor.
    configuration.apiBaseUrl = DropboxConfig::apiBaseUrl(&configuration.apiUrlError);
    configuration.contentBaseUrl = DropboxConfig::contentBaseUrl(&configuration.contentUrlError);
    configuration.appKey = DropboxConfig::appKey();
    const QString secret = qEnvironmentVariable(DropboxConfig::AppSecretVariable);
    // As with the key, an empty environment value falls back to the compiled default.
    configuration.appSecret =
        secret.isEmpty() ? QString::fromUtf8(PENDULO_DROPBOX_APP_SECRET_DEFAULT) : secret;
    configuration.retryPolicy = DropboxRetryPolicy::fromEnvironment();
    return configuration;
}

DropboxClient::DropboxClient(const Configuration &configuration, QObject *parent)
    : QObject(parent)
    , m_configuration(configuration)
    , m_api(new HttpEndpoint(configuration.apiBaseUrl, configuration.apiUrlError, this))
    , m_content(new HttpEndpoint(configuration.contentBaseUrl, configuration.contentUrlError, this))
    , m_session(new DropboxSession(*m_api, configuration.appKey, configuration.retryPolicy, this))
    , m_temporaryFolder(QDir::tempPath())
{}

std::optional<QString> DropboxClient::token() const
{
    return m_session->accessToken();
}

QString DropboxClient::clientApiUrlWithPath(const QString &path) const
{
    return m_api->urlForPath(path).toString();
}

QString DropboxClient::contentApiUrlWithPath(const QString &path) const
{
    return m_content->urlForPath(path).toString();
}

QString DropboxClient::remotePath(const QString &name) const
{
    // Example: sync root "/Notes" and name "a.txt" give "/Notes/a.txt".
    return m_syncRoot + QLatin1Char('/') + name;
}

void DropboxClient::postJson(HttpEndpoint &endpoint, const QString &path,
                             const std::optional<QJsonObject> &arguments, HttpEndpoint::Completion done)
{
    HttpHeaders headers;
    QByteArray body;
    // Without arguments the request has no body and no Content-Type header.
    if (arguments) {
        headers.emplaceBack(QByteArray("Content-Type"), "application/json");
        body = DropboxJson::compact(*arguments);
    }
    m_session->send(endpoint, path, headers, body, DropboxSession::Auth::Bearer, std::move(done));
}

void DropboxClient::syncInitWithSyncRoot(const QString &syncRoot, const std::optional<QString> &token,
                                         const std::optional<QString> &refreshToken,
                                         const std::optional<QDateTime> &tokenExpiry)
{
    // A root without a leading slash gets one: "Notes" becomes "/Notes".
    m_syncRoot = syncRoot.startsWith(QLatin1Char('/')) ? syncRoot : QLatin1Char('/') + syncRoot;
    m_session->setCredentials(token, refreshToken, tokenExpiry);
}

void DropboxClient::exchangeCode(const QString &code, const QString &codeVerifier,
                                 const std::optional<QString> &redirectUri,
                                 std::function<void(const ExchangeCodeReply &)> reply)
{
    m_session->exchangeCode(code, codeVerifier, redirectUri, std::move(reply));
}

void DropboxClient::getAccountInfoWithReply(std::function<void(const AccountInfoReply &)> reply)
{
    postJson(*m_api, GetCurrentAccountPath, std::nullopt, [reply](const HttpResult &result) {
        AccountInfoReply answer;
        if (result.success) {
            const QJsonObject account = DropboxJson::objectFromBody(result.body);
            const QJsonValue displayName =
                jsonObjectMember(account, QStringLiteral("name")).value(QLatin1String("display_name"));
            const QJsonValue accountId = account.value(QLatin1String("account_id"));
            // Both fields must be strings. Otherwise, even after a successful request, the reply
            // carries the error message derived from the result.
            if (displayName.isString() && accountId.isString()) {
                answer.displayName = displayName.toString();
                answer.accountId = accountId.toString();
                reply(answer);
                return;
            }
        }
        answer.error = DropboxJson::errorMessage(result);
        reply(answer);
    });
}

void DropboxClient::upgradeTokenWithTokenSecret(const QString &tokenSecret,
                                                std::function<void(const UpgradeTokenReply &)> reply)
{
    // Without an application key no signature can be made, so the request is never sent.
    if (m_configuration.appKey.isEmpty()) {
        UpgradeTokenReply answer;
        answer.error = DropboxConfig::missingAppKeyMessage();
        // The reply is queued instead of called here, so the caller always receives it after this
        // method has returned, just as on the network path.
        QMetaObject::invokeMethod(
            this, [reply, answer] { reply(answer); }, Qt::QueuedConnection);
        return;
    }
    OAuth1Signature::Input input;
    input.url = clientApiUrlWithPath(TokenFromOAuth1Path);
    input.httpMethod = QStringLiteral("POST");
    input.consumerKey = m_configuration.appKey;
    input.consumerSecret = m_configuration.appSecret;
    // Without an access token the signature is built with an empty token.
    input.token = m_session->accessToken().value_or(QString());
    input.tokenSecret = tokenSecret;
    input.timestamp = QString::number(QDateTime::currentSecsSinceEpoch());
    input.nonce = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const HttpHeaders headers{
        {"Authorization", OAuth1Signature::authorizationHeader(OAuth1Signature::signedParameters(input))}};

    // The checks run in order: failed request, empty body, non-object body, wrong token type,
    // missing token. The first that applies sets the error.
    const auto done = [this, reply](const HttpResult &result) {
        UpgradeTokenReply answer;
        if (!result.success) {
            answer.error = DropboxJson::errorMessage(result);
        } else if (result.body.isEmpty()) {
            answer.error = QStringLiteral("Failed to update oauth token");
        } else {
            bool isObject = false;
            const QJsonObject object = DropboxJson::objectFromBody(result.body, &isObject);
            const QJsonValue tokenType = object.value(QLatin1String("token_type"));
            const QJsonValue accessToken = object.value(QLatin1String("access_token"));
            if (!isObject)
                answer.error = QStringLiteral("Invalid upgrade token response");
            else if (tokenType.toString() != QLatin1String("bearer"))
                answer.error = QStringLiteral("Invalid upgrade token type");
            else if (!accessToken.isString() || accessToken.toString().isEmpty())
                answer.error = QStringLiteral("Invalid upgrade token");
            else
                answer.token = accessToken.toString();
            // Only a valid bearer token replaces the session's access token. The session keeps its
            // old one on any error.
            if (answer.token)
                m_session->setAccessToken(*answer.token);
        }
        reply(answer);
    };
    // The OAuth1 Authorization header is built above, so the session is told to add no bearer
    // authentication.
    m_session->send(*m_api, TokenFromOAuth1Path, headers, {}, DropboxSession::Auth::None, done);
}

void DropboxClient::syncGetChangesForCursor(const std::optional<QString> &cursor,
                                            std::function<void(const ChangesReply &)> reply)
{
    loadEntriesForCursor(cursor, Listing{}, std::move(reply));
}

void DropboxClient::loadEntriesForCursor(const std::optional<QString> &cursor, Listing listing,
                                         std::function<void(const ChangesReply &)> reply)
{
    QJsonObject arguments;
    QString path;
    // With a cursor only the next page is fetched. Without one the whole sync folder is listed
    // from the start and the reply is marked as a full fetch.
    if (cursor) {
        path = ListFolderContinuePath;
        arguments.insert(QStringLiteral("cursor"), *cursor);
    } else {
        path = ListFolderPath;
        arguments.insert(QStringLiteral("path"), m_syncRoot);
        arguments.insert(QStringLiteral("recursive"), false);
        arguments.insert(QStringLiteral("include_media_info"), false);
        arguments.insert(QStringLiteral("include_deleted"), true);
        arguments.insert(QStringLiteral("include_has_explicit_shared_members"), false);
        listing.fullFetch = true;
    }
    // The listing is captured by value and grows with each page, and each continuation call
    // receives the grown copy.
    postJson(*m_api, path, arguments, [this, cursor, listing, reply](const HttpResult &result) mutable {
        if (!result.success) {
            handleListingFailure(result, cursor, listing, reply);
            return;
        }
        bool isObject = false;
        const QJsonObject page = DropboxJson::objectFromBody(result.body, &isObject);
        ChangesReply answer;
        answer.fullFetch = listing.fullFetch;
        if (!isObject) {
            answer.error = QStringLiteral("Invalid folder content");
            reply(answer);
            return;
        }
        const QJsonValue entries = page.value(QLatin1String("entries"));
        if (entries.isArray()) {
            for (const QJsonValue &entry : entries.toArray())
                listing.entries.append(entry);
        }
        const QJsonValue nextCursor = page.value(QLatin1String("cursor"));
        const std::optional<QString> returnedCursor =
            nextCursor.isString() ? std::optional<QString>(nextCursor.toString()) : std::nullopt;
        // Example: three pages with has_more true, true, false cause three requests. The final
        // reply holds the entries of all three pages and the last cursor.
        if (page.value(QLatin1String("has_more")).toBool()) {
            // A page that has more but gives no cursor cannot be continued, so the listing ends
            // with an error.
            if (!returnedCursor) {
                answer.error = QStringLiteral("Invalid folder content");
                reply(answer);
                return;
            }
            loadEntriesForCursor(returnedCursor, listing, reply);
            return;
        }
        answer.entries = listing.entries;
        answer.cursor = returnedCursor;
        reply(answer);
    });
}

void DropboxClient::handleListingFailure(const HttpResult &result, const std::optional<QString> &cursor,
                                         const Listing &listing,
                                         std::function<void(const ChangesReply &)> reply)
{
    const bool continuation = cursor.has_value();
    ChangesReply answer;
    answer.fullFetch = listing.fullFetch;

    // An invalid cursor on a continuation restarts the full listing once. The retried flag turns a
    // second invalid cursor into an error instead of another restart.
    if (continuation && result.status == 400 &&
        result.bodyText().trimmed().endsWith(QLatin1String("Invalid cursor"))) {
        if (listing.retried) {
            answer.error = QStringLiteral("Failed to load sync content");
            reply(answer);
            return;
        }
        Listing restart = listing;
        restart.retried = true;
        loadEntriesForCursor(std::nullopt, restart, reply);
        return;
    }
    // A 304 gives a reply without error that keeps the cursor it was given.
    if (result.status == 304) {
        answer.cursor = cursor;
        reply(answer);
        return;
    }
    // A missing sync folder is created, and the reply goes out without error whatever creating it
    // returns.
    if (result.status == 409 &&
        hasNestedErrorTag(result.body, QStringLiteral("path"), QStringLiteral("not_found"))) {
        qCInfo(lcDropbox) << "The sync folder" << m_syncRoot << "does not exist; creating it";
        syncMkDir(m_syncRoot, [reply, answer](const std::optional<QString> &) { reply(answer); });
        return;
    }
    // A reset error on a continuation starts a full listing again. This path does not set retried.
    if (continuation && tagOf(jsonObjectMember(DropboxJson::objectFromBody(result.body),
                                               QStringLiteral("error"))) == QLatin1String("reset")) {
        loadEntriesForCursor(std::nullopt, listing, reply);
        return;
    }
    answer.error = DropboxJson::errorMessage(result);
    reply(answer);
}

void DropboxClient::syncMkDir(const QString &folder,
                              std::function<void(const std::optional<QString> &error)> reply)
{
    // autorename is false, so Dropbox never creates the folder under another name.
    const QJsonObject arguments{{QStringLiteral("path"), folder}, {QStringLiteral("autorename"), false}};
    postJson(*m_api, CreateFolderPath, arguments, [reply](const HttpResult &result) {
        reply(result.success ? std::nullopt : std::optional<QString>(DropboxJson::errorMessage(result)));
    });
}

void DropboxClient::syncPutFile(QFile &file, const QString &name, const std::optional<QString> &revision,
                                std::function<void(const PutFileReply &)> reply)
{
    // The whole file is read into memory before the request, so the caller may close it once this
    // method returns.
    const QByteArray content = file.readAll();
    const QString path = remotePath(name);
    QJsonObject arguments{{QStringLiteral("path"), path},
                          {QStringLiteral("autorename"), false},
                          {QStringLiteral("mute"), false}};
    // With a revision the mode is an update of that revision; without one the file is added.
    if (revision)
        arguments.insert(QStringLiteral("mode"),
                         QJsonObject{{QStringLiteral(".tag"), QStringLiteral("update")},
                                     {QStringLiteral("update"), *revision}});
    else
        arguments.insert(QStringLiteral("mode"), QStringLiteral("add"));

    HttpHeaders headers;
    headers.emplaceBack(QByteArray("Content-Type"), "application/octet-stream");
    // The upload arguments travel in the Dropbox-API-Arg header, because the body carries the raw
    // file content.
    headers.emplaceBack(QByteArray("Dropbox-API-Arg"), DropboxJson::headerSafe(arguments));
    headers.emplaceBack(QByteArray("Content-Length"), QByteArray::number(content.size()));
    const auto done = [reply, path, name](const HttpResult &result) {
        PutFileReply answer;
        if (!result.success) {
            // A 409 conflict gets a message naming the file; other failures get the general error
            // message.
            answer.error = result.status == 409 ? DropboxJson::conflictMessage(result, name)
                                                : DropboxJson::errorMessage(result);
            reply(answer);
            return;
        }
        bool isObject = false;
        const QJsonObject metadata = DropboxJson::objectFromBody(result.body, &isObject);
        const QJsonValue pathLower = metadata.value(QLatin1String("path_lower"));
        // The checks run in order: empty body, non-object body, missing path_lower, then a path
        // mismatch. The first that applies sets the error.
        if (result.body.isEmpty())
            answer.error = QStringLiteral("Invalid return data for PUT file command. Metadata not found!");
        else if (!isObject)
            answer.error = QStringLiteral("Invalid metadata for PUT file command. Invalid JSON!");
        else if (!pathLower.isString())
            answer.error =
                QStringLiteral("Invalid metadata for PUT file command. 'path_lower' property not found!");
        // Dropbox gives the stored path in lower case; any other path means it stored another file.
        else if (pathLower.toString() != path.toLower())
            answer.error = QStringLiteral("Failed to update file: %1. Revision mismatch.").arg(name);
        else
            answer.metadata = result.body;
        reply(answer);
    };
    m_session->send(*m_content, UploadPath, headers, content, DropboxSession::Auth::Bearer, done);
}

void DropboxClient::syncGetFile(const QString &name, std::function<void(const GetFileReply &)> reply)
{
    // Only the last part of the name goes into the template, so that no name can place the file
    // outside the temporary folder.
    const QString localName = QFileInfo(name).fileName();
    // Example: the name "sub/a.txt" gives a template ending in "a.txt.XXXXXX" inside the temporary
    // folder, and an empty file part gives "download.XXXXXX".
    auto download = QSharedPointer<QTemporaryFile>::create(
        m_temporaryFolder + QLatin1Char('/') +
        (localName.isEmpty() ? QStringLiteral("download") : localName) + QStringLiteral(".XXXXXX"));
    if (!download->open()) {
        GetFileReply answer;
        answer.error = QStringLiteral("GET file operation failed. Unable to create a temporary file: %1")
                           .arg(download->errorString());
        // Queued like the missing-key case, so the reply never arrives before this method returns.
        QMetaObject::invokeMethod(
            this, [reply, answer] { reply(answer); }, Qt::QueuedConnection);
        return;
    }
    HttpHeaders headers;
    headers.emplaceBack(QByteArray("Dropbox-API-Arg"),
                        DropboxJson::headerSafe({{QStringLiteral("path"), remotePath(name)}}));
    const auto done = [reply, download](const HttpResult &result) {
        GetFileReply answer;
        if (!result.success) {
            // Only a failed download sets status, so the caller can tell HTTP errors apart from
            // local file errors.
            answer.status = result.status;
            answer.error = DropboxJson::errorMessage(result);
            reply(answer);
            return;
        }
        // The reader gets its own handle at the start of the file. The temporary file itself is removed
        // when `download` goes; the open handle keeps its content readable.
        auto file = QSharedPointer<QFile>::create(download->fileName());
        if (!file->open(QIODevice::ReadOnly)) {
            answer.error =
                QStringLiteral("GET file operation failed. Unable to read data from downloaded file!");
            reply(answer);
            return;
        }
        answer.file = file;
        answer.metadata = result.header("Dropbox-API-Result");
        reply(answer);
    };
    // download is also passed to send, and the callback holds its own reference, so the temporary
    // file stays open until the callback has run.
    m_session->send(*m_content, DownloadPath, headers, {}, DropboxSession::Auth::Bearer, done, download);
}

void DropboxClient::syncDeleteFile(const QString &name, std::function<void(const DeleteFileReply &)> reply)
{
    const QJsonObject arguments{{QStringLiteral("path"), remotePath(name)}};
    postJson(*m_api, DeletePath, arguments, [reply](const HttpResult &result) {
        DeleteFileReply answer;
        // A 404 counts as success, since the file is already gone.
        if (result.success || result.status == 404) {
            reply(answer);
            return;
        }
        if (result.status != 409) {
            // Outside 409, the detailed message is used only for a 429 or when there is a client
            // message; otherwise the text is generic.
            answer.error = result.status == 429 || !result.clientMessage.isEmpty()
                               ? DropboxJson::errorMessage(result)
                               : QStringLiteral("DELETE file operation failed.");
            reply(answer);
            return;
        }
        if (hasNestedErrorTag(result.body, QStringLiteral("path_lookup"), QStringLiteral("not_found"))) {
            reply(answer); // already gone
            return;
        }
        const QJsonValue userMessage =
            DropboxJson::objectFromBody(result.body).value(QLatin1String("user_message"));
        // Dropbox sends a user message as {"locale": ..., "text": ...}; older answers as plain text.
        const QString userText = userMessage.isString()
                                     ? userMessage.toString()
                                     : userMessage.toObject().value(QLatin1String("text")).toString();
        // Without any user text the raw response body is shown in the error.
        if (!userText.isEmpty())
            answer.error = userText;
        else
            answer.error = QStringLiteral("DELETE file operation failed: %1").arg(result.bodyText());
        reply(answer);
    });
}
