"""Pages opening windows: window.open() from a click opens a popup of the
client that keeps its opener, is sized from its features, titled by its page,
posts back and closes itself; a target=_blank link or GET form of the other
origin opens one without an opener that the user closes. Neither has the page bridge, and
the main window ignores the page's window.close()."""

import unittest

import harness
from harness import Case, Run
from local_site import OTHER_URL, SITE_URL, page
from browsing import FILL, click_middle, open_site, other_windows, wait_for_other_window
from waiting import wait_until

OPENER = page("""
let popup = null;
window.addEventListener('message', (e) => report('posted', { data: String(e.data), origin: e.origin }));
document.getElementById('open').addEventListener('click', (e) => {
  e.preventDefault();
  popup = window.open('/popup', 'signin', 'width=520,height=410');
  report('opened', { isNull: popup === null });
  const watch = setInterval(() => {
    if (!popup.closed) return;
    clearInterval(watch);
    report('popup-closed', {});
    window.close();   // ignored: no script opened the main window
    setTimeout(() => report('after-close', {}), 1000);
  }, 50);
});
report('home', {});
""", head="<style>#open{%s}</style>" % FILL).copy()
OPENER["body"] = OPENER["body"].replace("<h1>site</h1>", '<a id="open" href="#">sign in</a>')

# Reads what it can of its opener and the bridge, tells the opener, then closes itself.
POPUP = page("""
document.title = 'Sign in';
report('popup', { marker: String(window.popupMarker), opener: window.opener !== null, bridge: documentScript,
                  external: typeof (window.external && window.external.invoke),
                  chrome: typeof window.chrome })
  .then(() => {
    if (window.opener) window.opener.postMessage('signed in', '*');
    // Closes itself once the test has looked at it.
    const poll = setInterval(() => fetch('/close-now').then((r) => {
      if (!r.ok) return;
      clearInterval(poll);
      window.close();
    }), 100);
  });
""")

# A main page that hears the host's echo and replies, and opens a popup on a click.
HOST_LISTENER = page("""
window._rpc = { 5: { resolve: () => report('reply', {}) } };
window.chrome.webview.addEventListener('message', (e) => report('echo', { data: String(e.data) }));
document.getElementById('open').addEventListener('click', (e) => {
  e.preventDefault();
  window.open('/disown', 'other', 'width=400,height=300');
});
report('home', {});
""", head="<style>#open{%s}</style>" % FILL).copy()
HOST_LISTENER["body"] = HOST_LISTENER["body"].replace("<h1>site</h1>", '<a id="open" href="#">open</a>')

# Cuts itself off from its opener, so the next document has none, then goes on.
DISOWN = page("window.opener = null; location.replace('/cut-off');")

# With no opener left, tries every way to the host it can find.
CUT_OFF = page("""
const tried = { opener: window.opener === null ? 'none' : 'some', webview: typeof (window.chrome && window.chrome.webview),
                external: typeof (window.external && window.external.invoke), webkit: typeof window.webkit };
try { window.chrome.webview.postMessage('{"id":5}'); } catch (e) {}
try { window.external.invoke('not json'); } catch (e) {}
for (const detail of ['"{\\"id\\":5}"', '"not json"'])
  document.dispatchEvent(new CustomEvent('korvane-post', { detail: detail }));
report('cut-off', tried);
""")


def blank_target(element):
    """A page whose only element fills it, opening the other origin's /popup in a new window."""
    home = page("report('home', {});", head="<style>#open{%s;background:#fff;border:0}</style>" % FILL)
    home["body"] = home["body"].replace("<h1>site</h1>", element % (OTHER_URL + "popup"))
    return home


BLANK_TARGETS = [
    ("link", blank_target('<a id="open" href="%s" target="_blank">news</a>')),
    ("form", blank_target('<form action="%s" method="get" target="_blank"><button id="open">go</button></form>')),
]


class NewWindows(unittest.TestCase):
    def test_window_open_popup_posts_back_and_closes_itself(self):
        site = harness.CONTEXT.site
        site.serve({"/": OPENER, "/popup": POPUP})
        run = Run(Case("popup"), "popup")
        try:
            open_site(self, run)
            click_middle(run.window)
            self.assertEqual([r["isNull"] for r in site.wait_for("opened", 10)], [False])
            popup = wait_for_other_window(self, run)
            seen = site.wait_for("popup", 15)
            self.assertTrue(seen, run.describe())
            self.assertEqual(seen[0]["opener"], True)
            self.assertEqual(seen[0]["bridge"], {"external": None, "webview": "undefined"})
            self.assertEqual(seen[0]["external"], "undefined")
            self.assertEqual(run.screen.rectangle(popup)[2:], (520, 410))
            titled = wait_until(lambda: run.screen.text_property(popup, "_NET_WM_NAME") == "Sign in", 10)
            self.assertTrue(titled, run.screen.text_property(popup, "_NET_WM_NAME"))

            with site.lock:
                site.routes["/close-now"] = {"body": "", "type": "text/plain"}
            posted = site.wait_for("posted", 10)
            self.assertEqual([(r["data"], r["origin"]) for r in posted], [("signed in", SITE_URL.rstrip("/"))])
            self.assertTrue(site.wait_for("popup-closed", 15), "the opener never saw the popup closed")
            self.assertTrue(wait_until(lambda: not other_windows(run), 10), "the popup's window stays")
            self.assertTrue(site.wait_for("after-close", 10), run.describe())
            self.assertIsNone(run.process.poll(), "the main window closed on the page's window.close()")
            self.assertEqual([w.id for w in run.screen.windows_of(run.pid)], [run.window.id])
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(run.diagnostics(), [])

    def test_a_popup_that_cuts_off_its_opener_still_never_reaches_the_host(self):
        site = harness.CONTEXT.site
        site.serve({"/": HOST_LISTENER, "/disown": DISOWN, "/cut-off": CUT_OFF})
        run = Run(Case("disown"), "disown")
        try:
            open_site(self, run)
            click_middle(run.window)
            wait_for_other_window(self, run)
            tried = site.wait_for("cut-off", 15)
            self.assertTrue(tried, run.describe())
            self.assertEqual(tried[0]["opener"], "none")
            # Whatever the popup's page got, the main page hears nothing and the host writes nothing.
            self.assertEqual(site.wait_for("echo", 3) + site.got("reply"), [], run.describe())
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(run.diagnostics(), [])

    def test_blank_targets_of_another_origin_have_no_opener_and_the_user_closes_them(self):
        site = harness.CONTEXT.site
        for name, home in BLANK_TARGETS:
            with self.subTest(name):
                site.serve({"/": home, "/popup": POPUP})
                run = Run(Case("blank"), "blank-" + name)
                try:
                    open_site(self, run)
                    click_middle(run.window)
                    popup = wait_for_other_window(self, run)
                    seen = site.wait_for("popup", 15)
                    self.assertTrue(seen, run.describe())
                    self.assertEqual((seen[0]["port"], seen[0]["opener"], seen[0]["bridge"]),
                                     (47614, False, {"external": None, "webview": "undefined"}))
                    self.assertTrue(wait_until(lambda: run.screen.text_property(popup, "_NET_WM_NAME") == "Sign in",
                                               10))
                    self.assertEqual(run.screen.rectangle(popup)[2:], (1024, 768))

                    def popup_image():
                        return run.screen.image(*run.screen.rectangle(popup))
                    self.assertTrue(wait_until(lambda: popup_image().pixel(4, 4) == (255, 255, 255), 15),
                                    "the page never showed")
                    popup_image().save_png(harness.CONTEXT.artifact("popup-%s.png" % name))
                    run.screen.close(popup)
                    self.assertTrue(wait_until(lambda: not other_windows(run), 10), "the popup did not close")
                    self.assertIsNone(run.process.poll(), "closing the popup ended the client")
                    self.assertEqual([w.id for w in run.screen.windows_of(run.pid)], [run.window.id])
                finally:
                    status = run.close()
                self.assertEqual(status, 0, run.describe())
                self.assertEqual(run.diagnostics(), [])


if __name__ == "__main__":
    unittest.main()
