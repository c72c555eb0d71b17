"""LocalAppData and the profile folder, with the environment set by the launcher."""

import os
import unittest

from harness import escape, result, scenario

CASES = "C:\\korvane-cases\\"
# What the harness puts in a case folder before and around the start.
HARNESS_FILES = ["KorvaneClient.exe", "WebView2Loader.dll", "script.txt", "stderr.txt", "stdout.txt", "windows.log"]


def files_under(folder):
    found = []
    for root, dirs, files in os.walk(folder):
        found += [os.path.relpath(os.path.join(root, name), folder) for name in dirs + files]
    return sorted(found)


def put_file(*parts):
    """A set-up that puts a plain file where a folder of the profile path is needed."""
    def setup(case_dir):
        path = os.path.join(case_dir, "Local", *parts)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("not a folder")
    return setup


def existing_profile(case_dir):
    profile = os.path.join(case_dir, "Local", "Korvane", "Client", "Profile")
    os.makedirs(os.path.join(profile, "Default"))
    with open(os.path.join(profile, "Default", "Cookies"), "w") as f:
        f.write("kept")


# Quiet ends: no window, nothing created.
scenario("local-app-data-unset", local_app_data=None, close_after=None, timeout=10)
scenario("local-app-data-empty", local_app_data="", close_after=None, timeout=10)
for part in ("Korvane", "Client", "Profile"):
    path = {"Korvane": ["Korvane"], "Client": ["Korvane", "Client"], "Profile": ["Korvane", "Client", "Profile"]}[part]
    scenario("file-at-" + part, setup=put_file(*path), close_after=None, timeout=10)

# Paths that are cleaned, and folders that are made.
PATHS = {
    "trailing-backslash": ("{case}\\Local\\", "\\Local\\Korvane\\Client\\Profile"),
    "forward-slashes": ("{case}/Local/", "\\Local\\Korvane\\Client\\Profile"),
    "dots-and-runs": ("{case}\\\\Local\\.\\x\\..\\", "\\Local\\Korvane\\Client\\Profile"),
    "missing-parents": ("{case}\\New\\Deeper", "\\New\\Deeper\\Korvane\\Client\\Profile"),
    "turkish-user": ("{case}\\users\\\u015e\u00fckr\u00fc \u00c7a\u011flar\\AppData\\Local",
                     "\\users\\\u015e\u00fckr\u00fc \u00c7a\u011flar\\AppData\\Local\\Korvane\\Client\\Profile"),
}
for name, (value, _) in PATHS.items():
    scenario("path-" + name, local_app_data=value, setup=lambda case_dir: os.makedirs(os.path.join(case_dir, "Local")))
scenario("existing-profile", setup=existing_profile)

# The longest value the environment holds: 32,767 characters, some 16,000
# folders deep. With "\\Korvane\\Client\\Profile" the path is longer than any
# Windows path can be, so nothing is made.
LONGEST = 32767
LONGEST_VALUE = CASES + "local-app-data-longest\\Local"
LONGEST_VALUE += "\\d" * ((LONGEST - len(LONGEST_VALUE)) // 2)
LONGEST_VALUE += "x" * (LONGEST - len(LONGEST_VALUE))
scenario("local-app-data-longest", local_app_data=LONGEST_VALUE, close_after=None, timeout=30,
         setup=lambda case_dir: os.makedirs(os.path.join(case_dir, "Local")))

# Hundreds of missing folders with names of one, two and four UTF-8 bytes
# (the last a surrogate pair in UTF-16), each made on the way down.
DEEP_TAIL = "\\Local" + "\\a\\\u015f\\\U0001f600" * 100
scenario("path-deep", local_app_data="{case}" + DEEP_TAIL,
         setup=lambda case_dir: os.makedirs(os.path.join(case_dir, "Local")))


class QuietEnds(unittest.TestCase):
    def check_quiet(self, name, before):
        r = result(name)
        self.assertEqual(r.status, 0, r.describe())
        self.assertEqual([w for w in r.windows if w.get("class") == "webview"], [], r.windows)
        self.assertEqual(r.calls, [])
        self.assertEqual(r.diagnostics(), [])
        created = [f for f in files_under(r.case_dir) if f not in before]
        self.assertEqual(created, [], created)

    def test_local_app_data_unset_or_empty(self):
        for name in ("local-app-data-unset", "local-app-data-empty"):
            with self.subTest(name):
                self.check_quiet(name, HARNESS_FILES)

    def test_a_file_where_a_folder_is_needed(self):
        for part, path in (("Korvane", "Korvane"), ("Client", "Korvane/Client"), ("Profile", "Korvane/Client/Profile")):
            with self.subTest(part):
                parts = path.split("/")
                before = HARNESS_FILES + ["Local"] + [os.path.join("Local", *parts[:i + 1]) for i in range(len(parts))]
                self.check_quiet("file-at-" + part, before)
                r = result("file-at-" + part)
                self.assertTrue(os.path.isfile(os.path.join(r.case_dir, "Local", *path.split("/"))))


class LongPaths(unittest.TestCase):
    def test_the_longest_local_app_data_refused_at_once(self):
        self.assertEqual(len(LONGEST_VALUE), LONGEST)
        r = result("local-app-data-longest")
        self.assertEqual(r.status, 0, r.describe())
        self.assertLess(r.lifetime, 5000, r.describe())
        self.assertEqual([w for w in r.windows if w.get("class") == "webview"], [], r.windows)
        self.assertEqual(r.calls, [])
        self.assertEqual(files_under(os.path.join(r.case_dir, "Local")), [])

    def test_hundreds_of_missing_folders_made(self):
        r = result("path-deep")
        self.assertEqual(r.status, 0, r.describe())
        call = r.first("CreateCoreWebView2EnvironmentWithOptions")
        self.assertIsNotNone(call, r.describe())
        tail = DEEP_TAIL + "\\Korvane\\Client\\Profile"
        self.assertTrue(call.args.endswith(" userDataFolder=" + escape(CASES + "path-deep" + tail)), call.args)
        self.assertTrue(os.path.isdir(os.path.join(r.case_dir, *tail.split("\\"))))
        # Exactly the chain: one folder in each.
        folder = os.path.join(r.case_dir, "Local")
        for name in tail.split("\\")[2:]:
            self.assertEqual(os.listdir(folder), [name])
            folder = os.path.join(folder, name)


class ProfileFolder(unittest.TestCase):
    def test_cleaned_path_handed_to_the_runtime_and_made_on_disk(self):
        for name, (_, tail) in PATHS.items():
            with self.subTest(name):
                r = result("path-" + name)
                self.assertEqual(r.status, 0, r.describe())
                case = CASES + "path-" + name
                call = r.first("CreateCoreWebView2EnvironmentWithOptions")
                self.assertIsNotNone(call, r.describe())
                self.assertTrue(call.args.endswith(" userDataFolder=" + escape(case + tail)), call.args)
                self.assertTrue(os.path.isdir(os.path.join(r.case_dir, *tail.split("\\"))), tail)
                self.assertEqual(len(r.named("NavigateToString")), 1)

    def test_existing_profile_used_unchanged(self):
        r = result("existing-profile")
        self.assertEqual(r.status, 0, r.describe())
        profile = os.path.join(r.case_dir, "Local", "Korvane", "Client", "Profile")
        self.assertEqual(files_under(profile), ["Default", os.path.join("Default", "Cookies")])
        with open(os.path.join(profile, "Default", "Cookies")) as f:
            self.assertEqual(f.read(), "kept")


if __name__ == "__main__":
    unittest.main()
