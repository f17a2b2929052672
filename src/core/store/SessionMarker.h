#pragma once

#include <QByteArray>
#include <QString>

// The "<store>-session" file beside a store tells the next opener whether the processes that had the
// store open all closed it cleanly. It holds "clean" followed by the identity of the store file it was
// written for (device and inode), "open N" with the number of processes that
// have it open, or "damaged" once a check found damage while the store was open. A "clean" marker
// trusts only that very file: a store moved or renamed away leaves a marker that no file at the old
// path matches, and a file copied over the store does not match either. Each of them keeps a shared flock()
// on the file for as long as it has the store open; the kernel drops it when a process dies, but its count
// stays. The first opener (no other holder) asks for a full check unless the file says "clean"; the last to
// close writes "clean" only when its count reaches zero, so a process that died while others kept working is
// still noticed. Changes of the file's content happen under a lock of their own (an open-file-description
// lock).
class SessionMarker
{
public:
    enum class Verdict
    {
        Trusted,     // the last session closed cleanly, or a live process already checked the store
        CheckNeeded, // an unclean close, a file no Pendulo closed here, or no marker could be kept
    };

    explicit SessionMarker(const QString &storePath);
    ~SessionMarker();
    SessionMarker(const SessionMarker &) = delete;
    SessionMarker &operator=(const SessionMarker &) = delete;

    // Decides whether the store needs its full check. Other openers wait until markOpen() or close().
    Verdict begin();
    // After the store passed its checks: counts this process in until close().
    void markOpen();
    // Counts this process out; the last one out marks the store clean.
    void close();
    // Damage was found while the store was open: every later opener runs the full check, however the
    // processes that have it open close it.
    void markDamaged();

private:
    bool lockContent(bool lock);
    QByteArray read() const;
    int openCount() const;
    void write(const QByteArray &state);
    QByteArray cleanState() const;

    QString m_storePath;
    QString m_path;
    int m_fd = -1;
    bool m_first = false;
    bool m_inUse = false;
};
