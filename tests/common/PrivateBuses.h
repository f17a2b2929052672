#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

// Two private D-Bus daemons standing in for the system and the session bus, and python3-dbusmock
// services on them. Nothing of the machine's own buses is touched.
class PrivateBuses
{
public:
    static inline const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

    PrivateBuses();
    ~PrivateBuses();

    // False (with the reason) when dbus-daemon or python3-dbusmock is missing.
    bool start(QString *why);

    QString systemAddress() const { return m_systemAddress; }
    QString sessionAddress() const { return m_sessionAddress; }
    QDBusConnection system() const { return QDBusConnection(QStringLiteral("private-system")); }
    QDBusConnection session() const { return QDBusConnection(QStringLiteral("private-session")); }

    // Starts `python3 -m dbusmock` with the arguments and waits until `busName` is on its bus.
    bool startMock(const QStringList &arguments, const QString &busName, bool systemBus);
    // Ends every mock service.
    void stopMocks();

    // Calls a method and returns the reply (an error reply on failure).
    static QDBusMessage call(const QDBusConnection &bus, const QString &service, const QString &path,
                             const QString &interface, const QString &method,
                             const QVariantList &arguments = {});

private:
    bool startDaemon(QProcess &daemon, QString *address);

    QProcess m_systemDaemon;
    QProcess m_sessionDaemon;
    QString m_systemAddress;
    QString m_sessionAddress;
    struct Mock
    {
        std::unique_ptr<QProcess> process;
        QString busName;
        bool systemBus;
    };
    std::vector<Mock> m_mocks;
};
