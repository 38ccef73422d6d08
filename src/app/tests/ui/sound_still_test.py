"""The camera output's sound and stills, and the voices around it, as the
streamer meets them in the pages, with a private sound server of the test's
own (a PulseAudio with a null output and the studio's own microphone as a
null source): a clip with sound plays its sound in the main window while its
picture is on air, the studio hears where that sound is, and stopping the
clip stops the sound; a clip without sound plays silent without a complaint;
the set-up's microphone is chosen from this computer's inputs; a still of the
output (over a test build's pretend webcam) is kept as a picture file whose
path the page shows; the power focus is switched; and the streamer's own
podcast voice is taken off air and turned down."""
import glob
import os
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.select import Select

from studio_ui import StudioTest, wait_for

FIXTURES = os.environ["ZZ_CLIP_FIXTURES"]
WITH_SOUND = os.path.join(FIXTURES, "split-sound-3s.mp4")
SILENT = os.path.join(FIXTURES, "portrait-3s.mp4")
# The sound server's microphone: the studio's own, which the system makes its default.
OWN_MIC = "zz_own"
OWN_MIC_NAME = "Zarnell Zovuzo Mic"
# What the compose loop logs when a clip's sound is reported to it.
SOUND_HEARD = ("clip sound reported", "to follow its sound")

_SOUND = """const a = document.getElementById('clip-sound');
return a && {src: a.currentSrc, clip: a.dataset.clip || null, paused: a.paused, at: a.currentTime,
             plays: a.dataset.plays || null};"""


class SoundServer:
    """A PulseAudio of the test's own on a socket in a folder of its own; `address` is its PULSE_SERVER."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="pulse-", dir=os.environ.get("TMPDIR"))
        socket = os.path.join(self.folder, "native")
        with open(os.path.join(self.folder, "server.pa"), "w") as script:
            script.write("load-module module-null-sink sink_name=zz_sink\n"
                         f'load-module module-null-source source_name={OWN_MIC} description="{OWN_MIC_NAME}"\n'
                         f"set-default-source {OWN_MIC}\n"
                         # Last, so that the socket appears once every device is there.
                         f"load-module module-native-protocol-unix auth-anonymous=1 socket={socket}\n")
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "-F", os.path.join(self.folder, "server.pa"), "--daemonize=no",
             "--exit-idle-time=-1", "--use-pid-file=no"],
            env={"HOME": self.folder, "XDG_RUNTIME_DIR": self.folder, "PATH": "/usr/bin:/bin"},
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the sound server's socket", lambda: self.process.poll() is not None or os.path.exists(socket), 60)
        if self.process.poll() is not None:
            raise AssertionError("pulseaudio did not start")
        self.address = "unix:" + socket

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class SoundStillTest(StudioTest):
    @classmethod
    def setUpClass(cls):
        cls.sound = SoundServer()
        # A test build's pretend webcam gives the output a camera picture to take stills of.
        cls.environment = {"PULSE_SERVER": cls.sound.address, "ZZ_TEST_WEBCAM": "1"}
        try:
            super().setUpClass()
        except BaseException:
            cls.sound.close()
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            super().tearDownClass()
        finally:
            cls.sound.close()

    def studio_log(self):
        try:
            with open(self.studio.log, errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def clip_sound(self):
        return self.studio.driver.execute_script(_SOUND)

    def test_a_clips_sound_plays_beside_its_picture_and_stops_with_it(self):
        studio = self.studio
        clip = studio.add_clip(WITH_SOUND)
        studio.click("#tab-player")
        studio.type("#player-path", clip)
        studio.flip("player-loop")  # so that it stays on air while the test listens
        studio.click("#player-play")
        studio.wait_text(f"On air: {os.path.basename(clip)}", "#player-on-air")
        # The media engine may answer no position (NaN, read as None) while it starts.
        seen = []

        def playing():
            seen[:] = [self.clip_sound()]
            s = seen[0]
            return s if s and not s["paused"] and isinstance(s["at"], (int, float)) and s["at"] > 0.2 else None

        try:
            sound = studio.wait("the clip's sound to play", playing)
        except AssertionError as failure:
            # What the sound element last said tells a stalled sound server from a page that never started it.
            raise AssertionError(f"the sound element last said {seen}\n{failure}") from None
        self.assertEqual(sound["clip"], clip)
        self.assertEqual(sound["plays"], str(studio.invoke("player_state")["plays"]))
        # The page told the studio where the sound is, and the compose loop took it up.
        studio.wait("the compose loop to hear the clip's sound", lambda: any(line in self.studio_log() for line in SOUND_HEARD))

        studio.click("#player-stop")
        studio.wait_text("Nothing is playing.", "#player-on-air")
        studio.wait("the sound to stop", lambda: (lambda s: s["paused"] and not s["clip"])(self.clip_sound()))

        # A clip without sound plays silent, and nobody is told of a problem.
        silent = studio.add_clip(SILENT)
        studio.type("#player-path", silent)
        studio.click("#player-play")
        studio.wait_text(f"On air: {os.path.basename(silent)}", "#player-on-air")
        studio.wait("the silent clip's turn", lambda: self.clip_sound()["clip"] == silent)
        self.assertFalse(studio.driver.find_element("id", "player-note").is_displayed())
        self.assertEqual(studio.driver.find_elements("css selector", ".toast-error"), [])
        studio.click("#player-stop")
        studio.wait_text("Nothing is playing.", "#player-on-air")

    def test_the_setups_microphone_is_chosen_from_the_computers_inputs(self):
        studio = self.studio
        studio.click("#tab-setup")
        # The studio's own microphone is there whether or not the system lists it.
        studio.wait("the studio's microphone offered", lambda: "phone" in studio.use(
            "#setup-mic", lambda found: [option.get_attribute("value") for option in Select(found).options]))
        # In the middle of the window, away from the messages in its corner.
        studio.use("#setup-mic", lambda found: studio.driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", found))
        studio.use("#setup-mic", lambda found: Select(found).select_by_value("phone"))
        studio.wait("the microphone kept", lambda: studio.invoke("setup_state")["mic_saved"])
        state = studio.invoke("setup_state")
        self.assertEqual((state["mic"], state["mic_name"]), ("phone", OWN_MIC_NAME))
        studio.wait_text(f"Using {OWN_MIC_NAME}.", "#mic-using")

        studio.choose("#setup-mic", "The system's default microphone")
        studio.wait("the choice given back to the system", lambda: studio.invoke("setup_state")["mic_saved"] is False)

    def test_a_still_of_the_output_is_kept_where_the_page_says(self):
        studio = self.studio
        studio.click("#tab-setup")
        studio.click("#still-take")
        studio.wait_text("Saved as ", "#still-path")
        path = studio.text("#still-path").removeprefix("Saved as ")
        folder = os.path.join(studio.home, "Pictures", "Zarnell Zovuzo")
        self.assertEqual(os.path.dirname(path), folder)
        self.assertEqual(glob.glob(os.path.join(folder, "still-*.jpg")), [path])
        with Image.open(path) as still:
            self.assertEqual((still.format, still.size), ("JPEG", (1080, 1920)))
        self.assertTrue(studio.driver.execute_script("const i = document.getElementById('still-picture'); return i.complete && i.naturalWidth > 0;"))

    def test_the_power_focus_is_switched_from_the_powers_page(self):
        studio = self.studio
        studio.click("#tab-powers")
        studio.element('label[for="power-focus"]')
        wanted = not studio.driver.find_element("id", "power-focus").is_selected()
        studio.flip("power-focus")
        studio.wait("the power focus switched", lambda: studio.invoke("power_focus_get") is wanted)
        studio.flip("power-focus")
        studio.wait("the power focus switched back", lambda: studio.invoke("power_focus_get") is not wanted)

    def test_the_streamers_own_voice_goes_off_air_and_down(self):
        studio = self.studio
        studio.click("#tab-phones")
        studio.element('label[for="host-live"]')
        self.assertTrue(studio.driver.find_element("id", "host-live").is_selected())
        studio.flip("host-live")
        studio.wait("the streamer off air", lambda: not studio.driver.find_element("id", "host-live").is_selected())
        self.assertFalse(studio.driver.find_element("id", "voices-note").is_displayed())
        # Kept when the section comes back.
        studio.click("#tab-player")
        studio.click("#tab-phones")
        studio.element('label[for="host-live"]')
        self.assertFalse(studio.driver.find_element("id", "host-live").is_selected())
        studio.use("#host-volume", lambda found: found.send_keys(Keys.HOME))
        studio.wait("the streamer's volume down", lambda: studio.text("#host-volume + output") == "0%")
        self.assertFalse(studio.driver.find_element("id", "voices-note").is_displayed())
        studio.flip("host-live")
        studio.wait("the streamer back on air", lambda: studio.driver.find_element("id", "host-live").is_selected())


if __name__ == "__main__":
    unittest.main()
