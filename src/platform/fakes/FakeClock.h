#pragma once

#include "platform/Clock.h"

#include <QMutex>

// A clock for tests: stands still until it is set or advanced. Safe to read from any thread.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(const QDateTime &start = QDateTime(QDate(2016, 3, 14), QTime(9, 0)));

    QDateTime now() const override;
    qint64 awakeMilliseconds() const override;

    // Sets the wall clock, as a user or a time server would; the awake clock stays.
    void setNow(const QDateTime &moment);
    // Time passes with the computer awake: both clocks move.
    void advance(qint64 milliseconds);
    void advanceSecs(qint64 seconds) { advance(seconds * 1000); }
    // The computer is suspended for this long: only the wall clock moves.
    void sleepFor(qint64 milliseconds);

private:
    mutable QMutex m_mutex;
    QDateTime m_now;
    qint64 m_awake = 0;
};
