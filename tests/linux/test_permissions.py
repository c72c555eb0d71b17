"""Sites' permission requests: asked in a dialog over the window, answered
with the keyboard, remembered across restarts (Escape only once), asked one
after another, named by the frame that asks; notifications reaching a
stand-in notification service on a private session bus; a damaged answers file."""

import os
import unittest

import harness
from harness import Case, Run
from local_site import OTHER_URL, page
from notification_service import NotificationService
from waiting import wait_until
from site_asks import answer, answer_lines, answers_file, click_page, dialogs, open_site, wait_for_dialog

SITE = "http://127.0.0.1:47613"
OTHER = "http://127.0.0.1:47614"

# Shows a notification at once when granted, else asks on the user's click
# (WebKit refuses a request made outside one) and, once granted, shows two: one
# listening by onclick, one by addEventListener. A click on a notification
# reports (how it listened, and whether onclick reads back the listener) and
# closes it. The first script's view of the permission is reported first. The
# page keeps no reference to a notification and makes garbage right after it,
# so a collection runs before the click: the notification and its listener
# must outlive it.
NOTIFY_SCRIPT = """
report('home', { permission: Notification.permission });
function show(listen) {
  const n = new Notification('New message', { body: 'Hello from the site', icon: '/icon.png' });
  const clicked = () => { report('clicked', { listen: listen, onclick: n.onclick === clicked }); n.close(); };
  if (listen === 'addEventListener') n.addEventListener('click', clicked); else n.onclick = clicked;
  let garbage = [];
  for (let i = 0; i < 200; i++) { garbage.push(new Array(50000).fill(i)); if (garbage.length > 20) garbage = []; }
}
if (Notification.permission === 'granted') show('onclick');
addEventListener('click', () => {
  Notification.requestPermission().then((answer) => {
    report('answer', { answer: answer });
    if (answer === 'granted') { show('onclick'); show('addEventListener'); }
  });
});
"""


def notification_case(name):
    """A user with a private session bus and a stand-in notification service on it."""
    case = Case(name)
    bus = harness.session_bus(os.path.join(case.folder, "bus"))
    service = NotificationService(bus, os.path.join(case.folder, "notifications"))
    harness.CONTEXT.helpers.append(service)
    return case, bus, service


class AllowedNotifications(unittest.TestCase):
    """Allow by the keyboard (Enter does nothing), the notification on the
    desktop, its click, its close; then the answer kept across a restart."""

    @classmethod
    def setUpClass(cls):
        site = harness.CONTEXT.site
        site.serve({"/": page(NOTIFY_SCRIPT)})
        cls.case, bus, cls.service = notification_case("notify-allow")
        cls.run_ = run = Run(cls.case, "first", **bus.env())
        try:
            cls.home = open_site(run)
            click_page(run)
            cls.dialog = wait_for_dialog(run)
            if cls.dialog:
                run.screen.xdotool("key", "Return")
                cls.answered_by_enter = site.wait_for("answer", 2)
                cls.still_there = any(d[0].id == cls.dialog[0].id for d in dialogs(run))
                cls.gone = answer(run, cls.dialog, "alt+a")
            cls.answer = site.wait_for("answer", 20)
            cls.notified = cls.service.wait_for("Notify", 20, count=2)
            if cls.notified:
                # Another peer on the bus says it is closed: not the service, so nothing closes.
                cls.service.spoof_closed(cls.notified[0]["id"])
                for call in cls.notified:
                    cls.service.click(call["id"])
            cls.clicked = site.wait_for("clicked", 20, count=2)
            cls.closed = cls.service.wait_for("CloseNotification", 20, count=2)
            cls.reports_first = list(site.reports)  # what the page told, for a failure's message
        finally:
            cls.status = run.close()
        cls.lines = answer_lines(cls.case)

        site.serve({"/": page(NOTIFY_SCRIPT)})
        cls.again = again = Run(cls.case, "again", **bus.env())
        try:
            cls.home_again = open_site(again)
            cls.notified_again = cls.service.wait_for("Notify", 20, count=3)
            cls.dialogs_again = dialogs(again)
        finally:
            cls.status_again = again.close()

    def test_the_dialog_names_the_site_over_the_window(self):
        self.assertIsNotNone(self.dialog, "no dialog; " + self.run_.describe())
        self.assertEqual(self.home["permission"], "default")
        self.assertEqual(self.dialog[1], SITE + " wants to show notifications")
        self.assertEqual(self.dialog[2], self.run_.window.id, "not transient for the main window")

    def test_enter_does_not_allow_alt_a_does(self):
        self.assertEqual(self.answered_by_enter, [])
        self.assertTrue(self.still_there, "Enter closed the dialog")
        self.assertTrue(self.gone, "Alt+A left the dialog open")
        self.assertEqual([r["answer"] for r in self.answer], ["granted"])

    def test_the_notification_reaches_the_service_with_the_clients_name(self):
        self.assertTrue(self.notified, "nothing reached the notification service; " + self.run_.describe())
        call = self.notified[0]
        self.assertEqual((call["app_name"], call["summary"], call["body"]),
                         ("Korvane Client", "New message", "Hello from the site"))
        self.assertEqual(call["app_icon"], "korvane-client")
        self.assertEqual(call["hints"].get("desktop-entry"), "korvane-client")
        self.assertIn("default", call["actions"])

    def test_a_click_reaches_the_page_and_its_close_the_desktop(self):
        # The click comes after a NotificationClosed from a peer that is not
        # the service: had the client taken it, the click would find nothing.
        self.assertEqual(sorted((c["listen"], c["onclick"]) for c in self.clicked),
                         [("addEventListener", False), ("onclick", True)],
                         "not every click reached its listener; the page told %r; the service got %r; %s" %
                         (self.reports_first, self.service.calls(), self.run_.describe()))
        self.assertEqual(sorted(c["id"] for c in self.closed), sorted(c["id"] for c in self.notified))
        self.assertEqual(self.status, 0, self.run_.describe())

    def test_kept_across_a_restart(self):
        self.assertEqual(self.lines, [SITE + " notifications allow"])
        self.assertIsNotNone(self.home_again, self.again.describe())
        self.assertEqual(self.home_again["permission"], "granted", "not granted from the first script")
        self.assertEqual(self.dialogs_again, [])
        self.assertEqual(len(self.notified_again), 3, "no notification after the restart")
        self.assertEqual(self.status_again, 0, self.again.describe())


def allow_notifications(case):
    path = answers_file(case)
    os.makedirs(os.path.dirname(path))
    with open(path, "w") as target:
        target.write(SITE + " notifications allow\n")


class QuickNotificationService(unittest.TestCase):
    def test_a_click_signalled_before_the_services_answer_reaches_the_page(self):
        site = harness.CONTEXT.site
        site.serve({"/": page(NOTIFY_SCRIPT)})
        case, bus, service = notification_case("notify-quick")
        allow_notifications(case)
        service.click_on_arrival()
        run = Run(case, "quick", **bus.env())
        try:
            home = open_site(run)
            self.assertEqual(home and home["permission"], "granted", run.describe())
            notified = service.wait_for("Notify", 20)
            self.assertTrue(notified, "nothing reached the notification service; " + run.describe())
            self.assertEqual(len(site.wait_for("clicked", 20)), 1, "the click was lost")
            closed = service.wait_for("CloseNotification", 20)
            self.assertEqual([c["id"] for c in closed], [notified[0]["id"]])
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(run.diagnostics(), [])


class WithoutANotificationService(unittest.TestCase):
    def test_nothing_breaks(self):
        site = harness.CONTEXT.site
        for name in ("no session bus", "a bus without the service"):
            with self.subTest(name):
                site.serve({"/": page(NOTIFY_SCRIPT + "setTimeout(() => report('after', {}), 500);")})
                case = Case("no-service")
                allow_notifications(case)
                env = harness.session_bus(os.path.join(case.folder, "bus")).env() if "bus" in name else {}
                run = Run(case, "no-service", **env)
                try:
                    home = open_site(run)
                    self.assertEqual(home and home["permission"], "granted", run.describe())
                    self.assertTrue(site.wait_for("after", 20), "the page stopped after its notification")
                finally:
                    status = run.close()
                self.assertEqual(status, 0, run.describe())
                self.assertEqual(run.diagnostics(), [])


class BlockedAndEscaped(unittest.TestCase):
    def test_block_is_kept_and_nothing_is_shown(self):
        site = harness.CONTEXT.site
        site.serve({"/": page(NOTIFY_SCRIPT)})
        case, bus, service = notification_case("notify-block")
        run = Run(case, "block", **bus.env())
        try:
            open_site(run)
            click_page(run)
            dialog = wait_for_dialog(run)
            self.assertIsNotNone(dialog, run.describe())
            self.assertTrue(answer(run, dialog, "alt+b"))
            self.assertEqual([r["answer"] for r in site.wait_for("answer", 20)], ["denied"])
        finally:
            self.assertEqual(run.close(), 0, run.describe())
        self.assertEqual(answer_lines(case), [SITE + " notifications block"])

        site.serve({"/": page(NOTIFY_SCRIPT)})
        again = Run(case, "again", **bus.env())
        try:
            home = open_site(again)
            # WebKit shows a denial to a page only once it asked in this run;
            # its request is then refused at once, without a dialog.
            self.assertIn(home and home["permission"], ("default", "denied"), again.describe())
            click_page(again)
            self.assertEqual([r["answer"] for r in site.wait_for("answer", 20)], ["denied"])
            self.assertEqual(dialogs(again), [])
        finally:
            again.close()
        self.assertEqual(service.calls("Notify"), [])

    def test_escape_or_closing_blocks_once_and_a_reload_asks_again(self):
        site = harness.CONTEXT.site
        # The first answer reloads the page.
        site.serve({"/": page("""
report('home', { permission: Notification.permission });
addEventListener('click', () => {
  Notification.requestPermission().then((answer) => {
    report('answer', { answer: answer });
    if (!sessionStorage.getItem('reloaded')) { sessionStorage.setItem('reloaded', '1'); location.reload(); }
  });
});
""")})
        case = Case("notify-escape")
        run = Run(case, "escape")
        try:
            open_site(run)
            click_page(run)
            first = wait_for_dialog(run)
            self.assertIsNotNone(first, run.describe())
            self.assertTrue(answer(run, first, "Escape"))
            self.assertEqual(site.wait_for("answer", 20)[0]["answer"], "denied")
            reloaded = site.wait_for("home", 30, count=2)
            self.assertEqual(len(reloaded), 2, run.describe())
            # WebKit itself reads the refusal back as "denied" for the rest of
            # the run; a new request is still asked.
            click_page(run)
            second = wait_for_dialog(run, not_these=(first[0].id,))
            self.assertIsNotNone(second, "not asked again after Escape and a reload")
            self.assertEqual(second[1], SITE + " wants to show notifications")
            # Closed as a window manager closes it: once again, nothing kept.
            run.screen.close(second[0])
            self.assertTrue(wait_until(lambda: dialogs(run) == [], 20), "closing left the dialog")
            self.assertEqual([r["answer"] for r in site.wait_for("answer", 20, count=2)], ["denied", "denied"])
        finally:
            self.assertEqual(run.close(), 0, run.describe())
        self.assertEqual(answer_lines(case), [])


class OneAfterAnother(unittest.TestCase):
    def test_requests_at_once_are_asked_one_after_the_other(self):
        site = harness.CONTEXT.site
        site.serve({"/": page("""
report('home', {});
addEventListener('click', () => {
  Notification.requestPermission().then((answer) => report('notifications', { answer: answer }));
  for (const call of [1, 2]) {
    navigator.geolocation.getCurrentPosition(() => report('geolocation', { answer: 'granted' }),
      (e) => report('geolocation', { answer: e.code === e.PERMISSION_DENIED ? 'denied' : 'error ' + e.code }));
  }
}, { once: true });
""")})
        case = Case("two")
        run = Run(case, "two")
        titles = []
        try:
            open_site(run)
            click_page(run)
            seen = []
            for keys in ("alt+b", "alt+b"):
                dialog = wait_for_dialog(run, not_these=seen)
                self.assertIsNotNone(dialog, "asked %d of 2; %s" % (len(seen), run.describe()))
                # Only one shows at a time.
                self.assertEqual(len(dialogs(run)), 1)
                titles.append(dialog[1])
                seen.append(dialog[0].id)
                self.assertTrue(answer(run, dialog, keys))
            found = {"notifications": site.wait_for("notifications", 20),
                     "geolocation": site.wait_for("geolocation", 20, count=2)}
            # The second call for the location was answered by the same dialog.
            left = dialogs(run)
        finally:
            self.assertEqual(run.close(), 0, run.describe())
        self.assertEqual(sorted(titles), [SITE + " wants to know your location", SITE + " wants to show notifications"])
        self.assertEqual({kind: [r["answer"] for r in got] for kind, got in found.items()},
                         {"notifications": ["denied"], "geolocation": ["denied", "denied"]})
        self.assertEqual(left, [])
        self.assertEqual(sorted(answer_lines(case)), [SITE + " geolocation block", SITE + " notifications block"])


FRAME_POLICY = ("Content-Security-Policy", "default-src 'none'; script-src 'unsafe-inline'; connect-src 'self'; "
                "style-src 'unsafe-inline'; frame-src " + OTHER_URL)


class FrameOfAnotherOrigin(unittest.TestCase):
    def test_the_dialog_names_the_frames_origin(self):
        site = harness.CONTEXT.site
        site.serve({
            # The page's own scripts cannot reach the handler that names the asking frames.
            "/": page("report('home', { handler: typeof (window.webkit && window.webkit.messageHandlers.korvaneAsking) });",
                      headers=(FRAME_POLICY,)),
            "/frame": page("""
report('frame', {});
navigator.geolocation.getCurrentPosition(() => report('located', { answer: 'granted' }),
  (e) => report('located', { answer: e.code === e.PERMISSION_DENIED ? 'denied' : 'error ' + e.code }));
"""),
        })
        site.routes["/"] = dict(site.routes["/"])
        site.routes["/"]["body"] = site.routes["/"]["body"].replace(
            "</body>", '<iframe src="%sframe" allow="geolocation %s"></iframe></body>' % (OTHER_URL, OTHER))
        case = Case("frame")
        run = Run(case, "frame")
        try:
            home = open_site(run)
            self.assertEqual(home and home["handler"], "undefined", run.describe())
            self.assertTrue(site.wait_for("frame", 20), "the frame did not load; " + run.describe())
            dialog = wait_for_dialog(run)
            self.assertIsNotNone(dialog, run.describe())
            self.assertEqual(dialog[1], OTHER + " wants to know your location")
            self.assertTrue(answer(run, dialog, "alt+b"))
            located = site.wait_for("located", 20)
        finally:
            self.assertEqual(run.close(), 0, run.describe())
        self.assertEqual([(r["answer"], r["port"]) for r in located], [("denied", 47614)])
        self.assertEqual(answer_lines(case), [OTHER + " geolocation block"])


class DamagedAnswers(unittest.TestCase):
    def test_set_aside_with_one_line_and_the_client_works(self):
        site = harness.CONTEXT.site
        for name, content in [("truncated", b"# answers\nhttp://127.0.0.1:47613 notifications all"),
                              ("binary garbage", bytes(range(256)) * 4)]:
            with self.subTest(name):
                site.serve({"/": page(NOTIFY_SCRIPT)})
                case = Case("damaged")
                path = answers_file(case)
                os.makedirs(os.path.dirname(path))
                with open(path, "wb") as target:
                    target.write(content)
                run = Run(case, "damaged")
                try:
                    home = open_site(run)
                    self.assertEqual(home and home["permission"], "default", run.describe())
                    click_page(run)
                    dialog = wait_for_dialog(run)
                    self.assertIsNotNone(dialog, "no dialog; " + run.describe())
                    self.assertTrue(answer(run, dialog, "alt+a"))
                    self.assertEqual(site.wait_for("answer", 20)[0]["answer"], "granted")
                finally:
                    status = run.close()
                self.assertEqual(status, 0, run.describe())
                lines = [line for line in run.diagnostics() if "permission" in line]
                self.assertEqual(len(lines), 1, run.describe())
                self.assertIn("damaged", lines[0])
                with open(path + ".damaged", "rb") as aside:
                    self.assertEqual(aside.read(), content)
                self.assertEqual(answer_lines(case), [SITE + " notifications allow"])


if __name__ == "__main__":
    unittest.main()
