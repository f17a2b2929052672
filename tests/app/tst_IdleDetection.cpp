/*
 * Tests idle detection while an activity is being tracked. Each case launches the desktop program
 * with detection enabled and a threshold in minutes, starts an activity at 10:00 on the fake
 * clock, sets a fake idle time and then calls the detector's onTimer directly. The cases check how
 * long the detector waits before its next check, when the idle prompt appears and what it shows,
 * and how each answer ends, splits or keeps the activity. They also check that the answer is saved
 * as the default and that changes to the settings re-arm or disarm the detector at once.
 */
#include "DesktopFixture.h"
#include "TestHome.h"
#include "app/controller/IdleDetection.h"
#include "app/controller/TrackingTimers.h"
#include "app/window/EditActivityStartTimeWindowController.h"
#include "app/window/IdleTimePromptWindowController.h"
#include "app/window/MainWindow.h"
#include "app/window/PDMainWindowStatusbarView.h"
#include "core/entities/Activity.h"
#include "core/tracking/ActivityManager.h"

#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Every case begins at this instant, and the tracked activity starts here.
const QDateTime tenOClock(QDate(2016, 3, 14), QTime(10, 0));

} // namespace

// The idle check while an activity runs, the prompt it brings and how its answers change the activity.
// Time moves with the fake clock and the fake idle time; no test waits for a threshold.
class TestIdleDetection : public QObject
{
    Q_OBJECT

private:
    // The clock lives as long as the test object, and init sets it back to 10:00 before each case.
    FakeClock m_clock;
    // The program is created by launchTracking and destroyed in cleanup, so no prompt or timer
    // carries over into the next case.
    std::unique_ptr<DesktopFixture> m_desktop;

    // QVERIFY returns from the function it appears in, so it runs inside a void lambda here; this
    // function returns a reference. A failed launch then stops the lambda but not the start that
    // follows.
    DesktopFixture &launchTracking(int thresholdMinutes = 15)
    {
        m_desktop = std::make_unique<DesktopFixture>(m_clock);
        m_desktop->settings.setIdleTimeoutDetection(true);
        m_desktop->settings.setIdleTimeoutInterval(thresholdMinutes);
        [&] { QVERIFY(m_desktop->launch()); }();
        m_desktop->start(QStringLiteral("Write offer @Acme #sales"));
        return *m_desktop;
    }
    // The cast yields null if the program's idle timer is not an IdleDetection.
    IdleDetection *detection() { return dynamic_cast<IdleDetection *>(m_desktop->app().idleTimer()); }
    // The user was idle for `minutes` when the check ran at 10:30.
    IdleTimePromptWindowController *becomeIdle(int minutes)
    {
        // The clock moves forward by the gap from its current time to 10:30, so the check always
        // runs at 10:30 whatever time the case had reached.
        m_clock.advance(tenOClock.addSecs(30 * 60).toMSecsSinceEpoch() - m_clock.now().toMSecsSinceEpoch());
        m_desktop->idleTime.setIdleSecs(minutes * 60);
        detection()->onTimer();
        return detection()->prompt();
    }

private Q_SLOTS:
    void init()
    {
        TestHome::reset();
        m_clock.setNow(tenOClock);
    }
    void cleanup() { m_desktop.reset(); }

    // The next check comes one second after the point where the threshold would be reached, with a
    // floor of one second. With a 15-minute threshold and idle time 0, that is 900 s − 0 + 1 s =
    // 901000 ms. With 899 s idle it is 2 s. With 930 s idle the result would be negative, so it
    // becomes 1 s.
    void checksAgainJustAfterTheThreshold_data()
    {
        QTest::addColumn<int>("idleSecs");
        QTest::addColumn<qint64>("nextCheckMs");
        QTest::newRow("just back") << 0 << qint64(15 * 60 * 1000 + 1000);
        QTest::newRow("threshold minus one second") << 15 * 60 - 1 << qint64(2000);
        QTest::newRow("never sooner than a second") << 15 * 60 + 30 << qint64(1000);
    }
    void checksAgainJustAfterTheThreshold()
    {
        QFETCH(int, idleSecs);
        QFETCH(qint64, nextCheckMs);
        DesktopFixture &desktop = launchTracking();
        desktop.idleTime.setIdleSecs(idleSecs);
        QCOMPARE(detection()->nextInterval(), nextCheckMs);
    }

    void thresholdMinusOneSecondBringsNoPrompt()
    {
        DesktopFixture &desktop = launchTracking();
        desktop.idleTime.setIdleSecs(15 * 60 - 1);
        detection()->onTimer();
        QVERIFY(!desktop.app().hasIdlePrompt());
        QVERIFY(detection()->isArmed());
        // The detector stays armed and re-checks two seconds later, one second after the threshold
        // would be crossed.
        QCOMPARE(detection()->idleTimer()->interval(), 2000);

        desktop.idleTime.setIdleSecs(15 * 60 + 1);
        detection()->onTimer();
        QVERIFY(desktop.app().hasIdlePrompt());
        QVERIFY(!detection()->isArmed());
        // The idle period starts one threshold before the check, whatever the measured time.
        QCOMPARE(detection()->prompt()->idleFromDate(), m_clock.now().addSecs(-15 * 60));
    }

    // A desktop that tells no idle time never brings the prompt.
    void unknownIdleTimeCountsAsBusy()
    {
        DesktopFixture &desktop = launchTracking();
        // Resetting the optional idle value means the desktop reports no idle time. That counts as
        // zero, so the next check is a full threshold plus one second away.
        desktop.idleTime.idle.reset();
        detection()->onTimer();
        QVERIFY(!desktop.app().hasIdlePrompt());
        QCOMPARE(detection()->nextInterval(), qint64(15 * 60 * 1000 + 1000));
    }

    void promptIsWindowModalAndCountsOn()
    {
        DesktopFixture &desktop = launchTracking();
        IdleTimePromptWindowController *prompt = becomeIdle(15);
        QVERIFY(prompt);
        QCOMPARE(prompt->parentWidget(), desktop.app().window());
        QCOMPARE(prompt->windowModality(), Qt::WindowModal);
        QVERIFY(prompt->isVisible());
        // The check ran at 10:30 with 15 minutes idle, so the idle period started at 10:15.
        QCOMPARE(prompt->idleTimeLabelText(), QStringLiteral("You have been idle for 15 minutes"));
        // The label is updated once a minute.
        QCOMPARE(prompt->idleCounterTimer()->interval(), 60000);
        // The user is back but has not answered yet: the minutes keep counting from the idle start.
        m_clock.advanceSecs(5 * 60 + 59);
        prompt->updateIdleTime();
        QCOMPARE(prompt->idleTimeLabelText(), QStringLiteral("You have been idle for 20 minutes"));
        QCOMPARE(prompt->actionButton(1)->text(), QStringLiteral("Subtract idle time and stop"));
        QCOMPARE(prompt->actionButton(2)->text(), QStringLiteral("Subtract idle time and continue"));
        QCOMPARE(prompt->cancelButton()->text(), QStringLiteral("Continue"));
        // The commands wait for the answer.
        QVERIFY(!desktop.app().window()->trackingAction(MainWindow::StopTag)->isEnabled());
        // The global shortcut brings the question forward, not the main window.
        desktop.app().window()->hide();
        prompt->hide();
        // While the question is pending, the hot key shows the prompt again and leaves the hidden
        // main window hidden.
        desktop.app().onGlobalHotKey();
        QVERIFY(prompt->isVisible());
        QVERIFY(!desktop.app().window()->isVisible());
    }

    // The OK button's title follows the stored default before any choice is made. Choosing an
    // action makes it the new default, while Continue leaves the stored default unchanged.
    // Subtract-and-continue stores two activities, the second one restarting the same text at the
    // moment of the answer.
    void answers_data()
    {
        QTest::addColumn<int>("storedDefault");
        QTest::addColumn<int>("choice"); // -1: the "Continue" button
        QTest::addColumn<QString>("okTitleBefore");
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<int>("activities");
        QTest::addColumn<int>("defaultAfter");
        QTest::newRow("subtract and stop") << 2 << 1 << "Subtract and continue" << false << 1 << 1;
        QTest::newRow("subtract and continue") << 1 << 2 << "Subtract and stop" << true << 2 << 2;
        QTest::newRow("continue keeps the time") << 2 << -1 << "Subtract and continue" << true << 1 << 2;
    }
    void answers()
    {
        QFETCH(int, storedDefault);
        QFETCH(int, choice);
        QFETCH(QString, okTitleBefore);
        QFETCH(bool, tracking);
        QFETCH(int, activities);
        QFETCH(int, defaultAfter);
        DesktopFixture &desktop = launchTracking();
        desktop.settings.setDefaultIdleAction(storedDefault);
        QPointer<IdleTimePromptWindowController> prompt = becomeIdle(15);
        QCOMPARE(prompt->okButton()->text(), okTitleBefore);
        // The check runs at 10:30 with 15 minutes idle, so the idle period starts at 10:15.
        const QDateTime idleStart = tenOClock.addSecs(15 * 60);

        // The touch runs on while the prompt waits; the answer comes at 10:35.
        m_clock.advanceSecs(5 * 60);
        desktop.app().timers()->touchActivity();
        desktop.idleTime.setIdleSecs(0);
        if (choice > 0) {
            prompt->actionButton(choice)->click();
            // Selecting an action renames the OK button to match that action before it is clicked.
            QCOMPARE(prompt->okButton()->text(), IdleTimePromptWindowController::titleForAction(choice));
            prompt->okButton()->click();
        } else {
            prompt->cancelButton()->click();
        }
        // QPointer becomes null once the prompt has been deleted after the answer.
        QTRY_VERIFY(!prompt);
        QVERIFY(!desktop.app().hasIdlePrompt());

        const QList<Activity *> stored = desktop.stored();
        QCOMPARE(stored.size(), activities);
        QCOMPARE(stored.first()->timeFrom(), tenOClock);
        // Subtracting cuts the first activity back to 10:15. Continue keeps the end at the 10:35
        // touch.
        QCOMPARE(stored.first()->timeTo(), choice > 0 ? idleStart : m_clock.now());
        QCOMPARE(desktop.app().activityManager()->isTracking(), tracking);
        if (activities == 2) {
            QCOMPARE(stored.last()->timeFrom(), m_clock.now());
            QCOMPARE(stored.last()->text(), QStringLiteral("Write offer @Acme #sales"));
        }
        QCOMPARE(desktop.settings.defaultIdleAction(), defaultAfter);
        // Tracking goes on: armed again for another full threshold.
        QCOMPARE(detection()->isArmed(), tracking);
        if (tracking)
            QCOMPARE(detection()->idleTimer()->interval(), 15 * 60 * 1000 + 1000);
        QVERIFY(desktop.app().window()->trackingAction(MainWindow::StopTag)->isEnabled() == tracking);
    }

    // The idle period began before this activity started: its end stays where it was touched.
    void idleStartBeforeTheActivity()
    {
        DesktopFixture &desktop = launchTracking();
        m_clock.advanceSecs(5 * 60);
        desktop.app().timers()->touchActivity();
        desktop.idleTime.setIdleSecs(15 * 60);
        detection()->onTimer();
        detection()->prompt()->actionButton(1)->click();
        detection()->prompt()->okButton()->click();
        QCOMPARE(desktop.stored().first()->timeTo(), tenOClock.addSecs(5 * 60));
    }

    // An answer ends the start-time sheet first: the start it edits belonged to the activity.
    void answerEndsTheStartTimeSheet()
    {
        DesktopFixture &desktop = launchTracking();
        IdleTimePromptWindowController *prompt = becomeIdle(15);
        // The start-time dialog is opened while the prompt is still waiting for an answer.
        desktop.app().onEditStartTimeButton();
        QPointer<EditActivityStartTimeWindowController> sheet = desktop.app().editStartTimeWindow();
        QVERIFY(sheet);
        prompt->actionButton(1)->click();
        prompt->okButton()->click();
        // Answering the prompt closes and deletes the start-time dialog, which the QPointer
        // reports as null.
        QTRY_VERIFY(!sheet);
    }

    void switchingDetectionFollowsAtOnce()
    {
        DesktopFixture &desktop = launchTracking();
        QVERIFY(detection()->isArmed());
        desktop.settings.setIdleTimeoutDetection(false);
        QVERIFY(!detection()->isArmed());
        desktop.settings.setIdleTimeoutDetection(true);
        QVERIFY(detection()->isArmed());
        // A new 5-minute threshold applies at once: 300 s + 1 s = 301000 ms.
        desktop.settings.setIdleTimeoutInterval(5);
        QCOMPARE(detection()->idleTimer()->interval(), 5 * 60 * 1000 + 1000);
        // Stopping the activity disarms the detector even though detection stays enabled.
        desktop.stop();
        QVERIFY(!detection()->isArmed());
    }
};

QTEST_MAIN(TestIdleDetection)
#include "tst_IdleDetection.moc"
