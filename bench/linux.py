"""Start-up and memory of the Linux client, beside the floor (bench/floor_gtk:
a bare WebKitGTK window with the same intro page) and the peer (Debian's
Chromium in app mode on the same page), all in one run, interleaved; then the
table in bench/RESULTS.md (its "## Linux" section).

    /usr/bin/python3 bench/linux.py CLIENT FLOOR BRIDGE_CLIENT PAGE WIN64_EXE [RUNS]

CLIENT is the client as the linux preset builds it; FLOOR bench/floor_gtk;
BRIDGE_CLIENT the client built to lead at once to this script's local site
(the linux-bench preset: KORVANE_SITE_URL=http://127.0.0.1:47614/,
KORVANE_INTRO_MS=1); PAGE the filled intro page as a file for Chromium;
WIN64_EXE the Windows client, for the size beside it. bench/run linux builds
them and runs this inside a network namespace of its own (nothing here may talk
beyond 127.0.0.1).

Times are from just before the program is started (time.monotonic()):
  mapped  the MapNotify of its first top-level window (SubstructureNotify on the root)
  intro   the first moment a pixel of the logo shows on the window's middle
          column (polled every 2 ms), so the page's first frame with its image
  bridge  (BRIDGE_CLIENT only) the site page's report that the reply to its
          first call has run, minus KORVANE_INTRO_MS
Memory: PSS from /proc/PID/smaps_rollup, summed over the program and all its
descendants (web process, network process, sandbox helpers; Chromium's
zygotes, GPU, renderer and utility processes), 1 s after the intro showed,
counted only when the program is still running then with the processes it
must have (WebKit's web and network processes; Chromium's renderer).

Run as root, Chromium needs --no-sandbox; Chromium with its sandbox, started
as the user nobody, is measured beside it and shown, not judged.

Goals, against Chromium's app mode in the same rounds: window mapped and
intro shown at most 1.0 times Chromium's, PSS at most 0.75 times Chromium's;
judged on at least MIN_ROUNDS rounds.

KORVANE_BENCH_VERBOSE=1 passes the programs' standard error through.
"""

import datetime
import http.server
import json
import os
import platform
import pwd
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "package"))
sys.path.insert(0, os.path.join(ROOT, "tests", "linux"))
import x_intro  # noqa: E402
from processes import process_tree, pss_kib  # noqa: E402

BRIDGE_PORT = 47614
BRIDGE_INTRO_MS = 1
MEMORY_AFTER_INTRO_S = 1.0
TIMEOUT_S = 30
# The goals, as the client's median over Chromium's in the same rounds.
GOALS = {"mapped": 1.0, "intro": 1.0, "pssKiB": 0.75}
# Fewer rounds than this on a shared machine judge the noise, not the program.
MIN_ROUNDS = 20
WEBKIT_PROCESSES = ("WebKitWebProces", "WebKitNetworkPr")  # /proc/PID/comm keeps 15 characters
# Run as root, the peer needs --no-sandbox; this one is Chromium as users run
# it, with its sandbox, started as the user nobody. Shown beside, not judged.
SANDBOXED_PEER = "peer with its sandbox (Chromium --app as the user nobody)"

# The floor with one of the client's steps added (bench/floor_gtk's options),
# without Mesa's shader cache, with WebKit's DMA-BUF renderer off, and the
# client with HOME alone, to tell what the client's extra time is.
NO_DMABUF = {"WEBKIT_DISABLE_DMABUF_RENDERER": "1"}
ENGINE_RENDERER = {"WEBKIT_DISABLE_DMABUF_RENDERER": "0"}
STEPS = [
    ("floor + sandbox", "floor", ["--sandbox"], None),
    ("floor + profile", "floor", ["--profile", "PROFILE"], None),
    ("floor + background", "floor", ["--background"], None),
    ("floor + voice", "floor", ["--voice"], None),
    ("floor, Mesa's shader cache off", "floor", [], {"MESA_SHADER_CACHE_DISABLE": "true"}),
    ("floor, DMA-BUF renderer off", "floor", [], NO_DMABUF),
    ("floor + sandbox, DMA-BUF renderer off", "floor", ["--sandbox"], NO_DMABUF),
    ("client, the engine's own renderer (WEBKIT_DISABLE_DMABUF_RENDERER=0)", "client", [], ENGINE_RENDERER),
    ("client, HOME alone (no XDG folders named)", "client", [],
     {"XDG_DATA_HOME": None, "XDG_CACHE_HOME": None, "XDG_CONFIG_HOME": None}),
]

# The bench site: its first call goes out at once, and the reply script
# (window._rpc[1].resolve) reports back with the round trip the page saw.
SITE_PAGE = b"""<!doctype html>
<html><head><meta charset="utf-8"><title>bench site</title></head><body>
<script>
const posted = performance.now();
window._rpc = {1: {resolve: () => {
  fetch('/done?roundTrip=' + (performance.now() - posted));
}}};
window.external.invoke('{"id":1,"method":"bench","params":[]}');
</script></body></html>
"""


class Site:
    """The bench site on 127.0.0.1; `done` holds (monotonic time, round trip ms) per report."""

    def __init__(self):
        self.done = []
        self.arrived = threading.Event()
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                url = urllib.parse.urlparse(self.path)
                if url.path == "/done":
                    at = time.monotonic()
                    trip = float(urllib.parse.parse_qs(url.query).get("roundTrip", ["nan"])[0])
                    site.done.append((at, trip))
                    site.arrived.set()
                    body, kind = b"", "text/plain"
                else:
                    body, kind = SITE_PAGE, "text/html; charset=utf-8"
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", BRIDGE_PORT), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def tree_pss_kib(pid):
    """PSS in kB summed over the program's process tree, how many processes it
    has, and the tree itself as (pid, name, command line)."""
    tree, total = [], 0
    for p, name in process_tree(pid):
        size = pss_kib(p)
        if size is None:
            continue
        total += size
        tree.append((p, name, command_line(p)))
    return total, len(tree), tree


def command_line(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ").decode("utf-8", "replace")
    except OSError:
        return ""


def tree_problem(process, tree, chromium):
    """Why the tree's memory cannot stand for the program, or None: the program
    has ended, or a process it must have is missing."""
    if process.poll() is not None:
        return "the program had ended (status %s)" % process.returncode
    if not any(p == process.pid for p, _, _ in tree):
        return "the program itself was not in its tree"
    if chromium:
        if not any("--type=renderer" in line for _, _, line in tree):
            return "no renderer process"
        return None
    names = [name for _, name, _ in tree]
    missing = [name for name in WEBKIT_PROCESSES if name not in names]
    return "missing %s" % ", ".join(missing) if missing else None


class Bench:
    def __init__(self, display, watch, home, chromium_profile, page):
        self.display, self.watch, self.page = display, watch, page
        self.chromium_profile = chromium_profile
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and k != "DBUS_SESSION_BUS_ADDRESS"}
        # The XDG folders named, at their default places under the temporary
        # HOME: with HOME alone, which is not the account's home folder from
        # the password database, WebKit's sandboxed web process misses Mesa's
        # shader cache and compiles every shader again at every start, which a
        # user's session (HOME the account's home) never sees.
        self.env.update(DISPLAY=display, HOME=home, LANG="C.UTF-8",
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        XDG_CONFIG_HOME=os.path.join(home, ".config"))

    def chromium_command(self):
        command = ["chromium", "--app=file://" + self.page, "--user-data-dir=" + self.chromium_profile,
                   "--no-first-run", "--no-default-browser-check", "--window-size=1280,850",
                   "--window-position=320,115"]
        if os.geteuid() == 0:
            command.append("--no-sandbox")  # Chromium refuses to start as root otherwise
        return command

    def sandboxed_chromium(self, folder):
        """(command, environment) for Chromium with its sandbox, as users run
        it, started as the user nobody with its page, HOME and profile in
        `folder`; None when this does not run as root (the peer has its
        sandbox then) or there is no such user."""
        if os.geteuid() != 0 or shutil.which("setpriv") is None:
            return None
        try:
            nobody = pwd.getpwnam("nobody")
        except KeyError:
            return None
        page = os.path.join(folder, "intro.html")
        shutil.copyfile(self.page, page)
        for path in (folder, page):
            os.chown(path, nobody.pw_uid, nobody.pw_gid)
        command = ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid, "--clear-groups",
                   "chromium", "--app=file://" + page, "--user-data-dir=" + os.path.join(folder, "profile"),
                   "--no-first-run", "--no-default-browser-check", "--window-size=1280,850",
                   "--window-position=320,115"]
        env = {"HOME": folder, "XDG_DATA_HOME": os.path.join(folder, ".local", "share"),
               "XDG_CACHE_HOME": os.path.join(folder, ".cache"), "XDG_CONFIG_HOME": os.path.join(folder, ".config")}
        return command, env

    def start(self, command, extra_env=None):
        """`extra_env` adds variables; a value of None removes one."""
        self.watch.drain()
        env = dict(self.env, **(extra_env or {}))
        env = {k: v for k, v in env.items() if v is not None}
        start = time.monotonic()
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=None if os.environ.get("KORVANE_BENCH_VERBOSE") else subprocess.DEVNULL,
                                   start_new_session=True)
        return process, start

    def stop(self, process, window):
        if window is not None:
            try:
                self.watch.ask_to_close(window)
                process.wait(timeout=10)
            except Exception:
                pass
        if process.poll() is None:
            os.killpg(process.pid, 9)
            process.wait()
        # Whatever the program left behind in its group (a web process still closing).
        try:
            os.killpg(process.pid, 9)
        except ProcessLookupError:
            pass

    def big_window(self, window):
        return self.watch.geometry(window)[2] >= 400

    def measure(self, command, extra_env=None):
        """{mapped, intro, pssKiB, processes} for one start of `command`."""
        process, start = self.start(command, extra_env)
        window = None
        try:
            window, mapped = self.watch.wait_mapped(start + TIMEOUT_S, self.big_window)
            if window is None:
                raise RuntimeError("%s: no window within %d s" % (command[0], TIMEOUT_S))
            intro = self.watch.wait_logo(window, start + TIMEOUT_S)
            if intro is None:
                raise RuntimeError("%s: the logo did not show within %d s" % (command[0], TIMEOUT_S))
            time.sleep(MEMORY_AFTER_INTRO_S)
            pss, count, tree = tree_pss_kib(process.pid)
            problem = tree_problem(process, tree, chromium="chromium" in command)
            return {"mapped": (mapped - start) * 1000, "intro": (intro - start) * 1000, "pssKiB": pss,
                    "processes": count, "treeProblem": problem}
        finally:
            self.stop(process, window)

    def measure_bridge(self, command, site):
        site.arrived.clear()
        site.done.clear()
        process, start = self.start(command)
        window = None
        try:
            window, _ = self.watch.wait_mapped(start + TIMEOUT_S, self.big_window)
            if not site.arrived.wait(TIMEOUT_S):
                raise RuntimeError("the bench site's page reported no reply within %d s" % TIMEOUT_S)
            at, trip = site.done[0]
            return {"bridge": (at - start) * 1000 - BRIDGE_INTRO_MS, "roundTrip": trip}
        finally:
            self.stop(process, window)


def median(runs, key):
    return statistics.median(r[key] for r in runs)


def spread(runs, key, scale=1.0, unit="ms"):
    """"median (min-max)" of one figure over the rounds."""
    values = [r[key] / scale for r in runs]
    return "%.1f %s (%.0f-%.0f)" % (statistics.median(values), unit, min(values), max(values))


def live_rounds(runs):
    return [r for r in runs if r.get("treeProblem") is None]


def run_all(client, floor, bridge_client, page, runs):
    server, display = x_intro.start_server()
    home = tempfile.mkdtemp(prefix="korvane-bench-home-")
    profile = tempfile.mkdtemp(prefix="korvane-bench-chromium-")
    sandboxed_folder = tempfile.mkdtemp(prefix="korvane-bench-chromium-sandboxed-")
    site = Site()
    try:
        watch = x_intro.Watch(display)
        bench = Bench(display, watch, home, profile, page)
        floor_profile = os.path.join(home, "floor-profile")
        kinds = [
            ("floor", lambda: bench.measure([floor])),
            ("client", lambda: bench.measure([client])),
            ("peer", lambda: bench.measure(bench.chromium_command())),
            ("bridge", lambda: bench.measure_bridge([bridge_client], site)),
        ]
        # Where the client's time goes: the floor with one of the client's steps each.
        for name, program, options, extra_env in STEPS:
            command = [floor if program == "floor" else client] + [floor_profile if o == "PROFILE" else o
                                                                    for o in options]
            kinds.append((name, lambda command=command, extra_env=extra_env: bench.measure(command, extra_env)))
        sandboxed = bench.sandboxed_chromium(sandboxed_folder)
        if sandboxed:
            kinds.append((SANDBOXED_PEER, lambda: bench.measure(*sandboxed)))
        # One start of each first, not counted: the GStreamer registry, the font
        # cache and Chromium's new profile are made on the first start only.
        first = {name: run() for name, run in kinds}
        results = {name: [] for name, _ in kinds}
        for index in range(runs):
            # Each round in another order, so no program always follows the same one.
            shift = index % len(kinds)
            for name, run in kinds[shift:] + kinds[:shift]:
                results[name].append(run())
            print("round %d of %d done" % (index + 1, runs), file=sys.stderr)
        return results, first
    finally:
        site.close()
        server.terminate()
        server.wait(timeout=10)
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(sandboxed_folder, ignore_errors=True)


def stripped_size(path):
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "stripped")
        subprocess.run(["strip", "-o", copy, path], check=True)
        return os.path.getsize(copy)


def assets_size():
    resources = os.path.join(ROOT, "client", "resources")
    names = ["logo.png", "voice.wav"] + ["icon-%d.png" % n for n in (16, 32, 48, 64, 128, 256)]
    total = sum(os.path.getsize(os.path.join(resources, name)) for name in names)
    return total + os.path.getsize(os.path.join(ROOT, "client", "intro.html"))


def version_of(command):
    try:
        out = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=30).stdout
        return out.strip().splitlines()[0] if out.strip() else "unknown"
    except (OSError, subprocess.SubprocessError):
        return "unknown"


def cpu_name():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return platform.machine()


def row(cells):
    return "| " + " | ".join(cells) + " |"


def report(results, first, runs, client, win64_exe):
    floor, ours, peer, bridge = results["floor"], results["client"], results["peer"], results["bridge"]
    lines = [row(["figure", "client", "floor", "peer (Chromium --app)", "client/peer", "client/floor", "goal",
                  "verdict"]), "|" + "---|" * 8]
    missed, unjudged = [], []
    enough = runs >= MIN_ROUNDS

    def judge(label, key, c, f, p, cells, goal_text, problem=None):
        ratio = c / p
        if problem:
            verdict = "not judged: " + problem
            unjudged.append(label)
        elif not enough:
            verdict = "not judged: %d rounds, fewer than %d" % (runs, MIN_ROUNDS)
            unjudged.append(label)
        elif ratio <= GOALS[key]:
            verdict = "met"
        else:
            verdict = "MISSED"
            missed.append(label)
        lines.append(row([label] + cells + ["%.2fx" % ratio, "%.2fx" % (c / f), goal_text, verdict]))

    for key, label in (("mapped", "start -> window mapped"), ("intro", "start -> intro page shown")):
        judge(label, key, median(ours, key), median(floor, key), median(peer, key),
              [spread(ours, key), spread(floor, key), spread(peer, key)],
              "at most %.2fx Chromium's" % GOALS[key])
    b, trip = median(bridge, "bridge"), median(bridge, "roundTrip")
    lines.append(row(["start -> first bridge round trip, less the %d ms intro" % BRIDGE_INTRO_MS, spread(bridge, "bridge"),
                      "(no bridge)", "(no bridge)", "", "",
                      "none set (the round trip inside the page: %.2f ms)" % trip, "no goal"]))
    # Memory only from rounds whose tree was whole and running; a round
    # without one stops the verdict.
    dead = ["%s: %s" % (name, r["treeProblem"]) for name, rs in (("client", ours), ("peer", peer), ("floor", floor))
            for r in rs if r.get("treeProblem")]
    live = [live_rounds(r) or r for r in (ours, floor, peer)]
    mib = 1024.0
    c, f, p = (median(r, "pssKiB") / mib for r in live)
    judge("PSS of the process tree, 1 s after the intro", "pssKiB", c, f, p,
          [spread(r, "pssKiB", mib, "MiB") for r in live], "at most %.2fx Chromium's" % GOALS["pssKiB"],
          problem=("%d rounds without a whole running tree (%s)" % (len(dead), "; ".join(sorted(set(dead)))))
          if any(r.get("treeProblem") for r in ours + peer) else None)
    processes = "client %d, floor %d, peer %d" % tuple(int(median(r, "processes")) for r in (ours, floor, peer))
    sandboxed_peer = ""
    if results.get(SANDBOXED_PEER):
        s = results[SANDBOXED_PEER]
        sandboxed_peer = (
            "Beside the judged figures, Chromium as users run it, with its sandbox (as the user nobody, since "
            "root cannot): window mapped %s, intro page shown %s, PSS %s; the client's medians are %.2fx, %.2fx "
            "and %.2fx of those." % (spread(s, "mapped"), spread(s, "intro"), spread(s, "pssKiB", 1024.0, "MiB"),
                                    median(ours, "mapped") / median(s, "mapped"),
                                    median(ours, "intro") / median(s, "intro"),
                                    median(ours, "pssKiB") / median(s, "pssKiB")))
    first_start = ("The first start of each, not in the medians (the programs' new profiles, the GStreamer "
                   "registry and the font cache are made in the first starts): window mapped / intro shown: client "
                   "%.0f / %.0f ms, floor %.0f / %.0f ms, peer %.0f / %.0f ms; first bridge round trip %.0f ms." % (
                       first["client"]["mapped"], first["client"]["intro"], first["floor"]["mapped"],
                       first["floor"]["intro"], first["peer"]["mapped"], first["peer"]["intro"],
                       first["bridge"]["bridge"]))

    steps = [row(["program", "start -> window mapped", "start -> intro page shown", "intro, less the floor's",
                  "PSS of the tree"]), "|---|---|---|---|---|"]
    f_intro = median(floor, "intro")
    for name in ["floor", "client"] + [step[0] for step in STEPS] + [SANDBOXED_PEER]:
        r = results.get(name)
        if not r:
            continue
        steps.append(row([name, spread(r, "mapped"), spread(r, "intro"),
                          "%+.1f ms" % (median(r, "intro") - f_intro), spread(r, "pssKiB", 1024.0, "MiB")]))

    linux_size = stripped_size(client)
    sizes = [row(["program", "size", "assets inside it (logo, voice, page, icons)"]), "|---|---|---|",
             row(["korvane-client (Linux, stripped)", "{:,} bytes".format(linux_size), "{:,} bytes".format(assets_size())])]
    if os.path.exists(win64_exe):
        sizes.append(row(["KorvaneClient.exe (Windows)", "{:,} bytes".format(os.path.getsize(win64_exe)),
                          "the same, plus the manifest"]))

    stamp = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    webkit = version_of(["dpkg-query", "-W", "-f", "${Version}", "libwebkit2gtk-4.1-0"])
    gtk = version_of(["dpkg-query", "-W", "-f", "${Version}", "libgtk-3-0"])
    chromium = version_of(["chromium", "--version"])
    section = [
        "## Linux",
        "",
        "Written by `bench/run linux` on %s, on a machine with %d cores (`nproc`), %s, load average %.1f when "
        "the run ended; WebKitGTK %s (webkit2gtk-4.1), GTK %s, %s. Median, lowest and highest of %d rounds, "
        "interleaved (each round in another order), after one unmeasured start of each, on an Xvfb screen of "
        "1920 x 1080 with no window manager, in a network namespace of its own, with a temporary HOME and "
        "the XDG folders named at their default places under it. The floor is `bench/floor_gtk` "
        "(one window, WebKit's defaults, the same intro page as an HTML string); the peer is Debian's Chromium "
        "with `--app` on the same page as a file, a new profile for the run%s. Processes in the tree: %s." % (
            stamp, os.cpu_count(), cpu_name(), os.getloadavg()[0], webkit, gtk, chromium, runs,
            " and `--no-sandbox` (it will not start as root otherwise)" if os.geteuid() == 0 else "", processes),
        "",
    ] + lines + ["", "Goals missed: %s." % (", ".join(missed) if missed else "none"),
                 "Goals not judged: %s." % (", ".join(unjudged) if unjudged else "none"), ""]
    if sandboxed_peer:
        section += [sandboxed_peer, ""]
    section += [first_start, "",
                 "Where the client's time goes: the floor with one of the client's steps added (`bench/floor_gtk` "
                 "options), without Mesa's shader cache (`MESA_SHADER_CACHE_DISABLE=true`), with WebKit's DMA-BUF "
                 "renderer off (`WEBKIT_DISABLE_DMABUF_RENDERER=1`), the client with the engine's own renderer "
                 "(`WEBKIT_DISABLE_DMABUF_RENDERER=0`, which the client leaves alone as the user's choice), and the "
                 "client with the temporary HOME alone (no XDG folder named), and, run as root, Chromium with its "
                 "sandbox as the user nobody, in the same rounds; medians, with the "
                 "lowest and highest in brackets:", ""] + steps + ["", "Sizes:", ""] + sizes + [""]
    return "\n".join(section), missed, unjudged


def write_section(section):
    path = os.path.join(HERE, "RESULTS.md")
    with open(path) as f:
        text = f.read()
    cut = text.find("\n## Linux\n")
    head = text if cut < 0 else text[:cut]
    with open(path, "w") as f:
        f.write(head.rstrip("\n") + "\n\n" + section)


def main():
    client, floor, bridge_client, page, win64_exe = sys.argv[1:6]
    runs = int(sys.argv[6]) if len(sys.argv) > 6 else MIN_ROUNDS
    if runs < MIN_ROUNDS:
        print("bench: %d rounds, fewer than %d: the goals will not be judged" % (runs, MIN_ROUNDS), file=sys.stderr)
    results, first = run_all(os.path.abspath(client), os.path.abspath(floor), os.path.abspath(bridge_client),
                             os.path.abspath(page), runs)
    section, missed, unjudged = report(results, first, runs, client, win64_exe)
    print(section)
    for name, runs_of in results.items():
        for key in runs_of[0]:
            if key == "treeProblem":
                print("  %-38s %-9s %s" % (name, key, ", ".join(str(r[key]) for r in runs_of)))
            else:
                print("  %-38s %-9s %s" % (name, key, ", ".join("%.1f" % r[key] for r in runs_of)))
    write_section(section)
    print("\nwrote the Linux section of bench/RESULTS.md; goals missed: %s; not judged: %s" % (
        ", ".join(missed) or "none", ", ".join(unjudged) or "none"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
