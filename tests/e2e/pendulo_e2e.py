"""Drives the real Pendulo program through the accessibility interface (AT-SPI).

A test script calls `run(main)`: the script then runs inside its own D-Bus session, with its own X
server (Xvfb), its own accessibility bus and its own empty home, and `main` receives a `Session` to start
the program, run command-line verbs and find controls by role and name. When a required program or
module is missing, the script prints why and ends with status 77, which CTest reports as skipped.

Environment: PENDULO_BIN, the `pendulo` program to drive (required).
"""

import os
import random
import select
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

SKIP_STATUS = 77
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
_IN_SESSION = "PENDULO_E2E_IN_SESSION"
_HOME = "PENDULO_E2E_HOME"


def _skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP_STATUS)


def _require_tools():
    for tool in ("dbus-run-session", "Xvfb"):
        if not shutil.which(tool):
            _skip(f"{tool} is not installed (see scripts/setup)")
    if not os.access(BUS_LAUNCHER, os.X_OK):
        _skip(f"{BUS_LAUNCHER} is missing (Debian package at-spi2-core)")
    program = os.environ.get("PENDULO_BIN", "")
    if not program or not os.access(program, os.X_OK):
        _skip(f"PENDULO_BIN does not name the pendulo program: {program!r}")


class Session:
    """One private desktop: X server, accessibility bus, home folders, and the program."""

    def __init__(self):
        self.program = os.environ["PENDULO_BIN"]
        self.home = os.environ[_HOME]
        self.env = dict(os.environ)
        self.env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "NO_AT_BRIDGE": "0",
        })
        self._processes = []
        self.desktop_app = None

    # ---- Set-up ----

    def start(self):
        self._start_x_server()
        self._start_accessibility_bus()
        os.environ["DISPLAY"] = self.env["DISPLAY"]
        try:
            import pyatspi  # noqa: F401  (connects to the bus found through DISPLAY and the session)
        except ImportError:
            _skip("the Python module pyatspi is missing (Debian package python3-pyatspi)")

    def _start_x_server(self):
        # A display number of its own, well away from the ones desktops and xvfb-run take (other
        # programs on this machine may come and go on the low numbers). Xvfb writes the number to
        # -displayfd once it accepts connections.
        for number in random.sample(range(100, 1000), 50):
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            read_end, write_end = os.pipe()
            xvfb = subprocess.Popen(["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0",
                                     "1280x900x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                                    stdout=subprocess.DEVNULL,
                                    stderr=open(os.path.join(self.home, "xvfb.log"), "w"))
            os.close(write_end)
            # The number and its line end come in two writes; closing the pipe before the second one
            # makes Xvfb give up.
            answer = b""
            deadline = time.monotonic() + 20
            while not answer.endswith(b"\n") and time.monotonic() < deadline:
                ready, _, _ = select.select([read_end], [], [], max(deadline - time.monotonic(), 0))
                chunk = os.read(read_end, 64) if ready else b""
                if not chunk:
                    break
                answer += chunk
            os.close(read_end)
            answer = answer.decode().strip()
            if answer == str(number) and xvfb.poll() is None:
                self._processes.append(xvfb)
                self.env["DISPLAY"] = f":{number}"
                return
            if xvfb.poll() is None:
                xvfb.kill()
            xvfb.wait()
        raise RuntimeError("Xvfb did not start")

    def _start_accessibility_bus(self):
        launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._processes.append(launcher)
        # The launcher answers on the session bus once its own bus runs.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            probe = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                    "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                                   env=self.env, capture_output=True)
            if probe.returncode == 0:
                return
            time.sleep(0.1)
        raise RuntimeError("the accessibility bus did not start")

    def keep(self, process):
        """Ends a helper process the test started along with the session."""
        self._processes.append(process)
        return process

    def stop(self):
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()

    # ---- The program ----

    def cli(self, *arguments, check=True):
        """Runs a command-line verb of pendulo in this session's home."""
        result = subprocess.run([self.program, *arguments], env=self.env, capture_output=True, text=True,
                                timeout=120)
        if check and result.returncode != 0:
            raise AssertionError(f"pendulo {' '.join(arguments)} failed ({result.returncode}): {result.stderr}")
        return result

    def launch(self, *arguments, name="pendulo", timeout=30):
        """Starts the desktop program and returns its application object on the accessibility bus."""
        # Now and then a fresh Xvfb refuses the very first client although it said it was ready; the
        # program then ends at once, and a second start works.
        for attempt in range(3):
            log_path = os.path.join(self.home, f"pendulo-{attempt}.log")
            with open(log_path, "w") as log:
                process = subprocess.Popen([self.program, *arguments], env=self.env, stdout=log, stderr=log)
            self._processes.append(process)
            try:
                self.desktop_app = self.wait_for(
                    lambda: process.poll() is not None or self._application(name), timeout,
                    f"the application {name!r} on the accessibility bus")
                if process.poll() is None:
                    return self.desktop_app
            except AssertionError:
                pass
            with open(log_path) as log:
                output = log.read()
            if process.poll() is not None and "could not connect to display" in output and attempt < 2:
                time.sleep(0.5)
                continue
            print("pendulo's output:\n" + output)
            raise AssertionError(f"pendulo did not come up (status {process.poll()})")
        raise AssertionError("unreachable")

    @staticmethod
    def _application(name):
        import pyatspi
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and (app.name or "").lower() == name.lower():
                return app
        return None

    # ---- Finding and using controls ----

    @staticmethod
    def wait_for(probe, timeout=10, what="a condition"):
        deadline = time.monotonic() + timeout
        while True:
            value = probe()
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out after {timeout} s waiting for {what}")
            time.sleep(0.1)

    @staticmethod
    def role_name(accessible):
        return accessible.getRoleName()

    @classmethod
    def descendants(cls, root, max_children=200):
        """Every accessible below root, breadth first; long lists (table rows) are cut short."""
        queue = [root]
        while queue:
            node = queue.pop(0)
            yield node
            try:
                count = min(node.childCount, max_children)
            except Exception:
                continue
            for index in range(count):
                try:
                    child = node.getChildAtIndex(index)
                except Exception:
                    child = None
                if child is not None:
                    queue.append(child)

    def find(self, root=None, role=None, name=None, name_prefix=None, timeout=10):
        """The first accessible below root (the application) with that role name (or one of several
        role names) and name."""
        root = root or self.desktop_app
        roles = (role,) if isinstance(role, str) else role

        def matches(node):
            try:
                if roles and node.getRoleName() not in roles:
                    return False
                node_name = node.name or ""
            except Exception:
                return False
            if name is not None and node_name != name:
                return False
            return name_prefix is None or node_name.startswith(name_prefix)

        def probe():
            for node in self.descendants(root):
                if matches(node):
                    return node
            return None

        return self.wait_for(probe, timeout, f"{role or 'any'} {name or name_prefix or ''}".strip())

    @staticmethod
    def do_action(accessible, preferred=("press", "click", "activate", "toggle", "showmenu")):
        """Runs the first of the preferred actions the accessible offers."""
        action = accessible.queryAction()
        names = [action.getName(index).lower() for index in range(action.nActions)]
        for wanted in preferred:
            if wanted in names:
                action.doAction(names.index(wanted))
                return wanted
        raise AssertionError(f"{accessible.name!r} offers none of {preferred}: {names}")


def run(main):
    """Runs main(session) inside a private D-Bus session, X server and accessibility bus."""
    _require_tools()
    if os.environ.get(_IN_SESSION) != "1":
        # The session's services (the keyring, the accessibility bus) start with this environment, so
        # they too keep their files in the private home.
        home = tempfile.mkdtemp(prefix="pendulo-e2e-")
        env = dict(os.environ, **{_IN_SESSION: "1", _HOME: home, "HOME": home,
                                  "XDG_CONFIG_HOME": os.path.join(home, "config"),
                                  "XDG_DATA_HOME": os.path.join(home, "data"),
                                  "XDG_CACHE_HOME": os.path.join(home, "cache"),
                                  "XDG_RUNTIME_DIR": os.path.join(home, "runtime")})
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        try:
            completed = subprocess.run(["dbus-run-session", "--", sys.executable, *sys.argv], env=env)
        finally:
            shutil.rmtree(home, ignore_errors=True)
        sys.exit(completed.returncode)
    session = Session()
    status = 0
    try:
        session.start()
        main(session)
        print("PASS")
    except SystemExit:
        raise
    except BaseException:
        traceback.print_exc()
        status = 1
    finally:
        session.stop()
    sys.exit(status)
