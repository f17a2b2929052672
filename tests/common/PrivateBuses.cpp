/*
 * Brings up two dbus-daemon processes with the stock session configuration, one used as the system
 * bus and one as the session bus, and connects to each under a fixed connection name. start first
 * checks that the dbusmock module imports, then starts both daemons and connects. startMock and
 * call rely on that connection. Each mock gets both addresses in its environment; stopMocks ends
 * the mocks and waits for their names to leave. The destructor stops the mocks before it
 * disconnects and ends the daemons.
 */
#include "PrivateBuses.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace {

// Debian's interpreter, where python3-dbusmock is installed, whatever python3 comes first in PATH.
QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

} // namespace

PrivateBuses::PrivateBuses() = default;

PrivateBuses::~PrivateBuses()
{
    stopMocks();
    QDBusConnection::disconnectFromBus(QStringLiteral("private-system"));
    QDBusConnection::disconnectFromBus(QStringLiteral("private-session"));
    // Each daemon gets SIGTERM and up to 3 s to exit.
    for (QProcess *daemon : {&m_systemDaemon, &m_sessionDaemon}) {
        daemon->terminate();
        daemon->waitForFinished(3000);
    }
}

bool PrivateBuses::startDaemon(QProcess &daemon, QString *address)
{
    // --session uses the stock session configuration for both daemons, including the one that
    // serves as the system bus; the address is the first line of stdout.
    daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000))
        return false;
    *address = QString::fromUtf8(daemon.readLine()).trimmed();
    // An empty first line counts as a failed start.
    return !address->isEmpty();
}

bool PrivateBuses::start(QString *why)
{
    QProcess probe;
    // Importing the module shows it is installed; the 10 s limit leaves room for a slow
    // interpreter start.
    probe.start(python(), {"-c", "import dbusmock"});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) {
        *why = QStringLiteral("python3-dbusmock is not installed");
        return false;
    }
    // The system daemon starts first, so if the session daemon then fails, the system one keeps
    // running until the destructor.
    if (!startDaemon(m_systemDaemon, &m_systemAddress) || !startDaemon(m_sessionDaemon, &m_sessionAddress)) {
        *why = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    const bool connected =
        QDBusConnection::connectToBus(m_systemAddress, QStringLiteral("private-system")).isConnected() &&
        QDBusConnection::connectToBus(m_sessionAddress, QStringLiteral("private-session")).isConnected();
    if (!connected)
        *why = QStringLiteral("cannot connect to the private buses");
    return connected;
}

bool PrivateBuses::startMock(const QStringList &arguments, const QString &busName, bool systemBus)
{
    auto mock = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables are set whichever bus the mock uses, so the mock reaches the private buses
    // and not the machine's.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_systemAddress);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
    mock->setProcessEnvironment(environment);
    mock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mock->start(python(), QStringList{"-m", "dbusmock"} + arguments);
    if (!mock->waitForStarted(5000))
        return false;
    // The mock is recorded before the wait, so stopMocks ends it even when its name never appears.
    m_mocks.push_back({std::move(mock), busName, systemBus});
    const QDBusConnection bus = systemBus ? system() : session();
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        // Polls every 50 ms for up to 15 s; a mock that exits early simply uses up the wait, and
        // the call returns false.
        if (bus.interface()->isServiceRegistered(busName).value())
            return true;
        QThread::msleep(50);
    }
    return false;
}

void PrivateBuses::stopMocks()
{
    for (const Mock &mock : m_mocks) {
        mock.process->terminate();
        mock.process->waitForFinished(3000);
        // The next test may start a service of the same name: wait until this one is gone.
        const QDBusConnection bus = mock.systemBus ? system() : session();
        QDeadlineTimer deadline(5000);
        // Stops waiting after 5 s, or once the connection has dropped, since the bus can no longer
        // answer then.
        while (!deadline.hasExpired() && bus.isConnected() &&
               bus.interface()->isServiceRegistered(mock.busName).value())
            QThread::msleep(20);
    }
    m_mocks.clear();
}

QDBusMessage PrivateBuses::call(const QDBusConnection &bus, const QString &service, const QString &path,
                                const QString &interface, const QString &method,
                                const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // QDBus::Block waits for the reply without an event loop, for at most 5 s.
    return bus.call(message, QDBus::Block, 5000);
}
