"""A whole start of the client against the stand-in: the calls, their order and arguments."""

import os
import unittest

import harness
from harness import escape, result, scenario

DOCUMENT_SCRIPT = "window.external={invoke:s=>window.chrome.webview.postMessage(s)}"

scenario("start", script=["at navigate+100 probe"])
for run in range(5):
    scenario("timing-%d" % run, exclusive=True, close_after=100)


class Start(unittest.TestCase):
    def setUp(self):
        self.r = result("start")

    def test_ends_with_status_0_and_no_diagnostic(self):
        self.assertEqual(self.r.status, 0, self.r.describe())
        self.assertEqual(self.r.diagnostics(), [], self.r.describe())

    def test_closing_ends_the_process_at_once(self):
        # Stopping the voice and the last close request must not hold the exit up.
        # Wine itself takes about 2 s to end any process that has destroyed a
        # window (a bare CreateWindow, DestroyWindow, return does the same).
        closed = self.r.first("action close")
        self.assertIsNotNone(closed, self.r.describe())
        self.assertIsNotNone(self.r.lifetime, self.r.stdout)
        self.assertLess(self.r.lifetime - closed.ms, 3500)
        self.assertEqual(self.r.names()[-1], "action close")

    def test_call_order(self):
        wanted = ["CreateCoreWebView2EnvironmentWithOptions", "invoke EnvironmentCompleted",
                  "CreateCoreWebView2Controller", "invoke ControllerCompleted", "get_CoreWebView2",
                  "add_WebMessageReceived", "add_PermissionRequested", "returned ControllerCompleted",
                  "AddScriptToExecuteOnDocumentCreated", "put_Bounds", "get_Settings",
                  "put_AreDefaultContextMenusEnabled", "put_AreDevToolsEnabled", "NavigateToString"]
        names = self.r.names()
        at = -1
        for name in wanted:
            found = self.r.index(name, at + 1)
            self.assertGreater(found, at, "%s missing or out of order in %s" % (name, names))
            at = found
        # Each happens once, and nothing the program should leave alone is touched.
        for name in wanted[:-1] + ["NavigateToString"]:
            self.assertEqual(names.count(name), 1, name)
        self.assertEqual(self.r.named("unexpected"), [])
        self.assertEqual(self.r.named("off-thread"), [])

    def test_environment_request_arguments(self):
        call = self.r.first("CreateCoreWebView2EnvironmentWithOptions")
        profile = escape("C:\\korvane-cases\\start\\Local\\Korvane\\Client\\Profile")
        self.assertEqual(call.args, "browserFolder=<null> options=<null> handler=%s userDataFolder=%s" % (
            call.args.split("handler=")[1].split(" ")[0], profile))
        self.assertNotIn("<null>", call.args.split("handler=")[1])
        self.assertTrue(os.path.isdir(os.path.join(self.r.case_dir, "Local", "Korvane", "Client", "Profile")))

    def test_controller_parent_is_the_main_window(self):
        call = self.r.first("CreateCoreWebView2Controller")
        self.assertNotIn("hwnd=<null>", call.args)
        self.assertEqual(self.r.probe("class"), "webview")

    def test_document_script_before_navigation(self):
        call = self.r.first("AddScriptToExecuteOnDocumentCreated")
        self.assertEqual(len(DOCUMENT_SCRIPT), 64)
        self.assertEqual(call.args, "handler=<null> " + DOCUMENT_SCRIPT)
        self.assertLess(self.r.index("AddScriptToExecuteOnDocumentCreated"), self.r.index("NavigateToString"))

    def test_developer_settings_off(self):
        self.assertEqual(self.r.first("put_AreDefaultContextMenusEnabled").args, "0")
        self.assertEqual(self.r.first("put_AreDevToolsEnabled").args, "0")

    def test_bounds_are_the_client_rectangle(self):
        client = self.r.probe("clientRect")
        self.assertEqual(self.r.first("put_Bounds").args, client)
        self.assertEqual(client.split()[:2], ["0", "0"])

    def test_pending_focus_honoured_at_controller_completion(self):
        # The activation at ShowWindow came before the controller existed.
        names = self.r.names()
        completed = names.index("invoke ControllerCompleted")
        returned = names.index("returned ControllerCompleted")
        focus = self.r.index("MoveFocus", completed)
        self.assertTrue(completed < focus < returned, names[completed:returned + 1])
        self.assertEqual(self.r.calls[focus].args, "0")

    def test_intro_page_handed_over_whole(self):
        call = self.r.first("NavigateToString")
        page = self.r.page
        self.assertIsNotNone(page)
        self.assertTrue(page.lower().startswith("<!doctype html>"), page[:40])
        self.assertEqual(call.args, "length=%d" % utf16_length(page))
        # Most of it is the logo in Base64.
        self.assertGreater(len(page), 200_000)
        self.assertLess(len(page), 600_000)
        self.assertIn("data:image/png;base64,", page)


def utf16_length(text):
    return len(text.encode("utf-16-le", "surrogatepass")) // 2


def timing_lines():
    to_request, to_navigate = [], []
    for run in range(5):
        r = harness.RESULTS.get("timing-%d" % run)
        if not r or r.status != 0:
            continue
        request = r.first("CreateCoreWebView2EnvironmentWithOptions")
        ready = r.first("invoke ControllerCompleted")
        navigate = r.first("NavigateToString")
        if request and ready and navigate:
            to_request.append(request.ms)
            to_navigate.append(navigate.ms - ready.ms)
    if not to_request:
        return ["timing: no successful start measured"]
    return ["timing: process start -> environment request: median %.1f ms over %d runs (%s)" % (
                harness.median(to_request), len(to_request), ", ".join("%.1f" % v for v in to_request)),
            "timing: controller completion -> NavigateToString: median %.1f ms over %d runs (%s)" % (
                harness.median(to_navigate), len(to_navigate), ", ".join("%.1f" % v for v in to_navigate))]


harness.REPORTS.append(timing_lines)


class Timing(unittest.TestCase):
    def test_starts_measured(self):
        for run in range(5):
            r = result("timing-%d" % run)
            self.assertEqual(r.status, 0, r.describe())
            self.assertIsNotNone(r.first("NavigateToString"), r.describe())
