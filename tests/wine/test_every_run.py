"""What must hold in every start of the client, whatever the case asked of the stand-in."""

import unittest

import harness


class EveryRun(unittest.TestCase):
    def runs(self):
        if not harness.RESULTS:
            self.skipTest("no client run yet (a -k selection)")
        return sorted(harness.RESULTS.items())

    def test_only_the_calls_the_view_makes(self):
        # Nothing else: no other setting, event, interface or method of the runtime.
        for name, r in self.runs():
            with self.subTest(name):
                strays = [c for c in r.calls if c.name in ("unexpected", "QueryInterface", "script-error")]
                self.assertEqual(strays, [])

    def test_every_call_on_the_ui_thread(self):
        for name, r in self.runs():
            with self.subTest(name):
                self.assertEqual(r.named("off-thread"), [])

    def test_no_run_hangs_or_crashes(self):
        for name, r in self.runs():
            with self.subTest(name):
                self.assertIn(r.status, (0, 1), r.describe())


if __name__ == "__main__":
    unittest.main()
