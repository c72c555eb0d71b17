"""What a site may do with sound and the microphone: the microphone (a private
sound server's tone source) once the user allows it, refused once blocked;
sound played without a click heard on the null sink; WebRTC as this engine has it."""

import math
import os
import struct
import time
import unittest

import harness
from harness import Case, Run
from local_site import page
from site_asks import answer, answer_lines, open_site, wait_for_dialog
from sound import loudness
from waiting import stop_process

SITE = "http://127.0.0.1:47613"

# Opens the microphone and measures the live track's level with an analyser
# until it hears more than silence (or gives up after 20 s).
MICROPHONE_SCRIPT = """
report('home', {});
navigator.mediaDevices.getUserMedia({ audio: true }).then((stream) => {
  const track = stream.getAudioTracks()[0];
  const context = new AudioContext();
  context.resume();
  const analyser = context.createAnalyser();
  context.createMediaStreamSource(stream).connect(analyser);
  const samples = new Float32Array(analyser.fftSize);
  const started = performance.now();
  let peak = 0;
  const timer = setInterval(() => {
    analyser.getFloatTimeDomainData(samples);
    let sum = 0;
    for (const value of samples) sum += value * value;
    peak = Math.max(peak, Math.sqrt(sum / samples.length));
    if (peak > 0.05 || performance.now() - started > 20000) {
      clearInterval(timer);
      report('microphone', { answer: 'granted', state: track.readyState, track: track.kind, peak: peak });
    }
  }, 50);
}, (error) => report('microphone', { answer: error.name }));
"""


def microphone_server(case):
    """A private sound server whose default source is a 440 Hz tone."""
    pulse = harness.sound_server(os.path.join(case.folder, "pulse"))
    loaded = pulse.pactl("load-module", "module-sine-source", "source_name=korvane_tone", "frequency=440")
    if loaded.returncode != 0:
        raise RuntimeError("module-sine-source: %s" % loaded.stderr.decode("utf-8", "replace"))
    pulse.pactl("set-default-source", "korvane_tone")
    return pulse


class Microphone(unittest.TestCase):
    def test_allowed_the_page_hears_it_blocked_it_is_refused(self):
        site = harness.CONTEXT.site
        for keys, expected in [("alt+a", "granted"), ("alt+b", "NotAllowedError")]:
            with self.subTest(keys):
                site.serve({"/": page(MICROPHONE_SCRIPT)})
                case = Case("microphone")
                pulse = microphone_server(case)
                run = Run(case, "microphone", XDG_RUNTIME_DIR=pulse.runtime)
                try:
                    open_site(run)
                    dialog = wait_for_dialog(run)
                    self.assertIsNotNone(dialog, "no dialog; " + run.describe())
                    self.assertEqual(dialog[1], SITE + " wants to use your microphone")
                    self.assertTrue(answer(run, dialog, keys))
                    found = site.wait_for("microphone", 40)
                finally:
                    status = run.close()
                    pulse.stop()
                self.assertEqual(len(found), 1, run.describe())
                self.assertEqual(found[0]["answer"], expected, found[0])
                if expected == "granted":
                    self.assertEqual((found[0]["track"], found[0]["state"]), ("audio", "live"))
                    self.assertGreater(found[0]["peak"], 0.05, "the track carried silence")
                    self.assertEqual(answer_lines(case), [SITE + " microphone allow"])
                else:
                    self.assertEqual(answer_lines(case), [SITE + " microphone block"])
                self.assertEqual(status, 0, run.describe())


def tone_wav(seconds=1.5, rate=8000, frequency=440):
    """A 16-bit mono WAVE of a loud tone."""
    count = int(seconds * rate)
    samples = b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * frequency * i / rate)))
                       for i in range(count))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(samples), b"WAVE", b"fmt ", 16, 1, 1, rate,
                         rate * 2, 2, 16, b"data", len(samples))
    return header + samples


MEDIA_POLICY = ("Content-Security-Policy", "default-src 'none'; script-src 'unsafe-inline'; connect-src 'self'; "
                "style-src 'unsafe-inline'; media-src 'self'")

# A message sound: played by a timer, with no click before it.
SOUND_SCRIPT = """
const sound = new Audio('/message.wav');
report('home', {});
setTimeout(() => sound.play().then(() => report('playing', {}), (e) => report('playing', { error: e.name })), 1500);
sound.onended = () => report('ended', {});
"""

AUDIBLE = 300


class MessageSound(unittest.TestCase):
    def test_played_without_a_click_it_is_heard(self):
        site = harness.CONTEXT.site
        site.serve({"/": page(SOUND_SCRIPT, headers=(MEDIA_POLICY,)),
                    "/message.wav": {"body": tone_wav(), "type": "audio/wav"}})
        case = Case("sound")
        pulse = harness.sound_server(os.path.join(case.folder, "pulse"))
        recording = os.path.join(case.folder, "monitor.raw")
        run = Run(case, "sound", XDG_RUNTIME_DIR=pulse.runtime)
        recorder = None
        try:
            run.wait_for_window()
            # The intro's voice is over before the site's timer opens it.
            home = site.wait_for("home", 30)
            self.assertTrue(home, run.describe())
            recorder = pulse.record(recording)
            playing = site.wait_for("playing", 20)
            ended = site.wait_for("ended", 20)
            time.sleep(0.5)   # the sink's last buffer reaches the monitor
        finally:
            if recorder:
                stop_process(recorder)
            status = run.close()
            pulse.stop()
        self.assertEqual([p.get("error") for p in playing], [None], "play() was refused")
        self.assertTrue(ended, "the sound did not play to its end")
        levels = loudness(recording)
        heard = [level for level in levels if level > AUDIBLE]
        self.assertGreaterEqual(len(heard) * 50, 800, "too little heard: %s" % [round(v) for v in levels])
        self.assertEqual(status, 0, run.describe())


class WebRTC(unittest.TestCase):
    def test_on_where_the_engine_has_it(self):
        """The setting is on; whether RTCPeerConnection exists is the engine's
        build (Debian 12's has no WebRTC): with it, a connection can be made."""
        site = harness.CONTEXT.site
        site.serve({"/": page("""
const has = typeof RTCPeerConnection === 'function';
let made = null;
if (has) { try { new RTCPeerConnection().close(); made = true; } catch (e) { made = String(e); } }
report('home', { webrtc: has, made: made, media: typeof navigator.mediaDevices.getUserMedia });
""")})
        run = Run(Case("webrtc"), "webrtc")
        try:
            home = open_site(run)
        finally:
            status = run.close()
        self.assertIsNotNone(home, run.describe())
        self.assertEqual(home["media"], "function", "media capture is off")
        if home["webrtc"]:
            self.assertIs(home["made"], True)
        else:
            harness.measure("webrtc", "this engine has no RTCPeerConnection (built without WebRTC)")
        self.assertEqual(status, 0, run.describe())


if __name__ == "__main__":
    unittest.main()
