/*
 * Starts a helper service process on demand and talks to it over a Unix socket pair through a
 * CourierChannel. Each request becomes a message with a fresh id, and its callback waits in
 * m_pending as a PendingCall until the reply arrives. ensureStarted launches the program found by
 * courierProgramPath, hands it the socket as descriptor 3, and sends the remembered sync set-up
 * first. handleMessage matches replies by id, passes on credential changes and decodes. The
 * process ending, a protocol error, an unexpected message or invalidate all go through
 * breakConnection, which stops the process and fails every waiting call with the error.
 */
#include "courier/protocol/CloudCourierConnection.h"
#include "courier/protocol/CourierLogging.h"

#include "courier/protocol/CourierChannel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The descriptor number on which the child receives its socket end; it is also the value passed in
// --socket-fd.
constexpr int ChildSocketFd = 3;
// Milliseconds a stopping service gets to end by itself before it is killed; the destructor also
// waits this long again after a kill.
constexpr int StopGraceMs = 2000;

CourierConnectionError connectionError(CourierConnectionError::Code code, const QString &description)
{
    return CourierConnectionError{description, code};
}

bool isExecutable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

CloudCourierConnection::CloudCourierConnection(QObject *parent)
    : QObject(parent)
{}

CloudCourierConnection::~CloudCourierConnection()
{
    // The waiting calls are dropped without being answered, so no callback runs against an object
    // being destroyed; stopProcess then closes the channel.
    m_pending.clear();
    stopProcess();
    // The service ends at once when its socket closes; give it a moment before it is killed. Every
    // service started here is waited for, also one stopped earlier that is still ending: a QProcess
    // destroyed while its process runs kills it and warns on the terminal.
    for (QProcess *process : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        // Waiting blocks the destructor for up to twice StopGraceMs for each service that does not
        // end.
        if (process->state() != QProcess::NotRunning && !process->waitForFinished(StopGraceMs)) {
            process->kill();
            process->waitForFinished(StopGraceMs);
        }
    }
}

QString CloudCourierConnection::courierProgramPath()
{
    // An environment setting wins and is returned unchecked here; ensureStarted still tests that
    // it names an executable file.
    const QString configured = qEnvironmentVariable("PENDULO_COURIER_PATH");
    if (!configured.isEmpty())
        return configured;
    const QString programName = QStringLiteral("pendulo-courier");
    const QString appDir = QCoreApplication::applicationDirPath();
    // The candidates are tried in order: beside the application, in a libexec directory next to
    // the application directory, then the install path fixed at build time. The first executable
    // file wins and is resolved to its canonical path.
    const QStringList candidates{
        appDir + QLatin1Char('/') + programName,
        appDir + QStringLiteral("/../libexec/pendulo/") + programName,
        QStringLiteral(PENDULO_COURIER_INSTALL_PATH),
    };
    for (const QString &candidate : candidates) {
        if (isExecutable(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    // Empty when nothing is found; isExecutable then fails on it in ensureStarted, which reports
    // ServiceUnavailable.
    return {};
}

bool CloudCourierConnection::isRunning() const
{
    // Judged by the channel alone, which stopProcess clears; the process handle is not consulted.
    return m_channel && m_channel->isOpen();
}

qint64 CloudCourierConnection::processId() const
{
    // 0 when no service has been started, or after stopProcess cleared the handle.
    return m_process ? m_process->processId() : 0;
}

void CloudCourierConnection::getAccountInfoWithReply(std::function<void(const AccountInfoReply &)> reply)
{
    call<AccountInfoReply>(
        CloudCourierProtocol::GetAccountInfo, {}, {},
        [](CourierMessage &m) { return CloudCourierReplies::decodeAccountInfoReply(m.arguments); },
        std::move(reply));
}

void CloudCourierConnection::upgradeTokenWithTokenSecret(const QString &tokenSecret,
                                                         std::function<void(const UpgradeTokenReply &)> reply)
{
    QCborMap arguments;
    arguments.insert(CloudCourierProtocol::TokenSecretKey, tokenSecret);
    // The service keeps the new token; so does the remembered set-up, for a restarted service.
    auto done = [this, guard = QPointer(this), reply = std::move(reply)](const UpgradeTokenReply &r) {
        // The guard keeps a reply that arrives after this object is gone from touching m_syncInit;
        // only a successful upgrade that carries a token is remembered, and only when a set-up
        // exists.
        if (guard && r.token && !r.error && m_syncInit)
            m_syncInit->token = r.token;
        reply(r);
    };
    call<UpgradeTokenReply>(
        CloudCourierProtocol::UpgradeToken, arguments, {},
        [](CourierMessage &m) { return CloudCourierReplies::decodeUpgradeTokenReply(m.arguments); },
        std::move(done));
}

void CloudCourierConnection::syncInitWithSyncRoot(const QString &syncRoot,
                                                  const std::optional<QString> &token,
                                                  const std::optional<QString> &refreshToken,
                                                  const std::optional<QDateTime> &tokenExpiry)
{
    // The set-up is stored first, whatever happens next, so that any service started later
    // receives it.
    m_syncInit = SyncInit{syncRoot, token, refreshToken, tokenExpiry};
    if (m_invalidated)
        return;
    if (isRunning()) {
        sendSyncInit();
        return;
    }
    CourierConnectionError error;
    // A successful start sends the set-up itself (ensureStarted ends with sendSyncInit), so it is
    // not sent again here; a failure is only logged, since there is no callback to answer.
    if (!ensureStarted(&error)) // a new service gets the set-up as its first message
        qCWarning(lcCourierConnection) << error.message();
}

void CloudCourierConnection::exchangeCode(const QString &code, const QString &codeVerifier,
                                          const std::optional<QString> &redirectUri,
                                          std::function<void(const ExchangeCodeReply &)> reply)
{
    QCborMap arguments;
    arguments.insert(CloudCourierProtocol::CodeKey, code);
    arguments.insert(CloudCourierProtocol::CodeVerifierKey, codeVerifier);
    insertOptional(arguments, CloudCourierProtocol::RedirectUriKey, redirectUri);
    // The service keeps the new tokens; so does the remembered set-up, for a restarted service.
    auto done = [this, guard = QPointer(this), reply = std::move(reply)](const ExchangeCodeReply &r) {
        // A successful exchange replaces all three remembered credentials, so a restarted service
        // starts with the new ones.
        if (guard && r.accessToken && !r.error && m_syncInit) {
            m_syncInit->token = r.accessToken;
            m_syncInit->refreshToken = r.refreshToken;
            m_syncInit->tokenExpiry = r.expiresAt;
        }
        reply(r);
    };
    call<ExchangeCodeReply>(
        CloudCourierProtocol::ExchangeCode, arguments, {},
        [](CourierMessage &m) { return CloudCourierReplies::decodeExchangeCodeReply(m.arguments); },
        std::move(done));
}

void CloudCourierConnection::syncGetChangesForCursor(const std::optional<QString> &cursor,
                                                     std::function<void(const ChangesReply &)> reply)
{
    QCborMap arguments;
    insertOptional(arguments, CloudCourierProtocol::CursorKey, cursor);
    call<ChangesReply>(
        CloudCourierProtocol::SyncGetChanges, arguments, {},
        [](CourierMessage &m) { return CloudCourierReplies::decodeChangesReply(m.arguments); },
        std::move(reply));
}

void CloudCourierConnection::syncPutFile(int fileDescriptor, const QString &name,
                                         const std::optional<QString> &revision,
                                         std::function<void(const PutFileReply &)> reply)
{
    QCborMap arguments;
    arguments.insert(CloudCourierProtocol::NameKey, name);
    insertOptional(arguments, CloudCourierProtocol::RevisionKey, revision);
    std::vector<UniqueFd> files;
    // The caller keeps its own descriptor; a close-on-exec duplicate, owned by the UniqueFd, is
    // what goes with the message.
    files.emplace_back(::fcntl(fileDescriptor, F_DUPFD_CLOEXEC, 0));
    // When duplication fails (for example a bad descriptor or too many open files), the reply
    // still arrives later through the event loop, never from inside this method.
    if (!files.front().isValid()) {
        PutFileReply failed;
        failed.error = QStringLiteral("Cannot pass the file to the Dropbox service: %1")
                           .arg(QString::fromLocal8Bit(strerror(errno)));
        QMetaObject::invokeMethod(
            this, [reply, failed] { reply(failed); }, Qt::QueuedConnection);
        return;
    }
    call<PutFileReply>(
        CloudCourierProtocol::SyncPutFile, arguments, std::move(files),
        [](CourierMessage &m) { return CloudCourierReplies::decodePutFileReply(m.arguments); },
        std::move(reply));
}

void CloudCourierConnection::syncGetFile(const QString &name, std::function<void(const GetFileReply &)> reply)
{
    QCborMap arguments;
    arguments.insert(CloudCourierProtocol::NameKey, name);
    // A reply may carry at most one descriptor; two or more make it undecodable, which breaks the
    // connection. With one, the descriptor is opened as a read-only QFile that owns and closes it;
    // with none, the reply has no file.
    auto decode = [](CourierMessage &m) -> std::optional<GetFileReply> {
        std::optional<GetFileReply> decoded = CloudCourierReplies::decodeGetFileReply(m.arguments);
        if (!decoded || m.files.size() > 1)
            return std::nullopt;
        if (m.files.size() == 1) {
            auto file = QSharedPointer<QFile>::create();
            // release hands the descriptor over, so that from here on only the QFile owns it; if
            // opening fails it is closed here instead.
            const int fd = m.files.front().release();
            if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                return std::nullopt;
            }
            decoded->file = file;
        }
        return decoded;
    };
    call<GetFileReply>(CloudCourierProtocol::SyncGetFile, arguments, {}, decode, std::move(reply));
}

void CloudCourierConnection::syncDeleteFile(const QString &name,
                                            std::function<void(const DeleteFileReply &)> reply)
{
    QCborMap arguments;
    arguments.insert(CloudCourierProtocol::NameKey, name);
    call<DeleteFileReply>(
        CloudCourierProtocol::SyncDeleteFile, arguments, {},
        [](CourierMessage &m) { return CloudCourierReplies::decodeDeleteFileReply(m.arguments); },
        std::move(reply));
}

void CloudCourierConnection::invalidate()
{
    // The flag is set before the break, so that ensureStarted refuses any later call, including
    // calls made from the callbacks that the break fails.
    m_invalidated = true;
    breakConnection(
        connectionError(CourierConnectionError::ConnectionInvalidated,
                        QStringLiteral("The connection to the Dropbox service was invalidated.")));
}

template <typename Reply>
void CloudCourierConnection::call(const QString &operation, QCborMap arguments, std::vector<UniqueFd> files,
                                  std::function<std::optional<Reply>(CourierMessage &)> decode,
                                  std::function<void(const Reply &)> done)
{
    // The PendingCall answers false only when a reply cannot be decoded, which leaves
    // handleMessage to fail the call; a transport error reaches done as a Reply that carries
    // connectionError.
    PendingCall pending = [decode, done](CourierMessage *message, const CourierConnectionError *error) {
        if (error) {
            Reply failed;
            failed.connectionError = *error;
            done(failed);
            return true;
        }
        const std::optional<Reply> reply = decode(*message);
        if (!reply)
            return false;
        done(*reply);
        return true;
    };

    CourierConnectionError error;
    // Failures before sending are reported through the event loop, so done never runs inside the
    // caller's own call.
    if (!ensureStarted(&error)) {
        QMetaObject::invokeMethod(
            this, [pending, error] { pending(nullptr, &error); }, Qt::QueuedConnection);
        return;
    }
    const quint64 id = send(operation, std::move(arguments), std::move(files));
    // send answers 0 for a message that did not go out.
    if (id == 0) {
        const CourierConnectionError notSent =
            connectionError(CourierConnectionError::ConnectionInterrupted,
                            QStringLiteral("The request could not be sent to the Dropbox service."));
        QMetaObject::invokeMethod(
            this, [pending, notSent] { pending(nullptr, &notSent); }, Qt::QueuedConnection);
        return;
    }
    // Stored under the request id, which handleMessage uses to find it when the reply comes.
    m_pending.emplace(id, std::move(pending));
}

bool CloudCourierConnection::ensureStarted(CourierConnectionError *error)
{
    // Invalidation is final here: nothing in this class sets m_invalidated back to false.
    if (m_invalidated) {
        *error = connectionError(CourierConnectionError::ConnectionInvalidated,
                                 QStringLiteral("The connection to the Dropbox service was invalidated."));
        return false;
    }
    if (isRunning())
        return true;

    const QString program = courierProgramPath();
    if (!isExecutable(program)) {
        *error =
            connectionError(CourierConnectionError::ServiceUnavailable,
                            QStringLiteral("The Dropbox service program pendulo-courier was not found."));
        return false;
    }
    int sockets[2];
    // SOCK_CLOEXEC keeps both ends out of any other program this process starts; the child's end
    // becomes inheritable again only inside the child, through the modifier below.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        *error = connectionError(CourierConnectionError::ServiceUnavailable,
                                 QStringLiteral("Cannot connect to the Dropbox service: %1")
                                     .arg(QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    UniqueFd ours(sockets[0]);
    UniqueFd theirs(sockets[1]);

    auto *process = new QProcess(this);
    process->setProgram(program);
    process->setArguments({QStringLiteral("--socket-fd=%1").arg(ChildSocketFd)});
    // The service's output and error streams go to this process's own terminal streams, and its
    // input reads from the null device.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    const int childEnd = theirs.get();
    // dup2 onto descriptor 3 yields a copy without close-on-exec; if the end already is 3, dup2
    // would change nothing, so its flag is cleared directly instead.
    process->setChildProcessModifier([childEnd] {
        // Runs in the child between fork and exec: give it the socket as descriptor 3, open across exec.
        if (childEnd == ChildSocketFd)
            ::fcntl(childEnd, F_SETFD, 0);
        else
            ::dup2(childEnd, ChildSocketFd);
    });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        // Ignores a process that has already been replaced or stopped: stopProcess clears
        // m_process first, so an old service that ends later breaks nothing.
        if (process != m_process)
            return;
        // Replies the service sent before it ended still count; reading them reaches the end of stream,
        // which breaks the connection for the calls left.
        QPointer<CloudCourierConnection> self(this);
        if (m_channel)
            m_channel->readPending();
        // readPending can run reply callbacks, which may destroy this object or restart the
        // service; both cases are checked before going on.
        if (!self || process != m_process)
            return;
        breakConnection(connectionError(
            CourierConnectionError::ConnectionInterrupted,
            status == QProcess::CrashExit
                ? QStringLiteral("The Dropbox service crashed.")
                : QStringLiteral("The Dropbox service ended unexpectedly (exit code %1).").arg(exitCode)));
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError processError) {
        // Only a failure to start is handled here; a crash is reported through finished.
        if (process == m_process && processError == QProcess::FailedToStart)
            breakConnection(connectionError(
                CourierConnectionError::ServiceUnavailable,
                QStringLiteral("The Dropbox service could not be started: %1").arg(process->errorString())));
    });
    process->start();
    theirs.reset(); // the child has its copy; ours must go so that its exit shows as end of stream
    // m_process does not point to this process yet, so the handlers above ignore it, and the
    // failure reaches the caller only through *error.
    if (process->state() == QProcess::NotRunning) {
        *error = connectionError(
            CourierConnectionError::ServiceUnavailable,
            QStringLiteral("The Dropbox service could not be started: %1").arg(process->errorString()));
        process->deleteLater();
        return false;
    }

    // The channel takes our end of the socket; its handlers route every incoming message and every
    // close into this object.
    auto *channel = new CourierChannel(std::move(ours), this);
    channel->setMessageHandler([this](CourierMessage &&message) { handleMessage(std::move(message)); });
    channel->setCloseHandler([this](CourierChannel::CloseReason reason, const QString &detail) {
        if (reason == CourierChannel::CloseReason::ProtocolError)
            breakConnection(
                connectionError(CourierConnectionError::InvalidReply,
                                QStringLiteral("The Dropbox service sent an invalid reply: %1").arg(detail)));
        else
            breakConnection(connectionError(CourierConnectionError::ConnectionInterrupted,
                                            QStringLiteral("The connection to the Dropbox service was "
                                                           "interrupted.")));
    });
    // Set only after a successful start, which makes the process handlers above act on this
    // process.
    m_process = process;
    m_channel = channel;
    qCDebug(lcCourierConnection) << "Started" << program << "as process" << process->processId();
    // The set-up goes out ahead of the request whose call started the service, because call sends
    // only after ensureStarted returns.
    if (m_syncInit)
        sendSyncInit();
    return true;
}

void CloudCourierConnection::sendSyncInit()
{
    QCborMap arguments;
    arguments.insert(CloudCourierProtocol::SyncRootKey, m_syncInit->syncRoot);
    insertOptional(arguments, CloudCourierProtocol::TokenKey, m_syncInit->token);
    insertOptional(arguments, CloudCourierProtocol::RefreshTokenKey, m_syncInit->refreshToken);
    if (m_syncInit->tokenExpiry)
        arguments.insert(CloudCourierProtocol::TokenExpiryKey,
                         CloudCourierReplies::expiryToWire(m_syncInit->tokenExpiry));
    // No pending call is registered for it, so a reply carrying its id would count as unexpected
    // in handleMessage and break the connection.
    send(CloudCourierProtocol::SyncInit, arguments);
}

quint64 CloudCourierConnection::send(const QString &operation, QCborMap arguments,
                                     std::vector<UniqueFd> files)
{
    CourierMessage message;
    message.kind = CourierMessage::Kind::Request;
    message.operation = operation;
    // Every message takes the next id, whether or not it is answered, so ids are not reused within
    // this object.
    message.requestId = m_nextRequestId++;
    message.arguments = std::move(arguments);
    message.files = std::move(files);
    // A failed write answers 0, which call turns into a ConnectionInterrupted failure.
    if (!m_channel || !m_channel->send(message))
        return 0;
    // Writing finds a service that has just died at once, and breaks the connection before this returns:
    // the message went nowhere, and its call must fail rather than wait for a reply.
    return m_channel ? message.requestId : 0;
}

void CloudCourierConnection::handleMessage(CourierMessage &&message)
{
    const auto found = m_pending.find(message.requestId);
    // A message that is not a reply, or whose id has no waiting call, breaks the whole connection
    // rather than being skipped.
    if (message.kind != CourierMessage::Kind::Reply || found == m_pending.end()) {
        breakConnection(connectionError(CourierConnectionError::InvalidReply,
                                        QStringLiteral("The Dropbox service sent an unexpected message.")));
        return;
    }
    // Any reply may carry credential changes; a reply whose credentials cannot be decoded is
    // invalid as a whole.
    const std::optional<CredentialsUpdate> credentials =
        CloudCourierReplies::decodeCredentials(message.arguments);
    if (!credentials) {
        breakConnection(connectionError(CourierConnectionError::InvalidReply,
                                        QStringLiteral("The Dropbox service sent an invalid reply.")));
        return;
    }
    // The call is taken out of the map before anything else runs, so callbacks that re-enter this
    // object never meet it there.
    PendingCall pending = std::move(found->second);
    m_pending.erase(found);
    if (!credentials->isEmpty()) {
        QPointer<CloudCourierConnection> self(this);
        // Credentials are applied before the reply is delivered, so the caller's callback sees the
        // updated set-up; if the handler destroys this object, the reply is dropped.
        takeCredentials(*credentials);
        if (!self)
            return;
    }
    if (!pending(&message, nullptr)) {
        // An undecodable reply puts the call back into the map, so that breakConnection fails it
        // with InvalidReply instead of losing it.
        m_pending.emplace(message.requestId, std::move(pending));
        breakConnection(connectionError(CourierConnectionError::InvalidReply,
                                        QStringLiteral("The Dropbox service sent an invalid reply.")));
    }
}

void CloudCourierConnection::takeCredentials(const CredentialsUpdate &update)
{
    if (m_syncInit) {
        if (update.authorizationRefused) {
            // A refusal drops the remembered refresh token, so a restarted service is not given it
            // again; the access token is left as it is.
            m_syncInit->refreshToken.reset();
        } else if (update.accessToken) {
            m_syncInit->token = update.accessToken;
            m_syncInit->tokenExpiry = update.expiresAt;
        }
    }
    if (m_credentialsHandler)
        m_credentialsHandler(update);
}

void CloudCourierConnection::breakConnection(const CourierConnectionError &error)
{
    // Logs only when a call was waiting or a channel existed, so breaking an idle connection is
    // quiet.
    if (!m_pending.empty() || m_channel)
        qCWarning(lcCourierConnection) << error.message();
    stopProcess();
    QPointer<CloudCourierConnection> self(this);
    // The map is emptied before any callback runs, so new calls made by a callback go to a freshly
    // started service rather than being failed here; if a callback destroys this object, the
    // remaining calls are dropped unanswered.
    std::map<quint64, PendingCall> pending = std::exchange(m_pending, {});
    for (auto &[id, call] : pending) {
        call(nullptr, &error);
        if (!self)
            return;
    }
}

void CloudCourierConnection::stopProcess()
{
    if (m_channel) {
        // Closing is enough to make the service end. Deletion waits for the event loop, because
        // this can run from inside the channel's own close handler.
        m_channel->close();
        m_channel->deleteLater();
        m_channel = nullptr;
    }
    QProcess *process = m_process;
    // m_process is cleared first, so the finished and error handlers ignore this process from now
    // on.
    m_process = nullptr;
    if (!process)
        return;
    // With its socket closed the service ends by itself; make sure it does, without blocking here.
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // A process that is still running deletes itself when it finishes and is killed after
    // StopGraceMs if it has not finished. The timer is bound to the process, so it is dropped if
    // the process goes first.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QTimer::singleShot(StopGraceMs, process, [process] { process->kill(); });
}
