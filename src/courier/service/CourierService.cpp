/*
 * Serves one courier connection. Each message the channel delivers must be a request; it is then
 * dispatched by operation name to this connection's DropboxClient, whose callback sends the reply
 * under the request's id. sendReply adds any pending credentials update from the session and, when
 * the reply cannot be queued on an open channel, sends a short error reply instead. A request that
 * fails its checks closes the channel through reject. Both that path and the channel's close
 * handler emit finished.
 */
#include "courier/service/CourierService.h"
#include "courier/protocol/CourierLogging.h"

#include "courier/service/DropboxSession.h"

#include <QLoggingCategory>

namespace P = CloudCourierProtocol;

CourierService::CourierService(UniqueFd socket, const DropboxClient::Configuration &configuration,
                               QObject *parent)
    : QObject(parent)
    , m_channel(new CourierChannel(std::move(socket), this))
    , m_client(new DropboxClient(configuration, this))
{
    m_channel->setMessageHandler([this](CourierMessage &&message) { handleRequest(std::move(message)); });
    m_channel->setCloseHandler([this](CourierChannel::CloseReason reason, const QString &detail) {
        // Only the peer closing counts as clean. A socket or protocol error is logged and reported
        // as false.
        const bool clean = reason == CourierChannel::CloseReason::PeerClosed;
        if (!clean)
            qCWarning(lcCourierService) << "Connection closed:" << detail;
        Q_EMIT finished(clean);
    });
}

void CourierService::handleRequest(CourierMessage &&request)
{
    if (request.kind != CourierMessage::Kind::Request) {
        reject(QStringLiteral("Expected a request"));
        return;
    }
    if (!dispatch(request))
        reject(QStringLiteral("Malformed request for operation \"%1\"").arg(request.operation));
}

bool CourierService::dispatch(CourierMessage &request)
{
    CborFields fields(request.arguments);
    const quint64 id = request.requestId;
    const QString &operation = request.operation;
    // Only SyncPutFile carries a descriptor, and it must carry exactly one. Any other count makes
    // the request malformed before its arguments are read.
    const size_t expectedFiles = operation == P::SyncPutFile ? 1 : 0;
    if (request.files.size() != expectedFiles)
        return false;

    if (operation == P::SyncInit) {
        const std::optional<QString> root = fields.string(P::SyncRootKey);
        const std::optional<QString> token = fields.string(P::TokenKey);
        const std::optional<QString> refreshToken = fields.string(P::RefreshTokenKey);
        const qint64 expiry = fields.integer(P::TokenExpiryKey);
        // Tokens and expiry may be absent; only the sync root is required. SyncInit sends no
        // reply, because the client only stores the root and credentials.
        if (!fields.isValid() || !root)
            return false;
        m_client->syncInitWithSyncRoot(*root, token, refreshToken,
                                       CloudCourierReplies::expiryFromWire(expiry));
        return true;
    }
    if (operation == P::ExchangeCode) {
        const std::optional<QString> code = fields.string(P::CodeKey);
        const std::optional<QString> verifier = fields.string(P::CodeVerifierKey);
        const std::optional<QString> redirectUri = fields.string(P::RedirectUriKey);
        if (!fields.isValid() || !code || !verifier)
            return false;
        // Each callback captures the request id, so every reply names its own request even when
        // replies arrive in another order.
        m_client->exchangeCode(*code, *verifier, redirectUri, [this, id](const ExchangeCodeReply &reply) {
            sendReply(id, CloudCourierReplies::encode(reply));
        });
        return true;
    }
    if (operation == P::GetAccountInfo) {
        m_client->getAccountInfoWithReply(
            [this, id](const AccountInfoReply &reply) { sendReply(id, CloudCourierReplies::encode(reply)); });
        return true;
    }
    if (operation == P::UpgradeToken) {
        const std::optional<QString> secret = fields.string(P::TokenSecretKey);
        if (!fields.isValid())
            return false;
        // A missing secret is passed on as an empty string.
        m_client->upgradeTokenWithTokenSecret(secret.value_or(QString()),
                                              [this, id](const UpgradeTokenReply &reply) {
                                                  sendReply(id, CloudCourierReplies::encode(reply));
                                              });
        return true;
    }
    if (operation == P::SyncGetChanges) {
        const std::optional<QString> cursor = fields.string(P::CursorKey);
        if (!fields.isValid())
            return false;
        // A missing cursor starts a full listing of the sync folder.
        m_client->syncGetChangesForCursor(cursor, [this, id](const ChangesReply &reply) {
            sendReply(id, CloudCourierReplies::encode(reply));
        });
        return true;
    }

    // Every remaining operation names a file, so a missing or empty name is malformed, as is any
    // operation not matched below.
    const std::optional<QString> name = fields.string(P::NameKey);
    if (!name || name->isEmpty())
        return false;
    if (operation == P::SyncPutFile) {
        const std::optional<QString> revision = fields.string(P::RevisionKey);
        if (!fields.isValid())
            return false;
        QFile file;
        // release hands the descriptor to the QFile, which closes it when the file goes out of
        // scope. syncPutFile reads the whole content before returning, so the local QFile is
        // enough.
        if (!file.open(request.files.front().release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return false;
        m_client->syncPutFile(file, *name, revision, [this, id](const PutFileReply &reply) {
            sendReply(id, CloudCourierReplies::encode(reply));
        });
        return true;
    }
    if (operation == P::SyncGetFile) {
        m_client->syncGetFile(*name, [this, id](const GetFileReply &reply) {
            std::vector<UniqueFd> files;
            if (reply.file)
                files.emplace_back(::dup(reply.file->handle()));
            sendReply(id, CloudCourierReplies::encode(reply), std::move(files));
        });
        return true;
    }
    if (operation == P::SyncDeleteFile) {
        m_client->syncDeleteFile(*name, [this, id](const DeleteFileReply &reply) {
            sendReply(id, CloudCourierReplies::encode(reply));
        });
        return true;
    }
    return false;
}

void CourierService::sendReply(quint64 requestId, const QCborMap &reply, std::vector<UniqueFd> files)
{
    CourierMessage message;
    message.kind = CourierMessage::Kind::Reply;
    message.requestId = requestId;
    message.arguments = reply;
    // Any credentials update the session holds is added to the reply's arguments, whichever
    // operation produced the reply.
    CloudCourierReplies::insertCredentials(message.arguments, m_client->session().takeCredentialsUpdate());
    message.files = std::move(files);
    // When the channel is closed nothing more can be sent, so the fallback is tried only while the
    // channel is still open.
    if (m_channel->send(message) || !m_channel->isOpen())
        return;
    // Too large for one frame (a listing of an enormous folder): answer with an error instead.
    CourierMessage tooLarge;
    tooLarge.kind = CourierMessage::Kind::Reply;
    tooLarge.requestId = requestId;
    tooLarge.arguments.insert(QStringLiteral("error"),
                              QStringLiteral("The reply of the Dropbox service exceeds its size limit."));
    m_channel->send(tooLarge);
}

void CourierService::reject(const QString &reason)
{
    qCWarning(lcCourierService) << "Closing the connection:" << reason;
    // close does not call the close handler, so finished is emitted here so that this path reports
    // it too.
    m_channel->close();
    Q_EMIT finished(false);
}
