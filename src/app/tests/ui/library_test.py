"""The library as a new user meets it, against the loopback web service of
ui_web_service (ZZ_UI_WEB_SERVICE): a wrong e-mailed code is refused in the
service's words, the right one signs in and the status line says so, a clip
being made turns ready and is cached by the studio, and a ready clip is
downloaded from its row (shown downloading while the service holds it back)
and played on camera, seen in the live output, then sent to the remote layer;
the credits left go down as a clip is made, a power clip is made in one of
the service's styles with a boost, and the service's sample power is among
the powers; the LIVE Zovuzo set-up finds it missing, as on Linux it is, and
opens its download page (through a recording stand-in for xdg-open), and when
a stand-in LIVE Zovuzo appears in the folder the test build looks in, the
set-up goes on by itself to its first start, then edits its settings, opens
it again and is walked to its end."""
import json
import os
import shutil
import signal
import subprocess
import tempfile
import unittest

from PIL import Image

from studio_ui import Studio, StudioTest, shows_colour

EMAIL = "new@zarnell.test"
POSTER = (0xE0, 0x40, 0xA0)
# The two halves of the portrait test clip (libs/vcam-core/tests/data).
CLIP_LEFT = (0x30, 0x50, 0xC0)
CLIP_RIGHT = (0xC0, 0x50, 0x30)
# The status line's values are clipped boxes whose text WebDriver reads as empty.
_ACCOUNT_STATUS = "return document.querySelector('#status-account').textContent;"
LIVE_ZOVUZO = "TikTok LIVE Zovuzo"
PLIST = """<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>CFBundleExecutable</key><string>TikTok LIVE Zovuzo</string>
  <key>CFBundleShortVersionString</key><string>{version}</string>
</dict></plist>
"""
_BAR_SHOWN = "return !document.querySelector(arguments[0]).closest('.progress').hidden;"
_POSTER_LOADED = "const img = document.querySelector(arguments[0]); return !!img && img.complete && img.naturalWidth > 0;"


class WebService:
    """The C++ fake web service, serving until it is closed; `env` is what the studio needs to reach it.
    Given a test's live socket ("wss://127.0.0.1:PORT"), it also answers the live commands."""

    def __init__(self, folder, live_socket=None):
        poster = os.path.join(folder, "poster.webp")
        Image.new("RGB", (9, 16), POSTER).save(poster, "WEBP", lossless=True)
        clip = os.path.join(os.environ["ZZ_CLIP_FIXTURES"], "portrait-3s.mp4")
        self.process = subprocess.Popen([os.environ["ZZ_UI_WEB_SERVICE"], folder, clip, poster]
                                        + ([live_socket] if live_socket else []),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line:
            self.close()
            raise AssertionError("the web service did not start")
        ready = json.loads(line)
        self.env = {
            "ZZ_TEST_CONNECT_TO": ready["connectTo"],
            "ZZ_TEST_CA_FILE": ready["caFile"],
            "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
        }

    def release(self):
        """Lets the answers the service holds back go."""
        self.process.stdin.write("release\n")
        self.process.stdin.flush()

    def close(self):
        self.process.stdin.close()
        self.process.wait(30)


def browser_stand_in(folder):
    """A folder holding an xdg-open that only notes the addresses it is given; gives (folder, notes file)."""
    bin_dir = os.path.join(folder, "bin")
    opened = os.path.join(folder, "opened.txt")
    os.mkdir(bin_dir)
    with open(os.path.join(bin_dir, "xdg-open"), "w") as script:
        script.write(f"#!/bin/sh\nprintf '%s\\n' \"$@\" >> '{opened}'\n")
    os.chmod(os.path.join(bin_dir, "xdg-open"), 0o700)
    return bin_dir, opened


def end_programs_in(folder):
    """Ends the processes of ours whose program file lies in `folder` (the stand-in LIVE Zovuzo the set-up opened)."""
    inside = os.path.realpath(folder) + os.sep
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.readlink(f"/proc/{pid}/exe").startswith(inside):
                os.kill(int(pid), signal.SIGTERM)
        except OSError:
            pass  # gone, or not ours


class WebStudio(Studio):
    """The studio started with the web service's settings in its environment."""

    service_env = {}

    def _start(self):
        self.env.update(self.service_env)
        super()._start()


class LibraryTest(StudioTest):
    # The cases follow one user, in the order of their names.

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="ui-library-")
        cls.service = WebService(cls.folder.name)
        bin_dir, cls.opened = browser_stand_in(cls.folder.name)
        cls.live_zovuzo = os.path.join(cls.folder.name, "LIVE Zovuzo.app")
        # The stand-in LIVE Zovuzo that the set-up opens lives as long as this test.
        WebStudio.service_env = {**cls.service.env, "PATH": f"{bin_dir}:/usr/bin:/bin",
                                 "ZZ_TEST_LIVE_ZOVUZO_PROGRAM": cls.live_zovuzo, "TLS_FAKE_LIVE_WATCH": str(os.getpid())}
        try:
            cls.studio = WebStudio(cls.__name__)
        except BaseException:
            cls.service.close()
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            cls.studio.close()
        finally:
            end_programs_in(cls.live_zovuzo)
            cls.service.close()
            cls.folder.cleanup()

    def setUp(self):
        super().setUp()
        self.studio.click("#tab-library")

    def press(self, css):
        """Clicks a control low in the set-up column once it is scrolled into the window."""
        control = self.studio.element(css)
        self.studio.driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", control)
        control.click()

    def account_status(self):
        return self.studio.driver.execute_script(_ACCOUNT_STATUS)

    def test_1_a_wrong_code_is_refused_in_the_services_words(self):
        studio = self.studio
        studio.wait("the status line to read the account", lambda: self.account_status() == "Not signed in")
        studio.type("#account-email", EMAIL)
        studio.click("#account-send-code")
        studio.wait_text(f"We sent a code to {EMAIL}", "#account-note")
        studio.type("#account-code", "000000")
        studio.click("#account-verify")
        studio.wait_text("That code is not right. Check the e-mail and try again.", "#account-note")
        self.assertEqual(studio.element("#account-note").get_attribute("role"), "alert")
        self.assertEqual(self.account_status(), "Not signed in")

    def test_2_the_right_code_signs_in_and_the_status_line_shows_the_account(self):
        studio = self.studio
        studio.type("#account-code", "123456")
        studio.click("#account-verify")
        studio.wait("the status line to show the account", lambda: self.account_status() == EMAIL)
        studio.wait_text(f"Signed in as {EMAIL}", "#account-signed-in")
        self.assertEqual(studio.element("#status-account-item").get_attribute("data-state"), "on")

    def test_3_a_clip_being_made_turns_ready_and_is_cached_with_its_poster(self):
        studio = self.studio
        # The job watcher reports it ready and the studio caches it without being asked.
        studio.element('#clip-v1[data-status="ready"][data-cached="true"]')
        studio.wait_text("Ready · Downloaded", "#clip-state-v1")
        self.assertNotIn("Download", [button.text for button in studio.driver.find_elements("css selector", "#clip-v1 button")])
        studio.wait("the poster to load", lambda: studio.driver.execute_script(_POSTER_LOADED, "#clip-v1 img"))
        self.assertTrue(shows_colour(studio.screenshot(), studio.box("#clip-v1 .clip-poster"), POSTER, 12), studio.logs())

    def test_4_a_ready_clip_downloads_from_its_row_and_plays_on_camera(self):
        studio = self.studio
        studio.element('#clip-v2[data-cached="false"]')
        studio.click("#clip-download-v2")
        # The service holds the clip back: the row and the bar show the download running.
        studio.wait_text("Ready · Downloading…", "#clip-state-v2")
        self.assertTrue(studio.driver.execute_script(_BAR_SHOWN, "#library-download"))
        self.assertFalse(studio.element("#clip-download-v2").is_enabled())
        self.service.release()
        studio.element('#clip-v2[data-cached="true"]')
        studio.wait_text("Ready · Downloaded", "#clip-state-v2")

        studio.record("player://state")
        studio.click('label[for="library-loop"]')
        studio.click("#clip-play-v2")
        studio.wait_text("Playing Gift thank-you on camera.", "#library-note")
        studio.wait("the player to play v2", lambda: any(
            state.get("playing") and str(state.get("path", "")).endswith("/v2.mp4") for state in studio.heard("player://state")))

        def output_shows_the_clip():
            picture = studio.screenshot()
            box = studio.box("#output-canvas")
            return shows_colour(picture, box, CLIP_LEFT, 16) and shows_colour(picture, box, CLIP_RIGHT, 16)

        studio.wait("the live output to show the clip", output_shows_the_clip)
        studio.invoke("player_stop")
        self.assertFalse(studio.driver.execute_script(_BAR_SHOWN, "#library-download"))

    def test_4b_a_downloaded_clip_is_sent_to_the_remote_layer(self):
        studio = self.studio
        studio.click("#clip-layer-v2")
        studio.wait_text("Asked the web service to play Gift thank-you on the layer.", "#library-note")
        self.assertEqual(studio.element("#library-note").get_attribute("role"), "status")

    def test_5_a_new_clip_is_made_with_the_credits_left(self):
        studio = self.studio
        studio.click("#tab-create")
        studio.wait_text("Credits left: 3 for your own clips", "#create-credits")
        studio.type("#create-name", "Zara")
        studio.click("#create-generate")
        studio.wait_text("Your clip is being made.", "#create-note")
        studio.wait_text("Credits left: 2 for your own clips", "#create-credits")

    def test_5b_a_power_clip_is_made_in_one_of_the_services_styles_with_a_boost(self):
        studio = self.studio
        studio.click("#tab-create")
        studio.choose("#create-kind", "A power clip from your idea")
        studio.choose("#create-style", "Neon storm")
        # The service refuses a power clip without the boost it wants, in its own words.
        studio.click("#create-generate")
        studio.wait_text("Pick the Neon storm style with Sparkle.", "#create-note")
        studio.choose("#create-boost", "Sparkle")
        studio.click("#create-generate")
        studio.wait_text("Your clip is being made.", "#create-note")

    def test_5c_the_services_sample_power_is_offered_among_the_powers(self):
        studio = self.studio
        studio.click("#tab-powers")
        studio.wait_text("Thunder sample", "#powers-list")
        self.assertIn(("sample-s1", "clip", "s1"),
                      [(p["id"], p["kind"], p.get("clip")) for p in studio.invoke("power_list")])

    def test_6_the_live_zovuzo_set_up_finds_it_missing_and_opens_its_download_page(self):
        studio = self.studio
        studio.click("#tab-setup")
        studio.record("tls-phase")
        self.press("#tls-start")
        studio.wait_text("LIVE Zovuzo is not installed on this computer.", "#tls-phase")
        studio.wait_text("TikTok LIVE Zovuzo is not installed", "#tls-step-detect")
        self.press("#tls-get")
        studio.wait("the download page to open", lambda: os.path.exists(self.opened) and open(self.opened).read().strip())
        studio.wait_text("Install LIVE Zovuzo from the page that opened.", "#tls-phase")
        studio.wait_text("Waiting for the install", "#tls-step-install")
        self.press("#tls-skip")
        studio.wait_text("LIVE Zovuzo is set up.", "#tls-phase")
        self.assertEqual([event["phase"] for event in studio.heard("tls-phase")],
                         ["detect", "missing", "installing", "done"])
        self.assertTrue(studio.element("#tls-start").is_displayed())

    def test_7_once_live_zovuzo_is_installed_the_set_up_goes_on_to_its_first_start(self):
        studio = self.studio
        studio.click("#tab-setup")
        studio.record("tls-phase")
        earlier = len(studio.heard("tls-phase"))
        self.press("#tls-start")
        studio.wait_text("LIVE Zovuzo is not installed on this computer.", "#tls-phase")
        self.press("#tls-get")
        studio.wait_text("Waiting for the install", "#tls-step-install")
        # What the installer leaves: the program folder with its version and the stand-in program.
        os.makedirs(os.path.join(self.live_zovuzo, "Contents", "MacOS"))
        shutil.copy(os.environ["ZZ_TLS_FAKE_LIVE"], os.path.join(self.live_zovuzo, "Contents", "MacOS", LIVE_ZOVUZO))
        with open(os.path.join(self.live_zovuzo, "Contents", "Info.plist"), "w") as plist:
            plist.write(PLIST.format(version="1.41.0"))
        studio.wait_text("Open LIVE Zovuzo once and close it again, so that it makes its settings. (LIVE Zovuzo 1.41.0)",
                         "#tls-phase")
        self.assertEqual([event["phase"] for event in studio.heard("tls-phase")[earlier:]],
                         ["detect", "missing", "installing", "detect", "first_run"])
        self.assertEqual(studio.element("#tls-step-detect").get_attribute("data-status"), "done")
        self.assertTrue(studio.element("#tls-open_app").is_displayed())

    def test_8_after_its_first_start_live_zovuzo_is_set_up_to_use_the_camera(self):
        studio = self.studio
        studio.click("#tab-setup")
        earlier = len(studio.heard("tls-phase"))
        # LIVE Zovuzo's first start leaves its settings; closed again, the set-up goes on by itself.
        settings = os.path.join(studio.home, "Library/Application Support/TikTok LIVE Zovuzo/TTStore/services.json")
        os.makedirs(os.path.dirname(settings))
        shutil.copy(os.environ["ZZ_TLS_SETTINGS"], settings)
        with open(settings) as text:
            before = text.read()
        studio.wait_text("LIVE Zovuzo is open. Do you see the studio's camera in it?", "#tls-phase")
        self.assertEqual(studio.element("#tls-step-confirm").text.split()[:3], ["It", "is", "running"])
        with open(settings) as text:
            self.assertNotEqual(text.read(), before, "the settings now show the studio's camera")
        self.press("#tls-yes")
        studio.wait_text("Try the tests", "#tls-phase")
        self.press("#tls-skip")
        studio.wait_text("Does everything work?", "#tls-phase")
        self.press("#tls-yes")
        studio.wait_text("LIVE Zovuzo is set up.", "#tls-phase")
        self.assertEqual([event["phase"] for event in studio.heard("tls-phase")[earlier:]],
                         ["detect", "apply", "check", "tests", "confirm", "done"])


if __name__ == "__main__":
    unittest.main()
