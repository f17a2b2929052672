#include "core/store/SessionMarker.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray cleanPrefix = QByteArrayLiteral("clean");
const QByteArray openPrefix = QByteArrayLiteral("open ");
const QByteArray damagedState = QByteArrayLiteral("damaged\n");

QByteArray openState(int count)
{
    return openPrefix + QByteArray::number(count) + '\n';
}

} // namespace

SessionMarker::SessionMarker(const QString &storePath)
    : m_storePath(storePath)
    , m_path(storePath + QStringLiteral("-session"))
{}

SessionMarker::~SessionMarker()
{
    close();
}

SessionMarker::Verdict SessionMarker::begin()
{
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return Verdict::CheckNeeded;
    if (!lockContent(true)) {
        ::close(m_fd);
        m_fd = -1;
        return Verdict::CheckNeeded;
    }
    // Holders of the content lock are the only ones that take the exclusive flock, so this cannot wait
    // on anything but a dead descriptor.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_first = true;
        const QByteArray expected = cleanState();
        return !expected.isEmpty() && read() == expected ? Verdict::Trusted : Verdict::CheckNeeded;
    }
    ::flock(m_fd, LOCK_SH);
    // Another live process opened the store after checking it (or is still running its check: the
    // content lock made this wait for it).
    return openCount() > 0 ? Verdict::Trusted : Verdict::CheckNeeded;
}

void SessionMarker::markOpen()
{
    if (m_fd < 0 || m_inUse)
        return;
    write(openState(m_first ? 1 : openCount() + 1));
    // Not flushed to disk (a flush costs milliseconds on every command): a process that dies leaves the
    // write in the page cache, which the next opener reads. Only a power failure could bring back an
    // older "clean", and against that SQLite's write-ahead log keeps the store consistent on its own;
    // nor does the folder need a flush, as a marker lost with its folder entry reads as a check.
    if (m_first)
        ::flock(m_fd, LOCK_SH);
    m_first = false;
    m_inUse = true;
    lockContent(false);
}

void SessionMarker::close()
{
    if (m_fd < 0)
        return;
    // A refused store leaves the file as it was found.
    if (m_inUse && lockContent(true) && read() != damagedState) {
        const int others = openCount() - 1;
        const bool last = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
        // As the last holder with others still counted, some process died: leave the store unclean.
        const QByteArray clean = cleanState();
        write(last && others <= 0 && !clean.isEmpty() ? clean : openState(qMax(others, 0)));
    }
    ::close(m_fd);
    m_fd = -1;
    m_first = false;
    m_inUse = false;
}

void SessionMarker::markDamaged()
{
    if (m_fd < 0 || !lockContent(true))
        return;
    write(damagedState);
    // Rare, and it must outlast even a power failure: damage found stays found.
    (void)::fdatasync(m_fd);
    if (m_inUse)
        lockContent(false);
}

// "clean" with the identity of the store file (device and inode: what a rename keeps and a copy does
// not); empty when the file cannot be examined.
QByteArray SessionMarker::cleanState() const
{
    struct stat store = {};
    if (::stat(QFile::encodeName(m_storePath).constData(), &store) != 0)
        return {};
    return cleanPrefix + ' ' + QByteArray::number(quint64(store.st_dev)) + ' ' +
           QByteArray::number(quint64(store.st_ino)) + '\n';
}

bool SessionMarker::lockContent(bool lock)
{
    struct flock range = {};
    range.l_type = lock ? F_WRLCK : F_UNLCK;
    range.l_whence = SEEK_SET;
    while (::fcntl(m_fd, F_OFD_SETLKW, &range) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

QByteArray SessionMarker::read() const
{
    char buffer[128];
    const ssize_t length = ::pread(m_fd, buffer, sizeof buffer, 0);
    return length > 0 ? QByteArray(buffer, int(length)) : QByteArray();
}

int SessionMarker::openCount() const
{
    const QByteArray state = read();
    if (!state.startsWith(openPrefix))
        return 0;
    return state.mid(openPrefix.size()).trimmed().toInt();
}

void SessionMarker::write(const QByteArray &state)
{
    if (::pwrite(m_fd, state.constData(), size_t(state.size()), 0) == ssize_t(state.size()))
        (void)::ftruncate(m_fd, state.size());
}
