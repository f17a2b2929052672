/*
 * Launches the desktop program through DesktopFixture on a fake clock and checks the preferences
 * window from outside: which pane each command opens, that repeated requests keep a single window,
 * that the General pane hosts the shortcut recorder, and that appearance and notification choices
 * act on the running tray and notification list. Windows are found by scanning the visible
 * top-level widgets rather than by asking the program, so a duplicate window is caught.
 */
#include "DesktopFixture.h"
#include "TestHome.h"
#include "app/window/HotKeyRecorder.h"
#include "prefs/PrefPaneGeneralViewController.h"
#include "prefs/PreferencesWindowController.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// The program's commands that open the preferences, and what the window changes in the running program.
class tst_PreferencesCommands : public QObject
{
    Q_OBJECT

    static PreferencesWindowController *openWindow()
    {
        // Returns null both when no window is visible and when more than one is, so a second
        // window fails the QVERIFY that follows.
        const QList<PreferencesWindowController *> windows = findWindows();
        return windows.size() == 1 ? windows.first() : nullptr;
    }
    static QList<PreferencesWindowController *> findWindows()
    {
        QList<PreferencesWindowController *> windows;
        // Only visible windows count, so a closed window that has not yet been deleted is not
        // reported.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<PreferencesWindowController *>(widget);
            if (window && window->isVisible())
                windows.append(window);
        }
        return windows;
    }

private Q_SLOTS:
    void init() { TestHome::reset(); }

    // Columns: the sync method set before launch, whether the sync command (onSyncAction) is used
    // instead of showPreferences, and the pane index that must be selected. With sync method 0 the
    // sync command lands on SyncPane.
    void commandsOpenThePage_data()
    {
        QTest::addColumn<int>("syncMethod");
        QTest::addColumn<bool>("viaSyncCommand");
        QTest::addColumn<int>("page");
        QTest::newRow("Preferences") << 0 << false << int(PreferencesWindowController::GeneralPane);
        QTest::newRow("Setup sync") << 0 << true << int(PreferencesWindowController::SyncPane);
    }
    void commandsOpenThePage()
    {
        QFETCH(int, syncMethod);
        QFETCH(bool, viaSyncCommand);
        QFETCH(int, page);
        FakeClock clock;
        DesktopFixture desktop(clock);
        desktop.settings.setSyncMethod(syncMethod);
        QVERIFY(desktop.launch());

        if (viaSyncCommand)
            desktop.app().onSyncAction();
        else
            desktop.app().showPreferences();

        // A QPointer turns null once the closed window is deleted, which QTRY_VERIFY below waits
        // for; a plain pointer would be left dangling.
        QPointer<PreferencesWindowController> window = openWindow();
        QVERIFY(window);
        QCOMPARE(window->selectedTabIdx(), page);
        // A second request brings the same window forward; after closing, a new one starts on General.
        desktop.app().showPreferences();
        QCOMPARE(findWindows().size(), 1);
        window->close();
        // Spins the event loop until the window object is gone, allowing for a deletion that
        // happens after close returns.
        QTRY_VERIFY(window.isNull());
        desktop.app().showPreferences();
        QVERIFY(openWindow());
        QCOMPARE(openWindow()->selectedTabIdx(), int(PreferencesWindowController::GeneralPane));
    }

    void generalPaneHostsTheShortcutRecorder()
    {
        FakeClock clock;
        DesktopFixture desktop(clock);
        QVERIFY(desktop.launch());
        desktop.app().showPreferences();
        PreferencesWindowController *window = openWindow();
        QVERIFY(window);
        auto *host = window->findChild<QWidget *>(QStringLiteral("hotKeyRecorderHost"));
        QVERIFY(host);
        auto *recorder = host->findChild<HotKeyRecorder *>();
        QVERIFY(recorder);
        // Where no shortcut can be taken, the recorder stands disabled beside the command to bind.
        QCOMPARE(recorder->findChild<QLineEdit *>()->isEnabled(), desktop.app().canRegisterGlobalHotKey());
        window->close();
    }

    void appearanceAndPreviewReachTheRunningProgram()
    {
        FakeClock clock;
        DesktopFixture desktop(clock);
        QVERIFY(desktop.launch());
        desktop.app().showPreferences();
        PreferencesWindowController *window = openWindow();
        QVERIFY(window);
        // Under the default appearance the tray is hidden, and choosing dock-and-statusbar must
        // show it at once.
        QVERIFY(!desktop.tray.isVisible());

        auto *appearance = window->findChild<QComboBox *>(QStringLiteral("appearance"));
        const int trayIndex = appearance->findData(int(PdSettings::AppearanceDockAndStatusbar));
        appearance->setCurrentIndex(trayIndex);
        // setCurrentIndex does not emit activated, the signal QComboBox sends for a user's choice,
        // so it is emitted here by hand to run the pane's handler.
        Q_EMIT appearance->activated(trayIndex);
        QVERIFY(desktop.tray.isVisible());

        auto *notifications = window->findChild<QComboBox *>(QStringLiteral("notificationType"));
        const int enabledIndex = notifications->findData(int(PdSettings::NotificationsEnabled));
        QVERIFY(enabledIndex >= 0);
        notifications->setCurrentIndex(enabledIndex);
        Q_EMIT notifications->activated(enabledIndex);
        // Notifications are enabled first; the preview must then reach the fixture's list, whose
        // second pair element carries the preview text.
        window->findChild<QPushButton *>(QStringLiteral("previewNotification"))->click();
        QCOMPARE(desktop.notifications.shown.size(), 1);
        QCOMPARE(desktop.notifications.shown.first().second, QStringLiteral("Notification preview"));
        window->close();
    }
};

QTEST_MAIN(tst_PreferencesCommands)
#include "tst_PreferencesCommands.moc"
