"""Big page messages on Linux: what one message of 32 MiB and of 200 MiB costs
the client's UI process in memory, and how long it holds up the UI thread;
then the "## Big page messages" section of bench/RESULTS.md.

    /usr/bin/python3 bench/big_message.py CLIENT [RUNS] [--before OTHER_CLIENT] [--no-results]

CLIENT is the client as the linux-bench preset builds it (it leads at once to
this script's site, http://127.0.0.1:47614/). OTHER_CLIENT, a linux-bench
build of another tree, is measured in the same rounds for comparison. bench/run
messages builds CLIENT and runs this inside a network namespace of its own.

Each run starts the client with a fresh HOME. The site's page builds the
message, a call whose one parameter is a long ASCII string, and says so; the
script reads the UI process's peak resident memory (VmHWM in /proc/PID/status)
and lets the page post the message; the page reports once it has the echo, whole
and equal to what it sent, and the reply. The figure is the peak after that,
less the peak before, divided by the message's size (the baseline). Meanwhile
the UI thread is pinged through the window (_NET_WM_PING, which GTK answers from
its main loop) one ping at a time; the stall is the longest wait for an answer.
"""

import datetime
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

from Xlib import X, display as xdisplay
from Xlib.protocol import event as xevent

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "linux"))
from screen import Screen  # noqa: E402

PORT = 47614
MIB = 1 << 20
SIZES = [32 * MIB, 200 * MIB]
GOALS = {32 * MIB: 5.5, 200 * MIB: 4.5}
TIMEOUT_S = 120

PAGE = b"""<!doctype html>
<html><head><meta charset="utf-8"><title>big message</title></head><body>
<script>
const size = SIZE;
(async () => {
  const text = '{"id":1,"method":"big","params":["' + 'a'.repeat(size - 37) + '"]}';
  let echoed = false, replied = false;
  const finish = () => { if (echoed && replied) fetch('/done?echo=' + (echoed === 'same' ? 'same' : 'different')); };
  window.chrome.webview.addEventListener('message', (e) => { echoed = e.data === text ? 'same' : 'different'; finish(); });
  window._rpc = {1: {resolve: () => { replied = true; finish(); }}};
  await fetch('/ready');
  await fetch('/go');
  window.external.invoke(text);
})();
</script></body></html>
"""


class Site:
    """The page (for the run's size) and its steps: /ready and /done are the
    page's reports, /go is held until the script lets the page post."""

    def __init__(self):
        self.lock = threading.Condition()
        self.size = 0
        self.events = {}
        self.go = threading.Event()
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                url = urllib.parse.urlparse(self.path)
                body = b""
                page = url.path == "/"
                if page:
                    body = PAGE.replace(b"SIZE", str(site.size).encode())
                elif url.path == "/go":
                    site.go.wait(TIMEOUT_S)
                elif url.path in ("/ready", "/done"):
                    with site.lock:
                        site.events[url.path] = (time.monotonic(), urllib.parse.parse_qs(url.query))
                        site.lock.notify_all()
                self.send_response(200 if page or url.path in ("/go", "/ready", "/done") else 404)
                self.send_header("Content-Type", "text/html; charset=utf-8" if page else "text/plain")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def reset(self, size):
        with self.lock:
            self.size = size
            self.events = {}
            self.go.clear()

    def wait_for(self, path, timeout):
        deadline = time.monotonic() + timeout
        with self.lock:
            while path not in self.events:
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.lock.wait(left)
            return self.events[path]

    def close(self):
        self.go.set()
        self.server.shutdown()


class Pinger:
    """Pings the window's UI thread one ping at a time; the longest wait for an answer."""

    def __init__(self, screen_name, window_id):
        self.x = xdisplay.Display(screen_name)
        self.root = self.x.screen().root
        self.window = self.x.create_resource_object("window", window_id)
        self.protocols = self.x.intern_atom("WM_PROTOCOLS")
        self.ping = self.x.intern_atom("_NET_WM_PING")
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.longest = 0.0
        self.answered = 0
        self.running = True
        self.thread = threading.Thread(target=self.loop, daemon=True)
        self.thread.start()

    def loop(self):
        stamp = 1
        while self.running:
            sent = time.monotonic()
            message = xevent.ClientMessage(window=self.window, client_type=self.protocols,
                                           data=(32, [self.ping, stamp, self.window.id, 0, 0]))
            self.window.send_event(message, event_mask=0)
            self.x.flush()
            while self.running:
                event = self.x.next_event()
                if (event.type == X.ClientMessage and event.client_type == self.protocols and
                        event.data[1][0] == self.ping and event.data[1][1] == stamp):
                    break
            self.longest = max(self.longest, time.monotonic() - sent)
            self.answered += 1
            stamp += 1
            time.sleep(0.001)

    def stop(self):
        """Ends the pings; the last one's answer ends the wait."""
        self.running = False
        self.thread.join(TIMEOUT_S)
        self.x.close()


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


def measure(client, size, site, screen, work):
    """(memory ratio, longest stall in ms) of one run, or an error text."""
    home = tempfile.mkdtemp(prefix="home-", dir=work)
    env = {name: value for name, value in os.environ.items() if not name.startswith(("XDG_", "DBUS_"))}
    env.update(HOME=home, DISPLAY=screen.name, XDG_RUNTIME_DIR=home)
    site.reset(size)
    verbose = os.environ.get("KORVANE_BENCH_VERBOSE") == "1"
    process = subprocess.Popen([client], env=env, cwd=home, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=None if verbose else subprocess.DEVNULL,
                               start_new_session=True)
    pinger = None
    try:
        deadline = time.monotonic() + TIMEOUT_S
        windows = []
        while not windows and time.monotonic() < deadline and process.poll() is None:
            windows = screen.windows_of(process.pid)
            time.sleep(0.01)
        if not windows:
            return "no window"
        if site.wait_for("/ready", TIMEOUT_S) is None:
            return "the page did not get ready"
        pinger = Pinger(screen.name, windows[0].id)
        while pinger.answered < 20:   # the pings are answered before the message
            time.sleep(0.01)
        before = peak_kib(process.pid)
        site.go.set()
        done = site.wait_for("/done", TIMEOUT_S)
        if done is None:
            return "no echo and reply"
        if done[1].get("echo") != ["same"]:
            return "the echo differs"
        after = peak_kib(process.pid)
        time.sleep(0.2)   # a stall just after the reply counts too
        pinger.stop()
        return (after - before) * 1024 / size, pinger.longest * 1000
    finally:
        if pinger is not None:
            pinger.running = False
        try:
            os.killpg(process.pid, 9)
        except ProcessLookupError:
            pass
        process.wait()
        shutil.rmtree(home, ignore_errors=True)


def results_section(rows, runs, before_label):
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    load = os.getloadavg()[0]
    lines = ["## Big page messages", "",
             "Written by `bench/run messages` on %s, on a machine with %d cores (`nproc`), load average %.1f "
             "when the run ended. Median of %d runs of each, interleaved, each a fresh start of the linux-bench "
             "client on an Xvfb screen: the UI process's peak resident memory (VmHWM) once the page has the "
             "echo and the reply, less its peak before the message, against the message's size; and the "
             "longest wait for the UI thread's answer to a ping (_NET_WM_PING) meanwhile." % (
                 now, os.cpu_count(), load, runs), "",
             "| client | message | memory beyond the peak before | baseline | ratio | goal | verdict | "
             "longest UI stall |",
             "|---|---|---|---|---|---|---|---|"]
    for label, size, ratio, stall in rows:
        goal = GOALS.get(size)
        verdict = "" if label == before_label else ("met" if ratio <= goal else "MISSED")
        lines.append("| %s | %d MiB | %.1f MiB | the message: %d MiB | %.2fx | at most %.1fx | %s | %.0f ms |" % (
            label, size // MIB, ratio * size / MIB, size // MIB, ratio, goal, verdict, stall))
    return "\n".join(lines) + "\n"


def write_results(section):
    path = os.path.join(HERE, "RESULTS.md")
    with open(path) as source:
        text = source.read()
    start = text.find("## Big page messages")
    if start >= 0:
        end = text.find("\n## ", start + 1)
        text = text[:start] + section + (text[end + 1:] if end >= 0 else "")
    else:
        text = text.rstrip("\n") + "\n\n" + section
    with open(path, "w") as target:
        target.write(text)


def main():
    args = sys.argv[1:]
    write = "--no-results" not in args
    args = [a for a in args if a != "--no-results"]
    before = None
    if "--before" in args:
        at = args.index("--before")
        before = args[at + 1]
        del args[at:at + 2]
    client = args[0]
    runs = int(args[1]) if len(args) > 1 else 3
    clients = [("this tree", os.path.abspath(client))] + ([("before", os.path.abspath(before))] if before else [])

    work = tempfile.mkdtemp(prefix="big-message-")
    screen = Screen()
    site = Site()
    figures = {}
    try:
        for round_ in range(runs):
            for size in SIZES:
                for label, program in (clients if round_ % 2 == 0 else clients[::-1]):
                    result = measure(program, size, site, screen, work)
                    if isinstance(result, str):
                        print("%s, %d MiB: %s" % (label, size // MIB, result), flush=True)
                        sys.exit(1)
                    print("%s, %d MiB, run %d: %.2fx, longest stall %.0f ms" % (
                        label, size // MIB, round_ + 1, result[0], result[1]), flush=True)
                    figures.setdefault((label, size), []).append(result)
    finally:
        site.close()
        screen.stop()
        shutil.rmtree(work, ignore_errors=True)

    rows = []
    for label, _ in clients:
        for size in SIZES:
            results = figures[(label, size)]
            rows.append((label, size, statistics.median(r[0] for r in results),
                         statistics.median(r[1] for r in results)))
    section = results_section(rows, runs, "before")
    print(section)
    if write:
        write_results(section)
    missed = [row for row in rows if row[0] != "before" and row[2] > GOALS[row[1]]]
    sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
