#include "DesktopFixture.h"
#include "TestHome.h"
#include "app/controller/IdleDetection.h"
#include "platform/linux/DisplaySleepWatcher.h"
#include "platform/linux/X11IdleTime.h"

#include <QDBusConnection>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <xcb/dpms.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Waits until the X server has handled every request sent so far.
void syncWithServer(xcb_connection_t *connection)
{
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// The real idle time, moved forward so that a threshold of minutes is reached after seconds.
class AdvancedIdleTime final : public IdleTime
{
public:
    AdvancedIdleTime(IdleTime &real, qint64 advanceMs)
        : m_real(real)
        , m_advanceMs(advanceMs)
    {}
    std::optional<qint64> idleMilliseconds() override
    {
        const std::optional<qint64> idle = m_real.idleMilliseconds();
        return idle ? std::optional<qint64>(*idle + m_advanceMs) : std::nullopt;
    }
    QString backendName() const override { return m_real.backendName(); }

private:
    IdleTime &m_real;
    qint64 m_advanceMs;
};

} // namespace

// The idle time of an X11 session from MIT-SCREEN-SAVER, under Xvfb, with input from xdotool, and the
// displays' sleep from DPMS.
class TestX11Idle : public QObject
{
    Q_OBJECT

private:
    QProcess m_xvfb;
    FakeClock m_clock;

    void input()
    {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"mousemove_relative", "--", "1", "1"}), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("Xvfb or xdotool is not installed");
        // -noreset: a server resetting after its last client left refuses connections for a moment.
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "640x480x24"});
        QVERIFY(m_xvfb.waitForStarted(5000));
        QVERIFY(m_xvfb.waitForReadyRead(10000));
        const QByteArray display = ':' + m_xvfb.readLine().trimmed();
        qputenv("DISPLAY", display);
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("XDG_SESSION_TYPE", "x11");
    }
    void cleanupTestCase()
    {
        m_xvfb.terminate();
        m_xvfb.waitForFinished(3000);
    }
    void init() { TestHome::reset(); }

    void idleGrowsWithoutInputAndInputResetsIt()
    {
        X11IdleTime idle;
        QVERIFY(idle.isAvailable());
        QCOMPARE(idle.backendName(), QStringLiteral("X11 MIT-SCREEN-SAVER"));
        input();
        QVERIFY(idle.idleMilliseconds().value() < 1000);
        QTRY_VERIFY(idle.idleMilliseconds().value() >= 1000);
        input();
        QVERIFY(idle.idleMilliseconds().value() < 1000);
    }

    // Without Mutter the displays' power level comes from DPMS.
    void displaySleepFollowsDpms()
    {
        xcb_connection_t *x11 = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(x11));
        const auto disconnect = qScopeGuard([x11] { xcb_disconnect(x11); });
        auto forceLevel = [x11](uint16_t level) {
            xcb_dpms_enable(x11);
            xcb_dpms_force_level(x11, level);
            syncWithServer(x11);
        };
        xcb_dpms_capable_reply_t *capable = xcb_dpms_capable_reply(x11, xcb_dpms_capable(x11), nullptr);
        const bool canSleep = capable && capable->capable;
        std::free(capable);
        DisplaySleepWatcher watcher(QDBusConnection(QStringLiteral("no bus")));
        if (!canSleep) {
            // Xvfb has no display to power down: nothing tells the displays' sleep.
            QCOMPARE(watcher.backendName(), QString());
            QSKIP("this X server cannot power its displays down");
        }
        forceLevel(XCB_DPMS_DPMS_MODE_ON);
        watcher.pollDpms();
        QCOMPARE(watcher.backendName(), QStringLiteral("X11 DPMS"));
        QVERIFY(!watcher.isAsleep());
        QSignalSpy changes(&watcher, &DisplaySleepWatcher::asleepChanged);
        forceLevel(XCB_DPMS_DPMS_MODE_OFF);
        watcher.pollDpms();
        QCOMPARE(changes.size(), 1);
        QVERIFY(watcher.isAsleep());
        forceLevel(XCB_DPMS_DPMS_MODE_ON);
        watcher.pollDpms();
        QCOMPARE(changes.size(), 2);
        QVERIFY(!watcher.isAsleep());
    }

    // A one-minute threshold of which all but 1.5 seconds have passed: input holds the prompt back; once
    // it stops, the detector's own timer brings the prompt.
    void noInputForTheThresholdBringsThePrompt()
    {
        X11IdleTime real;
        AdvancedIdleTime idle(real, 60 * 1000 - 1500);
        DesktopFixture desktop(m_clock);
        desktop.platform.idleTime = &idle;
        desktop.settings.setIdleTimeoutDetection(true);
        desktop.settings.setIdleTimeoutInterval(1);
        QVERIFY(desktop.launch());
        input();
        desktop.start(QStringLiteral("Review"));
        for (int i = 0; i < 6; ++i) {
            QTest::qWait(500);
            input();
            QVERIFY(!desktop.app().hasIdlePrompt());
        }
        auto *detection = dynamic_cast<IdleDetection *>(desktop.app().idleTimer());
        QTRY_VERIFY2_WITH_TIMEOUT(desktop.app().hasIdlePrompt(),
                                  qPrintable(QStringLiteral("idle %1 ms, armed %2")
                                                 .arg(idle.idleMilliseconds().value_or(-1))
                                                 .arg(detection->isArmed())),
                                  20000);
        QCOMPARE(detection->prompt()->idleFromDate(), m_clock.now().addSecs(-60));
    }
};

QTEST_MAIN(TestX11Idle)
#include "tst_X11Idle.moc"
