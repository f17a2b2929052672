#include "platform/Clock.h"
#include "platform/fakes/FakeClock.h"
#include "platform/linux/WaylandIdleTime.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <unistd.h>

#ifdef PENDULO_HAVE_FAKE_INPUT
#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <cstring>

namespace {

// A second client that moves KWin's pointer, as a user would.
class FakeInput
{
public:
    explicit FakeInput(const QString &socket)
    {
        m_display = wl_display_connect(socket.toLocal8Bit().constData());
        if (!m_display)
            return;
        m_registry = wl_display_get_registry(m_display);
        static const wl_registry_listener listener{
            [](void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t) {
                if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
                    static_cast<FakeInput *>(data)->m_input = static_cast<org_kde_kwin_fake_input *>(
                        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 1));
            },
            [](void *, wl_registry *, uint32_t) {}};
        wl_registry_add_listener(m_registry, &listener, this);
        wl_display_roundtrip(m_display);
        if (m_input)
            org_kde_kwin_fake_input_authenticate(m_input, "Pendulo tests", "moves the pointer");
        wl_display_roundtrip(m_display);
    }
    ~FakeInput()
    {
        if (m_input)
            org_kde_kwin_fake_input_destroy(m_input);
        if (m_registry)
            wl_registry_destroy(m_registry);
        if (m_display)
            wl_display_disconnect(m_display);
    }
    bool isAvailable() const { return m_input != nullptr; }
    void movePointer()
    {
        org_kde_kwin_fake_input_pointer_motion(m_input, wl_fixed_from_int(5), wl_fixed_from_int(5));
        wl_display_roundtrip(m_display);
    }

private:
    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    org_kde_kwin_fake_input *m_input = nullptr;
};

} // namespace
#endif

// The idle time from ext-idle-notify-v1: the protocol's events read as an idle time, and a real KDE
// compositor (kwin_wayland --virtual, headless) that sends them.
class TestWaylandIdle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eventsReadAsIdleTime()
    {
        FakeClock clock;
        WaylandIdleTime idle(clock, 5000, QStringLiteral("pendulo-no-such-display"));
        QVERIFY(!idle.isAvailable());
        QCOMPARE(idle.idleMilliseconds(), std::nullopt);

        QCOMPARE(idle.idleMillisecondsFromEvents(), qint64(0));
        // "idled" comes once the seat had no input for the delay asked for.
        idle.onIdled();
        QCOMPARE(idle.idleMillisecondsFromEvents(), qint64(5000));
        clock.advanceSecs(60);
        QCOMPARE(idle.idleMillisecondsFromEvents(), qint64(65000));
        // A suspend is no idle time of the user's: the awake clock stands still meanwhile.
        clock.sleepFor(3600 * 1000);
        QCOMPARE(idle.idleMillisecondsFromEvents(), qint64(65000));
        idle.onResumed();
        QCOMPARE(idle.idleMillisecondsFromEvents(), qint64(0));
    }

    void kwinReportsIdleness()
    {
        const QString kwin = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
        if (kwin.isEmpty())
            QSKIP("kwin_wayland is not installed");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A copy: the installed program carries file capabilities that a container may refuse to grant,
        // and KWin uses its own platform plugin only in a program named kwin_wayland.
        QDir(folder.path()).mkdir(QStringLiteral("bin"));
        const QString copy = folder.filePath(QStringLiteral("bin/kwin_wayland"));
        QVERIFY(QFile::copy(kwin, copy));

        QProcess compositor;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("DISPLAY"));
        // Lets the test's own client use the fake-input protocol.
        environment.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
        compositor.setProcessEnvironment(environment);
        compositor.setProcessChannelMode(QProcess::MergedChannels);
        // A process group of its own: ending dbus-run-session alone would leave KWin and the session bus
        // running after the test.
        compositor.setChildProcessModifier([] { ::setpgid(0, 0); });
        compositor.start(QStringLiteral("dbus-run-session"),
                         {"--", copy, "--virtual", "--socket", "pendulo-idle", "--no-lockscreen",
                          "--no-global-shortcuts", "--width", "640", "--height", "480"});
        QVERIFY(compositor.waitForStarted(5000));
        const auto endGroup = qScopeGuard([&compositor, group = pid_t(compositor.processId())] {
            ::kill(-group, SIGTERM);
            compositor.waitForFinished(5000);
            for (int i = 0; i < 50 && ::kill(-group, 0) == 0; ++i)
                QThread::msleep(100);
            ::kill(-group, SIGKILL);
        });
        const QString socket = folder.filePath(QStringLiteral("pendulo-idle"));
        if (!QTest::qWaitFor(
                [&] { return QFile::exists(socket) || compositor.state() == QProcess::NotRunning; }, 20000) ||
            !QFile::exists(socket)) {
            const QByteArray output = compositor.readAll();
            QSKIP(qPrintable(QStringLiteral("kwin_wayland does not run here: ") +
                             QString::fromLocal8Bit(output.right(400))));
        }

        {
            WaylandIdleTime idle(Clock::system(), 300, socket);
            QVERIFY(idle.isAvailable());
            QCOMPARE(idle.backendName(), QStringLiteral("Wayland ext-idle-notify-v1"));
            // The virtual seat gets no input: "idled" comes after the delay.
            QTRY_VERIFY_WITH_TIMEOUT(idle.isIdle(), 10000);
            QVERIFY(idle.idleMilliseconds().value_or(0) >= 300);
#ifdef PENDULO_HAVE_FAKE_INPUT
            FakeInput input(socket);
            QVERIFY(input.isAvailable());
            input.movePointer();
            QTRY_VERIFY(!idle.isIdle());
            QCOMPARE(idle.idleMilliseconds(), std::optional<qint64>(0));
            // Without further input it becomes idle again.
            QTRY_VERIFY_WITH_TIMEOUT(idle.isIdle(), 10000);
#endif
        }
    }
};

QTEST_MAIN(TestWaylandIdle)
#include "tst_WaylandIdle.moc"
