#include "DesktopFixture.h"
#include "TestHome.h"
#include "app/controller/IdleDetection.h"
#include "platform/linux/X11IdleTime.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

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

// The idle time of an X11 session from MIT-SCREEN-SAVER, under Xvfb, with input from xdotool.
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
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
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
        QTRY_VERIFY_WITH_TIMEOUT(desktop.app().hasIdlePrompt(), 8000);
        auto *detection = dynamic_cast<IdleDetection *>(desktop.app().idleTimer());
        QCOMPARE(detection->prompt()->idleFromDate(), m_clock.now().addSecs(-60));
    }
};

QTEST_MAIN(TestX11Idle)
#include "tst_X11Idle.moc"
