/*
 * Tests the global shortcut at two levels. The monitor is tested against a fake shortcut. The X11
 * grab is tested on a private Xvfb server, with xdotool sending real key events. initTestCase
 * starts the server and points DISPLAY at it, and the X11 cases skip themselves when either tool
 * is missing. One case checks key-to-keysym conversion, one launches the whole program and checks
 * that the combination shows the hidden main window, and one rebinds the grab directly.
 */
#include "DesktopFixture.h"
#include "app/controller/ShortcutHotKeyMonitor.h"
#include "app/window/MainWindow.h"
#include "platform/fakes/FakeGlobalShortcut.h"
#include "platform/linux/X11GlobalShortcut.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// The global shortcut: recorded in the settings, bound on the desktop at once, and its press brings
// the main window forward. On a real X11 server (Xvfb), with the keys pressed by xdotool.
class TestGlobalShortcut : public QObject
{
    Q_OBJECT

private:
    // This is the Xvfb server started once for the whole run and shared by every X11 case.
    QProcess m_xvfb;
    // This flag is set only after the server has started and announced its display, and the X11
    // cases skip when it is false.
    bool m_haveX11 = false;

    // Sends one key combination through xdotool, which uses DISPLAY as set in initTestCase, and
    // fails the current case if the tool exits with a non-zero code.
    static void press(const QString &keys)
    {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return; // the X11 cases skip themselves
        // -noreset: each case connects anew, and a server resetting after its last client left refuses
        // connections for a moment.
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "640x480x24"});
        // With -displayfd 1 the server writes its display number on standard output once it
        // accepts connections. Reading that line is therefore both the readiness check and the way
        // the number is found.
        QVERIFY(m_xvfb.waitForStarted(5000));
        QVERIFY(m_xvfb.waitForReadyRead(10000));
        // The line holds a bare number such as 99, so a colon is prefixed to give the form ":99".
        qputenv("DISPLAY", ':' + m_xvfb.readLine().trimmed());
        // Removing the Wayland variable and declaring an X11 session steers anything that checks
        // the session type toward X11.
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("XDG_SESSION_TYPE", "x11");
        m_haveX11 = true;
    }

    void cleanupTestCase()
    {
        m_xvfb.terminate();
        m_xvfb.waitForFinished(5000);
    }

    void monitorBindsTheStoredCombinationAndRunsTheActionOnPress()
    {
        // The fake shortcut records what is bound and lets the case fire a press without a display
        // server.
        FakeGlobalShortcut shortcut;
        ShortcutHotKeyMonitor monitor(shortcut);
        int presses = 0;
        // Registering binds at once, and the fake shortcut reports the key and the modifiers as
        // plain ints.
        monitor.registerShortcut(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier, [&presses] { ++presses; });
        QCOMPARE(shortcut.bound(),
                 std::make_pair(int(Qt::Key_T), int(Qt::ControlModifier | Qt::AltModifier)));
        shortcut.press();
        QTRY_COMPARE(presses, 1);

        monitor.unregisterAllShortcuts();
        QVERIFY(!shortcut.bound());
        shortcut.press();
        monitor.registerShortcut(Qt::Key_F9, 0, [&presses] { presses += 10; });
        shortcut.press();
        QTRY_COMPARE(presses, 11); // nothing ran while unbound
    }

    void keySymbols_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("symbol");
        QTest::newRow("letter") << int(Qt::Key_T) << 0x74;
        QTest::newRow("digit") << int(Qt::Key_5) << 0x35;
        QTest::newRow("F12") << int(Qt::Key_F12) << 0xffc9;
        QTest::newRow("space") << int(Qt::Key_Space) << 0x20;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 0xff56;
        QTest::newRow("comma") << int(Qt::Key_Comma) << 0x2c;
        // A key with no X11 symbol yields an empty optional, which this case maps to -1.
        QTest::newRow("no symbol") << int(Qt::Key_VolumeUp) << -1;
    }

    void keySymbols()
    {
        QFETCH(int, key);
        QFETCH(int, symbol);
        const std::optional<quint32> found = X11GlobalShortcut::keySymbol(key);
        QCOMPARE(found ? int(*found) : -1, symbol);
    }

    void pressingTheCombinationBringsTheMainWindowForward_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("numLock");
        QTest::newRow("ctrl+alt+t") << int(Qt::Key_T) << int(Qt::ControlModifier | Qt::AltModifier)
                                    << "ctrl+alt+t" << false;
        // Num Lock is toggled on before the press and off again afterwards, so the grab must still
        // match while that lock modifier is active.
        QTest::newRow("with Num Lock on")
            << int(Qt::Key_T) << int(Qt::ControlModifier | Qt::AltModifier) << "ctrl+alt+t" << true;
        QTest::newRow("super+F9") << int(Qt::Key_F9) << int(Qt::MetaModifier) << "super+F9" << false;
        QTest::newRow("ctrl+shift+space")
            << int(Qt::Key_Space) << int(Qt::ControlModifier | Qt::ShiftModifier) << "ctrl+shift+space"
            << false;
    }

    void pressingTheCombinationBringsTheMainWindowForward()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, keys);
        QFETCH(bool, numLock);
        if (!m_haveX11)
            QSKIP("Xvfb or xdotool is not installed");

        // The grab is created on the Xvfb display and must succeed there; the monitor is then
        // built on top of it.
        const std::unique_ptr<X11GlobalShortcut> grab = X11GlobalShortcut::create();
        QVERIFY(grab);
        ShortcutHotKeyMonitor monitor(*grab);
        FakeClock clock;
        DesktopFixture program(clock);
        // The real monitor is placed into the launched program's features before launch, so the
        // stored combination is bound when the program starts.
        program.features.hotKeyMonitor = &monitor;
        program.settings.setGlobalHotKey(PdSettings::GlobalHotKey{key, modifiers});
        QVERIFY(program.launch());
        QVERIFY(!program.app().window()->isVisible()); // launched as at login

        if (numLock)
            press(QStringLiteral("Num_Lock"));
        press(keys);
        if (numLock)
            press(QStringLiteral("Num_Lock"));
        QTRY_VERIFY(program.app().window()->isVisible());
        // Clears the stored combination before the program, monitor and grab go out of scope.
        program.settings.setGlobalHotKey(std::nullopt);
    }

    void aNewCombinationReplacesTheOldAtOnce()
    {
        if (!m_haveX11)
            QSKIP("Xvfb or xdotool is not installed");
        const std::unique_ptr<X11GlobalShortcut> grab = X11GlobalShortcut::create();
        QVERIFY(grab);
        int presses = 0;
        // This counts the grab's activated signal directly, without a monitor or a program.
        QObject::connect(grab.get(), &GlobalShortcut::activated, [&presses] { ++presses; });
        QVERIFY(grab->bind(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier));
        // Binding again replaces the first combination, so Ctrl+Alt+T must no longer fire.
        QVERIFY(grab->bind(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier));
        // The server handles the presses in order: once the new one arrived, an old one would have too.
        press(QStringLiteral("ctrl+alt+t"));
        press(QStringLiteral("ctrl+alt+k"));
        QTRY_COMPARE(presses, 1);
        press(QStringLiteral("ctrl+k")); // other modifiers: not the shortcut
        // The grab is released before it is bound to a combination with fewer modifiers.
        grab->unbind();
        QVERIFY(grab->bind(Qt::Key_K, Qt::ControlModifier));
        press(QStringLiteral("ctrl+k"));
        QTRY_COMPARE(presses, 2);
        grab->unbind();
    }
};

QTEST_MAIN(TestGlobalShortcut)
#include "tst_GlobalShortcut.moc"
