"""The stage's look as the streamer sets it from the monitor, on the running
stage renderer: the nickname typed there appears in the middle of the stage
display (the stage shows none while its text is empty), a design picked is
drawn as a preview and, applied, restyles the stage's overlay; a part of the
overlay dragged on the sketch is kept where it was dropped; the mirror is
kept. Beside it the status line's beat effects switch flips as a keypad key
would, a Stage cue tried without a Stage machine says so in the link's own
words, and the source bar says why it shows no pictures without the GPU."""
import json
import os
import unittest

from PIL import ImageGrab
from studio_ui import StudioTest

# The flat nickname sits in the middle of the stage: a band 0.8 of its width, 0.2 of its height.
NICKNAME_BAND = (0.2, 0.42, 0.8, 0.58)
BRIGHT = 150


def bright_pixels_in_the_middle():
    """How many bright pixels the screen shows where the stage puts its nickname (the stage covers the
    screen of the test's own display when it is full screen)."""
    screen = ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("L")
    left, top, right, bottom = NICKNAME_BAND
    band = screen.crop((round(screen.width * left), round(screen.height * top),
                        round(screen.width * right), round(screen.height * bottom)))
    return sum(1 for value in band.getdata() if value > BRIGHT)


def stored_monitor(studio):
    """The monitor settings as the studio stored them in stage.json, or {} before it stored any."""
    try:
        with open(os.path.join(studio.data_dir, "stage.json")) as stored:
            return json.load(stored)["settings"]["monitor"]
    except (FileNotFoundError, KeyError, ValueError):
        return {}


class StageLookTest(StudioTest):
    def test_the_nickname_typed_in_the_monitor_shows_on_the_stage(self):
        studio = self.studio
        studio.click("#tab-monitor")
        studio.wait_text("Type a name", "#nickname-hint")
        studio.flip("monitor-fullscreen")
        studio.wait("full screen to be kept", lambda: stored_monitor(studio).get("fullscreen") is True)
        studio.flip("monitor-on")
        studio.wait_text("Stage on", "#monitor-status")
        # The stage is black where the nickname would sit while it has no text.
        studio.wait("the stage to cover the screen, dark in its middle", lambda: bright_pixels_in_the_middle() == 0)

        studio.choose("#nickname-style", "Flat")
        studio.wait("the flat style to be kept", lambda: stored_monitor(studio).get("nickname", {}).get("style") == "flat")
        studio.type("#nickname-text", "ZOE ZOE")
        studio.click("#nickname-save")
        studio.wait("the nickname to be kept", lambda: stored_monitor(studio).get("nickname", {}).get("text") == "ZOE ZOE")
        studio.wait("the hint to go", lambda: not studio.driver.find_element("id", "nickname-hint").is_displayed())
        studio.wait("the nickname on the stage", lambda: bright_pixels_in_the_middle() > 50)

        studio.flip("monitor-on")
        studio.wait_text("Stage off", "#monitor-status")

    def test_a_design_is_previewed_and_applied_to_the_stage_overlay(self):
        studio = self.studio
        studio.click("#tab-monitor")
        studio.choose("#theme-pick", "Glass")
        studio.wait("the glass preview", lambda: studio.attribute("#theme-preview", "data-theme") == "glass")
        glass = studio.screenshot().crop(studio.box("#theme-preview"))
        studio.choose("#theme-pick", "Luxury gold")
        studio.wait("the gold preview", lambda: studio.attribute("#theme-preview", "data-theme") == "gold")
        studio.wait("the gold preview drawn", lambda: studio.screenshot().crop(studio.box("#theme-preview")).tobytes() != glass.tobytes())
        studio.wait_text("Names in", "#theme-style")

        studio.click("#theme-apply")
        studio.wait_text("Stage display: Luxury gold", "#theme-current")
        monitor = stored_monitor(studio)
        self.assertEqual(monitor["layout"]["theme"], "gold")
        # A design on the stage display's overlay draws its battles flat (unless they are classic).
        self.assertEqual(monitor["battleStyle"], "flat")

    def test_an_overlay_part_dragged_on_the_sketch_is_kept(self):
        studio = self.studio
        studio.click("#tab-monitor")
        studio.wait("the sketch's parts", lambda: studio.attribute("#monitor-preview", "data-edited") == "false")
        before = {e["id"]: e for e in studio.invoke("stage_state")["settings"]["monitor"]["layout"]["elements"]}
        # The middle of the sketch is the big gift's box.
        studio.drag("#monitor-preview", 40, 0)
        studio.wait("the layout to be edited", lambda: studio.attribute("#monitor-preview", "data-edited") == "true")
        studio.wait_text("Moving bigGift", "#layout-picked")
        studio.click("#layout-save")
        studio.wait("the layout to be saved", lambda: studio.attribute("#monitor-preview", "data-edited") == "false")
        after = {e["id"]: e for e in stored_monitor(studio)["layout"]["elements"]}
        self.assertGreater(after["big-gift"]["x"], before["big-gift"]["x"] + 0.05)
        self.assertAlmostEqual(after["big-gift"]["y"], before["big-gift"]["y"], places=3)
        self.assertEqual(after["score"], before["score"])

        studio.flip("monitor-mirror")
        studio.wait("the mirror to be kept", lambda: stored_monitor(studio).get("mirror") is True)
        studio.wait_text("Not saved to your account yet.", "#stage-sync-state")

    def test_the_beat_effects_switch_flips_as_a_key_would(self):
        studio = self.studio
        studio.record("live://beat_fx")
        studio.flip("beat-fx")
        studio.wait_heard("live://beat_fx", {"beat_fx.on": True})
        studio.wait("the switch on", lambda: studio.driver.find_element("id", "beat-fx").is_selected())
        studio.flip("beat-fx")
        studio.wait_heard("live://beat_fx", {"beat_fx.on": False})
        studio.wait("the switch off", lambda: not studio.driver.find_element("id", "beat-fx").is_selected())

    def test_a_cue_tried_without_a_stage_machine_says_so(self):
        studio = self.studio
        studio.click("#tab-powers")
        studio.wait_text("Link a Stage machine", "#rule-cue-offered")
        studio.type("#rule-cue", "strobe")
        studio.click("#rule-cue-try")
        studio.wait_text("Glimmer Kit is not connected", "#rule-cue-note")

    def test_the_source_bar_says_why_it_has_no_pictures(self):
        studio = self.studio
        studio.click("#tab-setup")
        studio.wait_text("the studio draws them on the GPU", "#source-bar-none")


if __name__ == "__main__":
    unittest.main()
