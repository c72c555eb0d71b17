"""Downloads: each saved in the Downloads folder (the user-dirs file's, else
~/Downloads) under the site's name, a second copy as "name (1).ext"; one the
page starts by itself is asked about first (refused: nothing written; saved
with Enter); one the server cuts short leaves nothing behind. The folder's
contents are checked exactly, hidden part files included. The bar's Open
button gives a finished file to the user's program for its type, with the
environment the client was started with."""

import os
import threading
import unittest

import harness
from harness import Case, Run
from local_site import page
from browsing import FILL, open_site, other_windows, press, transient_for, wait_for_other_window
from user_programs import install_recorder, recorded, without_system_programs
from waiting import wait_until

REPORT = bytes(range(256)) * 400          # 100 kB
NOTES = b"notes from the site\n"
AUTO = b"saved after asking\n" * 50


def attachment(body, name):
    return {"body": body, "type": "application/octet-stream",
            "headers": [("Content-Disposition", 'attachment; filename="%s"' % name)]}


def links(*anchors):
    """A page of links side by side, each a full-height column."""
    home = page("report('home', {});", head="<style>a{%s}</style>" % FILL)
    width = 100 // len(anchors)
    html = "".join('<a style="left:%d%%;right:auto;width:%d%%" %s>link</a>' % (i * width, width, anchor)
                   for i, anchor in enumerate(anchors))
    home["body"] = home["body"].replace("<h1>site</h1>", html)
    return home


def click_column(run, index, count):
    left, top, width, height = run.rectangle()
    screen = run.screen
    screen.xdotool("mousemove", str(left + width * (2 * index + 1) // (2 * count)), str(top + height // 3))
    screen.xdotool("click", "1")


def listing(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def wait_for_listing(folder, wanted, timeout=30):
    return wait_until(lambda: listing(folder) == sorted(wanted), timeout, 0.05)


def content(folder, name):
    with open(os.path.join(folder, name), "rb") as source:
        return source.read()


def bar_shows(run):
    """The downloads bar takes the bottom of the window: the page there is white."""
    strip = run.grab(0, run.rectangle()[3] - 30, 1280, 30)
    return sum(1 for x in range(0, 1280, 8) for y in (5, 15, 25) if strip.pixel(x, y) != (255, 255, 255)) > 20


class Downloads(unittest.TestCase):
    def test_clicked_downloads_land_in_the_users_folder_with_unique_names(self):
        site = harness.CONTEXT.site
        site.serve({"/": links('href="/files/report"', 'href="/files/notes" download="notes.txt"',
                               'href="/files/sheet" target="_blank"'),
                    "/files/report": attachment(REPORT, "report.pdf"),
                    "/files/sheet": attachment(NOTES, "sheet.csv"),
                    "/files/notes": {"body": NOTES, "type": "text/plain"}})
        case = Case("downloads")
        with open(os.path.join(case.config, "user-dirs.dirs"), "w") as dirs:
            dirs.write('# the user moved the folder\nXDG_DOWNLOAD_DIR="$HOME/Fetched"\n')
        folder = os.path.join(case.home, "Fetched")
        run = Run(case, "downloads")
        try:
            open_site(self, run)
            self.assertFalse(bar_shows(run), "a downloads bar before any download")
            click_column(run, 0, 3)
            self.assertTrue(wait_for_listing(folder, ["report.pdf"]), listing(folder))
            self.assertTrue(wait_until(lambda: bar_shows(run), 10), "no downloads bar")
            click_column(run, 0, 3)
            self.assertTrue(wait_for_listing(folder, ["report.pdf", "report (1).pdf"]), listing(folder))
            click_column(run, 1, 3)
            self.assertTrue(wait_for_listing(folder, ["report.pdf", "report (1).pdf", "notes.txt"]), listing(folder))
            # A link to a file with target=_blank: saved unasked, and its empty window goes.
            click_column(run, 2, 3)
            self.assertTrue(wait_for_listing(folder, ["report.pdf", "report (1).pdf", "notes.txt", "sheet.csv"]),
                            listing(folder))
            run.grab().save_png(harness.CONTEXT.artifact("downloads-bar.png"))
            self.assertTrue(wait_until(lambda: other_windows(run) == [], 10),
                            "a clicked download was asked about, or its window stayed")
        finally:
            status = run.close()
        self.assertEqual([content(folder, n) for n in ("report.pdf", "report (1).pdf", "notes.txt", "sheet.csv")],
                         [REPORT, REPORT, NOTES, NOTES])
        self.assertEqual(listing(case.home), [".config", "Fetched"] if os.path.isdir(
            os.path.join(case.home, ".config")) else ["Fetched"], "written beside the Downloads folder")
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(run.diagnostics(), [])

    def test_open_gives_the_finished_file_to_the_users_program(self):
        site = harness.CONTEXT.site
        site.serve({"/": links('href="/files/notes" download="notes.txt"'),
                    "/files/notes": {"body": NOTES, "type": "text/plain"}})
        case = Case("open-download")
        record = install_recorder(case, "text/plain")
        folder = os.path.join(case.home, "Downloads")
        run = Run(case, "open-download", **without_system_programs(case))
        try:
            open_site(self, run)
            click_column(run, 0, 1)
            self.assertTrue(wait_for_listing(folder, ["notes.txt"]), listing(folder))
            # The button is made sensitive in the same turn as the file gets its name; Alt+O is its mnemonic.
            press(run.window, "alt+o")
            self.assertTrue(wait_until(lambda: recorded(record), 20), "the user's program never got the file")
            self.assertEqual(recorded(record), [os.path.join(folder, "notes.txt") + " unset"])
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(run.diagnostics(), [])

    def test_a_download_the_page_starts_is_asked_about_first(self):
        site = harness.CONTEXT.site
        # No click: the page sets its location itself, twice, the second time when the test says so.
        home = page("""
report('home', {});
setTimeout(() => { location.href = '/files/first'; }, 200);
const poll = setInterval(() => fetch('/again').then((r) => {
  if (!r.ok) return;
  clearInterval(poll);
  location.href = '/files/second';
}), 100);
""")
        site.serve({"/": home, "/files/first": attachment(b"refused\n", "first.bin"),
                    "/files/second": attachment(AUTO, "second.bin")})
        case = Case("asked")
        folder = os.path.join(case.home, "Downloads")
        run = Run(case, "asked")
        try:
            open_site(self, run)
            dialog = wait_for_other_window(self, run)
            self.assertEqual(transient_for(dialog), run.window.id)
            run.grab().save_png(harness.CONTEXT.artifact("download-asked.png"))
            press(dialog, "Escape")
            self.assertTrue(wait_until(lambda: not other_windows(run), 10), "the dialog stays after Escape")
            with site.lock:
                site.routes["/again"] = {"body": "", "type": "text/plain"}
            dialog = wait_for_other_window(self, run)
            press(dialog, "Return")
            self.assertTrue(wait_until(lambda: not other_windows(run), 10), "the dialog stays after Enter")
            # The second is saved; the first, refused, left nothing, not even a part file.
            self.assertTrue(wait_for_listing(folder, ["second.bin"]), listing(folder))
            self.assertEqual(content(folder, "second.bin"), AUTO)
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())

    def test_a_download_cut_short_leaves_nothing(self):
        site = harness.CONTEXT.site
        cut = threading.Event()

        def drop_midway(handler):
            handler.send_response(200)
            handler.send_header("Content-Type", "application/octet-stream")
            handler.send_header("Content-Disposition", 'attachment; filename="big.bin"')
            handler.send_header("Content-Length", str(10 ** 7))
            handler.end_headers()
            handler.wfile.write(b"x" * 200000)
            handler.wfile.flush()
            handler.close_connection = True
            handler.connection.shutdown(2)
            cut.set()

        site.serve({"/": links('href="/files/big"', 'href="/files/report"'),
                    "/files/big": {"handle": drop_midway}, "/files/report": attachment(REPORT, "report.pdf")})
        case = Case("cut")
        folder = os.path.join(case.home, "Downloads")
        run = Run(case, "cut")
        try:
            open_site(self, run)
            click_column(run, 0, 2)
            self.assertTrue(cut.wait(20), "the download never started")
            self.assertTrue(wait_for_listing(folder, []), listing(folder))
            # A download after it: the folder then holds that one file and nothing of the first.
            click_column(run, 1, 2)
            self.assertTrue(wait_for_listing(folder, ["report.pdf"]), listing(folder))
            run.grab().save_png(harness.CONTEXT.artifact("download-failed.png"))
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())


if __name__ == "__main__":
    unittest.main()
