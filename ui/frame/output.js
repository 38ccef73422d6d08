// The live camera output as the player previews it: a 270 x 480 picture
// drawn each time the studio makes a new one. Only the main window switches
// the preview on (`owner`); the flag is one for the whole studio, so a
// pop-out that switched it off on closing would blank the main window.
import { h } from "../components/index.js";
import { failureText } from "../lib/bridge.js";
import { decodeJpegFrame, paintPicture, PREVIEW_HEIGHT, PREVIEW_WIDTH } from "../lib/frames.js";
import { frameProxy } from "./proxy.js";

const RETRY_MS = 5000;
const STARTING_RETRY_MS = 500;

export function mountOutput(root, { owner = false, label = "Live camera output" } = {}) {
  const canvas = h("canvas", { id: "output-canvas", width: PREVIEW_WIDTH, height: PREVIEW_HEIGHT, role: "img", "aria-label": label });
  const caption = h("p", { id: "output-caption", class: "output-caption", role: "status" }, "Waiting for the camera output…");
  const element = h("figure", { class: "output", "data-frames": "0" }, canvas, caption);
  root.append(element);
  let frames = 0;
  let retry = null;
  let stopped = false;

  // As JPEG files, pushed by the studio down one streamed answer: the raw
  // pixels, or an ask for each picture, thirty times a second, cost the
  // studio more to carry to the page than making the whole frame does.
  const stopFrames = frameProxy.outputFrames({
    decode: decodeJpegFrame,
    show: ({ picture }) => {
      paintPicture(canvas, picture);
      frames++;
      element.dataset.frames = String(frames);
      if (frames === 1) caption.textContent = "Live output";
    },
  });

  const switchOn = async () => {
    try {
      await frameProxy.showOutput();
    } catch (failure) {
      if (stopped) return;
      // A studio still starting answers with a plain text (its player is not
      // there yet); the player's own refusals ("camera_off") are shown.
      const starting = typeof failure === "string";
      if (!starting) caption.textContent = failureText(failure);
      retry = setTimeout(switchOn, starting ? STARTING_RETRY_MS : RETRY_MS);
    }
  };
  if (owner) switchOn();

  return () => {
    stopped = true;
    clearTimeout(retry);
    stopFrames();
    element.remove();
  };
}
