"""GTK's start with no session bus running: where dbus-launch is not
installed, the client names the bus's standard place ($XDG_RUNTIME_DIR/bus)
as the address while GTK starts, then takes it back, so the engine's
processes never see it; where dbus-launch is installed the libraries still
run it, as they would without the client."""

import os
import shutil
import unittest

import harness
from harness import Case, Run
from waiting import wait_until


def bus_address_of_network_process(run):
    """DBUS_SESSION_BUS_ADDRESS as the engine's network process got it (None
    when unset), or "no network process" when none starts in time."""
    def network_process():
        return next((pid for pid, name in run.process_tree() if name == "WebKitNetworkPr"), None)
    pid = wait_until(network_process, 30, 0.05)
    if pid is None:
        return "no network process"
    with open("/proc/%d/environ" % pid, "rb") as source:
        for entry in source.read().split(b"\0"):
            name, _, value = entry.partition(b"=")
            if name == b"DBUS_SESSION_BUS_ADDRESS":
                return value.decode("utf-8", "replace")
    return None


class NoSessionBus(unittest.TestCase):
    def test_without_dbus_launch_the_engine_never_sees_an_address(self):
        if shutil.which("dbus-launch") or os.path.exists("/usr/bin/dbus-launch"):
            self.skipTest("dbus-launch is installed on this machine")
        case = Case("no-bus")
        run = Run(case, "no-bus")
        try:
            run.wait_for_window()
            self.assertTrue(harness.wait_for_intro(run), run.describe())
            self.assertIsNone(bus_address_of_network_process(run))
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        self.assertEqual(run.diagnostics(), [])

    def test_with_dbus_launch_the_libraries_still_run_it(self):
        case = Case("autolaunch")
        programs = os.path.join(case.folder, "programs")
        os.makedirs(programs)
        record = os.path.join(case.folder, "dbus-launch.txt")
        with open(os.path.join(programs, "dbus-launch"), "w") as script:
            # Finds no bus, as dbus-launch does where there is none to find.
            script.write('#!/bin/sh\necho "$@" >> "%s"\nexit 1\n' % record)
        os.chmod(os.path.join(programs, "dbus-launch"), 0o755)
        run = Run(case, "autolaunch", PATH=programs + os.pathsep + os.environ.get("PATH", ""))
        try:
            run.wait_for_window()
            self.assertTrue(harness.wait_for_intro(run), run.describe())
            self.assertTrue(wait_until(lambda: os.path.exists(record), 30, 0.05), "dbus-launch was never run")
            with open(record) as source:
                self.assertIn("--autolaunch", source.read())
            self.assertIsNone(bus_address_of_network_process(run))
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
