/*
 * Guards a store folder with a QLockFile named sync.lock inside it. tryLock returns at once
 * instead of waiting, and holderProcessId reports which process holds the lock.
 */
#include "sync/SyncLock.h"

#include <QDir>
#include <QFileInfo>

SyncLock::SyncLock(const QString &storeFolder)
    : m_path(lockFilePath(storeFolder))
    , m_lock(m_path)
{
    // With a stale time of 0, QLockFile never treats the lock as stale because of its age.
    m_lock.setStaleLockTime(0);
}

QString SyncLock::lockFilePath(const QString &storeFolder)
{
    return QDir(storeFolder).filePath(QStringLiteral("sync.lock"));
}

bool SyncLock::tryLock()
{
    // QLockFile cannot create its file in a missing folder, so the folder is made first.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return m_lock.tryLock(0);
}

void SyncLock::unlock()
{
    m_lock.unlock();
}

qint64 SyncLock::holderProcessId() const
{
    qint64 pid = 0;
    QString hostname;
    QString application;
    // Gives 0 when no lock info can be read.
    return m_lock.getLockInfo(&pid, &hostname, &application) ? pid : 0;
}
