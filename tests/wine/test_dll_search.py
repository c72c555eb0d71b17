"""Where the DLLs the client loads take their own dependencies from.

The loader beside the exe and the installed runtime's DLL are each replaced by
a stand-in that imports planted.dll by name; planted.dll records in the log that
it was loaded, and from where. Planted in the current folder and in a PATH
folder it must never load; in the DLL's own folder it must.
"""

import ntpath
import os
import shutil
import struct
import unittest

import harness
from harness import escape, result, scenario

CASES = "C:\\korvane-cases\\"
# Each case installs its own runtime: ProgramFiles(x86) points into the case,
# where the registered version's folder is made.
CASE_RUNTIME = "pf\\Microsoft\\EdgeWebView\\Application\\" + harness.RUNTIME_VERSION
CASE_RUNTIME_DLL = CASE_RUNTIME + harness.RUNTIME_DLL_IN_FOLDER
# Planted apart, as the current folder comes first in a search and would hide PATH.
ELSEWHERE = {"current-folder": "cwd", "path": "path"}  # folders inside the case


def standin_file(name):
    return os.path.join(harness.CONTEXT.build, "tests", "wine", "standin", name)


def in_case(case_dir, windows_path):
    """A path inside the case given in its Windows spelling, relative to the case folder."""
    return os.path.join(case_dir, *[part for part in windows_path.split("\\") if part])


def plant(case_dir, folders):
    for folder in folders:
        os.makedirs(in_case(case_dir, folder), exist_ok=True)
        shutil.copyfile(standin_file("planted.dll"), os.path.join(in_case(case_dir, folder), "planted.dll"))


def loader_needing_planted(folders):
    def setup(case_dir):
        shutil.copyfile(standin_file("StandinNeedsPlanted.dll"), os.path.join(case_dir, "WebView2Loader.dll"))
        plant(case_dir, folders)
    return setup


def runtime_needing_planted(folders):
    def setup(case_dir):
        dll = in_case(case_dir, CASE_RUNTIME_DLL)
        os.makedirs(os.path.dirname(dll))
        open(os.path.join(in_case(case_dir, CASE_RUNTIME), "msedgewebview2.exe"), "wb").close()
        shutil.copyfile(standin_file("StandinNeedsPlanted.dll"), dll)
        plant(case_dir, folders)
    return setup


PATH = {"PATH": "{case}\\path;C:\\windows\\system32;C:\\windows"}
OWN_RUNTIME = dict(PATH, **{"ProgramFiles(x86)": "{case}\\pf"})

for where, folder in ELSEWHERE.items():
    scenario("planted-loader-" + where, prefix="runtime", loader=False, current_folder="cwd", environment=PATH,
             setup=loader_needing_planted([folder]))
    scenario("planted-runtime-" + where, prefix="runtime", loader=False, current_folder="cwd",
             environment=OWN_RUNTIME, press_ok=True, setup=runtime_needing_planted([folder]))
scenario("planted-loader-own-folder", prefix="runtime", loader=False, current_folder="cwd", environment=PATH,
         setup=loader_needing_planted(list(ELSEWHERE.values()) + [""]))
scenario("planted-runtime-own-folder", prefix="runtime", loader=False, current_folder="cwd", environment=OWN_RUNTIME,
         setup=runtime_needing_planted(list(ELSEWHERE.values()) + [ntpath.dirname(CASE_RUNTIME_DLL)]))

# The installed runtime, registered without EBWebView, with no ProgramFiles(x86) to say where it is.
scenario("runtime-without-program-files-variable", prefix="runtime", loader=False,
         environment={"ProgramFiles(x86)": None})


class PlantedDependencies(unittest.TestCase):
    def test_never_taken_from_the_current_folder_or_path(self):
        for where in ELSEWHERE:
            with self.subTest("loader beside the exe, planted in the " + where):
                # It cannot load: the built-in loader takes the installed runtime.
                r = result("planted-loader-" + where)
                self.assertEqual(r.named("planted loaded"), [], r.describe())
                harness.assert_view_created(self, r)
                self.assertEqual(r.first("module").args, escape(harness.INSTALLED_RUNTIME_DLL))
            with self.subTest("installed runtime, planted in the " + where):
                # The only runtime cannot load: no view, the failure box.
                r = result("planted-runtime-" + where)
                self.assertEqual(r.named("planted loaded"), [], r.describe())
                self.assertEqual(r.status, 0, r.describe())
                self.assertEqual(r.named("module"), [], r.describe())
                self.assertEqual(len(r.message_boxes()), 1, r.describe())

    def test_taken_from_the_dlls_own_folder(self):
        # Planted in the current folder and PATH as well: the DLL's own folder wins.
        for name, dll, planted in (
                ("planted-loader-own-folder", "WebView2Loader.dll", "planted.dll"),
                ("planted-runtime-own-folder", CASE_RUNTIME_DLL,
                 ntpath.dirname(CASE_RUNTIME_DLL) + "\\planted.dll")):
            with self.subTest(name):
                r = result(name)
                self.assertEqual([c.args for c in r.named("planted loaded")], [escape(CASES + name + "\\" + planted)],
                                 r.describe())
                harness.assert_view_created(self, r)
                self.assertEqual(r.first("module").args, escape(CASES + name + "\\" + dll))


class InstallRoot(unittest.TestCase):
    def test_runtime_found_with_program_files_x86_unset(self):
        r = result("runtime-without-program-files-variable")
        self.assertEqual(r.status, 0, r.describe())
        self.assertEqual(len(r.named("NavigateToString")), 1, r.describe())
        self.assertEqual(r.first("module").args, escape(harness.INSTALLED_RUNTIME_DLL))


class ExecutableHeader(unittest.TestCase):
    def test_terminal_server_aware(self):
        with open(harness.CONTEXT.exe, "rb") as exe:
            image = exe.read(4096)
        header = struct.unpack_from("<I", image, 0x3C)[0]
        self.assertEqual(image[header:header + 4], b"PE\0\0")
        optional = header + 24
        self.assertEqual(struct.unpack_from("<H", image, optional)[0], 0x20B)  # PE32+
        dll_characteristics = struct.unpack_from("<H", image, optional + 70)[0]
        self.assertTrue(dll_characteristics & 0x8000, hex(dll_characteristics))  # TERMINAL_SERVER_AWARE


if __name__ == "__main__":
    unittest.main()
