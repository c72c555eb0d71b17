"""The main window as the user and the view see it, probed from inside the process."""

import unittest

from harness import escape, result, scenario

WS_OVERLAPPEDWINDOW = 0xCF0000
WS_VISIBLE = 0x10000000
WS_CLIPSIBLINGS = 0x04000000
WS_EX_WINDOWEDGE = 0x100

# Cases that look at activation run alone: parallel cases share one Wine desktop,
# so another case's window coming up would take the activation away.
scenario("window", script=["at navigate+100 probe"], exclusive=True)
scenario("small-screen", small_screen=True, script=["at navigate+100 probe"])
scenario("resize", close_after=500, script=[
    "at navigate+50 resize 1100 760",
    "at navigate+120 move 100 80",
    "at navigate+190 minimize",
    "at navigate+260 restore",
    "at navigate+330 probe",
])
scenario("below-minimum", script=["at navigate+50 resize 800 500", "at navigate+150 probe"])
scenario("activation", close_after=400, exclusive=True, script=["at navigate+50 activate-other", "at navigate+150 activate",
                                                "at navigate+250 probe"])
scenario("title-press", close_after=600, exclusive=True, script=[
    "at navigate+50 focus", "at navigate+100 ncpress", "at navigate+200 activate-other",
    "at navigate+300 activate", "at navigate+400 focus"])
# A page message while another loop (as Windows runs one during a drag) has the thread.
scenario("modal-loop", close_after=900, script=["at navigate+50 modal 500",
                                                 "at navigate+150 message " + escape('{"id":5}')])


def numbers(text):
    return [int(v) for v in text.split()]


class Window(unittest.TestCase):
    def setUp(self):
        self.r = result("window")
        self.assertEqual(self.r.status, 0, self.r.describe())

    def test_class_and_caption(self):
        self.assertEqual(self.r.probe("class"), "webview")
        self.assertEqual(self.r.probe("title"), "Korvane Client")

    def test_centred_1280_by_850_on_1920_by_1080(self):
        self.assertEqual(self.r.probe("screen"), "1920 1080")
        self.assertEqual(self.r.probe("windowRect"), "320 115 1600 965")
        shown = self.r.shown("webview")
        self.assertEqual(shown[0]["rect"], [320, 115, 1600, 965])

    def test_centred_on_a_smaller_screen_partly_above_it(self):
        r = result("small-screen")
        self.assertEqual(r.status, 0, r.describe())
        self.assertEqual(r.probe("screen"), "1366 768")
        left, top, right, _ = numbers(r.probe("windowRect"))
        # Wine trims the height to the screen; the position and width stand.
        self.assertEqual((left, top, right - left), (43, -41, 1280))

    def test_style(self):
        style = int(self.r.probe("style"), 16)
        self.assertEqual(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW, hex(style))
        self.assertEqual(style & ~(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPSIBLINGS), 0, hex(style))
        self.assertTrue(style & WS_VISIBLE)
        self.assertEqual(int(self.r.probe("exStyle"), 16) & ~WS_EX_WINDOWEDGE, 0)
        self.assertEqual(self.r.probe("parentOrOwner"), "0")
        self.assertEqual(self.r.probe("menu"), "0")

    def test_class_icon_is_the_programs_own(self):
        self.assertEqual(self.r.probe("icon"), "big=1 small=1 own=1")
        self.assertEqual(self.r.probe("iconSize"), "32 32")
        self.assertEqual(self.r.probe("classStyle"), "0x0 cursor=0 background=0")

    def test_minimum_tracking_size_only(self):
        # The probe's marked defaults show which fields the window changed.
        self.assertEqual(self.r.probe("minTrack"), "1024 700")
        self.assertEqual(self.r.probe("maxTrack"), "1903 1904")
        self.assertEqual(self.r.probe("maxSize"), "1901 1902")
        self.assertEqual(self.r.probe("maxPosition"), "-11 -12")

    def test_shown_active_with_the_view_fitted(self):
        self.assertEqual(self.r.probe("visible"), "1")
        self.assertEqual(self.r.probe("active"), "1")
        self.assertEqual(self.r.probe("focus"), "page")
        self.assertEqual(self.r.named("put_Bounds")[-1].args, self.r.probe("clientRect"))

    def test_per_monitor_dpi_awareness_where_wine_reports_it(self):
        value = self.r.probe("processDpiAwareness")
        if value == "unavailable":
            self.skipTest("this Wine reports no DPI awareness")
        self.assertEqual(value, "2")


class Resize(unittest.TestCase):
    def bounds_after(self, r, action):
        at = r.index("action " + action)
        self.assertGreaterEqual(at, 0, r.describe())
        following = r.index("put_Bounds", at)
        self.assertGreater(following, at, r.describe())
        return r.calls[following].args

    def test_bounds_follow_the_client_area(self):
        r = result("resize")
        self.assertEqual(r.status, 0, r.describe())
        client = r.probe("clientRect")
        self.assertEqual(r.probe("windowRect"), "100 80 1200 840")
        self.assertEqual(self.bounds_after(r, "resize"), client)
        self.assertEqual(self.bounds_after(r, "minimize"), "0 0 0 0")
        self.assertEqual(self.bounds_after(r, "restore"), client)
        self.assertEqual(r.named("put_Bounds")[-1].args, client)

    def test_moves_reported_to_the_view(self):
        r = result("resize")
        moved = r.index("action move")
        self.assertGreater(r.index("NotifyParentWindowPositionChanged", moved), moved, r.describe())

    def test_cannot_be_made_smaller_than_the_minimum(self):
        r = result("below-minimum")
        self.assertEqual(r.status, 0, r.describe())
        left, top, right, bottom = numbers(r.probe("windowRect"))
        self.assertEqual((right - left, bottom - top), (1024, 700))


class Focus(unittest.TestCase):
    def test_activation_moves_the_focus_into_the_page(self):
        r = result("activation")
        self.assertEqual(r.status, 0, r.describe())
        other = r.index("action activate-other")
        back = r.index("action activate", other)
        self.assertEqual([c.args for c in r.calls[other:back] if c.name == "MoveFocus"], [], r.describe())
        focus = [c.args for c in r.calls[back:] if c.name == "MoveFocus"]
        self.assertEqual(focus[:1], ["0"], r.describe())
        self.assertEqual(r.probe("focus"), "page")


    def test_press_on_the_frame_takes_the_focus_until_the_next_activation(self):
        r = result("title-press")
        self.assertEqual(r.status, 0, r.describe())
        # The stand-in's page window holds the focus whenever MoveFocus put it there.
        self.assertEqual([c.args for c in r.named("focus")], ["page", "window", "page"], r.describe())


class LostWakeUp(unittest.TestCase):
    def test_reply_runs_once_the_main_loop_has_control(self):
        r = result("modal-loop")
        self.assertEqual(r.status, 0, r.describe())
        enter = r.index("modal")
        leave = r.index("modal", enter + 1)
        self.assertEqual((r.calls[enter].args, r.calls[leave].args), ("enter", "leave"), r.describe())
        # The other loop took the wake-up...
        self.assertIn("0x8000", [c.args for c in r.calls[enter:leave] if c.name == "modal dropped"], r.describe())
        self.assertEqual([c for c in r.calls[enter:leave] if c.name == "ExecuteScript"], [])
        # ...and the reply still runs, soon after the main loop has the thread back.
        scripts = [c for c in r.calls[leave:] if c.name == "ExecuteScript"]
        self.assertEqual([c.args for c in scripts],
                         ["inEvent=0 handler=<null> window._rpc[5].resolve(null); window._rpc[5] = undefined"])
        self.assertLess(scripts[0].ms - r.calls[leave].ms, 100)


if __name__ == "__main__":
    unittest.main()
