/*
 * Tests how the computer-event handler stops and resumes tracking. Each test launches a fresh
 * DesktopFixture on a FakeClock that starts at nine, sets the stop and resume flags for one event
 * kind, and starts an activity. It then feeds event starts and ends through the fixture while
 * moving the clock forward. The checks cover whether tracking runs, how many activities are stored
 * and which event the handler still remembers. The last tests call touchActivity after sleepFor or
 * advance to tell a suspend apart from awake time the process missed.
 */
#include "DesktopFixture.h"
#include "TestHome.h"
#include "app/controller/ComputerEventHandler.h"
#include "app/controller/IdleDetection.h"
#include "app/controller/TrackingTimers.h"
#include "core/entities/Activity.h"
#include "core/settings/ComputerEventSettings.h"
#include "core/tracking/ActivityManager.h"

#include <QTest>

namespace {

// Every expected time is an offset from this one, e.g. nine.addSecs(600) is 9:10.
const QDateTime nine(QDate(2016, 3, 14), QTime(9, 0));

// Callers must pass one of the four listed kinds, because configure uses the result without a null
// check.
ComputerEventSettings *eventSettings(PdSettings &settings, ComputerEventKind kind)
{
    switch (kind) {
    case ComputerEventKind::ComputerSleep:
        return settings.eventSleepSettings();
    case ComputerEventKind::ScreenSleep:
        return settings.eventScreenSleepSettings();
    case ComputerEventKind::Screensaver:
        return settings.eventScreensaverSettings();
    case ComputerEventKind::ScreenLocked:
        return settings.eventScreenLockedSettings();
    }
    return nullptr;
}

// Sets both flags of one kind, so a test states its whole setup in one call.
void configure(PdSettings &settings, ComputerEventKind kind, bool stop, bool resume)
{
    eventSettings(settings, kind)->setStopTracking(stop);
    eventSettings(settings, kind)->setResumeTracking(resume);
}

} // namespace

// Lets ComputerEventKind be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(ComputerEventKind)

// Sleep, screen sleep, screensaver and lock stop and resume tracking as their settings say, one
// remembered event at a time; a suspend nobody reported does not stretch the running activity.
class TestComputerEvents : public QObject
{
    Q_OBJECT

private:
    FakeClock m_clock;
    std::unique_ptr<DesktopFixture> m_desktop;

    // QVERIFY returns from the function it sits in, so it is wrapped in a void lambda. A failed
    // launch is recorded, but launch still returns the fixture.
    DesktopFixture &launch()
    {
        m_desktop = std::make_unique<DesktopFixture>(m_clock);
        [&] { QVERIFY(m_desktop->launch()); }();
        return *m_desktop;
    }
    // Casts to the concrete handler, which exposes the remembered event and the remembered resume
    // activity.
    ComputerEventHandler *handler()
    {
        return dynamic_cast<ComputerEventHandler *>(m_desktop->app().computerEvents());
    }

private Q_SLOTS:
    // Each test starts from a reset home directory and the clock at 9:00.
    void init()
    {
        TestHome::reset();
        m_clock.setNow(nine);
    }
    // Destroys the fixture so the next test's launch builds everything anew.
    void cleanup() { m_desktop.reset(); }

    // Makes three rows per kind, twelve in all. Stop and resume both off is not a row here.
    void eachEventStopsAndResumesPerItsSettings_data()
    {
        QTest::addColumn<ComputerEventKind>("kind");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("resume");
        const QList<QPair<const char *, ComputerEventKind>> kinds{
            {"sleep", ComputerEventKind::ComputerSleep},
            {"display sleep", ComputerEventKind::ScreenSleep},
            {"screensaver", ComputerEventKind::Screensaver},
            {"lock", ComputerEventKind::ScreenLocked}};
        for (const auto &[name, kind] : kinds) {
            QTest::addRow("%s: stop", name) << kind << true << false;
            QTest::addRow("%s: stop and resume", name) << kind << true << true;
            QTest::addRow("%s: resume without stop", name) << kind << false << true;
        }
    }
    // Trace for "stop and resume": the activity starts at 9:00, the event at 9:10 ends it with
    // timeTo 9:10, and the end thirty minutes later starts the same text at 9:40, i.e. nine + 2400
    // s. With "resume without stop" nothing stops, so the end adds no second activity.
    void eachEventStopsAndResumesPerItsSettings()
    {
        QFETCH(ComputerEventKind, kind);
        QFETCH(bool, stop);
        QFETCH(bool, resume);
        DesktopFixture &desktop = launch();
        configure(desktop.settings, kind, stop, resume);
        desktop.start(QStringLiteral("Write offer @Acme #sales"));

        m_clock.advanceSecs(600);
        desktop.events.start(kind);
        QCOMPARE(desktop.app().activityManager()->isTracking(), !stop);
        // Only a stopped activity has an end time to check.
        if (stop)
            QCOMPARE(desktop.stored().first()->timeTo(), nine.addSecs(600));

        m_clock.advanceSecs(1800);
        desktop.events.end(kind);
        // Resume only acts after a stop; with stop off the first activity simply keeps running.
        const bool resumed = stop && resume;
        QCOMPARE(desktop.app().activityManager()->isTracking(), !stop || resumed);
        QCOMPARE(desktop.stored().size(), resumed ? 2 : 1);
        if (resumed) {
            const Activity *again = desktop.app().activityManager()->currentActivity();
            QCOMPARE(again->text(), QStringLiteral("Write offer @Acme #sales"));
            QCOMPARE(again->timeFrom(), nine.addSecs(2400));
        }
        // In every row the handler forgets the event once it ends.
        QCOMPARE(handler()->currentComputerEvent(), 0);
    }

    // With nothing running at the lock, no event is remembered, so the unlock resumes nothing even
    // with resume on.
    void nothingIsRememberedWhileNotTracking()
    {
        DesktopFixture &desktop = launch();
        configure(desktop.settings, ComputerEventKind::ScreenLocked, true, true);
        desktop.events.start(ComputerEventKind::ScreenLocked);
        QCOMPARE(handler()->currentComputerEvent(), 0);
        desktop.events.end(ComputerEventKind::ScreenLocked);
        QVERIFY(!desktop.app().activityManager()->isTracking());
        QVERIFY(desktop.stored().isEmpty());
    }

    // Only the lock is remembered: the display's sleep and wake in between change nothing.
    void lockThenDisplaySleepOnlyTheUnlockResumes()
    {
        // Timeline: lock at 9:01, display sleep at 9:02, display wake at 9:03 (still stopped),
        // unlock at 9:04. The resumed activity therefore starts at nine + 240 s.
        DesktopFixture &desktop = launch();
        configure(desktop.settings, ComputerEventKind::ScreenLocked, true, true);
        configure(desktop.settings, ComputerEventKind::ScreenSleep, true, true);
        desktop.start(QStringLiteral("Review"));
        m_clock.advanceSecs(60);
        desktop.events.start(ComputerEventKind::ScreenLocked);
        m_clock.advanceSecs(60);
        desktop.events.start(ComputerEventKind::ScreenSleep);
        // A later event does not replace the remembered lock.
        QCOMPARE(handler()->currentComputerEvent(), qint64(ComputerEventKind::ScreenLocked));
        m_clock.advanceSecs(60);
        desktop.events.end(ComputerEventKind::ScreenSleep);
        QVERIFY(!desktop.app().activityManager()->isTracking());
        m_clock.advanceSecs(60);
        desktop.events.end(ComputerEventKind::ScreenLocked);
        QCOMPARE(desktop.currentText(), QStringLiteral("Review"));
        QCOMPARE(desktop.app().activityManager()->currentActivity()->timeFrom(), nine.addSecs(240));
    }

    // The settings are read again at the unlock. Only the row with stop and resume on at both
    // moments resumes.
    void settingsChangedBetweenLockAndUnlock_data()
    {
        QTest::addColumn<bool>("resumeAtLock");
        QTest::addColumn<bool>("stopAtUnlock");
        QTest::addColumn<bool>("resumeAtUnlock");
        QTest::addColumn<bool>("resumed");
        QTest::newRow("resume switched off") << true << true << false << false;
        QTest::newRow("stop switched off") << true << false << true << false;
        // No text was remembered at the lock: nothing to resume.
        QTest::newRow("resume switched on") << false << true << true << false;
        QTest::newRow("unchanged") << true << true << true << true;
    }
    // Whatever the row, the unlock leaves no remembered event and no remembered activity to
    // resume.
    void settingsChangedBetweenLockAndUnlock()
    {
        QFETCH(bool, resumeAtLock);
        QFETCH(bool, stopAtUnlock);
        QFETCH(bool, resumeAtUnlock);
        QFETCH(bool, resumed);
        DesktopFixture &desktop = launch();
        configure(desktop.settings, ComputerEventKind::ScreenLocked, true, resumeAtLock);
        desktop.start(QStringLiteral("Review"));
        desktop.events.start(ComputerEventKind::ScreenLocked);
        // Rewrites the lock settings while the lock is remembered.
        configure(desktop.settings, ComputerEventKind::ScreenLocked, stopAtUnlock, resumeAtUnlock);
        desktop.events.end(ComputerEventKind::ScreenLocked);
        QCOMPARE(desktop.app().activityManager()->isTracking(), resumed);
        QCOMPARE(handler()->currentComputerEvent(), 0);
        QVERIFY(handler()->resumeSleepActivity().isNull());
    }

    // What the user started by hand while locked keeps running; the resume does not start a second one.
    void manualStartBeforeTheUnlockWins()
    {
        DesktopFixture &desktop = launch();
        configure(desktop.settings, ComputerEventKind::ScreenLocked, true, true);
        desktop.start(QStringLiteral("Review"));
        desktop.events.start(ComputerEventKind::ScreenLocked);
        // A hand-started activity replaces the remembered one as the current activity. Afterwards
        // Review and Phone call are stored and no third activity is added.
        desktop.start(QStringLiteral("Phone call"));
        desktop.events.end(ComputerEventKind::ScreenLocked);
        QCOMPARE(desktop.currentText(), QStringLiteral("Phone call"));
        QCOMPARE(desktop.stored().size(), 2);
    }

    // Idle time of 15 * 60 seconds against an interval setting of 15 makes onTimer raise the idle
    // prompt. While that prompt is open, a screensaver start neither stops tracking nor is
    // remembered.
    void idlePromptKeepsTrackingThroughEvents()
    {
        DesktopFixture &desktop = launch();
        desktop.settings.setIdleTimeoutDetection(true);
        desktop.settings.setIdleTimeoutInterval(15);
        configure(desktop.settings, ComputerEventKind::Screensaver, true, true);
        desktop.start(QStringLiteral("Review"));
        desktop.idleTime.setIdleSecs(15 * 60);
        auto *idle = dynamic_cast<IdleDetection *>(desktop.app().idleTimer());
        idle->onTimer();
        QVERIFY(desktop.app().hasIdlePrompt());
        desktop.events.start(ComputerEventKind::Screensaver);
        QVERIFY(desktop.app().activityManager()->isTracking());
        QCOMPARE(handler()->currentComputerEvent(), 0);
    }

    // The computer may sleep only after the stop is saved, so the delay is held exactly while tracking.
    void sleepIsDelayedWhileTracking()
    {
        // Checks the fake source's delaySleep flag after each step: off before tracking, on after
        // start, off at the sleep start, on again after the resumed end, off after stop.
        DesktopFixture &desktop = launch();
        configure(desktop.settings, ComputerEventKind::ComputerSleep, true, true);
        QVERIFY(!desktop.events.delaySleep);
        desktop.start(QStringLiteral("Review"));
        QVERIFY(desktop.events.delaySleep);
        desktop.events.start(ComputerEventKind::ComputerSleep);
        QVERIFY(!desktop.events.delaySleep);
        desktop.events.end(ComputerEventKind::ComputerSleep);
        QVERIFY(desktop.events.delaySleep);
        desktop.stop();
        QVERIFY(!desktop.events.delaySleep);
    }

    // cut is true only when asleepMs is above 60000. A 61000 ms suspend is cut, and exactly 60000
    // ms is not. In the last row the clock never sleeps, and a whole hour of awake time is not
    // cut.
    void unreportedSleepEndsTheActivityAtTheLastTouch_data()
    {
        QTest::addColumn<qint64>("asleepMs");
        QTest::addColumn<qint64>("awakeMs");
        QTest::addColumn<bool>("resume");
        QTest::addColumn<bool>("cut");
        QTest::newRow("a night, resume off") << qint64(8 * 3600 * 1000) << qint64(30000) << false << true;
        QTest::newRow("a night, resume on") << qint64(8 * 3600 * 1000) << qint64(30000) << true << true;
        QTest::newRow("a minute and a second") << qint64(61000) << qint64(30000) << false << true;
        QTest::newRow("a minute: a late timer") << qint64(60000) << qint64(30000) << false << false;
        // The process was busy or stopped, not the computer asleep: the time was awake time.
        QTest::newRow("a long busy spell") << qint64(0) << qint64(3600 * 1000) << false << false;
    }
    // Trace for "a night, resume on": start at 9:00 and touch at 9:00:30 (lastTouch). Then 8 h
    // asleep and 30 s awake, then another touch. The first activity ends at 9:00:30, and the same
    // text restarts at the current time.
    void unreportedSleepEndsTheActivityAtTheLastTouch()
    {
        QFETCH(qint64, asleepMs);
        QFETCH(qint64, awakeMs);
        QFETCH(bool, resume);
        QFETCH(bool, cut);
        DesktopFixture &desktop = launch();
        // Stop is off, so any cut comes from the touch and not from a sleep-event stop. The resume
        // flag still decides whether tracking restarts.
        configure(desktop.settings, ComputerEventKind::ComputerSleep, false, resume);
        desktop.start(QStringLiteral("Write offer @Acme"));
        m_clock.advanceSecs(30);
        // Records the last touch; the later touch measures the gap from here.
        desktop.app().timers()->touchActivity();
        const QDateTime lastTouch = m_clock.now();

        // sleepFor counts as time asleep, while advance counts as awake time.
        m_clock.sleepFor(asleepMs);
        m_clock.advance(awakeMs);
        desktop.app().timers()->touchActivity();

        const QList<Activity *> stored = desktop.stored();
        QCOMPARE(stored.first()->timeTo(), cut ? lastTouch : m_clock.now());
        QCOMPARE(desktop.app().activityManager()->isTracking(), !cut || resume);
        QCOMPARE(stored.size(), cut && resume ? 2 : 1);
        if (cut && resume) {
            QCOMPARE(desktop.currentText(), QStringLiteral("Write offer @Acme"));
            QCOMPARE(desktop.app().activityManager()->currentActivity()->timeFrom(), m_clock.now());
        }
    }

    // Setting the wall clock back is no sleep.
    void wallClockSetBackIsNoSleep()
    {
        DesktopFixture &desktop = launch();
        desktop.start(QStringLiteral("Review"));
        // Setting the wall clock back an hour and then moving 30 s forward gives a negative gap
        // since the last touch, and tracking must go on.
        m_clock.setNow(m_clock.now().addSecs(-3600));
        m_clock.advanceSecs(30);
        desktop.app().timers()->touchActivity();
        QVERIFY(desktop.app().activityManager()->isTracking());
    }
};

QTEST_MAIN(TestComputerEvents)
#include "tst_ComputerEvents.moc"
