/*
 * Sends the tracking commands to the desktop program over the session bus. Each call blocks, with
 * a one-minute timeout, on a named connection of its own that is dropped right after the reply.
 * The reply becomes either its argument values or one line of error text for the user. status()
 * reads the four values of the Status answer, and exitNow ends the process at once after flushing
 * output.
 */
#include "cli/TrackingBus.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

#include <cstdio>
#include <cstdlib>

namespace {

const QString Service = QStringLiteral("com.penduloapp.Pendulo");
const QString Path = QStringLiteral("/com/penduloapp/Pendulo");
const QString Interface = QStringLiteral("com.penduloapp.Pendulo.Tracking");
const QString Refused = QStringLiteral("com.penduloapp.Pendulo.Error.Refused");
// The bus may have to start the program first, which opens the store.
constexpr int CallTimeoutMs = 60000;

// Turns an error reply into one line: the program's refusals as they are, a missing, unstartable
// or silent service as "not running", anything else with its error name.
QString describe(const QDBusMessage &reply)
{
    // The program's own refusals are meant for the user as they stand.
    if (reply.errorName() == Refused)
        return reply.errorMessage();
    const QDBusError::ErrorType type = QDBusError(reply).type();
    if (type == QDBusError::ServiceUnknown || type == QDBusError::NoReply || type == QDBusError::Timeout ||
        reply.errorName().startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn")))
        return QStringLiteral("Pendulo is not running and could not be started (%1)")
            .arg(reply.errorMessage());
    return QStringLiteral("Pendulo did not answer as expected (%1: %2)")
        .arg(reply.errorName(), reply.errorMessage());
}

} // namespace

TrackingBus::Reply TrackingBus::call(const QString &method, const QVariantList &arguments)
{
    Reply result;
    // A connection of its own, closed before the program ends: the bus's thread then no longer
    // delivers messages while the program's types are being torn down.
    const QString connectionName = QStringLiteral("pendulo-tracking-verb");
    // Run in a lambda so the connection object is gone before disconnectFromBus closes the named
    // connection.
    const QDBusMessage reply = [&] {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        if (!bus.isConnected())
            return QDBusMessage();
        QDBusMessage message = QDBusMessage::createMethodCall(Service, Path, Interface, method);
        message.setArguments(arguments);
        return bus.call(message, QDBus::Block, CallTimeoutMs);
    }();
    // Done on every path, including a failed connection.
    QDBusConnection::disconnectFromBus(connectionName);
    if (reply.type() == QDBusMessage::InvalidMessage)
        result.error = QStringLiteral("no session bus is reachable; this command needs a desktop session");
    else if (reply.type() == QDBusMessage::ErrorMessage)
        result.error = describe(reply);
    else
        result.values = reply.arguments();
    return result;
}

std::optional<TrackingBus::Status> TrackingBus::status(QString *error)
{
    const Reply reply = call(QStringLiteral("Status"));
    if (reply.failed()) {
        *error = reply.error;
        return std::nullopt;
    }
    // The answer must be exactly tracking, text, start and elapsed, in that order.
    if (reply.values.size() != 4) {
        *error = QStringLiteral("Pendulo answered the status with %1 values instead of 4")
                     .arg(reply.values.size());
        return std::nullopt;
    }
    Status status;
    status.tracking = reply.values.at(0).toBool();
    status.text = reply.values.at(1).toString();
    status.start = reply.values.at(2).toString();
    status.elapsed = reply.values.at(3).toLongLong();
    return status;
}

// Skips destructors and atexit handlers; the flushes are needed because _Exit does not flush stdio
// buffers.
void TrackingBus::exitNow(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
