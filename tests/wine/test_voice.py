"""The intro voice as the client plays it: started with the intro, cut off when the window closes."""

import os
import unittest

import harness
from harness import result, scenario

CLIP_BYTES = os.path.getsize(os.path.join(os.path.dirname(__file__), "..", "..", "client", "resources", "voice.wav"))

# A recording winmm.dll takes the place of Wine's, so every PlaySoundW is seen.
scenario("voice-closed-during-intro", prefix="runtime", voice_spy=True, close_after=1000)
scenario("voice-without-a-view", prefix="runtime", voice_spy=True, loader=False, press_ok=True,
         script=["create 0x80070002"])


class Voice(unittest.TestCase):
    def test_plays_with_the_intro_and_stops_when_the_window_closes(self):
        r = result("voice-closed-during-intro")
        self.assertEqual(r.status, 0, r.describe())
        calls = r.named("PlaySoundW")
        self.assertEqual([c.args for c in calls],
                         ["sound=%d bytes module=<null> flags=7" % CLIP_BYTES, "sound=<null> module=<null> flags=0"],
                         r.describe())
        names = r.names()
        # Loaded only for the first sound, which follows the intro page.
        self.assertEqual(names.count("winmm loaded"), 1, r.describe())
        self.assertLess(names.index("NavigateToString"), names.index("winmm loaded"))
        # Cut off once the window has closed, and nothing comes after it.
        self.assertGreater(calls[1].ms, r.first("action close").ms)
        self.assertEqual(names[-1], "PlaySoundW", r.describe())

    def test_no_sound_and_no_winmm_without_a_view(self):
        r = result("voice-without-a-view")
        self.assertEqual(r.status, 0, r.describe())
        self.assertEqual(r.diagnostics(), ["Result: 80070002"], r.stderr)
        self.assertEqual(r.named("PlaySoundW"), [])
        self.assertEqual(r.named("winmm loaded"), [])


if __name__ == "__main__":
    unittest.main()
