#pragma once

#include <QObject>
#include <QTimer>

class Context;

// Tells when the activities of a store may have changed: after a save of any of its contexts in this
// process and, within a poll interval, after another process (the command line, a sync run) committed
// to the file. Several changes within one turn of the event loop give one signal, always emitted from
// the event loop, never inside a save.
class StoreChangeWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultPollIntervalMs = 1000;

    // `context` is a main-thread context of the store; it must outlive the watcher.
    explicit StoreChangeWatcher(Context &context, QObject *parent = nullptr);

    void setPollInterval(int milliseconds) { m_poll.setInterval(milliseconds); }
    // Compares SQLite's data version of the context's connection with the last one seen; a difference
    // means another connection committed.
    void checkDataVersion();

Q_SIGNALS:
    void storeChanged();

private:
    void scheduleChanged();
    qint64 dataVersion() const;

    Context &m_context;
    QTimer m_poll;
    qint64 m_dataVersion = -1;
    bool m_changePending = false;
};
