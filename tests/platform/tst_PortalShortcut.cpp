/*
 * Tests the global shortcut that binds a key combination through the desktop portal, against a
 * mocked portal on private buses started fresh for each test. startPortal adds the GlobalShortcuts
 * interface to the mock: CreateSession and BindShortcuts answer through request objects, and
 * BindShortcuts records what it was asked to bind in properties that property() reads back.
 * emitActivated sends Activated signals as the portal would, so the tests can check which presses
 * count as the shortcut's. The triggers rows check how a Qt key and modifiers are turned into the
 * portal's trigger text.
 */
#include "PrivateBuses.h"
#include "platform/linux/PortalGlobalShortcut.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString Portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
// Used both as the interface added to the mock and as the interface whose properties are read
// back.
const QString Shortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// The portal's answers: each request object sends its Response at once (before the call returns, the
// harder order for a client), and the binding keeps what it was asked for in properties.
const QString CreateSessionCode = QStringLiteral(
    "from dbusmock.mockobject import get_object\n"
    "request = '/org/freedesktop/portal/desktop/request/1_1/' + args[0]['handle_token']\n"
    "session = '/org/freedesktop/portal/desktop/session/1_1/' + args[0]['session_handle_token']\n"
    "self.AddObject(request, 'org.freedesktop.portal.Request', {}, [])\n"
    "get_object(request).EmitSignal('org.freedesktop.portal.Request', 'Response', 'ua{sv}',\n"
    "    [dbus.UInt32(0), {'session_handle': dbus.ObjectPath(session)}])\n"
    "ret = dbus.ObjectPath(request)\n");
// args[0] is the session path, args[1][0] the first (id, options) pair, args[3] the options
// carrying handle_token; the Response code is read from the Answer property.
const QString BindShortcutsCode =
    QStringLiteral("from dbusmock.mockobject import get_object\n"
                   "request = '/org/freedesktop/portal/desktop/request/1_1/' + args[3]['handle_token']\n"
                   "iface = 'org.freedesktop.portal.GlobalShortcuts'\n"
                   "self.props[iface]['BoundSession'] = dbus.String(args[0])\n"
                   "self.props[iface]['BoundId'] = dbus.String(args[1][0][0])\n"
                   "self.props[iface]['BoundTrigger'] = dbus.String(args[1][0][1]['preferred_trigger'])\n"
                   "self.AddObject(request, 'org.freedesktop.portal.Request', {}, [])\n"
                   "get_object(request).EmitSignal('org.freedesktop.portal.Request', 'Response', 'ua{sv}',\n"
                   "    [dbus.UInt32(self.props[iface]['Answer']), {}])\n"
                   "ret = dbus.ObjectPath(request)\n");

} // namespace

// The global shortcut through the desktop portal, against a mocked portal on a private session bus.
class TestPortalShortcut : public QObject
{
    Q_OBJECT

private:
    // Created in init and destroyed in cleanup, so each test gets new buses and a new mock.
    std::unique_ptr<PrivateBuses> m_buses;

    QDBusMessage mock(const QString &method, const QVariantList &arguments)
    {
        // Calls the mock's control interface on the portal object, e.g. AddMethod, AddProperty or
        // EmitSignal.
        return PrivateBuses::call(m_buses->session(), Portal, PortalPath, PrivateBuses::mockInterface, method,
                                  arguments);
    }

    QString property(const QString &name)
    {
        const QDBusMessage reply = PrivateBuses::call(m_buses->session(), Portal, PortalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"), {Shortcuts, name});
        // Properties.Get returns the value wrapped in a variant; on an error reply this gives an
        // empty string.
        return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
    }

    // answer becomes the Response code BindShortcuts sends: 0 accepts, 1 stands for a cancelled
    // dialog.
    void startPortal(uint answer)
    {
        QVERIFY(
            m_buses->startMock({QStringLiteral("--session"), Portal, PortalPath, Shortcuts}, Portal, false));
        // Adds a version property of 1 and the Answer property that BindShortcutsCode reads.
        for (const auto &[name, value] : {std::pair{QStringLiteral("version"), QVariant(uint(1))},
                                          std::pair{QStringLiteral("Answer"), QVariant(answer)}})
            QCOMPARE(mock(QStringLiteral("AddProperty"),
                          {Shortcuts, name, QVariant::fromValue(QDBusVariant(value))})
                         .type(),
                     QDBusMessage::ReplyMessage);
        QCOMPARE(mock(QStringLiteral("AddMethod"),
                      {Shortcuts, QStringLiteral("CreateSession"), QStringLiteral("a{sv}"),
                       QStringLiteral("o"), CreateSessionCode})
                     .type(),
                 QDBusMessage::ReplyMessage);
        QCOMPARE(mock(QStringLiteral("AddMethod"),
                      {Shortcuts, QStringLiteral("BindShortcuts"), QStringLiteral("oa(sa{sv})sa{sv}"),
                       QStringLiteral("o"), BindShortcutsCode})
                     .type(),
                 QDBusMessage::ReplyMessage);
    }

    void emitActivated(const QString &session, const QString &id)
    {
        // Arguments in the order of the signature "osta{sv}": session path, shortcut id, timestamp
        // 1234 and empty options, each wrapped in a variant so the mock receives typed values.
        const QVariantList arguments{
            QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(session)))),
            QVariant::fromValue(QDBusVariant(id)),
            QVariant::fromValue(QDBusVariant(QVariant::fromValue(qulonglong(1234)))),
            QVariant::fromValue(QDBusVariant(QVariantMap()))};
        const QDBusMessage reply =
            mock(QStringLiteral("EmitSignal"), {Shortcuts, QStringLiteral("Activated"),
                                                QStringLiteral("osta{sv}"), QVariant::fromValue(arguments)});
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }

private Q_SLOTS:
    void init()
    {
        m_buses = std::make_unique<PrivateBuses>();
        QString why;
        // Without private buses the test is skipped with the reason start() gives.
        if (!m_buses->start(&why))
            QSKIP(qPrintable(why));
    }

    void cleanup() { m_buses.reset(); }

    void triggers_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("trigger");
        // Modifiers come first, joined by '+', and the letter key is written in lower case, e.g.
        // Ctrl+Alt+T gives "CTRL+ALT+t".
        QTest::newRow("ctrl+alt+t") << int(Qt::Key_T) << int(Qt::ControlModifier | Qt::AltModifier)
                                    << "CTRL+ALT+t";
        QTest::newRow("super+shift+F9")
            << int(Qt::Key_F9) << int(Qt::MetaModifier | Qt::ShiftModifier) << "SHIFT+LOGO+F9";
        QTest::newRow("ctrl+space") << int(Qt::Key_Space) << int(Qt::ControlModifier) << "CTRL+space";
        QTest::newRow("alt+page down") << int(Qt::Key_PageDown) << int(Qt::AltModifier) << "ALT+Page_Down";
        QTest::newRow("ctrl+7") << int(Qt::Key_7) << int(Qt::ControlModifier) << "CTRL+7";
        // A key with no trigger name gives an empty string; aKeyWithoutATriggerIsNotBound relies
        // on this.
        QTest::newRow("a key without a name") << int(Qt::Key_VolumeUp) << int(Qt::ControlModifier) << "";
    }

    void triggers()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, trigger);
        QCOMPARE(PortalGlobalShortcut::trigger(key, modifiers), trigger);
    }

    // No mock has been started, so the portal is not on the bus and create returns nothing.
    void withoutThePortalThereIsNoShortcut() { QVERIFY(!PortalGlobalShortcut::create(m_buses->session())); }

    void bindsInASessionAndReportsPresses()
    {
        startPortal(0);
        const std::unique_ptr<PortalGlobalShortcut> shortcut =
            PortalGlobalShortcut::create(m_buses->session());
        QVERIFY(shortcut);
        QSignalSpy answered(shortcut.get(), &PortalGlobalShortcut::bindingAnswered);
        QSignalSpy activated(shortcut.get(), &GlobalShortcut::activated);

        // bind only sends the request; the portal's answer arrives later through bindingAnswered.
        QVERIFY(shortcut->bind(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier));
        QTRY_COMPARE(answered.size(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), true);
        const QString session = shortcut->sessionHandle();
        QVERIFY(session.startsWith(QStringLiteral("/org/freedesktop/portal/desktop/session/")));
        // The mock recorded the session, id and trigger it was asked to bind, which are read back
        // here.
        QCOMPARE(property(QStringLiteral("BoundSession")), session);
        QCOMPARE(property(QStringLiteral("BoundId")), PortalGlobalShortcut::shortcutId);
        QCOMPARE(property(QStringLiteral("BoundTrigger")), QStringLiteral("CTRL+ALT+t"));

        // Another shortcut or another session is not ours; the last press is.
        emitActivated(session, QStringLiteral("someone-else"));
        emitActivated(QStringLiteral("/org/freedesktop/portal/desktop/session/1_1/other"),
                      PortalGlobalShortcut::shortcutId);
        emitActivated(session, PortalGlobalShortcut::shortcutId);
        // Signals arrive in order, so by the time the matching press is counted, the two presses
        // before it have already been handled and ignored.
        QTRY_COMPARE(activated.size(), 1);

        // A new combination binds in a new session; presses of the old one are gone.
        QVERIFY(shortcut->bind(Qt::Key_K, Qt::MetaModifier));
        QTRY_COMPARE(answered.size(), 2);
        QVERIFY(shortcut->sessionHandle() != session);
        QCOMPARE(property(QStringLiteral("BoundTrigger")), QStringLiteral("LOGO+k"));
        // A press in the old session is ignored and one in the new session counts, bringing the
        // total to 2.
        emitActivated(session, PortalGlobalShortcut::shortcutId);
        emitActivated(shortcut->sessionHandle(), PortalGlobalShortcut::shortcutId);
        QTRY_COMPARE(activated.size(), 2);
        QCOMPARE(activated.size(), 2);
    }

    void aRefusedBindingIsReported()
    {
        startPortal(1); // the user cancelled the portal's dialog
        const std::unique_ptr<PortalGlobalShortcut> shortcut =
            PortalGlobalShortcut::create(m_buses->session());
        QVERIFY(shortcut);
        QSignalSpy answered(shortcut.get(), &PortalGlobalShortcut::bindingAnswered);
        QVERIFY(shortcut->bind(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier));
        QTRY_COMPARE(answered.size(), 1);
        // A non-zero Response from the portal is reported as false.
        QCOMPARE(answered.at(0).at(0).toBool(), false);
    }

    void aKeyWithoutATriggerIsNotBound()
    {
        startPortal(0);
        const std::unique_ptr<PortalGlobalShortcut> shortcut =
            PortalGlobalShortcut::create(m_buses->session());
        QVERIFY(shortcut);
        // Volume Up has no trigger name, so bind returns false.
        QVERIFY(!shortcut->bind(Qt::Key_VolumeUp, Qt::ControlModifier));
    }
};

QTEST_GUILESS_MAIN(TestPortalShortcut)
#include "tst_PortalShortcut.moc"
