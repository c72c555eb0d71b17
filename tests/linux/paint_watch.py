"""When the intro's logo came onto the screen, bounded both ways: the last
screen grab that did not show it (from the moment it was asked for) and the
first that did (to the moment it came back). The X server takes each grab at
one instant between the two, so the paint lies between those bounds however
slow the machine is."""

import time

import harness


class PaintTime:
    def __init__(self, not_yet, shown):
        self.not_yet = not_yet  # monotonic time the last grab without the logo was asked for (or None)
        self.shown = shown      # monotonic time the first grab with the logo came back

    def __repr__(self):
        return "PaintTime(%.3f, %.3f)" % (self.not_yet or 0, self.shown)


def wait_for_logo(run, timeout=30, step=0.005):
    """The PaintTime of the logo in `run`'s window, or None at the limit."""
    deadline = time.monotonic() + timeout
    not_yet = None
    while time.monotonic() < deadline:
        asked = time.monotonic()
        shows = harness.logo_shows(run.grab(*harness.LOGO_BOX))
        if shows:
            return PaintTime(not_yet, time.monotonic())
        not_yet = asked
        time.sleep(step)
    return None


# The intro's link, "Hemen aç", at 1280 x 850 (window coordinates), with the
# 9 px it rises while it fades in; its text is white, brighter than anything
# behind it. The page reveals it 3000 ms after its animations start.
LINK_BOX = (600, 580, 80, 44)
LINK_REVEAL_MS = 3000
BRIGHTER_BY = 30


def brightest_red(image):
    return max(image.data[i + 2] for i in range(0, len(image.data), 4))  # blue, green, red, unused


def wait_for_link(run, timeout=30, step=0.005):
    """The PaintTime of the intro's link beginning to show (its red brighter
    than before by BRIGHTER_BY), or None at the limit. Call while it is still
    hidden: the first grab is the reference."""
    deadline = time.monotonic() + timeout
    asked = time.monotonic()
    hidden = brightest_red(run.grab(*LINK_BOX))
    not_yet = asked
    while time.monotonic() < deadline:
        asked = time.monotonic()
        if brightest_red(run.grab(*LINK_BOX)) >= hidden + BRIGHTER_BY:
            return PaintTime(not_yet, time.monotonic())
        not_yet = asked
        time.sleep(step)
    return None
