"""Starts the installed client on an X server of its own with an empty HOME,
and checks what a user sees: the window the desktop entry names, and the intro
in it. Then closes the window as a window manager would.

    /usr/bin/python3 tests/package/run_window.py PROGRAM DESKTOP_FILE SCREENSHOT

Prints one "ok: ..." or "FAILED: ..." line per check; exits 1 when any failed.
"""

import configparser
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "linux"))
import search_order  # noqa: E402
import x_intro  # noqa: E402
from processes import environment_variable, process_tree  # noqa: E402

failures = 0


def check(passed, what, detail=""):
    global failures
    if passed:
        print("ok: %s" % what)
    else:
        failures += 1
        print("FAILED: %s%s" % (what, (": " + detail) if detail else ""))
    return passed


def desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    return entry["Desktop Entry"]


def check_engine_preload(program, pid):
    """WebKit's web and network processes, running the intro, and the sandbox
    that started the web process got the program's first libraries in
    LD_PRELOAD, and each defines no symbol another library of theirs defines."""
    names = ("WebKitWebProces", "WebKitNetworkPr", "bwrap")
    engine = [(p, n) for p, n in process_tree(pid) if n in names]
    check({n for _, n in engine} == set(names),
          "the intro runs in WebKit's web and network processes and its sandbox", str(process_tree(pid)))
    for engine_pid, engine_name in engine:
        preload = environment_variable(engine_pid, "LD_PRELOAD")
        problems = search_order.engine_preload_faults(program, engine_pid, preload)
        check(not problems, "%s is given the program's first libraries, and they take no symbol's place there"
              % engine_name, "; ".join(problems[:5]))


def main():
    program, desktop_file, screenshot = sys.argv[1:4]
    entry = desktop_entry(desktop_file)
    wm_class = entry.get("StartupWMClass")
    check(entry.get("Exec", "").split()[0] in (program, os.path.basename(program)),
          "the desktop entry starts %s" % program, entry.get("Exec", ""))

    server, name = x_intro.start_server()
    home = tempfile.mkdtemp(prefix="korvane-package-home-")
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env.update(DISPLAY=name, HOME=home)
    process = None
    errors = tempfile.TemporaryFile()
    try:
        watch = x_intro.Watch(name)
        start = time.monotonic()
        process = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=errors, start_new_session=True)
        window, _ = watch.wait_mapped(start + 30)
        if not check(window is not None, "a window is mapped within 30 s"):
            return
        classes = x_intro.wm_class(window)
        check(classes == (wm_class, wm_class), "WM_CLASS is the desktop entry's StartupWMClass (%s)" % wm_class,
              str(classes))
        window_title = x_intro.title(watch.display, window)
        check(window_title == "Korvane Client", "the title is \"Korvane Client\"", repr(window_title))

        logo = watch.wait_logo(window, start + 30)
        if check(logo is not None, "the intro's logo shows within 30 s"):
            x, y, width, height = watch.geometry(window)
            corners = [watch.pixels(x + dx, y + dy, 1, 1)[0][0]
                       for dx, dy in ((8, 8), (width - 9, 8), (8, height - 9), (width - 9, height - 9))]
            check(all(x_intro.close_enough(c, x_intro.INTRO_BACKGROUND, 12) for c in corners),
                  "the intro's background colour fills the window's corners", str(corners))
            subprocess.run(["import", "-display", name, "-window", "root", "-crop",
                            "%dx%d+%d+%d" % (width, height, x, y), screenshot],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
            check_engine_preload(program, process.pid)

        watch.ask_to_close(window)
        try:
            status = process.wait(timeout=15)
            check(status == 0, "closing the window ends the program with status 0", "status %d" % status)
        except subprocess.TimeoutExpired:
            check(False, "closing the window ends the program within 15 s")
    finally:
        if process is not None and process.poll() is None:
            os.killpg(process.pid, 9)
            process.wait()
        server.terminate()
        server.wait(timeout=10)
        subprocess.run(["rm", "-rf", home])
        if failures:
            errors.seek(0)
            print("the program's standard error:\n" + errors.read().decode("utf-8", "replace")[-2000:])
        errors.close()


if __name__ == "__main__":
    main()
    sys.exit(1 if failures else 0)
