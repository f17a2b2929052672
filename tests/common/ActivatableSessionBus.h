#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private session bus whose service folder holds one generated service file: a call to `name` makes
// the bus start `program` with `arguments`, as the installed service file does on the desktop.
// The started program inherits this process's environment (set it before start()).
class ActivatableSessionBus
{
public:
    ActivatableSessionBus(const QString &name, const QString &program, const QStringList &arguments);
    ~ActivatableSessionBus();

    // False (with the reason) when dbus-daemon is missing or does not start.
    bool start(QString *why);

    QString address() const { return m_address; }
    QDBusConnection connection() const;

    // The process that owns `name` on the bus, or 0.
    qint64 ownerProcessId() const;
    // Ends the owner with SIGTERM and waits until the name is gone. False when it stays.
    bool terminateOwner();

private:
    QString m_name;
    QString m_program;
    QStringList m_arguments;
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
};
