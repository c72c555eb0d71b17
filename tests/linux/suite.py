"""The Linux client's end-to-end tests (started by tests/linux/run).

    suite.py CLIENT ARTIFACTS [-k PATTERN]

Runs every test_*.py module here against CLIENT on one virtual screen with the
local site on 127.0.0.1:47613, writes screen grabs into ARTIFACTS, prints what
was measured and ends with "linux: N passed, N failed".
"""

import argparse
import glob
import importlib
import os
import signal
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True

import harness  # noqa: E402

# The whole suite's limit: a run that hangs must still end with its line.
SUITE_TIMEOUT = 900


def iterate(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from iterate(test)
        else:
            yield test


def on_timeout(signum, frame):
    print("linux: the suite took longer than %d s" % SUITE_TIMEOUT, flush=True)
    harness.tear_down()
    print("linux: 0 passed, 1 failed", flush=True)
    os._exit(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("client")
    parser.add_argument("artifacts")
    parser.add_argument("-k", "--pattern", help="run only the tests whose name contains this")
    options = parser.parse_args()
    # Texts with unpaired surrogates show up in failure messages.
    sys.stdout.reconfigure(errors="backslashreplace")

    signal.signal(signal.SIGALRM, on_timeout)
    signal.alarm(SUITE_TIMEOUT)
    started = time.monotonic()
    try:
        harness.set_up(os.path.abspath(options.client), os.path.abspath(options.artifacts))
    except Exception as error:  # a broken set-up is one failure, reported plainly
        harness.tear_down()
        print("linux: set-up failed: %s" % error)
        print("linux: 0 passed, 1 failed")
        return 1

    try:
        loader = unittest.TestLoader()
        suite = unittest.TestSuite()
        for path in sorted(glob.glob(os.path.join(HERE, "test_*.py"))):
            suite.addTests(loader.loadTestsFromModule(importlib.import_module(os.path.basename(path)[:-3])))
        if options.pattern:
            suite = unittest.TestSuite(t for t in iterate(suite) if options.pattern in t.id())
        result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    finally:
        harness.tear_down()

    if harness.MEASURES:
        print("== measured")
        for name, text in harness.MEASURES:
            print("%s: %s" % (name, text))
    # A test fails once however many of its cases (subtests) fail.
    failed = len({getattr(test, "test_case", test).id()
                  for test, _ in result.failures + result.errors} | {t.id() for t in result.unexpectedSuccesses})
    passed = result.testsRun - failed - len(result.skipped)
    print("== linux suite: %.0f s; screen grabs in %s" % (time.monotonic() - started, options.artifacts))
    skipped = ""
    if result.skipped:
        skipped = ", %d skipped (%s)" % (len(result.skipped), "; ".join(sorted({why for _, why in result.skipped})))
    print("linux: %d passed, %d failed%s" % (passed, failed, skipped))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
