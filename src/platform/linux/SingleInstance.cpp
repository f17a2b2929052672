/*
 * Keeps one running program per socket path. claim() first tries to hand its arguments to a
 * program already listening on a local socket, and listens itself only when nothing answers. A
 * message is a 32-bit length followed by a QDataStream-encoded string list; the receiver answers
 * with one acknowledgement byte after decoding, and the sender counts the hand-over as delivered
 * only when that byte arrives. A lock file beside the socket keeps programs starting together from
 * running the check and the listen at the same time.
 */
#include "platform/linux/SingleInstance.h"
#include "platform/Logging.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace {

// How long to wait for a connection to a running program.
constexpr int connectTimeoutMs = 1000;
// How long claim() waits for the start-up lock before going on without it.
constexpr int startLockTimeoutMs = 5000;
// A hand-over carries a few arguments; anything larger is not ours.
constexpr quint32 maxMessageBytes = 64 * 1024;
// The single byte the receiver writes back once it has decoded the arguments.
const char acknowledgement = 'K';

// The payload is encoded first so its size is known; the size goes in front as a quint32. A
// 20-byte payload gives a 24-byte frame.
QByteArray encode(const QStringList &arguments)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // Both ends set the same stream version, so sender and receiver encode the list alike.
    out.setVersion(QDataStream::Qt_6_4);
    out << arguments;

    QByteArray frame;
    QDataStream header(&frame, QIODevice::WriteOnly);
    header << quint32(payload.size());
    return frame + payload;
}

} // namespace

// The user's runtime folder when there is one, else the temporary folder.
QString SingleInstance::defaultSocketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("com.penduloapp.Pendulo.socket"));
}

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(socketPath)
{}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim(const QStringList &arguments)
{
    // Two programs starting at the same moment must not both take over a stale socket.
    QLockFile startLock(m_socketPath + QStringLiteral(".lock"));
    // A lock older than 10 000 ms counts as stale and can be taken over.
    startLock.setStaleLockTime(10000);
    // Failing to take the lock only logs a warning; start-up goes on without it.
    if (!startLock.tryLock(startLockTimeoutMs))
        qCWarning(lcInstance) << "Start-up lock not taken:" << startLock.fileName();

    switch (handOver(arguments)) {
    case HandOver::Delivered:
        return Claim::HandedOver;
    // Something accepted the connection but did not confirm, so no server is started here in its
    // place.
    case HandOver::NotAnswered:
        qCWarning(lcInstance) << "Pendulo is running but did not take the arguments:" << arguments;
        return Claim::OtherNotAnswering;
    case HandOver::NoServer:
        break;
    }

    // Only reached when no server answered; a leftover socket file would otherwise make listen
    // fail.
    QLocalServer::removeServer(m_socketPath); // left behind by a program that crashed
    m_server = new QLocalServer(this);
    // Limits the socket to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Failing to listen still makes this the primary program, just one that cannot receive
    // hand-overs.
    if (!m_server->listen(m_socketPath)) {
        qCWarning(lcInstance) << "Running without single-instance channel:" << m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return Claim::Primary;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Claim::Primary;
}

// Only tests whether a connection succeeds within the timeout; nothing is sent.
bool SingleInstance::isOtherInstanceRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    const bool running = socket.waitForConnected(connectTimeoutMs);
    socket.abort();
    return running;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

SingleInstance::HandOver SingleInstance::handOver(const QStringList &arguments) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(connectTimeoutMs))
        return HandOver::NoServer;
    socket.write(encode(arguments));
    // Both the write and the wait for the answer use m_replyTimeoutMs for each wait.
    if (!socket.waitForBytesWritten(m_replyTimeoutMs))
        return HandOver::NotAnswered;
    // The running program answers once it has the arguments, so none are lost when this one quits.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(m_replyTimeoutMs))
            return HandOver::NotAnswered;
    }
    // Any byte other than the acknowledgement counts as not answered.
    return socket.read(1) == QByteArray(1, acknowledgement) ? HandOver::Delivered : HandOver::NotAnswered;
}

void SingleInstance::acceptConnections()
{
    // Takes every waiting connection, since one signal can stand for several.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Each readyRead retries reading, so a message split over several reads is parsed once it
        // is complete.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        // The socket deletes itself when the sender disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void SingleInstance::readMessage(QLocalSocket *socket)
{
    // A message may arrive in pieces: wait until the length and the whole payload are there.
    if (socket->bytesAvailable() < qint64(sizeof(quint32)))
        return;
    quint32 size = 0;
    // Peeked rather than read, so the header stays in the buffer until the whole message is there.
    QDataStream(socket->peek(sizeof(quint32))) >> size;
    // A length over 64 KiB aborts the connection; the sender then sees no acknowledgement.
    if (size > maxMessageBytes) {
        qCWarning(lcInstance) << "Oversized hand-over refused:" << size << "bytes";
        socket->abort();
        return;
    }
    // The payload is not complete yet; a later readyRead will try again.
    if (socket->bytesAvailable() < qint64(sizeof(quint32) + size))
        return;
    // Drops the header peeked above, leaving the payload next in the buffer.
    socket->read(sizeof(quint32));
    const QByteArray payload = socket->read(size);

    QStringList arguments;
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_4);
    in >> arguments;
    // An undecodable payload gets no acknowledgement, so the sender reports it as not answered.
    if (in.status() != QDataStream::Ok) {
        qCWarning(lcInstance) << "Unreadable hand-over refused";
        socket->abort();
        return;
    }
    // The answer is written and flushed before the signal is emitted, so the sender can quit while
    // receivers still handle the arguments.
    socket->write(&acknowledgement, 1);
    socket->flush();
    Q_EMIT argumentsReceived(arguments);
}
