"""The live show's pages used as a streamer rehearses with them: a gift made by
hand in the live events section fires the power its rule names, whose card
the feed tells of and a reader of the studio camera sees; a stage rule made
in the powers section fires on the event it waits for and from its trigger;
the chat shows comments and gifts, also popped out; a sound trigger is played
by the main window; a keypad layout made in the page is kept and its keys
fire; a power added in the page is saved and fires; going LIVE while signed
out is refused in the studio's own words; and, signed in to the loopback web
service of ui_web_service (a test-network build), the Connect button asks it
for the live socket, whose gift fires its power on camera and shows with its
icon in the chat, other messages are refused into the log, and a dropped
socket is asked for and connected to again; a viewer's clip is asked for
from the chat; and the show mode and the director are switched from the live
events section."""
import json
import os
import shutil
import struct
import tempfile
import unittest
import wave

from PIL import ImageStat
from selenium.webdriver.common.by import By
from selenium.webdriver.support.select import Select

from library_test import WebService
from live_socket import LiveSocket
from studio_ui import HANG, StudioTest

# A large card in the middle of the picture: its warm colours fill the middle.
BOOM = {"id": "boom", "name": "Boom", "kind": "card", "design": "x2", "ms": 6000, "at": [0.5, 0.5], "size": 0.9,
        "entry": "none"}
MIDDLE = (0.4, 0.45, 0.6, 0.55)


# Keeps every state of the main window's live connection in window.liveStates.
WATCH_LIVE = """
const done = arguments[0];
import("/lib/live_socket.js").then(({ liveConnection }) => {
  window.liveStates = [];
  liveConnection.watch((state) => window.liveStates.push(state.state));
}).then(() => done(true), (failure) => done(String(failure)));
"""
REFUSED = "live: a message that is no live event was refused"
EMAIL = "new@zarnell.test"
POWER_ROWS = "#events-feed [data-power=boom]"
_ICON_LOADED = "const img = document.querySelector(arguments[0]); return !!img && img.complete && img.naturalWidth > 0;"


def card_in_middle(picture):
    """Whether the middle of the camera picture shows the card's orange (the standby card there is dark)."""
    w, h = picture.size
    r, g, b = ImageStat.Stat(picture.crop((int(MIDDLE[0] * w), int(MIDDLE[1] * h), int(MIDDLE[2] * w),
                                           int(MIDDLE[3] * h)))).mean
    return r > 130 and g > 90 and r > b + 40


class LiveShowTest(StudioTest):
    test_certificates = True

    service = None
    signed_in_once = False

    @classmethod
    def setUpClass(cls):
        # The live socket and the web service that hands it out are up before the studio, which lets its
        # pages reach the socket (test-network builds; other builds reach no loopback service).
        cls.live_folder = tempfile.mkdtemp(prefix="live-socket-", dir=os.environ.get("TMPDIR"))
        cls.live_socket = LiveSocket(cls.live_folder)
        if os.environ.get("ZZ_TEST_NETWORK_BUILD"):
            cls.service = WebService(cls.live_folder, cls.live_socket.origin)
            cls.environment = {**cls.service.env, "ZZ_TEST_LIVE_SOCKET": cls.live_socket.origin}
        try:
            super().setUpClass()
        except BaseException:
            cls.end_servers()
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            super().tearDownClass()
        finally:
            cls.end_servers()

    @classmethod
    def end_servers(cls):
        if cls.service:
            cls.service.close()
        cls.live_socket.close()
        shutil.rmtree(cls.live_folder, ignore_errors=True)

    def camera_frame(self):
        return self.studio.camera_frame()

    def choose(self, css, value):
        Select(self.studio.element(css)).select_by_value(value)

    def switch_on(self, toggle_id):
        """Turns a switch on by clicking it as shown (its checkbox itself is hidden), once its section has
        drawn it."""
        switch = self.studio.wait(f"the switch {toggle_id}", lambda: self.studio.driver.find_elements(By.ID, toggle_id))[0]
        if not switch.is_selected():
            self.studio.click(f"label[for={toggle_id}]")

    def send_event(self, kind, **fields):
        studio = self.studio
        studio.click("#tab-events")
        self.choose("#events-kind", kind)
        for field, value in fields.items():
            studio.type(f"#events-{field}", value)
        studio.click("#events-send")

    def save_boom_rule(self, kind, shown, values=None):
        """Adds a rule on `kind` (its fields typed from `values`) that fires Boom with no cool-down, in the
        stage rules form, and saves the list; `shown` is how the list words its trigger."""
        studio = self.studio
        self.choose("#rule-when", kind)
        for field, value in (values or {}).items():
            studio.type(f"#rule-{field}", value)
        self.switch_on("rule-use-power")
        self.choose("#rule-power", "boom")
        studio.type("#rule-cooldown", "0")
        studio.click("#rule-keep")
        studio.wait_text(shown, "#rules-list")
        studio.wait_text("fire Boom", "#rules-list")
        studio.click("#rules-save")
        studio.wait("the rules to be saved", lambda: not studio.element("#rules-save").get_attribute("disabled")
                    and not studio.driver.find_element(By.ID, "rules-unsaved").is_displayed())

    def test_1_a_hand_made_gift_fires_its_power_on_camera(self):
        studio = self.studio
        studio.invoke("power_save", {"powers": [BOOM]})
        studio.invoke("stage_rules_set", {"rules": [{"id": "big-gift", "when": {"kind": "gift", "minCoins": 100},
                                                     "power": {"id": "boom"}}]})
        plain = studio.wait("a camera frame", self.camera_frame)
        self.assertFalse(card_in_middle(plain), "the card shows before any gift")
        studio.record("power://state")

        self.send_event("gift", **{"user": "Ana", "gift-name": "Lion", "gift-id": "6369", "coins": "500", "count": "2"})
        studio.wait_text("Ana sent 2 × Lion (500 coins)", "#events-feed")
        studio.wait_text("Rule big-gift", "#events-feed")
        studio.wait_text("Boom is on camera", "#events-feed")
        studio.wait("the power to start", lambda: any(s["id"] == "boom" and s["playing"] for s in studio.heard("power://state")))
        studio.wait("the card on camera", lambda: (frame := self.camera_frame()) is not None and card_in_middle(frame))

        # Stopped from the powers section, and fired and stopped there again.
        studio.click("#tab-powers")
        studio.wait_text("Ctrl+Shift+1", "[data-power=boom]")  # the first saved power's hot-key
        studio.click("#powers-stop")
        studio.wait("the power to stop", lambda: not studio.heard("power://state")[-1]["playing"])
        studio.click("[data-power=boom] button[aria-label='Fire Boom']")
        studio.wait_text("On camera: Boom", "#powers-running")
        studio.click("#powers-stop")
        studio.wait_text("No power is on camera.", "#powers-running")

        # A gift below the rule's coins reaches the feed and fires nothing.
        before = len(studio.heard("power://state"))
        self.send_event("gift", **{"coins": "5", "count": "1", "gift-name": "Rose"})
        studio.wait_text("Ana sent Rose (5 coins)", "#events-feed")
        self.assertNotIn("Rule", studio.text("#events-feed [data-kind=gift]"))
        self.assertEqual(len(studio.heard("power://state")), before)

    def test_1b_a_power_fired_with_nothing_on_camera_shows_over_the_standby_card(self):
        studio = self.studio
        studio.invoke("power_save", {"powers": [BOOM]})
        # The camera output off, and the output showing clips only: no camera picture either way.
        for command, args in (("setup_output", {"on": False}), ("setup_mode", {"mode": "layer"})):
            with self.subTest(command=command):
                studio.invoke("setup_output", {"on": True})
                studio.invoke(command, args)
                studio.invoke("power_fire", {"id": "boom"})
                studio.wait("the card on camera", lambda: (frame := self.camera_frame()) is not None and card_in_middle(frame))
                studio.invoke("power_stop")
                studio.wait("the card gone", lambda: (frame := self.camera_frame()) is not None and not card_in_middle(frame))
        studio.invoke("setup_mode", {"mode": "camera"})
        studio.invoke("setup_output", {"on": True})

    def test_2_a_stage_rule_made_in_the_page_fires_on_its_event(self):
        studio = self.studio
        studio.invoke("power_save", {"powers": [BOOM]})
        studio.invoke("stage_rules_set", {"rules": []})
        studio.click("#tab-powers")
        studio.wait_text("Boom", "#powers-list")
        self.save_boom_rule("follow", "A follow")
        saved = studio.invoke("stage_rules_get")
        self.assertEqual([(rule["id"], rule["when"], rule["power"], rule["cooldownMs"]) for rule in saved],
                         [("rule-1", {"kind": "follow"}, {"id": "boom"}, 0)])

        studio.record("power://state")
        self.send_event("follow", user="Bo")
        studio.wait_text("Bo followed", "#events-feed")
        studio.wait_text("Rule rule-1", "#events-feed [data-kind=follow]")
        studio.wait("the rule's power", lambda: any(s["id"] == "boom" and s["playing"] for s in studio.heard("power://state")))

        # The saved rule is a trigger too: fired from the powers section, it plays its power again.
        studio.invoke("power_stop")
        studio.wait("the power to stop", lambda: not studio.heard("power://state")[-1]["playing"])
        studio.click("#tab-powers")
        studio.click("#triggers-list [data-trigger='live:rule:rule-1']")
        studio.wait_text("fired.", "#triggers-fired")
        studio.wait("the power again", lambda: studio.heard("power://state")[-1]["playing"])

    def test_2b_the_form_offers_every_trigger_the_studio_reads_and_a_song_section_rule_fires(self):
        studio = self.studio
        studio.invoke("power_save", {"powers": [BOOM]})
        studio.click("#tab-powers")
        studio.wait_text("Boom", "#powers-list")
        offered = studio.driver.execute_script(
            "return [...document.querySelectorAll('#rule-when option')].map((option) => option.value)")
        self.assertEqual(offered, ["gift", "follow", "share", "likes", "chat_word", "battle_win", "battle_lose", "stage",
                                   "section", "track_change", "deck_key", "beat", "bpm_over", "hands"])
        self.save_boom_rule("section", "A song section (name chorus)", {"section-name": "chorus"})
        # The page's list is added to as it stands (the rules of the cases before may be in it).
        [made] = [rule["id"] for rule in studio.invoke("stage_rules_get") if rule["when"]["kind"] == "section"]
        self.assertEqual(studio.invoke("stage_rules_get")[-1]["when"], {"kind": "section", "name": "chorus"})

        # The linked Stage's music reaches sections: another one fires nothing, the chorus the power.
        self.assertIsNone(studio.invoke("stage_event", {"event": {"kind": "section", "name": "verse"}}))
        studio.record("power://state")
        fired = studio.invoke("stage_event", {"event": {"kind": "section", "name": "chorus"}})
        self.assertEqual((fired["rule"], fired["power"]), (made, "boom"))
        studio.wait("the rule's power", lambda: any(s["id"] == "boom" and s["playing"] for s in studio.heard("power://state")))
        studio.invoke("power_stop")

    def test_3_the_chat_shows_comments_and_gifts_as_they_come(self):
        studio = self.studio
        studio.invoke("stage_rules_set", {"rules": []})
        self.send_event("chat", user="Cleo", text="hi from athens")
        self.send_event("gift", **{"user": "Dan", "gift-name": "Rose", "gift-id": "5655", "coins": "3", "count": "3"})
        studio.click("#tab-chat")
        studio.wait_text("Cleo hi from athens", "#chat-list")
        studio.wait_text("Dan sent 3 × Rose (3 coins)", "#chat-list")
        rows = studio.driver.execute_script(
            "return [...document.querySelectorAll('#chat-list li')].map((row) => [row.dataset.kind, row.innerText])")
        self.assertIn("chat", [kind for kind, text in rows if "Cleo" in text])
        self.assertIn("gift", [kind for kind, text in rows if "Dan" in text])
        self.assertTrue(studio.driver.find_element(By.ID, "chat-empty").get_attribute("hidden"))

        # Only comments and gifts: a like stays in the events feed.
        self.send_event("like", user="Eve", count="4")
        studio.wait_text("Eve sent 4 likes", "#events-feed")
        studio.click("#tab-chat")
        self.assertNotIn("Eve", studio.text("#chat-list"))

        # Taken out into its own window, the chat starts with what the main window holds and still hears what
        # the main window receives.
        studio.click("#popout-chat")
        studio.window("pop-chat")
        studio.wait_text("Cleo hi from athens", "#chat-list")
        studio.window("main")
        self.send_event("chat", user="Finn", text="turn it up")
        studio.window("pop-chat")
        studio.wait_text("Finn turn it up", "#chat-list")
        studio.close_window("pop-chat")
        studio.window("main")

    def test_4_a_sound_trigger_fired_from_the_page_plays_in_the_main_window(self):
        studio = self.studio
        with tempfile.TemporaryDirectory(dir=studio.home) as folder:
            made = os.path.join(folder, "ding.wav")
            with wave.open(made, "wb") as sound:  # a second of a quiet tone
                sound.setnchannels(1)
                sound.setsampwidth(2)
                sound.setframerate(8000)
                sound.writeframes(b"".join(struct.pack("<h", 800 if i % 20 < 10 else -800) for i in range(8000)))
            path = studio.add_clip(made)
        # Signed out there are no pads, and the page says why in the studio's words.
        studio.click("#tab-soundfx")
        studio.wait("the refusal", lambda: studio.element("#soundfx-note").get_attribute("role") == "alert")
        self.assertNotIn(studio.text("#soundfx-note"), ("", "Something went wrong."))

        # A sound item, as a key's publisher hands it in, fired from the triggers list.
        studio.invoke("trigger_publish", {"owner": "test-keys", "items": [{
            "id": "ding", "label": "Ding", "icon": "", "group": "Test keys",
            "run": {"kind": "sound", "url": "zarnell-asset://localhost" + path}}]})
        studio.record("sound://ask")
        studio.click("#tab-powers")
        studio.click("#triggers-list [data-trigger='ding']")
        studio.wait_text("Ding fired.", "#triggers-fired")
        self.assertEqual(studio.heard("sound://ask"), [{"src": "zarnell-asset://localhost" + path, "fx": True}])
        # The main window takes the sound up (a test display may have no sound output to play it on).
        studio.click("#tab-soundfx")
        studio.wait_text("ding.wav", "#soundfx-playing")
        studio.click("#soundfx-stop")
        studio.wait_text("No sound is playing.", "#soundfx-playing")
        studio.invoke("trigger_publish", {"owner": "test-keys", "items": []})

    def test_5_a_keypad_layout_made_in_the_page_is_kept_and_its_keys_fire(self):
        studio = self.studio
        studio.invoke("power_save", {"powers": [BOOM]})
        studio.invoke("trigger_publish", {"owner": "test-keys", "items": [{
            "id": "cheer", "label": "Cheer", "icon": "", "group": "Test keys", "run": {"kind": "event"}}]})
        studio.click("#tab-deck")
        studio.wait_text("No Stream Deck is connected.", "#deck-status")
        studio.wait_text("Cheer", "#deck-palette")

        # The first key cheers under a name of its own, the last turns to a second page.
        studio.click("#deck-grid [data-key='0']")
        studio.choose("#deck-key-action", "Test keys: Cheer")
        studio.type("#deck-key-name", "Cheer!")
        studio.click("#deck-grid [data-key='1']")
        studio.choose("#deck-key-action", "Powers: Boom")
        studio.click("#deck-grid [data-key='14']")
        studio.choose("#deck-key-action", "Pages: Next page")
        studio.click("#deck-add-page")
        studio.wait("the second page", lambda: studio.attribute("#deck-page-2", "aria-pressed") == "true")
        studio.click("#deck-page-1")
        self.assertTrue(studio.element("#deck-unsaved").is_displayed())
        studio.click("#deck-save")
        studio.wait_text("Saved", "#deck-note")
        self.assertFalse(studio.driver.find_element(By.ID, "deck-unsaved").is_displayed())

        # Pressed in the page, the keys do what the keypad's would.
        studio.record("trigger://fire")
        studio.click("#deck-grid [data-key='0']")
        studio.click("#deck-key-try")
        studio.wait_heard("trigger://fire", {"id": "cheer"})
        studio.record("power://state")
        studio.click("#deck-grid [data-key='1']")
        studio.click("#deck-key-try")
        studio.wait("the key's power", lambda: any(s["id"] == "boom" and s["playing"] for s in studio.heard("power://state")))
        studio.invoke("power_stop")
        studio.click("#deck-grid [data-key='14']")
        studio.click("#deck-key-try")
        studio.wait("the second page shown", lambda: studio.attribute("#deck-page-2", "aria-pressed") == "true")

        # The layout outlives the page: drawn again, it holds the saved keys.
        studio.driver.execute_script("window.beforeTheReload = true")
        studio.driver.refresh()
        studio.window("main")
        studio.wait("the page drawn anew", lambda: studio.driver.execute_script("return window.beforeTheReload") is None)
        studio.click("#tab-deck")
        studio.wait("the kept layout", lambda: studio.attribute("#deck-grid [data-key='0']", "aria-label") == "Key 1: Cheer!")
        self.assertEqual(studio.attribute("#deck-grid [data-key='14']", "aria-label"), "Key 15: Next page")
        studio.invoke("trigger_publish", {"owner": "test-keys", "items": []})

    def test_5b_a_power_added_in_the_powers_section_is_saved_and_fires(self):
        studio = self.studio
        studio.invoke("power_save", {"powers": [BOOM]})
        studio.click("#tab-powers")
        studio.wait_text("Boom", "#powers-list")
        studio.type("#powers-new-name", "Thunder Clap")
        studio.type("#powers-new-seconds", "1.5")
        self.switch_on("powers-new-large")
        studio.click("#powers-add")
        studio.wait_text("Thunder Clap", "#powers-list")
        self.assertTrue(studio.element("#powers-unsaved").is_displayed())
        studio.click("#powers-save")
        studio.wait("the powers to be saved", lambda: not studio.driver.find_element(By.ID, "powers-unsaved").is_displayed())
        saved = [(p["id"], p["name"], p["kind"], p["ms"], p["size"]) for p in studio.invoke("power_list")]
        self.assertEqual(saved, [("boom", "Boom", "card", 6000, 0.9), ("thunder-clap", "Thunder Clap", "card", 1500, 0.9)])
        # Saved second, it has the second hot-key, and it fires from its row.
        studio.wait_text("Ctrl+Shift+2", "[data-power=thunder-clap]")
        studio.click("[data-power=thunder-clap] button[aria-label='Fire Thunder Clap']")
        studio.wait_text("On camera: Thunder Clap", "#powers-running")
        studio.invoke("power_stop")
        studio.wait_text("No power is on camera.", "#powers-running")

    def test_6_going_live_signed_out_says_why_and_stays_off(self):
        studio = self.studio
        studio.click("#tab-events")
        studio.wait_text("Not connected", "#live-state")
        studio.click("#live-connect")
        studio.wait("the refusal", lambda: studio.element("#live-note").get_attribute("role") == "alert")
        # Signed out, or with no credential store here: either way the studio's own words, not a generic line.
        self.assertNotIn(studio.text("#live-note"), ("", "Something went wrong."))
        self.assertEqual(studio.text("#live-state"), "Not connected")
        self.assertFalse(studio.element("#live-connect").get_attribute("disabled"))

    def sign_in(self):
        """Signs in to the web service's test account from the account's form, as a person does."""
        studio = self.studio
        studio.click("#tab-library")
        studio.type("#account-email", EMAIL)
        studio.click("#account-send-code")
        studio.wait_text(f"We sent a code to {EMAIL}", "#account-note")
        studio.type("#account-code", "123456")
        studio.click("#account-verify")
        studio.wait_text(f"Signed in as {EMAIL}", "#account-signed-in")

    def signed_in(self):
        """Signs in once, for the cases that need the account; skips them where no web service is reached."""
        if not self.service:
            self.skipTest("the studio is no test-network build")
        if not LiveShowTest.signed_in_once:
            self.sign_in()
            LiveShowTest.signed_in_once = True

    def test_7_signed_in_the_live_socket_brings_a_gift_that_fires_its_power_and_comes_back_after_a_drop(self):
        if not self.service:
            self.skipTest("the studio is no test-network build")
        studio = self.studio
        # A Lion sent by hand before this first sign-in shows without its icon: none can be asked for yet.
        self.send_event("gift", **{"user": "Ivo", "gift-name": "Lion", "gift-id": "6369", "coins": "300", "count": "1"})
        studio.wait_text("Ivo sent Lion (300 coins)", "#events-feed")
        self.signed_in()
        studio.invoke("power_save", {"powers": [BOOM]})
        studio.invoke("stage_rules_set", {"rules": [{"id": "big-gift", "when": {"kind": "gift", "minCoins": 100},
                                                     "power": {"id": "boom"}}]})
        server = self.live_socket
        watching = studio.driver.execute_async_script(WATCH_LIVE)
        self.assertTrue(watching, watching)

        # Connect asks the web service for the account's socket (the fake names it "dj") and opens it.
        studio.click("#tab-events")
        studio.click("#live-connect")
        studio.wait_text("Connected to @dj", "#live-state")
        self.assertEqual(server.paths, ["/live/1"])

        studio.record("power://state")
        shown = len(studio.driver.find_elements(By.CSS_SELECTOR, POWER_ROWS))
        server.send(json.dumps({"kind": "gift", "user": "Gia", "name": "Lion", "id": 6369, "coins": 500, "count": 1}))
        studio.wait_text("Gia sent Lion (500 coins)", "#events-feed")
        self.assertEqual(studio.driver.execute_script(
            "return document.querySelector('#events-feed [data-kind=gift]').dataset.source"), "live")
        studio.wait_text("Rule big-gift", "#events-feed [data-source=live]")
        studio.wait("the power in the feed", lambda: len(studio.driver.find_elements(By.CSS_SELECTOR, POWER_ROWS)) > shown)
        self.assertIn("Boom is on camera", studio.text(POWER_ROWS))
        studio.wait("the gift's power", lambda: any(s["id"] == "boom" and s["playing"] for s in studio.heard("power://state")))
        studio.wait("the card on camera", lambda: (frame := self.camera_frame()) is not None and card_in_middle(frame))
        studio.invoke("power_stop")

        # Its icon comes from `live_gifts`, though the same gift was shown without one before signing in.
        studio.click("#tab-chat")
        studio.wait_text("Gia sent Lion (500 coins)", "#chat-list")
        icon = "#chat-list li[data-source=live] img.gift-icon"
        studio.wait("the Lion's icon", lambda: studio.driver.execute_script(_ICON_LOADED, icon))
        self.assertEqual(studio.attribute(icon, "alt"), "Lion")

        # Messages of any other form are refused with a line in the log, and the feed stays as it was.
        studio.click("#tab-events")
        rows = len(studio.driver.find_elements(By.CSS_SELECTOR, "#events-feed .feed-row"))
        for refused in ("not json", json.dumps({"kind": "gift", "user": "Gia"}), json.dumps({"kind": "cheer"}),
                        json.dumps({"kind": "like", "count": -1})):
            server.send(refused)
        # A number out of its range is named in its own line.
        out_of_range = "live: a like message was refused: its count -1 is out of range"
        studio.wait("the refusals in the log",
                    lambda: self.log_text().count(REFUSED) >= 3 and out_of_range in self.log_text())
        self.assertEqual(len(studio.driver.find_elements(By.CSS_SELECTOR, "#events-feed .feed-row")), rows)

        # Dropped, the connection waits, asks the web service for a socket again and takes events once more.
        server.drop()
        self.assertTrue(server.wait_upgrades(2, HANG), "the page did not connect again")
        studio.wait_text("Connected to @dj", "#live-state")
        self.assertEqual(server.paths, ["/live/1", "/live/2"])
        self.assertIn("waiting", self.live_states())
        server.send(json.dumps({"kind": "chat", "user": "Hal", "text": "back again", "first_time": True}))
        studio.wait_text("Hal: back again", "#events-feed")
        studio.click("#tab-chat")
        studio.wait_text("First comment", "#chat-list")

        # Another handle, typed: a socket of its own.
        studio.click("#tab-events")
        studio.click("#live-disconnect")
        studio.wait_text("Not connected", "#live-state")
        studio.type("#live-handle", "@gia.live")
        studio.click("#live-connect")
        studio.wait_text("Connected to @gia.live", "#live-state")
        self.assertEqual(server.paths[-1], "/live/3")
        studio.click("#live-disconnect")
        studio.wait_text("Not connected", "#live-state")
        self.assertEqual(self.live_states()[-1], "off")

    def live_states(self):
        return self.studio.driver.execute_script("return window.liveStates")

    def log_text(self):
        with open(self.studio.log, errors="replace") as log:
            return log.read()

    def test_8_signed_in_a_viewers_clip_is_asked_for_from_the_chat(self):
        self.signed_in()
        studio = self.studio
        studio.invoke("stage_rules_set", {"rules": []})
        # The practice show's viewers come with their user ids, which the chat asks the web service about.
        studio.click("#tab-events")
        self.switch_on("events-demo")
        studio.wait("the practice show's comments", lambda: studio.driver.find_elements(
            By.CSS_SELECTOR, "#events-feed [data-source=practice][data-kind=chat]"))
        # The switch stays disabled until the studio answers that the show runs: a click before that is lost.
        switch = lambda: studio.driver.find_element(By.ID, "events-demo")
        studio.wait("the switch to show it on and take clicks again",
                    lambda: switch().is_selected() and switch().is_enabled())
        studio.click("label[for=events-demo]")
        # The switch shows what the studio answered: off, and taking clicks again.
        studio.wait("the switch to show it off", lambda: not switch().is_selected() and switch().is_enabled())
        studio.wait("the practice show to stop", lambda: not studio.invoke("show_demo", {}))
        studio.click("#tab-chat")
        studio.click("#chat-list .chat-gifter > button")
        studio.wait_text("Their clip is ready.", "#chat-list .chat-gifter")

    def test_9_the_show_mode_and_the_director_are_switched_from_the_page(self):
        studio = self.studio
        studio.click("#tab-events")
        self.choose("#show-mode", "battle")
        studio.wait("the battle mode", lambda: studio.invoke("show_mode_get")["mode"] == "battle")
        self.switch_on("show-director")
        studio.wait("the director on", lambda: studio.invoke("show_switches")["director"])
        studio.wait("the director's state", lambda: studio.text("#show-director-status") not in ("…", "The director is off."))
        studio.click("label[for=show-director]")
        studio.wait_text("The director is off.", "#show-director-status")
        self.assertFalse(studio.invoke("show_switches")["director"])
        self.choose("#show-mode", "solo")
        studio.wait("the solo mode", lambda: studio.invoke("show_mode_get")["mode"] == "solo")


if __name__ == "__main__":
    unittest.main()
