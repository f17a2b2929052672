/*
 * Drives the reminder scheduler through a DesktopFixture built on a fake clock and a reset home,
 * calling performBugging directly instead of waiting out the timer. Each test configures the
 * not-tracking and running-activity NotificationSettings before launch. It then checks the timer's
 * interval in minutes, the notifications recorded, the attention requests and their cancelling,
 * and that a click on a notification shows the main window. init builds a fresh fixture for each
 * test function and cleanup destroys it.
 */
#include "DesktopFixture.h"
#include "TestHome.h"
#include "app/controller/ReminderScheduler.h"
#include "app/window/MainWindow.h"
#include "core/settings/NotificationSettings.h"
#include "core/tracking/ActivityManager.h"

#include <QAction>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// Title and body expected for every reminder while nothing is tracked.
const QPair<QString, QString> notTrackingReminder{QStringLiteral("Pendulo"),
                                                  QStringLiteral("Are you working on something?")};

// Sets the same four fields for either configuration: interval in minutes, notification, attention
// request and its repeat.
void configure(NotificationSettings *reminder, int minutes, bool notify, bool bounce = false,
               bool repeat = false)
{
    reminder->setInterval(minutes);
    reminder->setDisplayNotification(notify);
    reminder->setBounceDock(bounce);
    reminder->setBounceDockRepeat(repeat);
}

} // namespace

// The reminders while nothing is tracked and while an activity runs: their timer, their notification
// texts, the attention request and the click on a notification.
class TestReminders : public QObject
{
    Q_OBJECT

private:
    FakeClock m_clock;
    std::unique_ptr<DesktopFixture> m_desktop;

    DesktopFixture &launch()
    {
        // QVERIFY needs a void function, so the check runs in a lambda called at once; a failed
        // launch is reported but the fixture is still returned.
        [&] { QVERIFY(m_desktop->launch()); }();
        return *m_desktop;
    }
    // dynamic_cast gives null if the app's reminders object is not a ReminderScheduler.
    ReminderScheduler *reminders() { return dynamic_cast<ReminderScheduler *>(m_desktop->app().reminders()); }
    int timerMinutes()
    {
        QTimer *timer = reminders()->buggingTimer();
        // Converts milliseconds to minutes, e.g. 300000 gives 5; no timer or an inactive one reads
        // as 0.
        return timer && timer->isActive() ? timer->interval() / 60000 : 0;
    }

private Q_SLOTS:
    void init()
    {
        TestHome::reset();
        m_desktop = std::make_unique<DesktopFixture>(m_clock);
        m_desktop->settings.setAppNotificationType(2);
    }
    void cleanup() { m_desktop.reset(); }

    void notTrackingReminderEveryInterval()
    {
        configure(m_desktop->settings.notTrackingNotification(), 5, true);
        DesktopFixture &desktop = launch();
        QCOMPARE(timerMinutes(), 5);
        // The timer repeats rather than firing once.
        QVERIFY(reminders()->buggingTimer()->isSingleShot() == false);
        reminders()->performBugging();
        reminders()->performBugging();
        QCOMPARE(desktop.notifications.shown,
                 (QList<QPair<QString, QString>>{notTrackingReminder, notTrackingReminder}));

        // None while the user looks at the main window.
        desktop.app().showAndBringMainWindowToFront();
        // While the main window is active, performBugging adds nothing, so the count stays 2.
        QVERIFY(QTest::qWaitForWindowActive(desktop.app().window()));
        reminders()->performBugging();
        QCOMPARE(desktop.notifications.shown.size(), 2);
    }

    void activityReminderNamesTheRunningActivity()
    {
        configure(m_desktop->settings.reminderNotification(), 10, true);
        DesktopFixture &desktop = launch();
        desktop.start(QStringLiteral("Write offer @Acme #sales"));
        // Hidden so the main window is not the active one, the case in which the previous test saw
        // no reminder.
        desktop.app().window()->hide();
        reminders()->performBugging();
        QCOMPARE(desktop.notifications.shown.value(0).second,
                 QStringLiteral("Are you still working on: Write offer @Acme #sales"));
        QCOMPARE(desktop.notifications.shown.value(0).first, QStringLiteral("Pendulo"));
    }

    // With the switch at "Disabled" the timer runs and nothing is seen.
    void switchedOffNotificationsShowNothing()
    {
        configure(m_desktop->settings.notTrackingNotification(), 5, true);
        m_desktop->settings.setAppNotificationType(0);
        DesktopFixture &desktop = launch();
        QCOMPARE(timerMinutes(), 5);
        reminders()->performBugging();
        QVERIFY(desktop.notifications.shown.isEmpty());
        QVERIFY(desktop.attention.requests.isEmpty());
    }

    void timerFollowsTheStateAndItsInterval()
    {
        configure(m_desktop->settings.notTrackingNotification(), 5, true);
        // Attention without a notification still counts as something to do, so this configuration
        // gets a timer too.
        configure(m_desktop->settings.reminderNotification(), 7, false, true);
        DesktopFixture &desktop = launch();
        QCOMPARE(timerMinutes(), 5);
        // The other configuration's interval leaves this timer alone.
        QTimer *before = reminders()->buggingTimer();
        desktop.settings.reminderNotification()->setInterval(8);
        QCOMPARE(reminders()->buggingTimer(), before);
        desktop.settings.notTrackingNotification()->setInterval(9);
        QCOMPARE(timerMinutes(), 9);

        // Starting switches to the running configuration's interval, now 8; a change to it applies
        // at once, and stopping returns to the not-tracking 9.
        desktop.start(QStringLiteral("Review"));
        QCOMPARE(timerMinutes(), 8);
        desktop.settings.reminderNotification()->setInterval(12);
        QCOMPARE(timerMinutes(), 12);
        desktop.stop();
        QCOMPARE(timerMinutes(), 9);

        // A configuration that does nothing has no timer.
        desktop.settings.notTrackingNotification()->setDisplayNotification(false);
        desktop.settings.notTrackingNotification()->setInterval(10);
        // With neither notification nor attention, the not-tracking configuration has no timer
        // even after its interval changes.
        QCOMPARE(timerMinutes(), 0);
    }

    // Each command counts the interval afresh: the first reminder comes a full interval later.
    void everyCommandRearms_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("start") << "start";
        QTest::newRow("update") << "update";
        QTest::newRow("stop") << "stop";
    }
    void everyCommandRearms()
    {
        QFETCH(QString, command);
        configure(m_desktop->settings.notTrackingNotification(), 5, true);
        configure(m_desktop->settings.reminderNotification(), 5, true);
        DesktopFixture &desktop = launch();
        // Update and stop need a running activity; the start case begins idle.
        if (command != QLatin1String("start"))
            desktop.start(QStringLiteral("Review"));
        // QPointer turns null when the old timer is deleted, which is how the test sees the
        // command replaced it.
        const QPointer<QTimer> before = reminders()->buggingTimer();
        QVERIFY(before);
        if (command == QLatin1String("start")) {
            desktop.start(QStringLiteral("Review"));
        } else if (command == QLatin1String("update")) {
            // Update is given through the toolbar action.
            desktop.app().window()->toolbarAction(QStringLiteral("tbitem-update"))->trigger();
        } else {
            desktop.stop();
        }
        // A new timer, so the interval counts from now.
        QVERIFY(!before);
        QCOMPARE(timerMinutes(), 5);
    }

    void attentionOnceOrUntilActivated_data()
    {
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("once") << false << "stop" << false;
        QTest::newRow("repeated, then a start") << true << "start" << true;
        QTest::newRow("repeated, then a stop") << true << "stop" << true;
        QTest::newRow("repeated, then the program is activated") << true << "activate" << false;
    }
    void attentionOnceOrUntilActivated()
    {
        QFETCH(bool, repeat);
        QFETCH(QString, ending);
        QFETCH(bool, cancelled);
        // Attention only, no notification; endCurrentOnTrack lets the second start run while
        // Review is tracked.
        configure(m_desktop->settings.reminderNotification(), 5, false, true, repeat);
        m_desktop->settings.setEndCurrentActivityOnTrack(true);
        DesktopFixture &desktop = launch();
        desktop.start(QStringLiteral("Review"));
        desktop.app().window()->hide();
        reminders()->performBugging();
        QCOMPARE(desktop.attention.requests,
                 QList<Attention::Kind>{repeat ? Attention::Kind::UntilActivated : Attention::Kind::Once});
        // bouncerUserRequest is -1 unless the request repeats.
        QCOMPARE(reminders()->bouncerUserRequest() != -1, repeat);

        if (ending == QLatin1String("start")) {
            desktop.start(QStringLiteral("Next"));
        } else if (ending == QLatin1String("stop")) {
            desktop.stop();
        } else {
            desktop.attention.activate();
            desktop.app().showAndBringMainWindowToFront();
            QVERIFY(QTest::qWaitForWindowActive(desktop.app().window()));
        }
        // Whatever the ending, nothing stays pending and bouncerUserRequest returns to -1; a start
        // or stop cancels a repeating request, while activation ends it without a cancel.
        QVERIFY(desktop.attention.pending.isEmpty());
        QCOMPARE(!desktop.attention.cancelled.isEmpty(), cancelled);
        QCOMPARE(reminders()->bouncerUserRequest(), qint64(-1));
    }

    void clickOnANotificationBringsTheMainWindowForward()
    {
        DesktopFixture &desktop = launch();
        // The window is hidden after launch, so its visibility afterwards is the click's doing.
        QVERIFY(!desktop.app().window()->isVisible());
        desktop.notifications.click();
        QVERIFY(desktop.app().window()->isVisible());
    }
};

QTEST_MAIN(TestReminders)
#include "tst_Reminders.moc"
