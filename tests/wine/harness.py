"""Running the client under Wine against the stand-in runtime.

A test module declares scenarios (a copy of the client in a fresh folder, a
stand-in script, an environment); `run_scenarios` runs them all in parallel,
one worker per virtual screen, and the test cases then read their results:
the exit status, the diagnostic lines, the stand-in's record of calls and the
windows that the launcher saw.
"""

import concurrent.futures
import dataclasses
import json
import os
import queue
import re
import shutil
import statistics
import subprocess
import threading
import time
import traceback

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The stand-in runtime's version folder in the runtime prefix.
RUNTIME_GUID = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
RUNTIME_VERSION = "120.0.2210.91"
RUNTIME_FOLDER = "C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\" + RUNTIME_VERSION
# Where a runtime folder keeps the DLL the client loads.
RUNTIME_DLL_IN_FOLDER = "\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"
INSTALLED_RUNTIME_DLL = RUNTIME_FOLDER + RUNTIME_DLL_IN_FOLDER

DIAGNOSTIC = re.compile(r"^(\d{4})/(\d{2})/(\d{2}) (\d{2}):(\d{2}):(\d{2}) (.*)$")
DEFAULT = object()


def assert_view_created(test, r):
    """The run created the view and showed the page, with nothing to report."""
    test.assertEqual(r.status, 0, r.describe())
    test.assertEqual(r.diagnostics(), [], r.stderr)
    test.assertEqual(len(r.named("NavigateToString")), 1, r.describe())


# --- texts in the stand-in's escaped form ---------------------------------

def escape(text):
    """The stand-in's escaping: ASCII kept, each other UTF-16 unit as \\uXXXX."""
    out = []
    data = text.encode("utf-16-le", "surrogatepass")
    for i in range(0, len(data), 2):
        unit = data[i] | (data[i + 1] << 8)
        if unit == 0x5C:
            out.append("\\\\")
        elif unit == 0x0A:
            out.append("\\n")
        elif unit == 0x0D:
            out.append("\\r")
        elif unit == 0x09:
            out.append("\\t")
        elif 0x20 <= unit < 0x7F:
            out.append(chr(unit))
        else:
            out.append("\\u%04x" % unit)
    return "".join(out)


def unescape(text):
    """Back to UTF-16 units, joined where they pair (lone surrogates stay)."""
    units = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "u":
                units.append(int(text[i + 2:i + 6], 16))
                i += 6
                continue
            units.append({"n": 10, "r": 13, "t": 9}.get(n, ord(n)))
            i += 2
            continue
        units.append(ord(c))
        i += 1
    data = b"".join(u.to_bytes(2, "little") for u in units)
    return data.decode("utf-16-le", "surrogatepass")


# --- results ---------------------------------------------------------------

@dataclasses.dataclass
class Call:
    ms: float
    name: str
    args: str


@dataclasses.dataclass
class Result:
    scenario: "Scenario"
    status: int
    stdout: str
    stderr: str
    calls: list
    windows: list
    page: str
    case_dir: str
    elapsed: float
    lifetime: float = None   # ms from process creation to exit, as the launcher measured it

    def named(self, name):
        return [c for c in self.calls if c.name == name]

    def first(self, name):
        found = self.named(name)
        return found[0] if found else None

    def index(self, name, start=0):
        for i in range(start, len(self.calls)):
            if self.calls[i].name == name:
                return i
        return -1

    def names(self):
        return [c.name for c in self.calls]

    def probe(self, key):
        call = self.first("probe " + key)
        return call.args if call else None

    def diagnostics(self):
        """The texts of the program's diagnostic lines, date and time checked."""
        texts = []
        for line in self.stderr.splitlines():
            match = DIAGNOSTIC.match(line)
            if match:
                texts.append(match.group(7))
        return texts

    def message_boxes(self):
        return [w for w in self.windows if w.get("event") == "messagebox"]

    def shown(self, window_class):
        return [w for w in self.windows if w.get("event") == "shown" and w.get("class") == window_class]

    def describe(self):
        lines = ["scenario %s: status %s in %.1f s" % (self.scenario.name, self.status, self.elapsed)]
        lines.append("stderr: " + self.stderr.strip()[-2000:])
        lines.append("calls:")
        lines += ["  %8.1f %s %s" % (c.ms, c.name, c.args[:200]) for c in self.calls[-80:]]
        lines.append("windows: " + json.dumps(self.windows)[:2000])
        return "\n".join(lines)


# --- scenarios -------------------------------------------------------------

@dataclasses.dataclass
class Scenario:
    name: str
    script: list = dataclasses.field(default_factory=list)
    loader: bool = True            # the stand-in WebView2Loader.dll beside the exe
    prefix: str = "bare"           # "bare": no runtime installed; "runtime": the stand-in installed
    local_app_data: object = DEFAULT   # DEFAULT: a folder of the case; None: unset
    press_ok: bool = False         # answer a message box with OK
    ok_delay: int = 0              # ms the box stays up before OK
    close_after: object = 400      # ms after the navigation at which the stand-in closes the window
    timeout: float = 20.0
    setup: object = None           # setup(case_dir) before the start
    exclusive: bool = False        # run alone, after the parallel batch (timings)
    small_screen: bool = False     # on a 1366x768 screen (a prefix of its own: Wine takes the
                                   # screen size from the display its desktop first started on)
    voice_spy: bool = False        # the recording winmm.dll instead of Wine's (runtime prefix only)
    current_folder: str = None     # a folder of the case to start the client in (default: the exe's)
    environment: dict = dataclasses.field(default_factory=dict)  # NAME: value ("{case}" for the case's
                                                                  # folder) or None to unset

    def prefix_name(self):
        return "small" if self.small_screen else self.prefix

    def script_text(self):
        lines = list(self.script)
        if self.close_after is not None:
            lines.append("at navigate+%d close" % self.close_after)
        return "\n".join(lines) + "\n"


REGISTRY = {}
RESULTS = {}
REPORTS = []  # callables giving lines printed after the tests (timings)
_results_lock = threading.Lock()


def scenario(name, **fields):
    if name in REGISTRY:
        raise ValueError("scenario declared twice: " + name)
    REGISTRY[name] = Scenario(name=name, **fields)
    return REGISTRY[name]


def result(name):
    with _results_lock:
        if name in RESULTS:
            return RESULTS[name]
    if CONTEXT is None:
        raise RuntimeError("the harness is not set up")
    return CONTEXT.run(REGISTRY[name])


# --- Wine, prefixes and screens -----------------------------------------------

class Context:
    def __init__(self, build, jobs):
        self.build = os.path.abspath(build)
        self.jobs = jobs
        self.prefixes = {
            "bare": os.path.join(self.build, "wineprefix"),
            "runtime": os.path.join(self.build, "wineprefix-runtime"),
            "small": os.path.join(self.build, "wineprefix-small-screen"),
        }
        self.small_display = None
        self.first_display = None
        self.exe = os.path.join(self.build, "KorvaneClient.exe")
        self.launcher = os.path.join(self.build, "tests", "wine", "launcher", "launch.exe")
        self.standin = os.path.join(self.build, "tests", "wine", "standin", "WebView2Loader.dll")
        self.runtime_dll = os.path.join(self.build, "tests", "wine", "standin", "EmbeddedBrowserWebView.dll")
        self.winmm_spy = os.path.join(self.build, "tests", "wine", "standin", "winmm.dll")
        self.displays = queue.Queue()
        self.servers = []
        self.keepers = []   # idle programs that keep each prefix's desktop running

    def wine_env(self, prefix, display=None):
        env = dict(os.environ)
        env.update(WINEPREFIX=self.prefixes[prefix], WINEDLLOVERRIDES="mscoree,mshtml=", WINEDEBUG="-all",
                   LANG="C.UTF-8", LC_ALL="C.UTF-8")
        if display is not None:
            env["DISPLAY"] = display
        return env

    def case_env(self, scenario, display):
        env = self.wine_env(scenario.prefix_name(), display)
        if scenario.voice_spy:
            # Wine takes DLL overrides from the environment it starts with, not from
            # the block a Windows parent hands its child.
            assert scenario.prefix == "runtime", "the recording winmm.dll is in the runtime prefix only"
            env["WINEDLLOVERRIDES"] += ";winmm=n"
        return env

    def wine(self, prefix, args, timeout=120, display=None, **kwargs):
        return subprocess.run(["wine"] + args, env=self.wine_env(prefix, display), timeout=timeout,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)

    # Prefixes: made once, kept in the build folder.
    def ensure_prefix(self, prefix):
        path = self.prefixes[prefix]
        if not os.path.exists(os.path.join(path, "system.reg")):
            env = self.wine_env(prefix, self.small_display if prefix == "small" else self.first_display)
            subprocess.run(["wineboot", "-i"], env=env, timeout=300, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=env, timeout=120)
            self.wine(prefix, ["reg", "add", "HKCU\\Software\\Wine\\WineDbg", "/v", "ShowCrashDialog",
                               "/t", "REG_DWORD", "/d", "0", "/f"])
            if prefix == "runtime":
                self.wine(prefix, ["reg", "add",
                                   "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\" + RUNTIME_GUID,
                                   "/v", "pv", "/t", "REG_SZ", "/d", RUNTIME_VERSION, "/f"])
            subprocess.run(["wineserver", "-w"], env=env, timeout=120)
        if prefix == "runtime":
            # The installed stand-in is refreshed on every run.
            folder = self.unix_path(prefix, RUNTIME_FOLDER)
            os.makedirs(os.path.join(folder, "EBWebView", "x64"), exist_ok=True)
            open(os.path.join(folder, "msedgewebview2.exe"), "wb").close()
            shutil.copyfile(self.runtime_dll, os.path.join(folder, "EBWebView", "x64", "EmbeddedBrowserWebView.dll"))
            # In the system folder, where the client looks for winmm.dll. Wine keeps using its
            # own winmm unless a case's DLL override asks for this one.
            shutil.copyfile(self.winmm_spy, self.unix_path(prefix, "C:\\windows\\system32\\winmm.dll"))
        cases = self.unix_path(prefix, "C:\\korvane-cases")
        remove_tree(cases)
        os.makedirs(cases)

    def system_message(self, code):
        """The system's message text for an HRESULT, as FormatMessageW gives it under this Wine."""
        done = self.wine("bare", [self.launcher, "--message", "0x%08x" % code], timeout=60,
                         stdin=subprocess.DEVNULL)
        return done.stdout.decode("utf-8", "replace").strip()

    def unix_path(self, prefix, windows_path):
        assert windows_path[:3].upper() == "C:\\"
        return os.path.join(self.prefixes[prefix], "drive_c", *windows_path[3:].split("\\"))

    def start_servers(self):
        # A persistent server, and Wine's own services started once with no
        # output of ours to hold on to.
        for prefix in self.prefixes:
            subprocess.run(["wineserver", "-p"], env=self.wine_env(prefix), timeout=60)
        display = self.displays.get()
        try:
            for prefix in self.prefixes:
                screen = self.small_display if prefix == "small" else display
                subprocess.run(["wine", "cmd", "/c", "exit"], env=self.wine_env(prefix, screen), timeout=120,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                self.keep_desktop(prefix, screen)
        finally:
            self.displays.put(display)

    def keep_desktop(self, prefix, display):
        """Wine starts the desktop (explorer.exe) for the first program that needs a window and
        ends it once no program runs. Started for every program on a loaded machine, it could
        take longer than Wine waits for it, and that program's first window failed. So one idle
        program keeps the prefix's desktop for the whole run, and the launcher, which lists
        windows, has it made now, while nothing else runs."""
        keeper = subprocess.Popen(["wine", "cmd"], env=self.wine_env(prefix, display), stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.keepers.append(keeper)
        log = os.path.join(self.prefixes[prefix], "desktop-warm-up.log")
        subprocess.run(["wine", self.launcher, "--windows", log, "--timeout", "10000", "--", "C:\\windows\\system32\\cmd.exe", "/c", "exit"],
                       env=self.wine_env(prefix, display), timeout=120, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop_servers(self):
        for keeper in self.keepers:
            keeper.stdin.close()
        for keeper in self.keepers:
            try:
                keeper.wait(timeout=10)
            except subprocess.TimeoutExpired:
                keeper.kill()
                keeper.wait()
        self.keepers = []
        for prefix in self.prefixes:
            subprocess.run(["wineserver", "-k"], env=self.wine_env(prefix), timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def start_displays(self, count):
        for _ in range(count):
            self.displays.put(self.start_display("1920x1080"))
        self.first_display = self.displays.queue[0]
        self.small_display = self.start_display("1366x768")

    def start_display(self, size):
        """An Xvfb on a free display number (Xvfb picks it and tells through the pipe)."""
        read, write = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", size + "x24",
                                   "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            server.kill()
            raise RuntimeError("Xvfb did not start")
        self.servers.append(server)
        return ":" + number.decode().strip()

    def stop_displays(self):
        for server in self.servers:
            server.terminate()
        for server in self.servers:
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()

    # One start of the client.
    def run(self, scenario):
        display = self.small_display if scenario.small_screen else self.displays.get()
        try:
            outcome = self._run(scenario, display)
            for _ in range(LAUNCH_RETRIES):
                if not never_created(outcome):
                    break
                note_retry(scenario.name)
                outcome = self._run(scenario, display)
        except Exception:  # one broken case must not stop the others
            outcome = self.broken(scenario)
        finally:
            if not scenario.small_screen:
                self.displays.put(display)
        with _results_lock:
            RESULTS[scenario.name] = outcome
        return outcome

    def broken(self, scenario):
        outcome = Result(scenario, -2, "", "harness: " + traceback.format_exc(), [], [], None, "", 0.0)
        with _results_lock:
            RESULTS[scenario.name] = outcome
        return outcome

    def _run(self, scenario, display):
        case_windows = "C:\\korvane-cases\\" + scenario.name
        case_dir = self.unix_path(scenario.prefix_name(), case_windows)
        remove_tree(case_dir)
        os.makedirs(case_dir)
        shutil.copyfile(self.exe, os.path.join(case_dir, "KorvaneClient.exe"))
        if scenario.loader:
            shutil.copyfile(self.standin, os.path.join(case_dir, "WebView2Loader.dll"))
        with open(os.path.join(case_dir, "script.txt"), "w", encoding="utf-8") as f:
            f.write(scenario.script_text())
        if scenario.setup:
            scenario.setup(case_dir)

        args = [self.launcher, "--timeout", str(int(scenario.timeout * 1000)),
                "--windows", case_windows + "\\windows.log"]
        if scenario.press_ok:
            args += ["--press-ok", "--ok-delay", str(scenario.ok_delay)]
        if scenario.local_app_data is DEFAULT:
            os.makedirs(os.path.join(case_dir, "Local"), exist_ok=True)
            args += ["--set", "LocalAppData=" + case_windows + "\\Local"]
        elif scenario.local_app_data is None:
            args += ["--unset", "LocalAppData"]
        else:
            value = scenario.local_app_data.replace("{case}", case_windows)
            if len(value) < 1000:
                args += ["--set", "LocalAppData=" + value]
            else:   # longer than a command line may carry
                with open(os.path.join(case_dir, "local-app-data.txt"), "w", encoding="utf-8") as f:
                    f.write(value)
                args += ["--set-from", "LocalAppData=" + case_windows + "\\local-app-data.txt"]
        for name, value in scenario.environment.items():
            if value is None:
                args += ["--unset", name]
            else:
                args += ["--set", name + "=" + value.replace("{case}", case_windows)]
        args += ["--set", "KORVANE_STANDIN_LOG=" + case_windows + "\\standin.log",
                 "--set", "KORVANE_STANDIN_SCRIPT=" + case_windows + "\\script.txt",
                 "--", case_windows + "\\KorvaneClient.exe"]

        # Files, not pipes: a Wine service started on the way would hold a pipe open.
        started = time.monotonic()
        current = case_dir
        if scenario.current_folder:
            current = os.path.join(case_dir, scenario.current_folder)
            os.makedirs(current, exist_ok=True)
        out_path, err_path = os.path.join(case_dir, "stdout.txt"), os.path.join(case_dir, "stderr.txt")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            try:
                subprocess.run(["wine"] + args, env=self.case_env(scenario, display), cwd=current,
                               timeout=scenario.timeout + 30, stdout=out, stderr=err, stdin=subprocess.DEVNULL)
                late = ""
            except subprocess.TimeoutExpired:
                late = "\nharness: wine did not return\n"
        elapsed = time.monotonic() - started
        stdout = (read_text(out_path) or "") + late
        stderr = read_text(err_path) or ""

        match = re.search(r"exit status (\d+)", stdout)
        status = int(match.group(1)) if match else -1
        match = re.search(r"lifetime ([\d.]+) ms", stdout)
        lifetime = float(match.group(1)) if match else None
        return Result(scenario, status, stdout, stderr, read_calls(os.path.join(case_dir, "standin.log")),
                      read_windows(os.path.join(case_dir, "windows.log")),
                      read_text(os.path.join(case_dir, "standin.log.page.html")), case_dir, elapsed, lifetime)


# Now and then Wine fails to create a process at all: CreateProcessW gives
# ERROR_INTERNAL_ERROR and the child never ran a line of its own (seen once in
# some hundreds of suite runs, on a loaded machine). That says nothing about the
# client, so such a start is made again, and the report after the tests names it.
LAUNCH_RETRIES = 2
ERROR_INTERNAL_ERROR = 1359
RETRIED = []


def never_created(outcome):
    return outcome.status == -1 and re.search(
        r"^launch\.exe: cannot start .*: error %d$" % ERROR_INTERNAL_ERROR, outcome.stderr, re.M) is not None


def note_retry(name):
    with _results_lock:
        RETRIED.append(name)


def retry_lines():
    if not RETRIED:
        return []
    return ["wine: started again after Wine could not create the process (error %d): %s"
            % (ERROR_INTERNAL_ERROR, ", ".join(RETRIED))]


REPORTS.append(retry_lines)


def remove_tree(path):
    """Removes a folder of any depth (shutil.rmtree recurses once per level and
    gives up on the thousands of levels a case may leave)."""
    subprocess.run(["rm", "-rf", "--", path], check=False)


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            return f.read()
    except FileNotFoundError:
        return None


def read_calls(path):
    calls = []
    for line in (read_text(path) or "").splitlines():
        parts = line.split("\t", 2)
        if len(parts) == 3:
            calls.append(Call(float(parts[0]), parts[1], parts[2]))
    return calls


def read_windows(path):
    windows = []
    for line in (read_text(path) or "").splitlines():
        try:
            windows.append(json.loads(line))
        except ValueError:
            windows.append({"event": "unreadable", "line": line})
    return windows


CONTEXT = None


def set_up(build, jobs):
    global CONTEXT
    CONTEXT = Context(build, jobs)
    for path in (CONTEXT.exe, CONTEXT.launcher, CONTEXT.standin, CONTEXT.runtime_dll):
        if not os.path.exists(path):
            raise RuntimeError("missing " + path + " (build the win64 preset first)")
    CONTEXT.start_displays(jobs)
    with concurrent.futures.ThreadPoolExecutor(len(CONTEXT.prefixes)) as pool:
        list(pool.map(CONTEXT.ensure_prefix, CONTEXT.prefixes))
    CONTEXT.start_servers()
    return CONTEXT


def tear_down():
    if CONTEXT is not None:
        CONTEXT.stop_servers()
        CONTEXT.stop_displays()


def run_scenarios():
    """Runs every declared scenario: the parallel ones first, then the exclusive ones alone."""
    parallel = [s for s in REGISTRY.values() if not s.exclusive]
    alone = [s for s in REGISTRY.values() if s.exclusive]
    with concurrent.futures.ThreadPoolExecutor(CONTEXT.jobs) as pool:
        list(pool.map(CONTEXT.run, parallel))
    for s in alone:
        CONTEXT.run(s)


def median(values):
    return statistics.median(values) if values else float("nan")
