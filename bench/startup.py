"""Start-up of the real client under Wine against the stand-in runtime, and of
a trivial GUI program (bench_hello.exe) measured the same way in the same run.

    python3 bench/startup.py EXE_BUILD BENCH_BUILD [RUNS]

EXE_BUILD holds KorvaneClient.exe; BENCH_BUILD the win64 build with
KORVANE_BENCH=ON (bench/bench_hello.exe, bench/startwatch.exe and the stand-in
tests/wine/standin/WebView2Loader.dll). Prints one JSON object with every
run's figures, in milliseconds since the process was created:
  shown        the first top-level window visible (startwatch.exe polls for it)
  request      CreateCoreWebView2EnvironmentWithOptions reached the stand-in
  toNavigate   from the controller completion to NavigateToString
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PREFIX = os.path.join(ROOT, "build", "bench-wineprefix")
CASE = "C:\\korvane-bench"


def wine_env(display):
    env = dict(os.environ)
    env.update(WINEPREFIX=PREFIX, WINEDLLOVERRIDES="mscoree,mshtml=", WINEDEBUG="-all", DISPLAY=display,
               LANG="C.UTF-8", LC_ALL="C.UTF-8")
    return env


def ensure_prefix(env):
    if os.path.exists(os.path.join(PREFIX, "system.reg")):
        return
    subprocess.run(["wineboot", "-i"], env=env, timeout=300, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wine", "reg", "add", "HKCU\\Software\\Wine\\WineDbg", "/v", "ShowCrashDialog", "/t",
                    "REG_DWORD", "/d", "0", "/f"], env=env, timeout=120, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)


def start_display():
    """A virtual screen of our own; returns (server, ":N")."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read, "rb") as pipe:
        number = pipe.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number.decode()


def unix_path(windows_path):
    return os.path.join(PREFIX, "drive_c", *windows_path[3:].split("\\"))


def watch(env, program, extra_env=None):
    """startwatch.exe on `program`; returns the ms at which its window showed."""
    run_env = dict(env)
    run_env.update(extra_env or {})
    # Into files, not pipes: Wine's desktop process, started by the first
    # program, inherits the handles and would hold a pipe open.
    with tempfile.TemporaryFile() as out_file, tempfile.TemporaryFile() as err_file:
        subprocess.run(["wine", unix_path(CASE + "\\startwatch.exe"), "--timeout", "20000", "--", program],
                       env=run_env, timeout=60, stdout=out_file, stderr=err_file, stdin=subprocess.DEVNULL)
        out_file.seek(0)
        err_file.seek(0)
        out = out_file.read().decode("utf-8", "replace")
        err = err_file.read().decode("utf-8", "replace")
    shown = exit_status = None
    for line in out.splitlines():
        words = line.split()
        if len(words) == 2 and words[0] == "shown" and words[1] != "none":
            shown = float(words[1])
        if len(words) == 2 and words[0] == "exit":
            exit_status = int(words[1])
    if shown is None or exit_status != 0:
        raise RuntimeError("%s: %s %s" % (program, out.strip(), err[-500:]))
    return shown


def read_log(path):
    calls = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t", 2)
            if len(parts) >= 2:
                calls.append((float(parts[0]), parts[1]))
    return calls


def first(calls, name):
    return next((ms for ms, call in calls if call == name), None)


def client_run(env, index):
    log = CASE + "\\standin-%d.log" % index
    unix_log = unix_path(log)
    if os.path.exists(unix_log):
        os.remove(unix_log)
    shown = watch(env, CASE + "\\KorvaneClient.exe",
                  {"KORVANE_STANDIN_LOG": log, "KORVANE_STANDIN_SCRIPT": CASE + "\\script.txt"})
    calls = read_log(unix_log)
    request = first(calls, "CreateCoreWebView2EnvironmentWithOptions")
    ready = first(calls, "invoke ControllerCompleted")
    navigate = first(calls, "NavigateToString")
    if None in (request, ready, navigate):
        raise RuntimeError("the stand-in log of run %d lacks a call: %s" % (index, [c for _, c in calls][:40]))
    return {"shown": shown, "request": request, "toNavigate": navigate - ready}


def main():
    exe_build, bench_build = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    server, display = start_display()
    env = wine_env(display)
    try:
        ensure_prefix(env)
        case = unix_path(CASE)
        shutil.rmtree(case, ignore_errors=True)
        os.makedirs(case)
        shutil.copyfile(os.path.join(exe_build, "KorvaneClient.exe"), os.path.join(case, "KorvaneClient.exe"))
        for name, source in (("WebView2Loader.dll", "tests/wine/standin/WebView2Loader.dll"),
                             ("bench_hello.exe", "bench/bench_hello.exe"),
                             ("startwatch.exe", "bench/startwatch.exe")):
            shutil.copyfile(os.path.join(bench_build, *source.split("/")), os.path.join(case, name))
        with open(os.path.join(case, "script.txt"), "w") as f:
            f.write("at navigate+50 close\n")
        subprocess.run(["wineserver", "-p"], env=env, timeout=60)
        # One start of each first: Wine's first start in a prefix is slow.
        watch(env, CASE + "\\bench_hello.exe")
        client_run(env, 0)
        hello, client = [], []
        for index in range(1, runs + 1):
            hello.append(watch(env, CASE + "\\bench_hello.exe"))
            client.append(client_run(env, index))
        print(json.dumps({"runs": runs, "helloShown": hello, "client": client}))
    finally:
        subprocess.run(["wineserver", "-k"], env=env, timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        server.terminate()
        server.wait(timeout=10)


if __name__ == "__main__":
    main()
