"""The profile: where the client keeps its website data and cache, and a
cookie of the site that outlives a restart."""

import os
import unittest

import harness
from harness import Case, Run
from local_site import STRICT_POLICY, page

COOKIE = "korvane_login=kept-across-restarts"

SET_COOKIE_HOME = page("report('home', { cookie: document.cookie });",
                       headers=(STRICT_POLICY, ("Set-Cookie", COOKIE + "; Max-Age=86400; Path=/")))
PLAIN_HOME = page("report('home', { cookie: document.cookie });")


def files_under(folder):
    return [os.path.join(path, name) for path, _, names in os.walk(folder) for name in names]


class CookieAcrossRestarts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        site = harness.CONTEXT.site
        case = cls.case = Case("cookie")
        cls.seen = []
        cls.statuses = []
        cls.requests = []
        cls.runs = []
        for name, home in (("first", SET_COOKIE_HOME), ("second", PLAIN_HOME)):
            site.serve({"/": home})
            run = Run(case, name)
            cls.runs.append(run)
            try:
                run.wait_for_window()
                cls.seen.append(site.wait_for("home", 20))
                cls.requests.append(site.visits("/"))
            finally:
                cls.statuses.append(run.close())

    def test_the_cookie_is_sent_again_after_a_restart(self):
        self.assertEqual(self.statuses, [0, 0], "\n".join(run.describe() for run in self.runs))
        self.assertTrue(self.seen[0] and self.seen[1], (self.seen, self.requests))
        self.assertEqual(self.seen[0][0]["cookie"], COOKIE)
        self.assertEqual(self.requests[1][0]["cookie"], COOKIE, "the second start did not send the cookie")
        self.assertEqual(self.seen[1][0]["cookie"], COOKIE)

    def test_data_and_cache_in_the_xdg_folders(self):
        profile = os.path.join(self.case.data, "korvane-client", "profile")
        self.assertTrue(os.path.isdir(profile))
        self.assertTrue(files_under(profile), "nothing kept in the profile")
        self.assertTrue(any(name.endswith(".sqlite") or "cookie" in os.path.basename(name).lower()
                            for name in files_under(profile)), files_under(profile))
        self.assertTrue(os.path.isdir(os.path.join(self.case.cache, "korvane-client")))
        self.assertEqual(os.listdir(self.case.data), ["korvane-client"])


class BaseFolders(unittest.TestCase):
    def test_xdg_defaults_and_no_base_folder(self):
        # (name, environment changes, data folder and cache folder made, or None: none made and a quiet end)
        for name, changes, folders in [
            ("xdg unset", {"XDG_DATA_HOME": None, "XDG_CACHE_HOME": None},
             (".local/share/korvane-client/profile", ".cache/korvane-client")),
            ("xdg empty", {"XDG_DATA_HOME": "", "XDG_CACHE_HOME": ""},
             (".local/share/korvane-client/profile", ".cache/korvane-client")),
            ("xdg relative", {"XDG_DATA_HOME": "data", "XDG_CACHE_HOME": "cache"},
             (".local/share/korvane-client/profile", ".cache/korvane-client")),
            ("no home and no xdg", {"HOME": None, "XDG_DATA_HOME": None, "XDG_CACHE_HOME": None}, None),
        ]:
            with self.subTest(name):
                harness.CONTEXT.site.serve({"/": PLAIN_HOME})
                case = Case("folders")
                run = Run(case, "folders", **changes)
                if folders is None:
                    self.assertEqual(run.wait(20), 0, run.describe())
                    self.assertEqual(run.stderr(), "")
                    self.assertEqual([p for p, _, _ in os.walk(case.folder) if "korvane-client" in p], [])
                    continue
                try:
                    run.wait_for_window()
                    harness.wait_for_intro(run)
                finally:
                    status = run.close()
                self.assertEqual(status, 0, run.describe())
                for folder in folders:
                    self.assertTrue(os.path.isdir(os.path.join(case.home, folder)), folder)
                # A relative value is not taken from the working folder (HOME here). Other
                # libraries may take it so (Mesa's shader cache does); the client's folders not.
                for relative in ("data", "cache"):
                    self.assertFalse(os.path.exists(os.path.join(case.home, relative, "korvane-client")), relative)


if __name__ == "__main__":
    unittest.main()
