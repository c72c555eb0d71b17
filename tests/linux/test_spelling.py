"""Spell checking in text fields: a misspelt word typed into a textarea is
underlined in red, a correct one is not (English, from the C locale)."""

import unittest

import harness
from harness import Case, Run
from local_site import page
from waiting import wait_until

AREAS_SCRIPT = """
const boxes = {};
for (const id of ['right', 'wrong']) {
  const area = document.createElement('textarea');
  area.id = id;
  area.setAttribute('style', 'display:block;margin:20px 40px;width:700px;height:60px;' +
                    'font:24px sans-serif;border:1px solid #888;background:#fff;color:#000');
  document.body.appendChild(area);
  const box = area.getBoundingClientRect();
  boxes[id] = [Math.round(box.left), Math.round(box.top), Math.round(box.width), Math.round(box.height)];
}
document.getElementById('right').focus();
report('home', boxes);
"""


def red_pixels(image):
    """Pixels of the underline's red (the grab is blue, green, red, unused)."""
    data = image.data
    return sum(1 for i in range(0, len(data), 4) if data[i + 2] > 170 and data[i + 1] < 110 and data[i] < 110)


class Spelling(unittest.TestCase):
    def test_a_misspelt_word_is_underlined_a_correct_one_is_not(self):
        site = harness.CONTEXT.site
        site.serve({"/": page(AREAS_SCRIPT)})
        run = Run(Case("spelling"), "spelling", LANG="C.UTF-8", LANGUAGE=None)
        screen = harness.CONTEXT.screen
        try:
            run.wait_for_window()
            found = site.wait_for("home", 30)   # the intro's timer opens the site
            self.assertTrue(found, run.describe())
            right, wrong = found[0]["right"], found[0]["wrong"]
            # The correct text first: once the later one shows its marks, the first was checked too.
            screen.xdotool("type", "--delay", "20", "This sentence is right ")
            screen.xdotool("key", "Tab")
            screen.xdotool("type", "--delay", "20", "Thiss sentense is wrang ")
            marked = wait_until(lambda: red_pixels(run.grab(*wrong)) > 40, 20, 0.1)
            grab = run.grab()
            grab.save_png(harness.CONTEXT.artifact("spelling.png"))
            correct_marks = red_pixels(run.grab(*right))
        finally:
            status = run.close()
        self.assertTrue(marked, "no red underline under the misspelt words (see spelling.png)")
        self.assertEqual(correct_marks, 0, "the correct words are underlined (see spelling.png)")
        self.assertEqual(status, 0, run.describe())


if __name__ == "__main__":
    unittest.main()
