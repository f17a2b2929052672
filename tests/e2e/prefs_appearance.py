#!/usr/bin/python3
"""End to end through the accessibility tree: the real `pendulo` on a virtual X server opens its
preferences with Ctrl+,, the appearance is switched to "Window and tray icon", and then the settings file
holds 2 and the program has put its icon into the tray.

    prefs_appearance.py PENDULO_BINARY

Runs everything private: Xvfb, a D-Bus session of its own (dbus-run-session), the accessibility bus
(at-spi-bus-launcher) and a mocked StatusNotifierWatcher (python3-dbusmock) that stands in for the
desktop's tray and records the icons registered with it. Exits 77 (skipped) when a tool is missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
WATCHER = "org.kde.StatusNotifierWatcher"


def need(path):
    if not shutil.which(path) and not os.path.exists(path):
        print(f"SKIP: {path} is not installed")
        sys.exit(SKIP)


def wait_for(what, check, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = check()
        if result:
            return result
        time.sleep(0.2)
    raise AssertionError(f"timed out waiting for {what}")


def inside_session(pendulo):
    """Runs within dbus-run-session with DISPLAY set."""
    import dbus
    import dbusmock

    subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    bus = dbus.SessionBus()
    watcher = subprocess.Popen([sys.executable, "-m", "dbusmock", WATCHER, "/StatusNotifierWatcher", WATCHER])
    wait_for("the tray watcher", lambda: bus.name_has_owner(WATCHER))
    mock = dbus.Interface(bus.get_object(WATCHER, "/StatusNotifierWatcher"), dbusmock.MOCK_IFACE)
    mock.AddProperties(WATCHER, {
        "IsStatusNotifierHostRegistered": dbus.Boolean(True),
        "ProtocolVersion": dbus.Int32(0),
        "RegisteredStatusNotifierItems": dbus.Array([], signature="s"),
    })
    mock.AddMethod(WATCHER, "RegisterStatusNotifierItem", "s", "", "")
    mock.AddMethod(WATCHER, "RegisterStatusNotifierHost", "s", "", "")

    import pyatspi

    home = tempfile.mkdtemp(prefix="pendulo-e2e-")
    config = os.path.join(home, "config")
    os.makedirs(os.path.join(config, "Pendulo"))
    settings_file = os.path.join(config, "Pendulo", "Pendulo.conf")
    with open(settings_file, "w") as f:
        f.write("[General]\nappearance=1\nsyncMethod=0\n")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    program = subprocess.Popen([pendulo], env=env)
    try:
        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.name.lower().startswith("pendulo"):
                    return app
            return None

        def find(root, predicate):
            return pyatspi.findDescendant(root, predicate, True)

        app = wait_for("Pendulo on the accessibility bus", application)
        wait_for("the main window", lambda: app.childCount > 0)
        registered = lambda: [c for c in mock.GetMethodCalls("RegisterStatusNotifierItem")]
        assert not registered(), "a taskbar-only appearance must not put an icon into the tray"

        # The menu command, as a screen reader user chooses it.
        command = wait_for("the Preferences command",
                           lambda: find(app, lambda a: a.getRole() == pyatspi.ROLE_MENU_ITEM
                                        and a.name.replace("&", "").startswith("Preferences")))
        command.queryAction().doAction(0)
        window = wait_for("the preferences window",
                          lambda: find(app, lambda a: a.name == "Pendulo Preferences"
                                       and a.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW,
                                                           pyatspi.ROLE_DIALOG)))
        # On Linux a choice list is named by its value; its label names it through a relation.
        def labelled(accessible, label):
            for relation in accessible.getRelationSet():
                if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
                    continue
                for i in range(relation.getNTargets()):
                    if relation.getTarget(i).name.replace("&", "").startswith(label):
                        return True
            return False

        appearance = wait_for("the appearance choice",
                              lambda: find(window, lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX
                                           and labelled(a, "Show Pendulo as")))
        assert appearance.name == "Window in the taskbar", appearance.name
        # There is no window manager to give the window the keyboard: hand it over directly.
        subprocess.run(["xdotool", "search", "--sync", "--name", "^Pendulo Preferences$", "windowfocus", "--sync"],
                       env=env, check=True, timeout=20)
        # The label's mnemonic leads to the choice, as on the keyboard.
        subprocess.run(["xdotool", "key", "alt+s"], env=env, check=True)
        wait_for("the appearance choice to have the focus",
                 lambda: appearance.getState().contains(pyatspi.STATE_FOCUSED))
        subprocess.run(["xdotool", "key", "Down"], env=env, check=True)

        def stored_appearance():
            with open(settings_file) as f:
                return "appearance=2\n" in f.read()

        wait_for("the settings file to hold appearance 2", stored_appearance)
        wait_for("the tray icon to be registered", registered)
        wait_for("the choice to show the new value", lambda: appearance.name == "Window and tray icon")
        print("ok: appearance 2 stored, tray icon registered")
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
        watcher.terminate()
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--inside":
        inside_session(sys.argv[2])
        return 0
    pendulo = os.path.abspath(sys.argv[1])
    for tool in ("Xvfb", "dbus-run-session", "xdotool", "/usr/libexec/at-spi-bus-launcher"):
        need(tool)
    try:
        import dbusmock  # noqa: F401
        import pyatspi  # noqa: F401
    except ImportError as missing:
        print(f"SKIP: {missing}")
        return SKIP
    display = ":%d" % (100 + os.getpid() % 800)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"])
    try:
        wait_for("the X server", lambda: os.path.exists("/tmp/.X11-unix/X" + display[1:]))
        env = dict(os.environ, DISPLAY=display)
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                               "--inside", pendulo], env=env, timeout=240).returncode
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
