"""Running the Linux client end to end: a virtual screen, the local site, the
client in folders of its own, and what the X server and the sound server see.

The suite sets up one CONTEXT (screen and site) and the test modules start the
client through it, one run at a time. Everything here waits with a time limit.
"""

import dataclasses
import http.server
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import time
import zlib

from Xlib import X, Xatom, display as xdisplay
from Xlib.error import XError
from Xlib.protocol import event as xevent

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SITE_PORT = 47613
SITE_URL = "http://127.0.0.1:%d/" % SITE_PORT
SCREEN = (1920, 1080)

DIAGNOSTIC = re.compile(r"^(\d{4})/(\d{2})/(\d{2}) (\d{2}):(\d{2}):(\d{2}) (.*)$")

CONTEXT = None
MEASURES = []   # (name, text) lines printed after the tests


def measure(name, text):
    MEASURES.append((name, text))


def wait_until(predicate, timeout, step=0.02):
    """The first true value of predicate() within timeout seconds, else None."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(step)


# --- the virtual screen ---------------------------------------------------------

class Screen:
    """An Xvfb of 1920 x 1080 x 24; the server picks a free display number."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp",
             "-noreset"], pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as reader:
            while not number.endswith(b"\n"):
                chunk = reader.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        self.x = xdisplay.Display(self.name)
        self.root = self.x.screen().root
        self.atoms = {}

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = self.x.intern_atom(name)
        return self.atoms[name]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    # Windows and their properties.

    def windows_of(self, pid):
        """The viewable top-level windows whose _NET_WM_PID is pid."""
        found = []
        for window in self.root.query_tree().children:
            try:
                prop = window.get_full_property(self.atom("_NET_WM_PID"), Xatom.CARDINAL)
                if prop is None or list(prop.value) != [pid]:
                    continue
                if window.get_attributes().map_state == X.IsViewable:
                    found.append(window)
            except Exception:  # a window gone while we looked
                continue
        return found

    def text_property(self, window, name):
        prop = window.get_full_property(self.atom(name), X.AnyPropertyType)
        if prop is None:
            return None
        value = prop.value
        return value.decode("utf-8") if isinstance(value, bytes) else value

    def cardinals(self, window, name):
        prop = window.get_full_property(self.atom(name), X.AnyPropertyType, sizehint=1 << 22)
        return None if prop is None else list(prop.value)

    def rectangle(self, window):
        """(x, y, width, height) of the window on the screen."""
        geometry = window.get_geometry()
        at = window.translate_coords(self.root, 0, 0)
        return (-at.x, -at.y, geometry.width, geometry.height)

    def close(self, window):
        """What a window manager does when the user closes the window."""
        message = xevent.ClientMessage(window=window, client_type=self.atom("WM_PROTOCOLS"),
                                       data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=0)
        self.x.flush()

    def resize(self, window, width, height):
        window.configure(width=width, height=height)
        self.x.sync()

    def image(self, x, y, width, height):
        return Image(width, height, self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.name), timeout=10, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


@dataclasses.dataclass
class Image:
    """A screen grab: 32 bits a pixel, blue, green, red, unused."""
    width: int
    height: int
    data: bytes

    def pixel(self, x, y):
        at = (y * self.width + x) * 4
        blue, green, red = self.data[at:at + 3]
        return (red, green, blue)

    def channel(self, index):
        """One colour's bytes, row by row (0 red, 1 green, 2 blue)."""
        return self.data[2 - index::4]

    def save_png(self, path):
        rows = b"".join(b"\0" + bytes(_rgb_row(self.data, y, self.width)) for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 6)) +
                      chunk(b"IEND", b""))


def _rgb_row(data, y, width):
    row = data[y * width * 4:(y + 1) * width * 4]
    out = bytearray(width * 3)
    out[0::3] = row[2::4]
    out[1::3] = row[1::4]
    out[2::3] = row[0::4]
    return out


# --- the local site -----------------------------------------------------------

class Site:
    """The test's site on 127.0.0.1:47613. `routes` maps a path to a page;
    pages report what they saw with a POST to /report (a JSON object with a
    "kind"), which the test reads with wait_for."""

    def __init__(self):
        self.lock = threading.Condition()
        self.routes = {}
        self.reports = []
        self.requests = []
        self.server = None
        self.thread = None

    def start(self):
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                path = self.path.split("?")[0]
                with site.lock:
                    site.requests.append({"t": time.monotonic(), "path": path,
                                          "cookie": self.headers.get("Cookie", "")})
                    page = site.routes.get(path)
                if page is None:
                    self.send_response(404)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                if page.get("empty"):      # a server that answers nothing at all
                    self.close_connection = True
                    return
                body = page["body"].encode("utf-8")
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Cache-Control", "no-store")
                for name, value in page.get("headers", []):
                    self.send_header(name, value)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                body = self.rfile.read(length)
                try:
                    report = json.loads(body.decode("utf-8", "replace"))
                except ValueError:
                    report = {"kind": "unreadable", "body": body[:200].decode("utf-8", "replace")}
                report["t"] = time.monotonic()
                with site.lock:
                    site.reports.append(report)
                    site.lock.notify_all()
                self.send_response(204)
                self.send_header("Content-Length", "0")
                self.end_headers()

        class Server(http.server.ThreadingHTTPServer):
            allow_reuse_address = True
            daemon_threads = True

        self.server = Server(("127.0.0.1", SITE_PORT), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        """Closes the port: a client asking now is refused."""
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def serve(self, routes):
        """New pages, and no reports or requests from before."""
        with self.lock:
            self.routes = dict(routes)
            self.reports = []
            self.requests = []

    def wait_for(self, kind, timeout, count=1):
        """The first `count` reports of this kind, or as many as came in time."""
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                found = [r for r in self.reports if r.get("kind") == kind]
                left = deadline - time.monotonic()
                if len(found) >= count or left <= 0:
                    return found
                self.lock.wait(left)

    def got(self, kind):
        with self.lock:
            return [r for r in self.reports if r.get("kind") == kind]

    def visits(self, path="/"):
        with self.lock:
            return [r for r in self.requests if r["path"] == path]


# The pages' way of telling the test what they saw. Pages are served with a
# strict policy of their own (inline scripts and same-origin requests only),
# like the intro's, so the document script and the replies must work under it.
STRICT_POLICY = ("Content-Security-Policy",
                 "default-src 'none'; script-src 'unsafe-inline'; connect-src 'self'; style-src 'unsafe-inline'")

REPORT_SCRIPT = """
function report(kind, fields) {
  const body = JSON.stringify(Object.assign({ kind: kind, at: performance.now() }, fields || {}));
  return fetch('/report', { method: 'POST', body: body, keepalive: true });
}
"""

# What the first inline script of a page sees of the document script.
DOCUMENT_SCRIPT_CHECK = """
const documentScript = {
  external: typeof window.external === 'object' && window.external !== null &&
            Object.keys(window.external).join(',') === 'invoke' ? String(window.external.invoke) : null,
  webview: typeof (window.chrome && window.chrome.webview && window.chrome.webview.postMessage),
};
"""


def page(script, head="", headers=(STRICT_POLICY,)):
    """A page of the site whose first script reads the document script's work."""
    body = ("<!doctype html><html><head><meta charset=\"utf-8\"><title>site</title><script>" +
            DOCUMENT_SCRIPT_CHECK + REPORT_SCRIPT + "</script>" + head +
            "</head><body style=\"background:#ffffff\"><h1>site</h1><script>" + script +
            "</script></body></html>")
    return {"body": body, "headers": list(headers)}


# --- the sound server -------------------------------------------------------------

class Pulse:
    """A private PulseAudio server: one null sink, one native socket in a
    runtime folder of its own; nothing else loaded."""

    SINK = "korvane_null"

    def __init__(self, folder):
        self.runtime = os.path.join(folder, "runtime")
        self.home = os.path.join(folder, "home")
        os.makedirs(os.path.join(self.runtime, "pulse"), mode=0o700)
        os.makedirs(self.home)
        self.socket = os.path.join(self.runtime, "pulse", "native")
        self.env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"), PULSE_SERVER="unix:" + self.socket,
                        DBUS_SESSION_BUS_ADDRESS="disabled:")
        self.env.pop("DISPLAY", None)
        self.log = open(os.path.join(folder, "pulseaudio.log"), "wb")
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1", "--disallow-exit",
             "--disable-shm=yes", "--log-target=stderr", "--log-level=error",
             "-L", "module-null-sink sink_name=%s" % self.SINK,
             "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % self.socket],
            env=self.env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        CONTEXT.helpers.append(self.process)
        if not wait_until(lambda: self.pactl("info").returncode == 0, 10, 0.1):
            self.stop()
            raise RuntimeError("pulseaudio did not start")
        self.pactl("set-default-sink", self.SINK)

    def pactl(self, *args):
        return subprocess.run(["pactl", *args], env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=10)

    def sink_inputs(self):
        """The sink inputs, each as a dict of its properties (and 'Sink')."""
        text = self.pactl("list", "sink-inputs").stdout.decode("utf-8", "replace")
        inputs = []
        for block in text.split("Sink Input #")[1:]:
            fields = {}
            for line in block.splitlines():
                match = re.match(r"\s*([\w.]+) = \"(.*)\"$", line) or re.match(r"\s*(\w[\w ]*): (.*)$", line)
                if match:
                    fields[match.group(1)] = match.group(2)
            inputs.append(fields)
        return inputs

    def record(self, path):
        """Records the null sink's monitor as 16-bit mono at 8 kHz into path."""
        recorder = subprocess.Popen(["parec", "-d", self.SINK + ".monitor", "--raw", "--format=s16le", "--rate=8000",
                                     "--channels=1", "--latency-msec=20", path],
                                    env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        CONTEXT.helpers.append(recorder)
        return recorder

    def stop(self):
        stop_process(self.process)
        self.log.close()


def loudness(path, rate=8000, window_ms=50):
    """The recording's RMS level per window, from 16-bit mono samples."""
    with open(path, "rb") as source:
        data = source.read()
    count = len(data) // 2
    samples = struct.unpack("<%dh" % count, data[:count * 2])
    size = rate * window_ms // 1000
    levels = []
    for start in range(0, count - size + 1, size):
        part = samples[start:start + size]
        levels.append((sum(v * v for v in part) / size) ** 0.5)
    return levels


# --- the client -------------------------------------------------------------

def stop_process(process, wait=10):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(wait)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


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
        parents = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                parents.setdefault(int(fields[1]), []).append(int(entry))
            except (OSError, IndexError):
                continue
        tree, todo = [], [self.pid]
        while todo:
            pid = todo.pop()
            try:
                with open("/proc/%d/comm" % pid) as comm:
                    tree.append((pid, comm.read().strip()))
            except OSError:
                continue
            todo += parents.get(pid, [])
        return tree

    def memory(self):
        """PSS in kB of each process of the tree, as {name (pid): kB}."""
        sizes = {}
        for pid, name in self.process_tree():
            try:
                with open("/proc/%d/smaps_rollup" % pid) as rollup:
                    for line in rollup:
                        if line.startswith("Pss:"):
                            sizes["%s (%d)" % (name, pid)] = int(line.split()[1])
            except OSError:
                continue
        return sizes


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


# --- the suite's set-up -----------------------------------------------------------

class Context:
    def __init__(self, client, artifacts):
        self.client = client
        self.artifacts = artifacts
        # A short path (sockets are made below it) with a name of the suite's own.
        self.work = tempfile.mkdtemp(prefix="linuxsuite-")
        self.runs = []
        self.helpers = []   # other processes started by the tests (sound server, recorder)
        self.screen = None
        self.site = None

    def start(self):
        self.screen = Screen()
        self.site = Site()
        self.site.start()

    def stop(self):
        for run in self.runs:
            run.kill()
        for helper in self.helpers:
            stop_process(helper)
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
