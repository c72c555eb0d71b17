"""The intro page on the real engine: what it looks like, and how the view moves
on to the site, after 5000 ms or at once through the link, with no way back."""

import time
import unittest

import harness
from harness import Case, Run
import paint_watch
from local_site import SITE_URL, page
from paint_watch import wait_for_link
from waiting import wait_until

BACKGROUND = harness.INTRO_BACKGROUND
TIMER_MS = 5000
# The content (logo, texts, bar, link) lies within this box round the middle of
# a 1280 x 850 view; the glow is measured outside it. The box is symmetric about
# the middle, so it does not move the glow's centre of light.
CONTENT_BOX = (640 - 220, 425 - 235, 640 + 220, 425 + 235)

# The site's home page after the timer: the first round trip over the bridge,
# then a step back in the history (which must stay on the site), then a second page.
TIMER_HOME = page("""
const sent = performance.now();
let echoAt = null;
window.chrome.webview.addEventListener('message', (e) => { if (e.data === '{"id":1}') echoAt = performance.now(); });
window._rpc = { 1: { resolve: (value) => {
  report('round-trip', { echo: echoAt === null ? null : echoAt - sent, reply: performance.now() - sent,
                         value: value === null ? 'null' : String(value) });
} } };
window.external.invoke('{"id":1}');
addEventListener('pagehide', () => navigator.sendBeacon('/report', JSON.stringify({ kind: 'left', href: location.href })));
report('home', { href: location.href, history: history.length, documentScript });
setTimeout(() => {
  history.back();
  setTimeout(() => {
    report('after-back', { href: location.href, history: history.length }).then(() => { location.href = '/second'; });
  }, 1000);
}, 300);
""")

SECOND = page("report('second', { href: location.href, history: history.length, documentScript });")

# After the link: the page only says it is there, and that it is leaving.
LINK_HOME = page("""
addEventListener('pagehide', () => navigator.sendBeacon('/report', JSON.stringify({ kind: 'left', href: location.href })));
report('home', { href: location.href, history: history.length, documentScript });
""")

DOCUMENT_SCRIPT_INVOKE = "s=>window.chrome.webview.postMessage(s)"


def outside_content(image):
    """The picture around the content box, whose progress bar never stops."""
    left, top, right, bottom = CONTENT_BOX
    return (image.part(0, 0, image.width, top).data, image.part(0, bottom, image.width, image.height - bottom).data,
            image.part(0, top, left, bottom - top).data,
            image.part(right, top, image.width - right, bottom - top).data)


def settled_grab(run, limit=1.0):
    """A grab the next one, 50 ms later, agrees with around the content box:
    on a loaded machine a grab can land while a frame is still going out.
    After `limit` seconds, the last grab as it is."""
    deadline = time.monotonic() + limit
    grab = run.grab()
    while True:
        time.sleep(0.05)
        following = run.grab()
        if outside_content(following) == outside_content(grab) or time.monotonic() > deadline:
            return following
        grab = following


def glow_centre(image):
    """The centre of the glow's light: the mean place of the red above the
    background's, outside the content box, in pixel-centre coordinates."""
    left, top, right, bottom = CONTENT_BOX
    red = image.channel(0)
    total = weighted_x = weighted_y = 0
    for y in range(image.height):
        row = red[y * image.width:(y + 1) * image.width]
        inside = top <= y < bottom
        for x, value in enumerate(row):
            excess = value - BACKGROUND[0]
            if excess <= 0 or (inside and left <= x < right):
                continue
            total += excess
            weighted_x += excess * x
            weighted_y += excess * y
    if total == 0:
        return None
    return (weighted_x / total + 0.5, weighted_y / total + 0.5)


class IntroThenTimer(unittest.TestCase):
    """One start: the intro as drawn, then the timer's move to the site."""

    @classmethod
    def setUpClass(cls):
        site = harness.CONTEXT.site
        site.serve({"/": TIMER_HOME, "/second": SECOND})
        cls.run_ = run = Run(Case("intro"), "intro")
        try:
            run.wait_for_window()
            # Until the intro's first frame, the window shows the page's background.
            cls.early_corners = []
            cls.painted = wait_until(lambda: cls._sample(run), 20, 0.005)
            # The page's own clock: its link shows 3000 ms after its animations
            # start, every reveal has ended 500 ms later, and the timer fires
            # 5000 ms after its script ran, which was before the animations began.
            cls.link = wait_for_link(run, 20) if cls.painted else None
            if cls.link:
                time.sleep(max(0, cls.link.shown + 0.7 - time.monotonic()))
                cls.intro = settled_grab(run)
                cls.intro_at = time.monotonic()
                cls.intro.save_png(harness.CONTEXT.artifact("intro.png"))
            cls.home = site.wait_for("home", 15)
            cls.round_trip = site.wait_for("round-trip", 5)
            cls.after_back = site.wait_for("after-back", 10)
            cls.second = site.wait_for("second", 10)
            cls.left = site.got("left")
            cls.visits = site.visits("/")
            if cls.second:
                time.sleep(0.3)
                run.grab().save_png(harness.CONTEXT.artifact("site.png"))
            cls.memory = run.memory()
        finally:
            cls.status = run.close()
        cls.measure()

    @classmethod
    def _sample(cls, run):
        cls.early_corners.append((run.since_start(time.monotonic()), run.grab(4, 4, 1, 1).pixel(0, 0)))
        return harness.logo_shows(run.grab(*harness.LOGO_BOX)) and time.monotonic()

    @classmethod
    def measure(cls):
        run = cls.run_
        harness.measure("start to window mapped", "%.0f ms" % run.since_start(run.mapped))
        if cls.painted:
            harness.measure("start to intro painted (logo on screen)", "%.0f ms" % run.since_start(cls.painted))
        if cls.visits:
            harness.measure("start to the site's first request (timer)", "%.0f ms" % run.since_start(cls.visits[0]["t"]))
        if cls.round_trip:
            trip = cls.round_trip[0]
            harness.measure("start to first bridge round trip", "%.0f ms (in the page: echo %.1f ms, reply %.1f ms)" % (
                run.since_start(trip["t"]), trip["echo"] or -1, trip["reply"]))
        if cls.memory:
            parts = ", ".join("%s %d" % (name, kb) for name, kb in sorted(cls.memory.items()))
            harness.measure("memory (PSS) on the site's page", "%.1f MB in %d processes (kB: %s)" % (
                sum(cls.memory.values()) / 1024, len(cls.memory), parts))

    def setUp(self):
        self.assertIsNotNone(self.painted, "the intro's logo never showed; " + self.run_.describe())
        self.assertIsNotNone(self.link, "the intro's link never showed; " + self.run_.describe())

    def test_background_colour_from_the_first_frame(self):
        self.assertTrue(self.early_corners)
        others = [(ms, colour) for ms, colour in self.early_corners if colour != BACKGROUND]
        if others:
            self.fail("before the intro's first frame the window showed %s from %.0f to %.0f ms after the start" % (
                sorted({c for _, c in others}), others[0][0], others[-1][0]))

    def test_background_logo_and_glow_centred(self):
        image = self.intro
        self.assertTrue(not self.visits or self.visits[0]["t"] > self.intro_at, "the grab came after the timer")
        # The background, outside the glow's circle of 620 px round the middle.
        for x, y in [(4, 4), (1275, 4), (4, 845), (1275, 845), (640, 40), (640, 810), (200, 425), (1080, 425)]:
            self.assertEqual(image.pixel(x, y), BACKGROUND, (x, y))
        self.assertTrue(harness.logo_shows(image.part(*harness.LOGO_BOX)), "no logo")
        # The glow: brighter than the background round the middle, centred both ways.
        for x, y in [(410, 425), (870, 425), (640, 185), (640, 665)]:
            self.assertGreater(image.pixel(x, y)[0], BACKGROUND[0] + 2, (x, y))
        centre = glow_centre(image)
        self.assertIsNotNone(centre, "no glow")
        harness.measure("glow's centre of light in the 1280 x 850 view", "(%.1f, %.1f)" % centre)
        self.assertLess(abs(centre[0] - 640), 3, centre)
        self.assertLess(abs(centre[1] - 425), 3, centre)

    def test_the_timer_opens_the_site_after_5000_ms(self):
        self.assertEqual(len(self.home), 1, self.run_.describe())
        self.assertEqual(self.home[0]["href"], SITE_URL)
        # From the page's own start, as its link tells it: the timer began at
        # the latest then (the script runs before the animations start), so the
        # site comes no sooner than 5000 ms after it, less what the reveal and
        # the grabs took to be seen, and no later than 5000 ms and the request.
        started = self.link.shown - paint_watch.LINK_REVEAL_MS / 1000
        elapsed = (self.visits[0]["t"] - started) * 1000
        harness.measure("intro's timer, from the page's start (its link's reveal less 3000 ms)", "%.0f ms" % elapsed)
        self.assertGreater(elapsed, TIMER_MS - 500, "the site came %.0f ms after the intro began" % elapsed)
        self.assertLess(elapsed, TIMER_MS + 700, "the site came %.0f ms after the intro began" % elapsed)

    def test_no_way_back_to_the_intro(self):
        self.assertEqual(self.home[0]["history"], 1, "the intro left a history entry")
        self.assertTrue(self.after_back, "the page went away when going back")
        self.assertEqual(self.after_back[0]["href"], SITE_URL)
        self.assertEqual([r["href"] for r in self.left if r["t"] < self.after_back[0]["t"]], [])
        self.assertEqual(len(self.visits), 1, "the site was opened again")
        self.assertEqual(self.second[0]["history"], 2)

    def test_the_document_script_in_every_site_page(self):
        for seen in (self.home[0], self.second[0]):
            self.assertEqual(seen["documentScript"], {"external": DOCUMENT_SCRIPT_INVOKE, "webview": "function"})
        self.assertTrue(self.round_trip, "the first call got no reply")
        self.assertIsNotNone(self.round_trip[0]["echo"], "the echo did not come before the reply")
        self.assertEqual(self.round_trip[0]["value"], "null")

    def test_closing_ends_with_status_0(self):
        self.assertEqual(self.status, 0, self.run_.describe())
        self.assertEqual(self.run_.diagnostics(), [])


class Link(unittest.TestCase):
    """The link, by keyboard as soon as the intro shows: the site at once, and
    the user's back keys and button leave it there."""

    @classmethod
    def setUpClass(cls):
        site = harness.CONTEXT.site
        site.serve({"/": LINK_HOME})
        cls.run_ = run = Run(Case("link"), "link")
        screen = harness.CONTEXT.screen
        try:
            run.wait_for_window()
            cls.painted = harness.wait_for_intro(run)
            # The keyboard focus is in the page from the start: Tab reaches the link.
            screen.xdotool("key", "Tab")
            time.sleep(0.2)
            cls.pressed = time.monotonic()
            screen.xdotool("key", "Return")
            cls.home = site.wait_for("home", 10)
            if cls.home:
                time.sleep(0.3)
                left, top, width, height = run.rectangle()
                screen.xdotool("mousemove", str(left + width // 2), str(top + height // 2))
                for keys in (["key", "alt+Left"], ["key", "BackSpace"], ["click", "8"]):
                    screen.xdotool(*keys)
                    time.sleep(0.3)
                time.sleep(1.5)
            cls.left = site.got("left")
            cls.visits = site.visits("/")
        finally:
            cls.status = run.close()

    def test_the_link_opens_the_site_at_once(self):
        self.assertIsNotNone(self.painted, self.run_.describe())
        self.assertEqual(len(self.home), 1, "no site after Tab and Enter; " + self.run_.describe())
        self.assertEqual(self.home[0]["href"], SITE_URL)
        self.assertLess((self.visits[0]["t"] - self.pressed) * 1000, 1500)
        # The timer fires 5000 ms after the page began, and the page began before its first paint.
        self.assertLess((self.visits[0]["t"] - self.painted) * 1000, 4500, "not the link but the timer")
        harness.measure("Enter on the link to the site's request", "%.0f ms (history.length there: %d)" % (
            (self.visits[0]["t"] - self.pressed) * 1000, self.home[0]["history"]))

    def test_back_keys_and_button_stay_on_the_site(self):
        self.assertEqual(self.left, [])
        self.assertEqual(len(self.visits), 1)
        self.assertEqual(self.status, 0, self.run_.describe())


if __name__ == "__main__":
    unittest.main()
