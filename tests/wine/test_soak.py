"""Soak: 10,000 page messages delivered to the real client by the stand-in.

Valid calls, invalid texts, messages that are not strings and twenty of about
1 MB each. Every message must be echoed once and unchanged, in order; every
valid call answered once, in order, with the reply script for its id, on a
later pass of the message loop; every invalid one reported once; and the
process's memory at the end within 5 MB of its memory after the first 100.
"""

import os
import random
import unittest

import harness
from harness import escape, result, scenario

COUNT = 10_000
BIG = 20                 # messages of about 1 MB; more make the run slow, not harder
BIG_LENGTH = 1 << 20
MEMORY_SLACK = 5 << 20
NAME = "soak"
INT64_MIN, INT64_MAX = -(1 << 63), (1 << 63) - 1

INVALID = [
    "", "   ", "{", "}", '{"id":1', "[1,2]", '"text"', "42", "nul", "{'id':1}", '{"id":1,}',
    '{"id":"7"}', '{"id":1.5}', '{"id":01}', '{"id":9223372036854775808}', '{"id":-9223372036854775809}',
    '{"method":5}', '{"method":["m"]}', '{"params":{}}', '{"params":"[]"}', '{"id":1} {"id":2}',
    '{"id":1}x', '{"id":1,"method":"m\x01"}', '{"id":1,"params":[1,]}',
    '{"id":1,"params":[' + "[" * 100_000 + "]" * 100_000 + "]}",
]


def valid(rng, call_id):
    """A valid call text for `call_id` and the id its reply must carry."""
    kind = rng.randrange(9)
    if kind == 0:
        return '{"id":%d}' % call_id, call_id
    if kind == 1:
        return '{"ID":%d,"METHOD":"Upper","Params":[true]}' % call_id, call_id
    if kind == 2:
        return '{"id":%d,"method":null,"params":null}' % call_id, call_id
    if kind == 3:
        return ' \t\r\n{"params":[1,"two",{"three":[3]}],"extra":{"a":[1,{"b":null}]},"id":%d}\n ' % call_id, call_id
    if kind == 4:
        # A key given twice keeps its last value; an exact match wins over a case-blind one.
        return '{"id":0,"Id":1,"id":%d,"method":"twice"}' % call_id, call_id
    if kind == 5:
        # A raw unpaired surrogate turns into U+FFFD, still a valid string.
        return '{"id":%d,"method":"t\u00fcrk\u00e7e \ud800 \U0001f600","params":["\\u00e9\\n"]}' % call_id, call_id
    if kind == 6:
        return '{"id":%d,"method":"deep","params":[%s1%s]}' % (call_id, "[" * 10, "]" * 10), call_id
    if kind == 7:
        return '{"method":"noId","params":[-1.5e-3,1E+2,0]}', 0
    return '{"id":%d,"method":"get","params":["user-%d",{"fields":["name"]}]}' % (call_id, call_id), call_id


def big(rng, call_id):
    """About 1 MB: a valid call with one long string param, or the same cut short."""
    body = '{"id":%d,"method":"big","params":["' % call_id
    fill = "".join(rng.choice("abcdefghij0123456789 ") for _ in range(64)) * (BIG_LENGTH // 64)
    text = body + fill + '"]}'
    if rng.randrange(2):
        return text, call_id
    return text[:-2], None


def messages():
    """[(kind, text or None, reply id or None)] in delivery order, the same every run."""
    rng = random.Random(20261218)
    big_at = {50} | {100 + i * (COUNT - 200) // (BIG - 1) for i in range(BIG - 1)}
    out = []
    next_id = 1
    for index in range(COUNT):
        roll = rng.random()
        if index in big_at:
            text, reply = big(rng, next_id)
        elif roll < 0.05:
            out.append(("nonstring", None, None))
            continue
        elif roll < 0.08:
            text, reply = rng.choice([("null", 0), ('{"id":%d}' % INT64_MIN, INT64_MIN),
                                      ('{"id":%d}' % INT64_MAX, INT64_MAX), ('{"id":-%d}' % next_id, -next_id)])
        elif roll < 0.30:
            text, reply = rng.choice(INVALID), None
        else:
            text, reply = valid(rng, next_id)
        next_id += 1
        out.append(("string", text, reply))
    return out


MESSAGES = messages()


def reply_script(call_id):
    return "window._rpc[%d].resolve(null); window._rpc[%d] = undefined" % (call_id, call_id)


def write_burst(case_dir):
    with open(os.path.join(case_dir, "messages.txt"), "w", encoding="ascii") as f:
        for kind, text, _ in MESSAGES:
            f.write("n\n" if kind == "nonstring" else "s " + escape(text) + "\n")


scenario(NAME, script=["at navigate+50 burst C:\\korvane-cases\\%s\\messages.txt" % NAME, "at burst+50 close"],
         close_after=None, setup=write_burst, timeout=90.0)


class Soak(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.r = result(NAME)

    def test_ran_to_the_end(self):
        self.assertEqual(self.r.status, 0, self.r.describe())
        done = self.r.first("burst")
        self.assertEqual([c.args for c in self.r.named("burst")], ["start %d" % COUNT, "done %d" % COUNT],
                         self.r.describe())
        self.assertIsNotNone(done)
        self.assertEqual(self.r.named("script-error"), [])
        self.assertEqual(self.r.named("off-thread"), [])

    def test_every_message_echoed_once_in_order(self):
        echoes = [c.args for c in self.r.named("PostWebMessageAsString")]
        wanted = ["inEvent=1 " + escape(text or "") for _, text, _ in MESSAGES]
        self.assertEqual(len(echoes), len(wanted))
        for index, (got, want) in enumerate(zip(echoes, wanted)):
            if got != want:
                self.fail("echo %d differs: %r instead of %r" % (index, got[:200], want[:200]))

    def test_every_valid_call_answered_once_in_order_after_its_event(self):
        replies = [(i, c) for i, c in enumerate(self.r.calls) if c.name == "ExecuteScript"]
        wanted = [reply_script(reply) for _, _, reply in MESSAGES if reply is not None]
        self.assertEqual(len(replies), len(wanted))
        events = [i for i, c in enumerate(self.r.calls) if c.name == "WebMessageReceived" and c.args.startswith("leave")]
        valid_events = [events[n] for n, (_, _, reply) in enumerate(MESSAGES) if reply is not None]
        for k, ((at, call), want) in enumerate(zip(replies, wanted)):
            self.assertEqual(call.args, "inEvent=0 handler=<null> " + want, "reply %d" % k)
            self.assertGreater(at, valid_events[k], "reply %d ran before its message event ended" % k)

    def test_every_invalid_message_reported_once(self):
        invalid = sum(1 for _, _, reply in MESSAGES if reply is None)
        reports = [t for t in self.r.diagnostics() if t.startswith("invalid RPC message: ")]
        self.assertEqual(len(reports), invalid)
        self.assertEqual(len(self.r.diagnostics()), invalid)

    def test_memory_steady(self):
        first, last = memory(self.r)
        self.assertIsNotNone(first, self.r.describe())
        self.assertGreaterEqual(first["delivered"], 100)
        self.assertEqual(last["delivered"], COUNT)
        # Wine leaves the counters' private bytes at 0; the committed private
        # regions are the same figure counted from inside.
        for key in ("private", "committedPrivate", "workingSet"):
            self.assertLessEqual(last[key] - first[key], MEMORY_SLACK,
                                 "%s grew from %d to %d bytes" % (key, first[key], last[key]))


def memory(r):
    lines = [dict((k, int(v)) for k, v in (part.split("=") for part in c.args.split()))
             for c in r.named("memory") if c.args != "unavailable"]
    return (lines[0], lines[-1]) if len(lines) >= 2 else (None, None)


def soak_lines():
    r = harness.RESULTS.get(NAME)
    if not r:
        return []
    first, last = memory(r)
    start, done = r.first("burst"), r.named("burst")[-1] if r.named("burst") else None
    lines = ["soak: %d messages (%d of about 1 MB) in %.1f s, status %d" % (
        COUNT, BIG, ((done.ms - start.ms) / 1000) if start and done else float("nan"), r.status)]
    if first:
        for key, label in (("private", "private bytes"), ("committedPrivate", "committed private"),
                           ("workingSet", "working set")):
            lines.append("soak: %s after %d messages %.2f MB, after %d %.2f MB (%+.2f MB)" % (
                label, first["delivered"], first[key] / 2**20, last["delivered"], last[key] / 2**20,
                (last[key] - first[key]) / 2**20))
    return lines


harness.REPORTS.append(soak_lines)
