// The player: what is on air on the camera output, playing and stopping a
// clip file, and previewing a clip in a small picture before it goes on air.
import { act, button, h, inlineNote, outside, textField, toggle } from "../components/index.js";
import { Cleanup, failureText } from "../lib/bridge.js";
import { decodeFrame, paint, PREVIEW_HEIGHT, PREVIEW_WIDTH } from "../lib/frames.js";
import { playerProxy } from "./player_proxy.js";
import { clipName } from "../lib/words.js";

const CLIPS_FOLDER = "~/.local/share/app.zarnell.studio.desktop/clips";
// A path is as long as the system allows one.
const LONGEST_PATH = 4096;

// The studio's "clip not found" with the file it looked for and where clips belong.
function playFailure(failure, path) {
  const text = failureText(failure);
  if (text !== "clip not found" || !path) return failure;
  return `clip not found: there is no file ${path}. Clips play from the studio's clips folder, ${CLIPS_FOLDER}.`;
}

export function mount(body) {
  const cleanup = new Cleanup();
  const note = inlineNote({ id: "player-note" });
  const onAir = h("p", { id: "player-on-air", class: "on-air", role: "status" }, "Nothing is playing.");
  const lastError = h("p", { id: "player-error", class: "note note-error", hidden: true });
  const path = textField("Clip file", { id: "player-path", placeholder: "/home/you/.local/share/app.zarnell.studio.desktop/clips/clip.mp4",
    limit: LONGEST_PATH, onenter: () => play.click() });
  // A long path shows its end, where the file's name is, and the name beside it.
  const fileName = h("p", { id: "player-file", class: "note note-info", hidden: true });
  const showFileName = () => {
    const name = clipName(path.input.value.trim());
    fileName.hidden = !name;
    fileName.replaceChildren("File: ", outside(name));
    path.input.title = path.input.value;
    path.input.scrollLeft = path.input.scrollWidth;
  };
  path.input.addEventListener("input", showFileName);
  path.input.addEventListener("change", showFileName);
  path.element.append(fileName);
  const looping = toggle("Loop", { id: "player-loop" });
  const play = button("Play", { id: "player-play", kind: "primary", label: "Play the clip on air" });
  const stop = button("Stop", { id: "player-stop", label: "Stop the clip on air" });
  const previewButton = button("Preview", { id: "player-preview", label: "Preview the clip here" });
  const previewStop = button("Stop preview", { id: "player-preview-stop" });
  const canvas = h("canvas", { id: "clip-preview", width: PREVIEW_WIDTH, height: PREVIEW_HEIGHT, role: "img", "aria-label": "Clip preview", hidden: true });

  const chosen = () => path.input.value.trim();
  // Refusals about the file name it and say where clips belong.
  const withFile = (send) => async () => {
    const file = chosen();
    try {
      return await send(file);
    } catch (failure) {
      throw playFailure(failure, file);
    }
  };
  play.addEventListener("click", () => act(play, note, withFile((file) => playerProxy.play(file, looping.input.checked))));
  stop.addEventListener("click", () => act(stop, note, () => playerProxy.stop()));
  // Nothing to stop: the stop buttons wait until something plays.
  stop.disabled = true;
  previewStop.disabled = true;

  let stopPreview = null;
  const endPreview = () => {
    stopPreview?.();
    stopPreview = null;
    canvas.hidden = true;
    previewStop.disabled = true;
  };
  previewButton.addEventListener("click", async () => {
    const started = await act(previewButton, note, async () => (await withFile(playerProxy.previewPlay)(), true));
    if (!started) return;
    endPreview();
    canvas.hidden = false;
    previewStop.disabled = false;
    // Each picture pushed down one streamed answer, which ends with the preview.
    stopPreview = playerProxy.previewFrames({
      decode: (buffer) => decodeFrame(buffer), show: ({ pixels }) => paint(canvas, pixels), again: false,
    });
  });
  previewStop.addEventListener("click", () => {
    endPreview();
    act(previewStop, note, () => playerProxy.previewStop());
  });

  function showState(state) {
    const name = clipName(state?.path);
    if (state?.playing && name) onAir.replaceChildren("On air: ", outside(name));
    else onAir.textContent = "Nothing is playing.";
    onAir.dataset.playing = String(!!state?.playing);
    stop.disabled = !state?.playing;
    lastError.hidden = !state?.error;
    lastError.textContent = state?.error ? `Last clip failed: ${state.error}` : "";
  }

  body.append(h("div", { class: "player" }, canvas, h("div", { class: "stack player-controls" },
    h("div", { class: "row" }, onAir, stop),
    h("div", { class: "row player-row" }, path.element, looping.element, play, previewButton, previewStop),
    lastError, note.element)));

  cleanup.hear(playerProxy.onState, showState);
  cleanup.hear(playerProxy.onError, (failure) => note.error(failure));
  cleanup.add(() => {
    if (stopPreview) playerProxy.previewStop().catch(() => {});
    endPreview();
  });
  playerProxy.state().then(showState, (failure) => note.error(failure));
  return () => cleanup.run();
}
