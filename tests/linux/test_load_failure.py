"""The site failing to load: WebKit's own error page takes the intro's place,
and the window stays usable (it follows a resize and closes with status 0)."""

import time
import unittest

import harness
from harness import Case, Run
from waiting import wait_until

WHITE = (255, 255, 255)


def dark_pixels(image):
    return sum(1 for y in range(image.height) for x in range(image.width) if max(image.pixel(x, y)) < 128)


class LoadFailure(unittest.TestCase):
    def test_error_page_and_a_usable_window(self):
        site = harness.CONTEXT.site
        for name in ("port closed", "no answer"):
            with self.subTest(name):
                if name == "port closed":
                    site.stop()
                else:
                    site.serve({"/": {"empty": True}})
                run = Run(Case("failure"), "failure")
                try:
                    run.wait_for_window()
                    self.assertTrue(harness.wait_for_intro(run), run.describe())
                    # After the intro's 5 s, the error page: white, with one line of text at the top left.
                    shown = wait_until(lambda: run.grab(4, 4, 1, 1).pixel(0, 0) == WHITE, 15, 0.05)
                    self.assertTrue(shown, "no error page; " + run.describe())
                    time.sleep(0.5)
                    page = run.grab()
                    page.save_png(harness.CONTEXT.artifact("error-page-%s.png" % name.replace(" ", "-")))
                    for x, y in [(4, 4), (1275, 845), (640, 425), (4, 845)]:
                        self.assertEqual(page.pixel(x, y), WHITE, (x, y))
                    self.assertGreater(dark_pixels(run.grab(0, 0, 640, 40)), 100, "no text on the error page")
                    # Still usable: the view follows the window to a new size.
                    harness.CONTEXT.screen.resize(run.window, 1100, 760)
                    grown = wait_until(lambda: run.rectangle()[2:] == (1100, 760) and
                                               run.grab(1090, 750, 1, 1).pixel(0, 0) == WHITE and
                                               dark_pixels(run.grab(0, 0, 640, 40)) > 100, 10, 0.1)
                    run.grab().save_png(harness.CONTEXT.artifact("error-page-%s-resized.png" % name.replace(" ", "-")))
                    self.assertTrue(grown, "the page did not follow the window to its new size: %s" % (
                        run.rectangle(),))
                finally:
                    status = run.close()
                    if name == "port closed":
                        site.start()
                self.assertEqual(status, 0, run.describe())
                self.assertEqual(run.diagnostics(), [])


if __name__ == "__main__":
    unittest.main()
