"""Addresses for other programs: a mailto: link leaves the page as it is and,
after a dialog transient for the window (Escape cancels, Enter opens), goes
to the desktop's program for the scheme, here a stand-in of the user's own
that records its argument and its LD_PRELOAD (user_programs.py); with no
program for the scheme the dialog says so and launches nothing. The client
names libraries in LD_PRELOAD for WebKit's processes; the user's program gets
the environment the client was started with."""

import os
import unittest

import harness
from harness import Case, Run
from local_site import page
from processes import environment_variable
from user_programs import install_recorder, recorded, without_system_programs
from browsing import FILL, click_middle, open_site, other_windows, press, transient_for, wait_for_other_window
from waiting import wait_until

ADDRESS = "mailto:someone@example.com?subject=Hi%20there"

MAIL_LINK = page("""
addEventListener('pagehide', () => report('left', {}));
report('home', {});
""", head="<style>#mail{%s}</style>" % FILL)
MAIL_LINK["body"] = MAIL_LINK["body"].replace("<h1>site</h1>", '<a id="mail" href="%s">write to us</a>' % ADDRESS)


# A button after the link, reached with Tab, that calls window.open() for the address.
MAIL_LINK["body"] = MAIL_LINK["body"].replace("</body>", """<button id="open">open</button><script>
document.getElementById('open').addEventListener('focus', () => report('focused', {}));
document.getElementById('open').addEventListener('click', () => {
  report('opened', { isNull: window.open('%s') === null });
});
</script></body>""" % ADDRESS)


def start(case, name, **env):
    """The client with the user's programs only and a session bus of its own."""
    bus = harness.session_bus(os.path.join(case.folder, "bus"))
    return Run(case, name, **without_system_programs(case), **bus.env(), **env)


def preload_of(pid):
    return environment_variable(pid, "LD_PRELOAD")


def engine_processes(test, run):
    """The pids of WebKit's web and network processes; both must be there."""
    names = {"WebKitWebProces", "WebKitNetworkPr"}
    engine = [(pid, name) for pid, name in run.process_tree() if name in names]
    test.assertEqual({name for _, name in engine}, names, run.process_tree())
    return [pid for pid, _ in engine]


class OtherPrograms(unittest.TestCase):
    def test_mailto_asks_then_hands_the_address_to_the_users_program(self):
        site = harness.CONTEXT.site
        site.serve({"/": MAIL_LINK})
        case = Case("mailto")
        record = install_recorder(case, "x-scheme-handler/mailto")
        run = start(case, "mailto")
        try:
            open_site(self, run)
            click_middle(run.window)
            dialog = wait_for_other_window(self, run)
            self.assertEqual(transient_for(dialog), run.window.id)
            run.grab().save_png(harness.CONTEXT.artifact("other-program-asked.png"))
            press(dialog, "Escape")
            self.assertTrue(wait_until(lambda: not other_windows(run), 10), "the dialog stays after Escape")

            click_middle(run.window)
            dialog = wait_for_other_window(self, run)
            press(dialog, "Return")
            self.assertTrue(wait_until(lambda: recorded(record), 20), "the program never got the address")
            self.assertTrue(wait_until(lambda: not other_windows(run), 10), "the dialog stays after Enter")
            # Cancelled once, opened once: one address, whole; no LD_PRELOAD of the client's.
            self.assertEqual(recorded(record), [ADDRESS + " unset"])
            for pid in engine_processes(self, run):
                preload = preload_of(pid)
                self.assertIsNotNone(preload, "no LD_PRELOAD for %d" % pid)
                self.assertTrue(all(os.path.isabs(f) and os.path.exists(f) for f in preload.split(":")), preload)
            self.assertEqual(run.grab(4, 4, 1, 1).pixel(0, 0), (255, 255, 255), "the page was replaced")
            self.assertEqual(site.got("left"), [], "the page was left; it was asked for %d times" % len(site.visits("/")))
        finally:
            status = run.close()
        self.assertEqual(len(site.visits("/")), 1)
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(run.diagnostics(), [])

    def test_the_users_own_preload_reaches_the_engine_and_the_program_unchanged(self):
        site = harness.CONTEXT.site
        site.serve({"/": MAIL_LINK})
        case = Case("mailto-preload")
        record = install_recorder(case, "x-scheme-handler/mailto")
        # A library every one of these programs loads anyway.
        users = "libz.so.1"
        run = start(case, "mailto-preload", LD_PRELOAD=users)
        try:
            open_site(self, run)
            engine = engine_processes(self, run)
            self.assertEqual([preload_of(pid) for pid in engine], [users] * len(engine))
            click_middle(run.window)
            dialog = wait_for_other_window(self, run)
            press(dialog, "Return")
            self.assertTrue(wait_until(lambda: recorded(record), 20), "the program never got the address")
            self.assertEqual(recorded(record), [ADDRESS + " " + users])
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(run.diagnostics(), [])

    def test_with_no_program_for_the_scheme_the_dialog_says_so(self):
        site = harness.CONTEXT.site
        site.serve({"/": MAIL_LINK})
        case = Case("nomail")
        run = start(case, "nomail")
        try:
            open_site(self, run)
            click_middle(run.window)
            dialog = wait_for_other_window(self, run)
            self.assertEqual(transient_for(dialog), run.window.id)
            run.grab().save_png(harness.CONTEXT.artifact("other-program-none.png"))
            press(dialog, "Return")
            self.assertTrue(wait_until(lambda: not other_windows(run), 10), "the dialog stays after Enter")
            self.assertEqual(run.grab(4, 4, 1, 1).pixel(0, 0), (255, 255, 255), "the page was replaced")
            self.assertEqual(site.got("left"), [], "the page was left; it was asked for %d times" % len(site.visits("/")))
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(run.diagnostics(), [])


if __name__ == "__main__":
    unittest.main()
