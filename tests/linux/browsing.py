"""Using the client as a browser: reaching the site, clicking in a window,
and the other windows the client shows (popups, dialogs)."""

import time

import harness
from waiting import wait_until

# A link or button styled to fill the page, so a click in the middle hits it.
FILL = "position:fixed;inset:0;display:block;font-size:40px"


def open_site(test, run, timeout=30):
    """Waits for the window and the intro; then the site's page "/" must report
    "home" and show its white background."""
    run.wait_for_window()
    test.assertTrue(harness.wait_for_intro(run), run.describe())
    test.assertTrue(harness.CONTEXT.site.wait_for("home", timeout), "the site did not load; " + run.describe())
    test.assertTrue(wait_until(lambda: run.grab(4, 4, 1, 1).pixel(0, 0) == (255, 255, 255), timeout, 0.05),
                    "the site's page never showed; " + run.describe())


def click_middle(window):
    screen = harness.CONTEXT.screen
    left, top, width, height = screen.rectangle(window)
    screen.xdotool("mousemove", str(left + width // 2), str(top + height // 2))
    screen.xdotool("click", "1")


def other_windows(run):
    """The client's viewable top-level windows other than the main one."""
    return [w for w in run.screen.windows_of(run.pid) if w.id != run.window.id]


def wait_for_other_window(test, run, timeout=20):
    found = wait_until(lambda: other_windows(run), timeout, 0.05)
    test.assertTrue(found, "no second window of the client; " + run.describe())
    return found[0]


def transient_for(window):
    prop = window.get_full_property(harness.CONTEXT.screen.atom("WM_TRANSIENT_FOR"), 0)
    return None if prop is None else prop.value[0]


def press(window, *keys):
    """Keys to `window`, focused first as a window manager would on the user's click."""
    screen = harness.CONTEXT.screen
    screen.xdotool("windowfocus", "--sync", str(window.id))
    time.sleep(0.2)   # GTK takes the focus change on its next turn
    for key in keys:
        screen.xdotool("key", key)
