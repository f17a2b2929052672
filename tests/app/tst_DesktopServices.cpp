/*
 * Runs the Linux platform classes against python3-dbusmock mocks on private system and session
 * buses. launch starts logind with session c1, a GNOME screensaver, a notification daemon and
 * Mutter's display configuration. It then builds LinuxComputerEvents and DBusNotifications on
 * those buses and hands raw pointers to them to a DesktopFixture that runs the real controller.
 * Tests drive the mocks through their mock interface (EmitSignal, AddMethod, GetMethodCalls) or
 * through their real methods. They observe the results through tracking state, logind's
 * ListInhibitors and signal spies. Some tests skip launch and start only the mocks they need.
 */
#include "DesktopFixture.h"
#include "PrivateBuses.h"
#include "TestHome.h"
#include "app/controller/IdleDetection.h"
#include "app/controller/ReminderScheduler.h"
#include "app/window/MainWindow.h"
#include "core/entities/Activity.h"
#include "core/settings/ComputerEventSettings.h"
#include "core/settings/NotificationSettings.h"
#include "core/tracking/ActivityManager.h"
#include "platform/linux/DBusNotifications.h"
#include "platform/linux/DesktopCapabilities.h"
#include "platform/linux/LinuxComputerEvents.h"
#include "platform/linux/MutterIdleTime.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString logind = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindManager = QStringLiteral("org.freedesktop.login1.Manager");
// The object path of the session "c1" that launch adds and that LinuxComputerEvents is told to
// watch.
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");

// One row of ListInhibitors; its uid and pid are read and dropped.
struct Inhibitor
{
    QString what, who, why, mode;
};

} // namespace

// The Linux desktop services against python3-dbusmock's logind, screensaver and notification daemon
// and a mocked Mutter, on private system and session buses, driving the real controller.
class TestDesktopServices : public QObject
{
    Q_OBJECT

private:
    PrivateBuses m_buses;
    FakeClock m_clock;
    std::unique_ptr<LinuxComputerEvents> m_events;
    std::unique_ptr<DBusNotifications> m_notifications;
    std::unique_ptr<DesktopFixture> m_desktop;

    // Starts logind with session "c1", a screensaver, a notification daemon and Mutter's display
    // configuration, then launches the program over them.
    DesktopFixture &launch()
    {
        // The checks sit in a void lambda because QVERIFY and QCOMPARE return from the function
        // they are in.
        [&] {
            // logind is started with true and later queried on the system bus; the other mocks are
            // started with false and queried on the session bus.
            QVERIFY(m_buses.startMock({"-t", "logind"}, logind, true));
            // Registers session c1 on seat0 for user 1000 with the mock, so the session object at
            // sessionPath exists.
            const QDBusMessage added = PrivateBuses::call(
                m_buses.system(), logind, logindPath, PrivateBuses::mockInterface,
                QStringLiteral("AddSession"),
                {QStringLiteral("c1"), QStringLiteral("seat0"), 1000u, QStringLiteral("user"), true});
            QCOMPARE(added.type(), QDBusMessage::ReplyMessage);
            QVERIFY(m_buses.startMock({"-t", "gnome_screensaver"}, QStringLiteral("org.gnome.ScreenSaver"),
                                      false));
            QVERIFY(m_buses.startMock({"-t", "notification_daemon"},
                                      QStringLiteral("org.freedesktop.Notifications"), false));
            QVERIFY(m_buses.startMock({"--session", "org.gnome.Mutter.DisplayConfig",
                                       "/org/gnome/Mutter/DisplayConfig", "org.gnome.Mutter.DisplayConfig"},
                                      QStringLiteral("org.gnome.Mutter.DisplayConfig"), false));
            // Gives the display mock a PowerSaveMode property starting at 0; displayPowerSaving
            // later changes it to 3.
            QCOMPARE(mutterDisplay(QStringLiteral("AddProperty"),
                                   {QStringLiteral("org.gnome.Mutter.DisplayConfig"),
                                    QStringLiteral("PowerSaveMode"), QVariant::fromValue(QDBusVariant(0))})
                         .type(),
                     QDBusMessage::ReplyMessage);
        }();
        // The event source and notifier are built only after their services exist. The fixture
        // holds plain pointers to them, which is why cleanup resets the fixture first.
        m_events = std::make_unique<LinuxComputerEvents>(
            DesktopBuses{m_buses.system(), m_buses.session(), QStringLiteral("c1")});
        m_notifications = std::make_unique<DBusNotifications>(m_buses.session());
        m_desktop = std::make_unique<DesktopFixture>(m_clock);
        m_desktop->platform.computerEventSource = m_events.get();
        m_desktop->platform.notifications = m_notifications.get();
        [&] { QVERIFY(m_desktop->launch()); }();
        return *m_desktop;
    }

    QDBusMessage mutterDisplay(const QString &method, const QVariantList &arguments)
    {
        return PrivateBuses::call(m_buses.session(), QStringLiteral("org.gnome.Mutter.DisplayConfig"),
                                  QStringLiteral("/org/gnome/Mutter/DisplayConfig"),
                                  PrivateBuses::mockInterface, method, arguments);
    }

    // Emits logind's PrepareForSleep: true when the computer is about to suspend, false after it
    // wakes.
    void prepareForSleep(bool start)
    {
        const QDBusMessage sent = PrivateBuses::call(
            m_buses.system(), logind, logindPath, PrivateBuses::mockInterface, QStringLiteral("EmitSignal"),
            {logindManager, QStringLiteral("PrepareForSleep"), QStringLiteral("b"), QVariantList{start}});
        QCOMPARE(sent.type(), QDBusMessage::ReplyMessage);
    }

    // ListInhibitors returns an array of structures, unpacked field by field through
    // QDBusArgument.
    QList<Inhibitor> inhibitors()
    {
        const QDBusMessage reply = PrivateBuses::call(m_buses.system(), logind, logindPath, logindManager,
                                                      QStringLiteral("ListInhibitors"));
        QList<Inhibitor> list;
        const QDBusArgument argument = reply.arguments().value(0).value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            Inhibitor inhibitor;
            uint uid = 0, pid = 0;
            argument.beginStructure();
            argument >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> uid >> pid;
            argument.endStructure();
            list.append(inhibitor);
        }
        argument.endArray();
        return list;
    }

    bool tracking() { return m_desktop->app().activityManager()->isTracking(); }

private Q_SLOTS:
    // Skips the whole case, with the reason given, if the private buses cannot start.
    void initTestCase()
    {
        QString why;
        if (!m_buses.start(&why))
            QSKIP(qPrintable(why));
    }
    void init()
    {
        TestHome::reset();
        m_clock.setNow(QDateTime(QDate(2016, 3, 14), QTime(9, 0)));
    }
    // The fixture goes first, because it points at the event source and notifier, and then the
    // mocks are stopped.
    void cleanup()
    {
        m_desktop.reset();
        m_notifications.reset();
        m_events.reset();
        m_buses.stopMocks();
    }

    // launch starts no idle monitor, so the first capability reports no idle time. Entries 5 and 6
    // are the notification and tray lines.
    void backendsOfThisSession()
    {
        launch();
        QCOMPARE(m_events->backendName(ComputerEventKind::ComputerSleep),
                 QStringLiteral("logind PrepareForSleep"));
        QCOMPARE(m_events->backendName(ComputerEventKind::ScreenLocked),
                 QStringLiteral("logind session LockedHint"));
        QCOMPARE(m_events->backendName(ComputerEventKind::Screensaver),
                 QStringLiteral("org.gnome.ScreenSaver ActiveChanged"));
        QCOMPARE(m_events->backendName(ComputerEventKind::ScreenSleep),
                 QStringLiteral("org.gnome.Mutter.DisplayConfig"));
        const QList<DesktopCapabilities::Capability> capabilities =
            DesktopCapabilities::detect(nullptr, *m_events, m_buses.session());
        QCOMPARE(capabilities.first().line(),
                 QStringLiteral("idle time: unavailable on this desktop (no idle prompt)"));
        QVERIFY(capabilities.at(5).line().startsWith(
            QStringLiteral("notifications: org.freedesktop.Notifications")));
        QCOMPARE(capabilities.at(6).line(),
                 QStringLiteral("tray: unavailable on this desktop (the main window is the way in)"));
    }

    void sleepAndWake_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("resume");
        QTest::newRow("stop") << true << false;
        QTest::newRow("stop and resume") << true << true;
        QTest::newRow("neither") << false << false;
    }
    // Tracking takes one delay-mode "sleep" inhibitor held by Pendulo. At PrepareForSleep(true) it
    // is released in every row, after the stop when stop is on. On wake an hour later, a resumed
    // activity adds a second stored entry, and the inhibitor is taken again only if tracking runs.
    // stop releases it.
    void sleepAndWake()
    {
        QFETCH(bool, stop);
        QFETCH(bool, resume);
        DesktopFixture &desktop = launch();
        desktop.settings.eventSleepSettings()->setStopTracking(stop);
        desktop.settings.eventSleepSettings()->setResumeTracking(resume);
        QVERIFY(inhibitors().isEmpty());
        desktop.start(QStringLiteral("Write offer @Acme"));
        QTRY_COMPARE(inhibitors().size(), 1);
        const Inhibitor taken = inhibitors().first();
        QCOMPARE(taken.what, QStringLiteral("sleep"));
        QCOMPARE(taken.who, QStringLiteral("Pendulo"));
        QCOMPARE(taken.mode, QStringLiteral("delay"));

        m_clock.advanceSecs(600);
        prepareForSleep(true);
        // The signal arrives asynchronously, hence the polling.
        QTRY_COMPARE(tracking(), !stop);
        // The stop is saved before the inhibitor goes, and then the computer may sleep.
        QTRY_VERIFY(inhibitors().isEmpty());
        if (stop)
            QCOMPARE(desktop.stored().first()->timeTo(), m_clock.now());

        m_clock.advanceSecs(3600);
        prepareForSleep(false);
        const bool trackingAfter = !stop || resume;
        QTRY_COMPARE(desktop.stored().size(), stop && resume ? 2 : 1);
        QCOMPARE(tracking(), trackingAfter);
        QTRY_COMPARE(inhibitors().size(), trackingAfter ? 1 : 0);
        desktop.stop();
        QTRY_VERIFY(inhibitors().isEmpty());
    }

    // SetLockedHint is called on the session object itself. The resumed activity starts at the
    // unlock time, one minute after the lock.
    void lockedHintStopsAndResumes()
    {
        DesktopFixture &desktop = launch();
        desktop.settings.eventScreenLockedSettings()->setStopTracking(true);
        desktop.settings.eventScreenLockedSettings()->setResumeTracking(true);
        desktop.start(QStringLiteral("Review"));
        auto setLockedHint = [&](bool locked) {
            return PrivateBuses::call(m_buses.system(), logind, sessionPath,
                                      QStringLiteral("org.freedesktop.login1.Session"),
                                      QStringLiteral("SetLockedHint"), {locked});
        };
        QCOMPARE(setLockedHint(true).type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY(!tracking());
        m_clock.advanceSecs(60);
        QCOMPARE(setLockedHint(false).type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY(tracking());
        QCOMPARE(desktop.currentText(), QStringLiteral("Review"));
        QCOMPARE(desktop.app().activityManager()->currentActivity()->timeFrom(), m_clock.now());
    }

    // Drives the screensaver through its real SetActive method. The spy counts starts, and the
    // qWait leaves room for a second start that must not come.
    void screensaverActiveChanged()
    {
        DesktopFixture &desktop = launch();
        desktop.settings.eventScreensaverSettings()->setStopTracking(true);
        desktop.settings.eventScreensaverSettings()->setResumeTracking(true);
        desktop.start(QStringLiteral("Review"));
        QSignalSpy started(m_events.get(), &ComputerEventSource::eventStarted);
        auto setActive = [&](bool active) {
            return PrivateBuses::call(m_buses.session(), QStringLiteral("org.gnome.ScreenSaver"),
                                      QStringLiteral("/org/gnome/ScreenSaver"),
                                      QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("SetActive"),
                                      {active});
        };
        setActive(true);
        QTRY_VERIFY(!tracking());
        // Sent again, the same state is no new event.
        setActive(true);
        QTest::qWait(100);
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().first().value<ComputerEventKind>(), ComputerEventKind::Screensaver);
        setActive(false);
        QTRY_VERIFY(tracking());
    }

    // Without a logind session the screensaver tells the lock too; KDE sends ActiveChanged on /ScreenSaver.
    void screensaverStandsInForTheLockWithoutLogind_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("path");
        QTest::newRow("GNOME") << "org.gnome.ScreenSaver"
                               << "/org/gnome/ScreenSaver";
        QTest::newRow("KDE") << "org.freedesktop.ScreenSaver"
                             << "/ScreenSaver";
    }
    // Only the chosen screensaver mock runs, without launch, so there is no sleep backend. The
    // lock's backend is the screensaver's ActiveChanged. One ActiveChanged(true) yields two
    // starts, Screensaver then ScreenLocked, and false yields two ends.
    void screensaverStandsInForTheLockWithoutLogind()
    {
        QFETCH(QString, service);
        QFETCH(QString, path);
        QVERIFY(m_buses.startMock({"--session", service, path, service}, service, false));
        LinuxComputerEvents events(DesktopBuses{m_buses.system(), m_buses.session(), QStringLiteral("c1")});
        QCOMPARE(events.backendName(ComputerEventKind::ScreenLocked),
                 service + QStringLiteral(" ActiveChanged"));
        QCOMPARE(events.backendName(ComputerEventKind::ComputerSleep), QString());
        QSignalSpy started(&events, &ComputerEventSource::eventStarted);
        QSignalSpy ended(&events, &ComputerEventSource::eventEnded);
        auto emitActiveChanged = [&](bool active) {
            return PrivateBuses::call(
                       m_buses.session(), service, path, PrivateBuses::mockInterface,
                       QStringLiteral("EmitSignal"),
                       {service, QStringLiteral("ActiveChanged"), QStringLiteral("b"), QVariantList{active}})
                .type();
        };
        QCOMPARE(emitActiveChanged(true), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(started.size(), 2);
        QCOMPARE(started.at(0).first().value<ComputerEventKind>(), ComputerEventKind::Screensaver);
        QCOMPARE(started.at(1).first().value<ComputerEventKind>(), ComputerEventKind::ScreenLocked);
        QCOMPARE(emitActiveChanged(false), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(ended.size(), 2);
    }

    // Raising PowerSaveMode to 3 counts as display sleep; with stop on, tracking ends.
    void displayPowerSaving()
    {
        DesktopFixture &desktop = launch();
        desktop.settings.eventScreenSleepSettings()->setStopTracking(true);
        desktop.start(QStringLiteral("Review"));
        const QDBusMessage changed = mutterDisplay(QStringLiteral("UpdateProperties"),
                                                   {QStringLiteral("org.gnome.Mutter.DisplayConfig"),
                                                    QVariantMap{{QStringLiteral("PowerSaveMode"), 3}}});
        QCOMPARE(changed.type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY(!tracking());
    }

    // The window is hidden so that a click on the notification can bring it back. performBugging
    // fires the reminder at once. GetMethodCalls is polled until a Notify call is recorded.
    // Arguments 0, 3 and 4 are the app name, summary and body, in Notify's order.
    void reminderNotificationAndItsClick()
    {
        DesktopFixture &desktop = launch();
        desktop.settings.setAppNotificationType(2);
        NotificationSettings *reminder = desktop.settings.reminderNotification();
        reminder->setInterval(5);
        reminder->setDisplayNotification(true);
        desktop.start(QStringLiteral("Write offer @Acme #sales"));
        desktop.app().window()->hide();
        dynamic_cast<ReminderScheduler *>(desktop.app().reminders())->performBugging();

        const QString service = QStringLiteral("org.freedesktop.Notifications");
        const QString path = QStringLiteral("/org/freedesktop/Notifications");
        QDBusMessage calls;
        QTRY_VERIFY((calls = PrivateBuses::call(m_buses.session(), service, path, PrivateBuses::mockInterface,
                                                QStringLiteral("GetMethodCalls"), {QStringLiteral("Notify")}),
                     !calls.arguments().value(0).value<QDBusArgument>().atEnd()));
        const QDBusArgument list = calls.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        list.beginStructure();
        quint64 timestamp = 0;
        QVariantList arguments;
        list >> timestamp >> arguments;
        QCOMPARE(arguments.value(0).toString(), QStringLiteral("Pendulo"));
        QCOMPARE(arguments.value(3).toString(), QStringLiteral("Pendulo"));
        QCOMPARE(arguments.value(4).toString(),
                 QStringLiteral("Are you still working on: Write offer @Acme #sales"));

        // The mock numbers notifications from 1.
        PrivateBuses::call(m_buses.session(), service, path, PrivateBuses::mockInterface,
                           QStringLiteral("EmitSignal"),
                           {service, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                            QVariantList{1u, QStringLiteral("default")}});
        QTRY_VERIFY(desktop.app().window()->isVisible());
    }

    // Uses its own Mutter idle-monitor mock without launch. setIdle replaces GetIdletime with a
    // method returning the given milliseconds. With an interval setting of 15, an idle time of 14
    // minutes raises no prompt and 15 minutes does. makeIdleTime is also expected to choose this
    // backend.
    void mutterIdleMonitorBringsThePrompt()
    {
        const QString service = MutterIdleTime::service;
        const QString path = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
        QVERIFY(
            m_buses.startMock({"--session", service, path, "org.gnome.Mutter.IdleMonitor"}, service, false));
        auto setIdle = [&](quint64 ms) {
            return PrivateBuses::call(
                m_buses.session(), service, path, PrivateBuses::mockInterface, QStringLiteral("AddMethod"),
                {QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("GetIdletime"), QString(),
                 QStringLiteral("t"), QStringLiteral("ret = %1").arg(ms)});
        };
        QCOMPARE(setIdle(14 * 60 * 1000).type(), QDBusMessage::ReplyMessage);
        MutterIdleTime idle(m_buses.session());
        QCOMPARE(idle.idleMilliseconds(), std::optional<qint64>(14 * 60 * 1000));
        std::unique_ptr<IdleTime> chosen = DesktopCapabilities::makeIdleTime(m_clock, m_buses.session());
        QVERIFY(chosen);
        QCOMPARE(chosen->backendName(), QStringLiteral("org.gnome.Mutter.IdleMonitor"));

        m_desktop = std::make_unique<DesktopFixture>(m_clock);
        m_desktop->platform.idleTime = &idle;
        m_desktop->settings.setIdleTimeoutDetection(true);
        m_desktop->settings.setIdleTimeoutInterval(15);
        QVERIFY(m_desktop->launch());
        m_desktop->start(QStringLiteral("Review"));
        auto *detection = dynamic_cast<IdleDetection *>(m_desktop->app().idleTimer());
        detection->onTimer();
        QVERIFY(!m_desktop->app().hasIdlePrompt());
        QCOMPARE(setIdle(15 * 60 * 1000).type(), QDBusMessage::ReplyMessage);
        detection->onTimer();
        QVERIFY(m_desktop->app().hasIdlePrompt());
    }
};

QTEST_MAIN(TestDesktopServices)
#include "tst_DesktopServices.moc"
