// The player: what is on air on the camera output, playing and stopping a
// clip file, and previewing a clip in a small picture before it goes on air.
import { act, button, h, inlineNote, textField, toggle } from "../components/index.js";
import { call, Cleanup } from "../lib/bridge.js";
import { decodeFrame, paint, PREVIEW_HEIGHT, PREVIEW_WIDTH } from "../lib/frames.js";
import { streamFrames } from "../lib/poll.js";
import { clipName } from "../lib/words.js";

export function mount(body) {
  const cleanup = new Cleanup();
  const note = inlineNote({ id: "player-note" });
  const onAir = h("p", { id: "player-on-air", class: "on-air", role: "status" }, "Nothing is playing.");
  const lastError = h("p", { id: "player-error", class: "note note-error", hidden: true });
  const path = textField("Clip file", { id: "player-path", placeholder: "/home/you/.local/share/app.zarnell.studio.desktop/clips/clip.mp4", onenter: () => play.click() });
  const looping = toggle("Loop", { id: "player-loop" });
  const play = button("Play", { id: "player-play", kind: "primary", label: "Play the clip on air" });
  const stop = button("Stop", { id: "player-stop", label: "Stop the clip on air" });
  const previewButton = button("Preview", { id: "player-preview", label: "Preview the clip here" });
  const previewStop = button("Stop preview", { id: "player-preview-stop" });
  const canvas = h("canvas", { id: "clip-preview", width: PREVIEW_WIDTH, height: PREVIEW_HEIGHT, role: "img", "aria-label": "Clip preview", hidden: true });

  play.addEventListener("click", () => act(play, note, () => call("player_play", { path: path.input.value.trim(), looping: looping.input.checked })));
  stop.addEventListener("click", () => act(stop, note, () => call("player_stop")));

  let stopPreview = null;
  const endPreview = () => {
    stopPreview?.();
    stopPreview = null;
    canvas.hidden = true;
  };
  previewButton.addEventListener("click", async () => {
    const started = await act(previewButton, note, async () => (await call("clip_preview_play", { path: path.input.value.trim() }), true));
    if (!started) return;
    endPreview();
    canvas.hidden = false;
    // Each picture pushed down one streamed answer, which ends with the preview.
    stopPreview = streamFrames("clip_preview_stream", {
      decode: (buffer) => decodeFrame(buffer), show: ({ pixels }) => paint(canvas, pixels), again: false,
    });
  });
  previewStop.addEventListener("click", () => {
    endPreview();
    act(previewStop, note, () => call("clip_preview_stop"));
  });

  function showState(state) {
    const name = clipName(state?.path);
    onAir.textContent = state?.playing && name ? `On air: ${name}` : "Nothing is playing.";
    onAir.dataset.playing = String(!!state?.playing);
    lastError.hidden = !state?.error;
    lastError.textContent = state?.error ? `Last clip failed: ${state.error}` : "";
  }

  body.append(h("div", { class: "player" }, canvas, h("div", { class: "stack player-controls" },
    h("div", { class: "row" }, onAir, stop),
    h("div", { class: "row player-row" }, path.element, looping.element, play, previewButton, previewStop),
    lastError, note.element)));

  cleanup.listen("player://state", showState);
  cleanup.listen("player://error", (failure) => note.error(failure));
  cleanup.add(() => {
    if (stopPreview) call("clip_preview_stop").catch(() => {});
    endPreview();
  });
  call("player_state").then(showState, (failure) => note.error(failure));
  return () => cleanup.run();
}
