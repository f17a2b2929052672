#include "platform/linux/DBusNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

// The ids come with the answers to Notify; each answer's watcher goes once the id is taken in.
bool answersTakenIn(const DBusNotifications &notifications)
{
    return notifications.findChildren<QDBusPendingCallWatcher *>().isEmpty();
}

} // namespace

// A stand-in for the desktop's notification service on a private bus.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One recorded Notify call, keeping only the fields the tests compare.
    struct Shown
    {
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Shown> shown;
    QList<uint> closed;
    // The id the next Notify returns; tests overwrite it so they can predict the ids.
    uint nextId = 7;

public Q_SLOTS:
    // Follows the Notify argument order: app name, replaced id, icon, summary, body, actions,
    // hints, timeout. The unnamed arguments are ignored.
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        shown.append({summary, body, actions, hints});
        return nextId++;
    }
    void CloseNotification(uint id) { closed.append(id); }
};

// Notifications through org.freedesktop.Notifications: shown with a "default" action, and only clicks
// on our own reported.
class TestDBusNotifications : public QObject
{
    Q_OBJECT

private:
    QProcess m_bus;
    QString m_address;
    NotificationServer m_server;

    // Looks up the named connection opened in initTestCase.
    QDBusConnection serverConnection() const { return QDBusConnection(QStringLiteral("server")); }

    // Sends from the server connection, so the signal carries the service's path and interface as
    // a real daemon's would.
    void emitSignal(const QString &name, const QVariantList &arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, service, name);
        signal.setArguments(arguments);
        QVERIFY(serverConnection().send(signal));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // --print-address=1 writes the bus address to stdout, and its first line is read as the
        // address. The case is skipped if the daemon cannot start.
        m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (!m_bus.waitForStarted(5000))
            QSKIP("dbus-daemon is not installed");
        QVERIFY(m_bus.waitForReadyRead(5000));
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QDBusConnection server = QDBusConnection::connectToBus(m_address, QStringLiteral("server"));
        QVERIFY(server.isConnected());
        QVERIFY(server.registerService(service));
        QVERIFY(server.registerObject(path, &m_server, QDBusConnection::ExportAllSlots));
    }

    // Both named connections are dropped before the daemon is killed.
    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        m_bus.kill();
        m_bus.waitForFinished();
    }

    void showsNotificationWithDefaultAction()
    {
        DBusNotifications notifications(QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
        notifications.show(QStringLiteral("Pendulo"), QStringLiteral("You are not tracking"));
        // Notify is asynchronous, so the count is polled.
        QTRY_COMPARE(m_server.shown.size(), 1);
        const NotificationServer::Shown shown = m_server.shown.first();
        QCOMPARE(shown.summary, QStringLiteral("Pendulo"));
        QCOMPARE(shown.body, QStringLiteral("You are not tracking"));
        QCOMPARE(shown.actions.value(0), QStringLiteral("default"));
        QCOMPARE(shown.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("com.penduloapp.Pendulo"));
    }

    // shown reaches 2 because the previous test's record stays. With id 40, only "default" on id
    // 40 counts; id 99 and action "other" are ignored. After NotificationClosed for 40, a further
    // click on 40 no longer counts. qWait gives that click time to arrive before the count is
    // checked.
    void onlyClicksOnOurOwnCount()
    {
        DBusNotifications notifications(QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
        QSignalSpy clicked(&notifications, &Notifications::clicked);
        m_server.nextId = 40;
        notifications.show(QStringLiteral("Pendulo"), QStringLiteral("Still working on it?"));
        QTRY_COMPARE(m_server.shown.size(), 2);
        QTRY_VERIFY(answersTakenIn(notifications));

        emitSignal(QStringLiteral("ActionInvoked"), {uint(99), QStringLiteral("default")}); // someone else's
        emitSignal(QStringLiteral("ActionInvoked"), {uint(40), QStringLiteral("other")});
        emitSignal(QStringLiteral("ActionInvoked"), {uint(40), QStringLiteral("default")});
        QTRY_COMPARE(clicked.size(), 1);

        emitSignal(QStringLiteral("NotificationClosed"), {uint(40), uint(2)});
        emitSignal(QStringLiteral("ActionInvoked"), {uint(40), QStringLiteral("default")});
        QTest::qWait(200);
        QCOMPARE(clicked.size(), 1);
    }

    // Two shows get ids 60 and 61. The close order is not fixed, so the list is sorted before the
    // comparison.
    void closeAllWithdrawsOpenNotifications()
    {
        DBusNotifications notifications(QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
        m_server.nextId = 60;
        m_server.closed.clear();
        notifications.show(QStringLiteral("Pendulo"), QStringLiteral("One"));
        notifications.show(QStringLiteral("Pendulo"), QStringLiteral("Two"));
        QTRY_VERIFY(answersTakenIn(notifications));
        notifications.closeAll();
        QTRY_COMPARE(m_server.closed.size(), 2);
        std::sort(m_server.closed.begin(), m_server.closed.end());
        QCOMPARE(m_server.closed, QList<uint>({60, 61}));
    }
};

// Uses QCoreApplication; no widgets are needed.
QTEST_GUILESS_MAIN(TestDBusNotifications)
#include "tst_DBusNotifications.moc"
