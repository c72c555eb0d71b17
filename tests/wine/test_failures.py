"""Every way the browser view can fail to come up, and closing the window while it does."""

import unittest

import harness
from harness import result, scenario

FAILURE_TEXT = ("Korvane ba\u015flat\u0131lamad\u0131. Microsoft Edge WebView2 Runtime kurulu olmal\u0131d\u0131r. "
                "https://developer.microsoft.com/microsoft-edge/webview2/")

# No loader beside the exe and no runtime in the registry: the built-in loader finds nothing.
scenario("no-runtime", loader=False, prefix="bare", press_ok=True, ok_delay=200)
scenario("creating-call-fails", script=["create 0x80070002"], press_ok=True)
# A completion that still comes after the creating call failed must change nothing.
scenario("late-failure-after-failed-call", press_ok=True, ok_delay=300,
         script=["create 0x80070002", "environment-after-failure", "environment 0x80004005 20"])
scenario("late-success-after-failed-call", press_ok=True, ok_delay=300,
         script=["create 0x80070002", "environment-after-failure", "environment 0 20"])
# A loader that reports the failure to the handler from inside the failing call as well.
scenario("failure-inside-failed-call", press_ok=True,
         script=["create 0x80070002", "environment-after-failure", "environment-inside", "environment 0x80070002"])
# The empty window closed while the box is up: the quit message ends the box too.
scenario("closed-behind-the-box", close_after=None, timeout=12, script=["create 0x80070002", "at start+300 close"])
scenario("environment-fails", script=["environment 0x80004005"])
scenario("controller-fails", script=["controller 0x80070005"])
# The controller request refused outright: without a completion the wait would never end.
scenario("controller-request-refused", script=["fail CreateCoreWebView2Controller 0x8007139f"])
scenario("environment-inside-the-call", script=["environment-inside", "at navigate+50 probe"])
SETTINGS_FAILURES = {
    "get-settings-fails": ("get_Settings", 0x80070005),
    "context-menus-setting-fails": ("put_AreDefaultContextMenusEnabled", 0x8007000E),
    "devtools-setting-fails": ("put_AreDevToolsEnabled", 0x80004001),
}
for name, (call, code) in SETTINGS_FAILURES.items():
    scenario(name, script=["fail %s 0x%08x" % (call, code)])
# The user closes the window while the view is on its way.
scenario("closed-before-controller", close_after=None, script=["controller 0 3000", "at parent+200 close"])
scenario("closed-before-environment", close_after=None, script=["environment 0 3000", "at start+300 close"])


class MessageBoxCases(unittest.TestCase):
    def check_box(self, r, diagnostic):
        self.assertEqual(r.status, 0, r.describe())
        self.assertEqual(r.diagnostics(), [diagnostic], r.stderr)
        boxes = r.message_boxes()
        self.assertEqual(len(boxes), 1, r.windows)
        box = boxes[0]
        self.assertEqual(box["caption"], "Korvane Client")
        self.assertEqual(box["text"], FAILURE_TEXT)
        self.assertEqual(box["buttons"], ["OK"])
        self.assertEqual((box["owner"], box["icon"]), (0, 1))
        # The empty main window shows first and stays behind the box.
        main = r.shown("webview")
        self.assertEqual(len(main), 1, r.windows)
        self.assertEqual(main[0]["title"], "Korvane Client")
        self.assertLess(r.windows.index(main[0]), r.windows.index(box))
        self.assertIn({"event": "pressed-ok"}, r.windows)
        self.assertEqual(r.named("CreateCoreWebView2Controller"), [])

    def test_no_runtime_at_all(self):
        r = result("no-runtime")
        self.check_box(r, "Result: 80070002")
        self.assertEqual(r.calls, [])

    def test_creating_call_fails(self):
        r = result("creating-call-fails")
        self.check_box(r, "Result: 80070002")
        self.assertEqual(len(r.named("CreateCoreWebView2EnvironmentWithOptions")), 1)

    def test_late_completion_after_a_failed_call_is_ignored(self):
        for name in ("late-failure-after-failed-call", "late-success-after-failed-call"):
            with self.subTest(name):
                r = result(name)
                self.check_box(r, "Result: 80070002")
                # The completion really came while the box was up.
                self.assertEqual(len(r.named("returned EnvironmentCompleted")), 1, r.describe())

    def test_failure_reported_inside_the_failing_call_still_shows_the_box(self):
        r = result("failure-inside-failed-call")
        self.check_box(r, "Result: 80070002")
        self.assertEqual(len(r.named("returned EnvironmentCompleted")), 1, r.describe())

    def test_closing_the_empty_window_behind_the_box(self):
        r = result("closed-behind-the-box")
        self.assertEqual(r.status, 0, r.describe())
        self.assertEqual(len(r.message_boxes()), 1, r.windows)
        self.assertNotIn({"event": "pressed-ok"}, r.windows)
        self.assertEqual(r.diagnostics(), ["Result: 80070002"])


class FatalCases(unittest.TestCase):
    def check_fatal(self, r, diagnostic):
        self.assertEqual(r.status, 1, r.describe())
        self.assertEqual(r.diagnostics(), [diagnostic], r.stderr)
        self.assertEqual(r.message_boxes(), [])
        self.assertEqual(r.named("NavigateToString"), [])

    def test_environment_completion_fails(self):
        self.check_fatal(result("environment-fails"), "Creating environment failed with 80004005")

    def test_controller_request_refused(self):
        self.check_fatal(result("controller-request-refused"), "Creating controller failed with 8007139f")

    def test_controller_completion_fails(self):
        self.check_fatal(result("controller-fails"), "Creating controller failed with 80070005")

    def test_settings_fail_with_the_system_message(self):
        for name, (call, code) in SETTINGS_FAILURES.items():
            with self.subTest(call):
                text = harness.CONTEXT.system_message(code)
                self.assertTrue(text)
                self.check_fatal(result(name), text)


class Survives(unittest.TestCase):
    def test_environment_completed_inside_the_creating_call(self):
        r = result("environment-inside-the-call")
        self.assertEqual(r.status, 0, r.describe())
        self.assertEqual(r.diagnostics(), [])
        self.assertEqual(len(r.named("NavigateToString")), 1, r.describe())
        self.assertEqual(r.first("put_Bounds").args, r.probe("clientRect"))

    def test_closing_while_the_view_is_created(self):
        for name in ("closed-before-controller", "closed-before-environment"):
            with self.subTest(name):
                r = result(name)
                self.assertEqual(r.status, 0, r.describe())
                self.assertEqual(r.diagnostics(), [], r.stderr)
                self.assertEqual(r.message_boxes(), [])
                self.assertEqual(r.named("NavigateToString"), [])
                # It ends when the window goes, without waiting for the runtime.
                closed = r.first("action close")
                self.assertIsNotNone(closed, r.describe())
                self.assertEqual(r.names()[-1], "action close", r.describe())
                self.assertLess(r.elapsed, 8)


if __name__ == "__main__":
    unittest.main()
