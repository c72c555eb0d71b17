"""The browser's keys on the site's pages: reload (with and without the
cache), back and forward by keys and mouse buttons, zoom kept per site across
restarts, the find bar, printing, and a page's own Ctrl+F and Ctrl+P."""

import os
import time
import unittest

import harness
from harness import Case, Run
from local_site import OTHER_PORT, SITE_PORT, STRICT_POLICY, fill_serve_mark, page
from waiting import wait_until

WHITE = (255, 255, 255)
VIEW_WIDTH = 1280

# The page tells how it was loaded; the site keeps each request's Cache-Control.
RELOAD_HOME = page("""
const entry = performance.getEntriesByType('navigation')[0];
report('home', { type: entry ? entry.type : null });
""")

# Two pages of the site; each says where it is whenever it shows, from the b/f cache too.
HISTORY_HOME = page("""
addEventListener('pageshow', () => {
  report('shown', { path: location.pathname, history: history.length });
  if (!sessionStorage.getItem('went')) {
    sessionStorage.setItem('went', '1');
    setTimeout(() => { location.href = '/second'; }, 100);
  }
});
""")
HISTORY_SECOND = page("""
addEventListener('pageshow', () => report('shown', { path: location.pathname, history: history.length }));
""")

# The page's width in CSS pixels follows the zoom: reported at load and whenever it changes.
# Its top left corner is a link to the same page on the other origin.
ZOOM_PAGE = page("""
document.body.insertAdjacentHTML('beforeend', '<a href="http://127.0.0.1:47614/" ' +
  'style="position:fixed;left:0;top:0;width:200px;height:200px;background:#eeeeee">other</a>');
let last = null;
function tell() {
  if (innerWidth === last) return;
  last = innerWidth;
  report('width', { width: innerWidth, ratio: devicePixelRatio, origin: location.origin });
}
tell();
setInterval(tell, 50);
""")

# Three matches of a word; the find bar's current match is the page's selection.
FIND_PAGE = page("""
document.body.insertAdjacentHTML('beforeend',
  '<p id="m1">an apple</p><p>pear</p><p id="m2">Apple pie</p><p id="m3">apple tree</p>');
document.addEventListener('selectionchange', () => {
  const node = document.getSelection().anchorNode;
  const element = node && (node.nodeType === 1 ? node : node.parentElement);
  if (element && element.id) report('selected', { id: element.id, text: String(document.getSelection()) });
});
report('home', {});
""")

# A page that keeps Ctrl+F and Ctrl+P for itself.
OWN_KEYS_PAGE = page("""
addEventListener('keydown', (e) => {
  if (e.ctrlKey && (e.key === 'f' || e.key === 'p')) {
    e.preventDefault();
    report('own-key', { key: e.key });
  }
});
report('home', {});
""")

# Where the find bar shows: the top right corner of the view.
BAR_BOX = (VIEW_WIDTH - 520, 0, 520, 60)


def with_headers(page_, requests):
    """The page, with each request's headers kept in `requests`."""
    def handle(handler):
        requests.append(dict(handler.headers))
        body = fill_serve_mark(page_["body"], harness.CONTEXT.site.generation).encode("utf-8")
        handler.send_response(200)
        handler.send_header("Content-Type", "text/html; charset=utf-8")
        handler.send_header(*STRICT_POLICY)
        handler.send_header("Content-Length", str(len(body)))
        handler.end_headers()
        handler.wfile.write(body)
    return {"handle": handle}


def keys(*names):
    for name in names:
        harness.CONTEXT.screen.xdotool("key", name)


def bar_shows(run):
    """Anything but the page's white in the find bar's corner."""
    image = run.grab(*BAR_BOX)
    return any(image.pixel(x, y) != WHITE for y in range(0, image.height, 2) for x in range(0, image.width, 2))


class Reload(unittest.TestCase):
    def test_f5_and_ctrl_r_with_and_without_the_cache(self):
        site = harness.CONTEXT.site
        requests = []
        site.serve({"/": with_headers(RELOAD_HOME, requests)})
        run = Run(Case("reload"), "reload")
        try:
            self.assertTrue(harness.open_site(run), run.describe())
            for count, key in enumerate(["F5", "ctrl+r", "shift+F5", "ctrl+shift+r"], start=2):
                keys(key)
                seen = site.wait_for("home", 15, count=count)
                self.assertEqual(len(seen), count, "%s did not reload; %s" % (key, run.describe()))
                self.assertEqual(seen[-1]["type"], "reload", key)
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        caches = [r.get("Cache-Control") for r in requests]
        self.assertEqual(len(caches), 5, caches)
        # WebKit's own marks: a plain reload revalidates, the others skip the cache.
        self.assertNotEqual(caches[1], "no-cache")
        self.assertNotEqual(caches[2], "no-cache")
        self.assertEqual(caches[3:], ["no-cache", "no-cache"])


class BackAndForward(unittest.TestCase):
    def test_keys_and_mouse_buttons(self):
        site = harness.CONTEXT.site
        site.serve({"/": HISTORY_HOME, "/second": HISTORY_SECOND})
        run = Run(Case("history"), "history")
        screen = harness.CONTEXT.screen
        try:
            self.assertTrue(harness.open_site(run, "shown"), run.describe())
            self.assertEqual(len(site.wait_for("shown", 10, count=2)), 2, run.describe())
            left, top, width, height = run.rectangle()
            screen.xdotool("mousemove", str(left + width // 2), str(top + height // 2))
            steps = [("alt+Left", "/"), ("alt+Right", "/second"), ("button 8", "/"), ("button 9", "/second"),
                     ("alt+Right", None), ("alt+Left", "/"), ("alt+Left", None)]
            expected = 2
            for step, path in steps:
                if step.startswith("button"):
                    screen.xdotool("click", step.split()[1])
                else:
                    screen.xdotool("key", step)
                if path is None:
                    continue   # nothing there: checked by the count at the next step or the end
                expected += 1
                shown = site.wait_for("shown", 10, count=expected)
                self.assertEqual(len(shown), expected, "%s went nowhere; %s" % (step, run.describe()))
                self.assertEqual((shown[-1]["path"], shown[-1]["history"]), (path, 2), step)
            time.sleep(1)   # the last Alt+Left, at the first page, must lead nowhere (not to the intro)
            self.assertEqual(len(site.got("shown")), expected)
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())


class Zoom(unittest.TestCase):
    def widths(self, count):
        return [r["width"] for r in harness.CONTEXT.site.wait_for("width", 10, count=count)]

    def width_reported(self, width, port=SITE_PORT):
        """A page of `port` saw `width`: a page is zoomed once it commits, so
        its first script may still see the level of the page before."""
        site = harness.CONTEXT.site
        return wait_until(lambda: any(abs(r["width"] - width) <= 2 for r in site.got("width") if r["port"] == port),
                          15, 0.05)

    def test_zoom_per_site_kept_across_restarts(self):
        site = harness.CONTEXT.site
        site.serve({"/": ZOOM_PAGE})
        case = Case("zoom")
        zoom_file = os.path.join(case.data, "korvane-client", "profile", "zoom-levels")
        run = Run(case, "first")
        try:
            self.assertTrue(harness.open_site(run, "width"), run.describe())
            # In, out, out, back to 100 %, then in twice: the page's width in CSS pixels says the level.
            steps = [("ctrl+plus", 1.1), ("ctrl+minus", 1.0), ("ctrl+minus", 0.9), ("ctrl+0", 1.0),
                     ("ctrl+equal", 1.1), ("ctrl+KP_Add", 1.25)]
            for count, (key, level) in enumerate(steps, start=2):
                keys(key)
                widths = self.widths(count)
                self.assertEqual(len(widths), count, "%s changed nothing; %s" % (key, run.describe()))
                self.assertAlmostEqual(widths[-1], VIEW_WIDTH / level, delta=2, msg=key)
            with open(zoom_file) as kept:
                self.assertEqual(kept.read(), "http://127.0.0.1:47613 1.25\n")
            # The other origin has its own level.
            left, top, _, _ = run.rectangle()
            harness.CONTEXT.screen.xdotool("mousemove", str(left + 100), str(top + 100))
            time.sleep(0.3)
            harness.CONTEXT.screen.xdotool("click", "1")
            self.assertTrue(self.width_reported(VIEW_WIDTH, OTHER_PORT), run.describe())
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())

        # A restart: the site's level again.
        site.serve({"/": ZOOM_PAGE})
        run = Run(case, "second")
        try:
            self.assertTrue(harness.open_site(run, "width"), run.describe())
            self.assertTrue(self.width_reported(VIEW_WIDTH / 1.25), site.got("width"))
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(run.diagnostics(), [])

        # A damaged file: one line, every site at 100 %.
        with open(zoom_file, "wb") as damaged:
            damaged.write(b"\x00\x01 not ours\n")
        site.serve({"/": ZOOM_PAGE})
        run = Run(case, "damaged")
        try:
            self.assertTrue(harness.open_site(run, "width"), run.describe())
            time.sleep(1)   # time for a wrong level to show
            self.assertEqual({r["width"] for r in site.got("width")}, {VIEW_WIDTH})
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        lines = run.diagnostics()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("zoom-levels", lines[0])


class FindBar(unittest.TestCase):
    def test_find_next_previous_and_close(self):
        site = harness.CONTEXT.site
        site.serve({"/": FIND_PAGE})
        run = Run(Case("find"), "find")
        try:
            self.assertTrue(harness.open_site(run), run.describe())
            self.assertTrue(wait_until(lambda: not bar_shows(run), 10, 0.05), "a find bar before Ctrl+F")
            keys("ctrl+f")
            self.assertTrue(wait_until(lambda: bar_shows(run), 10, 0.05), "no find bar; " + run.describe())
            harness.CONTEXT.screen.xdotool("type", "apple")
            expected = ["m1", "m2", "m3", "m1", "m3", "m2"]
            selected = site.wait_for("selected", 10)
            self.assertTrue(selected, "nothing found; " + run.describe())
            time.sleep(0.5)   # the count comes after the first match
            run.grab(*BAR_BOX).save_png(harness.CONTEXT.artifact("find-bar.png"))
            for key in ["Return", "Return", "Return", "shift+Return", "shift+Return"]:
                before = len(site.got("selected"))
                keys(key)
                self.assertGreater(len(site.wait_for("selected", 10, count=before + 1)), before, key)
            ids = [r["id"] for r in site.got("selected")]
            # Typing may select the first match more than once; the steps follow it.
            while len(ids) > len(expected) and ids[1] == "m1":
                ids.pop(0)
            self.assertEqual(ids, expected)
            keys("Escape")
            self.assertTrue(wait_until(lambda: not bar_shows(run), 10, 0.05), "Escape left the find bar")
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())


class Printing(unittest.TestCase):
    def test_ctrl_p_opens_the_print_dialog_and_escape_closes_it(self):
        site = harness.CONTEXT.site
        site.serve({"/": FIND_PAGE})
        screen = harness.CONTEXT.screen
        run = Run(Case("print"), "print")
        try:
            self.assertTrue(harness.open_site(run), run.describe())
            main = run.window.id
            keys("ctrl+p")
            dialog = wait_until(lambda: [w for w in screen.windows_of(run.pid) if w.id != main], 20, 0.1)
            self.assertTrue(dialog, "no print dialog; " + run.describe())
            left, top, width, height = screen.rectangle(dialog[0])
            screen.xdotool("mousemove", str(left + width // 2), str(top + 10))
            time.sleep(0.5)
            screen.image(left, top, width, height).save_png(harness.CONTEXT.artifact("print-dialog.png"))
            keys("Escape")
            closed = wait_until(lambda: [w.id for w in screen.windows_of(run.pid)] == [main], 10, 0.1)
            self.assertTrue(closed, "Escape left the print dialog")
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())


class PageKeepsItsKeys(unittest.TestCase):
    def test_a_page_handling_ctrl_f_and_ctrl_p_keeps_them(self):
        site = harness.CONTEXT.site
        site.serve({"/": OWN_KEYS_PAGE})
        screen = harness.CONTEXT.screen
        run = Run(Case("own-keys"), "own-keys")
        try:
            self.assertTrue(harness.open_site(run), run.describe())
            keys("ctrl+f", "ctrl+p")
            own = site.wait_for("own-key", 10, count=2)
            self.assertEqual([r["key"] for r in own], ["f", "p"], run.describe())
            time.sleep(1)
            self.assertFalse(bar_shows(run), "the find bar opened")
            self.assertEqual([w.id for w in screen.windows_of(run.pid)], [run.window.id], "a window opened")
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())


if __name__ == "__main__":
    unittest.main()
