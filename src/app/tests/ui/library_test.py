"""The library as a new user meets it, against the loopback web service of
ui_web_service (ZZ_UI_WEB_SERVICE): a wrong e-mailed code is refused in the
service's words, the right one signs in and the status line says so, a clip
being made turns ready and is cached by the studio, and a ready clip is
downloaded from its row and played on camera, seen in the live output; the
credits left go down as a clip is made; the LIVE Zovuzo set-up finds it missing, as on Linux it is, and opens its
download page (through a recording stand-in for xdg-open)."""
import json
import os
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
        WebStudio.service_env = {**cls.service.env, "PATH": f"{bin_dir}:/usr/bin:/bin"}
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


    def test_5_a_new_clip_is_made_with_the_credits_left(self):
        studio = self.studio
        studio.click("#tab-create")
        studio.wait_text("Credits left: 3 for your own clips", "#create-credits")
        studio.type("#create-name", "Zara")
        studio.click("#create-generate")
        studio.wait_text("Your clip is being made.", "#create-note")
        studio.wait_text("Credits left: 2 for your own clips", "#create-credits")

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


if __name__ == "__main__":
    unittest.main()
