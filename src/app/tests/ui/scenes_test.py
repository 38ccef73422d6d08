"""The Scenes section used as a streamer lays out a scene, over a test build's
pretend webcam (ZZ_TEST_WEBCAM: blue on its left half, red on its right): a
scene made from the Battle layout goes on air as a camera source, a picture
uploaded from a file and a second camera are added, the picture is dragged
and resized and the live output follows the draft, the scene is saved, and
after the studio starts again it is found as saved, put on air from Camera
setup, and a reader of the studio camera sees its layout. A file that is no
picture and a scene too big to keep are refused in the studio's words, a
screen is added by its picture, the transition between scenes is kept as
chosen, and leaving the editor with unsaved changes asks first."""
import json
import os
import unittest

from PIL import Image
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from studio_ui import SPLIT_LEFT, SPLIT_RIGHT, StudioTest, mean_colour, near, shows_split

GREEN = (0x30, 0xC0, 0x50)
BLACK = (0, 0, 0)
# The pretend webcam's halves, stretched over a camera item's box.
BLUE, RED = SPLIT_LEFT, SPLIT_RIGHT
LONGEST_LIST = 4_194_304

# Where the finished layout shows what, as fractions of the output: the Battle
# camera over the top half, the picture moved and grown into the lower
# middle, the second camera at the bottom right in front of it.
LAID_OUT = {(0.25, 0.25): BLUE, (0.75, 0.25): RED, (0.35, 0.7): GREEN, (0.6, 0.92): BLUE, (0.92, 0.92): RED}

_SCENE_PICTURE_BYTES = """
const done = arguments[arguments.length - 1];
zarnell.invoke("preview_frame", { after: 0, which: "scene" }).then((bytes) => done(bytes ? bytes.byteLength : 0), () => done(-1));
"""


def colours_at(picture, box, points):
    """Whether each point (fx, fy) of `points` inside `box` of the picture shows its colour (a mean
    over a small patch around it)."""
    left, top, right, bottom = box
    width, height = right - left, bottom - top
    for (fx, fy), wanted in points.items():
        x, y = left + fx * width, top + fy * height
        patch = (round(x - width * 0.02), round(y - height * 0.01), round(x + width * 0.02), round(y + height * 0.01))
        if not near(mean_colour(picture, patch), wanted, 40):
            return False
    return True


def output_shows(studio, points):
    """Whether the main window's live output shows `points` (see colours_at)."""
    return colours_at(studio.screenshot(), studio.box("#output-canvas"), points)


def camera_shows(studio, points):
    frame = studio.camera_frame()
    return frame is not None and colours_at(frame, (0, 0) + frame.size, points)


def stored(studio, scene_id):
    return next((scene for scene in studio.invoke("scenes_load") if scene["id"] == scene_id), None)


def big_list(length):
    """Scenes of long hidden text items whose compact form (as the studio writes it) is `length` bytes
    long: full scenes, then one of as many items as it takes."""
    def text_item(n, text):
        return {"id": f"t{n}", "kind": "text", "x": 0.0, "y": 0.0, "w": 1.0, "h": 1.0, "rot": 0.0, "hidden": True,
                "props": {"text": text}}

    def size(scenes):
        return len(json.dumps(scenes, separators=(",", ":")))

    def full(n):
        return {"id": f"big-{n}", "name": f"Big {n}", "items": [text_item(i, "z" * 2000) for i in range(64)]}

    scenes = []
    while size(scenes + [full(0)]) < length - 1000:
        scenes.append(full(len(scenes) + 1))
    last = {"id": "last", "name": "Last", "items": []}
    scenes.append(last)
    while size(scenes) < length:
        last["items"].append(text_item(len(last["items"]), "z" * 2048))
        over = size(scenes) - length
        if over > 0:
            last["items"][-1]["props"]["text"] = "z" * (2048 - over)
    assert size(scenes) == length and len(last["items"]) <= 64
    return scenes


class ScenesTest(StudioTest):
    environment = {"ZZ_TEST_WEBCAM": "1"}

    def reach(self, css):
        """Scrolls the control to the middle of the section: the driver's own scrolling can leave a
        control of this long section out of reach."""
        self.studio.use(css, lambda found: self.studio.driver.execute_script(
            "arguments[0].scrollIntoView({block: 'center'})", found))
        return css

    def press(self, css):
        self.studio.click(self.reach(css))

    def drag_on_canvas(self, at, by):
        """Presses on the scene canvas at `at` (fractions of it), moves by `by` (fractions) and lets go."""
        # In view first: a press is made where the canvas shows.
        self.reach("#scene-canvas")
        left, top, right, bottom = self.studio.box("#scene-canvas")
        width, height = right - left, bottom - top
        self.studio.drag("#scene-canvas", round(by[0] * width), round(by[1] * height),
                         at=(round((at[0] - 0.5) * width), round((at[1] - 0.5) * height)))

    def field(self, name):
        return int(self.studio.attribute(f"#scene-item-{name}", "value"))

    def test_1_a_scene_is_laid_out_on_air_saved_kept_and_read_off_the_camera(self):
        studio = self.studio
        studio.wait("the webcam in the live output", lambda: shows_split(studio, SPLIT_LEFT, SPLIT_RIGHT))
        studio.click("#tab-scenes")
        studio.choose("#scene-new-preset", "Battle")
        self.press("#scene-new")
        studio.wait_text("Editing Battle", "#scene-edit-title")
        self.assertEqual([item["id"] for item in stored(studio, "battle")["items"]],
                         ["battle-host", "battle-stage", "battle-gifts"])

        # On air as a camera source: the webcam over the top half, nothing below.
        self.press('button[aria-label="Use Battle as a camera source"]')
        self.press("#scene-source-live")
        studio.wait_text("Battle is on air.", "#scene-source-note")
        studio.wait("the Battle layout on air", lambda: output_shows(studio, {(0.25, 0.25): BLUE, (0.75, 0.25): RED,
                                                                                 (0.35, 0.7): BLACK}))

        # A picture from a file lands in the middle; the draft is on air at once.
        picture = os.path.join(studio.home, "green.png")
        Image.new("RGB", (540, 576), GREEN).save(picture)
        studio.pick_file("#scene-media-file", picture)
        studio.wait_text("green.png added.", "#scene-media-note")
        studio.wait("the picture on air", lambda: output_shows(studio, {(0.5, 0.5): GREEN}))

        # A second camera, placed at the bottom right by its fields, then one step wider with Shift+Right.
        studio.choose(self.reach("#scene-add-kind"), "Camera")
        self.press("#scene-add")
        studio.wait_text("Camera camera-1", "#scene-item-fields")
        for name, value in (("x", 540), ("y", 1500), ("w", 530), ("h", 420)):
            studio.type(self.reach(f"#scene-item-{name}"), str(value) + Keys.TAB)
        studio.element(self.reach("#scene-canvas")).send_keys(Keys.SHIFT + Keys.ARROW_RIGHT)
        studio.wait("the camera one step wider", lambda: self.field("w") == 540)
        self.assertEqual((self.field("x"), self.field("y"), self.field("h")), (540, 1500, 420))

        # The picture dragged down into the lower middle, then grown by its bottom-right corner.
        self.drag_on_canvas(at=(0.5, 0.5), by=(0, 0.25))
        studio.wait_text("Picture", "#scene-item-fields h3")
        studio.wait("the picture moved down", lambda: abs(self.field("y") - 1152) <= 12)
        self.drag_on_canvas(at=(0.75, 0.9), by=(0.1, 0.05))
        studio.wait("the picture grown", lambda: abs(self.field("w") - 648) <= 12 and abs(self.field("h") - 672) <= 12)
        studio.wait("the draft laid out on air", lambda: output_shows(studio, LAID_OUT))
        self.assertTrue(studio.element("#scene-unsaved").is_displayed())

        self.press("#scene-save")
        studio.wait_text("Saved.", "#scene-save-note")
        self.assertFalse(studio.driver.find_element(By.ID, "scene-unsaved").is_displayed())
        saved = stored(studio, "battle")
        self.assertEqual([item["kind"] for item in saved["items"]], ["camera", "stage", "gifts", "image", "camera"])
        self.assertTrue(saved["items"][3]["props"]["path"].endswith(".png"), saved["items"][3])
        camera = saved["items"][4]
        self.assertEqual((round(camera["x"] * 1080), round(camera["y"] * 1920), round(camera["w"] * 1080),
                          round(camera["h"] * 1920)), (540, 1500, 540, 420))

        # Started again, the studio has the scene as it was saved.
        studio.restart()
        studio.click("#tab-scenes")
        studio.wait_text("5 items", '#scenes-list [data-scene="battle"]')
        self.assertEqual(stored(studio, "battle"), saved)
        self.press('button[aria-label="Edit Battle"]')
        studio.wait("the saved items listed",
                    lambda: len(studio.driver.find_elements(By.CSS_SELECTOR, "#scene-items .scene-item-row")) == 5)

        # Put on air from Camera setup after the webcam, a camera reader sees the layout.
        studio.click("#tab-setup")
        self.press('button[aria-label="Put Camera 1 on air"]')
        studio.wait_text("Camera 1", '.source-row[data-live="true"]')
        self.press('button[aria-label="Put Battle on air"]')
        studio.wait_text("Battle", '.source-row[data-live="true"]')
        studio.wait("the layout on the studio camera", lambda: camera_shows(studio, LAID_OUT))

    def test_2_refusals_are_shown_in_words_and_unsaved_changes_are_asked_about(self):
        studio = self.studio
        studio.invoke("scenes_save", {"scenes": big_list(LONGEST_LIST - 100)})
        studio.click("#tab-setup")
        studio.click("#tab-scenes")

        # The transition between scenes, kept as it is chosen; a length past the longest is kept as that.
        studio.choose(self.reach("#transition-kind"), "Wipe")
        studio.type("#transition-ms", "5000" + Keys.TAB)
        studio.wait("the transition kept", lambda: studio.invoke("scene_transition_get") == {"kind": "wipe", "ms": 3000})
        studio.wait("the length shown as kept", lambda: studio.attribute("#transition-ms", "value") == "3000")

        self.press('button[aria-label="Edit Last"]')
        studio.wait_text("Editing Last", "#scene-edit-title")

        # A screen picked by its picture; windows are listed, or said to be none.
        # (A picture not taken in time is left out of that listing: the screens are asked for again.)
        def screen_with_picture():
            self.press("#scene-add-screen")
            studio.wait("the screens listed", lambda: studio.element("#scene-add-screen").is_enabled())
            studio.wait_text("Screen 1", "#scene-capture-list")
            return any(found.get_attribute("src").startswith("data:image/png;base64,")
                       for found in studio.driver.find_elements(By.CSS_SELECTOR, "#scene-capture-list img"))

        studio.wait("a screen with its picture", screen_with_picture)
        self.press('#scene-capture-list button[aria-label^="Add Screen 1"]')
        studio.element('#scene-items [data-kind="screen"]')
        self.press("#scene-add-window")
        studio.wait("the windows listed", lambda: studio.element("#scene-add-window").is_enabled())
        self.assertNotIn("Screen 1", studio.text("#scene-capture-list"))

        notes = os.path.join(studio.home, "notes.txt")
        with open(notes, "w") as text:
            text.write("not a picture\n")
        studio.pick_file("#scene-media-file", notes)
        studio.wait_text("Pick a picture, GIF or video.", "#scene-media-note")

        # One more text item makes the list too big to keep: refused beside Save, nothing stored.
        studio.choose(self.reach("#scene-add-kind"), "Text")
        self.press("#scene-add")
        self.press("#scene-save")
        studio.wait_text("This scene is too big to save. Remove some things and try again.", "#scene-save-note")
        self.assertNotIn("text-1", [item["id"] for item in stored(studio, "last")["items"]])

        # Leaving asks; staying keeps the editor and its draft, leaving ends the draft.
        studio.click("#tab-setup")
        self.press("#dialog-cancel")
        self.assertTrue(studio.element("#scene-unsaved").is_displayed())
        self.assertEqual(studio.attribute("#tab-scenes", "aria-selected"), "true")
        studio.click("#tab-setup")
        self.press("#dialog-ok")
        studio.wait("Camera setup shown", lambda: studio.attribute("#tab-setup", "aria-selected") == "true")
        studio.wait("the draft to end", lambda: studio.driver.execute_async_script(_SCENE_PICTURE_BYTES) == 0)
        self.assertNotIn("text-1", [item["id"] for item in stored(studio, "last")["items"]])


if __name__ == "__main__":
    unittest.main()
