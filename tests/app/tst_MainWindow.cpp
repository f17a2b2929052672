/*
 * Builds MainWindow objects directly and drives them through public accessors, signal spies and
 * simulated input. Covered are the enabling of tracking commands and toolbar items for each pair
 * of tracking flags, and how shortcuts and toolbar clicks report their origin. Also covered are
 * the recent and previous activity menus rebuilt from a provider callback, the sync command, the
 * message line colours, toolbar icons without an icon theme, and the status strip's edit and sync
 * buttons. Tests that send keys or clicks first show and activate the window and focus the text
 * view.
 */
#include "app/window/MainWindow.h"
#include "app/window/MessageLine.h"
#include "app/window/PDMainWindowStatusbarView.h"
#include "widgets/ActivityTextView.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

// The main window's commands, their enabling, the recent-activity menus, the message line and the
// status strip.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Returns the widget the first QToolBar found made for that action, so a test can click it as
    // a user would.
    static QWidget *toolButtonFor(MainWindow &window, const QString &identifier)
    {
        QAction *action = window.toolbarAction(identifier);
        return window.findChild<QToolBar *>()->widgetForAction(action);
    }

    // Waits until the window is really active before focusing the text view, so key clicks reach
    // it and window shortcuts can fire.
    static void showAndFocus(MainWindow &window)
    {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.textView()->setFocus();
    }

private Q_SLOTS:
    void commandEnabling_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<bool>("endCurrentOnTrack");
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("recent");
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("stop");
        // Read across the rows: idle allows Start and the recent menu, tracking allows Update and
        // Stop, Start stays enabled while tracking only with endCurrentOnTrack, and the recent
        // menu is off whenever tracking.
        QTest::newRow("idle") << false << false << true << true << false << false;
        QTest::newRow("idle, end on track") << false << true << true << true << false << false;
        QTest::newRow("tracking") << true << false << false << false << true << true;
        QTest::newRow("tracking, end on track") << true << true << true << false << true << true;
    }
    void commandEnabling()
    {
        QFETCH(bool, tracking);
        QFETCH(bool, endCurrentOnTrack);
        QFETCH(bool, start);
        QFETCH(bool, recent);
        QFETCH(bool, update);
        QFETCH(bool, stop);
        MainWindow window;
        // Menu actions and toolbar items are checked against the same expected columns, so
        // setTrackingState must drive both.
        window.setTrackingState(tracking, endCurrentOnTrack);
        QCOMPARE(window.trackingAction(MainWindow::StartTag)->isEnabled(), start);
        QCOMPARE(window.trackingAction(MainWindow::RecentTag)->isEnabled(), recent);
        QCOMPARE(window.trackingAction(MainWindow::UpdateTag)->isEnabled(), update);
        QCOMPARE(window.trackingAction(MainWindow::StopTag)->isEnabled(), stop);
        QCOMPARE(window.toolbarAction(QStringLiteral("tbitem-start"))->isEnabled(), start);
        QCOMPARE(window.toolbarAction(QStringLiteral("tbitem-update"))->isEnabled(), update);
        QCOMPARE(window.toolbarAction(QStringLiteral("tbitem-stop"))->isEnabled(), stop);

        // While a prompt waits, no menu command can be used; afterwards the state comes back.
        window.setCommandsEnabled(false);
        // With commands disabled, every listed tag must report disabled whatever the row's state.
        for (int tag : {1001, 1002, 1003, 1004})
            QVERIFY(!window.trackingAction(tag)->isEnabled());
        // Re-enabling restores the row's own values rather than enabling everything, so a Stop
        // that was off in the idle rows stays off.
        window.setCommandsEnabled(true);
        QCOMPARE(window.trackingAction(MainWindow::StartTag)->isEnabled(), start);
        QCOMPARE(window.trackingAction(MainWindow::StopTag)->isEnabled(), stop);
    }

    // Shortcuts say they came from the keyboard, toolbar clicks that they did not.
    void startAndUpdateReportHowTheyWereGiven()
    {
        MainWindow window;
        // Idle with endCurrentOnTrack, so Start is enabled.
        window.setTrackingState(false, true);
        showAndFocus(window);
        QSignalSpy start(&window, &MainWindow::startRequested);
        QSignalSpy update(&window, &MainWindow::updateRequested);
        QSignalSpy stop(&window, &MainWindow::stopRequested);

        // The signal's argument is true for the keyboard; the text view staying empty shows the
        // shortcut consumed the Return.
        QTest::keyClick(window.textView(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(start.size(), 1);
        QCOMPARE(start.takeFirst().at(0).toBool(), true);
        QCOMPARE(window.textView()->toPlainText(), QString()); // no line break typed

        // takeFirst removes the recorded call, which is why the size is 1 again after the click.
        QTest::mouseClick(toolButtonFor(window, QStringLiteral("tbitem-start")), Qt::LeftButton);
        QCOMPARE(start.size(), 1);
        QCOMPARE(start.takeFirst().at(0).toBool(), false);

        window.setTrackingState(true, true);
        // Tracking with endCurrentOnTrack, so Update is enabled for its Ctrl+Shift+Return
        // shortcut.
        QTest::keyClick(window.textView(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(update.size(), 1);
        QCOMPARE(update.takeFirst().at(0).toBool(), true);
        QTest::mouseClick(toolButtonFor(window, QStringLiteral("tbitem-update")), Qt::LeftButton);
        QCOMPARE(update.takeFirst().at(0).toBool(), false);

        // Ctrl+period must send stopRequested once.
        QTest::keyClick(window.textView(), Qt::Key_Period, Qt::ControlModifier);
        QCOMPARE(stop.size(), 1);
    }

    void disabledStartIgnoresItsShortcut()
    {
        MainWindow window;
        // Tracking without endCurrentOnTrack disables Start, so its shortcut must send nothing
        // even with focus in the text view.
        window.setTrackingState(true, false);
        showAndFocus(window);
        QSignalSpy start(&window, &MainWindow::startRequested);
        QTest::keyClick(window.textView(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(start.size(), 0);
    }

    void recentActivitiesMenuResumes()
    {
        MainWindow window;
        int asked = 0;
        // The counter at 1 after one aboutToShow proves the provider is asked when the menu opens,
        // not when it is set.
        window.setRecentActivitiesProvider([&asked] {
            ++asked;
            // Each entry pairs text with a flag; the true flag marks the running activity, whose
            // item this menu disables.
            return RecentActivityList{{QStringLiteral("Running @Acme"), true},
                                      {QStringLiteral("Call"), false}};
        });
        QSignalSpy chosen(&window, &MainWindow::recentActivityChosen);
        Q_EMIT window.recentActivitiesMenu()->aboutToShow();
        QCOMPARE(asked, 1);

        const QList<QAction *> actions = window.recentActivitiesMenu()->actions();
        QCOMPARE(actions.size(), 2);
        QVERIFY(!actions[0]->isEnabled()); // the running one
        // Triggering the second item emits recentActivityChosen with its text.
        actions[1]->trigger();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].toString(), QStringLiteral("Call"));

        // Rebuilt at every opening.
        window.setRecentActivitiesProvider([] { return RecentActivityList(); });
        Q_EMIT window.recentActivitiesMenu()->aboutToShow();
        QCOMPARE(window.recentActivitiesMenu()->actions().size(), 1);
        QCOMPARE(window.recentActivitiesMenu()->actions()[0]->text(),
                 QStringLiteral("No previous activities!"));
        QVERIFY(!window.recentActivitiesMenu()->actions()[0]->isEnabled());
    }

    // In this menu the running entry stays enabled. A long text is cut to 47 characters plus three
    // dots, 50 in all. Choosing it copies the full text into the text view and emits
    // previousActivityChosen but never startRequested.
    void previousActivitiesOnlyCopyTheText()
    {
        MainWindow window;
        window.setGeometry(0, 0, 380, 240); // room on the screen for the menu right of the button
        showAndFocus(window);
        const QString longText =
            QStringLiteral("A long activity text that is longer than fifty characters @Acme");
        window.setRecentActivitiesProvider([&] { return RecentActivityList{{longText, true}}; });
        QSignalSpy copied(&window, &MainWindow::previousActivityChosen);
        QSignalSpy started(&window, &MainWindow::startRequested);

        // The button itself opens the menu, so QTRY_VERIFY waits for it to become visible.
        QTest::mouseClick(window.earlierActivitiesButton(), Qt::LeftButton);
        QMenu *menu = window.previousActivitiesMenu();
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->title(), QStringLiteral("Previous activities"));
        QCOMPARE(menu->actions().size(), 1);
        QVERIFY(menu->actions()[0]->isEnabled()); // copying the running text is allowed
        QCOMPARE(menu->actions()[0]->text(), longText.left(47) + QStringLiteral("..."));
        // It opens at the button's right edge.
        const QToolButton *button = window.earlierActivitiesButton();
        // The menu's left x must equal the global x of the button's rightmost pixel column.
        QCOMPARE(menu->pos().x(), button->mapToGlobal(QPoint(button->rect().right(), 0)).x());

        menu->actions()[0]->trigger();
        menu->hide();
        // The full text, not the shortened label, ends up in the text view.
        QCOMPARE(window.textView()->toPlainText(), longText);
        QCOMPARE(copied.size(), 1);
        QCOMPARE(started.size(), 0);
    }

    void syncCommandOnlyForASyncMethod()
    {
        MainWindow window;
        // Hidden by default; method 1 shows it with the given text and method 0 hides it again.
        QVERIFY(!window.syncAction()->isVisible());
        window.setSyncCommand(1, QStringLiteral("Sync to Dropbox"));
        QVERIFY(window.syncAction()->isVisible());
        QCOMPARE(window.syncAction()->text(), QStringLiteral("Sync to Dropbox"));
        window.setSyncCommand(0, QStringLiteral("Setup sync"));
        QVERIFY(!window.syncAction()->isVisible());
    }

    void messageLineColours()
    {
        MainWindow window;
        MessageLine *line = window.errorLabel();
        QVERIFY(line->isHidden());

        line->showError(QStringLiteral("Stop previous activity before tracking new!"));
        QVERIFY(!line->isHidden());
        const QColor error = line->palette().color(QPalette::WindowText);
        // The error colour is checked by ranges: strong red with weak green and blue.
        QVERIFY2(error.red() > 150 && error.green() < 80 && error.blue() < 80, qPrintable(error.name()));

        line->showInfo(QStringLiteral("Activity updated!"));
        const QColor info = line->palette().color(QPalette::WindowText);
        QCOMPARE(info.red(), info.green()); // grey
        QVERIFY(info.lightness() < 128);    // dark on the light default window
        QCOMPARE(line->text(), QStringLiteral("Activity updated!"));

        // Hiding must also clear the text.
        line->hideMessage();
        QVERIFY(line->isHidden());
        QVERIFY(line->text().isEmpty());
    }

    // Without a stop sign in the icon theme the window draws its own, in the palette's button text: light
    // on a dark palette, dark on a light one, and redrawn when the palette changes.
    // Without an icon theme the style's built-in pictures are dark bitmaps: the toolbar draws them in
    // the palette's button text colour instead, and again when the palette changes.
    void toolbarIconsWithoutThemeFollowThePalette_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("themeName");
        QTest::newRow("start") << QStringLiteral("tbitem-start") << QStringLiteral("media-playback-start");
        QTest::newRow("update") << QStringLiteral("tbitem-update") << QStringLiteral("view-refresh");
        QTest::newRow("stop") << QStringLiteral("tbitem-stop") << QStringLiteral("media-playback-stop");
    }

    void toolbarIconsWithoutThemeFollowThePalette()
    {
        QFETCH(QString, action);
        QFETCH(QString, themeName);
        const QStringList searchPaths = QIcon::themeSearchPaths();
        // Empty search paths leave no icon theme, so the window has to supply its own pictures;
        // the paths are restored at the end.
        QIcon::setThemeSearchPaths({});
        QVERIFY(!QIcon::hasThemeIcon(themeName));
        MainWindow window;
        QPalette dark = window.palette();
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
        dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
        QPalette light = dark;
        light.setColor(QPalette::Window, QColor(0xf6, 0xf5, 0xf4));
        light.setColor(QPalette::Button, QColor(0xf6, 0xf5, 0xf4));
        light.setColor(QPalette::ButtonText, QColor(0x2e, 0x34, 0x36));
        // Dark, light, then dark again: the third pass shows the icon is redrawn on every palette
        // change, not only the first.
        for (const QPalette &palette : {dark, light, dark}) {
            window.setPalette(palette);
            // Renders at 22 pixels and checks only pixels with alpha 250 or more, so antialiased
            // edges are skipped; every such pixel must be exactly ButtonText.
            const QImage drawn = window.toolbarAction(action)->icon().pixmap(22).toImage();
            int solid = 0;
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor pixel = drawn.pixelColor(x, y);
                    if (pixel.alpha() < 250)
                        continue;
                    ++solid;
                    QCOMPARE(pixel.name(), palette.color(QPalette::ButtonText).name());
                }
            }
            // More than ten opaque pixels rules out a blank or wholly translucent icon, which
            // would pass the colour loop untouched.
            QVERIFY2(solid > 10, "the icon draws nothing");
        }
        QIcon::setThemeSearchPaths(searchPaths);
    }

    void editStartTimeButtonComesAndGoes()
    {
        MainWindow window;
        PDMainWindowStatusbarView *strip = window.statusbarView();
        QSignalSpy requested(&window, &MainWindow::editStartTimeRequested);
        QVERIFY(!strip->editStartTimeButtonVisible());

        strip->setEditStartTimeButtonVisible(true);
        // Showing twice must leave one QToolButton; hiding deletes it, so the accessor then
        // returns null.
        strip->setEditStartTimeButtonVisible(true); // created once
        QCOMPARE(strip->findChildren<QToolButton *>().size(), 1);
        QCOMPARE(strip->editStartTimeButton()->toolTip(),
                 QStringLiteral("Change start time for current activity"));
        strip->editStartTimeButton()->click();
        QCOMPARE(requested.size(), 1);

        strip->setEditStartTimeButtonVisible(false);
        QVERIFY(!strip->editStartTimeButton());
        QCOMPARE(strip->findChildren<QToolButton *>().size(), 0);
    }

    void syncIndicator_data()
    {
        QTest::addColumn<unsigned>("status");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("toolTip");
        // The tool tip is the service name for method 1 followed by the state text, and just the
        // state text for method 0.
        QTest::newRow("syncing") << 2u << 1 << "Dropbox syncing ...";
        QTest::newRow("completed") << 3u << 1 << "Dropbox sync completed";
        QTest::newRow("error") << 4u << 1 << "Dropbox sync error";
        QTest::newRow("no service name") << 4u << 0 << "sync error";
    }
    void syncIndicator()
    {
        QFETCH(unsigned, status);
        QFETCH(int, method);
        QFETCH(QString, toolTip);
        MainWindow window;
        PDMainWindowStatusbarView *strip = window.statusbarView();
        QSignalSpy clicked(&window, &MainWindow::syncStatusClicked);

        // Each of these statuses creates a clickable button with an icon that emits
        // syncStatusClicked through the window.
        strip->setSyncStatus(status, method);
        QVERIFY(strip->syncButton());
        QCOMPARE(strip->syncButton()->toolTip(), toolTip);
        QVERIFY(!strip->syncButton()->icon().isNull());
        strip->syncButton()->click();
        QCOMPARE(clicked.size(), 1);

        // Cancelled removes the button entirely.
        strip->setSyncStatus(PDMainWindowStatusbarView::SyncCancelled, 0);
        QVERIFY(!strip->syncButton());
    }

    // The status line keeps its place and the buttons stay at the trailing edge, edit before sync.
    void statusStripLayout()
    {
        MainWindow window;
        window.resize(520, 260);
        window.show();
        PDMainWindowStatusbarView *strip = window.statusbarView();
        strip->setStatusString(QStringLiteral("Status: tracking 01:00:00"));
        strip->setSyncStatus(3, 1);
        strip->setEditStartTimeButtonVisible(true);
        // Geometry is read only after the window is exposed and pending events have run, so the
        // layout has settled.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();

        // The edit button must end before the sync button begins, and the sync button must fit
        // within the strip.
        QVERIFY(strip->editStartTimeButton()->geometry().right() < strip->syncButton()->geometry().left());
        QVERIFY(strip->syncButton()->geometry().right() <= strip->width());
        QCOMPARE(strip->statusString(), QStringLiteral("Status: tracking 01:00:00"));
    }

    void activationIsReportedAndMarked()
    {
        MainWindow window;
        QSignalSpy active(&window, &MainWindow::activeChanged);
        showAndFocus(window);
        // activeChanged may fire several times while showing; only its last value must be true.
        QVERIFY(!active.isEmpty());
        QCOMPARE(active.last().at(0).toBool(), true);
        // Activation marks the main window's entry, and setReportWindowMarked marks the report
        // window's.
        QVERIFY(window.windowAction(MainWindow::MainWindowTag)->isChecked());
        window.setReportWindowMarked(true);
        QVERIFY(window.windowAction(MainWindow::ReportWindowTag)->isChecked());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
