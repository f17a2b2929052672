#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

// The messages of one sync run: every line it logged and the message that describes where it is now
// (progress, then the first error, the cancellation or the completion). Written by the run's thread,
// read from any thread.
class SyncRunLog
{
public:
    SyncRunLog();

    // Adds a line (also written to the sync log category).
    void append(const QString &message);
    // Makes the message the current one, without logging it.
    void setCurrent(const QString &message);

    QString current() const;
    QStringList lines() const;

private:
    mutable QMutex m_mutex;
    QString m_current;
    QStringList m_lines;
};
