"""The camera set-up used as a person uses it, over a test build's pretend
webcam (ZZ_TEST_WEBCAM: blue on its left half, red on its right), which a
source without a webcam of its own shows: a second source is mirrored while
the first is on air, then put on air, and the look's controls change what the
live output shows; the framing's changes leave the source rows as they are;
while the page is hidden the output asks for no pictures; the live picture
asked for as a JPEG file decodes to the same halves."""
import unittest

from studio_ui import SPLIT_LEFT, SPLIT_RIGHT, CommandFailed, StudioTest, near, output_frames, shows_split


# Counts the times the source list's rows are made from now on (the rows of one
# making change the list in one task, and each task's changes come together).
_COUNT_ROWS_MADE = """
window.rowsMade = 0;
new MutationObserver(() => { window.rowsMade += 1; }).observe(document.getElementById("source-list"), {childList: true});
"""


class LookTest(StudioTest):
    environment = {"ZZ_TEST_WEBCAM": "1"}

    def test_a_second_source_goes_live_and_its_look_changes_the_output(self):
        studio = self.studio
        studio.click("#tab-setup")
        studio.wait("the webcam in the live output", lambda: shows_split(studio, SPLIT_LEFT, SPLIT_RIGHT))
        studio.wait_text("First webcam found", '.source-row[data-live="true"]')

        # A second source, mirrored while the first stays on air: the output does not change.
        studio.click("#source-add")
        studio.click('button[aria-label="Edit Camera 2"]')
        studio.wait("Camera 2 to be the one edited",
                    lambda: studio.attribute('button[aria-label="Edit Camera 2"]', "aria-pressed") == "true")
        studio.flip("look-flip-h")
        studio.wait("Camera 2's mirror to be kept", lambda: studio.driver.find_element("id", "look-flip-h").is_selected())
        drawn = output_frames(studio)
        studio.wait("the live output to go on drawing", lambda: output_frames(studio) > drawn + 5)
        self.assertTrue(shows_split(studio, SPLIT_LEFT, SPLIT_RIGHT))

        # On air, its mirrored picture is the output.
        studio.click('button[aria-label="Put Camera 2 on air"]')
        # The first camera's row says "On air" until the switch is made.
        studio.wait("Camera 2's row on air", lambda: "Camera 2" in studio.text('.source-row[data-live="true"]'))
        studio.wait_text("On air", '.source-row[data-live="true"]')
        self.assertIn("Camera 2", studio.text('.source-row[data-live="true"]'))
        studio.wait("the mirrored webcam in the live output", lambda: shows_split(studio, SPLIT_RIGHT, SPLIT_LEFT))

        # Its mirror switched off again, the halves change back.
        studio.flip("look-flip-h")
        studio.wait("the webcam unmirrored", lambda: shows_split(studio, SPLIT_LEFT, SPLIT_RIGHT))

        # The zoom slider dragged to the right zooms in, and the studio keeps it once let go.
        studio.drag("#look-zoom", 60, 0)
        studio.wait("the zoom to rise", lambda: int(studio.text('output[for="look-zoom"]').rstrip("%")) > 100)
        studio.wait("the zoom to be kept", lambda: studio.invoke("setup_state")["look"]["rect"]["w"] > 1080)
        # Zoomed in about the middle, the halves stay where they were.
        drawn = output_frames(studio)
        studio.wait("the zoomed output to be drawn", lambda: output_frames(studio) > drawn)
        self.assertTrue(shows_split(studio, SPLIT_LEFT, SPLIT_RIGHT))

        # The framing switched on and off again leaves the source rows as they are (made again, a row's
        # button pressed meanwhile would lose its click): they are made once more only for a source added.
        studio.driver.execute_script(_COUNT_ROWS_MADE)
        for on in (True, False):
            studio.flip("follow-on")
            studio.wait(f"the framing kept {'on' if on else 'off'}",
                        lambda: any(source["follow"]["on"] for source in studio.invoke("setup_state")["sources"]) == on)
        studio.click("#source-add")
        studio.wait_text("Camera 3", "#source-list")
        self.assertEqual(studio.driver.execute_script("return window.rowsMade"), 1)

    def test_a_hidden_page_asks_for_no_pictures_and_draws_again_once_shown(self):
        studio = self.studio
        studio.wait("the webcam in the live output", lambda: shows_split(studio, SPLIT_LEFT, SPLIT_RIGHT))
        drawn = output_frames(studio)
        studio.wait("the live output to go on drawing", lambda: output_frames(studio) > drawn + 5)

        # The page as a minimised window sees it: hidden, told so by its event.
        asked = studio.driver.execute_script(_HIDE)
        hidden_at = output_frames(studio)
        # Ten new pictures later (fetched beside the page's stream) the page
        # has asked for no more pictures and drawn at most the one on its way
        # when it hid: its stream was stopped.
        self.assertEqual(studio.driver.execute_async_script(_TEN_PICTURES), asked)
        self.assertLessEqual(output_frames(studio), hidden_at + 1)

        studio.driver.execute_script(_SHOW)
        drawn = output_frames(studio)
        studio.wait("the live output to draw again", lambda: output_frames(studio) > drawn + 5)

    def test_the_live_picture_as_a_jpeg_file_shows_the_same_halves(self):
        studio = self.studio
        studio.wait("the webcam in the live output", lambda: shows_split(studio, SPLIT_LEFT, SPLIT_RIGHT))
        answer = studio.driver.execute_async_script(_JPEG_PICTURE)
        self.assertEqual(answer["start"], [0xFF, 0xD8])
        self.assertEqual(answer["end"], [0xFF, 0xD9])
        self.assertEqual(answer["size"], [270, 480])
        self.assertLess(answer["bytes"], 270 * 480 * 4 // 10)
        self.assertTrue(near(answer["left"], SPLIT_LEFT, 24), answer["left"])
        self.assertTrue(near(answer["right"], SPLIT_RIGHT, 24), answer["right"])

        # Only the JPEG form is asked for by name, and the scene preview has none.
        for args in ({"after": 0, "form": "png"}, {"after": 0, "form": "jpeg", "which": "scene"}):
            with self.assertRaises(CommandFailed) as refused:
                studio.invoke("preview_frame", args)
            self.assertEqual(refused.exception.failure.get("code"), "bad_form", args)


# A live picture asked for as a JPEG file: its first and last two bytes after
# the sequence number, and the picture decoded as the page decodes it, with
# the colours at the middle of its left and right quarters.
_JPEG_PICTURE = """
const done = arguments[arguments.length - 1];
(async () => {
  for (;;) {
    const buffer = await zarnell.invoke("preview_frame", { after: 0, form: "jpeg" });
    if (buffer.byteLength <= 8) continue;
    const bytes = new Uint8Array(buffer);
    const picture = await createImageBitmap(new Blob([bytes.subarray(8)], { type: "image/jpeg" }),
                                            { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    const canvas = document.createElement("canvas");
    canvas.width = picture.width;
    canvas.height = picture.height;
    const context = canvas.getContext("2d");
    context.drawImage(picture, 0, 0);
    const at = (fx) => Array.from(context.getImageData(Math.round(picture.width * fx), picture.height / 2, 1, 1).data.slice(0, 3));
    done({ start: [bytes[8], bytes[9]], end: Array.from(bytes.subarray(bytes.length - 2)), bytes: bytes.length - 8,
           size: [picture.width, picture.height], left: at(0.25), right: at(0.75) });
    return;
  }
})();
"""

# Counts the page's asks for the live picture (single pictures or a stream of
# them), then hides the page; gives the count so far.
_HIDE = """
if (!window.__fetch) {
  window.__fetch = window.fetch;
  window.__asks = 0;
  window.fetch = (url, options) => {
    if (/\/ipc\/preview_(frame|stream)$/.test(String(url))) window.__asks++;
    return window.__fetch(url, options);
  };
}
Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
document.dispatchEvent(new Event("visibilitychange"));
return window.__asks;
"""
# Waits for ten new live pictures outside the page's stream; gives the page's asks by then.
_TEN_PICTURES = """
const done = arguments[arguments.length - 1];
(async () => {
  let after = 0;
  for (let made = 0; made < 10;) {
    const answer = await window.__fetch("/ipc/preview_frame", {
      method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ after }),
    });
    const bytes = await answer.arrayBuffer();
    if (bytes.byteLength > 8) {
      after = Number(new DataView(bytes).getBigUint64(0, true));
      made++;
    }
  }
  done(window.__asks);
})();
"""
_SHOW = """
delete document.visibilityState;
document.dispatchEvent(new Event("visibilitychange"));
"""


if __name__ == "__main__":
    unittest.main()
