"""What the tests of sites' permission requests share: reaching the site past
the intro, and the client's permission dialogs as the X server sees them."""

import os
import time

import harness
from waiting import wait_until


def open_site(run, kind="home", timeout=30):
    """Past the intro to the site (Tab and Enter on the link, or else its
    timer); the page's first report of `kind`, or None."""
    site = harness.CONTEXT.site
    run.wait_for_window()
    if harness.wait_for_intro(run, 20):
        run.screen.xdotool("key", "Tab")
        time.sleep(0.2)
        run.screen.xdotool("key", "Return")
    found = site.wait_for(kind, timeout)
    return found[0] if found else None


def dialogs(run):
    """The client's other top-level windows, as (window, title, transient for)."""
    screen = run.screen
    found = []
    for window in screen.windows_of(run.pid):
        if window.id == run.window.id:
            continue
        try:
            title = screen.text_property(window, "_NET_WM_NAME")
            parent = window.get_full_property(screen.atom("WM_TRANSIENT_FOR"), 0)
        except Exception:  # gone while we looked
            continue
        found.append((window, title, parent.value[0] if parent else None))
    return found


def wait_for_dialog(run, timeout=30, not_these=()):
    """The first dialog that is not one of `not_these` (window ids), or None."""
    def new_one():
        fresh = [d for d in dialogs(run) if d[0].id not in not_these]
        return fresh[0] if fresh else None
    return wait_until(new_one, timeout, 0.05)


def answer(run, dialog, keys, timeout=20):
    """Presses keys in the dialog; True once it is gone."""
    run.screen.xdotool("key", keys)
    return wait_until(lambda: all(d[0].id != dialog[0].id for d in dialogs(run)), timeout, 0.05) is not None


def answers_file(case):
    return os.path.join(case.data, "korvane-client", "profile", "permissions.txt")


def answer_lines(case):
    try:
        with open(answers_file(case), encoding="utf-8") as source:
            return [line for line in source.read().splitlines() if line and not line.startswith("#")]
    except FileNotFoundError:
        return []


def click_page(run):
    """A click in the middle of the page: WebKit lets a page ask for
    notifications only while it handles the user's click or key."""
    left, top, width, height = run.rectangle()
    run.screen.xdotool("mousemove", str(left + width // 2), str(top + height // 2))
    run.screen.xdotool("click", "1")
