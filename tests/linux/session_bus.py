"""A private D-Bus session bus for the tests that need one (the client's own
single instance, notifications): its own daemon and socket in a folder of the
test's, stopped at the end of the suite at the latest."""

import os
import subprocess

from waiting import stop_process, wait_until


class SessionBus:
    def __init__(self, folder):
        os.makedirs(folder, exist_ok=True)
        self.socket = os.path.join(folder, "bus")
        self.address = "unix:path=" + self.socket
        self.log = open(os.path.join(folder, "dbus-daemon.log"), "wb")
        self.process = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + self.address],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        if not wait_until(lambda: os.path.exists(self.socket) or self.process.poll() is not None, 10, 0.02) or \
                self.process.poll() is not None:
            self.stop()
            raise RuntimeError("dbus-daemon did not start")

    def env(self):
        """What a client's environment needs to use this bus."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def stop(self):
        stop_process(self.process)
        self.log.close()
