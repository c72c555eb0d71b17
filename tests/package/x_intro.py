"""Watching a program's window on a private X server: when it is mapped, and
when the intro page's logo shows in it. Used by tests/package/run_window.py
and by the Linux benchmarks (bench/linux.py).

Needs python-xlib (Debian's python3-xlib, so run with /usr/bin/python3).
"""

import os
import select
import sys
import time

from Xlib import X, Xatom, display as xdisplay

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "linux"))
import screen  # noqa: E402  (tests/linux/screen.py)

# The intro page's background, #3a3299.
INTRO_BACKGROUND = (0x3A, 0x32, 0x99)


def start_server():
    """An Xvfb of 1920 x 1080 of our own, on a display number no other server
    uses; returns (process, ":N"). The Linux suite's, shared."""
    return screen.start_xvfb()


def is_logo_colour(red, green, blue):
    """The logo's light blue letter and ribbon; never the page's violet
    background or glow, the theme's grey before the first frame, white, or the
    page's text and button."""
    return blue >= 220 and green >= 160 and blue - red >= 40


def close_enough(colour, expected, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class Watch:
    """Root window events and pixels of one X server."""

    def __init__(self, display_name):
        self.display = xdisplay.Display(display_name)
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()
        self.delete_atom = self.display.intern_atom("WM_DELETE_WINDOW")
        self.protocols_atom = self.display.intern_atom("WM_PROTOCOLS")

    def close(self):
        self.display.close()

    def wait_mapped(self, deadline, accept=lambda window: True):
        """The first top-level window mapped by then that `accept` takes, with
        the time.monotonic() of its MapNotify; (None, None) at the deadline."""
        while True:
            while self.display.pending_events():
                event = self.display.next_event()
                if event.type == X.MapNotify and not event.override and event.window is not None:
                    seen = time.monotonic()
                    try:
                        if accept(event.window):
                            return event.window, seen
                    except Exception:  # gone again, or not ready to be asked
                        pass
            left = deadline - time.monotonic()
            if left <= 0:
                return None, None
            select.select([self.display.fileno()], [], [], min(left, 0.05))

    def drain(self):
        while self.display.pending_events():
            self.display.next_event()

    def geometry(self, window):
        """(x, y, width, height) of `window` on the screen."""
        g = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return -origin.x, -origin.y, g.width, g.height

    def pixels(self, x, y, width, height):
        """The screen's pixels in a rectangle, as rows of (red, green, blue)."""
        image = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        rows = []
        for row in range(height):
            line = []
            for column in range(width):
                i = (row * width + column) * 4  # BGRX at depth 24
                line.append((data[i + 2], data[i + 1], data[i]))
            rows.append(line)
        return rows

    def logo_shown(self, window):
        """Whether a pixel of the logo shows on the window's middle column."""
        x, y, width, height = self.geometry(window)
        column = self.pixels(x + width // 2, y, 1, height)
        return any(is_logo_colour(*row[0]) for row in column)

    def wait_logo(self, window, deadline, interval=0.002):
        """time.monotonic() when the logo first showed; None at the deadline."""
        while time.monotonic() < deadline:
            self.drain()
            if self.logo_shown(window):
                return time.monotonic()
            time.sleep(interval)
        return None

    def ask_to_close(self, window):
        """What a window manager sends when the user closes the window."""
        from Xlib.protocol import event as xevent
        message = xevent.ClientMessage(window=window, client_type=self.protocols_atom,
                                       data=(32, [self.delete_atom, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=0)
        self.display.flush()


def wm_class(window):
    value = window.get_wm_class()
    return tuple(value) if value else None


def title(d, window):
    """_NET_WM_NAME (UTF-8) when set, else WM_NAME; `d` is the Watch's display."""
    net_name = window.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
    if net_name is not None:
        value = net_name.value
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
    name = window.get_full_property(Xatom.WM_NAME, X.AnyPropertyType)
    if name is None:
        return None
    value = name.value
    return value.decode("latin-1") if isinstance(value, bytes) else str(value)


def window_pid(d, window):
    value = window.get_full_property(d.intern_atom("_NET_WM_PID"), Xatom.CARDINAL)
    return int(value.value[0]) if value is not None and len(value.value) else None
