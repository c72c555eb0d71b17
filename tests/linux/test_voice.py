"""The intro voice through a private PulseAudio server with a null sink: heard
while the intro shows, gone when the window closes; silent without a server."""

import os
import re
import time
import unittest

import harness
from harness import Case, Run
from local_site import page
from sound import loudness
from waiting import stop_process, wait_until

SOUND_WORDS = re.compile(r"pulse|alsa|audio|sound|gst|wav", re.IGNORECASE)
# RMS of 16-bit samples: the clip speaks at thousands, the null sink's silence is 0.
AUDIBLE = 300
SILENT = 20
WINDOW_MS = 50
CLOSE_AFTER = 0.5   # s after the client's sink input appears
# The whole clip sounds for about 2.2 s; cut short, it must stop well before that.
# The margin covers the sink input appearing before its sound, the sink's buffer
# and the close itself on a busy machine.
CUT_SHORT_MS = 1900


class Voice(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        harness.CONTEXT.site.serve({"/": page("report('home', {});")})
        case = Case("voice")
        cls.pulse = pulse = harness.sound_server(os.path.join(case.folder, "pulse"))
        recording = os.path.join(case.folder, "monitor.raw")
        recorder = pulse.record(recording)
        try:
            # The monitor's data starts flowing a moment after parec connects.
            wait_until(lambda: os.path.exists(recording) and os.path.getsize(recording) > 0, 10)
            # The client finds the server where a desktop session puts it: $XDG_RUNTIME_DIR/pulse/native.
            cls.run_ = run = Run(case, "voice", XDG_RUNTIME_DIR=pulse.runtime)
            try:
                run.wait_for_window()
                cls.playing = wait_until(cls._own_inputs, 15, 0.05)
                cls.appeared = time.monotonic()
                cls.painted = harness.wait_for_intro(run, 10)
                # Closed while the clip (2.3 s) still plays.
                time.sleep(max(0, cls.appeared + CLOSE_AFTER - time.monotonic()))
            finally:
                cls.status = run.close()
            cls.after_close = pulse.sink_inputs()
            time.sleep(0.6)   # the monitor goes on, and must hear nothing more
        finally:
            stop_process(recorder)
            pulse.stop()
        cls.levels = loudness(recording, window_ms=WINDOW_MS)
        if cls.playing and cls.painted:
            harness.measure("voice: sink input after the intro's first paint", "%+.0f ms" % (
                (cls.appeared - cls.painted) * 1000))

    @classmethod
    def _own_inputs(cls):
        return [i for i in cls.pulse.sink_inputs() if i.get("application.process.id") == str(cls.run_.pid)]

    def heard(self):
        return [i for i, level in enumerate(self.levels) if level > AUDIBLE]

    def test_the_voice_plays_while_the_intro_shows(self):
        self.assertTrue(self.playing, "no sink input from the client; " + self.run_.describe())
        self.assertEqual(self.playing[0].get("Sink"), "0")
        self.assertGreaterEqual(len(self.heard()) * WINDOW_MS, 400, "the null sink's monitor heard too little: %s" % [
            round(v) for v in self.levels])

    def test_closing_stops_it(self):
        self.assertEqual(self.status, 0, self.run_.describe())
        self.assertEqual(self.after_close, [])
        sounding = [i for i, level in enumerate(self.levels) if level > SILENT]
        self.assertTrue(sounding)
        levels = [round(v) for v in self.levels]
        self.assertLess((sounding[-1] - sounding[0] + 1) * WINDOW_MS, CUT_SHORT_MS, levels)
        # The sound ended while the monitor went on recording.
        self.assertGreaterEqual((len(self.levels) - sounding[-1] - 1) * WINDOW_MS, 300, levels)
        self.assertEqual([line for line in self.run_.stderr().splitlines() if SOUND_WORDS.search(line)], [])


class NoSoundServer(unittest.TestCase):
    def test_silent_no_error_normal_end(self):
        harness.CONTEXT.site.serve({"/": page("report('home', {});")})
        run = Run(Case("silent"), "silent")
        try:
            run.wait_for_window()
            self.assertTrue(harness.wait_for_intro(run), run.describe())
            time.sleep(3)   # longer than the clip
        finally:
            status = run.close()
        self.assertEqual(status, 0, run.describe())
        self.assertEqual([line for line in run.stderr().splitlines() if SOUND_WORDS.search(line)], [])
        self.assertEqual(run.diagnostics(), [])


if __name__ == "__main__":
    unittest.main()
