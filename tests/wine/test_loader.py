"""Which loader the client uses: one beside the exe, else the built-in one that finds an installed runtime."""

import os
import shutil
import unittest

import harness
from harness import escape, result, scenario


def unusable_loader(case_dir):
    shutil.copyfile(os.path.join(harness.CONTEXT.build, "tests", "wine", "standin", "NoExport.dll"),
                    os.path.join(case_dir, "WebView2Loader.dll"))


# The stand-in installed as the WebView2 Runtime in the registry and Program Files.
scenario("builtin-loader", prefix="runtime", loader=False)
scenario("unusable-loader-beside", prefix="runtime", loader=False, setup=unusable_loader)
scenario("loader-beside-wins", prefix="runtime", loader=True)

RUNTIME_DLL = harness.INSTALLED_RUNTIME_DLL


class Loaders(unittest.TestCase):
    def test_builtin_loader_uses_the_installed_runtime(self):
        for name in ("builtin-loader", "unusable-loader-beside"):
            with self.subTest(name):
                r = result(name)
                harness.assert_view_created(self, r)
                self.assertEqual(r.first("module").args, escape(RUNTIME_DLL))
                self.assertEqual(r.named("CreateCoreWebView2EnvironmentWithOptions"), [])
                call = r.first("CreateWebViewEnvironmentWithOptionsInternal")
                self.assertIsNotNone(call, r.describe())
                self.assertTrue(call.args.startswith("checkRunningInstance=1 runtimeType=0 "), call.args)
                profile = "C:\\korvane-cases\\%s\\Local\\Korvane\\Client\\Profile" % name
                self.assertTrue(call.args.endswith(" userDataFolder=" + escape(profile)), call.args)
                self.assertNotIn("handler=<null>", call.args)

    def test_loader_beside_the_exe_wins(self):
        r = result("loader-beside-wins")
        harness.assert_view_created(self, r)
        self.assertEqual(r.first("module").args, escape("C:\\korvane-cases\\loader-beside-wins\\WebView2Loader.dll"))
        self.assertEqual(r.named("CreateWebViewEnvironmentWithOptionsInternal"), [])


if __name__ == "__main__":
    unittest.main()
