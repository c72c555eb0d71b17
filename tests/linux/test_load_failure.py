"""A page that cannot load: the client's own error page, in the intro's
colours, takes its place; "Try again" loads it, the page comes by itself when
the network comes back, Back leaves it, and the window stays usable."""

import http.server
import os
import ssl
import subprocess
import threading
import time
import unittest

import harness
from harness import Case, Run
from local_site import SITE_URL, page
from waiting import wait_until

BACKGROUND = harness.INTRO_BACKGROUND
BUTTON = (255, 213, 74)   # "Try again", in the logo's yellow
BUTTON_HOVER = (255, 229, 138)
WHITE = (255, 255, 255)

HOME = page("report('home', { href: location.href, history: history.length });")
# A page of the site that goes on, once, to a name that cannot be resolved.
LEAVING = page("""
addEventListener('pageshow', () => {
  report('shown', { href: location.href, history: history.length });
  if (sessionStorage.getItem('left')) return;
  sessionStorage.setItem('left', '1');
  setTimeout(() => { location.href = 'http://unknown-name.invalid/'; }, 200);
});
""")


# A page of the site that goes on to a server whose certificate nobody vouches for.
TO_UNTRUSTED = page("""
if (!sessionStorage.getItem('left')) {
  sessionStorage.setItem('left', '1');
  setTimeout(() => { location.href = 'https://127.0.0.1:47615/'; }, 200);
}
""")


class UntrustedServer:
    """HTTPS on 127.0.0.1:47615 with a fresh self-signed certificate; counts the requests that get through."""

    def __init__(self, folder):
        key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                        "/CN=127.0.0.1", "-keyout", key, "-out", cert], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.requests = []
        requests = self.requests

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                requests.append(self.path)
                self.send_response(200)
                self.send_header("Content-Length", "0")
                self.end_headers()

        self.handshakes = 0
        owner = self

        class Server(http.server.ThreadingHTTPServer):
            def get_request(self):   # the handshake happens here, and fails for the client
                owner.handshakes += 1
                return super().get_request()

        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        self.server = Server(("127.0.0.1", 47615), Handler)
        self.server.daemon_threads = True
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def error_page_shows(run):
    """The error page's background in the corners and its button in the middle."""
    image = run.grab()
    corners = [image.pixel(x, y) for x, y in [(4, 4), (1275, 845), (4, 845), (1275, 4)]]
    return corners == [BACKGROUND] * 4 and button_centre(image) is not None and image


def button_centre(image):
    """The centre of the yellow button, in window coordinates, or None."""
    xs, ys = [], []
    for y in range(200, image.height - 200, 2):
        for x in range(300, image.width - 300, 2):
            if image.pixel(x, y) == BUTTON:
                xs.append(x)
                ys.append(y)
    if len(xs) < 50:
        return None
    return (sum(xs) // len(xs), sum(ys) // len(ys))


def text_rows(image, top, bottom):
    """The rows between top and bottom that hold light text on the background."""
    return sum(1 for y in range(top, bottom) if any(
        min(image.pixel(x, y)) > 200 for x in range(200, image.width - 200, 3)))


def click_try_again(run):
    """Points at the button, and clicks once the page shows the pointer over it."""
    x, y = button_centre(run.grab())
    left, top, _, _ = run.rectangle()
    screen = harness.CONTEXT.screen
    screen.xdotool("mousemove", str(left + x), str(top + y))
    hovered = wait_until(lambda: run.grab(x, y - 8, 1, 1).pixel(0, 0) == BUTTON_HOVER, 10, 0.05)
    assert hovered, "the button did not show the pointer over it at %s" % ((x, y),)
    screen.xdotool("click", "1")


def set_network(up):
    """The suite's network namespace with or without its default route."""
    subprocess.run(["ip", "route", "replace" if up else "del", "default", "dev", "lo"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class ErrorPage(unittest.TestCase):
    def test_the_error_page_try_again_and_a_usable_window(self):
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
                    # After the intro's 5 s, the client's page instead of the site.
                    shown = wait_until(lambda: error_page_shows(run), 20, 0.1)
                    self.assertTrue(shown, "no error page; " + run.describe())
                    shown.save_png(harness.CONTEXT.artifact("error-page-%s.png" % name.replace(" ", "-")))
                    self.assertGreater(text_rows(shown, 250, 600), 40, "no words on the error page")
                    # Still usable: the page follows the window to a new size.
                    harness.CONTEXT.screen.resize(run.window, 1100, 760)
                    grown = wait_until(lambda: run.rectangle()[2:] == (1100, 760) and
                                       run.grab(1090, 750, 1, 1).pixel(0, 0) == BACKGROUND and
                                       abs((button_centre(run.grab()) or (0, 0))[0] - 550) <= 2, 10, 0.1)
                    self.assertTrue(grown, "the page did not follow the window to its new size: %s" % (
                        run.rectangle(),))
                    # The site is back: "Try again" shows it.
                    if name == "port closed":
                        site.start()
                    site.serve({"/": HOME})
                    click_try_again(run)
                    home = site.wait_for("home", 15)
                    self.assertTrue(home, "Try again did not load the site; " + run.describe())
                    self.assertEqual(home[0]["href"], SITE_URL)
                    self.assertEqual(home[0]["history"], 1, "the error page left an entry of its own")
                    self.assertTrue(wait_until(lambda: run.grab(4, 4, 1, 1).pixel(0, 0) == WHITE, 10, 0.05))
                finally:
                    status = run.close()
                    if not site.servers:
                        site.start()
                self.assertEqual(status, 0, run.describe())
                self.assertEqual(run.diagnostics(), [])

    def test_back_from_the_error_page(self):
        site = harness.CONTEXT.site
        site.serve({"/": LEAVING})
        run = Run(Case("unknown-name"), "unknown-name")
        screen = harness.CONTEXT.screen
        try:
            run.wait_for_window()
            self.assertTrue(site.wait_for("shown", 20), run.describe())
            shown = wait_until(lambda: error_page_shows(run), 20, 0.1)
            self.assertTrue(shown, "no error page for a name that cannot be found; " + run.describe())
            shown.save_png(harness.CONTEXT.artifact("error-page-name-not-found.png"))
            left, top, width, height = run.rectangle()
            screen.xdotool("mousemove", str(left + width // 2), str(top + 100))
            screen.xdotool("key", "alt+Left")
            shown = site.wait_for("shown", 15, count=2)
            self.assertEqual(len(shown), 2, "Back did not leave the error page; " + run.describe())
            self.assertEqual((shown[1]["href"], shown[1]["history"]), (SITE_URL, 2))
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(run.diagnostics(), [])


class UntrustedCertificate(unittest.TestCase):
    def test_the_error_page_and_no_way_past_it(self):
        site = harness.CONTEXT.site
        site.serve({"/": TO_UNTRUSTED})
        case = Case("untrusted")
        server = UntrustedServer(case.folder)
        run = Run(case, "untrusted")
        try:
            run.wait_for_window()
            shown = wait_until(lambda: error_page_shows(run), 25, 0.1)
            self.assertTrue(shown, "no error page for an untrusted certificate; " + run.describe())
            shown.save_png(harness.CONTEXT.artifact("error-page-untrusted-certificate.png"))
            # Trying again meets the same certificate: the same page, and still no request.
            before = server.handshakes
            self.assertGreater(before, 0)
            click_try_again(run)
            self.assertTrue(wait_until(lambda: server.handshakes > before, 10, 0.05), "Try again did not try")
            self.assertTrue(wait_until(lambda: error_page_shows(run), 10, 0.1), run.describe())
        finally:
            status = run.close()
            server.stop()
        self.assertEqual(server.requests, [], "a request got past the certificate")
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(run.diagnostics(), [])


@unittest.skipUnless(os.environ.get("LINUX_SUITE_OWN_NETWORK"), "needs the suite's own network namespace")
class NetworkComesBack(unittest.TestCase):
    def test_the_page_loads_by_itself(self):
        site = harness.CONTEXT.site
        site.stop()
        set_network(False)
        run = Run(Case("offline"), "offline")
        try:
            run.wait_for_window()
            offline = wait_until(lambda: error_page_shows(run), 25, 0.1)
            self.assertTrue(offline, "no error page without a network; " + run.describe())
            offline.save_png(harness.CONTEXT.artifact("error-page-no-network.png"))
            # The site and the network come back; nobody touches the window.
            site.start()
            site.serve({"/": HOME})
            time.sleep(0.5)
            self.assertEqual(site.visits("/"), [], "the page was loaded before the network came back")
            set_network(True)
            home = site.wait_for("home", 15)
            self.assertTrue(home, "the page did not load when the network came back; " + run.describe())
            self.assertEqual(home[0]["href"], SITE_URL)
        finally:
            set_network(True)
            if not site.servers:
                site.start()
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(run.diagnostics(), [])


if __name__ == "__main__":
    unittest.main()
