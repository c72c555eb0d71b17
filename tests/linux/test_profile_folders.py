"""The profile's folders are the user's own: made 0700, closed to 0700 when
open to others, and refused (one line on standard error, no window, status 0)
when another user owns them or a link that is not the user's leads to them,
when a link leads nowhere, or when the path is one the browser cannot use."""

import os
import shutil
import unittest

import harness
from harness import Case, Run
from local_site import page

HOME_PAGE = page("report('home', {});")
OTHER_UID = 54321   # no user of this machine


def client_folders(case):
    data = os.path.join(case.data, "korvane-client")
    return [data, os.path.join(data, "profile"), os.path.join(case.cache, "korvane-client")]


def mode_of(path):
    return oct(os.stat(path).st_mode & 0o7777) if os.path.exists(path) else None


# Each case prepares the user's folders and says what it wants: the modes of
# the three folders afterwards, and the refused folder with the reason
# (None when the client opens its window).
def fresh(case):
    return {}


def existing(mode):
    def prepare(case):
        for folder in client_folders(case):
            os.makedirs(folder)
            os.chmod(folder, mode)
        return {}
    return prepare


def given_to_another(case):
    data = client_folders(case)[0]
    os.makedirs(data, mode=0o700)
    os.chown(data, OTHER_UID, OTHER_UID)
    return {"refused": data, "reason": "owned by another user (uid %d)" % OTHER_UID}


def linked_to_anothers_folder(case):
    other = os.path.join(case.folder, "other-user")
    os.makedirs(other, mode=0o700)
    os.chown(other, OTHER_UID, OTHER_UID)
    os.makedirs(case.data)
    link = client_folders(case)[0]
    os.symlink(other, link)
    return {"refused": link, "reason": "owned by another user (uid %d)" % OTHER_UID, "untouched": other}


def anothers_link_to_own_folder(case):
    own = os.path.join(case.folder, "elsewhere")
    os.makedirs(own, mode=0o700)
    os.makedirs(case.data)
    link = client_folders(case)[0]
    os.symlink(own, link)
    os.lchown(link, OTHER_UID, OTHER_UID)
    return {"refused": link, "reason": "a symbolic link owned by another user (uid %d)" % OTHER_UID,
            "untouched": own}


def dangling_link(case):
    os.makedirs(case.cache)
    link = client_folders(case)[2]
    os.symlink(os.path.join(case.folder, "nowhere"), link)
    # The data folders come first and are made as usual.
    return {"refused": link, "reason": "a symbolic link to nothing", "made": client_folders(case)[:2]}


def non_utf8_home(case):
    home = os.fsdecode(os.fsencode(case.home) + b"/h\xff")
    os.makedirs(home)
    case.env_changes = {"HOME": home, "XDG_DATA_HOME": None, "XDG_CACHE_HOME": None}
    profile = home + "/.local/share/korvane-client/profile"
    return {"refused": profile, "reason": "the path is not valid UTF-8", "shown": profile.replace("\udcff", "\\xff")}


def too_deep(case):
    deep = os.path.join(case.folder, *(["d"] * 1500))
    case.env_changes = {"XDG_DATA_HOME": deep}
    profile = deep + "/korvane-client/profile"
    return {"refused": profile,
            "reason": "the path is %d bytes long, more than the 311 the browser's databases allow" % len(profile)}


CASES = [
    ("made fresh", fresh, None),
    ("existing 0700", existing(0o700), None),
    ("existing 0755 of the user's own", existing(0o755), None),
    ("existing 0777 of the user's own", existing(0o777), None),
    ("owned by another user", given_to_another, "root"),
    ("a link to another user's folder", linked_to_anothers_folder, "root"),
    ("another user's link to the user's folder", anothers_link_to_own_folder, "root"),
    ("a dangling link", dangling_link, None),
    ("a HOME that is not UTF-8", non_utf8_home, None),
    ("a path 1,500 levels deep", too_deep, None),
]


class ProfileFolders(unittest.TestCase):
    def test_the_folders_modes_and_the_refusals(self):
        for name, prepare, needs in CASES:
            with self.subTest(name):
                if needs == "root" and os.geteuid() != 0:
                    self.skipTest("giving a folder to another user needs root")
                harness.CONTEXT.site.serve({"/": HOME_PAGE})
                case = Case("owner")
                case.env_changes = {}
                wanted = prepare(case)
                run = Run(case, "owner", **case.env_changes)
                if "refused" not in wanted:
                    try:
                        run.wait_for_window()
                        self.assertTrue(harness.CONTEXT.site.wait_for("home", 30), run.describe())
                    finally:
                        status = run.close()
                    self.assertEqual(status, 0, run.describe())
                    self.assertEqual([mode_of(f) for f in client_folders(case)], [oct(0o700)] * 3)
                    self.assertEqual(run.diagnostics(), [], run.stderr())
                    continue
                # Refused: the client ends by itself with 0, having shown nothing.
                self.assertEqual(run.wait(30), 0, run.describe())
                self.assertIsNone(run.window)
                shown = wanted.get("shown", wanted["refused"])
                self.assertEqual(run.diagnostics(),
                                 ["cannot keep the profile in %s: %s" % (shown, wanted["reason"])], run.stderr())
                for folder in wanted.get("made", []):
                    self.assertEqual(mode_of(folder), oct(0o700), folder)
                if "untouched" in wanted:
                    self.assertEqual(os.listdir(wanted["untouched"]), [])
                    self.assertEqual(mode_of(wanted["untouched"]), oct(0o700))
                # No storage anywhere: neither below the refused folder nor in the working folder.
                made = [os.path.join(path, entry) for path, folders, files in os.walk(case.folder)
                        for entry in folders + files if entry in ("profile", "cookies.sqlite", "storage",
                                                                   "WebKitCache", "CacheStorage")]
                self.assertEqual([path for path in made if path not in wanted.get("made", [])], [])
                shutil.rmtree(case.folder, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
