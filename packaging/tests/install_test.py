#!/usr/bin/env python3
"""The install folder that `cmake --install` lays out from the build this test runs in, and its Debian package.

  install_test.py CMAKE CPACK BUILD_DIR SOURCE_DIR VERSION [--package [--by-hand-depends]]

Without --package: installs into a temporary prefix and checks the layout, the marker, the entries that name the
folder, and the verdicts of desktop-file-validate and appstreamcli. With --package: makes the Debian package of
the build with CPack (uncompressed, to stay fast) and checks what `dpkg-deb` lists; skipped (77) where
dpkg-deb or dpkg-shlibdeps is missing. --by-hand-depends leaves out the dependencies dpkg-shlibdeps reads from the
programs: on a sanitizer build's programs (0.8 GB) that read alone takes a minute and a half."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

CMAKE, CPACK, BUILD, SOURCE, VERSION = sys.argv[1:6]
PACKAGE = "--package" in sys.argv[6:]
BY_HAND_DEPENDS = "--by-hand-depends" in sys.argv[6:]
DESKTOP = "share/applications/app.zarnell.studio.desktop"
METAINFO = "share/metainfo/app.zarnell.studio.metainfo.xml"
ICON = "share/icons/hicolor/scalable/apps/app.zarnell.studio.svg"
UNIT = "lib/systemd/user/zarnell-camera.service"
RULE = "lib/udev/rules.d/70-zarnell-zovuzo-deck.rules"
PROGRAMS = ["bin/zarnell-studio", "bin/scenewright", "bin/lensport"]
# Every file of the install folder.
LAYOUT = sorted(PROGRAMS + ["bin/standby.bgra", "share/zarnell-zovuzo/show/fx/rave.png",
                            "share/zarnell-zovuzo/NOTICE", DESKTOP, METAINFO, ICON, UNIT, RULE, "zarnell-install"])


def files_in(folder):
    found = []
    for top, _, names in os.walk(folder):
        found += [os.path.relpath(os.path.join(top, name), folder) for name in names]
    return sorted(found)


def read(path):
    with open(path, encoding="utf-8") as text:
        return text.read()


def key(text, name):
    """The value of the first line `name=value`."""
    return next(line.split("=", 1)[1] for line in text.splitlines() if line.startswith(name + "="))


def png_header(path):
    """Width, height, bit depth and colour type of a PNG file."""
    with open(path, "rb") as png:
        head = png.read(26)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", path
    return struct.unpack(">IIBB", head[16:26])


class InstallFolder(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="zz-install-")
        cls.prefix = os.path.join(cls.work, "Zarnell Zovuzo")  # a space, as a home folder may have
        done = subprocess.run([CMAKE, "--install", BUILD, "--prefix", cls.prefix], capture_output=True, text=True)
        assert done.returncode == 0, done.stdout + done.stderr

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def path(self, name):
        return os.path.join(self.prefix, name)

    def test_layout(self):
        self.assertEqual(files_in(self.prefix), LAYOUT)
        for program in PROGRAMS:
            self.assertTrue(os.access(self.path(program), os.X_OK), program)
        # The resource folder the programs look for above their bin.
        self.assertEqual(png_header(self.path("share/zarnell-zovuzo/show/fx/rave.png")), (1080, 1920, 8, 2))
        self.assertEqual(os.path.getsize(self.path("bin/standby.bgra")), 1080 * 1920 * 4)
        with open(os.path.join(SOURCE, "src/streamdeck/udev/70-zarnell-zovuzo-deck.rules"), "rb") as rule:
            with open(self.path(RULE), "rb") as installed:
                self.assertEqual(installed.read(), rule.read())

    def test_entries_name_the_folder(self):
        marker = read(self.path("zarnell-install"))
        self.assertEqual(key(marker, "prefix"), self.prefix)
        prefixed = [line.split("=", 1)[1] for line in marker.splitlines() if line.startswith("prefixed=")]
        self.assertEqual(prefixed, [DESKTOP, UNIT])
        desktop = read(self.path(DESKTOP))
        self.assertEqual(key(desktop, "Exec"), f'"{self.prefix}/bin/zarnell-studio"')
        self.assertEqual(key(desktop, "TryExec"), f"{self.prefix}/bin/zarnell-studio")
        self.assertEqual(key(desktop, "Icon") + ".svg", os.path.basename(ICON))
        self.assertEqual(key(read(self.path(UNIT)), "ExecStart"), f'"{self.prefix}/bin/lensport"')
        metainfo = read(self.path(METAINFO))
        self.assertIn(f'<launchable type="desktop-id">{os.path.basename(DESKTOP)}</launchable>', metainfo)
        self.assertIn(f'<release version="{VERSION}" date="', metainfo)

    def test_validators_accept_the_entries(self):
        for command in (["desktop-file-validate", self.path(DESKTOP)],
                        ["appstreamcli", "validate", "--no-net", "--pedantic", self.path(METAINFO)]):
            done = subprocess.run(command, capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            if command[0] == "desktop-file-validate":
                self.assertEqual(done.stdout + done.stderr, "", "no warning either")


class DebianPackage(unittest.TestCase):
    def test_package_lists_the_install_and_the_systems_entries(self):
        with tempfile.TemporaryDirectory(prefix="zz-package-") as out:
            options = ["-D", "CPACK_DEBIAN_COMPRESSION_TYPE=none"]
            if BY_HAND_DEPENDS:
                options += ["-D", "CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF"]
            done = subprocess.run([CPACK, "-G", "DEB", "-B", out] + options, cwd=BUILD, capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            package = os.path.join(out, next(name for name in os.listdir(out) if name.endswith(".deb")))
            self.assertRegex(os.path.basename(package), rf"^zarnell-zovuzo_{VERSION}_[a-z0-9]+\.deb$")
            listed = subprocess.run(["dpkg-deb", "--contents", package], capture_output=True, text=True, check=True)
            files = sorted(line.split()[-1].removeprefix(".") for line in listed.stdout.splitlines()
                           if line.startswith("-"))
            folder = ["/opt/zarnell-zovuzo/" + name for name in LAYOUT if name != "zarnell-install"]
            system = ["/usr/" + DESKTOP, "/usr/" + METAINFO, "/usr/" + ICON, "/usr/" + UNIT, "/" + RULE]
            # The package manager owns this copy: the package marker in place of the updater's, so the
            # studio's updater hands its update to the package manager.
            self.assertEqual(files, sorted(folder + system + ["/opt/zarnell-zovuzo/zarnell-package"]))
            depends = subprocess.run(["dpkg-deb", "--field", package, "Depends"], capture_output=True, text=True,
                                     check=True).stdout
            linked = () if BY_HAND_DEPENDS else ("libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libvulkan1")
            for needed in linked + ("curl", "gstreamer1.0-nice"):
                self.assertIn(needed, depends)
            info = subprocess.run(["dpkg-deb", "--info", package], capture_output=True, text=True, check=True).stdout
            self.assertIn(" postinst ", info)  # enables the camera's user unit for every user
            self.assertIn(" prerm ", info)
            staged = os.path.join(out, "_CPack_Packages")
            desktop = next(os.path.join(top, name) for top, _, names in os.walk(staged) for name in names
                           if os.path.join(top, name).endswith("/usr/" + DESKTOP))
            self.assertEqual(key(read(desktop), "Exec"), '"/opt/zarnell-zovuzo/bin/zarnell-studio"')
            marker = next(os.path.join(top, name) for top, _, names in os.walk(staged) for name in names
                          if os.path.join(top, name).endswith("/opt/zarnell-zovuzo/zarnell-package"))
            self.assertEqual([line for line in read(marker).splitlines() if not line.startswith("#")],
                             ["manager=deb", "package=zarnell-zovuzo"])
            self.assertIn(VERSION, read(marker))


if __name__ == "__main__":
    if PACKAGE and not (shutil.which("dpkg-deb") and shutil.which("dpkg-shlibdeps")):
        print("no dpkg-deb or dpkg-shlibdeps here: the package is not made")
        sys.exit(77)
    suite = unittest.TestLoader().loadTestsFromTestCase(DebianPackage if PACKAGE else InstallFolder)
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
