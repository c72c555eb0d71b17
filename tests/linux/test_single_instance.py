"""One client per profile on a session bus: a later start on the same profile
brings the running client's window forward and ends, so the site's storage has
one writer; other profiles have clients of their own; without a bus every start
runs alone, as it did before."""

import os
import signal
import subprocess
import time
import unittest

from Xlib import X, Xatom, display as xdisplay

import harness
from harness import Case, Run
from local_site import page
from waiting import wait_until

WRITES = 60

# Writes a counter to localStorage, IndexedDB and a cookie, one write every
# 50 ms, each once the IndexedDB write is complete; reports the first and the last.
WRITER = page("""
let written = 0;
const request = indexedDB.open('kept', 1);
request.onupgradeneeded = () => request.result.createObjectStore('writes');
request.onerror = () => report('done', { error: String(request.error) });
request.onsuccess = () => {
  const db = request.result;
  function write() {
    written += 1;
    localStorage.setItem('written', String(written));
    document.cookie = 'written=' + written + '; Max-Age=86400; Path=/';
    const transaction = db.transaction('writes', 'readwrite');
    transaction.objectStore('writes').put(written, 'written');
    transaction.oncomplete = () => {
      if (written === 1) report('writing');
      if (written < %d) setTimeout(write, 50); else report('done', { written: written });
    };
    transaction.onerror = () => report('done', { error: String(transaction.error) });
  }
  write();
};
""" % WRITES)

READER = page("""
const request = indexedDB.open('kept', 1);
request.onupgradeneeded = () => request.result.createObjectStore('writes');
request.onsuccess = () => {
  const read = request.result.transaction('writes').objectStore('writes').get('written');
  read.onsuccess = () => report('kept', { local: localStorage.getItem('written'),
                                          indexed: read.result === undefined ? null : read.result,
                                          cookie: document.cookie });
  read.onerror = () => report('kept', { error: String(read.error) });
};
request.onerror = () => report('kept', { error: String(request.error) });
""")

PLAIN = page("report('home');")

ENGINE_PROCESSES = ("WebKitWebProces", "WebKitNetworkP", "bwrap")


def web_processes(run):
    return [pid for pid, name in run.process_tree() if name == "WebKitWebProces"]


def watch_until_ended(run, timeout=20):
    """Waits for a start that should hand over; returns (status, seconds, the
    engine processes and windows it ever had while watched)."""
    seen, windows = set(), set()

    def ended():
        seen.update(name for _, name in run.process_tree() if name in ENGINE_PROCESSES)
        windows.update(window.id for window in run.screen.windows_of(run.pid))
        return run.process.poll() is not None
    wait_until(ended, timeout, 0.005)
    status = run.wait(1)
    return status, time.monotonic() - run.started, sorted(seen), sorted(windows)


class Cover:
    """A plain top-level window of the test's own over the client's, holding
    the input focus; without a window manager the X server stacks and focuses
    exactly as asked, so raising the client's window is seen in the stacking
    order and giving it the focus in the input focus."""

    def __init__(self, screen, rectangle):
        self.screen = screen
        self.x = xdisplay.Display(screen.name)
        left, top, width, height = rectangle
        self.window = self.x.screen().root.create_window(
            left, top, width, height, 0, self.x.screen().root_depth,
            background_pixel=self.x.screen().white_pixel, event_mask=X.PropertyChangeMask)
        self.window.map()
        self.x.sync()

    def server_time(self):
        """The X server's time now: the stamp of a property change of our own."""
        self.window.change_property(self.x.intern_atom("KORVANE_TEST_TIME"), Xatom.STRING, 8, b"t")
        self.x.flush()
        while True:
            event = self.x.next_event()
            if event.type == X.PropertyNotify:
                return event.time

    def take_focus(self):
        """Gives our window the focus; returns (a time before the focus change, its time)."""
        before = focused_at = self.server_time()
        # The server's clock counts milliseconds: a stale time must be an earlier tick.
        deadline = time.monotonic() + 10
        while focused_at <= before and time.monotonic() < deadline:
            focused_at = self.server_time()
        self.window.set_input_focus(X.RevertToParent, focused_at)
        self.x.sync()
        return before, focused_at

    def close(self):
        self.window.destroy()
        self.x.close()


def stacked_above(screen, upper, lower):
    """True when window `upper` is above `lower` among the root's children."""
    order = [window.id for window in screen.root.query_tree().children]
    return upper.id in order and lower.id in order and order.index(upper.id) > order.index(lower.id)


def user_time(screen, window):
    """_NET_WM_USER_TIME, on the window or on the one its _NET_WM_USER_TIME_WINDOW names."""
    found = screen.cardinals(window, "_NET_WM_USER_TIME")
    holder = screen.cardinals(window, "_NET_WM_USER_TIME_WINDOW")
    if found is None and holder:
        found = screen.cardinals(screen.x.create_resource_object("window", holder[0]), "_NET_WM_USER_TIME")
    return found


def focused_window(screen):
    focus = screen.x.get_input_focus().focus
    return getattr(focus, "id", focus)


class OneClientPerProfile(unittest.TestCase):
    """A client writing the site's storage, later starts on its profile while
    it writes, then a start after it has closed, which reads what was kept."""

    @classmethod
    def setUpClass(cls):
        site, screen = harness.CONTEXT.site, harness.CONTEXT.screen
        cls.case = Case("single")
        cls.bus = harness.session_bus(os.path.join(cls.case.folder, "bus"))
        cls.later = {}
        cls.runs = []
        site.serve({"/": WRITER})
        first = cls.first = Run(cls.case, "first", **cls.bus.env())
        cls.runs.append(first)
        try:
            first.wait_for_window()
            cls.writing = site.wait_for("writing", 60)
            cls.web_before = web_processes(first)
            # (name, the time in the later start's startup id: after the test's own focus change,
            # before it (which the X server refuses to give the focus for), or no startup id)
            for name, when in (("fresh id", "after"), ("stale id", "before"), ("no id", None)):
                cover = Cover(screen, first.rectangle())
                try:
                    covered = stacked_above(screen, cover.window, first.window)
                    before, _ = cover.take_focus()
                    stamp = {"after": cover.server_time(), "before": before}.get(when)
                    changes = dict(cls.bus.env())
                    if stamp is not None:
                        changes["DESKTOP_STARTUP_ID"] = "test-launch-%d_TIME%d" % (len(cls.later), stamp)
                    later = Run(cls.case, name.replace(" ", "-"), **changes)
                    cls.runs.append(later)
                    status, seconds, engine, windows = watch_until_ended(later)
                    raised = wait_until(lambda: stacked_above(screen, first.window, cover.window), 10)
                    screen.x.sync()
                    focused = wait_until(lambda: focused_window(screen) == first.window.id,
                                         10 if when == "after" else 0)
                    stamp_seen = user_time(screen, first.window)
                    cls.later[name] = dict(covered=covered, status=status, seconds=seconds, engine=engine,
                                           windows=windows, raised=bool(raised), focused=bool(focused),
                                           cover_focused=focused_window(screen) == cover.window.id,
                                           user_time=stamp_seen, expected_time=stamp, stderr=later.stderr())
                finally:
                    cover.close()
            cls.web_after = web_processes(first)
            cls.done = site.wait_for("done", 120)
        finally:
            cls.first_status = first.close()

        site.serve({"/": READER})
        third = Run(cls.case, "after", **cls.bus.env())
        cls.runs.append(third)
        try:
            third.wait_for_window()
            cls.kept = site.wait_for("kept", 60)
        finally:
            cls.third_status = third.close()

    def describe(self):
        return "\n".join(run.describe() for run in self.runs)

    def test_a_later_start_hands_over_and_ends_with_0(self):
        self.assertTrue(self.writing, self.describe())
        for name, seen in self.later.items():
            with self.subTest(name):
                self.assertTrue(seen["covered"], "the test's window did not cover the client's")
                self.assertEqual(seen["status"], 0, seen)
                self.assertLess(seen["seconds"], 10, seen)
                self.assertEqual(seen["engine"], [], "the later start ran an engine of its own")
                self.assertEqual(seen["windows"], [], "the later start showed a window")
                self.assertEqual(seen["stderr"], "")
        self.assertEqual(len(self.web_before), 1, self.web_before)
        self.assertEqual(self.web_after, self.web_before)
        harness.measure("later start on the same profile, start to end",
                        ", ".join("%.0f ms" % (seen["seconds"] * 1000) for seen in self.later.values()))

    def test_the_running_window_comes_forward_with_the_starts_time(self):
        for name, seen in self.later.items():
            with self.subTest(name):
                self.assertTrue(seen["raised"], "the running client's window was not raised: %s" % seen)
                if seen["expected_time"] is not None:
                    self.assertEqual(seen["user_time"], [seen["expected_time"]], seen)
                if name == "fresh id":
                    self.assertTrue(seen["focused"], "the window did not take the focus: %s" % seen)
                if name == "stale id":
                    # The X server refuses a focus older than the last focus change.
                    self.assertFalse(seen["focused"], seen)
                    self.assertTrue(seen["cover_focused"], seen)

    def test_every_write_is_kept_after_a_restart(self):
        self.assertEqual(self.first_status, 0, self.describe())
        self.assertTrue(self.done, self.describe())
        self.assertEqual(self.done[0].get("written"), WRITES, self.done)
        self.assertEqual(self.third_status, 0, self.describe())
        self.assertTrue(self.kept, self.describe())
        kept = self.kept[0]
        self.assertEqual(kept.get("local"), str(WRITES), kept)
        self.assertEqual(kept.get("indexed"), WRITES, kept)
        self.assertIn("written=%d" % WRITES, kept.get("cookie", "").split("; "), kept)


class OtherProfilesAndBuses(unittest.TestCase):
    def test_two_profiles_have_two_clients(self):
        # The XDG defaults' profile has the package's id; a profile elsewhere an id of its own.
        site, screen = harness.CONTEXT.site, harness.CONTEXT.screen
        site.serve({"/": PLAIN})
        bus = harness.session_bus(os.path.join(Case("bus").folder, "bus"))
        runs = [Run(Case("profile"), "default", XDG_DATA_HOME=None, XDG_CACHE_HOME=None, **bus.env()),
                Run(Case("profile"), "own", **bus.env())]
        try:
            windows = [run.wait_for_window() for run in runs]
            self.assertNotEqual(windows[0].id, windows[1].id)
            self.assertEqual([run.process.poll() for run in runs], [None, None])
            self.assertTrue(all(screen.windows_of(run.pid) for run in runs))
            names = sorted(name for name in bus_call(bus, "ListNames") if name.startswith("com.korvane."))
        finally:
            statuses = [run.close() for run in runs]
        self.assertEqual(statuses, [0, 0], "\n".join(run.describe() for run in runs))
        self.assertEqual(len(names), 2, names)
        self.assertEqual(names[0], "com.korvane.Client")
        self.assertRegex(names[1], r"^com\.korvane\.Client\.Profile_[0-9a-f]{16}$")

    def test_two_starts_at_once_make_one_client(self):
        # The desktop starting it at login while the user starts it too: one of
        # them wins the name, the other waits for the winner's answer and ends.
        harness.CONTEXT.site.serve({"/": PLAIN})
        bus = harness.session_bus(os.path.join(Case("bus").folder, "bus"))
        case = Case("at-once")
        runs = [Run(case, name, **bus.env()) for name in ("one", "two")]
        try:
            ended = wait_until(lambda: [run for run in runs if run.process.poll() is not None], 30) or []
            self.assertEqual(len(ended), 1, "\n".join(run.describe() for run in runs))
            self.assertEqual(ended[0].process.returncode, 0, ended[0].describe())
            running = [run for run in runs if run is not ended[0]][0]
            running.wait_for_window()
            self.assertEqual(running.screen.windows_of(ended[0].pid), [])
        finally:
            statuses = [run.close() for run in runs]
        self.assertEqual(statuses[runs.index(running)], 0, running.describe())

    def test_the_bus_in_the_runtime_folder_is_found(self):
        # No address in the environment: GLib's next place is $XDG_RUNTIME_DIR/bus.
        case = Case("runtime-bus")
        harness.session_bus(case.runtime)
        first = Run(case, "first")
        try:
            window = first.wait_for_window()
            later = Run(case, "later")
            status, _, engine, windows = watch_until_ended(later)
            self.assertEqual((status, engine, windows), (0, [], []), later.describe())
            self.assertEqual(first.screen.windows_of(first.pid)[0].id, window.id)
        finally:
            self.assertEqual(first.close(), 0, first.describe())

    def test_a_start_waits_for_a_client_that_ends_without_answering(self):
        # The running client is stopped, so it cannot answer; once it is gone the
        # waiting start is the profile's client itself.
        bus_case = Case("bus")
        bus = harness.session_bus(os.path.join(bus_case.folder, "bus"))
        case = Case("ending")
        first = Run(case, "first", **bus.env())
        later, status = None, None
        try:
            first.wait_for_window()
            os.kill(first.pid, signal.SIGSTOP)
            later = Run(case, "later", **bus.env())
            self.assertTrue(wait_until(lambda: bus_connection_of(bus, later.pid), 20), later.describe())
            self.assertIsNone(later.process.poll(), later.describe())
            first.kill()
            later.wait_for_window()
        finally:
            first.kill()
            if later is not None:
                status = later.close()
        self.assertEqual(status, 0, later.describe())


def bus_call(bus, method, *args):
    """A method of the bus itself, through dbus-send; the reply's words, or [] on an error."""
    result = subprocess.run(["dbus-send", "--bus=" + bus.address, "--print-reply=literal",
                             "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus." + method, *args],
                            capture_output=True, text=True, timeout=10)
    return result.stdout.split() if result.returncode == 0 else []


def bus_connection_of(bus, pid):
    """True once a process with this pid is connected to the bus."""
    for name in bus_call(bus, "ListNames"):
        if name.startswith(":"):
            owner = bus_call(bus, "GetConnectionUnixProcessID", "string:" + name)
            if owner and owner[-1] == str(pid):
                return True
    return False


class NoSessionBus(unittest.TestCase):
    def test_each_start_runs_alone(self):
        # No address and no $XDG_RUNTIME_DIR/bus: two starts on one profile are two clients, as before.
        case = Case("no-bus")
        harness.CONTEXT.site.serve({"/": PLAIN})
        runs = [Run(case, name) for name in ("one", "two")]
        try:
            for run in runs:
                run.wait_for_window()
                self.assertTrue(harness.wait_for_intro(run), run.describe())
            self.assertEqual([run.process.poll() for run in runs], [None, None])
        finally:
            statuses = [run.close() for run in runs]
        self.assertEqual(statuses, [0, 0], "\n".join(run.describe() for run in runs))
        for run in runs:
            self.assertNotIn("korvane-client:", run.stderr(), run.describe())
            self.assertNotIn("GLib-GIO", run.stderr(), run.describe())


if __name__ == "__main__":
    unittest.main()
