"""smoke.exe, the check made for a real Windows machine, run here against the installed stand-in runtime.

It starts the client twice in the runtime prefix: once with no WebView2Loader.dll beside it (the
built-in loader finds the installed stand-in) and once with the stand-in loader beside it. Each run
must pass with the colour check skipped, because the stand-in paints nothing and starts no browser
process, which is what smoke.exe has to find out for itself. Two more runs must fail: told to expect
a real runtime behind the stand-in, and with no runtime installed.
"""

import concurrent.futures
import os
import re
import shutil
import subprocess
import unittest

import harness
from harness import escape

SUMMARY = re.compile(r"^smoke: (\d+) passed, (\d+) failed, (\d+) skipped(?: \((.*)\))?$", re.M)
# name: (prefix, stand-in loader beside the exe, what the caller tells smoke.exe to expect)
RUNS = {
    "smoke-builtin-loader": ("runtime", False, "standin"),
    "smoke-loader-beside": ("runtime", True, "standin"),
    # What must fail: a stand-in taken for a real runtime, and a machine with no runtime at all.
    "smoke-expects-real": ("runtime", False, "real"),
    "smoke-no-runtime": ("bare", False, None),
}
PASSING = ("smoke-builtin-loader", "smoke-loader-beside")
OUTCOMES = {}


def run_smoke(name, prefix, loader_beside, expect):
    context = harness.CONTEXT
    case_windows = "C:\\korvane-cases\\" + name
    case_dir = context.unix_path(prefix, case_windows)
    shutil.rmtree(case_dir, ignore_errors=True)
    os.makedirs(case_dir)
    shutil.copyfile(context.exe, os.path.join(case_dir, "KorvaneClient.exe"))
    if loader_beside:
        shutil.copyfile(context.standin, os.path.join(case_dir, "WebView2Loader.dll"))
    smoke = os.path.join(context.build, "tests", "smoke", "smoke.exe")
    display = context.displays.get()
    try:
        env = context.wine_env(prefix, display)
        env["KORVANE_STANDIN_LOG"] = case_windows + "\\standin.log"
        args = ["wine", smoke] + (["--expect", expect] if expect else [])
        args += ["--screenshot", case_windows + "\\smoke.bmp", case_windows + "\\KorvaneClient.exe"]
        done = subprocess.run(args, env=env, cwd=case_dir, timeout=90,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        output = done.stdout.decode("utf-8", "replace")
        status = done.returncode
    except subprocess.TimeoutExpired:
        output, status = "harness: smoke.exe did not end within 90 s\n", -1
    finally:
        context.displays.put(display)
    output = "".join(line for line in output.replace("\r\n", "\n").splitlines(True)
                     if not line.startswith("ALSA lib "))
    return {"status": status, "output": output, "case_dir": case_dir,
            "calls": harness.read_calls(os.path.join(case_dir, "standin.log"))}


def outcomes():
    if not OUTCOMES:
        with concurrent.futures.ThreadPoolExecutor(len(RUNS)) as pool:
            for name, outcome in zip(RUNS, pool.map(lambda item: run_smoke(item[0], *item[1]), RUNS.items())):
                OUTCOMES[name] = outcome
    return OUTCOMES


def smoke_lines():
    """smoke.exe's own closing line, the passing runs added up, for the summary of ./test."""
    totals = [0, 0, 0]
    reasons = set()
    for outcome in (OUTCOMES[name] for name in PASSING if name in OUTCOMES):
        match = SUMMARY.search(outcome["output"])
        counts = [int(n) for n in match.groups()[:3]] if match else [0, 1, 0]
        totals = [a + b for a, b in zip(totals, counts)]
        if match and match.group(4):
            reasons.add(match.group(4))
    if not OUTCOMES:
        return []
    line = "smoke: %d passed, %d failed, %d skipped" % tuple(totals)
    return [line + " (%s)" % "; ".join(sorted(reasons)) if reasons else line]


harness.REPORTS.append(smoke_lines)


class Smoke(unittest.TestCase):
    def test_passes_against_the_stand_in_with_the_colour_skipped(self):
        for name in PASSING:
            outcome = outcomes()[name]
            with self.subTest(name):
                output = outcome["output"]
                self.assertEqual(outcome["status"], 0, output)
                match = SUMMARY.search(output)
                self.assertIsNotNone(match, output)
                self.assertEqual(match.group(2), "0", output)
                self.assertEqual(match.group(3), "1", output)
                self.assertRegex(match.group(4) or "", r"^intro background colour: no real runtime behind the view\b", output)
                self.assertIn("\nruntime: stand-in (", output)
                self.assertIn("\nskip intro background colour: no real runtime behind the view", output)
                self.assertIn("\nok closed: exit status 0 after WM_CLOSE", output)
                with open(os.path.join(outcome["case_dir"], "smoke.bmp"), "rb") as f:
                    bmp = f.read()
                self.assertEqual(bmp[:2], b"BM")
                self.assertEqual(int.from_bytes(bmp[2:6], "little"), len(bmp))

    def test_each_run_used_the_loader_it_meant_to(self):
        runtime_dll = harness.INSTALLED_RUNTIME_DLL
        expected = {"smoke-builtin-loader": runtime_dll,
                    "smoke-loader-beside": "C:\\korvane-cases\\smoke-loader-beside\\WebView2Loader.dll"}
        for name in PASSING:
            outcome = outcomes()[name]
            with self.subTest(name):
                modules = [call.args for call in outcome["calls"] if call.name == "module"]
                self.assertEqual(modules[:1], [escape(expected[name])], outcome["output"])

    def test_fails_a_stand_in_expected_to_be_real_and_a_machine_without_runtime(self):
        cases = {
            # The stand-in is never taken for a real browser, however long smoke.exe waits for one.
            "smoke-expects-real": ["\nFAIL runtime is a stand-in, expected real",
                                   "\nskip intro background colour: no real runtime behind the view"],
            # Without a runtime the client has no browser window to show.
            "smoke-no-runtime": ["\nok \"webview\" window within 15 s",
                                 "\nFAIL browser window inside it within 15 s"],
        }
        for name, lines in cases.items():
            outcome = outcomes()[name]
            with self.subTest(name):
                self.assertEqual(outcome["status"], 1, outcome["output"])
                for line in lines:
                    self.assertIn(line, outcome["output"])
                match = SUMMARY.search(outcome["output"])
                self.assertIsNotNone(match, outcome["output"])
                self.assertNotEqual(match.group(2), "0", outcome["output"])


if __name__ == "__main__":
    unittest.main()
