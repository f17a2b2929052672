/*
 * Moves framed CourierMessages and their file descriptors over a non-blocking Unix socket, driven
 * by two QSocketNotifiers. send() encodes and frames a message, duplicates its descriptors into an
 * outgoing queue and tries to write at once. writePending() sends the head of the queue with its
 * descriptors as SCM_RIGHTS and turns the write notifier on when the socket is full.
 * readAvailable() feeds chunks to the frame decoder and queues the arriving descriptors, and
 * deliverFrames() gives each decoded message the number of descriptors it declares. Every error
 * goes through fail(), which closes the channel first and then calls the close handler.
 */
#include "courier/protocol/CourierChannel.h"
#include "courier/protocol/CourierLogging.h"

#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>

namespace {

// Bytes asked for per recvmsg; a larger frame is put together by the decoder over several reads.
constexpr size_t ReadChunkSize = 64 * 1024;

void setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

CourierChannel::CourierChannel(UniqueFd socket, QObject *parent)
    : QObject(parent)
    , m_socket(std::move(socket))
{
    // With an invalid socket no notifiers are made, so nothing is watched.
    if (!m_socket.isValid())
        return;
    // Non-blocking lets writePending and readAvailable loop until EAGAIN without stalling the
    // event loop.
    setNonBlocking(m_socket.get());
    m_readNotifier = new QSocketNotifier(m_socket.get(), QSocketNotifier::Read, this);
    m_writeNotifier = new QSocketNotifier(m_socket.get(), QSocketNotifier::Write, this);
    // The write notifier stays off until a write would block; a socket is usually writable, so
    // left on it would fire on every pass of the loop.
    m_writeNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &CourierChannel::readAvailable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &CourierChannel::writePending);
}

CourierChannel::~CourierChannel()
{
    close();
}

bool CourierChannel::send(const CourierMessage &message)
{
    if (!isOpen())
        return false;
    const QByteArray payload = message.encode();
    // An oversized message is refused before anything is queued, and the caller gets false.
    if (payload.size() > FrameCodec::MaxPayloadSize) {
        qCWarning(lcChannel) << "Message of" << payload.size() << "bytes exceeds the frame limit";
        return false;
    }
    Outgoing outgoing;
    outgoing.bytes = FrameCodec::encode(payload);
    for (const UniqueFd &file : message.files) {
        // Close-on-exec copies keep the queued descriptors valid even if the caller closes its own
        // before the write happens. On failure, the copies made so far are released along with
        // `outgoing`.
        UniqueFd copy(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
        if (!copy.isValid()) {
            qCWarning(lcChannel) << "Cannot duplicate a descriptor:" << systemError(errno);
            return false;
        }
        outgoing.files.push_back(std::move(copy));
    }
    m_outgoing.push_back(std::move(outgoing));
    writePending();
    return true;
}

void CourierChannel::close()
{
    // The notifiers go before the socket is closed, so none keeps watching a closed descriptor
    // number. Queued messages and unclaimed received descriptors are dropped with it.
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    m_socket.reset();
    m_outgoing.clear();
    m_receivedFiles.clear();
}

void CourierChannel::writePending()
{
    while (isOpen() && !m_outgoing.empty()) {
        Outgoing &head = m_outgoing.front();
        iovec data{head.bytes.data() + head.written, size_t(head.bytes.size() - head.written)};
        msghdr header{};
        header.msg_iov = &data;
        header.msg_iovlen = 1;
        // Sized for the most descriptors a message may carry; sendmsg is given only the space this
        // message's descriptors need.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * CourierMessage::MaxFiles)];
        if (!head.files.empty()) {
            const size_t fdBytes = sizeof(int) * head.files.size();
            header.msg_control = control;
            header.msg_controllen = CMSG_SPACE(fdBytes);
            cmsghdr *rights = CMSG_FIRSTHDR(&header);
            rights->cmsg_level = SOL_SOCKET;
            rights->cmsg_type = SCM_RIGHTS;
            rights->cmsg_len = CMSG_LEN(fdBytes);
            int *fds = reinterpret_cast<int *>(CMSG_DATA(rights));
            for (size_t i = 0; i < head.files.size(); ++i)
                fds[i] = head.files[i].get();
        }
        // MSG_NOSIGNAL makes a closed peer show up as EPIPE instead of raising SIGPIPE.
        const ssize_t sent = ::sendmsg(m_socket.get(), &header, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                m_writeNotifier->setEnabled(true);
                return;
            }
            fail(errno == EPIPE ? CloseReason::PeerClosed : CloseReason::SocketError, systemError(errno));
            return;
        }
        // Clearing also closes the duplicates; the rest of a partly written frame goes out without
        // descriptors.
        head.files.clear(); // the descriptors went with the first byte
        head.written += sent;
        if (head.written == head.bytes.size())
            m_outgoing.pop_front();
    }
    // The loop also ends when the channel has been closed, and then the notifier is already gone.
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}

void CourierChannel::readAvailable()
{
    // The message handler may destroy the channel inside deliverFrames, so the loop checks that it
    // still exists.
    QPointer<CourierChannel> self(this);
    while (self && isOpen()) {
        QByteArray chunk(ReadChunkSize, Qt::Uninitialized);
        iovec data{chunk.data(), size_t(chunk.size())};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * CourierMessage::MaxFiles)];
        msghdr header{};
        header.msg_iov = &data;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        // MSG_CMSG_CLOEXEC marks the received descriptors close-on-exec as they arrive.
        const ssize_t received = ::recvmsg(m_socket.get(), &header, MSG_CMSG_CLOEXEC);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            fail(CloseReason::SocketError, systemError(errno));
            return;
        }
        for (cmsghdr *c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
                continue;
            // With 4-byte ints and three descriptors, cmsg_len minus CMSG_LEN(0) is 12, giving 3.
            // They are taken into UniqueFds before any error check, so a failing channel still
            // closes them.
            const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            const int *fds = reinterpret_cast<const int *>(CMSG_DATA(c));
            for (size_t i = 0; i < count; ++i)
                m_receivedFiles.emplace_back(fds[i]);
        }
        // The kernel dropped descriptors that did not fit the buffer, so messages could no longer
        // be matched with their descriptors.
        if (header.msg_flags & MSG_CTRUNC) {
            fail(CloseReason::ProtocolError, QStringLiteral("Too many descriptors in one message"));
            return;
        }
        // Zero bytes without an error means the peer ended the stream.
        if (received == 0) {
            fail(CloseReason::PeerClosed, QStringLiteral("The peer closed the connection"));
            return;
        }
        chunk.truncate(received);
        m_decoder.append(chunk);
        if (!deliverFrames())
            return;
    }
}

// Hands every complete frame to the message handler. False once the channel has been closed, possibly by
// the handler itself (or the channel destroyed).
bool CourierChannel::deliverFrames()
{
    QPointer<CourierChannel> self(this);
    QByteArray payload;
    for (;;) {
        const FrameDecoder::Status status = m_decoder.next(&payload);
        if (status == FrameDecoder::Status::NeedMoreData) {
            // Descriptors come with the first byte of their frame, so none may be left between frames.
            if (m_decoder.bufferedBytes() == 0 && !m_receivedFiles.empty()) {
                fail(CloseReason::ProtocolError, QStringLiteral("Descriptors without a message"));
                return false;
            }
            return true;
        }
        if (status == FrameDecoder::Status::Malformed) {
            fail(CloseReason::ProtocolError, m_decoder.error());
            return false;
        }
        int fileCount = 0;
        QString error;
        std::optional<CourierMessage> message = CourierMessage::decode(payload, &fileCount, &error);
        if (!message) {
            fail(CloseReason::ProtocolError, error);
            return false;
        }
        // Descriptors are claimed in arrival order, so each message takes the oldest ones; having
        // fewer than declared means the stream is out of step.
        if (qsizetype(m_receivedFiles.size()) < fileCount) {
            fail(CloseReason::ProtocolError, QStringLiteral("A message lacks its descriptors"));
            return false;
        }
        for (int i = 0; i < fileCount; ++i) {
            message->files.push_back(std::move(m_receivedFiles.front()));
            m_receivedFiles.pop_front();
        }
        if (m_onMessage)
            m_onMessage(std::move(*message));
        // The handler may have closed or destroyed the channel, so the decoder must not be touched
        // again.
        if (!self || !isOpen())
            return false;
    }
}

void CourierChannel::fail(CloseReason reason, const QString &detail)
{
    // Only protocol errors are logged here; a peer close or a socket error reaches the handler
    // alone.
    if (reason == CloseReason::ProtocolError)
        qCWarning(lcChannel) << "Closing the courier connection:" << detail;
    close();
    if (m_onClose) {
        // The copy outlives m_onClose if the channel is destroyed. close() has already run, so the
        // handler sees a closed channel.
        CloseHandler handler = m_onClose; // the handler may destroy this channel
        handler(reason, detail);
    }
}
