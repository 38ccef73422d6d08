"""The sound page, phones and guests, and remote support as the streamer
meets them in the studio's pages. Sound: a fader moved and a channel muted
from the keyboard are in mixer.json, and the full mix this computer lacks is
refused in the mixer's words. Against the loopback web service and supporter
of support_desk.cpp, signed in through a Secret Service of the test's own:
a phone camera session shows its code and a QR picture that a reader (Debian's
zbarimg) reads as its join address, a paired phone is forgotten, a test phone
that joins with the page's code connects, is heard and appears among the
paired phones (inside a network namespace of the test's own), and a podcast
guest is invited, turned down, taken off air and removed; the streamer opens
the support chat, writes and reads support's answer; the fix session that
support starts once the chat is open asks in the main window while the
streamer is typing, without taking their keys, the allowed change lands in
mixer.json, and the main window's Undo puts the old value back."""
import base64
import io
import json
import os
import random
import string
import subprocess
import tempfile
import unittest

from selenium.common.exceptions import NoSuchWindowException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.select import Select
from PIL import Image, ImageGrab
from studio_ui import Studio, shows_colour

ACCENT = (0xFF, 0x3B, 0x6B)
# The rim light's strips at 6500 K and 2700 K.
DAYLIGHT = (0xFF, 0xFE, 0xFA)
WARM = (0xFF, 0xA7, 0x57)


def bottom_strip():
    """The colour of the screen just above its bottom edge, below where the main window opens."""
    screen = ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("RGB")
    return screen.getpixel((screen.width // 2, screen.height - 2))


def stored_fader(studio, channel):
    """A channel's fader as the studio stored it ({"level", "muted"}), or None before it stored one."""
    path = os.path.join(studio.home, ".local/share/app.zarnell.studio.desktop/mixer.json")
    try:
        with open(path) as stored:
            return json.load(stored)[channel]
    except (FileNotFoundError, KeyError, ValueError):
        return None


def page_text(studio, element_id):
    """An element's whole text, also while it is hidden or clipped."""
    return studio.driver.execute_script(f"return document.getElementById('{element_id}').textContent")


def meter_value(studio, element_id):
    return studio.driver.execute_script(f"return document.getElementById('{element_id}').value")


def decoded_qr(picture):
    """The text a QR reader finds in the picture (Debian's zbarimg), or None."""
    with tempfile.NamedTemporaryFile(suffix=".png") as file:
        picture.save(file.name)
        found = subprocess.run(["zbarimg", "--quiet", "--raw", file.name], capture_output=True, text=True)
    return found.stdout.rstrip("\n") if found.returncode == 0 else None


def click_closing(studio, css):
    """Clicks a button that closes its own window: the driver may find the window gone as the click ends."""
    try:
        studio.click(css)
    except NoSuchWindowException:
        pass


def open_labels(studio):
    """The labels of the studio's windows open now, read from the main window."""
    studio.window("main")
    return studio.labels()


def qr_on_screen(studio, css):
    """What a QR reader finds in the element as the window shows it now."""
    return decoded_qr(studio.screenshot().crop(studio.box(css)))


# Draws the QR picture of each text on a canvas of its own in the page; the pictures as PNG data, or the
# encoder's refusal.
_DRAW_QR = """
const [texts, done] = arguments;
import(new URL("lib/qr.js", document.baseURI).href).then(({ drawQr }) => done(texts.map((text) => {
  const canvas = document.createElement("canvas");
  try {
    return { size: drawQr(canvas, text, { scale: 4 }), png: canvas.toDataURL("image/png") };
  } catch (failure) {
    return { refused: failure.message };
  }
})), (failure) => done([{ refused: String(failure) }]));
"""


def music_level(studio):
    return (stored_fader(studio, "music") or {}).get("level")


class SoundSupportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desk = subprocess.Popen([os.environ["ZZ_SUPPORT_DESK"]], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    text=True)
        env = json.loads(cls.desk.stdout.readline())
        env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        # Support's answer comes with the unread count, asked for sooner than a real studio asks.
        env["ZZ_TEST_SUPPORT_POLL_MS"] = "200"
        # Inside the test's own network namespace the phone lanes gather on its loopback.
        if "ZZ_TEST_PHONE_ADDRESSES" in os.environ:
            env["ZZ_TEST_PHONE_ADDRESSES"] = os.environ["ZZ_TEST_PHONE_ADDRESSES"]
        try:
            cls.studio = Studio(cls.__name__, environment=env)
        except BaseException:
            cls._end_desk()
            raise

    @classmethod
    def _end_desk(cls):
        cls.desk.stdin.close()
        try:
            cls.desk.wait(30)
        except subprocess.TimeoutExpired:
            cls.desk.kill()
            cls.desk.wait()

    @classmethod
    def tearDownClass(cls):
        try:
            cls.studio.close()
        finally:
            cls._end_desk()

    def setUp(self):
        self.studio.window("main")

    def test_captions_choices_and_stage_link(self):
        studio = self.studio
        # The status line clips its texts, so the whole text is read from the page.
        studio.wait("the stage link's status", lambda: page_text(studio, "status-link") == "Stage link off")
        studio.click("#tab-captions")
        studio.wait_text("Captions are off.", "#captions-status")
        Select(studio.element("#captions-language")).select_by_visible_text("German")
        studio.wait("German kept", lambda: studio.invoke("captions_settings")["language"] == "de")
        studio.click("label[for=captions-translate]")
        studio.wait("translation off", lambda: studio.invoke("captions_settings")["translate"] is False)
        self.assertFalse(studio.element("#captions-language").is_enabled())

    def test_podcast_guest_invited_seated_and_removed(self):
        studio = self.studio
        studio.click("#tab-phones")
        studio.type("#guest-name", "Zoë Ann")
        studio.click("#guest-invite")
        guests = studio.wait("the guest invited", lambda: studio.invoke("podcast_guests"))
        guest = guests[0]["guestId"]
        self.assertEqual([(g["name"], g["lane"], g["cameraId"], g["state"], g["live"], g["volume"]) for g in guests],
                         [("Zoë Ann", 1, "phone2", "invited", True, 80)])
        studio.wait_text("Seat 1 · phone2", f"#guest-{guest}")
        link = studio.attribute(f"#guest-link-{guest}", "href")
        self.assertRegex(link, r"^https://zarnell\.app/studio/cam#t=cam_\w+&mic=1&guest=1&n=Zo%C3%AB%20Ann$")
        studio.wait("the invite's picture to read as its link", lambda: qr_on_screen(studio, f"#guest-qr-{guest}") == link)

        studio.use(f"#guest-volume-{guest}", lambda found: found.send_keys(Keys.HOME))
        studio.wait("the guest's volume down", lambda: studio.invoke("podcast_guests")[0]["volume"] == 0)
        studio.click(f"label[for=guest-live-{guest}]")
        studio.wait("the guest off air", lambda: studio.invoke("podcast_guests")[0]["live"] is False)
        studio.click(f"#guest-new-link-{guest}")
        studio.wait("a new link", lambda: studio.attribute(f"#guest-link-{guest}", "href") != link)

        studio.click(f"#guest-remove-{guest}")
        studio.wait_text("No guests.", "#guest-list")
        self.assertEqual(studio.invoke("podcast_guests"), [])

        # A name of fourteen CJK characters makes a link of over 200 bytes; its picture reads back too.
        studio.type("#guest-name", "山田花子さんの番組へようこそ")
        studio.click("#guest-invite")
        guest = studio.wait("the second guest invited", lambda: studio.invoke("podcast_guests"))[0]["guestId"]
        link = studio.attribute(f"#guest-link-{guest}", "href")
        self.assertGreater(len(link), 213)
        studio.wait("the long link's picture to read as its link", lambda: qr_on_screen(studio, f"#guest-qr-{guest}") == link)
        studio.click(f"#guest-remove-{guest}")
        studio.wait_text("No guests.", "#guest-list")

    def test_qr_pictures_of_every_size_read_back(self):
        # Texts at both edges of each of the smaller sizes (21 to 61 modules a side), then longer ones up to
        # the most a QR picture holds at its error correction (2,331 bytes, 177 modules a side).
        lengths = [1, 14, 15, 26, 27, 42, 43, 62, 63, 84, 85, 106, 107, 122, 123, 152, 153, 180, 181, 213, 214,
                   500, 1000, 2331]
        sizes = [21, 21, 25, 25, 29, 29, 33, 33, 37, 37, 41, 41, 45, 45, 49, 49, 53, 53, 57, 57, 61, 85, 121, 177]
        alphabet = string.ascii_letters + string.digits + "#&=/:?-_.~%"
        chosen = random.Random(7)
        texts = ["".join(chosen.choice(alphabet) for _ in range(length)) for length in lengths]
        drawn = self.studio.driver.execute_async_script(_DRAW_QR, texts + ["x" * 2332])
        for text, size, picture in zip(texts, sizes, drawn):
            with self.subTest(length=len(text)):
                self.assertEqual(picture.get("size"), size, picture.get("refused"))
                png = Image.open(io.BytesIO(base64.b64decode(picture["png"].split(",", 1)[1])))
                self.assertEqual(decoded_qr(png), text)
        self.assertIn("too long", drawn[-1].get("refused", ""))

    def test_phone_joins_by_its_code_and_connects(self):
        """A test phone joins with the code the page shows, sends its picture and tone, and is paired."""
        if "ZZ_TEST_PHONE_ADDRESSES" not in os.environ:
            self.skipTest("a network namespace of the test's own cannot be made here (own_network.sh); run as root")
        studio = self.studio
        studio.click("#tab-phones")
        studio.click("#phone-start")
        studio.wait_text("Waiting for the phone to join", "#phone-state-0")
        self.desk.stdin.write(f"phone {studio.text('#phone-code-0')}\n")
        self.desk.stdin.flush()
        studio.wait_text("Test phone", "#phone-name-0")
        studio.wait_text("Connected", "#phone-state-0")
        self.assertEqual(studio.text("#phone-state-0"), "Connected")
        # The pair the connection took: both ends are host candidates, on loopback, the only network here.
        studio.wait_text("phone host)", "#phone-path-0")
        self.assertIn("this computer host,", studio.text("#phone-path-0"))
        # The phone's tone is heard on its lane.
        studio.wait("the phone's microphone level", lambda: meter_value(studio, "phone-level-0") > 0)
        studio.wait_text("Test phone", "#phone-pairings")
        studio.wait_text("connected now", "#phone-pairings")

        studio.click("#phone-stop-0")
        studio.wait_text("No phone connected.", "#phone-cards")
        studio.click("#pairing-forget-00000000000000000000000000000def")
        studio.wait("the test phone forgotten", lambda: "Test phone" not in studio.text("#phone-pairings"))

    def test_phone_paired_by_its_code_and_qr_picture(self):
        studio = self.studio
        studio.click("#tab-phones")
        studio.wait_text("Studio phone", "#phone-pairings")
        studio.click("#phone-start")
        studio.wait_text("Waiting for the phone to join", "#phone-state-0")
        link = studio.attribute("#phone-link-0", "href")
        self.assertRegex(link, r"^https://zarnell\.app/studio/cam#t=cam_0+Zq\d+")
        code = studio.text("#phone-code-0")
        self.assertEqual(link.split("#t=", 1)[1].split("&")[0], code)
        # The picture on the screen reads back as the join address.
        studio.wait("the QR picture to read as the join address", lambda: qr_on_screen(studio, "#phone-qr-0") == link)
        # A new code replaces the picture.
        studio.click("#phone-new-code-0")
        studio.wait("a new code", lambda: studio.text("#phone-code-0") != code)
        link = studio.attribute("#phone-link-0", "href")
        studio.wait("the new picture to read as the new address", lambda: qr_on_screen(studio, "#phone-qr-0") == link)

        studio.click("#pairing-forget-00000000000000000000000000000abc")
        studio.wait_text("No phone paired yet.", "#phone-pairings")
        studio.click("#phone-stop-0")
        studio.wait_text("No phone connected.", "#phone-cards")
        studio.element("#phone-start")

    def test_rim_light_lights_the_screen(self):
        studio = self.studio
        studio.click("#tab-rim")
        studio.click("label[for=rim-hud]")
        studio.wait("the panel off", lambda: studio.invoke("rim_state")["settings"]["hud"] is False)
        screen = studio.wait("the screens listed", lambda: studio.driver.execute_script(
            "return document.querySelector('#rim-screens input')?.id"))
        studio.click(f"label[for={screen}]")
        studio.click("label[for=rim-on]")
        studio.wait("the strips lit", lambda: bottom_strip() == DAYLIGHT)
        studio.element("#rim-kelvin").send_keys(Keys.HOME)
        studio.wait("the strips warm", lambda: bottom_strip() == WARM)
        self.assertEqual(studio.invoke("rim_state")["settings"]["shared"]["kelvin"], 2700)
        # Off again, so that the other cases' screenshots see no strips.
        studio.click("label[for=rim-on]")
        studio.wait("the strips gone", lambda: bottom_strip() != WARM)

    def test_sound_faders_and_mutes_are_stored(self):
        studio = self.studio
        studio.click("#tab-sound")
        studio.wait("the faders to show the mixer", lambda: studio.element("#fader-effects").get_attribute("value") == "80")
        studio.element("#fader-effects").send_keys(Keys.HOME)
        studio.wait("the effects fader stored", lambda: (stored_fader(studio, "effects") or {}).get("level") == 0)
        studio.wait_text("0%", "#section-sound .slider:has(#fader-effects) output")
        studio.click("label[for=mute-chat]")
        studio.wait("the chat voices muted", lambda: (stored_fader(studio, "chat") or {}).get("muted") is True)
        self.assertEqual(studio.invoke("mixer_state")["faders"]["chat"], {"level": 100, "muted": True})

        # No full mix on this computer: the switch says why and stays off.
        studio.click("label[for=mixer-on]")
        studio.wait_text("The mixer is not on this computer yet.", "#sound-note")
        studio.wait("the switch back off", lambda: not studio.driver.execute_script(
            "return document.getElementById('mixer-on').checked"))

    def test_chat_answered_and_a_fix_allowed_then_undone(self):
        studio = self.studio
        studio.invoke("auth_start", {"email": "a@b.c"})
        # A level of the user's own, so that the fix's 40 and the undo both show in the file.
        studio.invoke("mixer_set_level", {"channel": "music", "level": 35})
        studio.wait("the level stored", lambda: music_level(studio) == 35)

        studio.click("#tab-support")
        # Support's question comes while the streamer is writing to support: the rest of what they type
        # stays in the message (a space on Allow would allow the change unread).
        studio.type("#support-text", "the camera ")
        self.desk.stdin.write("offer\n")
        self.desk.stdin.flush()
        studio.wait_text("Support wants to change a setting", "#fix-question")
        ActionChains(studio.driver).send_keys("is black").perform()
        self.assertEqual(studio.element("#support-text").get_attribute("value"), "the camera is black")
        self.assertEqual(studio.driver.execute_script("return document.activeElement.id"), "support-text")
        studio.click("#support-send")
        shown = studio.wait("the message shown or refused", lambda: (
            "the camera is black" in studio.text("#support-messages") or page_text(studio, "support-note")))
        self.assertIs(shown, True, f"refused: {page_text(studio, 'support-note')}")
        self.assertNotIn("Thanks, we are looking at it.", studio.text("#support-messages"))
        self.assertEqual(studio.element("#support-text").get_attribute("value"), "")

        # Support's fix session still asks before it changes the music level.
        self.assertFalse(studio.driver.execute_script("return document.getElementById('fix-question').hidden"))
        # The question's text is in the page before its button is drawn on the screen.
        studio.wait("Allow drawn in the accent colour",
                    lambda: shows_colour(studio.screenshot(), studio.box("#fix-approve"), ACCENT))
        self.assertEqual(music_level(studio), 35)
        studio.click("#fix-approve")
        studio.wait_text("Changed: your music volume in Zovuzo", "#fix-lines")
        studio.wait("the fixed level stored", lambda: music_level(studio) == 40)
        self.assertTrue(studio.driver.execute_script("return document.getElementById('fix-question').hidden"))

        studio.click("#fix-lines .fix-line button")
        studio.wait_text("Undone: ", "#fix-lines")
        self.assertEqual(music_level(studio), 35)
        self.assertEqual(studio.invoke("mixer_state")["faders"]["music"]["level"], 35)

        # Support's answer arrives with the next unread count and is shown in the open chat.
        self.desk.stdin.write("answer\n")
        self.desk.stdin.flush()
        studio.wait_text("Thanks, we are looking at it.", "#support-messages")
        self.assertIn("theirs", studio.element("#support-messages li:last-child").get_attribute("class"))
        # Read in the open chat, it is no longer counted on the tab.
        studio.wait("the unread count to go", lambda: studio.driver.execute_script(
            "return document.getElementById('support-unread').hidden"))

        # Support's session ends with the chat.
        studio.record("help-fix-ended")
        studio.click("#tab-sound")
        studio.wait("the fix session to end with the chat",
                    lambda: [ended["reason"] for ended in studio.heard("help-fix-ended")] == ["chat"])
        studio.wait("the question and lines put away",
                    lambda: studio.driver.execute_script("return document.getElementById('fix-question').hidden"))

    def test_support_sees_the_screen_only_once_allowed(self):
        studio = self.studio
        studio.invoke("auth_start", {"email": "a@b.c"})
        self.desk.stdin.write("view\n")
        self.desk.stdin.flush()
        studio.click("#tab-support")
        # Support's view session asks in a window of its own.
        studio.window("help-approve")
        studio.wait_text("Support wants to see your screen and app activity.", "#text")
        self.assertEqual((studio.text("#yes"), studio.text("#no")), ("Show my screen", "No"))
        # The window takes the keyboard for its question, never for the button that shares the screen.
        studio.wait("the question to take the keyboard",
                    lambda: studio.driver.execute_script("return document.activeElement.id") == "text")
        click_closing(studio, "#yes")

        # Allowed: the bar says so and stops the session.
        studio.window("help-bar")
        studio.wait_text("Support can see your screen", "#text")
        self.assertEqual(studio.text("#yes"), "Stop")
        self.assertNotIn("help-approve", open_labels(studio))
        studio.window("help-bar")
        click_closing(studio, "#yes")
        studio.wait("the bar to close", lambda: "help-bar" not in open_labels(studio))


if __name__ == "__main__":
    unittest.main()
