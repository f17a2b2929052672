/*
 * Runs a dbus-daemon of its own from files it generates in a temporary folder. One is a session
 * config that listens in that folder and reads services from its services subfolder; the other is
 * a service file that maps the bus name to the program's command line. start writes both files,
 * launches the daemon, reads the address it prints and opens a named connection. connection(),
 * ownerProcessId() and terminateOwner() all use that connection. The destructor ends the owner
 * before it drops the connection and stops the daemon, because finding the owner needs the
 * connection.
 */
#include "ActivatableSessionBus.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>

// The connection name includes the bus name, so instances made for different names keep separate
// Qt connections.
ActivatableSessionBus::ActivatableSessionBus(const QString &name, const QString &program,
                                             const QStringList &arguments)
    : m_name(name)
    , m_program(program)
    , m_arguments(arguments)
    , m_connectionName(QStringLiteral("activatable-session-") + name)
{}

ActivatableSessionBus::~ActivatableSessionBus()
{
    terminateOwner();
    QDBusConnection::disconnectFromBus(m_connectionName);
    // Sends SIGTERM to the daemon and waits up to 3 s for it to exit.
    m_daemon.terminate();
    m_daemon.waitForFinished(3000);
}

bool ActivatableSessionBus::start(QString *why)
{
    if (!m_folder.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    const QDir folder(m_folder.path());
    folder.mkpath(QStringLiteral("services"));
    QFile service(folder.filePath(QStringLiteral("services/%1.service").arg(m_name)));
    QFile config(folder.filePath(QStringLiteral("session.conf")));
    if (!service.open(QIODevice::WriteOnly) || !config.open(QIODevice::WriteOnly)) {
        *why = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    QStringList command{m_program};
    command += m_arguments;
    // Exec joins the program and its arguments with single spaces, e.g. "<bin>/pendulo
    // launchFromHelper".
    service.write(
        QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n").arg(m_name, command.join(u' ')).toUtf8());
    service.close();
    // unix:dir makes the daemon create its socket inside the temporary folder, and the policy lets
    // any client send to and own any name.
    config.write(
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>unix:dir=%1</listen>\n"
                       "  <servicedir>%2</servicedir>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n")
            .arg(m_folder.path(), folder.filePath(QStringLiteral("services")))
            .toUtf8());
    config.close();

    // What the started program reports on stderr shows in the test's output.
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --print-address=1 writes the address to stdout, where the lines below read it; --nofork
    // keeps the daemon as this QProcess's own process, so terminate reaches it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000)) {
        *why = QStringLiteral("dbus-daemon is not installed or did not start");
        return false;
    }
    // Only the first line is read, and trimmed drops its newline.
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (!QDBusConnection::connectToBus(m_address, m_connectionName).isConnected()) {
        *why = QStringLiteral("cannot connect to the private bus");
        return false;
    }
    return true;
}

QDBusConnection ActivatableSessionBus::connection() const
{
    return QDBusConnection(m_connectionName);
}

qint64 ActivatableSessionBus::ownerProcessId() const
{
    QDBusConnectionInterface *bus = connection().interface();
    // Returns 0 both when the connection has no interface and when nothing owns the name yet, e.g.
    // before the first call has started the program.
    if (!bus || !bus->isServiceRegistered(m_name))
        return 0;
    return bus->servicePid(m_name).value();
}

bool ActivatableSessionBus::terminateOwner()
{
    const qint64 pid = ownerProcessId();
    // Having no owner counts as success, so a second call, from cleanupTestCase and then the
    // destructor, does nothing more.
    if (pid <= 0)
        return true;
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    // Polls every 50 ms for up to 20 s until the name is gone, which happens once the process
    // exits and its connection closes.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (!connection().interface()->isServiceRegistered(m_name))
            return true;
        QThread::msleep(50);
    }
    return false;
}
