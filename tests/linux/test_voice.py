"""The intro voice through a private PulseAudio server with a null sink: heard
while the intro shows, gone when the window closes; silent without a server."""

import os
import re
import time
import unittest

import harness
from harness import Case, Run
from local_site import page
from paint_watch import wait_for_logo
from sound import SinkInputEvents, loudness
from waiting import stop_process, wait_until

A11Y_LINE = re.compile(r"^\*\* \(WebKitWebProcess:\d+\): WARNING \*\*: [\d:.]+: Can't connect to a11y bus")
SOUND_WORDS = re.compile(r"pulse|alsa|audio|sound|gst|wav", re.IGNORECASE)
# RMS of 16-bit samples: the clip speaks at thousands, the null sink's silence is 0.
AUDIBLE = 300
SILENT = 20
WINDOW_MS = 50
CLOSE_AFTER = 0.5   # s after the client's sink input appears
VOICE_AFTER_FRAME_MS = 100
PLAYING_STREAM_S = 0.3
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
        cls.events = events = SinkInputEvents(pulse)
        try:
            # The monitor's data starts flowing a moment after parec connects.
            wait_until(lambda: os.path.exists(recording) and os.path.getsize(recording) > 0, 10)
            # The client finds the server where a desktop session puts it: $XDG_RUNTIME_DIR/pulse/native.
            cls.run_ = run = Run(case, "voice", XDG_RUNTIME_DIR=pulse.runtime)
            try:
                run.wait_for_window()
                cls.painted = wait_for_logo(run)
                cls.appeared = events.wait_created(15)
                cls.playing = wait_until(cls._own_inputs, 15, 0.05) if cls.appeared else None
                # Closed while the clip (2.25 s) still plays.
                if cls.appeared:
                    time.sleep(max(0, cls.appeared + CLOSE_AFTER - time.monotonic()))
            finally:
                cls.status = run.close()
            cls.after_close = pulse.sink_inputs()
            time.sleep(0.6)   # the monitor goes on, and must hear nothing more
        finally:
            events.stop()
            stop_process(recorder)
            pulse.stop()
        cls.levels = loudness(recording, window_ms=WINDOW_MS)
        if cls.appeared and cls.painted:
            harness.measure("voice: sink input after the intro's logo on screen", "%+.0f to %+.0f ms" % (
                (cls.appeared - cls.painted.shown) * 1000, (cls.appeared - (cls.painted.not_yet or 0)) * 1000))

    @classmethod
    def _own_inputs(cls):
        return [i for i in cls.pulse.sink_inputs() if i.get("application.process.id") == str(cls.run_.pid)]

    def heard(self):
        return [i for i, level in enumerate(self.levels) if level > AUDIBLE]

    def test_the_voice_starts_with_the_logo_on_screen(self):
        self.assertIsNotNone(self.painted, "the logo never showed; " + self.run_.describe())
        self.assertIsNotNone(self.appeared, "no sink input; " + self.run_.describe())
        self.assertIsNotNone(self.painted.not_yet, "the logo showed in the first grab")
        # Never before the frame: later than the last grab without the logo was asked for.
        self.assertGreater(self.appeared, self.painted.not_yet)
        # Within 100 ms of it: the frame came at the latest when the first grab with the logo came back.
        self.assertLessEqual((self.appeared - self.painted.shown) * 1000, VOICE_AFTER_FRAME_MS)

    def test_one_sound_stream(self):
        # The sink asks the server about its formats through a stream of a few
        # milliseconds before the one that plays; a stream that plays lasts
        # until the close, 0.5 s after the first one appeared.
        ended = self.run_.ended_at
        lasting = [(created, removed) for created, removed in self.events.streams(ended)
                   if (removed or ended) - created >= PLAYING_STREAM_S]
        self.assertEqual(len(lasting), 1, self.events.events)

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


def sound_cards():
    """The machine's sound cards as ALSA lists them; [] without any."""
    try:
        with open("/proc/asound/cards") as cards:
            return [line.strip() for line in cards if re.match(r"\s*\d+ \[", line)]
    except OSError:
        return []


class NoSoundServer(unittest.TestCase):
    def test_silent_and_nothing_on_stderr(self):
        harness.CONTEXT.site.serve({"/": page("report('home', {});")})
        run = Run(Case("silent"), "silent")
        try:
            run.wait_for_window()
            painted = harness.wait_for_intro(run)
            self.assertTrue(painted, run.describe())
            # The voice would start with the picture; wait out the whole clip after it.
            time.sleep(max(0, painted + 3 - time.monotonic()))
        finally:
            status = run.close()
        cards = sound_cards()
        harness.measure("no sound server: sound cards on this machine", "; ".join(cards) if cards else "none")
        self.assertEqual(status, 0, run.describe())
        # Only WebKit's web process may speak, about the accessibility bus a bare Xvfb lacks.
        lines = [line for line in run.stderr().splitlines() if line.strip() and not A11Y_LINE.search(line)]
        self.assertEqual(lines, [], "sound cards: %s" % (cards or "none"))


if __name__ == "__main__":
    unittest.main()
