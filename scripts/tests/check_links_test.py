#!/usr/bin/env python3
"""scripts/check-links on fixture build folders, against this machine's packages.

The libraries named here come from packages scripts/install-deps installs."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-links")
LIBDIR = subprocess.run(["pkg-config", "--variable=libdir", "libsodium"], capture_output=True, text=True,
                        check=True).stdout.strip()


def run_check(linked, modules, packages):
    """Runs the check on a build folder whose one link line names `linked`."""
    with tempfile.TemporaryDirectory() as build:
        # The build's own libraries, relative and absolute, are never looked up.
        own = ["src/vision/libzz_vision.a", os.path.join(build, "src/app/libpage_driver.so")]
        with open(os.path.join(build, "build.ninja"), "w", encoding="utf-8") as ninja:
            ninja.write("build src/app/app_test: CXX_EXECUTABLE_LINKER__app_test src/app/tests/app_test.cpp.o\n")
            ninja.write(f"  LINK_LIBRARIES = {' '.join(own + linked)}  -ldl\n")
        with open(os.path.join(build, "CMakeCache.txt"), "w", encoding="utf-8") as cache:
            for index, module in enumerate(modules):
                cache.write(f"__pkg_config_arguments_M{index}:INTERNAL=REQUIRED;IMPORTED_TARGET;{module}\n")
        done = subprocess.run([sys.executable, CHECK, build, *packages], capture_output=True, text=True)
        return done.returncode, done.stderr


class CheckLinks(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as scratch:
            unowned = os.path.join(scratch, "libnowhere.so")
            open(unowned, "w").close()
            sodium, blas = f"{LIBDIR}/libsodium.so", f"{LIBDIR}/libblas.so"
            # (case, linked, pkg-config modules, listed packages, texts every refusal must hold or None to pass)
            cases = [
                ("a listed package's library", [sodium], [], ["libsodium-dev"], None),
                ("an unlisted package's library", [sodium], [], ["libpng-dev"], ["libsodium.so", "libsodium-dev"]),
                ("a library a listed package depends on", [f"{LIBDIR}/libz.so"], [], ["libpng-dev"], None),
                ("an alternatives link registered by a listed package", [blas], [], ["libblas-dev"], None),
                ("an alternatives link with only its run-time library listed", [blas], [], ["libblas3"],
                 ["libblas.so", "libblas-dev"]),
                ("a file no package owns", [unowned], [], ["libsodium-dev"], [unowned, "belongs to no package"]),
                ("a missing library", [os.path.join(scratch, "libgone.so")], [], ["libsodium-dev"],
                 ["libgone.so", "missing"]),
                ("a listed package's pkg-config file", [], ["libsodium"], ["libsodium-dev"], None),
                ("an unlisted package's pkg-config file", [], ["libsodium>=1.0"], ["libpng-dev"],
                 ["pkg-config libsodium", "libsodium-dev"]),
                ("a pkg-config package not installed", [], ["zz-nowhere"], ["libsodium-dev"],
                 ["zz-nowhere", "not found"]),
            ]
            for case, linked, modules, packages, refusal in cases:
                with self.subTest(case):
                    status, errors = run_check(linked, modules, packages)
                    if refusal is None:
                        self.assertEqual((status, errors), (0, ""))
                    else:
                        self.assertEqual(status, 1, errors)
                        self.assertEqual(len(errors.splitlines()), 1, errors)
                        for text in refusal:
                            self.assertIn(text, errors)

    def test_every_refusal_is_reported(self):
        status, errors = run_check([f"{LIBDIR}/libsodium.so", f"{LIBDIR}/libblas.so"], [], ["libpng-dev"])
        self.assertEqual(status, 1)
        self.assertIn("libsodium-dev", errors)
        self.assertIn("libblas-dev", errors)


if __name__ == "__main__":
    unittest.main()
