/*
 * Holds a wall-clock moment and an awake counter behind one mutex, so readings from several
 * threads stay consistent. Example: advance(5000) then sleepFor(60000) moves now by 65 seconds but
 * awakeMilliseconds only to 5000.
 */
#include "platform/fakes/FakeClock.h"

#include <QMutexLocker>

FakeClock::FakeClock(const QDateTime &start)
    : m_now(start)
{}

QDateTime FakeClock::now() const
{
    QMutexLocker lock(&m_mutex);
    return m_now;
}

qint64 FakeClock::awakeMilliseconds() const
{
    QMutexLocker lock(&m_mutex);
    return m_awake;
}

void FakeClock::setNow(const QDateTime &moment)
{
    QMutexLocker lock(&m_mutex);
    m_now = moment;
}

void FakeClock::advance(qint64 milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_now = m_now.addMSecs(milliseconds);
    m_awake += milliseconds;
}

void FakeClock::sleepFor(qint64 milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_now = m_now.addMSecs(milliseconds);
}
