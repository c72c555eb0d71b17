"""A private PulseAudio server for the voice tests, and the loudness of what
its null sink's monitor recorded."""

import os
import re
import struct
import subprocess

from waiting import stop_process, wait_until


class Pulse:
    """A private PulseAudio server: one null sink, one native socket in a
    runtime folder of its own; nothing else loaded."""

    SINK = "korvane_null"

    def __init__(self, folder):
        self.runtime = os.path.join(folder, "runtime")
        self.home = os.path.join(folder, "home")
        os.makedirs(os.path.join(self.runtime, "pulse"), mode=0o700)
        os.makedirs(self.home)
        self.socket = os.path.join(self.runtime, "pulse", "native")
        self.env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"), PULSE_SERVER="unix:" + self.socket,
                        DBUS_SESSION_BUS_ADDRESS="disabled:")
        self.env.pop("DISPLAY", None)
        self.log = open(os.path.join(folder, "pulseaudio.log"), "wb")
        self.recorders = []
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1", "--disallow-exit",
             "--disable-shm=yes", "--log-target=stderr", "--log-level=error",
             "-L", "module-null-sink sink_name=%s" % self.SINK,
             "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % self.socket],
            env=self.env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        if not wait_until(lambda: self.pactl("info").returncode == 0, 10, 0.1):
            self.stop()
            raise RuntimeError("pulseaudio did not start")
        self.pactl("set-default-sink", self.SINK)

    def pactl(self, *args):
        return subprocess.run(["pactl", *args], env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=10)

    def sink_inputs(self):
        """The sink inputs, each as a dict of its properties (and 'Sink')."""
        text = self.pactl("list", "sink-inputs").stdout.decode("utf-8", "replace")
        inputs = []
        for block in text.split("Sink Input #")[1:]:
            fields = {}
            for line in block.splitlines():
                match = re.match(r"\s*([\w.]+) = \"(.*)\"$", line) or re.match(r"\s*(\w[\w ]*): (.*)$", line)
                if match:
                    fields[match.group(1)] = match.group(2)
            inputs.append(fields)
        return inputs

    def record(self, path):
        """Records the null sink's monitor as 16-bit mono at 8 kHz into path."""
        recorder = subprocess.Popen(["parec", "-d", self.SINK + ".monitor", "--raw", "--format=s16le", "--rate=8000",
                                     "--channels=1", "--latency-msec=20", path],
                                    env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        self.recorders.append(recorder)
        return recorder

    def stop(self):
        for recorder in self.recorders:
            stop_process(recorder)
        stop_process(self.process)
        self.log.close()


def loudness(path, rate=8000, window_ms=50):
    """The recording's RMS level per window, from 16-bit mono samples."""
    with open(path, "rb") as source:
        data = source.read()
    count = len(data) // 2
    samples = struct.unpack("<%dh" % count, data[:count * 2])
    size = rate * window_ms // 1000
    levels = []
    for start in range(0, count - size + 1, size):
        part = samples[start:start + size]
        levels.append((sum(v * v for v in part) / size) ** 0.5)
    return levels


class SinkInputEvents:
    """The server's sink inputs as they come and go (`pactl subscribe`), each
    event stamped with the monotonic time its line was read."""

    def __init__(self, pulse):
        import threading
        import time
        self.events = []   # (monotonic time, "new" | "remove", index)
        self.changed = threading.Condition()
        self.process = subprocess.Popen(["stdbuf", "-oL", "pactl", "subscribe"], env=pulse.env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        pulse.recorders.append(self.process)
        pattern = re.compile(r"Event '(new|remove)' on sink-input #(\d+)")

        self.lines = 0

        def read():
            for line in self.process.stdout:
                at = time.monotonic()
                with self.changed:
                    self.lines += 1
                    self.changed.notify_all()
                match = pattern.search(line.decode("utf-8", "replace"))
                if match:
                    with self.changed:
                        self.events.append((at, match.group(1), int(match.group(2))))
                        self.changed.notify_all()

        threading.Thread(target=read, daemon=True).start()
        # The subscription is in place once it reports an event of ours (the sink's volume set).
        def heard():
            pulse.pactl("set-sink-volume", pulse.SINK, "100%")
            with self.changed:
                return self.changed.wait_for(lambda: self.lines > 0, 0.5)
        if not wait_until(heard, 10, 0):
            raise RuntimeError("pactl subscribe reported nothing")

    def created(self):
        return [(at, index) for at, kind, index in self.events if kind == "new"]

    def streams(self, until):
        """(created, removed or None) of every sink input, up to `until`."""
        removed = {index: at for at, kind, index in self.events if kind == "remove"}
        return [(at, removed.get(index)) for at, index in self.created() if at <= until]

    def wait_created(self, timeout):
        """The time of the first sink input's creation, or None at the limit."""
        with self.changed:
            self.changed.wait_for(lambda: self.created(), timeout)
        found = self.created()
        return found[0][0] if found else None

    def stop(self):
        stop_process(self.process)
