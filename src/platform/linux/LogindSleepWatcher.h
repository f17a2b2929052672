#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

// The computer's sleep and wake through logind's PrepareForSleep signal on the system bus. While a
// delay is wanted it holds a "delay" sleep inhibitor, which makes logind wait (up to its
// InhibitDelayMaxSec) before the machine sleeps; the inhibitor is given up right after `sleeping` has
// been handled and taken again on wake.
class LogindSleepWatcher : public QObject
{
    Q_OBJECT

public:
    explicit LogindSleepWatcher(const QDBusConnection &systemBus, QObject *parent = nullptr);

    // Whether logind answers on the bus.
    bool isAvailable() const { return m_available; }
    void setDelaySleep(bool delay);
    bool holdsInhibitor() const { return m_inhibitor.isValid(); }

Q_SIGNALS:
    // Emitted before the computer sleeps; what the receivers save is on disk before it does.
    void sleeping();
    void woke();

private Q_SLOTS:
    void onPrepareForSleep(bool start);

private:
    void takeInhibitor();
    void releaseInhibitor();

    QDBusConnection m_bus;
    QDBusUnixFileDescriptor m_inhibitor;
    bool m_available = false;
    bool m_delayWanted = false;
};
