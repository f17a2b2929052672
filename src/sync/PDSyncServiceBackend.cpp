/*
 * Keeps the three message callbacks behind one mutex and forwards backend reports to whichever
 * callback is installed. Setters and reporters may run on different threads.
 */
#include "sync/PDSyncServiceBackend.h"

void PDSyncServiceBackend::setErrorHandler(MessageHandler handler)
{
    QMutexLocker lock(&m_mutex);
    m_errorHandler = std::move(handler);
}

void PDSyncServiceBackend::setProgressHandler(MessageHandler handler)
{
    QMutexLocker lock(&m_mutex);
    m_progressHandler = std::move(handler);
}

void PDSyncServiceBackend::setActivityLogHandler(MessageHandler handler)
{
    QMutexLocker lock(&m_mutex);
    m_activityLogHandler = std::move(handler);
}

// Returns a copy taken under the lock, so the callback then runs with the mutex released; a
// callback that calls a setter therefore does not block on this non-recursive mutex.
PDSyncServiceBackend::MessageHandler PDSyncServiceBackend::handler(const MessageHandler &which) const
{
    QMutexLocker lock(&m_mutex);
    return which;
}

void PDSyncServiceBackend::reportError(const QString &message) const
{
    // An empty std::function converts to false, so reports made before the run installs a handler
    // are dropped.
    if (const MessageHandler call = handler(m_errorHandler))
        call(message);
}

void PDSyncServiceBackend::reportProgress(const QString &message) const
{
    if (const MessageHandler call = handler(m_progressHandler))
        call(message);
}

void PDSyncServiceBackend::reportActivityLog(const QString &message) const
{
    if (const MessageHandler call = handler(m_activityLogHandler))
        call(message);
}
