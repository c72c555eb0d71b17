"""The web process ending under the page (SIGKILL, as the kernel's OOM killer
would): the site's page is loaded again with one line on standard error; a
second end soon after shows the error page, whose "Try again" brings the page back."""

import os
import signal
import unittest

import harness
from harness import Case, Run
from local_site import SITE_URL, page
from test_load_failure import click_try_again, error_page_shows
from waiting import wait_until

WHITE = (255, 255, 255)

# The page counts its own loads in the session's storage, which outlives the web process.
HOME = page("""
const loads = Number(sessionStorage.getItem('loads') || 0) + 1;
sessionStorage.setItem('loads', String(loads));
report('home', { href: location.href, loads, history: history.length });
""")


def web_processes(run):
    return [pid for pid, name in run.process_tree() if name.startswith("WebKitWebProces")]


def kill_web_process(run):
    """Kills the one web process behind the page; the pid killed."""
    found = wait_until(lambda: web_processes(run), 10, 0.05)
    assert found and len(found) == 1, "web processes: %s" % (found,)
    os.kill(found[0], signal.SIGKILL)
    return found[0]


class WebProcessEnds(unittest.TestCase):
    def test_killed_once_the_page_comes_back(self):
        site = harness.CONTEXT.site
        site.serve({"/": HOME})
        run = Run(Case("killed"), "killed")
        try:
            self.assertTrue(harness.open_site(run), run.describe())
            killed = kill_web_process(run)
            home = site.wait_for("home", 20, count=2)
            self.assertEqual(len(home), 2, "the page did not come back; " + run.describe())
            self.assertEqual(home[1]["href"], SITE_URL)
            self.assertEqual(home[1]["history"], 1, "the page came back as a new history entry")
            self.assertNotIn(killed, web_processes(run))
            self.assertTrue(wait_until(lambda: run.grab(4, 4, 1, 1).pixel(0, 0) == WHITE, 10, 0.05))
            lines = run.diagnostics()
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("web process ended", lines[0])
        self.assertIn(SITE_URL, lines[0])

    def test_killed_during_the_intro_the_site_comes(self):
        site = harness.CONTEXT.site
        site.serve({"/": HOME})
        run = Run(Case("killed-intro"), "killed-intro")
        try:
            run.wait_for_window()
            self.assertTrue(harness.wait_for_intro(run), run.describe())
            kill_web_process(run)
            home = site.wait_for("home", 20)
            self.assertTrue(home, "the site did not come; " + run.describe())
            self.assertEqual(home[0]["href"], SITE_URL)
            lines = run.diagnostics()
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(len(lines), 1, lines)

    def test_killed_twice_quickly_the_error_page(self):
        site = harness.CONTEXT.site
        site.serve({"/": HOME})
        run = Run(Case("killed-twice"), "killed-twice")
        try:
            self.assertTrue(harness.open_site(run), run.describe())
            kill_web_process(run)
            self.assertEqual(len(site.wait_for("home", 20, count=2)), 2, run.describe())
            kill_web_process(run)
            shown = wait_until(lambda: error_page_shows(run), 20, 0.1)
            self.assertTrue(shown, "no error page after the second end; " + run.describe())
            shown.save_png(harness.CONTEXT.artifact("error-page-stopped-working.png"))
            self.assertEqual(len(site.visits("/")), 2, "the page was loaded from the site again")
            click_try_again(run)
            home = site.wait_for("home", 20, count=3)
            self.assertEqual(len(home), 3, "Try again did not bring the page back; " + run.describe())
            self.assertEqual(home[2]["href"], SITE_URL)
            lines = run.diagnostics()
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(len(lines), 2, lines)
        self.assertIn("again", lines[1])


if __name__ == "__main__":
    unittest.main()
