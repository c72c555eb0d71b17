"""The main window as the X server sees it, closing it, and starting without a display."""

import os
import struct
import unittest
import zlib

import harness
from waiting import wait_until
from harness import Case, Run
from local_site import SITE_PORT, page
from site_asks import answer, wait_for_dialog

# The icon images compiled into the client, by edge length.
ICON_FOLDER = os.path.join(harness.ROOT, "client", "resources")
ICON_SIZES = sorted(int(name[5:-4]) for name in os.listdir(ICON_FOLDER)
                    if name.startswith("icon-") and name.endswith(".png"))

PMinSize = 1 << 4


def png_pixels(path):
    """The RGBA pixels of one of our icon PNGs (8-bit RGBA, not interlaced), as rows of bytes."""
    with open(path, "rb") as source:
        data = source.read()
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 6), path
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, rows, previous, stride = zlib.decompress(idat), [], bytearray(width * 4), width * 4
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, corner = previous[i], previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, b"".join(rows)


def icons(cardinals):
    """_NET_WM_ICON split into {size: ARGB cardinals}."""
    found, at = {}, 0
    while at + 2 <= len(cardinals):
        width, height = cardinals[at], cardinals[at + 1]
        found[(width, height)] = cardinals[at + 2:at + 2 + width * height]
        at += 2 + width * height
    return found


class Window(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_ = Run(Case("window"), "window")
        screen = harness.CONTEXT.screen
        try:
            cls.window = cls.run_.wait_for_window()
            cls.title = screen.text_property(cls.window, "_NET_WM_NAME")
            cls.old_title = screen.text_property(cls.window, "WM_NAME")
            cls.wm_class = screen.text_property(cls.window, "WM_CLASS")
            cls.icon = screen.cardinals(cls.window, "_NET_WM_ICON")
            cls.rectangle = cls.run_.rectangle()
            # Once the intro shows, start-up is over: the size limits are set, and
            # the page's own title has not replaced the window's.
            harness.wait_for_intro(cls.run_)
            cls.hints = screen.cardinals(cls.window, "WM_NORMAL_HINTS")
            cls.title_later = screen.text_property(cls.window, "_NET_WM_NAME")
        finally:
            cls.status = cls.run_.close()

    def test_title_and_class(self):
        self.assertEqual(self.title, "Korvane Client")
        self.assertEqual(self.old_title, "Korvane Client")
        self.assertEqual(self.title_later, "Korvane Client", "the page's own title must not replace it")
        self.assertEqual(self.wm_class, "korvane-client\0korvane-client\0")

    def test_1280_by_850_centred_on_1920_by_1080(self):
        self.assertEqual(self.rectangle, (320, 115, 1280, 850))

    def test_minimum_size_1024_by_700(self):
        self.assertIsNotNone(self.hints, "no WM_NORMAL_HINTS")
        flags, min_width, min_height = self.hints[0], self.hints[5], self.hints[6]
        self.assertTrue(flags & PMinSize, hex(flags))
        self.assertEqual((min_width, min_height), (1024, 700))

    def test_icon_holds_the_embedded_images(self):
        self.assertIsNotNone(self.icon, "no _NET_WM_ICON")
        found = icons(self.icon)
        self.assertEqual(sorted(found), [(s, s) for s in ICON_SIZES])
        for size in ICON_SIZES:
            width, height, rgba = png_pixels(os.path.join(ICON_FOLDER, "icon-%d.png" % size))
            wanted = [(rgba[i + 3] << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]
                      for i in range(0, len(rgba), 4)]
            # A fully transparent pixel may carry any colour; every other one must be the image's.
            got = found[(size, size)]
            mismatched = sum(1 for a, b in zip(got, wanted) if abs((a >> 24) - (b >> 24)) > 1 or
                             (b >> 24 and any(abs(((a >> s) & 255) - ((b >> s) & 255)) > 2 for s in (0, 8, 16))))
            self.assertEqual(mismatched, 0, "icon %d differs from icon-%d.png" % (size, size))

    def test_closing_the_window_ends_with_status_0(self):
        self.assertEqual(self.status, 0, self.run_.describe())
        self.assertEqual(self.run_.diagnostics(), [])


# The site's page listens for its own context-menu event and asks for a permission.
SETTINGS_HOME = page("""
addEventListener('contextmenu', (e) => report('contextmenu', { button: e.button }));
let keys = 0;
addEventListener('keydown', (e) => report('key', { n: ++keys, key: e.key, ctrl: e.ctrlKey, shift: e.shiftKey }));
navigator.geolocation.getCurrentPosition(() => report('geolocation', { answer: 'granted' }),
  (e) => report('geolocation', { answer: e.code === e.PERMISSION_DENIED ? 'denied' : 'error ' + e.code }));
report('home', {});
""")


def all_keys_to(reports, last):
    """The page's key reports in its own order up to `last`, once every one
    before it has come in (each report is a request of its own); else None."""
    ends = [r["n"] for r in reports if r["key"] == last]
    if not ends:
        return None
    upto = sorted((r for r in reports if r["n"] <= ends[0]), key=lambda r: r["n"])
    return upto if len(upto) == ends[0] else None


class EngineSettings(unittest.TestCase):
    """A right-click opens no browser menu (the page still hears it); the
    developer tools' keys open nothing; a permission request is asked, not
    answered by WebKit's default (test_permissions.py has the rest)."""

    def test_no_menu_no_developer_tools_and_permissions_asked(self):
        site = harness.CONTEXT.site
        site.serve({"/": SETTINGS_HOME})
        screen = harness.CONTEXT.screen
        case = Case("menu")
        probe = harness.SettingsProbe(case)
        run = Run(case, "menu", **probe.env)
        try:
            self.assertTrue(harness.open_site(run), run.describe())
            dialog = wait_for_dialog(run)
            self.assertIsNotNone(dialog, "the request was not asked; " + run.describe())
            self.assertTrue(answer(run, dialog, "Escape"))
            answers = {"geolocation": site.wait_for("geolocation", 10)}
            before = screen.viewable_windows()
            left, top, width, height = run.rectangle()
            screen.xdotool("mousemove", str(left + width // 2), str(top + height // 2))
            screen.xdotool("click", "3")
            self.assertTrue(site.wait_for("contextmenu", 5), "the page did not hear the right-click")
            for keys in ("F12", "ctrl+shift+i", "ctrl+shift+c", "x"):
                screen.xdotool("key", keys)
            # The keys arrive in order: once the page has the last one, the
            # view has handled the others, and an inspector would have taken
            # them for itself and started its own web process.
            keys = wait_until(lambda: all_keys_to(site.got("key"), "x"), 15)
            after = screen.viewable_windows()
            web_processes = [name for _, name in run.process_tree() if name.startswith("WebKitWebProces")]
            on_site = "http://127.0.0.1:%d/" % SITE_PORT
            site_loaded = wait_until(lambda: [r for r in probe.loads() if r["uri"].startswith(on_site)], 15)
        finally:
            status = run.close()
        self.assertTrue(keys, "the page never had the last key; " + run.describe())
        pressed = [(k["key"].lower(), k["ctrl"], k["shift"]) for k in keys if k["key"] not in ("Control", "Shift")]
        self.assertEqual(pressed, [("f12", False, False), ("i", True, True), ("c", True, True), ("x", False, False)],
                         "the developer tools' keys did not all reach the page")
        self.assertEqual(len(web_processes), 1, "an inspector started: %s" % web_processes)
        # What the engine itself holds for the view, intro and site alike.
        self.assertTrue(site_loaded, "the probe saw no load of the site: %s; %s" % (probe.loads(), run.describe()))
        loads = probe.loads()
        self.assertEqual([(r["uri"], r["developer-extras"]) for r in loads], [(r["uri"], 0) for r in loads],
                         "the developer tools are on")
        self.assertEqual(after, before, "a window opened")
        self.assertEqual({kind: [r["answer"] for r in found] for kind, found in answers.items()},
                         {"geolocation": ["denied"]})
        self.assertEqual(status, 0, run.describe())


def unused_display():
    number = next(n for n in range(900, 1000) if not os.path.exists("/tmp/.X%d-lock" % n) and
                  not os.path.exists("/tmp/.X11-unix/X%d" % n))
    return ":%d" % number


class NoDisplay(unittest.TestCase):
    def test_one_clear_line_and_a_failure_status(self):
        for name, changes in [("unset", {"DISPLAY": None}), ("no server there", {"DISPLAY": unused_display()})]:
            with self.subTest(name):
                run = Run(Case("nodisplay"), "nodisplay", **changes)
                status = run.wait(20)
                lines = [line for line in run.stderr().splitlines() if line.strip()]
                self.assertEqual(status, 1, run.describe())
                self.assertEqual(len(lines), 1, run.describe())
                self.assertIn("display", lines[0].lower())


if __name__ == "__main__":
    unittest.main()
