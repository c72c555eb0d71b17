"""The page bridge seen from a site page that keeps its own window._rpc: each
message's echo, each reply script's effect, their order, and the diagnostic
lines on the client's standard error."""

import json
import unittest

import harness
from harness import Case, Run
from local_site import page

BIG_LENGTH = 1 << 20
NONSTRING = "non-string"
BIG = "1 MB"
# A text that crosses to the host in parts, a surrogate pair where a part
# would end and escapes after it.
SPLIT = "split"

# (what the page sends, the id of the reply or None when the text is invalid,
#  the fault named on standard error).
CASES = [
    ('{"id":7,"method":"anything","params":[1,"two",{"three":[4]}]}', 7, None),
    ("null", 0, None),
    ('{"method":"noId","params":[]}', 0, None),
    ('{"id":-3}', -3, None),
    ('{"ID":5,"method":"m"}', 5, None),
    ('{"Id":6}', 6, None),
    (' \n{"id":14}\t', 14, None),
    ('{"id":"7"}', None, '"id" must be an integer in the signed 64-bit range at offset 6'),
    ('{"id":1.5}', None, '"id" must be an integer in the signed 64-bit range at offset 6'),
    ('{"id":9223372036854775808}', None, '"id" must be an integer in the signed 64-bit range at offset 6'),
    ("not json", None, "unexpected character 'o' at offset 1"),
    ("{} {}", None, "unexpected character '{' at offset 3"),
    ("[7]", None, "the call message must be an object or null at offset 0"),
    ('{"method":5}', None, '"method" must be a string at offset 10'),
    ('{"id":9,"method":"t\u00fcrk\u00e7e \ud800 \U0001f600"}', 9, None),   # an unpaired surrogate
    (NONSTRING, None, "unexpected end of input at offset 0"),               # counts as empty text
    (BIG, 11, None),
    (SPLIT, 15, None),
]

BIG_TEXT = '{"id":11,"method":"big","params":["' + "a" * (BIG_LENGTH - 38) + '"]}'


def sent_text(case):
    return {NONSTRING: "", BIG: BIG_TEXT}.get(case, case)


def reply_key(call_id):
    return str(call_id)


BRIDGE_PAGE = page("""
const CASES = %s;
const BIG_LENGTH = %d;
const big = '{"id":11,"method":"big","params":["' + 'a'.repeat(BIG_LENGTH - 38) + '"]}';
const splitHead = '{"id":15,"method":"split","params":["\\\\n';
const split = splitHead + 'a'.repeat(BIG_LENGTH - (JSON.stringify(splitHead).length - 1) - 1) + '\\u{1f600}' +
              'b'.repeat(1000) + '\\ud800"]}';
const log = [];
// Every reply script reads window._rpc[id], calls its resolve and clears the entry.
const rpc = new Proxy({}, {
  get(target, key) {
    if (typeof key !== 'string') return undefined;
    log.push(['reply', key]);
    return { resolve: (value) => log.push(['resolved', key, value === null ? 'null' : typeof value]) };
  },
  set(target, key, value) { log.push(['cleared', key, value === undefined ? 'undefined' : typeof value]); return true; },
});
window._rpc = rpc;

// A listener that was removed again hears nothing.
let removedHeard = 0;
const removed = () => { removedHeard++; };
window.chrome.webview.addEventListener('message', removed);
window.chrome.webview.removeEventListener('message', removed);

let echoes = 0;
window.chrome.webview.addEventListener('message', (e) => {
  echoes++;
  const data = typeof e.data !== 'string' ? ['not a string', typeof e.data]
             : e.data.length > 1000 ? (e.data === big ? '<the 1 MB text>' : e.data === split ? '<the split text>'
                                       : '<a long text of ' + e.data.length + '>')
             : e.data;
  log.push(['echo', data]);
});

function send(c) {
  if (c === 'non-string') window.external.invoke({ id: 1 });
  else window.external.invoke(c === '1 MB' ? big : c === 'split' ? split : c);
}
const waitFor = (test, ms) => new Promise((done) => {
  const until = performance.now() + ms;
  const poll = () => (test() || performance.now() > until) ? done() : setTimeout(poll, 20);
  poll();
});

(async () => {
  for (const c of CASES) send(c);
  await waitFor(() => echoes >= CASES.length, 15000);
  await new Promise((done) => setTimeout(done, 1000));   // room for replies that should not come
  const burst = log.splice(0);
  // Without window._rpc the reply script fails inside the page; the bridge goes on working.
  delete window._rpc;
  send('{"id":12}');
  await new Promise((done) => setTimeout(done, 700));
  window._rpc = rpc;
  send('{"id":13}');
  await waitFor(() => log.some((entry) => entry[0] === 'resolved' && entry[1] === '13'), 5000);
  report('bridge', { burst, after: log, removedHeard });
})();
""" % (json.dumps([c for c, _, _ in CASES]), BIG_LENGTH))


class Bridge(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        site = harness.CONTEXT.site
        site.serve({"/": BRIDGE_PAGE})
        cls.run_ = run = Run(Case("bridge"), "bridge")
        try:
            run.wait_for_window()
            found = site.wait_for("bridge", 40)
            cls.seen = found[0] if found else None
        finally:
            cls.status = run.close()

    def setUp(self):
        self.assertIsNotNone(self.seen, "the page did not report; " + self.run_.describe())
        self.burst = [tuple(entry) for entry in self.seen["burst"]]

    def test_every_text_echoed_unchanged_in_order(self):
        echoes = [entry[1] for entry in self.burst if entry[0] == "echo"]
        wanted = [{BIG: "<the 1 MB text>", SPLIT: "<the split text>"}.get(c) or sent_text(c) for c, _, _ in CASES]
        self.assertEqual(len(echoes), len(wanted), echoes)
        for echo, text, (case, _, _) in zip(echoes, wanted, CASES):
            self.assertEqual(echo, text, "echo of %r" % case[:60])
        self.assertEqual(self.seen["removedHeard"], 0)

    def test_each_valid_call_answered_after_its_echo(self):
        valid = [(index, call_id) for index, (_, call_id, _) in enumerate(CASES) if call_id is not None]
        replies = [i for i, entry in enumerate(self.burst) if entry[0] == "reply"]
        self.assertEqual([self.burst[i][1] for i in replies], [reply_key(call_id) for _, call_id in valid])
        echo_at = [i for i, entry in enumerate(self.burst) if entry[0] == "echo"]
        for at, (index, call_id) in zip(replies, valid):
            self.assertGreater(at, echo_at[index], "the reply to %r came before its echo" % CASES[index][0][:40])
            # The reply script resolves with null, then clears the entry.
            self.assertEqual(self.burst[at + 1:at + 3], [("resolved", reply_key(call_id), "null"),
                                                          ("cleared", reply_key(call_id), "undefined")])

    def test_invalid_texts_give_their_line_on_standard_error(self):
        wanted = ["invalid RPC message: " + fault for _, _, fault in CASES if fault]
        lines = self.run_.diagnostics()
        self.assertEqual(lines, wanted, self.run_.stderr())

    def test_a_page_without_rpc_and_the_bridge_after_it(self):
        after = [tuple(entry) for entry in self.seen["after"]]
        self.assertEqual(after, [("echo", '{"id":12}'), ("echo", '{"id":13}'), ("reply", "13"),
                                 ("resolved", "13", "null"), ("cleared", "13", "undefined")])
        self.assertEqual(self.status, 0, self.run_.describe())


if __name__ == "__main__":
    unittest.main()
