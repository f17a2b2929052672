#!/usr/bin/python3
"""End to end through the accessibility tree: the real `pendulo` on a virtual X server opens its
preferences with Ctrl+,, the appearance is switched to "Window and tray icon", and then the settings file
holds 2 and the program has put its icon into the tray.

    prefs_appearance.py PENDULO_BINARY

Runs in the private desktop of pendulo_e2e (X server, D-Bus session, accessibility bus, home) with a
mocked StatusNotifierWatcher (python3-dbusmock) that stands in for the desktop's tray and records the
icons registered with it. Exits 77 (skipped) when a tool is missing.
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pendulo_e2e  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"


def start_tray_watcher(session):
    """The desktop's tray: answers the program's registration and records it."""
    import dbus
    import dbusmock

    bus = dbus.SessionBus()
    session.keep(subprocess.Popen([sys.executable, "-m", "dbusmock", WATCHER, "/StatusNotifierWatcher",
                                   WATCHER], env=session.env))
    session.wait_for(lambda: bus.name_has_owner(WATCHER), 20, "the tray watcher")
    mock = dbus.Interface(bus.get_object(WATCHER, "/StatusNotifierWatcher"), dbusmock.MOCK_IFACE)
    mock.AddProperties(WATCHER, {
        "IsStatusNotifierHostRegistered": dbus.Boolean(True),
        "ProtocolVersion": dbus.Int32(0),
        "RegisteredStatusNotifierItems": dbus.Array([], signature="s"),
    })
    mock.AddMethod(WATCHER, "RegisterStatusNotifierItem", "s", "", "")
    mock.AddMethod(WATCHER, "RegisterStatusNotifierHost", "s", "", "")
    return mock


def main(session):
    import pyatspi

    mock = start_tray_watcher(session)
    config = os.path.join(session.home, "config", "Pendulo")
    os.makedirs(config, exist_ok=True)
    settings_file = os.path.join(config, "Pendulo.conf")
    with open(settings_file, "w") as f:
        f.write("[General]\nappearance=1\nsyncMethod=0\n")

    def wait_for(what, check, timeout=20.0):
        return session.wait_for(check, timeout, what)

    def find(root, predicate):
        return pyatspi.findDescendant(root, predicate, True)

    app = session.launch()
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
                   env=session.env, check=True, timeout=20)
    # The label's mnemonic leads to the choice, as on the keyboard.
    subprocess.run(["xdotool", "key", "alt+s"], env=session.env, check=True)
    wait_for("the appearance choice to have the focus",
             lambda: appearance.getState().contains(pyatspi.STATE_FOCUSED))
    subprocess.run(["xdotool", "key", "Down"], env=session.env, check=True)

    def stored_appearance():
        with open(settings_file) as f:
            return "appearance=2\n" in f.read()

    wait_for("the settings file to hold appearance 2", stored_appearance)
    wait_for("the tray icon to be registered", registered)
    wait_for("the choice to show the new value", lambda: appearance.name == "Window and tray icon")
    print("ok: appearance 2 stored, tray icon registered")


if __name__ == "__main__":
    if len(sys.argv) > 1:
        os.environ["PENDULO_BIN"] = os.path.abspath(sys.argv[1])
    if not shutil.which("xdotool"):
        print("SKIP: xdotool is not installed")
        sys.exit(pendulo_e2e.SKIP_STATUS)
    try:
        import dbusmock  # noqa: F401
    except ImportError as missing:
        print(f"SKIP: {missing}")
        sys.exit(pendulo_e2e.SKIP_STATUS)
    pendulo_e2e.run(main)
