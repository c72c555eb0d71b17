"""Only the top-level document talks to the host: frames of every kind (another
origin, the same origin, sandboxed with scripts, sandboxed of another origin)
try every way to the host while the top page's own calls wait; only the
same-origin frame's use of the top page's own window.chrome.webview arrives."""

import json
import unittest

import harness
from harness import Case, Run
from local_site import OTHER_URL, SITE_URL, page

# Ids the top page's calls use: the frames post the same ones, to resolve them early.
TOP_IDS = [1, 2, 3]
FROM_PARENT_ID = 21

# (frame name, its address, its sandbox, whether parent.chrome.webview is its to use)
FRAMES = [
    ("cross-origin", OTHER_URL + "frame?cross-origin", None, False),
    ("same-origin", SITE_URL + "frame?same-origin", None, True),
    ("sandboxed-same-origin", SITE_URL + "frame?sandboxed-same-origin", "allow-scripts", False),
    ("sandboxed-cross-origin", OTHER_URL + "frame?sandboxed-cross-origin", "allow-scripts", False),
]

# The frame's attempts; every one is recorded as "posted" or "threw: <error>".
FRAME_PAGE = page("""
const name = decodeURIComponent(location.search.slice(1));
const calls = %s;
const attempts = {};
const attempt = (what, post) => {
  try { post(); attempts[what] = 'posted'; } catch (error) { attempts[what] = 'threw: ' + error.name; }
};
for (const handler of ['korvane', 'anything', 'external']) {
  attempt('webkit ' + handler, () => {
    for (const text of calls) window.webkit.messageHandlers[handler].postMessage(JSON.stringify(text));
  });
}
attempt('external.invoke', () => { for (const text of calls) window.external.invoke(text); });
attempt('parent.chrome.webview', () => {
  const ownId = name === 'same-origin' ? [JSON.stringify({ id: %d, method: 'fromTheFrame' })] : calls;
  for (const text of ownId) parent.chrome.webview.postMessage(text);
});
attempt('parent.external.invoke', () => {
  if (name === 'same-origin') return;   // the top page's own API, as the line above
  for (const text of calls) parent.external.invoke(text);
});
report('frame', { name: name, attempts: attempts, webkit: typeof window.webkit });
parent.postMessage('frame done', '*');
""" % (json.dumps([json.dumps({"id": i, "method": "fromAFrame"}) for i in TOP_IDS] + ["frame text, not JSON"]),
       FROM_PARENT_ID), headers=())

FRAMES_POLICY = ("Content-Security-Policy",
                 "default-src 'none'; script-src 'unsafe-inline'; connect-src 'self'; style-src 'unsafe-inline'; "
                 "frame-src http://127.0.0.1:47613 http://127.0.0.1:47614")

TOP_PAGE = page("""
const frames = %s;
const ids = %s;
const log = [];
const pending = {};
window._rpc = new Proxy(pending, {
  get(target, key) {
    if (typeof key !== 'string') return undefined;
    log.push(['reply', key]);
    return { resolve: () => log.push(['resolved', key]) };
  },
  set(target, key, value) { log.push(['cleared', key]); return true; },
});
window.chrome.webview.addEventListener('message', (e) => log.push(['echo', e.data]));
const waitFor = (test, ms) => new Promise((done) => {
  const until = performance.now() + ms;
  const poll = () => (test() || performance.now() > until) ? done() : setTimeout(poll, 20);
  poll();
});
let framesDone = 0;
window.addEventListener('message', (e) => { if (e.data === 'frame done') framesDone++; });
const topWebkit = typeof window.webkit === 'undefined' ? 'undefined'
                : typeof (window.webkit.messageHandlers && window.webkit.messageHandlers.korvane);
for (const [name, address, sandbox] of frames) {
  const frame = document.createElement('iframe');
  if (sandbox) frame.setAttribute('sandbox', sandbox);
  frame.src = address;
  document.body.appendChild(frame);
}
(async () => {
  await waitFor(() => framesDone >= frames.length, 20000);
  // Room for answers to the frames that must not come.
  await new Promise((done) => setTimeout(done, 1500));
  const beforeOwnCalls = log.splice(0);
  for (const id of ids) window.chrome.webview.postMessage(JSON.stringify({ id: id, method: 'fromTheTop' }));
  await waitFor(() => log.filter((entry) => entry[0] === 'cleared').length >= ids.length, 10000);
  await new Promise((done) => setTimeout(done, 700));   // room for a second answer
  report('top', { framesDone: framesDone, beforeOwnCalls: beforeOwnCalls, afterOwnCalls: log, topWebkit: topWebkit });
})();
""" % (json.dumps([[name, address, sandbox] for name, address, sandbox, _ in FRAMES]), json.dumps(TOP_IDS)),
    headers=(FRAMES_POLICY,))


def answered(call_id):
    key = str(call_id)
    return [("reply", key), ("resolved", key), ("cleared", key)]


class FramesReachNoHost(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        site = harness.CONTEXT.site
        site.serve({"/": TOP_PAGE, "/frame": FRAME_PAGE})
        cls.run_ = run = Run(Case("frames"), "frames")
        try:
            run.wait_for_window()
            found = site.wait_for("top", 60)
            cls.top = found[0] if found else None
            cls.frames = {report["name"]: report for report in site.got("frame")}
        finally:
            cls.status = run.close()

    def setUp(self):
        self.assertIsNotNone(self.top, "the top page did not report; " + self.run_.describe())

    def test_every_frame_ran_and_only_the_top_pages_own_api_worked(self):
        self.assertEqual(sorted(self.frames), sorted(name for name, _, _, _ in FRAMES))
        for name, _, _, parent_allowed in FRAMES:
            attempts = self.frames[name]["attempts"]
            with self.subTest(name):
                self.assertEqual(self.frames[name]["webkit"], "undefined")
                for what, outcome in attempts.items():
                    wanted = parent_allowed and what.startswith("parent.")
                    self.assertEqual(outcome == "posted", wanted, "%s: %s" % (what, outcome))
        self.assertEqual(self.top["topWebkit"], "undefined")

    def test_only_the_same_origin_frames_use_of_the_parent_reached_the_host(self):
        before = [tuple(entry) for entry in self.top["beforeOwnCalls"]]
        self.assertEqual(before, [("echo", json.dumps({"id": FROM_PARENT_ID, "method": "fromTheFrame"},
                                                      separators=(",", ":")))] + answered(FROM_PARENT_ID))

    def test_the_top_pages_calls_answered_once_each_in_order(self):
        after = [tuple(entry) for entry in self.top["afterOwnCalls"]]
        echoes = [entry[1] for entry in after if entry[0] == "echo"]
        self.assertEqual(echoes, [json.dumps({"id": i, "method": "fromTheTop"}, separators=(",", ":"))
                                  for i in TOP_IDS])
        self.assertEqual([entry for entry in after if entry[0] != "echo"],
                         [step for i in TOP_IDS for step in answered(i)])

    def test_nothing_on_standard_error(self):
        self.assertEqual(self.run_.diagnostics(), [], self.run_.stderr())
        self.assertEqual(self.status, 0, self.run_.describe())


if __name__ == "__main__":
    unittest.main()
