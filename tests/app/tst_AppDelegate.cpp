/*
 * Drives the application controller end to end over the real store and main window, with a fake
 * clock, tray, keychain, login item and URL opener, plus recording doubles for idle detection,
 * reminders, the hot key and quit confirmation. Each test starts from an empty test home and a
 * clock fixed at one moment. Program holds one run; relaunch destroys it and builds another over
 * the same folders to check what persists. Tests act as a user would, through toolbar actions,
 * menu tags, the fake tray's menu and key clicks, and then check the store, the status line, the
 * message line and whether the window is visible.
 */
#include "MenuTitles.h"
#include "TestHome.h"
#include "app/Pendulo_AppDelegate.h"
#include "app/controller/GlobalHotKeyMonitor.h"
#include "app/controller/IdleTimer.h"
#include "app/controller/Reminders.h"
#include "app/controller/StatusItemController.h"
#include "app/controller/TrackingCommands.h"
#include "app/controller/TrackingTimers.h"
#include "app/tray/TrayMenuBuilder.h"
#include "app/window/EditActivityStartTimeWindowController.h"
#include "app/window/MainWindow.h"
#include "app/window/MessageLine.h"
#include "app/window/PDMainWindowStatusbarView.h"
#include "core/entities/Activity.h"
#include "core/entities/Project.h"
#include "core/settings/PdSettings.h"
#include "core/storage/ErrorPresenter.h"
#include "core/storage/QuitConfirmation.h"
#include "core/store/Context.h"
#include "core/tracking/ActivityManager.h"
#include "platform/fakes/FakeClock.h"
#include "platform/fakes/FakeKeychain.h"
#include "platform/fakes/FakeLoginItem.h"
#include "platform/fakes/FakeStatusItem.h"
#include "platform/fakes/FakeUrlOpener.h"
#include "reports/EditActivityWindowController.h"
#include "reports/PdDatePicker.h"
#include "reports/ReportEditing.h"
#include "reports/ReportImportSession.h"
#include "reports/ReportWindowController.h"
#include "sync/DropboxAuthorization.h"
#include "widgets/ActivityTextView.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Collects every presented error, so a test can check that a failure reached the user.
class RecordingErrorPresenter final : public ErrorPresenter
{
public:
    bool presentError(const PdError &error) override
    {
        presented.append(error);
        return false;
    }
    QList<PdError> presented;
};

// The idle detection as the controller sees it: records what it is told and can show its prompt.
class RecordingIdleTimer final : public IdleTimer
{
public:
    // Each enable or disable call is appended, so runs.last() is the state that was asked for most
    // recently.
    void enableDisableIdleTimer(bool tracking) override { runs.append(tracking); }
    void stop() override {}
    bool hasIdlePrompt() const override { return prompt; }
    // Changes what hasIdlePrompt reports and emits the change, as a real prompt opening or closing
    // would.
    void showPrompt(bool shown)
    {
        prompt = shown;
        Q_EMIT idlePromptChanged(shown);
    }
    QList<bool> runs;
    bool prompt = false;
};

// Logs each requested timer state and counts how often bouncing was stopped.
class RecordingReminders final : public Reminders
{
public:
    void setBuggingTimer(bool tracking) override { timers.append(tracking); }
    void stopDockBouncing() override { ++bouncesStopped; }
    void applicationWillBecomeActive() override {}
    QList<bool> timers;
    int bouncesStopped = 0;
};

// Keeps the registered key pairs and the last press action, so a test can press the shortcut by
// calling action().
class RecordingHotKeyMonitor final : public GlobalHotKeyMonitor
{
public:
    // Clearing here means that after a re-registration only the new shortcut is listed.
    void unregisterAllShortcuts() override { shortcuts.clear(); }
    void registerShortcut(qint64 keyCode, qint64 modifierFlags, std::function<void()> onPress) override
    {
        shortcuts.append({keyCode, modifierFlags});
        action = std::move(onPress);
    }
    QList<QPair<qint64, qint64>> shortcuts;
    std::function<void()> action;
};

// Gives every quit question the same answer and keeps each message it was asked.
class AnsweringQuitConfirmation final : public QuitConfirmation
{
public:
    explicit AnsweringQuitConfirmation(bool quit)
        : m_quit(quit)
    {}
    bool confirmQuit(const QuitQuestion &question) override
    {
        asked.append(question.message);
        return m_quit;
    }
    QStringList asked;

private:
    bool m_quit;
};

// One run of the program: the settings file and the store in the test's own folders, fake desktop
// services and a clock that stands still. Destroying it and making another over the same folders is
// the next launch.
struct Program
{
    // Only the clock, tray, keychain and URL opener are set here; the remaining platform services
    // are left unset.
    explicit Program(FakeClock &clock)
        : qsettings(TestHome::configHome() + QStringLiteral("/Pendulo/Pendulo.conf"), QSettings::IniFormat)
        , settings(&qsettings, PdSettings::Platform{&loginItem, {}})
        , storeController(settings, clock, errorPresenter)
    {
        platform.clock = &clock;
        platform.statusItem = &tray;
        platform.keychain = &keychain;
        platform.urlOpener = &urlOpener;
    }

    // Stores the launch result instead of asserting it, so a test can also check a launch that
    // fails.
    Pendulo_AppDelegate &
    launch(const QStringList &arguments = {},
           const Pendulo_AppDelegate::Features &features = Pendulo_AppDelegate::Features())
    {
        delegate = std::make_unique<Pendulo_AppDelegate>(settings, storeController, platform, features);
        launched = delegate->applicationDidFinishLaunching(arguments);
        return *delegate;
    }

    // The members are built in this order: the settings need the login item and the file, and the
    // store controller needs the settings and the error presenter.
    FakeLoginItem loginItem;
    QSettings qsettings;
    PdSettings settings;
    RecordingErrorPresenter errorPresenter;
    StoreController storeController;
    FakeStatusItem tray;
    FakeKeychain keychain;
    FakeUrlOpener urlOpener;
    Pendulo_AppDelegate::Platform platform;
    std::unique_ptr<Pendulo_AppDelegate> delegate;
    bool launched = false;
};

// The place a command is given from; the data rows of several tests choose one.
enum class Place
{
    Toolbar,
    Menu,
    Tray
};

QAction *toolbar(Pendulo_AppDelegate &app, const char *identifier)
{
    return app.window()->toolbarAction(QLatin1String(identifier));
}

QAction *menuItem(Pendulo_AppDelegate &app, int tag)
{
    return app.window()->trackingAction(tag);
}

// The running activity's text, or an empty string when nothing is tracked.
QString currentText(Pendulo_AppDelegate &app)
{
    const Activity *activity = app.activityManager()->currentActivity();
    return activity ? activity->text() : QString();
}

// Every stored activity, ordered by start time.
QList<Activity *> storedActivities(Pendulo_AppDelegate &app)
{
    return app.managedObjectContext()
        ->fetch<Activity>(FetchRequest{{}, {}, QStringLiteral("time_from"), -1})
        .value();
}

// The main window's message label, which carries both error and info messages.
MessageLine *messageLine(Pendulo_AppDelegate &app)
{
    return app.window()->errorLabel();
}

} // namespace

// Lets Place serve as a QTest data column.
Q_DECLARE_METATYPE(Place)

// The application controller over the real store, the real main window and fake desktop services.
class TestAppDelegate : public QObject
{
    Q_OBJECT

private:
    FakeClock m_clock;
    std::unique_ptr<Program> m_program;

    // Made on first use, so a test can change settings before the launch.
    Program &program()
    {
        if (!m_program)
            m_program = std::make_unique<Program>(m_clock);
        return *m_program;
    }
    Pendulo_AppDelegate &launch(const QStringList &arguments = {})
    {
        Pendulo_AppDelegate &app = program().launch(arguments);
        // QVERIFY returns from the function that holds it; the lambda lets the check fail the test
        // while launch still returns a reference.
        [&] { QVERIFY(program().launched); }();
        return app;
    }
    // The next launch: a new program over the same settings file and store.
    Pendulo_AppDelegate &relaunch(const QStringList &arguments = {})
    {
        // The old run must be gone before a new one is built over the same settings file and
        // store.
        m_program.reset();
        return launch(arguments);
    }
    // Sets the field's text and triggers the toolbar's start, as the user would.
    void start(Pendulo_AppDelegate &app, const QString &text)
    {
        app.textView()->setActivityText(text);
        toolbar(app, "tbitem-start")->trigger();
    }

private Q_SLOTS:
    // Each test starts with an empty test home, the clock at the same fixed moment and no program.
    void init()
    {
        TestHome::reset();
        m_clock.setNow(QDateTime(QDate(2016, 3, 14), QTime(9, 0)));
        m_program.reset();
    }
    // Ends the run so that the next test's reset finds nothing still open.
    void cleanup() { m_program.reset(); }

    void launchLeavesEverythingNotTracking()
    {
        Pendulo_AppDelegate &app = launch();
        // The launched controller is the shared instance.
        QCOMPARE(Pendulo_AppDelegate::shared(), &app);
        QVERIFY(!app.activityManager()->isTracking());
        QCOMPARE(app.statusbarView()->statusString(), QStringLiteral("Status: not tracking"));
        QVERIFY(!app.statusbarView()->editStartTimeButtonVisible());
        QVERIFY(!messageLine(app)->isVisible());
        QVERIFY(menuItem(app, MainWindow::StartTag)->isEnabled());
        QVERIFY(!menuItem(app, MainWindow::StopTag)->isEnabled());
        // The settings of an older version got their sync method.
        QVERIFY(!program().settings.needsUpgrade());
    }

    // Without a store nothing can be tracked: the launch says so after the error was shown.
    void launchFailsWhenTheStoreCannotOpen()
    {
        // A plain file where the store's folder would go keeps the store from opening.
        QFile blocker(TestHome::dataHome() + QStringLiteral("/Pendulo"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        program().launch();
        QVERIFY(!program().launched);
        QVERIFY(!program().errorPresenter.presented.isEmpty());
        // After a failed launch the window stays hidden.
        QVERIFY(!program().delegate->window()->isVisible());
    }

    // Window > Report, Ctrl+2 and the tray's Report all bring up the one report window; closing it
    // releases it, and the next request makes a fresh one.
    void reportWindowOpensOnceAndIsReleasedOnClose_data()
    {
        QTest::addColumn<Place>("place");
        QTest::newRow("window menu") << Place::Menu;
        QTest::newRow("tray") << Place::Tray;
    }

    void reportWindowOpensOnceAndIsReleasedOnClose()
    {
        QFETCH(Place, place);
        Pendulo_AppDelegate &app = launch();
        // Asks for the report through the tray menu or the window menu action, as the row chooses.
        auto request = [&] {
            if (place == Place::Tray) {
                program().tray.openMenu();
                QVERIFY(program().tray.choose(TrayMenu::report));
            } else
                app.window()->windowAction(MainWindow::ReportWindowTag)->trigger();
        };
        QVERIFY(!app.reportWindow());
        request();
        // QPointer turns null once the window is deleted, which is how the test sees that closing
        // released it.
        QPointer<ReportWindowController> first = app.reportWindow();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        request();
        // A second request reuses the open window instead of making another.
        QCOMPARE(app.reportWindow(), first.data());
        QCOMPARE(app.window()->windowAction(MainWindow::ReportWindowTag)->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+2")));

        first->close();
        // Deletion may be deferred to the event loop, so the check waits for it.
        QTRY_VERIFY(!first);
        QVERIFY(!app.reportWindow());
        request();
        QVERIFY(app.reportWindow());
    }

    // Pendulo > Import Activities and the tray's Activities > Import bring up the one import window;
    // closing it removes its temporary store, and the next request makes a fresh one.
    void importWindowOpensOnceAndGoesWithItsStore_data()
    {
        QTest::addColumn<Place>("place");
        QTest::newRow("window menu") << Place::Menu;
        QTest::newRow("tray") << Place::Tray;
    }

    void importWindowOpensOnceAndGoesWithItsStore()
    {
        QFETCH(Place, place);
        Pendulo_AppDelegate &app = launch();
        auto request = [&] {
            if (place == Place::Tray) {
                program().tray.openMenu();
                QVERIFY(program().tray.choose(TrayMenu::import));
            } else {
                // Emitting the window's signal does what the menu item does.
                Q_EMIT app.window()->importRequested();
            }
        };
        QVERIFY(!app.importWindow());
        request();
        QPointer<ReportWindowController> first = app.importWindow();
        QVERIFY(first);
        QVERIFY(first->isImport());
        // No file chosen: the window closes.
        first->importSession()->setImportFileChooser([] { return std::optional<QString>(); });
        // The temporary store exists as soon as the window does and must be gone after the close.
        const QString temporary = first->importSession()->importStoreFilePath();
        QVERIFY(QFile::exists(temporary));
        request();
        QCOMPARE(app.importWindow(), first.data());
        QVERIFY(first->isVisible());

        first->close();
        QTRY_VERIFY(!first);
        QVERIFY(!app.importWindow());
        QVERIFY(!QFile::exists(temporary));
        request();
        QVERIFY(app.importWindow());
        // A fresh window gets a new temporary store path.
        QVERIFY(app.importWindow()->importSession()->importStoreFilePath() != temporary);
        // The second window's chooser is replaced as well, so no real file dialog opens.
        app.importWindow()->importSession()->setImportFileChooser([] { return std::optional<QString>(); });
    }

    void startAndStopFromEachPlace_data()
    {
        QTest::addColumn<Place>("startFrom");
        QTest::addColumn<Place>("stopFrom");
        QTest::newRow("toolbar") << Place::Toolbar << Place::Toolbar;
        QTest::newRow("menu bar") << Place::Menu << Place::Menu;
        // The tray can only resume a recent text, so that row starts by resuming one.
        QTest::newRow("tray resumes, menu bar stops") << Place::Tray << Place::Menu;
        QTest::newRow("toolbar starts, tray stops") << Place::Toolbar << Place::Tray;
    }
    void startAndStopFromEachPlace()
    {
        QFETCH(Place, startFrom);
        QFETCH(Place, stopFrom);
        // The tray rows need a tray, and the window must stay open after start so that its
        // controls remain usable.
        program().settings.setAppAppearance(PdSettings::AppearanceDockAndStatusbar);
        program().settings.setDontHideMainWindowOnStartTracking(true);
        Pendulo_AppDelegate &app = launch();
        FakeStatusItem &tray = program().tray;
        const QString text = QStringLiteral("Write offer @Acme #sales");

        // The text is tracked and stopped once, then the field gets other text, so the running
        // text can only have come from the tray.
        if (startFrom == Place::Tray) {
            // A recent text resumed from the tray.
            start(app, text);
            toolbar(app, "tbitem-stop")->trigger();
            m_clock.advanceSecs(60);
            app.textView()->setActivityText(QStringLiteral("something else"));
            tray.openMenu();
            QVERIFY(tray.choose(TrayMenu::resume, text));
        } else {
            app.textView()->setActivityText(text);
            (startFrom == Place::Toolbar ? toolbar(app, "tbitem-start") : menuItem(app, MainWindow::StartTag))
                ->trigger();
        }
        QCOMPARE(currentText(app), text);
        // The @ word of the text becomes the project.
        QCOMPARE(app.activityManager()->currentActivity()->project()->name(), QStringLiteral("Acme"));
        // The clock stands still, so the running time reads zero.
        QCOMPARE(app.statusbarView()->statusString(), QStringLiteral("Status: tracking 00:00:00"));
        QVERIFY(app.statusbarView()->editStartTimeButtonVisible());
        QVERIFY(app.timers()->trackTimer() && app.timers()->trackTimer()->isActive());
        // While tracking, the track timer fires every 30 seconds.
        QCOMPARE(app.timers()->trackTimer()->interval(), 30000);
        QVERIFY(tray.openMenu().size() > 0 && tray.entry(TrayMenu::stop)->enabled);
        QVERIFY(!menuItem(app, MainWindow::StartTag)->isEnabled());
        QVERIFY(menuItem(app, MainWindow::StopTag)->isEnabled());

        // Example: started at the fixed moment and stopped 95 seconds later, the stored activity
        // spans exactly those 95 seconds.
        const QDateTime startedAt = m_clock.now();
        m_clock.advanceSecs(95);
        if (stopFrom == Place::Tray)
            QVERIFY(tray.choose(TrayMenu::stop));
        else
            (stopFrom == Place::Toolbar ? toolbar(app, "tbitem-stop") : menuItem(app, MainWindow::StopTag))
                ->trigger();

        QVERIFY(!app.activityManager()->isTracking());
        // Stopping removes the track timer instead of pausing it.
        QVERIFY(!app.timers()->trackTimer());
        QCOMPARE(app.statusbarView()->statusString(), QStringLiteral("Status: not tracking"));
        QVERIFY(!app.statusbarView()->editStartTimeButtonVisible());
        tray.openMenu();
        QVERIFY(!tray.entry(TrayMenu::stop)->enabled);
        const QList<Activity *> stored = storedActivities(app);
        QCOMPARE(stored.last()->text(), text);
        QCOMPARE(stored.last()->timeFrom(), startedAt);
        QCOMPARE(stored.last()->timeTo(), m_clock.now());
    }

    void messagesOnTheErrorLine_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("isError");
        // Each row: whether to track first, the command, the text, the expected message and
        // whether it shows as an error. Only the last row is an accepted command.
        QTest::newRow("start while tracking") << true << "start"
                                              << "second"
                                              << "Stop previous activity before tracking new!" << true;
        // White space alone counts as an empty text.
        QTest::newRow("start with a blank text") << false << "start"
                                                 << " \t"
                                                 << "Activity can not be empty!" << true;
        QTest::newRow("update while not tracking") << false << "update"
                                                   << "renamed"
                                                   << "Can not update. Not tracking..." << true;
        QTest::newRow("update to a blank text") << true << "update"
                                                << ""
                                                << "Activity can not be empty!" << true;
        QTest::newRow("update") << true << "update"
                                << "renamed @Other"
                                << "Activity updated!" << false;
    }
    void messagesOnTheErrorLine()
    {
        QFETCH(bool, tracking);
        QFETCH(QString, command);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(bool, isError);
        Pendulo_AppDelegate &app = launch();
        if (tracking)
            start(app, QStringLiteral("first"));
        // The window was closed meanwhile: a message brings it back.
        app.window()->hide();

        // As the window reports its commands: the toolbar would have the refused ones disabled.
        app.textView()->setActivityText(text);
        // Emitting the signals skips the toolbar's enabled state, so a refused command really
        // reaches the controller.
        if (command == QLatin1String("start"))
            Q_EMIT app.window()->startRequested(false);
        else
            Q_EMIT app.window()->updateRequested(false);

        QCOMPARE(messageLine(app)->text(), message);
        QCOMPARE(messageLine(app)->kind(), isError ? MessageLine::Kind::Error : MessageLine::Kind::Info);
        QVERIFY(messageLine(app)->isVisible());
        QVERIFY(app.window()->isVisible());
        QCOMPARE(app.activityManager()->isTracking(), tracking);
        if (tracking)
            QCOMPARE(currentText(app), isError ? QStringLiteral("first") : text);

        // The next command clears the line.
        Q_EMIT app.window()->stopRequested();
        // The stop is a command too, and any command hides the previous message.
        QVERIFY(!messageLine(app)->isVisible());
    }

    void editingTheTextWhileTrackingPointsAtUpdate()
    {
        Pendulo_AppDelegate &app = launch();
        app.textView()->setFocus();
        // Typing while nothing is tracked shows no message.
        QTest::keyClicks(app.textView(), QStringLiteral("x"));
        QVERIFY(!messageLine(app)->isVisible());

        start(app, QStringLiteral("first"));
        // Typing while tracking points at the update command, as info rather than an error.
        QTest::keyClicks(app.textView(), QStringLiteral("y"));
        QCOMPARE(messageLine(app)->text(), TrackingCommands::updateTipMessage());
        QCOMPARE(messageLine(app)->kind(), MessageLine::Kind::Info);
    }

    void startWhileTrackingPerSetting_data()
    {
        QTest::addColumn<bool>("endCurrentActivityOnTrack");
        QTest::newRow("ends the running one") << true;
        QTest::newRow("refused") << false;
    }
    void startWhileTrackingPerSetting()
    {
        QFETCH(bool, endCurrentActivityOnTrack);
        program().settings.setEndCurrentActivityOnTrack(endCurrentActivityOnTrack);
        Pendulo_AppDelegate &app = launch();
        start(app, QStringLiteral("first"));
        // With the setting off, start is disabled while tracking; with it on, start stays enabled.
        QCOMPARE(toolbar(app, "tbitem-start")->isEnabled(), endCurrentActivityOnTrack);
        QCOMPARE(menuItem(app, MainWindow::StartTag)->isEnabled(), endCurrentActivityOnTrack);
        m_clock.advanceSecs(600);

        app.textView()->setActivityText(QStringLiteral("second"));
        // Called directly because the disabled action couldn't be triggered; the result tells
        // whether tracking started.
        QCOMPARE(app.commands()->doStartTrackAndShowWindow(true), endCurrentActivityOnTrack);

        const QList<Activity *> stored = storedActivities(app);
        if (endCurrentActivityOnTrack) {
            QCOMPARE(stored.size(), 2);
            // The first activity ends now, 600 seconds after it began, and the second text is the
            // one running.
            QCOMPARE(stored.first()->timeTo(), m_clock.now());
            QCOMPARE(currentText(app), QStringLiteral("second"));
            QVERIFY(!messageLine(app)->isVisible());
        } else {
            QCOMPARE(stored.size(), 1);
            QCOMPARE(currentText(app), QStringLiteral("first"));
            QCOMPARE(messageLine(app)->text(), TrackingCommands::stopPreviousMessage());
        }
    }

    void mainWindowAfterStart_data()
    {
        QTest::addColumn<int>("appearance");
        QTest::addColumn<bool>("hideOnStart");
        QTest::addColumn<bool>("dontHide");
        QTest::addColumn<bool>("viaKeyboard");
        QTest::addColumn<bool>("staysOpen");
        // The rows show the rule: a keyboard start hides the window when a tray offers a way back,
        // hide-on-start hides it on any start, and never-hide overrides both.
        QTest::newRow("mouse, Dock & Statusbar") << 2 << false << false << false << true;
        QTest::newRow("keyboard, Dock & Statusbar") << 2 << false << false << true << false;
        QTest::newRow("keyboard, Statusbar") << 3 << false << false << true << false;
        QTest::newRow("keyboard, Dock: no way back but the window") << 1 << false << false << true << true;
        QTest::newRow("mouse, hide on start") << 1 << true << false << false << false;
        QTest::newRow("keyboard, never hide") << 2 << false << true << true << true;
        QTest::newRow("hide on start, never hide wins") << 2 << true << true << false << true;
    }
    void mainWindowAfterStart()
    {
        QFETCH(int, appearance);
        QFETCH(bool, hideOnStart);
        QFETCH(bool, dontHide);
        QFETCH(bool, viaKeyboard);
        QFETCH(bool, staysOpen);
        program().settings.setAppAppearance(appearance);
        program().settings.setHideMainWindowOnStartTracking(hideOnStart);
        program().settings.setDontHideMainWindowOnStartTracking(dontHide);
        Pendulo_AppDelegate &app = launch();
        app.window()->show();

        app.textView()->setActivityText(QStringLiteral("first"));
        Q_EMIT app.window()->startRequested(viaKeyboard);
        QVERIFY(app.activityManager()->isTracking());
        QCOMPARE(app.window()->isVisible(), staysOpen);

        // An update follows the same rule; a refused command never hides the window.
        app.window()->show();
        app.textView()->setActivityText(QStringLiteral("renamed"));
        Q_EMIT app.window()->updateRequested(viaKeyboard);
        QCOMPARE(app.window()->isVisible(), staysOpen);
        app.window()->show();
        Q_EMIT app.window()->updateRequested(viaKeyboard);
        // With an empty text after the stop, the following start is refused, and a refused start
        // leaves the window shown.
        app.textView()->setActivityText(QString());
        app.commands()->stopTrack();
        Q_EMIT app.window()->startRequested(viaKeyboard);
        QVERIFY(app.window()->isVisible());
    }

    // The real shortcut, pressed in the window, counts as the keyboard.
    void startShortcutClosesTheWindowWithATray()
    {
        program().settings.setAppAppearance(PdSettings::AppearanceDockAndStatusbar);
        Pendulo_AppDelegate &app = launch();
        // Key clicks only reach a window that is active.
        QVERIFY(QTest::qWaitForWindowActive(app.window()));
        app.textView()->setFocus();
        app.textView()->setActivityText(QStringLiteral("by keyboard"));
        // Control+Return is the start shortcut.
        QTest::keyClick(app.textView(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(currentText(app), QStringLiteral("by keyboard"));
        // With a tray, the keyboard start hides the window.
        QVERIFY(!app.window()->isVisible());
    }

    // Ctrl+Return is the program's start command in every window; while the report's edit sheet is
    // the active window it saves the sheet instead and starts nothing.
    void startKeySavesAnOpenEditSheetInstead()
    {
        Pendulo_AppDelegate &app = launch();
        app.window()->show();
        app.textView()->setActivityText(QStringLiteral("not this"));
        app.showReport();
        ReportWindowController *report = app.reportWindow();
        // Opens the edit sheet for a new activity.
        report->editing()->newActivity();
        QPointer<EditActivityWindowController> sheet =
            qobject_cast<EditActivityWindowController *>(report->editing()->sheet());
        QVERIFY(sheet);
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        // A start before the clock's time gives the new activity a duration, so it can be saved.
        sheet->startPicker()->setDateTime(QDateTime(QDate(2016, 3, 14), QTime(7, 0)));
        sheet->textView()->setFocus();
        QTest::keyClicks(sheet->textView(), QStringLiteral("added later"));
        // The start item's shortcut works in every window, so the sheet must take the key before
        // it.
        QCOMPARE(menuItem(app, MainWindow::StartTag)->shortcutContext(), Qt::ApplicationShortcut);
        QTest::keyClick(sheet->textView(), Qt::Key_Return, Qt::ControlModifier);

        QVERIFY(!app.activityManager()->isTracking());
        // The sheet has closed and may already be deleted.
        QVERIFY(!sheet || !sheet->isVisible());
        const QList<Activity *> stored = storedActivities(app);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()->text(), QStringLiteral("added later"));

        // Without a sheet the same key in the report window starts tracking.
        report->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(report));
        QTest::keyClick(report, Qt::Key_Return, Qt::ControlModifier);
        // The text started is the main window's, not the sheet's.
        QCOMPARE(currentText(app), QStringLiteral("not this"));
    }

    void trayPerAppearanceAndItsLiveChange_data()
    {
        QTest::addColumn<int>("appearance");
        QTest::addColumn<bool>("hasTray");
        QTest::addColumn<bool>("windowShown");
        QTest::newRow("Dock") << 1 << false << true;
        QTest::newRow("Dock & Statusbar") << 2 << true << true;
        QTest::newRow("Statusbar") << 3 << true << false;
    }
    void trayPerAppearanceAndItsLiveChange()
    {
        QFETCH(int, appearance);
        QFETCH(bool, hasTray);
        QFETCH(bool, windowShown);
        program().settings.setAppAppearance(appearance);
        program().settings.setAppStatusbarType(PdSettings::StatusbarTimer);
        Pendulo_AppDelegate &app = launch();
        QCOMPARE(program().tray.isVisible(), hasTray);
        QCOMPARE(app.window()->isVisible(), windowShown);
        if (hasTray)
            QCOMPARE(program().tray.timerText(), QStringLiteral("--:--"));

        // Switches the appearance to the other side: the Dock row goes to Statusbar, the others go
        // to Dock.
        program().settings.setAppAppearance(appearance == 1 ? 3 : 1);
        QCOMPARE(program().tray.isVisible(), !hasTray);
        // Without a tray the window is the only way back into the program.
        if (hasTray)
            QVERIFY(app.window()->isVisible());

        program().settings.setAppAppearance(3);
        program().settings.setAppStatusbarType(PdSettings::StatusbarIcon);
        QCOMPARE(program().tray.type(), StatusItemType::Icon);
        // An icon-only tray shows no timer text.
        QCOMPARE(program().tray.timerText(), QString());
    }

    void trayTextFollowsTheRunningActivity()
    {
        program().settings.setAppAppearance(PdSettings::AppearanceStatusbar);
        program().settings.setAppStatusbarType(PdSettings::StatusbarIconAndTimer);
        Pendulo_AppDelegate &app = launch();
        start(app, QStringLiteral("Call @Acme"));
        QCOMPARE(program().tray.timerText(), QStringLiteral("00:00"));
        QVERIFY(program().tray.toolTip().contains(QStringLiteral("Call @Acme")));

        // Never shown, the window refreshes nothing: the touch keeps the tray current.
        QVERIFY(!app.timers()->counterTimer());
        m_clock.advanceSecs(65 * 60);
        // The touch extends the activity to now and updates the tray. Example: 65 minutes read as
        // 01:05, hours then minutes.
        app.timers()->touchActivity();
        QCOMPARE(program().tray.timerText(), QStringLiteral("01:05"));
        QCOMPARE(storedActivities(app).first()->timeTo(), m_clock.now());
    }

    void statusLineCountsTheRunningTime_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<QString>("status");
        QTest::newRow("00:59:59") << qint64(3599) << "Status: tracking 00:59:59";
        QTest::newRow("01:00:00") << qint64(3600) << "Status: tracking 01:00:00";
        // Hours neither wrap at 24 nor stop at two digits: 100 hours, 1 minute and 1 second read
        // 100:01:01.
        QTest::newRow("over 100 hours") << qint64(100 * 3600 + 61) << "Status: tracking 100:01:01";
    }
    void statusLineCountsTheRunningTime()
    {
        QFETCH(qint64, elapsed);
        QFETCH(QString, status);
        Pendulo_AppDelegate &app = launch();
        QVERIFY(QTest::qWaitForWindowActive(app.window()));
        // Once the window is active, the counter refreshes the status every second.
        QVERIFY(app.timers()->counterTimer() && app.timers()->counterTimer()->isActive());
        QCOMPARE(app.timers()->counterTimer()->interval(), 1000);
        start(app, QStringLiteral("long one"));
        m_clock.advanceSecs(elapsed);
        // Waits for a counter tick to rewrite the status with the advanced clock.
        QTRY_COMPARE(app.statusbarView()->statusString(), status);
    }

    void trackingMenuFollowsTheState()
    {
        Pendulo_AppDelegate &app = launch();
        const auto enabled = [&app] {
            QList<bool> flags;
            // The four tracking menu items by tag, then the toolbar's start, update and stop.
            for (int tag : {1001, 1002, 1003, 1004})
                flags.append(menuItem(app, tag)->isEnabled());
            for (const char *id : {"tbitem-start", "tbitem-update", "tbitem-stop"})
                flags.append(toolbar(app, id)->isEnabled());
            return flags;
        };
        // The menu items and the toolbar buttons swap between the not-tracking and tracking states
        // and swap back after the stop.
        QCOMPARE(enabled(), (QList<bool>{true, true, false, false, true, false, false}));
        start(app, QStringLiteral("first"));
        QCOMPARE(enabled(), (QList<bool>{false, false, true, true, false, true, true}));
        toolbar(app, "tbitem-stop")->trigger();
        QCOMPARE(enabled(), (QList<bool>{true, true, false, false, true, false, false}));
    }

    void activitiesSubmenuPerSyncMethod_data()
    {
        QTest::addColumn<int>("syncMethod");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("menuBarSync");
        QTest::newRow("no sync") << 0 << QStringList{"Import"} << false;
        QTest::newRow("Dropbox") << 1 << QStringList{"Import", "-", "Sync to Dropbox"} << true;
    }
    void activitiesSubmenuPerSyncMethod()
    {
        QFETCH(int, syncMethod);
        QFETCH(QStringList, entries);
        QFETCH(bool, menuBarSync);
        program().settings.setAppAppearance(PdSettings::AppearanceStatusbar);
        Pendulo_AppDelegate &app = launch();
        // Changed while running, as the preferences do.
        program().settings.setSyncMethod(syncMethod);
        program().tray.openMenu();
        QCOMPARE(menuTitles(program().tray.entry(TrayMenu::activities)->children), entries);
        QCOMPARE(app.window()->syncAction()->isVisible(), menuBarSync);
        // The menu's title names the sync method, or offers setup when there is none.
        QCOMPARE(app.syncMenuTitle(),
                 syncMethod == 0 ? QStringLiteral("Setup sync") : QStringLiteral("Sync to Dropbox"));
    }

    void recentMenus()
    {
        program().settings.setAppAppearance(PdSettings::AppearanceDockAndStatusbar);
        Pendulo_AppDelegate &app = launch();
        FakeStatusItem &tray = program().tray;
        tray.openMenu();
        QCOMPARE(menuTitles(tray.entry(TrayMenu::trackRecent)->children),
                 QStringList{"No previous activities!"});
        QVERIFY(!tray.entry(TrayMenu::noRecent)->enabled);

        // Example: 51 characters come back in the recent menu as 47 plus "...", 50 characters in
        // all.
        const QString longText = QString(51, QLatin1Char('a'));
        start(app, longText);
        m_clock.advanceSecs(60);
        start(app, QStringLiteral("second")); // refused: still the long one
        toolbar(app, "tbitem-stop")->trigger();
        // After the stop the second start succeeds; the recent list then has the running text
        // first, marked and disabled.
        start(app, QStringLiteral("second"));

        tray.openMenu();
        const QList<StatusMenuEntry> recent = tray.entry(TrayMenu::trackRecent)->children;
        QCOMPARE(menuTitles(recent), (QStringList{"second", QString(47, QLatin1Char('a')) + "..."}));
        QVERIFY(recent.first().marked && !recent.first().enabled);
        QVERIFY(recent.last().enabled);

        // The menu bar's recent submenu offers the same list.
        QMenu *menu = app.window()->recentActivitiesMenu();
        Q_EMIT menu->aboutToShow();
        // Two actions, the running one disabled, the same as the tray's list.
        QCOMPARE(menu->actions().size(), 2);
        QVERIFY(!menu->actions().first()->isEnabled());

        // Resuming from the tray ends the running one and never brings the window forward.
        app.window()->hide();
        m_clock.advanceSecs(60);
        QVERIFY(tray.choose(TrayMenu::resume, longText));
        QCOMPARE(currentText(app), longText);
        QVERIFY(!app.window()->isVisible());
        QCOMPARE(storedActivities(app).size(), 3);
        // Three stored activities: the long one, the second, which ends at the resume, and the
        // resumed long text.
        QCOMPARE(storedActivities(app).at(1)->timeTo(), m_clock.now());

        // "Previous activities" only copies the text.
        toolbar(app, "tbitem-stop")->trigger();
        app.window()->showEarlierActivities();
        QMenu *previous = app.window()->previousActivitiesMenu();
        QTRY_VERIFY(previous->isVisible());
        // Choosing the last entry fills the field with its text and starts nothing.
        previous->actions().last()->trigger();
        previous->close();
        QCOMPARE(app.textView()->activityText(), QStringLiteral("second"));
        QVERIFY(!app.activityManager()->isTracking());
    }

    void windowAtLaunch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("appearance");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Dock") << QStringList() << 1 << true;
        QTest::newRow("Dock & Statusbar") << QStringList() << 2 << true;
        QTest::newRow("Statusbar") << QStringList() << 3 << false;
        // The helper argument keeps the window hidden whatever the appearance.
        QTest::newRow("from helper, Dock") << QStringList{"launchFromHelper"} << 1 << false;
        QTest::newRow("from helper, Dock & Statusbar") << QStringList{"launchFromHelper"} << 2 << false;
    }
    void windowAtLaunch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, appearance);
        QFETCH(bool, shown);
        program().settings.setAppAppearance(appearance);
        Pendulo_AppDelegate &app = launch(arguments);
        QCOMPARE(app.window()->isVisible(), shown);
    }

    void startAtLoginIsRenewedAtEveryLaunch_data()
    {
        QTest::addColumn<bool>("startAtLogin");
        QTest::addColumn<QStringList>("requests");
        // When the setting is on, each launch sends the login item one request; when it is off, it
        // sends none.
        QTest::newRow("on") << true << QStringList{"+com.penduloapp.PenduloHelper"};
        QTest::newRow("off") << false << QStringList();
    }
    void startAtLoginIsRenewedAtEveryLaunch()
    {
        QFETCH(bool, startAtLogin);
        QFETCH(QStringList, requests);
        program().settings.setStartAtLogin(startAtLogin);
        // A new program brings a fresh login item, so the requests recorded are those of the
        // launch alone.
        m_program = std::make_unique<Program>(m_clock);
        launch();
        QCOMPARE(program().loginItem.requests(), requests);
    }

    void quittingWhileTrackingEndsItAndKeepsTheText()
    {
        program().settings.setAppAppearance(PdSettings::AppearanceDockAndStatusbar);
        Pendulo_AppDelegate &app = launch();
        start(app, QStringLiteral("Write offer @Acme"));
        m_clock.advanceSecs(125);
        QSignalSpy approved(&app, &Pendulo_AppDelegate::terminateApproved);
        app.requestQuit();
        // Quitting while tracking is approved at once, ends the activity and hides the tray.
        QCOMPARE(approved.count(), 1);
        QVERIFY(!program().tray.isVisible());
        QVERIFY(!app.activityManager()->isTracking());
        const QDateTime quitAt = m_clock.now();

        m_clock.advanceSecs(3600);
        Pendulo_AppDelegate &next = relaunch();
        // The next launch restores the text but doesn't resume tracking; the stored activity ends
        // at the quit, not an hour later.
        QCOMPARE(next.textView()->activityText(), QStringLiteral("Write offer @Acme"));
        QVERIFY(!next.activityManager()->isTracking());
        const QList<Activity *> stored = storedActivities(next);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()->timeTo(), quitAt);
        QCOMPARE(next.statusbarView()->statusString(), QStringLiteral("Status: not tracking"));
    }

    // Changes that cannot be saved: the user decides, and a quit they cancel keeps the tray icon.
    void quitWithChangesThatCannotBeSaved_data()
    {
        QTest::addColumn<bool>("quitAnyway");
        QTest::newRow("quit anyway") << true;
        QTest::newRow("cancel") << false;
    }
    void quitWithChangesThatCannotBeSaved()
    {
        QFETCH(bool, quitAnyway);
        AnsweringQuitConfirmation confirmation(quitAnyway);
        program().storeController.setQuitConfirmation(&confirmation);
        program().settings.setAppAppearance(PdSettings::AppearanceStatusbar);
        Pendulo_AppDelegate &app = launch();
        Activity *broken = app.managedObjectContext()->insertActivity(); // no duration: cannot be saved
        broken->setText(QStringLiteral("broken"));
        broken->setTimeFrom(m_clock.now());
        broken->setTimeTo(m_clock.now());

        QSignalSpy approved(&app, &Pendulo_AppDelegate::terminateApproved);
        app.requestQuit();
        QCOMPARE(confirmation.asked.size(), 1);
        // The confirmation's answer decides whether the quit goes ahead; a cancelled quit keeps
        // the tray.
        QCOMPARE(approved.count(), quitAnyway ? 1 : 0);
        QCOMPARE(program().tray.isVisible(), !quitAnyway);
        QVERIFY(!program().errorPresenter.presented.isEmpty());
    }

    void secondStartHandsOverItsArguments()
    {
        DropboxAuthorization authorization(QUrl(QStringLiteral("https://dropbox.invalid/authorize")),
                                           QStringLiteral("key"));
        // Asking for the authorisation URL leaves a pending state for the browser's return to
        // match.
        QVERIFY(authorization.authorizationUrl());
        const QString state = authorization.pendingState();
        Pendulo_AppDelegate::Features features;
        features.dropboxAuthorization = &authorization;
        // Ends the run before `authorization`, which the run was handed, is destroyed.
        const auto quitFirst = qScopeGuard([this] { m_program.reset(); });
        program().settings.setAppAppearance(PdSettings::AppearanceStatusbar);
        Pendulo_AppDelegate &app = program().launch({}, features);
        QVERIFY(!app.window()->isVisible());

        // The browser's return goes to the pending authorisation and leaves the window alone.
        app.handleArguments({QStringLiteral("penduloapp://dropbox?code=c&state=") + state});
        // The argument carried the pending state, which the authorisation accepted and cleared.
        QVERIFY(authorization.pendingState().isEmpty());
        QVERIFY(!app.window()->isVisible());

        // A plain second start shows the window.
        app.handleArguments({});
        QVERIFY(app.window()->isVisible());
    }

    void remindersIdleDetectionAndHotKeyFollowTheProgram()
    {
        RecordingIdleTimer idle;
        RecordingReminders reminders;
        RecordingHotKeyMonitor hotKey;
        Pendulo_AppDelegate::Features features;
        features.idleTimer = &idle;
        features.reminders = &reminders;
        features.hotKeyMonitor = &hotKey;
        const auto quitFirst = qScopeGuard([this] { m_program.reset(); }); // before the fakes go
        program().settings.setAppAppearance(PdSettings::AppearanceStatusbar);
        // At launch the stored shortcut is registered exactly as given.
        program().settings.setGlobalHotKey(PdSettings::GlobalHotKey{36, 0x100000});
        Pendulo_AppDelegate &app = program().launch({}, features);
        QVERIFY(program().launched);
        QCOMPARE(hotKey.shortcuts, (QList<QPair<qint64, qint64>>{{36, 0x100000}}));
        // At launch nothing is tracked, so idle detection and reminders are off.
        QCOMPARE(idle.runs.last(), false);
        QCOMPARE(reminders.timers.last(), false);

        start(app, QStringLiteral("first"));
        QCOMPARE(idle.runs.last(), true);
        QCOMPARE(reminders.timers.last(), true);
        // Starting also stops any bouncing.
        QVERIFY(reminders.bouncesStopped > 0);

        // While the idle prompt waits, no command of the menus can be given and the prompt keeps the front.
        app.window()->hide();
        idle.showPrompt(true);
        program().tray.openMenu();
        QVERIFY(!program().tray.entry(TrayMenu::stop)->enabled);
        QVERIFY(!program().tray.entry(TrayMenu::open)->enabled);
        QVERIFY(!menuItem(app, MainWindow::StopTag)->isEnabled());
        // While the prompt shows, pressing the hot key leaves the window hidden.
        hotKey.action();
        QVERIFY(!app.window()->isVisible());
        idle.showPrompt(false);
        program().tray.openMenu();
        QVERIFY(program().tray.entry(TrayMenu::stop)->enabled);
        QVERIFY(menuItem(app, MainWindow::StopTag)->isEnabled());
        // Once the prompt is gone, the hot key brings the window up.
        hotKey.action();
        QVERIFY(app.window()->isVisible());

        toolbar(app, "tbitem-stop")->trigger();
        QCOMPARE(idle.runs.last(), false);
        QCOMPARE(reminders.timers.last(), false);

        // A new shortcut replaces the old one.
        program().settings.setGlobalHotKey(PdSettings::GlobalHotKey{40, 0x40000});
        // The old shortcut is unregistered first, so only the new pair remains.
        QCOMPARE(hotKey.shortcuts, (QList<QPair<qint64, qint64>>{{40, 0x40000}}));
    }

    // `pendulo settings` writes the file while the program runs: the tray, the shortcut and the sync menu
    // follow within two seconds.
    void settingsChangedInTheFileReachTheRunningProgram()
    {
        RecordingHotKeyMonitor hotKey;
        Pendulo_AppDelegate::Features features;
        features.hotKeyMonitor = &hotKey;
        const auto quitFirst = qScopeGuard([this] { m_program.reset(); });
        program().settings.setAppAppearance(PdSettings::AppearanceDock);
        program().settings.setAppStatusbarType(PdSettings::StatusbarTimer);
        program().launch({}, features);
        QVERIFY(program().launched);
        QVERIFY(!program().tray.isVisible());

        // A second QSettings over the same file writes as another process would, and sync() puts
        // the changes on disk.
        QSettings other(program().qsettings.fileName(), QSettings::IniFormat);
        other.setValue(QStringLiteral("appearance"), PdSettings::AppearanceDockAndStatusbar);
        other.setValue(QStringLiteral("statusbarType"), PdSettings::StatusbarIcon);
        other.setValue(QStringLiteral("globalHotKeyCode"), 40);
        other.setValue(QStringLiteral("globalHotKeyFlags"), 0x40000);
        other.sync();

        // Waits up to two seconds for the running program to notice the file change.
        QTRY_VERIFY_WITH_TIMEOUT(program().tray.isVisible(), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(program().tray.type(), StatusItemType::Icon, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(hotKey.shortcuts, (QList<QPair<qint64, qint64>>{{40, 0x40000}}), 2000);
    }

    void startTimeSheetMovesTheRunningActivitysStart()
    {
        Pendulo_AppDelegate &app = launch();
        start(app, QStringLiteral("first"));
        m_clock.advanceSecs(600);
        app.statusbarView()->editStartTimeButton()->click();
        QPointer<EditActivityStartTimeWindowController> sheet = app.editStartTimeWindow();
        QVERIFY(sheet && sheet->isVisible());
        // One sheet at a time.
        app.onEditStartTimeButton();
        // A second request returns the sheet that is already open.
        QCOMPARE(app.editStartTimeWindow(), sheet.data());

        // Example: three hours before the clock's time; the clock doesn't move, so the status
        // reads 03:00:00.
        const QDateTime earlier = m_clock.now().addSecs(-3 * 3600);
        sheet->setStartTime(earlier);
        sheet->onSet();
        QCOMPARE(app.activityManager()->currentActivity()->timeFrom(), earlier);
        QCOMPARE(app.statusbarView()->statusString(), QStringLiteral("Status: tracking 03:00:00"));
        // Setting the time closes the sheet, which is then deleted.
        QTRY_VERIFY(!sheet);
        QCOMPARE(storedActivities(app).first()->timeFrom(), earlier);
        // The store holds the new start, and the end is the current time.
        QCOMPARE(storedActivities(app).first()->timeTo(), m_clock.now());

        // A stop ends an open sheet: it belonged to the activity that ended.
        app.onEditStartTimeButton();
        sheet = app.editStartTimeWindow();
        QVERIFY(sheet);
        toolbar(app, "tbitem-stop")->trigger();
        // The stop closes the open sheet without changing the stored start.
        QTRY_VERIFY(!sheet);
        QCOMPARE(storedActivities(app).first()->timeFrom(), earlier);
    }
};

// QTEST_MAIN makes the application object the widgets need and runs each private slot as a test.
QTEST_MAIN(TestAppDelegate)
#include "tst_AppDelegate.moc"
