/*
 * Runs `pendulo doctor` as a separate program against private system and session D-Bus buses from
 * PrivateBuses, then checks the report it prints line by line. initTestCase points both bus
 * addresses at those buses and fakes a Wayland session "c1" with no display variables, so every
 * test sees the same session. Each test starts from a reset home, and cleanup stops the mocks that
 * test started, so no mocked service carries over into the next test. With empty buses, every
 * service line must read unavailable. With mocks for logind, the screensaver, notifications and an
 * idle monitor, each line must name its source.
 */
#include "PenduloRun.h"
#include "PrivateBuses.h"
#include "TestHome.h"

#include <QTest>

// `pendulo doctor` on a session whose services are mocked, and on one that offers nothing.
class TestDoctor : public QObject
{
    Q_OBJECT

private:
    // Started once for the whole case. Only the mock services on it are stopped after each test.
    PrivateBuses m_buses;

private Q_SLOTS:
    void initTestCase()
    {
        QString why;
        // If the private buses cannot be started, the case is skipped with the reason left in why,
        // not failed.
        if (!m_buses.start(&why))
            QSKIP(qPrintable(why));
        // These addresses point pendulo's bus connections at the private buses and away from the
        // desktop's own.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_buses.systemAddress().toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_buses.sessionAddress().toUtf8());
        // The id "c1" matches the session that servicesOfAGnomeSession adds to the logind mock, so
        // the lock line can find that session.
        qputenv("XDG_SESSION_ID", "c1");
        qputenv("XDG_SESSION_TYPE", "wayland");
        // Without either display variable, the doctor cannot reach a real X11 or Wayland display.
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }
    void init() { TestHome::reset(); }
    void cleanup() { m_buses.stopMocks(); }

    void nothingOnThisDesktop()
    {
        const PenduloRun run = runPendulo({"doctor"});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Ten lines: the session first, eight service lines checked by the loop below, and the
        // keychain last.
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.first(), QStringLiteral("session: wayland"));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("idle time: unavailable on this desktop")));
        // The keychain may be started on demand by any session bus (gnome-keyring installs its service file).
        QVERIFY(lines.last().startsWith(QStringLiteral("keychain: ")));
        // mid(1, 8) takes exactly the lines between the session line and the keychain line.
        for (const QString &line : lines.mid(1, 8))
            QVERIFY2(line.contains(QStringLiteral(": unavailable on this desktop")), qPrintable(line));
    }

    void servicesOfAGnomeSession()
    {
        // The logind mock is started on the system bus. AddSession then registers session c1 on
        // seat0 for uid 1000, matching XDG_SESSION_ID.
        QVERIFY(m_buses.startMock({"-t", "logind"}, QStringLiteral("org.freedesktop.login1"), true));
        PrivateBuses::call(
            m_buses.system(), QStringLiteral("org.freedesktop.login1"),
            QStringLiteral("/org/freedesktop/login1"), PrivateBuses::mockInterface,
            QStringLiteral("AddSession"),
            {QStringLiteral("c1"), QStringLiteral("seat0"), 1000u, QStringLiteral("user"), true});
        QVERIFY(
            m_buses.startMock({"-t", "gnome_screensaver"}, QStringLiteral("org.gnome.ScreenSaver"), false));
        QVERIFY(m_buses.startMock({"-t", "notification_daemon"},
                                  QStringLiteral("org.freedesktop.Notifications"), false));
        // The Mutter idle monitor has no ready template, so a plain mock is started with its bus
        // name, object path and interface, and then given a method.
        const QString idleService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
        const QString idlePath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
        QVERIFY(m_buses.startMock({"--session", idleService, idlePath, idleService}, idleService, false));
        // This adds GetIdletime, which takes no arguments and returns a uint64 ('t') of 42, so the
        // doctor's idle probe gets an answer.
        PrivateBuses::call(m_buses.session(), idleService, idlePath, PrivateBuses::mockInterface,
                           QStringLiteral("AddMethod"),
                           {idleService, QStringLiteral("GetIdletime"), QString(), QStringLiteral("t"),
                            QStringLiteral("ret = 42")});

        const PenduloRun run = runPendulo({"doctor"});
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // value() returns an empty string when output is short, so a missing line fails the
        // comparison instead of indexing out of range.
        QCOMPARE(lines.value(1), QStringLiteral("idle time: org.gnome.Mutter.IdleMonitor"));
        QCOMPARE(lines.value(2), QStringLiteral("sleep: logind PrepareForSleep"));
        QCOMPARE(lines.value(3), QStringLiteral("lock: logind session LockedHint"));
        QCOMPARE(lines.value(4), QStringLiteral("screensaver: org.gnome.ScreenSaver ActiveChanged"));
        // No mock offers display sleep, so this line must still report it unavailable.
        QVERIFY(lines.value(5).startsWith(QStringLiteral("display sleep: unavailable on this desktop")));
        QVERIFY(lines.value(6).startsWith(QStringLiteral("notifications: org.freedesktop.Notifications")));
        QCOMPARE(run.exitCode, 0);
    }

    // Checks both the verb's own usage text and that the top-level help lists the doctor verb.
    void help()
    {
        const PenduloRun run = runPendulo({"doctor", "--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(QStringLiteral("Usage: pendulo doctor")));
        QVERIFY(runPendulo({"--help"}).out.contains(QStringLiteral("doctor")));
    }
};

QTEST_MAIN(TestDoctor)
#include "tst_Doctor.moc"
