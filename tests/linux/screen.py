"""The virtual screen: an Xvfb of its own, what the X server knows of the
client's windows, screen grabs, and the user's close request and keys."""

import dataclasses
import os
import random
import struct
import subprocess
import zlib

from Xlib import X, Xatom, display as xdisplay
from Xlib.protocol import event as xevent

SCREEN = (1920, 1080)


def start_xvfb():
    """Starts Xvfb on a display number with neither a lock file nor a socket
    in /tmp/.X11-unix, and returns (process, ":N").

    Xvfb's own choice takes the lowest number without a lock file; a server in
    another mount namespace may have its socket at that path, and WebKit's
    sandboxed web process (no network, so no abstract socket) would reach it
    instead of ours.
    """
    for _ in range(20):
        number = random.randrange(300, 3000)
        if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
            continue
        read_end, write_end = os.pipe()
        process = subprocess.Popen(
            ["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN,
             "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end, "rb") as reader:
            ready = reader.readline().strip()
        if ready:
            return process, ":" + ready.decode()
        process.wait()   # the number was taken meanwhile
    raise RuntimeError("Xvfb did not start")


class Screen:
    """An Xvfb of 1920 x 1080 x 24 and a connection to it."""

    def __init__(self):
        self.process, self.name = start_xvfb()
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

    def viewable_windows(self):
        """The ids of every viewable top-level window on the screen (popups included)."""
        found = []
        for window in self.root.query_tree().children:
            try:
                if window.get_attributes().map_state == X.IsViewable:
                    found.append(window.id)
            except Exception:  # a window gone while we looked
                continue
        return sorted(found)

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

    def part(self, x, y, width, height):
        rows = [self.data[((y + row) * self.width + x) * 4:((y + row) * self.width + x + width) * 4]
                for row in range(height)]
        return Image(width, height, b"".join(rows))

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
