"""The main window's sections used as a person uses them, with the mouse and
the keyboard on the real controls: a clip played from the player goes on air
(and a clip that is not there is refused in the player's own words), a clip
previews in the player down a stream that ends with the preview, the stage
output is switched on and off from the monitor, the camera set-up pops
out into its own window and comes back, and the cameras window opens from
the status line. The studio has no webcam here: its output shows the waiting
card until a clip is on air."""
import os
import unittest

from studio_ui import SPLIT_LEFT, SPLIT_RIGHT, PRODUCT, StudioTest, output_frames, shows_split

CLIP = os.path.join(os.environ["ZZ_CLIP_FIXTURES"], "portrait-3s.mp4")


class PathsTest(StudioTest):
    def test_a_clip_plays_on_air_from_the_player_and_a_missing_one_is_refused(self):
        studio = self.studio
        clip = studio.add_clip(CLIP)
        studio.click("#tab-player")
        studio.type("#player-path", os.path.join(os.path.dirname(clip), "missing.mp4"))
        studio.click("#player-play")
        studio.wait_text("clip not found", "#player-note")
        self.assertEqual(studio.text("#player-on-air"), "Nothing is playing.")

        studio.type("#player-path", clip)
        studio.flip("player-loop")  # so that it stays on air while the test looks
        studio.click("#player-play")
        studio.wait_text(f"On air: {os.path.basename(clip)}", "#player-on-air")
        studio.wait("the clip in the live output", lambda: shows_split(studio, SPLIT_LEFT, SPLIT_RIGHT))
        drawn = output_frames(studio)
        studio.wait("the live output to go on drawing", lambda: output_frames(studio) > drawn + 5)
        # The README's picture: the clip on air with the camera set-up beside it.
        studio.click("#tab-setup")
        studio.element("#look-zoom")
        studio.keep_main_screenshot()
        studio.click("#tab-player")

        studio.click("#player-stop")
        studio.wait_text("Nothing is playing.", "#player-on-air")
        studio.wait("the clip to leave the live output", lambda: not shows_split(studio, SPLIT_LEFT, SPLIT_RIGHT))

    def test_a_clip_previews_in_the_player_and_its_stream_ends_with_the_preview(self):
        studio = self.studio
        clip = studio.add_clip(CLIP)
        studio.click("#tab-player")
        studio.type("#player-path", clip)
        studio.click("#player-preview")
        studio.wait("the clip in the player's preview",
                    lambda: shows_split(studio, SPLIT_LEFT, SPLIT_RIGHT, canvas="#clip-preview"))
        studio.click("#player-preview-stop")

        def streams():
            with open(studio.log, errors="replace") as log:
                text = log.read()
            return text.count("clip preview stream opened"), text.count("clip preview stream ended")

        studio.wait("the preview's stream to end with it", lambda: streams()[0] >= 1 and streams()[1] == streams()[0])
        self.assertFalse(studio.driver.find_element("id", "clip-preview").is_displayed())

    def test_the_monitor_switch_turns_the_stage_output_on_and_off(self):
        studio = self.studio
        studio.click("#tab-monitor")
        studio.flip("monitor-on")
        studio.wait_text("Stage on", "#status-stage")
        studio.wait_text("Stage on", "#monitor-status")
        studio.flip("monitor-on")
        studio.wait_text("Stage off", "#status-stage")
        self.assertFalse(studio.driver.find_element("id", "monitor-on").is_selected())

    def test_the_camera_setup_pops_out_and_comes_back_when_its_window_closes(self):
        studio = self.studio
        studio.click("#tab-setup")
        studio.click("#popout-setup")
        studio.window("pop-setup")
        self.assertEqual(studio.driver.title, f"Camera setup - {PRODUCT}")
        studio.element('section[data-section="setup"] #look-zoom')
        studio.window("main")
        studio.wait_text("open in its own window", "#section-setup")
        self.assertFalse(studio.driver.find_elements("css selector", "#section-setup #look-zoom"))

        studio.close_window("pop-setup")
        studio.window("main")
        studio.element("#section-setup #look-zoom")
        self.assertNotIn("pop-setup", studio.labels())

    def test_the_cameras_window_opens_from_its_button(self):
        studio = self.studio
        studio.click("#open-cameras")
        studio.window("cameras")
        studio.wait_text("Cameras", "h1")
        # No webcam here, so the wall says how to get one.
        studio.wait_text("No camera is open", 'section[data-section="cameras"]')
        studio.close_window("cameras")


if __name__ == "__main__":
    unittest.main()
