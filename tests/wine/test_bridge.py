"""The page bridge and permission requests, with page events from the stand-in."""

import re
import time
import unittest

from harness import escape, result, scenario

BIG_LENGTH = 1 << 20

# (text the page posts, id of the reply or None for an invalid message)
MESSAGES = [
    ('{"id":7,"method":"anything","params":[1,"two"]}', 7),
    ('{"id":"7"}', None),
    ("null", 0),
    ('{"method":"noId"}', 0),
    ('{"ID":-3}', -3),
    ('{"id":1.5}', None),
    ('{"id":9,"method":"t\u00fcrk\u00e7e \ud800 \U0001f600"}', 9),   # an unpaired surrogate
    ("not json", None),
]
NONSTRING = object()
BIG = object()


def message_lines():
    lines = []
    at = 50
    for text, _ in MESSAGES:
        lines.append("at navigate+%d message %s" % (at, escape(text)))
        at += 30
    lines.append("at navigate+%d message-nonstring" % at)
    lines.append("at navigate+%d message-big %d" % (at + 30, BIG_LENGTH))
    return lines


scenario("bridge", script=message_lines(), close_after=700)

# Steps that run out of memory inside the runtime's call: the echo of message 1,
# the reply to message 2, taking the text of message 4 and answering the
# permission request. Messages 3 and 5 find everything working.
scenario("bridge-throws", script=[
    "throw PostWebMessageAsString 1", "throw ExecuteScript 2", "throw TryGetWebMessageAsString 4", "throw put_State 1",
] + ["at navigate+%d message {\"id\":%d}" % (20 + 30 * i, i) for i in (1, 2, 3, 4)] + [
    "at navigate+170 permission 1", "at navigate+200 message {\"id\":5}"], close_after=350)

PERMISSION_KINDS = [1, 2, 3, 4, 6, 0, 12, 13, 99]   # microphone, camera, geolocation, ... and unknown ones
scenario("permissions", script=["at navigate+%d permission %d" % (50 + 20 * i, kind)
                                for i, kind in enumerate(PERMISSION_KINDS)], close_after=400)


def events(r):
    """Each page event as (calls inside it, index of its leave)."""
    found = []
    i = 0
    while True:
        enter = r.index("WebMessageReceived", i)
        while enter >= 0 and r.calls[enter].args != "enter":
            enter = r.index("WebMessageReceived", enter + 1)
        if enter < 0:
            return found
        leave = enter + 1
        while not (r.calls[leave].name == "WebMessageReceived" and r.calls[leave].args.startswith("leave")):
            leave += 1
        found.append((r.calls[enter + 1:leave], leave))
        i = leave + 1


def reply(call_id):
    return "window._rpc[%d].resolve(null); window._rpc[%d] = undefined" % (call_id, call_id)


class Bridge(unittest.TestCase):
    def setUp(self):
        self.r = result("bridge")
        self.assertEqual(self.r.status, 0, self.r.describe())
        self.events = events(self.r)
        self.assertEqual(len(self.events), len(MESSAGES) + 2, self.r.describe())

    def sent(self):
        return [text for text, _ in MESSAGES] + ["", '{"id":11,"method":"big","params":["' +
                                                 "a" * (BIG_LENGTH - 38) + '"]}']

    def test_every_message_echoed_unchanged_inside_its_event(self):
        for (inside, _), text in zip(self.events, self.sent()):
            echoes = [c for c in inside if c.name == "PostWebMessageAsString"]
            self.assertEqual(len(echoes), 1, inside[:5])
            self.assertEqual(echoes[0].args, "inEvent=1 " + escape(text))
            self.assertEqual([c.name for c in inside][0], "TryGetWebMessageAsString")

    def test_no_reply_inside_an_event(self):
        for call in self.r.named("ExecuteScript"):
            self.assertTrue(call.args.startswith("inEvent=0 handler=<null> "), call.args)

    def test_replies_in_order_each_after_its_own_event(self):
        wanted = [call_id for _, call_id in MESSAGES if call_id is not None] + [11]
        scripts = [i for i, c in enumerate(self.r.calls) if c.name == "ExecuteScript"]
        self.assertEqual([self.r.calls[i].args.split(" ", 2)[2] for i in scripts], [reply(i) for i in wanted])
        valid_leaves = [leave for (_, leave), (_, call_id) in zip(self.events, MESSAGES + [(0, None), (0, 11)])
                        if call_id is not None]
        for script, leave in zip(scripts, valid_leaves):
            self.assertGreater(script, leave)

    def test_invalid_messages_reported_with_date_and_time(self):
        reports = [t for t in self.r.diagnostics() if t.startswith("invalid RPC message: ")]
        invalid = sum(1 for _, call_id in MESSAGES if call_id is None) + 1   # and the non-string one
        self.assertEqual(len(reports), invalid, self.r.stderr)
        for report in reports:
            self.assertGreater(len(report), len("invalid RPC message: "))
        year = time.localtime().tm_year
        stamped = [line for line in self.r.stderr.splitlines() if "invalid RPC message" in line]
        for line in stamped:
            self.assertRegex(line, r"^%d/[01]\d/[0-3]\d [0-2]\d:[0-5]\d:[0-5]\d invalid RPC message: " % year)

    def test_nothing_else_written(self):
        others = [t for t in self.r.diagnostics() if not t.startswith("invalid RPC message: ")]
        self.assertEqual(others, [])


class Failures(unittest.TestCase):
    def test_a_throwing_step_is_one_line_and_the_program_carries_on(self):
        r = result("bridge-throws")
        self.assertEqual(r.status, 0, r.describe())
        self.assertEqual(r.diagnostics(), ["page message echo failed: std::bad_alloc", "task failed: std::bad_alloc",
                                           "invalid RPC message: std::bad_alloc",
                                           "permission request failed: std::bad_alloc"], r.describe())
        # Message 4's text could not be taken: nothing to echo or answer.
        echoes = [c.args for c in r.named("PostWebMessageAsString")]
        self.assertEqual(echoes, ['inEvent=1 {"id":%d}' % i + (" -> throws" if i == 1 else "") for i in (1, 2, 3, 5)])
        # Message 1 is still answered: its reply was queued before the echo failed.
        scripts = [c.args.split(" ", 2)[2] for c in r.named("ExecuteScript")]
        self.assertEqual(scripts, [reply(1), reply(2) + " -> throws", reply(3), reply(5)])
        self.assertEqual([c.args.split(" ")[0] for c in r.named("WebMessageReceived")], ["enter", "leave"] * 5)
        self.assertEqual([c.args for c in r.named("put_State")], ["0 inEvent=1 -> throws"])


class Permissions(unittest.TestCase):
    def test_default_state_for_every_kind_inside_the_event(self):
        r = result("permissions")
        self.assertEqual(r.status, 0, r.describe())
        entered = [c for c in r.named("PermissionRequested") if c.args.startswith("enter")]
        self.assertEqual(len(entered), len(PERMISSION_KINDS), r.describe())
        states = r.named("put_State")
        self.assertEqual([c.args for c in states], ["0 inEvent=1"] * len(PERMISSION_KINDS))
        # Whatever the kind: the program does not even ask for it.
        self.assertEqual(r.named("get_PermissionKind"), [])
        self.assertEqual(r.diagnostics(), [])


if __name__ == "__main__":
    unittest.main()
