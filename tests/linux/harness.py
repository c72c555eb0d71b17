"""Running the Linux client end to end: the suite's CONTEXT (the virtual
screen and the local site), a user's folders (Case), one start of the client
(Run), and how the intro is told apart on the screen.

The suite sets up one CONTEXT and the test modules start the client through
it, one run at a time. Everything here waits with a time limit.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

from Xlib.error import XError

from screen import Screen
from local_site import Site
from processes import process_tree, pss_kib
from session_bus import SessionBus
from sound import Pulse
from waiting import wait_until

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

DIAGNOSTIC = re.compile(r"^(\d{4})/(\d{2})/(\d{2}) (\d{2}):(\d{2}):(\d{2}) (.*)$")

CONTEXT = None
MEASURES = []   # (name, text) lines printed after the tests


def measure(name, text):
    MEASURES.append((name, text))


def sound_server(folder):
    """A private PulseAudio server, stopped at the end of the suite at the latest."""
    pulse = Pulse(folder)
    CONTEXT.helpers.append(pulse)
    return pulse


def session_bus(folder):
    """A private session bus; a client reaches it with case.env(**bus.env())."""
    bus = SessionBus(folder)
    CONTEXT.helpers.append(bus)
    return bus


# --- the client -------------------------------------------------------------

class Case:
    """The folders of one user of the client: HOME and the XDG folders, fresh."""

    def __init__(self, name):
        self.folder = tempfile.mkdtemp(prefix="%s-" % name, dir=CONTEXT.work)
        self.home = os.path.join(self.folder, "home")
        self.data = os.path.join(self.folder, "data")
        self.cache = os.path.join(self.folder, "cache")
        self.config = os.path.join(self.folder, "config")
        self.runtime = os.path.join(self.folder, "runtime")
        for path in (self.home, self.config):
            os.makedirs(path)
        os.makedirs(self.runtime, mode=0o700)
        # No sound server is started behind the test's back: a missing one stays missing.
        os.makedirs(os.path.join(self.config, "pulse"))
        with open(os.path.join(self.config, "pulse", "client.conf"), "w") as conf:
            conf.write("autospawn = no\n")

    def env(self, **changes):
        """The client's environment: the user's folders and the test screen.
        A change of None removes the variable."""
        env = {name: value for name, value in os.environ.items()
               if not name.startswith(("XDG_", "PULSE_", "WAYLAND_", "DBUS_", "KORVANE_")) and
               name not in ("DISPLAY", "HOME")}
        env.update(HOME=self.home, XDG_DATA_HOME=self.data, XDG_CACHE_HOME=self.cache,
                   XDG_CONFIG_HOME=self.config, XDG_RUNTIME_DIR=self.runtime, DISPLAY=CONTEXT.screen.name)
        for name, value in changes.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env


class Run:
    """One start of the client; collects its output and its window."""

    def __init__(self, case, name, **env_changes):
        self.case = case
        self.name = name
        self.screen = CONTEXT.screen
        self.stderr_path = os.path.join(case.folder, name + ".stderr")
        self.stdout_path = os.path.join(case.folder, name + ".stdout")
        with open(self.stderr_path, "wb") as err, open(self.stdout_path, "wb") as out:
            self.started = time.monotonic()
            self.process = subprocess.Popen([CONTEXT.client], env=case.env(**env_changes), cwd=case.home,
                                            stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                            start_new_session=True)
        self.pid = self.process.pid
        self.window = None
        self.mapped = None
        self.status = None
        CONTEXT.runs.append(self)

    def since_start(self, moment):
        return None if moment is None else (moment - self.started) * 1000

    def wait_for_window(self, timeout=30):
        """The client's main window once it is viewable (the first one found)."""
        def viewable():
            if self.process.poll() is not None:
                return "ended"
            found = self.screen.windows_of(self.pid)
            return found[0] if found else None
        found = wait_until(viewable, timeout, 0.005)
        if found in (None, "ended"):
            raise AssertionError("no window from the client (%s); stderr:\n%s" % (
                "it ended with status %s" % self.process.returncode if found == "ended" else "timed out",
                self.stderr()))
        self.mapped = time.monotonic()
        self.window = found
        return found

    def rectangle(self):
        try:
            return self.screen.rectangle(self.window)
        except XError as error:
            self.status = self.process.poll()
            raise AssertionError("the client's window is gone (%s); %s" % (error, self.describe())) from None

    def grab(self, x=0, y=0, width=None, height=None):
        """A screen grab of the window's area (or a part of it), in window coordinates."""
        left, top, full_width, full_height = self.rectangle()
        return self.screen.image(left + x, top + y, width or full_width, height or full_height)

    def close(self, timeout=20):
        """Closes the window as the user would; the exit status, or None if it stays.
        Without a window (the client never showed one) the client is ended."""
        self.closed_at = time.monotonic()
        if self.window is None:
            self.kill()
            self.status = self.process.returncode
            self.ended_at = time.monotonic()
            return None
        self.screen.close(self.window)
        try:
            self.status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            self.status = None
        self.ended_at = time.monotonic()
        return self.status

    def wait(self, timeout):
        try:
            self.status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            self.status = None
        return self.status

    def kill(self):
        """Ends the client and everything it started (its own session)."""
        if self.process.poll() is None:
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()

    def stderr(self):
        with open(self.stderr_path, "rb") as source:
            return source.read().decode("utf-8", "replace")

    def diagnostics(self):
        """The texts of the client's diagnostic lines ("YYYY/MM/DD hh:mm:ss text")."""
        return [m.group(7) for m in map(DIAGNOSTIC.match, self.stderr().splitlines()) if m]

    def describe(self):
        return "run %s: status %s; stderr:\n%s" % (self.name, self.status, self.stderr()[-3000:])

    def process_tree(self):
        """The client and every process below it, as (pid, name)."""
        return process_tree(self.pid)

    def memory(self):
        """PSS in kB of each process of the tree, as {name (pid): kB}."""
        sizes = {}
        for pid, name in self.process_tree():
            size = pss_kib(pid)
            if size is not None:
                sizes["%s (%d)" % (name, pid)] = size
        return sizes


class SettingsProbe:
    """The settings the engine holds for each of the client's views, read
    back by a library loaded into the client (probe/settings_probe.c) each
    time a view finishes a load. Start the client with **probe.env."""

    def __init__(self, case):
        self.path = os.path.join(case.folder, "settings-probe.txt")
        library = os.path.join(os.path.dirname(CONTEXT.client), "settings-probe.so")
        self.env = {"LD_PRELOAD": library, "KORVANE_SETTINGS_PROBE": self.path}

    def loads(self):
        """One record a finished load: {"view", "uri", and each setting as 0 or 1}."""
        try:
            with open(self.path) as source:
                lines = source.read().splitlines()
        except FileNotFoundError:
            return []
        records = []
        for line in lines:
            view, uri, *settings = line.split("\t")
            record = {"view": view, "uri": uri}
            record.update((name, int(value)) for name, value in (s.split("=") for s in settings))
            records.append(record)
        return records


# Where the logo sits in the intro at 1280 x 850 (window coordinates): its
# 116 px frame is centred across, its top some 237 px down.
LOGO_BOX = (590, 245, 100, 100)
INTRO_BACKGROUND = (58, 50, 153)


def logo_shows(image):
    """True when the logo box holds a picture: a blank window, the theme's
    grey or the page's background (even with the glow) has a few dozen colours
    there at most, the logo thousands."""
    colours = {image.data[i:i + 3] for i in range(0, len(image.data), 4)}
    return len(colours) >= 1000


def wait_for_intro(run, timeout=20):
    """Waits until the logo is painted; returns the moment, or None."""
    return wait_until(lambda: logo_shows(run.grab(*LOGO_BOX)) and time.monotonic(), timeout, 0.01)


def open_site(run, kind="home", timeout=20):
    """Past the intro by its link (Tab, Enter), with the pointer over the
    window so the keys go to it; the site's first reports of `kind`."""
    run.wait_for_window()
    assert wait_for_intro(run), run.describe()
    left, top, width, height = run.rectangle()
    CONTEXT.screen.xdotool("mousemove", str(left + width // 2), str(top + 60))
    CONTEXT.screen.xdotool("key", "Tab")
    CONTEXT.screen.xdotool("key", "Return")
    return CONTEXT.site.wait_for(kind, timeout)


# --- the suite's set-up -----------------------------------------------------------

class Context:
    def __init__(self, client, artifacts):
        self.client = client
        self.artifacts = artifacts
        # A short path (sockets are made below it) with a name of the suite's own.
        self.work = tempfile.mkdtemp(prefix="linuxsuite-")
        self.runs = []
        self.helpers = []   # sound servers started by the tests
        self.screen = None
        self.site = None

    def start(self):
        # Left on the machine's root by a sandbox gone wrong, this file makes
        # GTK take every program for a sandboxed one and set no _NET_WM_PID,
        # by which the suite finds the client's windows: every test would fail.
        if os.path.exists("/.flatpak-info"):
            raise RuntimeError("/.flatpak-info exists on this machine; GTK then sets no _NET_WM_PID")
        self.screen = Screen()
        self.site = Site()
        self.site.start()

    def stop(self):
        for run in self.runs:
            run.kill()
        for helper in self.helpers:
            helper.stop()
        if self.site:
            self.site.stop()
        if self.screen:
            self.screen.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def artifact(self, name):
        os.makedirs(self.artifacts, exist_ok=True)
        return os.path.join(self.artifacts, name)


def set_up(client, artifacts):
    global CONTEXT
    CONTEXT = Context(client, artifacts)
    CONTEXT.start()
    return CONTEXT


def tear_down():
    if CONTEXT:
        CONTEXT.stop()
