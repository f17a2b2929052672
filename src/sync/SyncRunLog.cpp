/*
 * Keeps the run's lines and current message behind one mutex, so the run's thread can write while
 * any other thread reads copies of them.
 */
#include "sync/SyncRunLog.h"

#include "platform/Logging.h"

SyncRunLog::SyncRunLog()
{
    m_lines.reserve(50);
}

void SyncRunLog::append(const QString &message)
{
    {
        QMutexLocker lock(&m_mutex);
        m_lines.append(message);
    }
    // Written to the log after the lock is released, so a slow log output never holds up readers
    // of the lines.
    qCDebug(lcSync).noquote() << message;
}

void SyncRunLog::setCurrent(const QString &message)
{
    QMutexLocker lock(&m_mutex);
    m_current = message;
}

QString SyncRunLog::current() const
{
    QMutexLocker lock(&m_mutex);
    return m_current;
}

QStringList SyncRunLog::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}
